// The request window: the request stored last under the database path, the partner and the
// persons shown, the grid's rules through its cells, a save of two rows, the question before
// unsaved edits go, the menus that open the partner and employee forms by name, the XML
// button, read-only without the right, and the request sheet as a PDF that pdftotext reads.

#include "ident/forms/ident_forms.h"
#include "ident/forms/qub_kerelem_form.h"
#include "ident/forms/azon_grid.h"
#include "ident/qub_kerelem_xml.h"
#include "ident/qub_rep_kerelem.h"

#include "qub_test_env.h"
#include "station/forms/form_picture.h"

#include "shell/form_registry.h"

#include "platform/report/forms/render.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::ident;

namespace {

// Works the request window through object names, its grid model and public calls, against rows
// written straight into the tables. fixture() stores one complete request; tests that need another
// state add rows or change the right before the window is built. The grid checks run on the model,
// by row and column constants, so they cover its roles, flags and setData() without drawing or key
// input. Where fixture() is used, row 0 of its request is the number range and row 1 the short
// code.
class QubKerelemForm : public qaltin::testing::qub_env {
protected:
    static QString text(QWidget& f, const char* box)
    {
        auto* e = f.findChild<QLineEdit*>(QString::fromLatin1(box));
        return e ? e->text() : QStringLiteral("<nincs>");
    }
    static QToolButton* button(QWidget& f, const char* name) { return f.findChild<QToolButton*>(QString::fromLatin1(name)); }
    static QAbstractItemModel* grid(QWidget& f) { return f.findChild<QTableView*>(QStringLiteral("gr_azonosito"))->model(); }
    // A request of a partner with its officer, representative and two identifiers; the
    // widest values the tables hold.
    qint64 fixture()
    {
        p = put("qub_partner", {{"nev", QStringLiteral("Magyar Távközlési és Informatikai Szolgáltató Zártkörűen Működő Részvénytársaság")},
                                {"adoszam", "12345678-2-44"},
                                {"tel_ir", "1013"},
                                {"tel_varos", QStringLiteral("Budapest")},
                                {"tel_utca", QStringLiteral("Krisztina körút")},
                                {"tel_hazszam", "55."},
                                {"telefon", "+36 1 123 4567"},
                                {"email", "info@example.hu"}});
        const qint64 u = put("qub_dolgozo", {{"nev", QStringLiteral("Ügyintéző Erzsébet Éva")}, {"partnerid", p}, {"telefon", "+36 30 111 2222"}, {"tip_ugyintezo", true}});
        const qint64 k = put("qub_dolgozo", {{"nev", QStringLiteral("Képviselő Ödön")}, {"partnerid", p}, {"telefon", "+36 20 333 4444"}, {"tip_kepviselo", true}});
        // The request refers to the partner and both persons by key, so those rows have to be
        // stored first; the identifiers in turn need the key of the request.
        const qint64 id = put("qub_kerelem", {{"iratszam", "QUB-2026/000123-KER"}, {"kerelemtipus", "U"}, {"partnerid", p}, {"ugyintezo", u}, {"kepviselo", k}});
        put("qub_azonosito", {{"kerelemid", id}, {"tipus", "1"}, {"brs", 22}, {"start", 1000000}, {"stop", 1999999}, {"szolgfajta", "EMT"},
                              {"tervdatum", QDate(2026, 4, 1)}, {"elozmirat", "ELO-2025/009876-AB"}});
        // The short code has no start and stop; with service "EGY" it carries a free description
        // instead. Its brs 12345 is the value the XML test looks for.
        put("qub_azonosito", {{"kerelemid", id}, {"tipus", "2"}, {"brs", 12345}, {"szolgfajta", "EGY"},
                              {"szolgleir", QStringLiteral("Ügyfélszolgálat éjjel-nappal, hibabejelentő és információs vonal")},
                              {"tervdatum", QDate(2026, 5, 15)}});
        return id;
    }
    qint64 p = 0;
};

}  // namespace

TEST_F(QubKerelemForm, opens_on_the_request_stored_last_with_its_partner_persons_and_identifiers)
{
    const qint64 id = fixture();
    qub_kerelem_form f(nullptr);
    ASSERT_TRUE(f.opened());
    EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("QUB- Kérelmek adatai     /Dbc: ") + dir.path()));
    EXPECT_TRUE(f.windowTitle().endsWith(u'/'));
    EXPECT_GE(f.minimumWidth(), 750);
    EXPECT_GE(f.minimumHeight(), 550);
    EXPECT_EQ(text(f, "recordid"), QString::number(id));
    EXPECT_EQ(text(f, "iratszam"), QStringLiteral("QUB-2026/000123-KER"));
    EXPECT_EQ(text(f, "partner_tel_varos"), QStringLiteral("Budapest"));
    EXPECT_EQ(text(f, "ugyintezo_nev"), QStringLiteral("Ügyintéző Erzsébet Éva"));
    EXPECT_EQ(text(f, "kepviselo_telefon"), QStringLiteral("+36 20 333 4444"));
    EXPECT_TRUE(button(f, "pb_print")->isEnabled());
    QAbstractItemModel* m = grid(f);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, c_tipus).data().toString(), QStringLiteral("1 - Számmező (körzetszám)"));
    EXPECT_EQ(m->index(0, c_szolgfajta).data().toString(), QStringLiteral("Emelt díjas szolgáltatás"));
    // The range of a short code and the description of a range take no input and are shaded.
    EXPECT_FALSE(m->flags(m->index(1, c_start)) & Qt::ItemIsEditable);
    EXPECT_EQ(m->index(1, c_start).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 128));
    // The description is open in row 1, whose service is "EGY", while row 0 with "EMT" keeps it
    // closed.
    EXPECT_TRUE(m->flags(m->index(1, c_szolgleir)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, c_szolgleir)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(0, c_azonid)) & Qt::ItemIsEditable);
    // As the main window of a 1366 × 768 screen holds it.
    f.resize(1298, 614);
    qaltin::testing::picture(f, QStringLiteral("qub_kerelem"));
}

TEST_F(QubKerelemForm, a_new_request_with_two_rows_through_the_grid_is_saved_and_shows_both_keys)
{
    p = put("qub_partner", {{"nev", "P"}});
    qub_kerelem_form f(nullptr);
    ASSERT_TRUE(f.opened());
    ASSERT_TRUE(f.requests().take_partner(p));
    f.refresh();
    f.findChild<QLineEdit*>(QStringLiteral("iratszam"))->setText(QStringLiteral("K-7"));
    auto* add = f.findChild<QPushButton*>(QStringLiteral("pb_azonosito_add"));
    add->click();
    add->click();
    QAbstractItemModel* m = grid(f);
    ASSERT_EQ(m->rowCount(), 2);
    // A new row proposes today plus 15 days: added on 1 March, it gets 16 March.
    EXPECT_EQ(f.requests().rows[0].tervdatum, QDate::currentDate().addDays(15));
    ASSERT_TRUE(m->setData(m->index(0, c_tipus), QStringLiteral("1 - Számmező (körzetszám)"), Qt::EditRole));
    // The service is not entered for this row: number 22 under type 1 fills it in.
    ASSERT_TRUE(m->setData(m->index(0, c_brs), 22, Qt::EditRole));
    EXPECT_EQ(m->index(0, c_szolgfajta).data().toString(), QStringLiteral("Helyhez kötött telefon"));
    // The ends are entered in reverse order, 500 and then 100. setData() accepts the 100 and
    // orders the pair, so the start cell reads 100 afterwards.
    ASSERT_TRUE(m->setData(m->index(0, c_start), 500, Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(0, c_stop), 100, Qt::EditRole));
    EXPECT_EQ(m->index(0, c_start).data().toLongLong(), 100);
    ASSERT_TRUE(m->setData(m->index(1, c_tipus), QStringLiteral("2 - Rövid kód"), Qt::EditRole));
    // An unknown short code is still accepted by setData(), which returns true and reports through
    // a message; entering 112 next fills in the service.
    ASSERT_TRUE(m->setData(m->index(1, c_brs), 5, Qt::EditRole));
    EXPECT_EQ(texts().last(), QStringLiteral("Nem találtam ilyen rövid kódot!, Kérlek ellenőrizd!"));
    ASSERT_TRUE(m->setData(m->index(1, c_brs), 112, Qt::EditRole));
    EXPECT_EQ(m->index(1, c_szolgfajta).data().toString(), QStringLiteral("Segélyhívó"));
    EXPECT_GT(f.dbc_save(), 0);
    // The save writes the new keys back into the rows, visible through the same model pointer, and
    // the second row gets the greater one.
    EXPECT_GT(m->index(0, c_azonid).data().toLongLong(), 0);
    EXPECT_GT(m->index(1, c_azonid).data().toLongLong(), m->index(0, c_azonid).data().toLongLong());
    // The table gets codes, not the labels shown in the grid: "2 - Rövid kód" becomes '2' and
    // "Segélyhívó" becomes 'SEG'.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito WHERE tipus = '2' AND brs = 112 AND szolgfajta = 'SEG'")), 1);
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Rekord rögzítve"));
    EXPECT_FALSE(f.modified());
}

TEST_F(QubKerelemForm, a_step_over_unsaved_grid_edits_asks_first_and_keeps_them_on_no)
{
    fixture();
    // Stored after the fixture's request, so the window opens on it and there is a neighbour to
    // step to and back from.
    put("qub_kerelem", {{"iratszam", "A-1"}, {"partnerid", p}});
    qub_kerelem_form f(nullptr);
    ASSERT_TRUE(f.opened());
    f.leptetes(1);  // from "A-1", stored last, to the fixture's request
    ASSERT_EQ(text(f, "iratszam"), QStringLiteral("QUB-2026/000123-KER"));
    QAbstractItemModel* m = grid(f);
    // The only edit is in a grid cell: no box changes, so the question below proves that the rows
    // are watched too.
    ASSERT_TRUE(m->setData(m->index(0, c_elozmirat), QStringLiteral("MÁS"), Qt::EditRole));
    rec.answer_next(ui::id_no);
    f.leptetes(-1);
    EXPECT_EQ(texts().last(), QStringLiteral("Az adatlapon el nem mentett módosítások vannak!\r\nBiztosan elveted őket?"));
    EXPECT_EQ(text(f, "iratszam"), QStringLiteral("QUB-2026/000123-KER"));
    // The refused step must leave the rows as they are, not reload them from the table, where
    // elozmirat still has its old value.
    EXPECT_EQ(m->index(0, c_elozmirat).data().toString(), QStringLiteral("MÁS"));
    rec.answer_next(ui::id_yes);
    f.leptetes(-1);
    EXPECT_EQ(text(f, "iratszam"), QStringLiteral("A-1"));
}

TEST_F(QubKerelemForm, the_menus_open_the_partner_and_employee_forms_by_name_and_take_their_keys)
{
    fixture();
    QList<QVariantList> calls;
    auto& registry = shell::form_registry::instance();
    const qint64 other = put("qub_dolgozo", {{"nev", "Másik Ügyintéző"}});
    // The recording handlers answer under the names of the real windows and return at once, so no
    // modal loop runs and no timer is needed. They hold references to locals of this test, which
    // is why they must not stay registered after it.
    registry.add_call(QStringLiteral("qub_partner"), [&](QWidget*, const QVariantList& args) {
        calls << args;
        return QVariant(qint64(0));
    });
    registry.add_call(QStringLiteral("qub_dolgozo"), [&](QWidget*, const QVariantList& args) {
        calls << args;
        return QVariant(other);
    });
    qub_kerelem_form f(nullptr);
    ASSERT_TRUE(f.opened());
    QMenu* menu = f.person_menu(person_role::ugyintezo);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[1]->text(), QStringLiteral("Új ügyintéző rögzítése"));
    items[1]->trigger();
    ASSERT_EQ(calls.size(), 1);
    // NEW goes out without a partner key, and the answer, the key of "Másik Ügyintéző", is taken
    // into the request and shown.
    EXPECT_EQ(calls[0], QVariantList{QStringLiteral("NEW")});
    EXPECT_EQ(text(f, "ugyintezo_nev"), QStringLiteral("Másik Ügyintéző"));
    QMenu* pm = f.partner_menu();
    pm->actions()[2]->trigger();
    ASSERT_EQ(calls.size(), 2);
    // Item 2 passes the key of the partner shown. Item 3 then detaches it, which leaves key 0 and,
    // with no partner to open, turns item 2 off.
    EXPECT_EQ(calls[1], (QVariantList{QStringLiteral("MOD"), p}));
    pm->actions()[3]->trigger();
    EXPECT_EQ(text(f, "partnerid"), QStringLiteral("0"));
    EXPECT_FALSE(f.partner_menu()->actions()[2]->isEnabled());
    // The real forms again for the tests that follow.
    ident::register_forms();
}

TEST_F(QubKerelemForm, without_the_right_to_change_the_window_is_read_only)
{
    fixture();
    ctx.cur_user.jog = 0;
    qub_kerelem_form f(nullptr);
    ASSERT_TRUE(f.opened());
    EXPECT_FALSE(button(f, "pb_save")->isEnabled());
    EXPECT_FALSE(button(f, "pb_del")->isEnabled());
    EXPECT_FALSE(f.findChild<QPushButton*>(QStringLiteral("pb_azonosito_add"))->isEnabled());
    QAbstractItemModel* m = grid(f);
    EXPECT_FALSE(m->flags(m->index(0, c_brs)) & Qt::ItemIsEditable);
    // The flags merely tell a view not to open an editor; setData() can be called regardless, so
    // it has to refuse on its own. The table must still hold 22 afterwards, not 23.
    EXPECT_FALSE(m->setData(m->index(0, c_brs), 23, Qt::EditRole));
    EXPECT_LE(f.dbc_save(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_azonosito WHERE brs = 22")), 1);
}

TEST_F(QubKerelemForm, the_xml_button_writes_the_stored_request_and_no_name_writes_nothing)
{
    fixture();
    qub_kerelem_form f(nullptr);
    ASSERT_TRUE(f.opened());
    // choose_xml_file supplies the name without a dialog; an empty one means the choice was
    // cancelled. The log file must not appear either, so the cancel has to take effect before any
    // output is written.
    f.choose_xml_file = [] { return QString(); };
    f.findChild<QPushButton*>(QStringLiteral("pb_export"))->click();
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Xml generálás megszakítva!"));
    EXPECT_FALSE(QFile::exists(ctx.radioenv.dir_path(ctx.radioenv.tmpdir) + u'/' + kerelem_log_file_name));
    // The name has a capital and no extension; the export turns "Kimenet" into "kimenet.xml", so
    // the file written is not literally the one chosen.
    const QString chosen = dir.path() + QStringLiteral("/Kimenet");
    f.choose_xml_file = [&] { return chosen; };
    f.findChild<QPushButton*>(QStringLiteral("pb_export"))->click();
    const QByteArray written = qaltin::testing::read_file(dir.path() + QStringLiteral("/kimenet.xml"));
    EXPECT_TRUE(written.contains("<QUB_BRS>12345</QUB_BRS>")) << written.toStdString();
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Konvertálások vége!"));

    // The name the dialog asked about was "Kimenet": the file it becomes, there now, is asked
    // about before it is replaced; "Nem" keeps it and says nothing was written.
    const QString kept = dir.path() + QStringLiteral("/kimenet.xml");
    ASSERT_TRUE(qaltin::testing::write_file(kept, "régi"));
    rec.clear();
    rec.answer_next(ui::id_no);
    f.findChild<QPushButton*>(QStringLiteral("pb_export"))->click();
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
    EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(kept))) << rec.messages()[0].text.toStdString();
    EXPECT_EQ(qaltin::testing::read_file(kept), QByteArray("régi"));
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Az XML file nem készült el."));
    rec.answer_next(ui::id_yes);
    f.findChild<QPushButton*>(QStringLiteral("pb_export"))->click();
    EXPECT_TRUE(qaltin::testing::read_file(kept).contains("<QUB_BRS>12345</QUB_BRS>"));
    // A name the dialog asked about itself is not asked about again.
    rec.clear();
    f.choose_xml_file = [&] { return kept; };
    f.findChild<QPushButton*>(QStringLiteral("pb_export"))->click();
    for (const ui::message_request& m : rec.messages())
        EXPECT_NE(m.code, ui::msg_question_no) << m.text.toStdString();
    EXPECT_EQ(rec.statuses().last(), QStringLiteral("Konvertálások vége!"));
}

TEST_F(QubKerelemForm, the_request_sheet_prints_every_value_of_the_request)
{
    const qint64 id = fixture();
    // Stays on while the sheet is built and written, so that a fixture value too wide for its cell
    // shows up as an error. It is turned off before the result of the write is checked, because a
    // failed ASSERT leaves the test at once and the setting would carry over to later tests.
    report::refuse_unfit_cells(true);
    const auto doc = kerelem_sheet(file(), id, qub_codes::read(dir.path()));
    ASSERT_TRUE(doc.ok()) << doc.error().toStdString();
    const QString pdf = dir.path() + QStringLiteral("/kerelem.pdf");
    const auto written = report::write_pdf(*doc, pdf);
    report::refuse_unfit_cells(false);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // Sought after the PDF has been written, so building and writing are tested even where the
    // tool is missing; findExecutable() gives an empty string then.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess run;
    // In content order a wrapped cell reads as its lines one after the other.
    run.start(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(60000));
    // simplified() turns line breaks and runs of spaces into single spaces, so a name wrapped over
    // two lines can be found as one text.
    const QString read = QString::fromUtf8(run.readAllStandardOutput()).simplified();
    // The sheet shows labels and formatted values instead of codes: "U" reads "Új azonosító
    // kijelölése", "EGY" reads "Egyéb szolgáltatás" and QDate(2026, 4, 1) reads "2026.04.01".
    for (const char* value : {"QUB-2026/000123-KER", "Új azonosító kijelölése", "Magyar Távközlési és Informatikai", "12345678-2-44",
                              "Krisztina körút", "+36 1 123 4567", "info@example.hu", "Ügyintéző Erzsébet Éva", "+36 30 111 2222",
                              "Képviselő Ödön", "+36 20 333 4444", "1 - Számmező (körzetszám)", "1000000", "1999999",
                              "Emelt díjas szolgáltatás", "2026.04.01", "ELO-2025/009876-AB", "12345", "Egyéb szolgáltatás",
                              "2026.05.15", "Ügyfélszolgálat"})
        EXPECT_TRUE(read.contains(QString::fromUtf8(value))) << value;
    if (const QString out = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !out.isEmpty())
        (void)QFile::copy(pdf, out + QStringLiteral("/qub_rep_kerelem.pdf"));  // kept for the eye
}

TEST_F(QubKerelemForm, the_type_box_the_description_templates_and_a_sheet_of_no_stored_request)
{
    const qint64 id = fixture();
    qub_kerelem_form f(nullptr);
    ASSERT_TRUE(f.opened());
    // The request type box writes the item code of the label chosen.
    auto* tipus = f.findChild<QComboBox*>(QStringLiteral("kerelemtipus"));
    ASSERT_NE(tipus, nullptr);
    const int at = tipus->findText(QStringLiteral("Azonosító visszaadása"));
    ASSERT_GE(at, 0);
    tipus->setCurrentIndex(at);
    // setCurrentIndex() does not emit activated(), which Qt sends for a choice by the user, so the
    // signal is emitted by hand to act as that choice.
    Q_EMIT tipus->activated(at);
    EXPECT_EQ(f.requests().record.value(QStringLiteral("kerelemtipus")).toString().trimmed(), QStringLiteral("V"));
    EXPECT_TRUE(f.modified());
    EXPECT_EQ(f.dbc_save(), id);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM qub_kerelem WHERE kerelemtipus = 'V'")), 1);
    // Templates for the description of "Egyéb szolgáltatás" only.
    EXPECT_EQ(f.template_menu(0), nullptr);
    QMenu* menu = f.template_menu(1);
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    const QString chosen = menu->actions().last()->text();
    // The item's text is the template itself: triggering it puts exactly this text into the
    // description cell.
    menu->actions().last()->trigger();
    EXPECT_EQ(grid(f)->index(1, c_szolgleir).data().toString(), chosen);
    // A new request has no sheet yet.
    rec.answer_next(ui::id_yes);
    // The template changed row 1 after the save, so uj() meets unsaved edits and the queued yes
    // lets it go on. The new request has no key, and nyomtatas() stops with a message instead of a
    // sheet.
    f.uj();
    f.nyomtatas();
    EXPECT_TRUE(texts().last().startsWith(QStringLiteral("Nincs megadva, hogy melyik kérelem adatlapot szeretnéd nyomtatni!")));
}
