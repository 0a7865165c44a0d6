/*
 * Describes the main menu as data: pads hold items, and popups hold further items down to the bars
 * that name a form or a command. Small builder functions compose the items, and build_table() sets
 * the pads in order for main_menu_table(), which keeps one table until the program ends. Whatever
 * changes during the run stays out of the table: skip conditions and call arguments are worked out
 * from the menu_state the caller passes. That state has to be filled, its environment part by
 * fill_environment_state(), before is_skipped() and menu_call_args() can answer by it.
 */
#include "shell/menu_table.h"

#include "shell/app_context.h"
#include "shell/environment.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"

#include <QFileInfo>

namespace qaltin::shell {

namespace {

using kind = menu_item::kind;

// --- skip conditions

const QStringList registry_aliases = {
    QStringLiteral("partner"), QStringLiteral("site"), QStringLiteral("fu_partner"), QStringLiteral("fu_site"),
    QStringLiteral("pk_partner"), QStringLiteral("bk_partner"), QStringLiteral("ak_partner"),
};

// One open alias of the list is enough to hold back every item that uses this condition: the
// station registry bars except the XML exchange, the settings bar and the popup of the MS-DOS
// databases.
bool registry_open(const menu_state& s)
{
    return s.any_open(registry_aliases);
}

// Provider ids count from 1, so 0 and negative values mean that no provider is chosen.
bool no_provider(const menu_state& s)
{
    return s.provider_id < 1;
}

// Reads the answer fill_environment_state() stored; the disk is not looked at here, so a database
// file that appears later counts only after the state is filled again.
bool no_postal_db(const menu_state& s)
{
    return !s.postal_db;
}

// Makes a condition that skips an item while one of the aliases is open, which keeps a form from
// being started again over its own open tables.
skip_condition while_open(QStringList aliases)
{
    // The list is moved into the lambda because the condition lives on in the menu table long
    // after this call has returned.
    return [aliases = std::move(aliases)](const menu_state& s) { return s.any_open(aliases); };
}

skip_condition while_open(const char* alias)
{
    return while_open(QStringList{QString::fromUtf8(alias)});
}

// A postal bar that needs the provider and the postal database, and whose form is not open.
skip_condition postal_list(const char* alias)
{
    // The alias is kept as a QString of the condition's own, not as the caller's pointer. One true
    // part is enough to skip: with provider 5 and the alias closed, the item is still skipped when
    // the postal database is absent.
    return [a = QString::fromUtf8(alias)](const menu_state& s) {
        return no_provider(s) || s.any_open({a}) || no_postal_db(s);
    };
}

// --- bars

menu_item bar(const char* id, const char* caption, char hot, const char* key, const char* status,
              const char* form, skip_condition skip = {})
{
    // Fields not set here (type, command, modal, args, category) keep the defaults of menu_item;
    // the other builders start from this one and change what differs.
    menu_item m;
    m.id = QString::fromUtf8(id);
    m.caption = QString::fromUtf8(caption);
    // A hot letter of 0 becomes a null QChar, which mnemonic_text() takes as "no letter to mark".
    // The letter is a single Latin-1 char, while the texts around it are UTF-8.
    m.hot = hot ? QChar::fromLatin1(hot) : QChar();
    m.key = QString::fromUtf8(key);
    m.status = QString::fromUtf8(status);
    m.form = QString::fromUtf8(form);
    m.skip = std::move(skip);
    return m;
}

// The form name stays empty, as the item is carried out by its command. No skip condition is taken
// either, so is_skipped() answers false for these bars.
menu_item command_bar(const char* id, const char* caption, char hot, const char* key, const char* status,
                      menu_command command)
{
    menu_item m = bar(id, caption, hot, key, status, "");
    m.command = command;
    return m;
}

// Stores which arguments the form gets, not their values: menu_call_args() looks up the provider
// id when the bar is used, so a change of provider needs no new table. The category is read back
// only for call_args::normal_provider_category.
menu_item with_args(menu_item m, call_args args, const char* category = "")
{
    m.args = args;
    m.category = QString::fromUtf8(category);
    return m;
}

// A bar whose form opens as a modal window.
menu_item modal(menu_item m)
{
    m.modal = true;
    return m;
}

// Id, caption and skip condition stay unset, so code that looks items up by id or shows captions
// has to test the type first.
menu_item separator()
{
    menu_item m;
    m.type = kind::separator;
    return m;
}

// The condition belongs to the popup itself and is not copied to its items. Bars inside often rely
// on it, so a caller that goes down the tree has to ask is_skipped() for the popup as well as for
// the bar.
menu_item popup(const char* id, const char* caption, char hot, const char* status, QList<menu_item> items,
                skip_condition skip = {})
{
    // Built as a bar without key or form, then turned into a popup by its type and items.
    menu_item m = bar(id, caption, hot, "", status, "", std::move(skip));
    m.type = kind::popup;
    m.items = std::move(items);
    return m;
}

// --- popups

QList<menu_item> file_popup()
{
    return {
        command_bar("bar_mentes", "Mentés", 'M', "Ctrl+S", "Változások mentése az aktuális dokumentumban",
                    menu_command::save),
        command_bar("bar_mentes_mas_neven", "Mentés más néven...", 's', "", "Aktuális dokumentum mentése új néven",
                    menu_command::save_as),
        command_bar("bar_visszaallitas", "Visszaállítás", 'V', "", "Utolsó mentés visszaállítása",
                    menu_command::revert),
        separator(),
        command_bar("bar_oldal_beallitas", "Oldal beállítás...", 'b', "",
                    "Changes the page layout and printer settings", menu_command::page_setup),
        command_bar("bar_elonezeti_kep", "Előnézeti kép", 'z', "", "Displays full pages as they will be printed",
                    menu_command::print_preview),
        command_bar("bar_nyomtatas", "Nyomtatás...", 'N', "Ctrl+P",
                    "Prints a text file, contents of the Command window, or contents of the Clipboard",
                    menu_command::print),
        separator(),
        modal(bar("bar_qelmo_ini", "Környezeti változók...", 'K', "", "Könyvtárak, állomány helyek beállítása.", "qelmo_ini",
                  [](const menu_state& s) { return s.modal_nested || registry_open(s); })),
        separator(),
        command_bar("bar_kilepes", "Kilépés a programból", 'l', "", "", menu_command::exit),
    };
}

// Plain commands without conditions: whether there is something to undo, cut or paste is not
// decided by this table.
QList<menu_item> edit_popup()
{
    return {
        command_bar("bar_undo", "Undo", 'U', "Ctrl+Z", "Undoes the last command or action", menu_command::undo),
        command_bar("bar_redo", "Redo", 'd', "Ctrl+R", "Repeats the last command or action", menu_command::redo),
        separator(),
        command_bar("bar_kivag", "Kivág", 'v', "Ctrl+X", "Removes the selection and places it onto the Clipboard",
                    menu_command::cut),
        command_bar("bar_masol", "Másol", 'M', "Ctrl+C", "Copies the selection onto the Clipboard", menu_command::copy),
        command_bar("bar_beilleszt", "Beilleszt", 'B', "Ctrl+V", "Pastes the contents of the Clipboard",
                    menu_command::paste),
        command_bar("bar_torol", "Töröl", 'T', "", "Removes the selection and does not place it onto the Clipboard",
                    menu_command::clear),
    };
}

// These calculators carry no skip condition, so neither an open registry nor a missing provider
// holds them back. The two coordinate tools open as modal windows, the other two do not.
QList<menu_item> calculations_popup()
{
    return {
        modal(bar("bar_koordinatakonvertalo", "Koordináta konverziók", 'K', "",
                  "EOV és földrajzi koordináták közötti konverziók", "koordinatakonvertalo")),
        modal(bar("bar_tavolsag", "Távolság számítás", 'T', "", "EOV koordináták szerinti irány és távolság számítások",
                  "tavolsag")),
        bar("bar_urh_aszamito", "Csillapítás számítás", 'C', "", "URH szabadtéri és síkföld feletti csillapítás számítás",
            "urh_aszamito"),
        bar("bar_w_dbw_atszamito", "W-dBW átszámítás", 'W', "",
            "Teljesítmény átszámítás különböző mértékegységek között", "w_dbw_atszamito"),
    };
}

QList<menu_item> old_registries_popup()
{
    // The innermost items are built first, because popup() takes its finished list by value:
    // urh_exchange goes into msdos, and msdos into the returned list.
    const QList<menu_item> urh_exchange = {
        bar("bar_urh_floppyio", "Soros (dat) Floppy I/O", 'S', "",
            "Qelmo2 formátumú (*.dat) adatszolgáltatás állományainak készítése, beolvasása.  (2002.október előtti formátum)",
            "urh_floppyio"),
        bar("bar_urh_dbf_konvertalo", "Qupti (MS-DOS) adatbázisok importálása", 'Q', "",
            "Régi Qupti (MS-DOS) program adatbázisainak beolvasása a Qelmo2 adatszerkezetbe.", "urh_dbf_konvertalo"),
        bar("bar_dat_cpconvert", "DAT file-k kódlap konverziója", 'D', "",
            "URH floppy lemezes adatok (u??.dat) kódlap konverziója", "dat_cpconvert"),
    };
    // None of these items has a condition of its own; registry_open on the popup `pop_regi_msdos`
    // below covers them together.
    const QList<menu_item> msdos = {
        popup("pop_urh_adatcsere", "URH adatcsere a régi adatbázisból", 'U',
              "Qelmo2 URH adatok beolvasása/kiírása.  (2002.október előtti formátum)", urh_exchange),
        bar("bar_mikro_floppyio", "Mikro adatcsere a régi adatbázisból", 'i', "",
            "QOR mikróhullámú adatok beolvasása/kiírása.  (2002.október előtti formátum)", "mikro_floppyio"),
        modal(bar("bar_cpconvert_dbf", "DBF táblák kódlapjai...", 'D', "",
                  "DBF állományok kódlapjainak (ékezetes karakterek) beállítása.", "cpconvert_dbf")),
    };
    // The two maintenance bars each watch their own three aliases, so an open `unypar` holds back
    // the URH bar and leaves the Mikro bar free. The printing bars have no condition.
    return {
        bar("bar_urh_karbantarto", "URH karbantartó", 0, "", "URH nyilvántartási adatok felvitele, módosítása, törlése.",
            "urh_karbantarto", while_open({QStringLiteral("unypar"), QStringLiteral("unyhal"), QStringLiteral("unyall")})),
        modal(bar("bar_urh_adatlapnyomtatas", "URH adatlapok nyomtatása", 0, "", "URH számítógépes adatlapok nyomtatása.",
                  "urh_adatlapnyomtatas")),
        separator(),
        bar("bar_mikrokarbantarto", "Mikro nyilvántartás", 0, "",
            "Mikro nyilvántartási adatok felvitele, módosítása, törlése.", "mikrokarbantarto",
            while_open({QStringLiteral("mnypar"), QStringLiteral("mnyhal"), QStringLiteral("mnyall")})),
        modal(bar("bar_mikro_adatlapnyomtatas", "Mikro adatlapok nyomtatása", 0, "",
                  "Mikro nyilvántartási adatlapok nyomtatásának vezérlése", "mikro_adatlapnyomtatas")),
        separator(),
        bar("bar_csatnev_karbantarto", "Csatorna elnevezések...", 'C', "",
            "Csatorna frekvenciákhoz rendelt elnevezéseke szerkesztése", "csatnev_karbantarto"),
        separator(),
        popup("pop_regi_msdos", "Régi (MS-DOS) adatbázisok", 'R',
              "Nagyon régi, (2002. év előtti) adatbázisokkal kapcsolatos műveletek", msdos, registry_open),
    };
}

QList<menu_item> station_registry_popup()
{
    // The XML exchange at the end watches four aliases instead of the full registry list. With
    // only `pk_partner` open, for example, the other bars of this popup are skipped and the
    // exchange is not.
    return {
        bar("bar_qev_adatkarbantarto", "Állomás nyilvántartás", 'n', "", "Rádióeszközök, rádiócsatornák nyilvántartása",
            "qev_adatkarbantarto", registry_open),
        bar("bar_qev_partner", "Partner nyilvántartás", 'P', "", "Partner és cég adatok nyilvántartása", "qev_partner",
            registry_open),
        bar("bar_qev_berendezes", "Berendezés nyilvántartás", 'B', "",
            "Rádióberendezések általános műszaki adatainak megtekintése, szerkesztése", "qev_berendezes", registry_open),
        bar("bar_qev_antenna", "Antenna nyilvántartás", 'A', "", "Antennák műszaki adatainak megtekintése, szerkesztése",
            "qev_antenna", registry_open),
        modal(bar("bar_qev_csatornanev", "Csatornanév-nyilvántartás", 'C', "",
                  "Frekvenciacsatornák logikai neveinek szerkesztése.", "qev_csatornanev", registry_open)),
        separator(),
        bar("bar_qevrep_adatlapnyomtatas", "Adatlapok nyomtatása", 'A', "", "Számítógépes adatlapok nyomtatása",
            "qevrep_adatlapnyomtatas", registry_open),
        separator(),
        bar("bar_qev_xmladatcsere2", "XML-adatcsere", 'X', "",
            "QEV (rádiótechnikai) adatbázissal kapcsolatos export/import funkciók.", "qev_xmladatcsere2",
            while_open({QStringLiteral("partner"), QStringLiteral("site"), QStringLiteral("fu_partner"),
                        QStringLiteral("fu_site")})),
    };
}

// Each bar watches just the alias of its own form, so the three forms can be open side by side but
// none is offered a second time.
QList<menu_item> identifiers_popup()
{
    return {
        bar("bar_qub_kerelem", "Kérelmek adatai", 0, "", "Azonosítók lefoglalását célzó kérelmek adatai.", "qub_kerelem",
            while_open("qub_kerelem")),
        bar("bar_qub_partner", "Partnerek adatai", 0, "", "Qubvarta partner adatok szerkesztése", "qub_partner",
            while_open("qub_partner")),
        bar("bar_qub_dolgozo", "Dolgozók adatai", 0, "", "Qubvarta ügyintézők, képviselők adatainak szerkesztése",
            "qub_dolgozo", while_open("qub_dolgozo")),
    };
}

// The network element lists of one service category; `bars` picks them in the order of
// the popup.
struct element_list {
    // The name category_popup() looks the list up by; it has to stay unique, since every row with
    // a matching key adds a bar.
    const char* key;
    const char* caption;
    // Also becomes part of the bar's id, so renaming a form renames its bars.
    const char* form;
    // The bar is skipped while this alias is open. The categories share it: a list opened from one
    // category holds back its bars in the other two popups as well.
    const char* alias;
    const char* status;
    // Null where the ordinary caption serves category "3" too.
    const char* caption_cat3 = nullptr;  // where category "3" names the list otherwise
};

// The rows hold bare pointers, which stay valid because they point to string literals; a row must
// not be given the buffer of a temporary string.
const QList<element_list>& element_lists()
{
    static const QList<element_list> lists = {
        {"ugyfelszolgalat", "Ügyfélszolgálatok", "qav_hal_ugyfelszolgalat_list", "ew_huszolglist", ""},
        {"allandohely", "Állandó postai szolgáltatóhelyek", "qav_hal_allandohely_list", "ew_hallhelylist", ""},
        {"tampont", "Támpontok", "qav_hal_tampont_list", "ew_htampontlist", ""},
        {"telepules", "Szolgáltatástípusok és ellátott területeik", "qav_hal_telepules_list", "ew_hteleplist", "",
         "Ellátott terület"},
        {"mobilposta", "Mobil posta", "qav_hal_mobilposta_list", "ew_hmobposlist", ""},
        {"levelgyujto", "Levélgyűjtő szekrény", "qav_hal_levelgyujto_list", "ew_hlevgyujtolist",
         "Levélgyűjtő szekrények adatainak megtekintése, szerkesztése"},
        {"kozremukodo", "Postai közreműködők", "qav_hal_kozremukodo_list", "ew_hkozmuklist", ""},
        {"csomagautomata", "Csomagautomata-adatok", "qav_hal_csomagautomata_list", "ew_hcsomautlist", ""},
        {"feldolgozopont", "Feldolgozópontok", "qav_hal_feldolgozopont_list", "ew_hfdolgplist", ""},
        {"tajekoztatas", "EPKSZ szerinti tájékoztatás az ideiglenes zárva tartásról", "qav_hal_tajekoztatas_list",
         "ew_htajeklist", ""},
    };
    return lists;
}

// Builds one category's bars from the shared rows. Every bar passes "Normal", the provider id and
// the category to its form, which is how one form serves several categories.
QList<menu_item> category_popup(const char* category, const QStringList& keys)
{
    QList<menu_item> items;
    // The outer loop runs over the keys, so the popup follows the caller's order and not that of
    // element_lists(). A key without a row adds nothing and gives no message, so a misspelt key
    // shows up only as a missing bar.
    for (const QString& key : keys) {
        for (const element_list& e : element_lists()) {
            if (key != QLatin1String(e.key))
                continue;
            // For the key `telepules`, category "3" gets "Ellátott terület", while "1" and "2"
            // keep the longer caption.
            const char* caption = (e.caption_cat3 && qstrcmp(category, "3") == 0) ? e.caption_cat3 : e.caption;
            // The category at the end keeps ids apart when a form appears in several popups:
            // `qav_hal_tampont_list` in category "1" gives `bar_qav_hal_tampont_list_1`.
            const QString id = QStringLiteral("bar_%1_%2").arg(QString::fromUtf8(e.form), QString::fromLatin1(category));
            // Created with an empty id, which is replaced on the next statement because the
            // composed id is a QString and bar() takes a char pointer.
            menu_item m = modal(with_args(bar("", caption, 0, "", e.status, e.form, while_open(e.alias)),
                                          call_args::normal_provider_category, category));
            m.id = id;
            items.append(m);
        }
    }
    return items;
}

// The three service categories draw on the same element lists and differ in their keys, in the
// category passed on and in the provider flag that opens them.
QList<menu_item> postal_popup()
{
    // The shortest selection, five lists; category 2 adds `allandohely` and `levelgyujto`.
    const QStringList cat3 = {QStringLiteral("ugyfelszolgalat"), QStringLiteral("telepules"),
                              QStringLiteral("kozremukodo"), QStringLiteral("csomagautomata"),
                              QStringLiteral("feldolgozopont")};
    const QStringList cat2 = {QStringLiteral("ugyfelszolgalat"), QStringLiteral("allandohely"),
                              QStringLiteral("telepules"),       QStringLiteral("levelgyujto"),
                              QStringLiteral("kozremukodo"),     QStringLiteral("csomagautomata"),
                              QStringLiteral("feldolgozopont")};
    // Names all ten rows of element_lists(). A new row appears in a popup only after its key is
    // added to the selections here.
    const QStringList cat1 = {QStringLiteral("ugyfelszolgalat"), QStringLiteral("allandohely"),
                              QStringLiteral("tampont"),         QStringLiteral("telepules"),
                              QStringLiteral("mobilposta"),      QStringLiteral("levelgyujto"),
                              QStringLiteral("kozremukodo"),     QStringLiteral("csomagautomata"),
                              QStringLiteral("feldolgozopont"),  QStringLiteral("tajekoztatas")};
    // The provider and database tests sit on the popup `pop_arinformaciok` that takes this list,
    // so the price bar needs no condition and the zone bar watches its own alias alone.
    const QList<menu_item> prices = {
        modal(with_args(bar("bar_qav_ar_zonadef_list", "Külföldi árzóna", 0, "", "", "qav_ar_zonadef_list",
                            while_open("ew_arzonadeflist")),
                        call_args::normal_provider)),
        separator(),
        modal(with_args(bar("bar_qav_ar_termek_list", "Termékek, árak", 0, "", "", "qav_ar_termek_list"),
                        call_args::normal_provider)),
    };

    // Skipped while the state reports a wizard window, so the bar cannot ask for a second one.
    menu_item wizard = bar("bar_qav_wizard", "Varázsló bekapcsolása", 0, "", "Qavlendor varázsló indítása....",
                           "qav_wizard", [](const menu_state& s) { return s.wizard_window; });
    // Unlike the bars from command_bar(), this one carries both a form name and a command, so code
    // that acts on items must decide which of the two it looks at first.
    wizard.command = menu_command::wizard_switch;

    // The company list, the choice of provider and the postal codes ask for neither provider nor
    // database, so they stay within reach while provider_id is still 0. A category popup needs the
    // provider, its flag and the database: with provider 7, `jel_epszh` 1, the other two flags 0
    // and the database present, only `pop_kategoria_2` is not skipped. The export needs the data
    // database, the import the one in the reference directory.
    return {
        wizard,
        separator(),
        modal(bar("bar_qav_ceg_list", "Szolgáltatók cégadatai", 0, "", "Cég adatok nyilvántartása, listázása, szerkesztése",
                  "qav_ceg_list", while_open("ew_ceglist"))),
        modal(bar("bar_qav_defszolgceg_kijelol", "Szolgáltató kijelölése", 0, "",
                  "Alapértelmezett szolgáltató kijelölése, módosítása", "qav_defszolgceg_kijelol", while_open("set_ceg"))),
        separator(),
        modal(with_args(bar("bar_qav_telcsopdef_list", "Településcsoportok", 0, "",
                            "Település csoportok adatainak listaszerű nézete és módosítási lehetősége", "qav_telcsopdef_list",
                            postal_list("ew_telcsopdeflist")),
                        call_args::normal_provider)),
        separator(),
        popup("pop_kategoria_3", "Egyetemes postai szolgáltatást nem helyettesítő postai szolgáltatás", 0,
              "Egyetemes postai szolgáltatást nem helyettesítő szolgáltatások megtekintése, szerkesztése.",
              category_popup("3", cat3),
              [](const menu_state& s) { return no_provider(s) || s.jel_epsznh < 1 || no_postal_db(s); }),
        popup("pop_kategoria_2", "Egyetemes postai szolgáltatást helyettesítő postai szolgáltatás", 0,
              "Egyetemes postai szolgáltatást helyettesítő szolgáltatások megtekintése, szerkesztése.",
              category_popup("2", cat2),
              [](const menu_state& s) { return no_provider(s) || s.jel_epszh < 1 || no_postal_db(s); }),
        popup("pop_kategoria_1", "Egyetemes postai szolgáltatás", 0,
              "Egyetemes postai szolgáltatások megtekintése, szerkesztése.", category_popup("1", cat1),
              [](const menu_state& s) { return no_provider(s) || s.jel_epsz < 1 || no_postal_db(s); }),
        separator(),
        popup("pop_arinformaciok", "Árinformációk", 0, "", prices,
              [](const menu_state& s) { return no_provider(s) || no_postal_db(s); }),
        separator(),
        with_args(bar("bar_qav_xml_export", "XML-adatok generálása", 0, "",
                      "Hálózati vagy árinformációs xml adatok generálása", "qav_xml_export",
                      [](const menu_state& s) { return s.any_open({QStringLiteral("xe_ceg")}) || no_postal_db(s); }),
                  call_args::normal_provider),
        with_args(bar("bar_qav_xml_import", "XML-adatok beolvasása", 0, "",
                      "Hálózati vagy árinformációs xml adatok importálása", "qav_xml_import",
                      [](const menu_state& s) { return s.any_open({QStringLiteral("ceg"), QStringLiteral("xi_ceg")}) || !s.postal_template; }),
                  call_args::normal),
        separator(),
        modal(bar("bar_qav_irszam_list", "Irányítószámok", 0, "",
                  "Postai irányítószám adatok listaszerű nézete és módosítási lehetősége", "qav_irszam_list",
                  while_open("ew_irszamlist"))),
    };
}

// The order of the rows is the order of the pads. Hot letters and Alt keys are written out
// separately, so a change to one has to be made in the other too, and a new pad needs a letter no
// other pad has.
QList<menu_pad> build_table()
{
    return {
        {QStringLiteral("pad_fajl"), QStringLiteral("Fájl"), u'F', QStringLiteral("Alt+F"), QString(), file_popup()},
        {QStringLiteral("pad_szerkeszt"), QStringLiteral("Szerkeszt"), u'e', QStringLiteral("Alt+E"),
         QStringLiteral("Edits text or current selection"), edit_popup()},
        {QStringLiteral("pad_szamitasok"), QStringLiteral("Számítások"), u'S', QStringLiteral("Alt+S"),
         QStringLiteral("Számítási segédletek"), calculations_popup()},
        {QStringLiteral("pad_adatok_regi"), QStringLiteral("Adatok (régi)"), u'd', QStringLiteral("Alt+D"),
         QStringLiteral("2002.november előtt érvényes nyilvántartási adatok"), old_registries_popup()},
        {QStringLiteral("pad_qev_adatok"), QStringLiteral("QEV-adatok"), u'a', QStringLiteral("Alt+A"),
         QStringLiteral("2002. november 25-i után érvényes adatszerkezete"), station_registry_popup()},
        // No hot letter and no key: Alt+A already belongs to the station registry pad.
        {QStringLiteral("pad_azonositok"), QStringLiteral("Azonosítók"), QChar(), QString(), QString(),
         identifiers_popup()},
        {QStringLiteral("pad_postai_adatok"), QStringLiteral("Postai adatok"), u'P', QStringLiteral("Alt+P"), QString(),
         postal_popup()},
    };
}

}  // namespace

// The returned reference stays valid until the program ends, so callers may keep pointers to items
// of the table.
const QList<menu_pad>& main_menu_table()
{
    // Built on the first call and constant afterwards; conditions are stored as functions and run
    // later, so the state at this moment does not matter.
    static const QList<menu_pad> table = build_table();
    return table;
}

// Turns a caption and its hot letter into the text form Qt expects, where `&` stands before the
// marked letter.
QString mnemonic_text(const QString& caption, QChar hot)
{
    QString text = caption;
    // Has to come before the mark is inserted; the other way round the mark itself would be
    // doubled and shown as a plain `&`.
    text.replace(u'&', QStringLiteral("&&"));
    if (hot.isNull())
        return text;
    // The first match in the same case is marked: "QEV-adatok" with `a` becomes "QEV-&adatok", and
    // "Mentés más néven..." with `s` becomes "Menté&s más néven...". A letter that does not occur
    // leaves the caption unmarked.
    const qsizetype at = text.indexOf(hot, 0, Qt::CaseSensitive);
    if (at >= 0)
        text.insert(at, u'&');
    return text;
}

// Sets just the part of the state that comes from the environment: provider, its three flags and
// the two database answers. The rest, such as `modal_nested` and `wizard_window`, is left as the
// caller set it. Call it again after the provider or a directory changes, since the values are
// copied.
void fill_environment_state(menu_state& s, const radiokornyezet& env)
{
    s.provider_id = env.qav_defszolgaltatocegid;
    s.jel_epsz = env.qav_defszolgaltatoceg_jel_epsz;
    s.jel_epszh = env.qav_defszolgaltatoceg_jel_epszh;
    s.jel_epsznh = env.qav_defszolgaltatoceg_jel_epsznh;
    // An unset directory answers false before a file path is put together. A directory that bears
    // the container's name does not count, because isFile() asks for a file.
    const auto exists = [&env](const QString& dir) {
        const QString path = env.dir_path(dir);
        return !path.isEmpty() && QFileInfo(db::container_path(path, QStringLiteral("quva_qav"))).isFile();
    };
    // The same container name is looked for in two directories: the data directory decides about
    // the lists and the export, the reference directory about the import.
    s.postal_db = exists(env.qav_dir_data);
    s.postal_template = exists(env.qav_dir_ref);
}

// Gives the arguments in the order the form receives them. For a bar of category "3" and provider
// 12 the list is "Normal", 12, "3", with the category as text and the id as a number. The id is
// passed on unchecked; the skip conditions are the place where a missing provider is held back.
QVariantList menu_call_args(const menu_item& item, const menu_state& state)
{
    const QString normal = QStringLiteral("Normal");
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // call_args value that has no case here.
    switch (item.args) {
    case call_args::none: return {};
    case call_args::normal: return {normal};
    case call_args::normal_provider: return {normal, state.provider_id};
    case call_args::normal_provider_category: return {normal, state.provider_id, item.category};
    }
    // Reached only by a value outside the listed cases, which is treated like call_args::none.
    return {};
}

// An item without a condition is not skipped, and testing `item.skip` first keeps an empty
// condition from being called. The answer covers this item alone: a list bar in `pop_kategoria_3`
// can answer false while its popup is skipped for want of a provider.
bool is_skipped(const menu_item& item, const menu_state& state)
{
    return item.skip && item.skip(state);
}

}  // namespace qaltin::shell
