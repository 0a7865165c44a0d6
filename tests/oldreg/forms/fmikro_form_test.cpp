// The microwave registry window on screen: its six pages over the widest values, typing into
// the code boxes (online search and key change), the boxes' widths and masks, the step
// buttons, and the quick-modify grid without the save right.

#include "oldreg/forms/oldreg_forms.h"
#include "oldreg/free_tables.h"
#include "oldreg/record_change.h"
#include "oldreg/microwave/forms/fmikro.h"
#include "oldreg/microwave/forms/mikro_gyors_dialog.h"
#include "oldreg/work_areas.h"

#include "common/dbf_faults.h"
#include "common/test_support.h"
#include "platform/dbf/journal.h"
#include "platform/message.h"
#include "platform/report/output.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/qumrutin.h"
#include "station/forms/form_picture.h"
#include "urh_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// A row of the table with every field at its widest: texts full of wide letters, numbers
// with every digit; the given fields as given.
QVariantMap widest(const char* table, const QVariantMap& given)
{
    QVariantMap row;
    for (const db::field_def& f : oldreg_catalogue().table(QString::fromLatin1(table))->fields) {
        if (f.is_text())
            row.insert(f.name, QString(f.width, u'Ő'));
        else if (f.type == db::field_type::date)
            row.insert(f.name, QDate(2026, 12, 28));
        else
            row.insert(f.name, std::pow(10.0, f.width - f.decimals - (f.decimals ? 1 : 0)) - std::pow(10.0, -f.decimals));
    }
    for (auto it = given.begin(); it != given.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

class mikro_form : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_forms();
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        ctx.cur_user.jog = 63;
        mikro_rows rows;
        rows.par = {widest("mikropar", mikro_partner(5, "Öt Kft.")), mikro_partner(12, "Tizenkettő Zrt.")};
        rows.hal = {widest("mikrohal", mikro_network(5, 1, "M5-1")), mikro_network(12, 1, "M12-1")};
        QVariantMap first = widest("mikroall", mikro_station(5, 1, 1, 3550, 3450));
        first.insert(QStringLiteral("bertipus"), QStringLiteral("BER-A"));
        rows.all = {first, mikro_station(5, 1, 2, 3510, 3410), mikro_station(12, 1, 1, 3520, 3420)};
        rows.ber = {widest("mikrober", {{"bertipus", "BER-A"}})};
        rows.ant = {widest("mikroant", {{"anttipus", QString(21, u'Ő')}})};
        mikrodir = ctx.radioenv.dir_path(ctx.radioenv.mikrodir);
        make_mikro_set(ctx.radioenv, mikrodir, rows);
    }
    void TearDown() override
    {
        form.reset();
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }
    fmikro& open()
    {
        form.reset(new fmikro(nullptr));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(form->opened());
        form->resize(1360, 690);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }
    QLineEdit* box(const char* page, const char* field) const
    {
        QLineEdit* e = form->box(QString::fromLatin1(page), QString::fromLatin1(field));
        EXPECT_NE(e, nullptr) << page << ' ' << field;
        return e;
    }
    // Types into the box of a page as a user does and leaves it.
    void type(const char* page, const char* field, const QString& text)
    {
        QLineEdit* e = box(page, field);
        ASSERT_NE(e, nullptr);
        QTabWidget* pages = form->findChild<QTabWidget*>(QStringLiteral("pgf"));
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(e))
                pages->setCurrentIndex(i);
        e->setFocus();
        QApplication::processEvents();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
    }
    template <class T>
    T* child(const QWidget& in, const char* name) const
    {
        return in.findChild<T*>(QString::fromLatin1(name));
    }
    // Types over the field's cell of the grid's current row and leaves its editor open.
    static void type_in_grid(mikro_gyors_dialog& grid, const char* field, const QString& text)
    {
        QTableView* view = grid.view();
        const int column = int(grid.grid().fields().indexOf(QString::fromLatin1(field)));
        const QModelIndex cell = view->model()->index(view->currentIndex().row(), column);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }

    temp_dir dir;
    shell::app_context ctx;
    QString mikrodir;
    std::unique_ptr<fmikro> form;
};

TEST_F(mikro_form, six_pages_over_the_first_station_with_the_widest_values_and_pictures_of_them)
{
    ui::message_recorder rec;
    open();
    QTabWidget* pages = child<QTabWidget>(*form, "pgf");
    ASSERT_EQ(pages->count(), 6);
    const QStringList captions = {"Partner", "Hálózat", "Állomás 1", "Állomás 2", "Berendezés", "Antenna"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pages->tabText(i), captions[i]);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Mikrohullámú nyilvántartás"));
    EXPECT_EQ(child<QComboBox>(*form, "cbo_puidx")->currentText(), QStringLiteral("05- Állomás EHÁkód"));
    EXPECT_TRUE(child<QCheckBox>(*form, "cb_nyomkov")->isChecked());
    EXPECT_EQ(box("pg_par", "nev")->text(), QStringLiteral("Öt Kft."));
    EXPECT_EQ(box("pg_all1", "allomas")->text(), QString(21, u'Ő'));
    EXPECT_EQ(box("pg_all1", "afr")->text(), QStringLiteral("3550.00000"));
    EXPECT_EQ(box("pg_ber", "gyarto")->text(), QString(25, u'Ő')) << "the station's equipment type";
    // The window fits the main window's client area of a 1366×768 screen without scrolling.
    EXPECT_LE(form->minimumSizeHint().width(), 1250);
    EXPECT_LE(form->minimumSizeHint().height(), 640);
    // Every box shows its whole value: none is narrower than its text.
    for (int i = 0; i < 6; ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        for (QLineEdit* e : pages->widget(i)->findChildren<QLineEdit*>()) {
            const int needed = e->fontMetrics().horizontalAdvance(e->text()) + 6;
            EXPECT_GE(e->width(), needed) << e->objectName().toStdString() << " on " << captions[i].toStdString();
            EXPECT_TRUE(pages->widget(i)->rect().contains(e->geometry())) << e->objectName().toStdString();
        }
        picture(*form, QStringLiteral("mikrokarbantarto_") + pages->widget(i)->objectName());
    }
    QTest::mouseClick(child<QPushButton>(*form, "pb_skip1"), Qt::LeftButton);
    EXPECT_EQ(box("pg_all1", "akod")->text(), QStringLiteral("   2"));
    QTest::mouseClick(child<QPushButton>(*form, "pb_skip10"), Qt::LeftButton);
    EXPECT_EQ(box("pg_all1", "ekod")->text(), QStringLiteral("  12"));
    EXPECT_EQ(box("pg_par", "nev")->text(), QStringLiteral("Tizenkettő Zrt."));
}

TEST_F(mikro_form, typed_codes_search_or_mark_a_key_change_and_boxes_take_their_width)
{
    ui::message_recorder rec;
    open();
    type("pg_par", "ekod", QStringLiteral("12"));
    EXPECT_EQ(box("pg_par", "nev")->text(), QStringLiteral("Tizenkettő Zrt."));
    EXPECT_EQ(box("pg_all1", "ekod")->text(), QStringLiteral("  12"));
    type("pg_par", "ekod", QStringLiteral("0"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A 0 nem megengedett partnerkód!!!")));
    EXPECT_EQ(box("pg_par", "ekod")->text(), QString());

    QTest::mouseClick(child<QCheckBox>(*form, "cb_nyomkov"), Qt::LeftButton);
    EXPECT_FALSE(form->logic().nyomkov);
    type("pg_all1", "akod", QStringLiteral("5"));
    EXPECT_EQ(form->logic().kodvaltas, QStringLiteral("VA_EHA"));
    EXPECT_EQ(box("pg_all1", "akod")->text(), QStringLiteral("   5"));
    // The delete button restores the stored record while the change is pending.
    QTest::mouseClick(child<QPushButton>(*form, "pb_del"), Qt::LeftButton);
    EXPECT_TRUE(form->logic().kodvaltas.isEmpty());
    EXPECT_EQ(box("pg_all1", "akod")->text(), QStringLiteral("   1"));
    EXPECT_TRUE(rec.saw(QStringLiteral("Az eredeti adatokat visszaolvastam.")));

    // The local oscillator takes one character; the gain's mask digits and one decimal, and
    // a value too wide for its field is refused by the field rules, the stored one kept.
    type("pg_ber", "helyi_oszc", QStringLiteral("123"));
    EXPECT_EQ(form->logic().omber.value(QStringLiteral("helyi_oszc")).toString(), QStringLiteral("1"));
    type("pg_ant", "nyereseg", QStringLiteral("12.34"));
    EXPECT_EQ(box("pg_ant", "nyereseg")->text(), QStringLiteral("12.3"));
    rec.clear();
    type("pg_ant", "nyereseg", QStringLiteral("1234.56"));
    EXPECT_EQ(box("pg_ant", "nyereseg")->text(), QStringLiteral("12.3"));
    EXPECT_DOUBLE_EQ(form->logic().omant.value(QStringLiteral("nyereseg")).toDouble(), 12.3);
    ASSERT_EQ(rec.statuses().size(), 1);
    EXPECT_TRUE(rec.statuses()[0].contains(QStringLiteral("Az előző érték maradt.")));
    type("pg_hal", "okiratjel", QStringLiteral("k"));
    EXPECT_EQ(form->logic().omhal.value(QStringLiteral("okiratjel")).toString(), QStringLiteral("K"));
}

TEST_F(mikro_form, the_station_page_pairs_the_frequencies_and_computes_on_its_captions)
{
    ui::message_recorder rec;
    open();
    QTest::mouseClick(child<QPushButton>(*form, "pb_akodnext"), Qt::LeftButton);
    ASSERT_EQ(box("pg_all1", "akod")->text(), QStringLiteral("   2"));
    type("pg_all1", "vfr", QStringLiteral("0"));
    type("pg_all1", "afr", QStringLiteral("3560"));
    EXPECT_EQ(box("pg_all1", "vfr")->text(), QStringLiteral("3460.00000"));
    // The hop length needs both ends.
    QTest::mouseClick(child<QLabel>(*form, "lbl_oktav"), Qt::LeftButton);
    EXPECT_EQ(box("pg_all1", "oktav")->text(), QStringLiteral("0.0"));
    type("pg_all1", "eovx", QStringLiteral("200000"));
    type("pg_all1", "eovy", QStringLiteral("600000"));
    type("pg_all1", "v_eovx", QStringLiteral("203000"));
    type("pg_all1", "v_eovy", QStringLiteral("604000"));
    QTest::mouseClick(child<QLabel>(*form, "lbl_oktav"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>(*form, "lbl_azimuth"), Qt::LeftButton);
    EXPECT_EQ(box("pg_all1", "oktav")->text(), QStringLiteral("5.0"));
    EXPECT_EQ(box("pg_all1", "azimuth")->text(), QStringLiteral("53.1"));
    EXPECT_TRUE(form->logic().modified()) << "derived values only change the sheet";
}

TEST_F(mikro_form, the_quick_grid_without_the_save_right_says_bocsi_and_leaves_the_table_unchanged)
{
    ui::message_recorder rec;
    open();
    const QString path = QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QString rights = QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!");
    for (const int jog : {1, 0}) {
        SCOPED_TRACE(jog);
        rec.clear();
        shell::dolgozo reader;
        reader.jog = jog;
        auto dialog = std::make_unique<mikro_gyors_dialog>(form.get(), *form->logic().area("all"), reader);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Adatbázis egy táblájának módosítása"));
        QTableView* view = dialog->view();
        QAbstractItemModel* model = view->model();
        ASSERT_EQ(model->rowCount(), 3);
        for (int c = 0; c < model->columnCount(); ++c)
            EXPECT_FALSE(model->flags(model->index(1, c)) & Qt::ItemIsEditable) << c;
        EXPECT_FALSE(model->setData(model->index(1, 7), QStringLiteral("Új név"), Qt::EditRole));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi"));
        EXPECT_EQ(rec.messages()[0].text, rights);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        if (jog == 1)
            picture(*dialog, QStringLiteral("mikrokarbantarto_gyors"));
        // F2 and typing on a cell each give the box; on a key nothing happens.
        const QModelIndex cell = model->index(1, 7);
        view->setCurrentIndex(cell);
        QTest::keyClick(view, Qt::Key_X);
        EXPECT_EQ(rec.messages().size(), 2);
        QTest::keyClick(view, Qt::Key_F2);
        EXPECT_EQ(rec.messages().size(), 3);
        EXPECT_EQ(view->indexWidget(cell), nullptr) << "no editor opens";
        view->setCurrentIndex(model->index(1, 0));
        QTest::keyClick(view, Qt::Key_F2);
        EXPECT_EQ(rec.messages().size(), 3) << "a key column is never edited, whatever the right";
        for (const ui::message_request& m : rec.messages())
            EXPECT_EQ(m.title, QStringLiteral("Bocsi"));
        // Taken down while it is shown, as a closing main window does.
        dialog.reset();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(mikro_form, the_quick_grid_taken_down_while_a_cell_is_edited_keeps_the_typed_text)
{
    ui::message_recorder rec;
    open();
    auto dialog = std::make_unique<mikro_gyors_dialog>(form.get(), *form->logic().area("all"), ctx.cur_user);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    QTableView* view = dialog->view();
    const QModelIndex cell = view->model()->index(1, 7);
    const int stored_row = dialog->grid().rows().value(1);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Gyors"));
    // The main window closing takes the shown grid down with its editor open.
    dialog.reset();
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
    const QStringList stored = stored_rows(QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf")), {QStringLiteral("allomas")});
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[stored_row], QStringLiteral("allomas=Gyors"));
}

// The grid closed with its close button while a cell is still being edited: the cell is
// written, the window shows the station as stored now, and a later save of the sheet keeps
// what the grid wrote.
TEST_F(mikro_form, the_quick_grid_closed_while_a_cell_is_edited_shows_and_keeps_the_written_cell)
{
    ui::message_recorder rec;
    open();
    type("pg_all1", "akod", QStringLiteral("2"));
    ASSERT_EQ(box("pg_all1", "afr")->text(), QStringLiteral("3510.00000"));
    bool edited = false;
    QTimer::singleShot(0, [&] {
        auto* grid = qobject_cast<mikro_gyors_dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(grid, nullptr);
        type_in_grid(*grid, "afr", QStringLiteral("3512.34567"));
        if (::testing::Test::HasFatalFailure())
            return;
        edited = true;
        grid->close();
    });
    QTest::mouseClick(child<QPushButton>(*form->findChild<QWidget*>(QStringLiteral("pg_all1")), "pb_gyors"), Qt::LeftButton);
    ASSERT_TRUE(edited);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
    EXPECT_EQ(box("pg_all1", "afr")->text(), QStringLiteral("3512.34567"));
    EXPECT_FALSE(form->logic().modified());
    // The window is the active one again, as after any modal window.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    type("pg_all1", "allomas", QStringLiteral("Szentendre"));
    QTest::mouseClick(child<QPushButton>(*form, "pb_save"), Qt::LeftButton);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rögzítve."))) << rec.statuses().join(u'|').toStdString();
    const QStringList stored = stored_rows(QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf")), {QStringLiteral("akod"), QStringLiteral("afr"), QStringLiteral("allomas")});
    EXPECT_TRUE(stored.contains(QStringLiteral("akod=   2 afr=3512.34567 allomas=Szentendre"))) << stored.join(u'\n').toStdString();
}

TEST_F(mikro_form, the_save_button_asks_the_key_change_and_the_delete_button_the_scope)
{
    ui::message_recorder rec;
    open();
    QTest::mouseClick(child<QCheckBox>(*form, "cb_nyomkov"), Qt::LeftButton);
    type("pg_all1", "akod", QStringLiteral("5"));
    ASSERT_EQ(form->logic().kodvaltas, QStringLiteral("VA_EHA"));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("conf_al"));
        picture(*d, QStringLiteral("mikrokarbantarto_conf_al"));
        seen = true;
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pb_rogzit")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(*form, "pb_save"), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Kulcsváltozás rögzítve."))) << rec.statuses().join(u'|').toStdString();
    EXPECT_EQ(box("pg_all1", "akod")->text(), QStringLiteral("   5"));
    EXPECT_EQ(stored_rows(QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf")), {QStringLiteral("akod")}).size(), 4) << "copied: the original stays";

    // The scope dialog, with the station preselected, is cancelled, then the station goes.
    seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Törlési szándék megerősítése"));
        EXPECT_TRUE(d->findChild<QAbstractButton*>(QStringLiteral("opt_3"))->isChecked());
        picture(*d, QStringLiteral("mikrokarbantarto_confirm_del"));
        seen = true;
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pb_esc")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(*form, "pb_del"), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Törlési folyamat leállítva.")));
    EXPECT_EQ(box("pg_all1", "ekod")->text(), QStringLiteral("  12")) << "the step after the dialog";
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pb_torles")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(*form, "pb_del"), Qt::LeftButton);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("  12-  1-   1 állomás törölve."))) << rec.statuses().join(u'|').toStdString();
}

// The print button's right click prints one sheet of the active page's record at once, with no
// window and no "in development" notice; the "mr" tables are closed again after it.
TEST_F(mikro_form, the_print_buttons_right_click_prints_the_active_pages_sheet)
{
    ui::message_recorder rec;
    int jobs = 0;
    // The program's own output comes back afterwards: later windows of this run print again.
    const report::output_handler program_output
        = report::set_output_handler([&](const report::document&, report::output_kind, const QString&) {
              ++jobs;
              return outcome {};
          });
    open();
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pgf"));
    ASSERT_NE(pages, nullptr);
    QPushButton* print = child<QPushButton>(*form, "pb_print");
    for (int page : { 0, 1, 2, 3 }) {
        pages->setCurrentIndex(page);
        Q_EMIT print->customContextMenuRequested(QPoint(2, 2));
        EXPECT_EQ(jobs, page + 1) << "page " << page;
        EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("mrall")));
    }
    for (const ui::message_request& m : rec.messages())
        EXPECT_FALSE(m.text.contains(QStringLiteral("fejlesztés alatt"))) << m.text.toStdString();
    report::set_output_handler(program_output);
}

}  // namespace

// A deletion left half done with a table still held: the window says so and closes without
// asking about its sheet, showing no rows; the next opening puts the files back.
TEST_F(mikro_form, a_deletion_left_half_done_closes_the_window_when_its_tables_do_not_open_again)
{
    const QString hal = QDir(mikrodir).filePath(QStringLiteral("mikrohal.dbf"));
    const QString all = QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf"));
    const QByteArray hal_before = read_file(hal), all_before = read_file(all);
    ui::message_recorder rec;
    open();
    // The network's row goes first, its stations after: the stations' table cannot be
    // written, nor can the network's row be put back.
    dbf_fault fault(all, dbf_fault::at_roll_back);
    if (!fault.unavailable().isEmpty())
        GTEST_SKIP() << fault.unavailable().toStdString();
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        d->findChild<QAbstractButton*>(QStringLiteral("opt_2"))->setChecked(true);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pb_torles")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(*form, "pb_del"), Qt::LeftButton);
    EXPECT_TRUE(fault.met());
    fault.release();
    QApplication::processEvents();
    EXPECT_TRUE(rec.saw(QStringLiteral("A törlés nem sikerült, és a változás félbemaradt.")));
    EXPECT_TRUE(rec.saw(tables_lost_after_half_done_text()));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("mnyall")));
    EXPECT_TRUE(dbf::has_journal(mikrodir));
    ASSERT_GT(mikro_dbf_open(mikrodir, QStringLiteral("n"), ctx.radioenv), 0);
    (void)mikro_dbf_close(QStringLiteral("n"));
    EXPECT_FALSE(dbf::has_journal(mikrodir));
    EXPECT_TRUE(read_file(hal) == hal_before);
    EXPECT_TRUE(read_file(all) == all_before);
}

// The window's Esc (its closing button's shortcut) or a close of the window while the quick
// grid runs over it: the window stays, with its tables, and the grid goes on working; a cell
// typed in it afterwards is written and shown when the grid closes.
TEST_F(mikro_form, the_window_stays_while_its_quick_grid_runs_and_the_grid_goes_on_working)
{
    ui::message_recorder rec;
    open();
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* grid = qobject_cast<mikro_gyors_dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(grid, nullptr);
        child<QPushButton>(*form, "pb_esc")->click();
        EXPECT_FALSE(form->close());
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), grid);
        type_in_grid(*grid, "afr", QStringLiteral("3551.23456"));
        if (::testing::Test::HasFatalFailure())
            return;
        checked = true;
        grid->close();
    });
    QTest::mouseClick(child<QPushButton>(*form->findChild<QWidget*>(QStringLiteral("pg_all1")), "pb_gyors"), Qt::LeftButton);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
    EXPECT_TRUE(form->isVisible());
    ASSERT_NE(form->logic().area("all"), nullptr);
    EXPECT_EQ(box("pg_all1", "afr")->text(), QStringLiteral("3551.23456"));
    const QStringList stored = stored_rows(QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf")), {QStringLiteral("afr")});
    EXPECT_TRUE(stored.contains(QStringLiteral("afr=3551.23456"))) << stored.join(u'\n').toStdString();
    // Once the grid is gone the window closes as before.
    EXPECT_TRUE(form->close());
}
