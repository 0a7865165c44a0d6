// The search and list window: the choice handed back, leaving without one, and the export
// of the listed rows (the list's rules: ../xfind_list_test.cpp).

#include "xfind_support.h"

#include "station/registers/forms/xfind.h"
#include "common/test_support.h"
#include "common/xls_check.h"
#include "platform/text/text.h"
#include "platform/message.h"

#include <QDir>
#include <QTest>

#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace qaltin::station {
namespace {

// Follows one window from typing without an order to a confirmed choice, then covers the two ways
// of ending without a choice: leaving, and confirming an empty list.
TEST(xfind_window, choice_and_leaving_without_one)
{
    listed_fixture f(false);
    ui::message_recorder rec;
    xfind_para para;
    {
        xfind w(f.list(), para, 2);
        EXPECT_EQ(w.findChild<QLineEdit*>("indextags")->text(), QString());
        // Setting the text from code only empties the field. The message is expected from the key
        // presses that follow, since no column orders the rows yet.
        w.findChild<QLineEdit*>("searchstring")->setText(QString());
        QTest::keyClicks(w.findChild<QLineEdit*>("searchstring"), "ab");
        EXPECT_TRUE(rec.saw("Nincs beállított rekord sorrend, így nem tudok keresni!"));
        w.strip_click(0, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(w.findChild<QLineEdit*>("indextags")->text(), QStringLiteral("nev"));
        // Choosing an order puts the current row's key into the search field at its full width:
        // "abc", the second stored row, padded to 30 characters.
        EXPECT_EQ(w.findChild<QLineEdit*>("searchstring")->text(), text::pad("abc", 30));
        // The padded key has to go first, or the typed letters would be added to it. "bc" then
        // leads to "bcd", the only key that starts so.
        w.findChild<QLineEdit*>("searchstring")->clear();
        QTest::keyClicks(w.findChild<QLineEdit*>("searchstring"), "bc");
        w.findChild<QPushButton*>("pb_ok")->click();
        // The value handed back is the row's stored number, not its place in the list: ordered by
        // name, "bcd" is fifth, yet 6 is returned.
        EXPECT_EQ(w.wreturn(), 6);  // the rowid of "bcd"
    }
    xfind esc(f.list(), para, 1);
    esc.findChild<QPushButton*>("pb_esc")->click();
    EXPECT_EQ(esc.wreturn(), xfind_no_choice);

    // With the rows deleted, a new list is made for the window. The OK button then has no row to
    // hand back and must answer like leaving.
    ASSERT_TRUE(f.db.exec("DELETE FROM xfdbf").ok());
    xfind empty(f.list(), para, 1);
    empty.findChild<QPushButton*>("pb_ok")->click();
    EXPECT_EQ(empty.wreturn(), xfind_no_choice);
}

TEST(xfind_export, libreoffice_reads_the_listed_rows_with_their_equipment_and_antenna)
{
    listed_fixture f;
    // The export and the registry have separate directories, so the files of one cannot be
    // mistaken for those of the other.
    qaltin::testing::temp_dir tmp, reg;
    auto registry = *db::database::open(db::directory_tables_path(reg.path()));
    // The two tables hold only the keys and the texts that the export looks up. The name is stored
    // with trailing spaces, and the expected "Yagi, Y5" shows that they are dropped before the
    // type is joined on.
    ASSERT_TRUE(registry.exec("CREATE TABLE berendezes (berid INTEGER, tipus CHAR(50))").ok());
    ASSERT_TRUE(registry.exec("CREATE TABLE antenna (antid INTEGER, nev CHAR(30), tipus CHAR(30))").ok());
    ASSERT_TRUE(registry.exec("INSERT INTO berendezes VALUES (7, 'RX-100')").ok());
    ASSERT_TRUE(registry.exec("INSERT INTO antenna VALUES (3, 'Yagi  ', 'Y5')").ok());

    xfind_para para;
    para.xfw_jellege = xfind_kijelzo;
    para.xf_tmpdir = tmp.path();
    para.forras = registry;
    xfind_list l = f.list();
    // The search narrows the list to abc, Abd and ABX, so upper and lower case count as equal, and
    // "a%c" is left out. The export must contain these three rows and no others.
    l.search("ab", false, true, -1);
    ui::message_recorder rec;
    // The list is moved into the window, so l must not be used after this.
    xfind w(std::move(l), para);
    // The window is never shown, so isVisible() would be false for each of its buttons.
    // isVisibleTo() asks whether the button would appear along with the window.
    EXPECT_TRUE(w.findChild<QPushButton*>("pb_export_to_excel")->isVisibleTo(&w));
    const QString path = w.export_to_excel();
    ASSERT_EQ(path, tmp.file("data_from_xfind.xls"));
    EXPECT_TRUE(rec.saw("Excel export elkészült!\r\nFile név: "));
    EXPECT_TRUE(qaltin::testing::read_file(path).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));

    // The export leaves its work table in the target directory, where the looked-up texts can be
    // read without a spreadsheet program. Only the first row finds an equipment and an antenna;
    // the other two keep both fields empty.
    auto out = *db::database::open(db::directory_tables_path(tmp.path()));
    auto q = out.exec("SELECT bertipus, antnevtip FROM tmp_exportdbf ORDER BY rowid");
    QStringList rows;
    while (q->next())
        rows << q->value(0).toString() + u'|' + q->value(1).toString();
    EXPECT_EQ(rows, (QStringList{"RX-100|Yagi, Y5", "|", "|"}));  // abc, Abd, ABX

    // The spreadsheet as an independent reader sees it: the thirty fields as the header row,
    // then the listed rows with their texts, accents included.
    if (const QString why = qaltin::testing::xls_check::missing_libreoffice(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const auto views = qaltin::testing::xls_check::open_with_libreoffice({path}, tmp.path(), false);
    ASSERT_EQ(views.size(), 1);
    const auto& v = views[0];
    ASSERT_TRUE(v.error.isEmpty()) << v.error.toStdString();
    const QStringList header{"afr", "vfr", "txsavszkhz", "orszag", "osztaly", "allomasnev", "eovx", "eovy",
                             "cim", "bertipus", "antnevtip", "hant", "azimut", "polar", "eirp", "tfmag",
                             "txadasmod", "ubedate", "szolgsug", "partnernev", "partnerkod", "halozatkod",
                             "okiratszam", "allomaskod", "partnerid", "halozatid", "siteid", "cellaid",
                             "antid", "berid"};
    // One header row and the three rows found by the search.
    ASSERT_EQ(v.csv.size(), 4);
    EXPECT_EQ(v.csv[0].mid(0, 30), header);
    QStringList seen;
    for (int r = 1; r < v.csv.size(); ++r)
        seen << v.csv[r].value(5) + u'|' + v.csv[r].value(9) + u'|' + v.csv[r].value(10);
    EXPECT_EQ(seen, (QStringList{"Á1|RX-100|Yagi, Y5", "Á2||", "Á3||"}));
}

// The search-view container: a plain left click over a head orders the rows by that column
// and names it, any other click goes back to the stored order; the current row stays current,
// and without one the last row becomes current.
TEST(xfind_view, header_clicks_order_the_rows_and_keep_the_current_one)
{
    listed_fixture f(false);
    ui::message_recorder rec;
    // The column is given with a title, so the order field is expected to show "Név" here, where
    // the search window, opened without titles, shows the field name "nev".
    xfind_view v(f.list({{"nev", "Név"}}));
    const auto* label = v.findChild<QLabel*>("lb_indextags");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Index tagok: "));
    EXPECT_EQ(label->toolTip(), QStringLiteral("Index kifejezés beállítása"));
    auto* tags = v.findChild<QLineEdit*>("indextags");
    EXPECT_TRUE(tags->isReadOnly());
    auto* grid = v.findChild<QTableView*>("gr_xf");
    // Reads the first column from top to bottom as the grid shows it, with the padding trimmed
    // off.
    const auto shown = [&] {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString().trimmed();
        return out;
    };
    const auto current = [&] { return grid->model()->index(grid->currentIndex().row(), 0).data().toString().trimmed(); };
    EXPECT_EQ(shown(), (QStringList{"xyz", "abc", "Abd", "ABX", "a%c", "bcd"}));

    grid->setCurrentIndex(grid->model()->index(1, 0));
    v.strip_click(0, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(tags->text(), QStringLiteral("Név"));
    // The order ignores case: "Abd" comes before "ABX" because d comes before x. By plain
    // character codes "ABX" would be first of all.
    EXPECT_EQ(shown(), (QStringList{"a%c", "abc", "Abd", "ABX", "bcd", "xyz"}));
    EXPECT_EQ(current(), QStringLiteral("abc"));

    // Two clicks that do not order: the right button alone, and the left button with Ctrl held.
    // Each round orders the rows first, so that going back to the stored order is a visible
    // change.
    for (const auto& [button, modifiers] : {std::pair{Qt::RightButton, Qt::KeyboardModifiers(Qt::NoModifier)},
                                            std::pair{Qt::LeftButton, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        v.strip_click(0, Qt::LeftButton, Qt::NoModifier);
        v.strip_click(0, button, modifiers);
        EXPECT_EQ(tags->text(), QString());
        EXPECT_EQ(shown(), (QStringList{"xyz", "abc", "Abd", "ABX", "a%c", "bcd"}));
        EXPECT_EQ(current(), QStringLiteral("abc"));
    }

    grid->setCurrentIndex(QModelIndex());
    v.strip_click(0, Qt::LeftButton, Qt::NoModifier);
    // The last row is taken from the new order: "xyz" is last by name, while in the stored order
    // it is first and "bcd" is last.
    EXPECT_EQ(grid->currentIndex().row(), 5);
    EXPECT_EQ(current(), QStringLiteral("xyz"));
}


// The station table's export asks before it replaces a file there ("Nem" preselected): No
// keeps the file as it was and says that nothing was made; Yes writes it. A character that
// Excel 5's code page cannot hold is named in the end message, beside the file's name.
TEST(xfind_export, asks_before_it_replaces_a_file_and_names_the_characters_it_replaced)
{
    struct row {
        const char* name;
        int answer;
        bool written;
    };
    // The same export is run once with each answer, each time with its own fixture and directory,
    // so the second case also begins with an old file in place.
    const row rows[] = {{"kept", ui::id_no, false}, {"replaced", ui::id_yes, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        listed_fixture f;
        // The accented letters of this name can be stored in the code page and only the Ω cannot,
        // so it alone is expected in the end message.
        ASSERT_TRUE(f.db.exec(QStringLiteral("UPDATE xfdbf SET allomasnev = ? WHERE nev = 'abc'"), {QStringLiteral("Ellenállás 50 Ω")}).ok());
        qaltin::testing::temp_dir tmp;
        xfind_para para;
        para.xfw_jellege = xfind_kijelzo;
        para.xf_tmpdir = tmp.path();
        const QString path = tmp.file(para.xf_export_file);
        ASSERT_TRUE(qaltin::testing::write_file(path, "korábbi tábla"));
        ui::message_recorder rec;
        // The answer has to be set before the export starts, because the question is asked inside
        // that call.
        rec.answer_next(r.answer);
        xfind w(f.list(), para);
        const QString written = w.export_to_excel();
        ASSERT_FALSE(rec.messages().isEmpty());
        EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
        EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(path))) << rec.messages()[0].text.toStdString();
        if (!r.written) {
            // After No the path comes back empty, the old content is unchanged and the question
            // stays the only message box. The recorded statuses are printed if the notice is not
            // found.
            EXPECT_EQ(written, QString());
            EXPECT_EQ(qaltin::testing::read_file(path), QByteArray("korábbi tábla"));
            EXPECT_EQ(rec.messages().size(), 1);
            EXPECT_TRUE(rec.saw(QStringLiteral("nem készült el"))) << rec.statuses().join(u'|').toStdString();
            continue;
        }
        EXPECT_EQ(written, path);
        EXPECT_TRUE(qaltin::testing::read_file(path).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));
        // After Yes there are exactly two messages: the question, then the end message with the
        // file's name and, at its very end, the replaced character.
        ASSERT_EQ(rec.messages().size(), 2);
        const QString end = rec.messages()[1].text;
        EXPECT_TRUE(end.contains(QDir::toNativeSeparators(path))) << end.toStdString();
        EXPECT_TRUE(end.endsWith(QStringLiteral(": Ω"))) << end.toStdString();
    }
}

}  // namespace
}  // namespace qaltin::station
