// The main menu: its pads, popups and bars as the users know them, the skip conditions, the
// arguments the bars pass, the wizard switch and the File and Edit commands.

#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/forms/main_menu.h"
#include "shell/forms/main_window.h"
#include "shell/forms/menu_document.h"
#include "shell/menu_table.h"

#include "common/test_support.h"
#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;

namespace {

// The menu as the user sees it: one line per bar, indented by popup depth,
// "caption | hot letter | key | status text"; "-" is a separator.
const char* const expected_menu = R"(
Fájl | F | Alt+F |
  Mentés | M | Ctrl+S | Változások mentése az aktuális dokumentumban
  Mentés más néven... | s | | Aktuális dokumentum mentése új néven
  Visszaállítás | V | | Utolsó mentés visszaállítása
  -
  Oldal beállítás... | b | | Changes the page layout and printer settings
  Előnézeti kép | z | | Displays full pages as they will be printed
  Nyomtatás... | N | Ctrl+P | Prints a text file, contents of the Command window, or contents of the Clipboard
  -
  Környezeti változók... | K | | Könyvtárak, állomány helyek beállítása.
  -
  Kilépés a programból | l | |
Szerkeszt | e | Alt+E | Edits text or current selection
  Undo | U | Ctrl+Z | Undoes the last command or action
  Redo | d | Ctrl+R | Repeats the last command or action
  -
  Kivág | v | Ctrl+X | Removes the selection and places it onto the Clipboard
  Másol | M | Ctrl+C | Copies the selection onto the Clipboard
  Beilleszt | B | Ctrl+V | Pastes the contents of the Clipboard
  Töröl | T | | Removes the selection and does not place it onto the Clipboard
Számítások | S | Alt+S | Számítási segédletek
  Koordináta konverziók | K | | EOV és földrajzi koordináták közötti konverziók
  Távolság számítás | T | | EOV koordináták szerinti irány és távolság számítások
  Csillapítás számítás | C | | URH szabadtéri és síkföld feletti csillapítás számítás
  W-dBW átszámítás | W | | Teljesítmény átszámítás különböző mértékegységek között
Adatok (régi) | d | Alt+D | 2002.november előtt érvényes nyilvántartási adatok
  URH karbantartó | | | URH nyilvántartási adatok felvitele, módosítása, törlése.
  URH adatlapok nyomtatása | | | URH számítógépes adatlapok nyomtatása.
  -
  Mikro nyilvántartás | | | Mikro nyilvántartási adatok felvitele, módosítása, törlése.
  Mikro adatlapok nyomtatása | | | Mikro nyilvántartási adatlapok nyomtatásának vezérlése
  -
  Csatorna elnevezések... | C | | Csatorna frekvenciákhoz rendelt elnevezéseke szerkesztése
  -
  Régi (MS-DOS) adatbázisok | R | | Nagyon régi, (2002. év előtti) adatbázisokkal kapcsolatos műveletek
    URH adatcsere a régi adatbázisból | U | | Qelmo2 URH adatok beolvasása/kiírása.  (2002.október előtti formátum)
      Soros (dat) Floppy I/O | S | | Qelmo2 formátumú (*.dat) adatszolgáltatás állományainak készítése, beolvasása.  (2002.október előtti formátum)
      Qupti (MS-DOS) adatbázisok importálása | Q | | Régi Qupti (MS-DOS) program adatbázisainak beolvasása a Qelmo2 adatszerkezetbe.
      DAT file-k kódlap konverziója | D | | URH floppy lemezes adatok (u??.dat) kódlap konverziója
    Mikro adatcsere a régi adatbázisból | i | | QOR mikróhullámú adatok beolvasása/kiírása.  (2002.október előtti formátum)
    DBF táblák kódlapjai... | D | | DBF állományok kódlapjainak (ékezetes karakterek) beállítása.
QEV-adatok | a | Alt+A | 2002. november 25-i után érvényes adatszerkezete
  Állomás nyilvántartás | n | | Rádióeszközök, rádiócsatornák nyilvántartása
  Partner nyilvántartás | P | | Partner és cég adatok nyilvántartása
  Berendezés nyilvántartás | B | | Rádióberendezések általános műszaki adatainak megtekintése, szerkesztése
  Antenna nyilvántartás | A | | Antennák műszaki adatainak megtekintése, szerkesztése
  Csatornanév-nyilvántartás | C | | Frekvenciacsatornák logikai neveinek szerkesztése.
  -
  Adatlapok nyomtatása | A | | Számítógépes adatlapok nyomtatása
  -
  XML-adatcsere | X | | QEV (rádiótechnikai) adatbázissal kapcsolatos export/import funkciók.
Azonosítók | | |
  Kérelmek adatai | | | Azonosítók lefoglalását célzó kérelmek adatai.
  Partnerek adatai | | | Qubvarta partner adatok szerkesztése
  Dolgozók adatai | | | Qubvarta ügyintézők, képviselők adatainak szerkesztése
Postai adatok | P | Alt+P |
  Varázsló bekapcsolása | | | Qavlendor varázsló indítása....
  -
  Szolgáltatók cégadatai | | | Cég adatok nyilvántartása, listázása, szerkesztése
  Szolgáltató kijelölése | | | Alapértelmezett szolgáltató kijelölése, módosítása
  -
  Településcsoportok | | | Település csoportok adatainak listaszerű nézete és módosítási lehetősége
  -
  Egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatás | | | Egyetemes postai szolgáltatást nem helyettesítő szolgáltatások megtekintése, szerkesztése.
    Ügyfélszolgálatok | | |
    Ellátott terület | | |
    Postai közreműködők | | |
    Csomagautomata-adatok | | |
    Feldolgozópontok | | |
  Egyetemes postai szolgáltatást helyettesítő postai szolgáltatás | | | Egyetemes postai szolgáltatást helyettesítő szolgáltatások megtekintése, szerkesztése.
    Ügyfélszolgálatok | | |
    Állandó postai szolgáltatóhelyek | | |
    Szolgáltatástípusok és ellátott területeik | | |
    Levélgyűjtő szekrény | | | Levélgyűjtő szekrények adatainak megtekintése, szerkesztése
    Postai közreműködők | | |
    Csomagautomata-adatok | | |
    Feldolgozópontok | | |
  Egyetemes postai szolgáltatás | | | Egyetemes postai szolgáltatások megtekintése, szerkesztése.
    Ügyfélszolgálatok | | |
    Állandó postai szolgáltatóhelyek | | |
    Támpontok | | |
    Szolgáltatástípusok és ellátott területeik | | |
    Mobil posta | | |
    Levélgyűjtő szekrény | | | Levélgyűjtő szekrények adatainak megtekintése, szerkesztése
    Postai közreműködők | | |
    Csomagautomata-adatok | | |
    Feldolgozópontok | | |
    EPKSZ szerinti tájékoztatás az ideiglenes zárva tartásról | | |
  -
  Árinformációk | | |
    Külföldi árzóna | | |
    -
    Termékek, árak | | |
  -
  XML-adatok generálása | | | Hálózati vagy árinformációs xml adatok generálása
  XML-adatok beolvasása | | | Hálózati vagy árinformációs xml adatok importálása
  -
  Irányítószámok | | | Postai irányítószám adatok listaszerű nézete és módosítási lehetősége
)";

// Brings the expected text into the same form that actual_lines produces, so that the two can be
// compared line by line. The blanks around the bars exist for the reader only: "  Mentés \| M \|
// Ctrl+S \| ..." becomes "  Mentés\|M\|Ctrl+S\|...".
QStringList expected_lines()
{
    QStringList out;
    // The raw string starts and ends with a line break, which gives empty lines at both ends; they
    // are skipped. The indexing below relies on this, as it needs a character that is not a blank
    // to stop at.
    for (const QString& line : QString::fromUtf8(expected_menu).split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        qsizetype depth = 0;
        // Two blanks make one level. With four blanks in front, positions 0 and 2 are blank and
        // position 4 is not, so the depth is 2.
        while (line.at(depth * 2) == u' ')
            ++depth;
        // The split keeps empty fields, so a bar without hot letter and key still has four of
        // them. A separator has no bar at all and stays a single "-".
        QStringList fields = line.trimmed().split(u'|');
        for (QString& f : fields)
            f = f.trimmed();
        out << QString(depth * 2, u' ') + fields.join(u'|');
    }
    return out;
}

// Caption without the mnemonic marker, and the marked letter.
std::pair<QString, QString> split_mnemonic(const QString& text)
{
    // Only the first marker counts. "&Fájl" gives the caption "Fájl" and the letter "F"; a text
    // without a marker comes back unchanged with an empty letter.
    const qsizetype at = text.indexOf(u'&');
    QString caption = text;
    QString hot;
    // A marker at the very end has no letter after it and is left in the caption.
    if (at >= 0 && at + 1 < text.size()) {
        hot = text.mid(at + 1, 1);
        caption.remove(at, 1);
    }
    return {caption, hot};
}

// Writes a popup depth first: the line of a bar comes before the lines of the popup it opens,
// which are indented one level deeper. This is the order of the expected text.
void walk(const QMenu* menu, int depth, QStringList& out)
{
    for (const QAction* a : menu->actions()) {
        const QString pad(depth * 2, u' ');
        if (a->isSeparator()) {
            out << pad + u'-';
            continue;
        }
        const auto [caption, hot] = split_mnemonic(a->text());
        // The portable form spells a shortcut as "Ctrl+S" whatever the platform or its language,
        // so it can be compared with fixed text.
        out << pad + QStringList{caption, hot, a->shortcut().toString(QKeySequence::PortableText), a->statusTip()}.join(u'|');
        if (a->menu())
            walk(a->menu(), depth + 1, out);
    }
}

QStringList actual_lines(const QMenuBar* bar)
{
    QStringList out;
    for (const QAction* pad : bar->actions()) {
        const auto [caption, hot] = split_mnemonic(pad->text());
        // The pads carry no shortcut of their own; their key follows from the hot letter. "e"
        // gives "Alt+E", and a pad without a letter, such as "Azonosítók", gets an empty field.
        const QString key = hot.isEmpty() ? QString() : QStringLiteral("Alt+") + hot.toUpper();
        out << QStringList{caption, hot, key, pad->statusTip()}.join(u'|');
        walk(pad->menu(), 1, out);
    }
    return out;
}

// A form that no test registers: its bar stays without opener.
const QString never_registered = QStringLiteral("urh_dbf_konvertalo");

// One call of an opener: which form was asked for and what the menu passed to it.
struct opened_form {
    QString form;
    QVariantList args;
};

// The openers sit in a registry shared by the whole program and can outlive the test that added
// them, so they write into a list that lives as long. Whoever counts the calls has to clear it
// first.
QList<opened_form>& opened()
{
    static QList<opened_form> list;
    return list;
}

// Goes down through nested popups. The set drops repeats, so a form that several bars open is
// registered once.
void collect_forms(const QList<menu_item>& items, QSet<QString>& forms)
{
    for (const menu_item& i : items) {
        if (!i.form.isEmpty())
            forms.insert(i.form);
        collect_forms(i.items, forms);
    }
}

// Every form of the menu gets an opener that only records the call.
void register_recording_openers()
{
    QSet<QString> forms;
    for (const menu_pad& pad : main_menu_table())
        collect_forms(pad.items, forms);
    // The name is captured by value, because the opener runs long after this loop has ended. Two
    // forms are left out: the one whose bar has to stay without an opener, and qelmo_ini.
    for (const QString& f : forms)
        if (f != never_registered && f != u"qelmo_ini")
            form_registry::instance().add(f, [f](QWidget*, const QVariantList& args) { opened().append({f, args}); });
}

// A main window with the menu, over a running context of its own.
struct menu_fixture {
    qaltin::testing::temp_dir dir;
    app_context ctx;
    // Declared after the context it points to, so it is built later and destroyed earlier; the
    // window never outlives its context.
    main_window window{&ctx};
    ui::message_recorder rec;

    menu_fixture()
    {
        register_recording_openers();
        opened().clear();
        // The path variables are optional and start out empty, so they need a value before a
        // member can be set. Both they and the environment are pointed at the temporary directory,
        // which keeps the tests away from real data.
        ctx.paths = public_paths{};
        ctx.paths->start_dir = dir.path();
        ctx.radioenv.start_dir = dir.path();
        build_main_menu(&window);
    }
    // The alias registry is shared by all tests too. An alias left open here would leave bars
    // disabled in the next one.
    ~menu_fixture() { db::alias_registry::instance().close_all(); }

    // Only the popups hanging directly from the pads, not the nested ones.
    QList<QMenu*> popups() const
    {
        QList<QMenu*> menus;
        for (QAction* pad : window.menuBar()->actions())
            menus << pad->menu();
        return menus;
    }
    void show_menus() const
    {
        // The bars are enabled or disabled when a popup is about to show, so sending the signal
        // refreshes them without putting a window on the screen. Only the top popups get it, which
        // means that their handling must also cover the bars in nested popups: the tests expect
        // those to change as well.
        for (QMenu* m : popups())
            Q_EMIT m->aboutToShow();
    }
    QAction* action(const QString& id) const
    {
        // The search goes through the nested popups. An unknown id is a test failure and returns
        // null, so the message names the bar before a caller stumbles over it.
        for (QAction* a : window.menuBar()->findChildren<QAction*>())
            if (a->objectName() == id)
                return a;
        ADD_FAILURE() << "no bar " << id.toStdString();
        return nullptr;
    }
    // The bars (by id) that are disabled now; the document commands, which follow the
    // focused form, and the bar without opener aside.
    QSet<QString> disabled() const
    {
        // The document commands depend on which form has the focus and not on the state these
        // tests vary, and the bar without an opener is disabled at all times. Either would blur
        // the sets compared.
        static const QStringList aside = {"bar_mentes", "bar_mentes_mas_neven", "bar_visszaallitas",
                                          "bar_oldal_beallitas", "bar_elonezeti_kep", "bar_nyomtatas",
                                          "bar_" + never_registered};
        // Without this the answer would describe the state at the last opening of the menu.
        show_menus();
        QSet<QString> ids;
        // Separators have no object name and drop out. Popups that can be skipped as a whole show
        // up here under their own "pop_" names.
        for (QAction* a : window.menuBar()->findChildren<QAction*>())
            if (!a->objectName().isEmpty() && !a->isEnabled() && !aside.contains(a->objectName()))
                ids.insert(a->objectName());
        return ids;
    }
    // A provider that works in every category, with the postal database and its template.
    void full_postal_setup()
    {
        radiokornyezet& env = ctx.radioenv;
        env.qav_defszolgaltatocegid = 5;
        // One flag for each category; all three have to be on for all three category popups to
        // open.
        env.qav_defszolgaltatoceg_jel_epsz = env.qav_defszolgaltatoceg_jel_epszh = env.qav_defszolgaltatoceg_jel_epsznh = 1;
        // The first directory holds the postal database, the second its template. Opening creates
        // the file, and its mere presence is enough for these tests, as no table is made in it.
        for (const QString& d : {env.qav_dir_data, env.qav_dir_ref}) {
            ASSERT_TRUE(QDir().mkpath(env.dir_path(d)));
            ASSERT_TRUE(db::database::open(db::container_path(env.dir_path(d), QStringLiteral("quva_qav"))).ok());
        }
    }
};

QSet<QString> ids(std::initializer_list<const char*> list)
{
    QSet<QString> s;
    for (const char* i : list)
        s.insert(QString::fromLatin1(i));
    return s;
}

}  // namespace

TEST(menu, structure_is_the_users_menu)
{
    // Without a context, since captions, keys and status texts must not depend on a running
    // environment.
    main_window window(nullptr);
    build_main_menu(&window);
    const QStringList expected = expected_lines();
    const QStringList actual = actual_lines(window.menuBar());
    // Runs to the end of the longer list, and value gives an empty string past the end of the
    // shorter one. A missing or surplus line is therefore reported in place of being read out of
    // range.
    for (int i = 0; i < qMax(expected.size(), actual.size()); ++i)
        EXPECT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;
}

TEST(menu, bar_without_form_is_disabled_and_keeps_its_status_text)
{
    menu_fixture f;
    f.show_menus();
    QAction* bar = f.action(QStringLiteral("bar_") + never_registered);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(bar->statusTip(), QStringLiteral("Régi Qupti (MS-DOS) program adatbázisainak beolvasása a Qelmo2 adatszerkezetbe."));
    // Its neighbour, whose form is there, can be chosen.
    EXPECT_TRUE(f.action(QStringLiteral("bar_urh_floppyio"))->isEnabled());
}

// A modal opening is asked of the opener the menu calls only: a form that opener opens in turn
// through the registry is asked afresh, and the request ends with the call.
TEST(menu, a_modal_opening_is_asked_of_its_own_opener_only)
{
    form_registry& forms = form_registry::instance();
    QList<bool> asked;
    // The inner form only notes whether it was asked to be modal.
    forms.add(QStringLiteral("test_inner_form"), [&](QWidget*, const QVariantList&) { asked << form_registry::modal_requested(); });
    // Asks before and after it opens the inner form, so the list shows whether the outer request
    // was set aside for the inner call and put back afterwards.
    forms.add(QStringLiteral("test_outer_form"), [&](QWidget* parent, const QVariantList&) {
        asked << form_registry::modal_requested();
        forms.open(QStringLiteral("test_inner_form"), parent);
        asked << form_registry::modal_requested();
    });
    ASSERT_TRUE(forms.open_modal(QStringLiteral("test_outer_form"), nullptr));
    // Outer before, inner, outer after. The false in the middle shows that the request is not
    // handed on, and the last true that the inner call did not wipe it out.
    EXPECT_EQ(asked, (QList<bool>{true, false, true}));
    EXPECT_FALSE(form_registry::modal_requested());
    asked.clear();
    ASSERT_TRUE(forms.open(QStringLiteral("test_outer_form"), nullptr));
    EXPECT_EQ(asked, (QList<bool>{false, false, false}));
    // A form nobody registered is answered with false.
    EXPECT_FALSE(forms.open_modal(QStringLiteral("test_no_such_form"), nullptr));
}

TEST(menu, open_aliases_skip_exactly_their_bars)
{
    // Everything that works on the station data, the environment settings and the old databases
    // included, is closed while one of these aliases is open.
    const QSet<QString> station = ids({"bar_qev_adatkarbantarto", "bar_qev_partner", "bar_qev_berendezes",
                                       "bar_qev_antenna", "bar_qev_csatornanev", "bar_qevrep_adatlapnyomtatas",
                                       "bar_qelmo_ini", "pop_regi_msdos"});
    const QSet<QString> station_and_xml = station + ids({"bar_qev_xmladatcsere2"});
    // Each case opens its aliases together and names exactly the bars that have to be disabled, so
    // a bar too many fails as well as one too few. The first three aliases leave the XML exchange
    // open, the next three cases close it too. A list that appears in several categories closes
    // its bar in each of them.
    const struct {
        QStringList aliases;
        QSet<QString> skipped;
    } cases[] = {
        {{"pk_partner"}, station},
        {{"bk_partner"}, station},
        {{"ak_partner"}, station},
        {{"fu_partner", "fu_site"}, station_and_xml},
        {{"partner"}, station_and_xml},
        {{"site"}, station_and_xml},
        {{"unyhal"}, ids({"bar_urh_karbantarto"})},
        {{"mnyall"}, ids({"bar_mikrokarbantarto"})},
        {{"qub_partner"}, ids({"bar_qub_partner"})},
        {{"qub_kerelem", "qub_dolgozo"}, ids({"bar_qub_kerelem", "bar_qub_dolgozo"})},
        {{"ew_ceglist"}, ids({"bar_qav_ceg_list"})},
        {{"set_ceg"}, ids({"bar_qav_defszolgceg_kijelol"})},
        {{"ew_telcsopdeflist"}, ids({"bar_qav_telcsopdef_list"})},
        {{"ew_irszamlist"}, ids({"bar_qav_irszam_list"})},
        {{"xe_ceg"}, ids({"bar_qav_xml_export"})},
        {{"ceg"}, ids({"bar_qav_xml_import"})},
        {{"ew_arzonadeflist"}, ids({"bar_qav_ar_zonadef_list"})},
        {{"ew_hteleplist"}, ids({"bar_qav_hal_telepules_list_3", "bar_qav_hal_telepules_list_2",
                                 "bar_qav_hal_telepules_list_1"})},
        {{"ew_hallhelylist"}, ids({"bar_qav_hal_allandohely_list_2", "bar_qav_hal_allandohely_list_1"})},
        {{"ew_htajeklist"}, ids({"bar_qav_hal_tajekoztatas_list_1"})},
        {{"ew_hlevgyujtolist"}, ids({"bar_qav_hal_levelgyujto_list_2", "bar_qav_hal_levelgyujto_list_1"})},
    };
    menu_fixture f;
    f.full_postal_setup();
    // The starting point has to be empty. Only then does every disabled bar below come from the
    // aliases of its case.
    ASSERT_EQ(f.disabled(), QSet<QString>());
    auto& aliases = db::alias_registry::instance();
    for (const auto& c : cases) {
        for (const QString& a : c.aliases)
            aliases.open(a);
        EXPECT_EQ(f.disabled(), c.skipped) << c.aliases.join(u',').toStdString();
        // Closing is part of the check, as the bars must come back at the next opening of the
        // menu, and it also keeps the cases apart.
        for (const QString& a : c.aliases)
            aliases.close(a);
        EXPECT_EQ(f.disabled(), QSet<QString>()) << "after closing " << c.aliases.join(u',').toStdString();
    }
}

TEST(menu, provider_and_postal_database_gate_the_postal_bars)
{
    // The bars that need both a provider and the postal database. The XML bars follow rules of
    // their own and are added where they apply.
    const QSet<QString> provider_bars = ids({"bar_qav_telcsopdef_list", "pop_kategoria_3", "pop_kategoria_2",
                                             "pop_kategoria_1", "pop_arinformaciok"});
    menu_fixture f;
    radiokornyezet& env = f.ctx.radioenv;

    // A first start: no provider, no postal database, no template.
    EXPECT_EQ(f.disabled(), provider_bars + ids({"bar_qav_xml_export", "bar_qav_xml_import"}));

    // The template alone makes the import possible.
    ASSERT_TRUE(QDir().mkpath(env.dir_path(env.qav_dir_ref)));
    ASSERT_TRUE(db::database::open(db::container_path(env.dir_path(env.qav_dir_ref), QStringLiteral("quva_qav"))).ok());
    // The export still waits for the database itself.
    EXPECT_EQ(f.disabled(), provider_bars + ids({"bar_qav_xml_export"}));

    // A provider in the universal service only, but still no postal database.
    env.qav_defszolgaltatocegid = 7;
    env.qav_defszolgaltatoceg_jel_epsz = 1;
    // The provider and its flag change nothing while the database is missing.
    EXPECT_EQ(f.disabled(), provider_bars + ids({"bar_qav_xml_export"}));

    // With the database the universal popup opens; the two other categories stay closed.
    ASSERT_TRUE(QDir().mkpath(env.dir_path(env.qav_dir_data)));
    ASSERT_TRUE(db::database::open(db::container_path(env.dir_path(env.qav_dir_data), QStringLiteral("quva_qav"))).ok());
    // Only the flag for the universal service is set, so category 1 opens and the other two stay
    // shut. The bars that need no category open as well, and so does the export.
    EXPECT_EQ(f.disabled(), ids({"pop_kategoria_3", "pop_kategoria_2"}));

    // A provider id below 1 closes them all again, whatever its flags.
    env.qav_defszolgaltatocegid = 0;
    env.qav_defszolgaltatoceg_jel_epszh = env.qav_defszolgaltatoceg_jel_epsznh = 1;
    // The export stays available: it asks for the database and not for a provider.
    EXPECT_EQ(f.disabled(), provider_bars);
}

TEST(menu, wizard_window_skips_the_wizard_bar)
{
    menu_fixture f;
    f.full_postal_setup();
    {
        // The window only has to exist under this name; it is never shown. It is destroyed at the
        // end of the block, after which the bar must be free again.
        QWidget wizard;
        wizard.setObjectName(QStringLiteral("f_qav_wizard"));
        EXPECT_EQ(f.disabled(), ids({"bar_qav_wizard"}));
    }
    EXPECT_EQ(f.disabled(), QSet<QString>());
}

TEST(menu, bars_pass_their_call_arguments)
{
    // Three shapes of call appear: no arguments at all, the mode with the provider id, and the
    // same with the category as text. The 5 is the id that full_postal_setup sets, so it must be
    // read from the environment when the bar is chosen. The import passes the mode alone.
    const struct {
        const char* bar;
        const char* form;
        QVariantList args;
    } cases[] = {
        {"bar_qev_partner", "qev_partner", {}},
        {"bar_koordinatakonvertalo", "koordinatakonvertalo", {}},
        {"bar_qav_ceg_list", "qav_ceg_list", {}},
        {"bar_qav_telcsopdef_list", "qav_telcsopdef_list", {"Normal", 5}},
        {"bar_qav_hal_ugyfelszolgalat_list_3", "qav_hal_ugyfelszolgalat_list", {"Normal", 5, "3"}},
        {"bar_qav_hal_levelgyujto_list_2", "qav_hal_levelgyujto_list", {"Normal", 5, "2"}},
        {"bar_qav_hal_tajekoztatas_list_1", "qav_hal_tajekoztatas_list", {"Normal", 5, "1"}},
        {"bar_qav_ar_zonadef_list", "qav_ar_zonadef_list", {"Normal", 5}},
        {"bar_qav_ar_termek_list", "qav_ar_termek_list", {"Normal", 5}},
        {"bar_qav_xml_export", "qav_xml_export", {"Normal", 5}},
        {"bar_qav_xml_import", "qav_xml_import", {"Normal"}},
    };
    menu_fixture f;
    f.full_postal_setup();
    // The bars were built before the provider was set, so they need a refresh before one can be
    // triggered; a disabled action ignores trigger.
    f.show_menus();
    for (const auto& c : cases) {
        // Cleared for each bar, so that the count of 1 below also rules out a second opening by
        // the same choice.
        opened().clear();
        QAction* bar = f.action(QString::fromLatin1(c.bar));
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isEnabled()) << c.bar;
        bar->trigger();
        ASSERT_EQ(opened().size(), 1) << c.bar;
        EXPECT_EQ(opened()[0].form, QString::fromLatin1(c.form));
        EXPECT_EQ(opened()[0].args, c.args) << c.bar;
    }
}

TEST(menu, wizard_switch_stores_the_switch_and_opens_the_wizard)
{
    menu_fixture f;
    radiokornyezet& env = f.ctx.radioenv;
    // The load has to come first: it creates the table and the setup row that the switch is then
    // stored in.
    ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
    // Puts the switch to off both in memory and in the table, so the 1 seen later must come from
    // the bar.
    env.qav_wizard_onoff = -1;
    ASSERT_TRUE(env.save_qav_wizard_onoff().ok());

    f.show_menus();
    f.action(QStringLiteral("bar_qav_wizard"))->trigger();
    EXPECT_EQ(env.qav_wizard_onoff, 1);
    // A second environment reads the table afresh and shows that the switch reached the disk and
    // not just the running object.
    radiokornyezet stored;
    stored.start_dir = f.dir.path();
    ASSERT_EQ(stored.inic_load(), QStringLiteral("OK"));
    EXPECT_EQ(stored.qav_wizard_onoff, 1);
    ASSERT_EQ(opened().size(), 1);
    EXPECT_EQ(opened()[0].form, QStringLiteral("qav_wizard"));
    EXPECT_TRUE(f.rec.messages().isEmpty());
}

TEST(menu, wizard_switch_that_cannot_be_stored_says_so_and_the_next_start_has_it_off)
{
    menu_fixture f;
    radiokornyezet& env = f.ctx.radioenv;
    ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
    env.qav_wizard_onoff = -1;
    ASSERT_TRUE(env.save_qav_wizard_onoff().ok());
    auto start = db::database::open(db::directory_tables_path(f.dir.path()), db::database::mode::existing);
    ASSERT_TRUE(start.ok());
    // Refusing updates is enough here, because the setup row already exists and storing the switch
    // only changes it. Made after the save above, which still has to succeed.
    ASSERT_TRUE(start->exec(QStringLiteral("CREATE TRIGGER no_change BEFORE UPDATE ON radioini "
                                           "BEGIN SELECT RAISE(ABORT, 'a lemez megtelt'); END"))
                    .ok());

    f.show_menus();
    f.action(QStringLiteral("bar_qav_wizard"))->trigger();
    EXPECT_EQ(env.qav_wizard_onoff, 1) << "on for this run";
    ASSERT_EQ(f.rec.messages().size(), 1);
    EXPECT_TRUE(f.rec.messages()[0].text.startsWith(QStringLiteral("A(z) „Alapeset” beállítás varázsló-kapcsolója nem menthető")))
        << f.rec.messages()[0].text.toStdString();
    EXPECT_EQ(f.rec.messages()[0].code, ui::msg_warning);
    // The failed save is a warning and does not hold the user up: the wizard opens all the same.
    ASSERT_EQ(opened().size(), 1);
    EXPECT_EQ(opened()[0].form, QStringLiteral("qav_wizard"));
    radiokornyezet stored;
    stored.start_dir = f.dir.path();
    ASSERT_EQ(stored.inic_load(), QStringLiteral("OK"));
    // The table kept the old -1, so the switch that is on in this run is off at the next start.
    EXPECT_EQ(stored.qav_wizard_onoff, -1);
}

TEST(menu, wizard_switch_without_running_environment_warns_and_opens_the_wizard)
{
    // No menu_fixture in this test, because it would bring a running context with it. The openers
    // and the list are therefore prepared by hand.
    register_recording_openers();
    opened().clear();
    // The precondition of the test: a context left alive elsewhere would lead the switch down its
    // normal path.
    ASSERT_EQ(app_context::current(), nullptr);
    ui::message_recorder rec;
    qav_wizard_switch(nullptr);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nem található meg egy fontos környezeti változó a memóriában! "
                                                     "Kérem jelezze a fejlesztőnek!"));
    EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Probléma"));
    ASSERT_EQ(opened().size(), 1);
    EXPECT_EQ(opened()[0].form, QStringLiteral("qav_wizard"));
}

namespace {

// A form that can save and print its record, and nothing else of the File menu.
class saving_form : public QWidget, public document_form {
public:
    saving_form()
    {
        auto* layout = new QVBoxLayout(this);
        // Made a child of the form, so it is deleted together with it.
        edit = new QLineEdit(this);
        layout->addWidget(edit);
    }
    // The menu takes its answer from here when it enables the document bars. Two of the six
    // commands are accepted, which lets a test tell a form's own choice from "all" or "none".
    bool supports(document_command c) const override
    {
        return c == document_command::save || c == document_command::print;
    }
    // Only notes the command, so a test can check which ones arrived and in what order.
    void run(document_command c) override { done.append(c); }
    QLineEdit* edit;
    QList<document_command> done;
};

// The order matters: a control gets the keyboard focus only in a window that is shown and active,
// and the events have to be processed before the change can be relied on.
void focus_into(QWidget* form, QWidget* control)
{
    form->show();
    QApplication::setActiveWindow(form);
    control->setFocus();
    QApplication::processEvents();
}

}  // namespace

TEST(menu, file_commands_follow_the_focused_form)
{
    menu_fixture f;
    f.window.show();
    const QStringList commands = {"bar_mentes", "bar_mentes_mas_neven", "bar_visszaallitas",
                                  "bar_oldal_beallitas", "bar_elonezeti_kep", "bar_nyomtatas"};
    // Refreshes the bars and returns those that can be chosen, in the order of the list above, so
    // the results can be compared as lists.
    const auto enabled = [&f, &commands] {
        f.show_menus();
        QStringList on;
        for (const QString& c : commands)
            if (f.action(c)->isEnabled())
                on << c;
        return on;
    };
    // The main window is open, but no form has had the focus yet.
    EXPECT_EQ(enabled(), QStringList());

    saving_form form;
    focus_into(&form, form.edit);
    // Checked with ASSERT, because without the focus in the form the expectations below would say
    // nothing about the menu.
    ASSERT_EQ(QApplication::focusWidget(), form.edit);
    // Opening the menu puts the main window in front; the bars still serve the form.
    QApplication::setActiveWindow(&f.window);
    EXPECT_EQ(enabled(), (QStringList{"bar_mentes", "bar_nyomtatas"}));
    f.action(QStringLiteral("bar_mentes"))->trigger();
    f.action(QStringLiteral("bar_mentes_mas_neven"))->trigger();  // disabled: does nothing
    // One entry only: the save arrived once, and the disabled bar passed nothing on.
    EXPECT_EQ(form.done, QList<document_command>{document_command::save});

    // A form without the document interface. The saving form still exists, so this also shows that
    // the bars do not cling to the last form that could save.
    QWidget plain;
    auto* edit = new QLineEdit(&plain);
    focus_into(&plain, edit);
    EXPECT_EQ(enabled(), QStringList());
}

TEST(menu, edit_commands_work_on_the_focused_text_control)
{
    menu_fixture f;
    f.show_menus();
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setText(QStringLiteral("Árvíztűrő"));
    focus_into(&form, edit);

    edit->selectAll();
    // The text has to land on the clipboard as well as vanish from the field, because the paste
    // below takes it from there.
    f.action(QStringLiteral("bar_kivag"))->trigger();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Árvíztűrő"));
    f.action(QStringLiteral("bar_beilleszt"))->trigger();
    f.action(QStringLiteral("bar_beilleszt"))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("ÁrvíztűrőÁrvíztűrő"));
    // The two pastes are separate steps, so one undo takes back the second and leaves the first.
    f.action(QStringLiteral("bar_undo"))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("Árvíztűrő"));
    // Selects the first three letters, "Árv", which leaves "íztűrő" once they are deleted.
    edit->setSelection(0, 3);
    // A known content on the clipboard, since deleting must leave it alone where cutting would
    // replace it with "Árv".
    QApplication::clipboard()->setText(QStringLiteral("x"));
    f.action(QStringLiteral("bar_torol"))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("íztűrő"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x"));
}
