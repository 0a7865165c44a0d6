// The VHF/UHF datasheet window: its boxes, opened with a station's codes, its closing keys,
// and a full run of the widest values the tables hold into one PDF with no cell clipped and
// every field under the caption the maintenance window gives it. With QALTIN_SCREENSHOT_DIR
// set, the window is saved there as a picture; with QALTIN_KEEP_PDF, the PDF.

#include "oldreg/urh/reports/forms/urh_adatlapnyomtatas.h"
#include "oldreg/free_tables.h"
#include "oldreg/urh/urh_page_fields.h"
#include "oldreg/work_areas.h"

#include "common/test_support.h"
#include "oldreg/forms/sheet_window_support.h"
#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;

namespace {

class urh_sheet_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        urhdir = ctx.radioenv.dir_path(ctx.radioenv.urhdir);
        ASSERT_TRUE(QDir().mkpath(urhdir));
    }
    void TearDown() override { oldreg::workspace::instance().close_all(); }

    void put(const QString& table, const QList<QMap<QString, QVariant>>& rows, const QString& in = QString())
    {
        put_widest(in.isEmpty() ? urhdir : in, table, rows);
    }
    // Two networks of one partner, a station in each; the first station has two frequency
    // rows with a channel name and a tower row.
    void put_all()
    {
        const QString eszam1 = QStringLiteral("K12345678/2001"), eszam2 = QStringLiteral("K87654321/2001");
        put(QStringLiteral("urhpar"), {{{"pekod", "  12"}}});
        put(QStringLiteral("urhhal"), {{{"eekod", "  12"}, {"ehkod", " 34"}, {"eeszam", eszam1}, {"adasmod", "16K0F3EJN"}},
                                       {{"eekod", "  12"}, {"ehkod", " 35"}, {"eeszam", eszam2}, {"adasmod", "16K0F3EJN"}}});
        put(QStringLiteral("urhall"),
            {{{"aekod", "  12"}, {"ahkod", " 34"}, {"aeszam", eszam1}, {"aakod", "  1"}, {"allomasid", 1234567890.0}},
             {{"aekod", "  12"}, {"ahkod", " 35"}, {"aeszam", eszam2}, {"aakod", "999"}, {"allomasid", 2.0}}});
        put(QStringLiteral("urhfr"), {{{"allomasid", 1234567890.0}}, {{"allomasid", 1234567890.0}, {"afr", 1999.99999}}});
        put(QStringLiteral("urhtor"), {{{"allomasid", 1234567890.0}}});
        // The channel names are reference data of both registries.
        const QString refdir = ctx.radioenv.dir_path(ctx.radioenv.refdir);
        ASSERT_TRUE(QDir().mkpath(refdir));
        put(QStringLiteral("csatornanev"), {{{"savszel", "16K0"}}}, refdir);
    }
    temp_dir dir;
    shell::app_context ctx;
    QString urhdir;
    ui::message_recorder messages;
};

TEST_F(urh_sheet_window, its_boxes_take_the_callers_codes_select_on_entry_and_it_closes_by_key_or_button)
{
    oldreg::urh_adatlapnyomtatas w(nullptr, {QStringLiteral("  12"), QStringLiteral(" 34"), QStringLiteral("K12345678/2001")});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("URH adatlapok nyomtatása"));
    const char* const names[] = {"get_pkod", "get_hkod", "get_eszam", "get_akod"};
    const char* const texts[] = {"  12", " 34", "K12345678/2001", ""};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(w.field(i), w.findChild<QLineEdit*>(QLatin1String(names[i]))) << names[i];
        EXPECT_EQ(w.field(i)->text(), QString::fromLatin1(texts[i])) << names[i];
    }
    const char* const boxes[] = {"cb_urhrepe", "cb_urhrepa", "cb_urhrepf", "cb_uiglap", "cb_reppreview"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(w.box(i), w.findChild<QCheckBox*>(QLatin1String(boxes[i]))) << boxes[i];
        EXPECT_EQ(w.box(i)->isChecked(), i < 3) << boxes[i];
    }

    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    if (const QString shots = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !shots.isEmpty())
        w.grab().save(QDir(shots).filePath(QStringLiteral("urh_adatlapnyomtatas.png")));
    w.activateWindow();
    // A click into a box selects its text too, not only the tab key.
    QTest::mouseClick(w.field(2), Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
    EXPECT_TRUE(w.field(2)->hasFocus());
    EXPECT_EQ(w.field(2)->selectedText(), QStringLiteral("K12345678/2001"));
    // Leaving the partner box cuts its trailing blanks, the leading ones are the code's.
    w.field(0)->setText(QStringLiteral("  12  "));
    w.field(0)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    w.field(3)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w.field(0)->text(), QStringLiteral("  12"));

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);

    oldreg::urh_adatlapnyomtatas again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    auto* exit = again.findChild<QPushButton*>(QStringLiteral("pb_kilepes"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), QStringLiteral("Kilépés"));
    exit->click();
    EXPECT_FALSE(again.isVisible());
}

TEST_F(urh_sheet_window, its_print_button_prints_the_network_of_the_codes_it_was_opened_with)
{
    put_all();
    oldreg::urh_adatlapnyomtatas w(nullptr, {QStringLiteral("  12"), QStringLiteral(" 35"), QStringLiteral("K87654321/2001")});
    const QString pdf = dir.file(QStringLiteral("one.pdf"));
    w.set_pdf_file(pdf);
    w.box(4)->setChecked(true);  // a PDF set by the caller wins over the preview
    auto* print = w.findChild<QPushButton*>(QStringLiteral("pb_nyomtatas"));
    ASSERT_NE(print, nullptr);
    print->click();
    ASSERT_TRUE(QFile::exists(pdf)) << (messages.messages().isEmpty() ? std::string() : messages.messages().last().text.toStdString());
    const QString out = pdf_text(pdf);
    EXPECT_TRUE(out.contains(QStringLiteral("K87654321/2001")));
    EXPECT_FALSE(out.contains(QStringLiteral("K12345678/2001")));
}

TEST_F(urh_sheet_window, a_full_run_of_the_widest_values_prints_every_field_under_its_caption)
{
    put_all();
    oldreg::urh_adatlapnyomtatas w;
    w.box(3)->setChecked(true);
    const QString pdf = dir.file(QStringLiteral("all.pdf"));
    w.set_pdf_file(pdf);
    // The test setup refuses a document with a clipped cell: the print fails with its list.
    ASSERT_TRUE(w.print()) << (messages.messages().isEmpty() ? std::string() : messages.messages().last().text.toStdString());
    if (!qEnvironmentVariableIsEmpty("QALTIN_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("QALTIN_KEEP_PDF"));
    const QString out = pdf_text(pdf);
    for (const char* title : {"Partner és hálózat adatlap", "Állomás és torony adatlap", "Frekvencia adatlap", "Üzemeltetési igazolólap"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(title))) << title;
    // Every text of the station's first rows is printed whole, and no field goes under its
    // bare name: each has the caption of the window's page.
    const QStringList given{QStringLiteral("pekod"), QStringLiteral("eekod"), QStringLiteral("ehkod"), QStringLiteral("eeszam"),
                            QStringLiteral("aekod"), QStringLiteral("ahkod"), QStringLiteral("aeszam"), QStringLiteral("aakod"),
                            QStringLiteral("adasmod")};
    for (const QString& table : {QStringLiteral("urhpar"), QStringLiteral("urhhal"), QStringLiteral("urhall"), QStringLiteral("urhtor")}) {
        const db::table_def& def = *oldreg::oldreg_catalogue().table(table);
        const QVariantList values = widest_row(def, {}, 0);
        for (qsizetype i = 0; i < def.fields.size(); ++i) {
            const db::field_def& f = def.fields[i];
            if (f.type == db::field_type::character && f.width > 3 && !given.contains(f.name)) {
                EXPECT_TRUE(out.contains(values[i].toString())) << table.toStdString() << '.' << f.name.toStdString();
            }
            // A caption may wrap in its column: each of its words is printed.
            const QString caption = oldreg::urh_field_caption(table, f.name);
            for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts)) {
                EXPECT_TRUE(out.contains(word)) << table.toStdString() << '.' << f.name.toStdString() << ' ' << word.toStdString();
            }
            // The values are upper case: a field's own name in lower case would be a caption.
            if (f.name.contains(u'_') || f.name.back().isDigit()) {
                EXPECT_FALSE(out.contains(f.name)) << table.toStdString() << '.' << f.name.toStdString();
            }
        }
    }
    EXPECT_TRUE(out.contains(QStringLiteral("1234567890")));
    EXPECT_TRUE(out.contains(QStringLiteral("1999.99999")));
    EXPECT_TRUE(out.contains(QStringLiteral("-99.9")));
    EXPECT_TRUE(out.contains(QStringLiteral("2026.12.31.")));
    EXPECT_TRUE(out.contains(QStringLiteral("CSATNEV0Őő")));
    EXPECT_FALSE(out.contains(QStringLiteral("true")));
}

}  // namespace
