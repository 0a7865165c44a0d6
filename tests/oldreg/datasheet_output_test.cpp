// The old registries' datasheet jobs name the values a sheet had to shorten to the user once
// the job went out, and say nothing more when there were none than the file they wrote.

#include "oldreg/reports/datasheet.h"

#include "platform/message.h"
#include "platform/report/output.h"

#include <gtest/gtest.h>

using namespace qaltin;

TEST(OldregSheetOutput, ShortenedValuesAreNamedAfterTheJob)
{
    report::document doc;
    doc.add(report::layout{}, {});
    for (bool shortened : {true, false}) {
        ui::message_recorder rec;
        report::set_output_handler([shortened](const report::document&, report::output_kind, const QString&) {
            if (shortened)
                report::note_shortened({QStringLiteral("urh_frekvencia, 2. oldal, Adófreki: 150.12345")});
            return outcome();
        });
        EXPECT_TRUE(oldreg::send_sheets(doc, false, QStringLiteral("x.pdf")).ok());
        report::set_output_handler(nullptr);
        EXPECT_EQ(rec.saw(QStringLiteral("urh_frekvencia, 2. oldal, Adófreki: 150.12345")), shortened);
        // Beside the message that names the PDF file written.
        ASSERT_FALSE(rec.messages().isEmpty());
        EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A PDF állomány elkészült.")));
        EXPECT_EQ(rec.messages().size(), shortened ? 2 : 1);
    }
}
