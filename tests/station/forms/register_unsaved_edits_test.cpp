// The partner, equipment and antenna registers with typed data not yet saved: closing,
// stepping and a new sheet each ask first, with No preselected; No keeps the typed text on
// screen, Yes lets it go.

#include "station/antenna/forms/antenna_form.h"
#include "station/registers/forms/berendezes_form.h"
#include "station/registers/forms/partner_form.h"

#include "register_window_env.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qaltin;
using namespace qaltin::station;

namespace {

class RegisterUnsavedEdits : public qaltin::testing::register_window_env {};

const QString question = QStringLiteral("Az adatlapon el nem mentett módosítások vannak!\r\nBiztosan elveted őket?");

}  // namespace

TEST_F(RegisterUnsavedEdits, CloseStepAndNewAskAndNoKeepsTheText)
{
    struct form_row {
        const char* name;
        std::function<register_window*()> make;
    };
    const form_row forms[] = {
        {"qev_partner", [] { return new qev_partner(nullptr); }},
        {"qev_berendezes", [] { return new qev_berendezes(nullptr); }},
        {"qev_antenna", [] { return new qev_antenna(nullptr); }},
    };
    const char* const actions[] = {"pb_kilep", "pb_elozo", "pb_kovetkezo", "pb_uj"};
    for (const form_row& f : forms) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<register_window> w(f.make());
        ASSERT_TRUE(w->opened());
        ASSERT_TRUE(qaltin::testing::activate(*w));
        // A new sheet with nothing typed asks nothing.
        rec.clear();
        w->findChild<QToolButton*>(QStringLiteral("pb_uj"))->click();
        EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
        auto* box = w->findChild<QLineEdit*>(QStringLiteral("nev"));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        qaltin::testing::type_keys(box, QStringLiteral("Próba név"));
        for (const char* action : actions) {
            SCOPED_TRACE(action);
            rec.clear();
            rec.answer_next(ui::id_no);
            w->findChild<QToolButton*>(QString::fromLatin1(action))->click();
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages().first().text, question);
            EXPECT_EQ(rec.messages().first().code, ui::msg_question_no);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(box->text(), QStringLiteral("Próba név"));
        }
        // Yes lets the text go: the window closes and nothing was stored.
        rec.clear();
        rec.answer_next(ui::id_yes);
        w->findChild<QToolButton*>(QStringLiteral("pb_kilep"))->click();
        EXPECT_EQ(rec.messages().size(), 1);
        EXPECT_FALSE(w->isVisible());
    }
}
