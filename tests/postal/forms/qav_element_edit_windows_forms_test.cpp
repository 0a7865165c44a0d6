// The processing-point, contributor, customer-service, support-point and letter-box edit windows as a person uses them, opened by their
// registered names: every box typed into, the postcode picked by its label, saved, and the
// database holding what was typed; the sections a window does not have are not shown.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/base/qav_list.h"
#include "postal/edit/forms/qav_levelgyujto_edit_window.h"
#include "postal/edit/qav_element_edit.h"
#include "postal/forms/postal_forms.h"

#include "shell/form_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::child;
using qaltin::testing::pick_postcode;
using qaltin::testing::picture;
using qaltin::testing::qav_edit_program;
using qaltin::testing::type_into;
using qaltin::testing::when_modal_named;

namespace {

// Registers the forms once for each test and calls them through the registry, as the rest of the
// program would, so the names and the argument order are tested along with the windows.
struct edit_windows : qav_edit_program {
    edit_windows() { register_forms(); }
    // Returns the window's answer: the id of a saved record, or 0 when it was left without a save.
    // An unregistered name gives -1, which is neither. The check is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    int call(const char* name, const QVariantList& args) const
    {
        const auto r = shell::form_registry::instance().call(QLatin1String(name), nullptr, args);
        EXPECT_TRUE(r);
        return r ? r->toInt() : -1;
    }
};

TEST(qav_hal_feldolgozopont_edit, every_box_typed_and_saved)
{
    edit_windows t;
    // The standing answer is No, so the question after a save ends the entry. Handlers that leave
    // a window without saving must ask for a Yes first, or the window would stay open and the call
    // would not return.
    ui::message_recorder rec(ui::id_no);
    qaltin::testing::status_log status;
    const qint64 h = t.network("1", "9");
    bool seen = false;
    when_modal_named(QStringLiteral("qav_hal_feldolgozopont_edit"), [&](QWidget* m) {
        seen = true;
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Feldolgozópont adatainak szerkesztése   /Dbc: ")));
        // The boxes are found but not visible: the window has them and hides them. A null pointer
        // here would mean that a box had been removed, not hidden.
        for (const char* hidden : {"tb_varosresz", "frm_koord", "frm_nyitvatartas", "tb_hrsz", "tb_megyenev"})
            EXPECT_FALSE(m->findChild<QWidget*>(QLatin1String(hidden))->isVisible()) << hidden;
        pick_postcode(m, t.pc);
        EXPECT_EQ(child<QLineEdit>(m, "tb_varos")->text(), QStringLiteral("Szeged"));
        EXPECT_TRUE(child<QLineEdit>(m, "tb_varosresz")->text().isEmpty()) << "the pick leaves the settlement part";
        auto* uhsz = child<QLineEdit>(m, "tb_uhsz");
        EXPECT_EQ(uhsz->maxLength(), 60);
        // Two characters are one short of the minimum of three. The fault is told twice, in
        // different ways: on the status line when the box is left, and as a message when the save
        // is tried. The window must then still be open for the correction.
        type_into(uhsz, QStringLiteral("ab"));
        EXPECT_EQ(status.seen.last().first, QStringLiteral("Túl rövid a cím adat!  Az adatok mentéséig meg kell adni a helyes értéket."));
        child<QPushButton>(m, "pb_ment")->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("Az 'utca, házszám' mezőnek legalább 3 karakter hosszú cím adatot kell tartalmazni!")));
        EXPECT_TRUE(m->isVisible());
        type_into(uhsz, QStringLiteral("Ipari park 4."));
        picture(m, QStringLiteral("qav_hal_feldolgozopont_edit_new"));
        child<QPushButton>(m, "pb_ment")->click();
    });
    // This window takes the mode as its first argument, with no category before it as the
    // contributor and customer-service calls below have. The call blocks until the handler has
    // saved, and the new id comes back as its result.
    const int id = t.call("qav_hal_feldolgozopont_edit", {qav_mode_newrec, int(h)});
    ASSERT_TRUE(seen);
    EXPECT_GT(id, 0);
    // coalesce() accepts both NULL and an empty string for the settlement part, because this
    // window neither shows the box nor fills it from the picked postcode.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_feldolgozopont p JOIN cim c ON c.cimid = p.id_cim WHERE p.id = ? AND "
                                     "c.id_irszam = ? AND c.uhsz = 'Ipari park 4.' AND coalesce(c.varosresz, '') = ''"),
                      {id, t.pc}),
              1);
}

TEST(qav_hal_kozremukodo_edit, every_box_typed_and_saved)
{
    edit_windows t;
    ui::message_recorder rec(ui::id_no);
    const qint64 h = t.network("1", "6");
    bool seen = false;
    when_modal_named(QStringLiteral("qav_hal_kozremukodo_edit"), [&](QWidget* m) {
        seen = true;
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Postai közreműködő adatainak szerkesztése   /Dbc: ")));
        EXPECT_FALSE(m->findChild<QWidget*>(QStringLiteral("frm_nyitvatartas"))->isVisible());
        EXPECT_TRUE(m->findChild<QWidget*>(QStringLiteral("frm_koord"))->isVisible());
        type_into(child<QLineEdit>(m, "tb_kmcegnev"), QStringLiteral("Futár Bt."));
        // The mask puts the hyphens in.
        auto* adoszam = child<QLineEdit>(m, "tb_kmadoszam");
        // The keys are sent one by one so that the input mask takes part. home(false) puts the
        // cursor on the first place of the mask without selecting anything; the eleven digits then
        // fill the places around the fixed hyphens, 8 + 1 + 2.
        adoszam->setFocus();
        adoszam->home(false);
        QTest::keyClicks(adoszam, QStringLiteral("12345678142"));
        EXPECT_EQ(adoszam->text(), QStringLiteral("12345678-1-42"));
        type_into(child<QLineEdit>(m, "tb_kmcgjszam"), QStringLiteral("01-06-123456"));
        type_into(child<QLineEdit>(m, "tb_telefon"), QStringLiteral("+36 62 123456"));
        auto* kind = child<QComboBox>(m, "cb_kmtipus");
        EXPECT_TRUE(kind->isVisible());
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user. It is emitted by hand so that the window reacts as it would to a person's pick.
        kind->setCurrentIndex(kind->findText(QStringLiteral("Közvetítő")));
        Q_EMIT kind->activated(kind->currentIndex());
        // Two of the three activity flags are clicked and felvetel is left alone. The query below
        // asks for both values, so a flag stored in the wrong column would show.
        child<QCheckBox>(m, "chk_kezbesites")->click();
        child<QCheckBox>(m, "chk_szallitas")->click();
        pick_postcode(m, t.pc);
        EXPECT_EQ(child<QLineEdit>(m, "tb_varosresz")->text(), QStringLiteral("Belváros"));
        // The picked postcode has filled in "Belváros". Typing over it shows that the save takes
        // the text in the box, not the name that came with the postcode.
        type_into(child<QLineEdit>(m, "tb_varosresz"), QStringLiteral("Újszeged"));
        type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Fő utca 1."));
        child<QRadioButton>(m, "rb_wgs84")->click();
        type_into(child<QLineEdit>(m, "tb_wgs_lati"), QStringLiteral("46,25"));
        type_into(child<QLineEdit>(m, "tb_wgs_longi"), QStringLiteral("20,15"));
        // No service yet: refused.
        child<QPushButton>(m, "pb_ment")->click();
        // The refusal leaves the window open with its contents, so the same entries are saved
        // further down once a service has been ticked.
        EXPECT_TRUE(rec.saw(QStringLiteral("Legalább egy szolgáltatás típusnak aktívnak kell lennie!")));
        auto* grid = child<QTableView>(m, "grd_szolgaltatas");
        ASSERT_EQ(grid->model()->rowCount(), 3);
        EXPECT_TRUE(grid->isColumnHidden(5));
        EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("Postacsomag kézbesítése"));
        // The tick is set through the model, which is the path a click on the check box in the
        // grid takes. Row 1 is parcel delivery; its service id in the database is 6, as checked
        // below, so the row number must not be taken for the id.
        grid->model()->setData(grid->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        picture(m, QStringLiteral("qav_hal_kozremukodo_edit_new"));
        EXPECT_LE(m->sizeHint().height(), 700) << "fits a 1366x768 screen with its title bar";
        child<QPushButton>(m, "pb_ment")->click();
    });
    const int id = t.call("qav_hal_kozremukodo_edit", {QStringLiteral("1"), qav_mode_newrec, int(h)});
    ASSERT_TRUE(seen);
    ASSERT_GT(id, 0);
    // Reads the contributor and its address in one query, so a single row is proof that the two
    // were saved and linked. The number 2 stands for "Közvetítő" in id_kmtipus and for WGS84 in
    // koordtip; the decimal commas typed above have become 46.25 and 20.15.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_kozremukodo k JOIN cim c ON c.cimid = k.id_cim WHERE k.id = ? AND "
                                     "k.kmcegnev = 'Futár Bt.' AND k.kmadoszam = '12345678-1-42' AND k.kmcgjszam = '01-06-123456' AND "
                                     "k.telefon = '+36 62 123456' AND k.id_kmtipus = 2 AND k.kezbesites AND k.szallitas AND NOT "
                                     "k.felvetel AND c.varosresz = 'Újszeged' AND c.uhsz = 'Fő utca 1.' AND c.koordtip = 2 AND "
                                     "c.wgs_lati = 46.25 AND c.wgs_longi = 20.15"),
                      {id}),
              1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT id_szolgal FROM hal_kozremukodo_szolg WHERE id_halkoz = ?"), {id}), 6);

    // Opened again in category '2': no kind, the company data shown.
    seen = false;
    // The record saved in category "1" is opened in category "2" by its id. The category given in
    // the call decides what is shown: the kind box is gone and the grid offers two services where
    // it had three.
    when_modal_named(QStringLiteral("qav_hal_kozremukodo_edit"), [&](QWidget* m) {
        seen = true;
        EXPECT_FALSE(child<QComboBox>(m, "cb_kmtipus")->isVisible());
        EXPECT_EQ(child<QLineEdit>(m, "tb_kmadoszam")->text(), QStringLiteral("12345678-1-42"));
        EXPECT_EQ(child<QLineEdit>(m, "tb_kmcegnev")->text(), QStringLiteral("Futár Bt."));
        EXPECT_EQ(child<QTableView>(m, "grd_szolgaltatas")->model()->rowCount(), 2);
        picture(m, QStringLiteral("qav_hal_kozremukodo_edit_category2"));
        // The standing No would refuse to close the window, so the question about leaving gets a
        // Yes. Nothing is saved, hence the 0 returned by the call.
        rec.answer_next(ui::id_yes);
        child<QPushButton>(m, "pb_esc")->click();
    });
    EXPECT_EQ(t.call("qav_hal_kozremukodo_edit", {QStringLiteral("2"), qav_mode_modrec, id}), 0);
    ASSERT_TRUE(seen);
}

TEST(qav_hal_ugyfelszolgalat_edit, every_box_typed_and_saved)
{
    edit_windows t;
    ui::message_recorder rec(ui::id_no);
    const qint64 h = t.network("3", "A");
    bool seen = false;
    when_modal_named(QStringLiteral("qav_hal_ugyfelszolgalat_edit"), [&](QWidget* m) {
        seen = true;
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Ügyfélszolgálat adatainak szerkesztése   /Dbc: ")));
        EXPECT_FALSE(child<QLineEdit>(m, "tb_varosresz")->isVisible());
        pick_postcode(m, t.pc);
        EXPECT_TRUE(child<QLineEdit>(m, "tb_varosresz")->text().isEmpty());
        type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Fő utca 1."));
        type_into(child<QLineEdit>(m, "tb_telefon"), QStringLiteral("+36 1 234 5678"));
        type_into(child<QLineEdit>(m, "tb_honlap"), QStringLiteral("www.posta.example"));
        auto* email = child<QLineEdit>(m, "tb_email");
        // The part after the @ has no dot, which is enough for the format check to complain. The
        // message comes on leaving the box, before any save.
        type_into(email, QStringLiteral("ugyfel@posta"));
        EXPECT_TRUE(rec.saw(QStringLiteral("A megadott e-mail cím formátuma nem megfelelő.\r\nKérem a javítását!")));
        type_into(email, QStringLiteral("ugyfel@posta.example"));
        // Five flags must be visible, and four are clicked. chk_ems is left out so that the query
        // can tell it from its neighbours; if all were ticked, two columns exchanged by mistake
        // would go unnoticed.
        for (const char* flag : {"chk_akadmentes", "chk_futar", "chk_expressz", "chk_ems", "chk_egyeb"}) {
            auto* c = child<QCheckBox>(m, flag);
            EXPECT_TRUE(c->isVisible()) << flag;
            // The QByteArray makes this a comparison of the text. Comparing the two char pointers
            // would test addresses.
            if (QByteArray(flag) != "chk_ems")
                c->click();
        }
        child<QRadioButton>(m, "rb_eov")->click();
        type_into(child<QLineEdit>(m, "tb_eov_x"), QStringLiteral("240000"));
        type_into(child<QLineEdit>(m, "tb_eov_y"), QStringLiteral("650000"));
        when_modal_named(QStringLiteral("w_def_idoszak"), [](QWidget* d) {
            // One ticked day gives one row in idokoz, which is counted after the save.
            d->findChild<QCheckBox*>(QStringLiteral("cb_nap1"))->setChecked(true);
            child<QPushButton>(d, "pb_ok")->click();
        });
        child<QPushButton>(m, "pb_ujidoszak")->click();
        picture(m, QStringLiteral("qav_hal_ugyfelszolgalat_edit_new"));
        child<QPushButton>(m, "pb_ment")->click();
    });
    const int id = t.call("qav_hal_ugyfelszolgalat_edit", {QStringLiteral("3"), qav_mode_newrec, int(h)});
    ASSERT_TRUE(seen);
    ASSERT_GT(id, 0);
    // Checks the service's own columns and its address together. honlap and email are compared as
    // whole texts, so a value cut short by a box's length limit would fail here.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_ugyfelszolgalat u JOIN cim c ON c.cimid = u.id_cim WHERE u.id = ? AND "
                                     "u.telefon = '+36 1 234 5678' AND u.honlap = 'www.posta.example' AND u.email = "
                                     "'ugyfel@posta.example' AND u.akadmentes AND u.futar AND u.expressz AND NOT u.ems AND u.egyeb "
                                     "AND c.uhsz = 'Fő utca 1.' AND c.eov_x = 240000"),
                      {id}),
              1);
    EXPECT_EQ(t.rows("idokoz"), 1);

    // In category '1' the four flags are hidden.
    seen = false;
    when_modal_named(QStringLiteral("qav_hal_ugyfelszolgalat_edit"), [&](QWidget* m) {
        seen = true;
        EXPECT_TRUE(child<QCheckBox>(m, "chk_akadmentes")->isVisible());
        for (const char* flag : {"chk_futar", "chk_expressz", "chk_ems", "chk_egyeb"})
            EXPECT_FALSE(child<QCheckBox>(m, flag)->isVisible()) << flag;
        EXPECT_EQ(child<QLineEdit>(m, "tb_email")->text(), QStringLiteral("ugyfel@posta.example"));
        picture(m, QStringLiteral("qav_hal_ugyfelszolgalat_edit_category1"));
        // A wrong e-mail saved without leaving its box (Enter, a click that keeps the focus) is
        // refused as leaving the box refuses it.
        const qsizetype told = rec.messages().size();
        // setText() does not count as editing by the user, so the check tied to leaving the box
        // does not run. What refuses the address here is the save itself.
        child<QLineEdit>(m, "tb_email")->setText(QStringLiteral("rossz@posta"));
        child<QPushButton>(m, "pb_ment")->click();
        EXPECT_EQ(rec.messages().size(), told + 1);
        EXPECT_TRUE(m->isVisible());
        rec.answer_next(ui::id_yes);
        child<QPushButton>(m, "pb_esc")->click();
    });
    EXPECT_EQ(t.call("qav_hal_ugyfelszolgalat_edit", {QStringLiteral("1"), qav_mode_modrec, id}), 0);
    ASSERT_TRUE(seen);
    // The address from the first save is still stored: neither the refused save nor the exit
    // without saving wrote the wrong one.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_ugyfelszolgalat WHERE email = 'ugyfel@posta.example'")), 1);
}

// The office list is reached by its registered name: a stand-in registered under that name
// answers for it and records what it was asked (the next fixture registers the real forms).
TEST(qav_hal_tampont_edit, every_box_typed_the_office_picked_and_saved)
{
    edit_windows t;
    ui::message_recorder rec(ui::id_no);
    // Two networks of the same company: h receives the support point, while the other holds the
    // office it will be linked to. The office has to be in the database, since the window shows
    // its name after being given only an id.
    const qint64 h = t.network("1", "3");
    const qint64 offices = t.network("1", "2");
    const qint64 office = t.put("hal_allandohely", {{"id_halozat", offices}, {"hely_azon", "P1"}, {"hely_neve", QStringLiteral("Szeged 1 posta")}});
    // Makes a different company the default provider. The arguments recorded later must carry the
    // company that owns the network, which would not be noticed if the two were the same.
    const qint64 other = t.company(QStringLiteral("Más Kft."), 2);
    t.ctx.radioenv.qav_defszolgaltatocegid = int(other);
    auto& registry = shell::form_registry::instance();
    QVariantList asked;
    // The function answers with the office id without opening a window, so the label click below
    // needs no modal handler. The arguments are kept for the check after the save.
    registry.add_call(QStringLiteral("qav_hal_allandohely_list"), [&asked, office](QWidget*, const QVariantList& args) {
        asked = args;
        return QVariant(int(office));
    });
    bool seen = false;
    when_modal_named(QStringLiteral("qav_hal_tampont_edit"), [&](QWidget* m) {
        seen = true;
        EXPECT_TRUE(m->windowTitle().startsWith(QStringLiteral("Támpont adatainak szerkesztése   /Dbc: ")));
        EXPECT_FALSE(child<QLineEdit>(m, "tb_varosresz")->isVisible());
        EXPECT_TRUE(child<QLineEdit>(m, "tb_hrsz")->isVisible());
        EXPECT_EQ(child<QLineEdit>(m, "tb_kiszolgcimdb")->text(), QStringLiteral("0"));
        // The click goes through the registered list, gets back an id, and the name in the box is
        // then read from the office's record.
        QTest::mouseClick(child<QLabel>(m, "lb_hely_neve"), Qt::LeftButton);
        EXPECT_EQ(child<QLineEdit>(m, "tb_hely_neve")->text(), QStringLiteral("Szeged 1 posta"));
        type_into(child<QLineEdit>(m, "tb_jaratszam"), QStringLiteral("12/B"));
        type_into(child<QLineEdit>(m, "tb_kiszolgcimdb"), QStringLiteral("35"));
        pick_postcode(m, t.pc);
        type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Tanya 5."));
        // With both the street and the lot number filled in, the save is refused. Emptying the lot
        // number afterwards is enough to make the same data acceptable; the query allows hrsz to
        // be NULL or empty.
        type_into(child<QLineEdit>(m, "tb_hrsz"), QStringLiteral("0123/4"));
        child<QPushButton>(m, "pb_ment")->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("Az 'Utca, házszám' és a 'Helyrajzi szám' mezők közül csak az egyik tölthető ki.")));
        type_into(child<QLineEdit>(m, "tb_hrsz"), QString());
        child<QRadioButton>(m, "rb_wgs84")->click();
        type_into(child<QLineEdit>(m, "tb_wgs_lati"), QStringLiteral("46,3"));
        type_into(child<QLineEdit>(m, "tb_wgs_longi"), QStringLiteral("20,1"));
        // One day is ticked, so the grid gains one period. This happens before the outer areas are
        // added, and a single save stores both grids.
        when_modal_named(QStringLiteral("w_def_idoszak"), [](QWidget* d) {
            d->findChild<QCheckBox*>(QStringLiteral("cb_nap2"))->setChecked(true);
            child<QPushButton>(d, "pb_ok")->click();
        });
        child<QPushButton>(m, "pb_ujidoszak")->click();
        EXPECT_EQ(child<QTableView>(m, "grd_nyitvatartas")->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kezdete\nóra"));
        // Two outer areas through the dialog, the second after "Igen".
        when_modal_named(QStringLiteral("qav_kulterdef"), [&](QWidget* d) {
            auto* name = child<QLineEdit>(d, "tb_kulterulet");
            type_into(name, QStringLiteral("Subasa"));
            child<QPushButton>(d, "pb_beallitas")->click();
            EXPECT_TRUE(rec.saw(QStringLiteral("Az irányítószám megadása kötelező!")));
            pick_postcode(d, t.pc);
            EXPECT_EQ(child<QLineEdit>(d, "tb_varos")->text(), QStringLiteral("Szeged"));
            picture(d, QStringLiteral("qav_kulterdef"));
            rec.answer_next(ui::id_yes);
            child<QPushButton>(d, "pb_beallitas")->click();
            EXPECT_TRUE(name->text().isEmpty());
            // No postcode is picked for the second area: the one chosen for the first is still in
            // the dialog and is used again.
            type_into(name, QStringLiteral("Gyálarét"));
            rec.answer_next(ui::id_no);
            child<QPushButton>(d, "pb_beallitas")->click();
        });
        child<QPushButton>(m, "pb_ujkulter")->click();
        auto* areas = child<QTableView>(m, "grd_kulter");
        ASSERT_EQ(areas->model()->rowCount(), 2);
        // The newest area is put on top, so "Gyálarét", entered second, is in row 0 and "Subasa"
        // has moved to row 1. Both the colour check and the edit below depend on this order.
        EXPECT_EQ(areas->model()->index(0, 2).data().toString(), QStringLiteral("Gyálarét"));
        EXPECT_EQ(areas->model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(128, 255, 128));
        // A name typed over in the grid.
        areas->model()->setData(areas->model()->index(1, 2), QStringLiteral("Subasa-dűlő"), Qt::EditRole);
        picture(m, QStringLiteral("qav_hal_tampont_edit_new"));
        EXPECT_LE(m->sizeHint().height(), 700) << "fits a 1366x768 screen with its title bar";
        child<QPushButton>(m, "pb_ment")->click();
    });
    const int id = t.call("qav_hal_tampont_edit", {QStringLiteral("1"), qav_mode_newrec, int(h)});
    ASSERT_TRUE(seen);
    ASSERT_GT(id, 0);
    // The list was asked to select, for the company that owns the network and in the category of
    // this call. The default provider set at the start appears nowhere in it.
    EXPECT_EQ(asked, QVariantList({qav_mode_select, int(t.ceg), QStringLiteral("1")})) << "the support point's own provider";
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_tampont p JOIN cim c ON c.cimid = p.id_cim WHERE p.id = ? AND "
                                     "p.id_allandohely = ? AND p.jaratszam = '12/B' AND p.kiszolgcimdb = 35 AND c.uhsz = 'Tanya 5.' "
                                     "AND coalesce(c.hrsz, '') = '' AND c.koordtip = 2 AND c.wgs_lati = 46.3"),
                      {id, office}),
              1);
    // Two matches mean that both areas belong to this support point and that the second name was
    // saved as changed in the grid. Had the edit been lost, the count would be 1.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_tampont_kulter WHERE id_tampont = ? AND kulterulet IN ('Gyálarét', "
                                     "'Subasa-dűlő')"),
                      {id}),
              2);
    EXPECT_EQ(t.rows("idokoz"), 1);
}

// The office menu: view disabled without an office; create makes the provider's network of
// permanent service points and opens the point window in "NewRecOne", whose cancel keeps the
// network and changes nothing; the point it saves is linked; view opens it in "ModRec"; unlink.
// A stand-in registered under the point window's name answers for it and records its calls.
TEST(qav_hal_levelgyujto_edit_v2, the_office_menu_and_every_box)
{
    edit_windows t;
    ui::message_recorder rec(ui::id_no);
    const qint64 h = t.network("1", "5");
    auto& registry = shell::form_registry::instance();
    QList<QVariantList> calls;
    // Captured by reference below, so changing it changes what the point window returns from then
    // on: 0 stands for a cancel, an id for a saved point. The recorded calls show how the menu
    // asked for it.
    int answer = 0;
    registry.add_call(QStringLiteral("qav_hal_allandohely_edit_v2"), [&](QWidget*, const QVariantList& args) {
        calls << args;
        return QVariant(answer);
    });
    // The window is built directly and shown without being modal, so the steps can follow one
    // another in the test body, with no handler around them. Modal handlers are needed just for
    // the dialogs it opens.
    qav_levelgyujto_edit_window w({QStringLiteral("1"), qav_mode_newrec, int(h)});
    ASSERT_FALSE(w.kileptetes());
    w.show();
    QMenu* menu = w.office_menu();
    const QList<QAction*> bars = menu->actions();
    ASSERT_EQ(bars.size(), 4);
    EXPECT_EQ(bars[0]->text(), QStringLiteral("Postai szolgáltatóhely kiválasztása listából"));
    EXPECT_EQ(bars[1]->text(), QStringLiteral("Új postai szolgáltatóhely rögzítése"));
    EXPECT_EQ(bars[3]->text(), QStringLiteral("Postai szolgáltatóhellyel való kapcsolat bontása"));
    // View needs a linked office, and a new letter box has none. The same entry is checked again
    // after a point has been linked.
    EXPECT_FALSE(bars[2]->isEnabled()) << "no office to view";

    // Create, cancelled: the network stays, the letter box has no office.
    bars[1]->trigger();
    const qint64 net = t.count(QStringLiteral("SELECT halozatid FROM halozat WHERE id_ceg = ? AND kod_hsztip = '1' AND kod_heltip = '2'"),
                               {t.ceg});
    ASSERT_GT(net, 0);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], QVariantList({QStringLiteral("1"), QStringLiteral("NewRecOne"), int(net)}));
    EXPECT_TRUE(child<QLineEdit>(&w, "tb_hely_neve")->text().isEmpty());
    // Create, saved: linked.
    answer = int(t.put("hal_allandohely", {{"id_halozat", net}, {"hely_neve", QStringLiteral("Szeged 2 posta")}}));
    bars[1]->trigger();
    EXPECT_EQ(calls.size(), 2);
    // The second create must find the existing network and not add another; the count is still 1
    // after two calls.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM halozat WHERE kod_heltip = '2'")), 1) << "the network found again";
    EXPECT_EQ(child<QLineEdit>(&w, "tb_hely_neve")->text(), QStringLiteral("Szeged 2 posta"));
    // The menu is asked for again before the state is read, so that the check sees it as it stands
    // after the linking.
    EXPECT_TRUE(w.office_menu()->actions()[2]->isEnabled());
    // View: "ModRec" on the linked point, its new name shown.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_allandohely SET hely_neve = 'Szeged 2 posta (új)'")));
    bars[2]->trigger();
    // value(2) is the third call recorded. If it was never made, value() gives an empty list and
    // the comparison fails in the normal way, where an index past the end would stop the program.
    EXPECT_EQ(calls.value(2), QVariantList({QStringLiteral("1"), qav_mode_modrec, answer}));
    EXPECT_EQ(child<QLineEdit>(&w, "tb_hely_neve")->text(), QStringLiteral("Szeged 2 posta (új)"));
    // Unlink: the save asks for an office first.
    bars[3]->trigger();
    // Unlinking empties the box, and the save then refuses with its message about the office
    // before the address is asked for, although no postcode or street has been given yet.
    EXPECT_TRUE(child<QLineEdit>(&w, "tb_hely_neve")->text().isEmpty());
    EXPECT_FALSE(w.save());
    EXPECT_TRUE(rec.saw(QStringLiteral("Meg kell adni az ürítést végző postai szolgáltatóhelyet!")));
    // answer still holds the id of the saved point, so creating again links that same point and
    // the save further down can succeed.
    bars[1]->trigger();

    // Every box.
    pick_postcode(&w, t.pc);
    EXPECT_EQ(child<QLineEdit>(&w, "tb_varosresz")->text(), QStringLiteral("Belváros"));
    type_into(child<QLineEdit>(&w, "tb_varosresz"), QStringLiteral("Felsőváros"));
    // One letter is accepted as the street here, while the processing-point window asks for at
    // least three characters. The query below looks for exactly 'K'.
    type_into(child<QLineEdit>(&w, "tb_uhsz"), QStringLiteral("K"));
    child<QCheckBox>(&w, "chk_akadmentes")->click();
    child<QRadioButton>(&w, "rb_eov")->click();
    type_into(child<QLineEdit>(&w, "tb_eov_x"), QStringLiteral("100000"));
    type_into(child<QLineEdit>(&w, "tb_eov_y"), QStringLiteral("700000"));
    when_modal_named(QStringLiteral("w_def_idoszak"), [](QWidget* d) {
        // Box 6 is Saturday, counting from Monday as 1.
        d->findChild<QCheckBox*>(QStringLiteral("cb_nap6"))->setChecked(true);
        child<QPushButton>(d, "pb_ok")->click();
    });
    child<QPushButton>(&w, "pb_ujidoszak")->click();
    EXPECT_EQ(child<QTableView>(&w, "grd_nyitvatartas")->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Vége\nóra"));
    picture(&w, QStringLiteral("qav_hal_levelgyujto_edit_v2_new"));
    // save() is called directly and returns true once the data is stored. The same method returned
    // false above when the office was missing.
    EXPECT_TRUE(w.save());
    // The office id must be the one the point window returned last. The settlement part is the
    // typed "Felsőváros", not the "Belváros" that came with the postcode.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM hal_levelgyujto l JOIN cim c ON c.cimid = l.id_cim WHERE l.id_allandohely = ? "
                                     "AND l.akadmentes AND c.varosresz = 'Felsőváros' AND c.uhsz = 'K' AND c.eov_x = 100000"),
                      {answer}),
              1);
}

}  // namespace
