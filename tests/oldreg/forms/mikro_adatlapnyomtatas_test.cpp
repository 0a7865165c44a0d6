// The microwave datasheet window: opened with a station's codes it selects that network, and
// a full run with the widest values the fields allow goes into one PDF with no cell clipped,
// every field under the caption the maintenance window gives it and every value as the window
// shows it. With QALTIN_SCREENSHOT_DIR set, the window is saved there as a picture; with
// QALTIN_KEEP_PDF, the PDF.

#include "oldreg/microwave/reports/forms/mikro_adatlapnyomtatas.h"
#include "oldreg/free_tables.h"
#include "oldreg/microwave/mikro_page_fields.h"
#include "oldreg/work_areas.h"

#include "common/test_support.h"
#include "oldreg/forms/sheet_window_support.h"
#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;

namespace {

class mikro_sheet_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        mikrodir = ctx.radioenv.dir_path(ctx.radioenv.mikrodir);
        ASSERT_TRUE(QDir().mkpath(mikrodir));
    }
    void TearDown() override { oldreg::workspace::instance().close_all(); }

    void put(const QString& table, const QList<QMap<QString, QVariant>>& rows) { put_widest(mikrodir, table, rows); }
    void put_all()
    {
        const QString ant = QString(21, u'A'), ber = QString(30, u'B');
        put(QStringLiteral("mikropar"), {{{"ekod", "  12"}}, {{"ekod", "  13"}}});
        put(QStringLiteral("mikrohal"), {{{"ekod", "  12"}, {"hkod", " 34"}}, {{"ekod", "  12"}, {"hkod", " 35"}}});
        put(QStringLiteral("mikroall"), {{{"ekod", "  12"}, {"hkod", " 34"}, {"akod", "   5"}, {"anttipus", ant}, {"bertipus", ber}},
                                         {{"ekod", "  12"}, {"hkod", " 35"}, {"akod", "   1"}, {"anttipus", ant}, {"bertipus", ber}}});
        put(QStringLiteral("mikroant"), {{{"anttipus", ant}}});
        put(QStringLiteral("mikrober"), {{{"bertipus", ber}}});
    }

    temp_dir dir;
    shell::app_context ctx;
    QString mikrodir;
    ui::message_recorder messages;
};

TEST_F(mikro_sheet_window, opened_with_a_stations_codes_it_selects_that_network)
{
    put_all();
    oldreg::mikro_adatlapnyomtatas w(nullptr, {QStringLiteral("  12"), QStringLiteral(" 34")});
    EXPECT_EQ(w.partner_field()->text(), QStringLiteral("  12"));
    EXPECT_EQ(w.network_field()->text(), QStringLiteral(" 34"));
    if (const QString shots = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !shots.isEmpty()) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.grab().save(QDir(shots).filePath(QStringLiteral("mikro_adatlapnyomtatas.png")));
    }
    oldreg::mikro_adatlap_run run = w.make_run();
    run.pdf_file = dir.file(QStringLiteral("one.pdf"));
    run.preview = false;
    ASSERT_TRUE(run.print());
    EXPECT_EQ(run.selection(), QStringList{QStringLiteral("  12 34   5")});
}

TEST_F(mikro_sheet_window, a_full_run_of_the_widest_values_prints_every_field_under_its_caption)
{
    put_all();
    oldreg::mikro_adatlapnyomtatas w;
    const QString pdf = dir.file(QStringLiteral("all.pdf"));
    w.set_pdf_file(pdf);
    ASSERT_TRUE(w.print()) << (messages.messages().isEmpty() ? std::string() : messages.messages().last().text.toStdString());
    if (!qEnvironmentVariableIsEmpty("QALTIN_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("QALTIN_KEEP_PDF"));
    const QString out = pdf_text(pdf);
    for (const QString& title : {QStringLiteral("Partner és hálózat adatlap"), QStringLiteral("Állomás adatlap"),
                                 QStringLiteral("Antenna adatlap"), QStringLiteral("Berendezés adatlap")})
        EXPECT_TRUE(out.contains(title)) << title.toStdString();
    // Every text of every table's first row is printed whole (the codes the fixture gives
    // are looked at by the selection), and no field goes under its bare name: each has the
    // caption of the window's page, or the sheet's own where no page shows it.
    const QStringList given_codes{QStringLiteral("ekod"), QStringLiteral("hkod"), QStringLiteral("akod"),
                                  QStringLiteral("anttipus"), QStringLiteral("bertipus")};
    for (const QString& table : {QStringLiteral("mikropar"), QStringLiteral("mikrohal"), QStringLiteral("mikroall"),
                                 QStringLiteral("mikroant"), QStringLiteral("mikrober")}) {
        const db::table_def& def = *oldreg::oldreg_catalogue().table(table);
        const QVariantList values = widest_row(def, {}, 0);
        for (qsizetype i = 0; i < def.fields.size(); ++i) {
            const db::field_def& f = def.fields[i];
            if (f.type == db::field_type::character && f.width > 3 && !given_codes.contains(f.name)) {
                EXPECT_TRUE(out.contains(values[i].toString())) << table.toStdString() << '.' << f.name.toStdString();
            }
            // A caption may wrap in its column: each of its words is printed.
            for (const QString& word : oldreg::mikro_field_caption(table, f.name).split(u' ', Qt::SkipEmptyParts)) {
                EXPECT_TRUE(out.contains(word)) << table.toStdString() << '.' << f.name.toStdString() << ' ' << word.toStdString();
            }
            // The values are upper case: a field's own name in lower case would be a caption.
            if (f.name.contains(u'_') || f.name.back().isDigit()) {
                EXPECT_FALSE(out.contains(f.name)) << table.toStdString() << '.' << f.name.toStdString();
            }
        }
    }
    // Numbers with their stored decimals, dates as the window shows them.
    for (const char* shown : {"-9999.99999", "-99999", "-9999.9", "-99999.999", "2026.12.31."})
        EXPECT_TRUE(out.contains(QString::fromLatin1(shown))) << shown;
    EXPECT_FALSE(out.contains(QStringLiteral("2026-12-31")));
    EXPECT_TRUE(out.contains(QString(30, u'B')));
    EXPECT_TRUE(out.contains(QString(21, u'A')));
}

}  // namespace
