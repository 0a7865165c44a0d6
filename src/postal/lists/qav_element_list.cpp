/*
 * Holds the wording, columns and delete rules of the postal network element lists, and does the
 * database work behind opening them and deleting from them. qav_element_header_open checks the
 * database, then finds or creates the halozat row that ties a company, a service category and an
 * element kind together. qav_element_list_def turns the words and that header into a list
 * definition whose callbacks build the edit form's arguments and run the deletes. The delete
 * functions first refuse what is still referred to, then remove all rows inside one transaction; 1
 * means done, and the callbacks take anything below 1 as not deleted.
 */
#include "postal/lists/qav_element_list.h"

#include "platform/text/text.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"
#include "postal/lists/qav_hal_mobilposta_query.h"

#include "shell/app_context.h"
#include "shell/qev_lifecycle.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QFileInfo>
#include <QSqlError>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString informacio = QStringLiteral("Információ");
const QString rights_text = QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!");

// Gives the table that holds the elements of a kind, and an empty string when the code has none.
// Callers must test for empty before using the name, because it is placed in the SQL text and
// cannot be bound as a parameter.
QString element_table(const qav_element_words& words)
{
    // The served areas have no element list query of their own kind.
    if (words.code == u"1" || words.code == u"B")
        return QStringLiteral("hal_telepules");
    // The closure notices hang on a header of their own type as well.
    if (words.code == u"8")
        return QStringLiteral("hal_tajekoztatas");
    const qav_element_member* m = qav_element_list_member(words.code);
    return m ? m->table : QString();
}

}  // namespace

namespace {

const QString problem = QStringLiteral("Probléma");
const QString no_tables = QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a \n");
const QString empty_row = QStringLiteral("Üres sor");
const QString empty_row_text = QStringLiteral("Csak olyan adat módosítható/kiválasztható, amely korábban rögzítésre került.") + str_crlf
                               + QStringLiteral("Új rekord felvételét a lista fölötti gombbal lehet kezdeményezni.");
const QString null_row = QStringLiteral("Null rekord ...");
const QString null_row_text = QStringLiteral("Nincs meghatározva, hogy melyik rekord adatát kellene átadnom a szerkesztő ablaknak.")
                              + str_crlf + QStringLiteral("Most nem tudom folytatni.");

// A closure notice refers to elements of several kinds through one table, so its id_tipus column
// says nothing by itself. The tipus given here is compared with the row's own tipus, which keeps
// element 5 of one kind from being blocked by a notice about element 5 of another.
qav_element_reference notice(const char* tipus)
{
    return {QStringLiteral("hal_tajekoztatas_helyettes"), QStringLiteral("id_tipus"), QString::fromLatin1(tipus),
            QStringLiteral("A törölni kívánt rekord csatolva van tájékoztatásokhoz, ezért a kért műveletet nem lehet végrehajtani!")};
}

// The column here belongs to a table that points at one kind of element, so tipus stays empty and
// references_refuse counts by the id alone.
qav_element_reference named_by(const char* table, const char* column, const QString& message)
{
    return {QString::fromLatin1(table), QString::fromLatin1(column), QString(), message};
}

// The three helpers below fill a column in the order field, caption, visible, check box, category.
// A hidden column stays in the definition, so its value can still be carried with the row, as
// recordid is for the delete.
qav_element_column shown(const char* field, const QString& caption) { return {QString::fromLatin1(field), caption}; }
qav_element_column hidden(const char* field, const QString& caption) { return {QString::fromLatin1(field), caption, false}; }
// An empty only_in shows the column in every service category; otherwise qav_element_list_def
// shows it just where the header's hsztipkod equals it.
qav_element_column tick(const char* field, const QString& caption, const char* only_in = "")
{
    return {QString::fromLatin1(field), caption, true, true, QString::fromLatin1(only_in)};
}

// Builds the word sets one after another in a single work variable. The text pieces are later
// joined without separators, so the spaces at their ends are part of the sentence and must be kept
// when a text is changed.
QList<qav_element_words> make_lists()
{
    const auto irszam = shown("irszam", QStringLiteral("Ir.szám"));
    const auto varos = shown("varos", QStringLiteral("Település"));
    const auto varosresz = shown("varosresz", QStringLiteral("Településrész"));
    const auto uhsz = shown("uhsz", QStringLiteral("Utca, házszám"));
    const auto megye = shown("megyenev", QStringLiteral("Megye neve"));
    const auto regio = shown("regionev", QStringLiteral("Régió neve"));
    const auto akadmentes = tick("akadmentes", QStringLiteral("Akadály-\nmentesített"));
    const auto recordid = hidden("recordid", QStringLiteral("Record Id"));
    const auto posta_azon = hidden("hely_azon", QStringLiteral("Posta azonosító"));
    const auto felvetel = tick("felvetel", QStringLiteral("Felvétel"));
    QList<qav_element_words> lists;
    // What most lists share: a double click on the empty row is told as "Üres sor".
    qav_element_words base;
    base.empty_row_title = empty_row;
    base.empty_row_text = empty_row_text;

    // Each list starts again from base. Without that reset, references, children or flags set for
    // the previous list would carry over into the next one and change what its delete checks and
    // removes.
    qav_element_words w = base;
    w.code = QStringLiteral("7");
    w.caption = QStringLiteral("Csomagautomata-adatok megtekintése, karbantartása");
    w.select_caption = QStringLiteral("Csomagautomata kiválasztása");
    w.new_caption = QStringLiteral("Új csomagautomata");
    w.edit_form = QStringLiteral("qav_hal_csomagautomata_edit");
    // Leaves the category code out of the edit form's arguments; the call then starts with NewRec
    // or ModRec.
    w.edit_category_first = false;
    w.missing_tables = no_tables + QStringLiteral("hálózat csomagautomata és ahhoz szorosan csatlakozó tábla/táblák.");
    w.select_missing = QStringLiteral(" számára még nem került rögzítésre csomag automata telephely ");
    w.normal_missing = QStringLiteral(" csomagautomata kategóriában.");
    w.empty_row_text = QStringLiteral("Csak olyan adat módosítható/választható, amely korábban rögzítésre került.") + str_crlf
                       + QStringLiteral("Új rekord felvételét a lista fölötti gombbal lehet kezdeményezni.");
    w.delete_question = QStringLiteral("Biztosan törölni szeretnéd ezt az automatát a hálózatból?");
    w.references = {notice("hal_csomagautomata")};
    w.columns = {irszam, varos, varosresz, uhsz, akadmentes, megye, regio, hidden("id_cim", QStringLiteral("Cím Id")), recordid};
    // This set has to stay first in the list, because qav_hal_csomagautomata_words returns the
    // front element and does not look for code 7.
    lists << w;

    w = base;
    w.code = QStringLiteral("9");
    w.caption = QStringLiteral("Feldolgozópontok megtekintése, karbantartása");
    w.new_caption = QStringLiteral("Új  feldolgozópont");
    w.edit_form = QStringLiteral("qav_hal_feldolgozopont_edit");
    w.edit_category_first = false;
    w.missing_tables = no_tables + QStringLiteral("hálózat feldolgozopont és ahhoz szorosan csatlakozó tábla/táblák.");
    w.normal_missing = QStringLiteral(" feldolgozópont kategóriában.");
    w.delete_question = QStringLiteral("Biztosan törölni szeretnéd ezt a feldolgozó pontot a hálózatból?");
    // Nothing refers to a processing point, and no closure notice can name one.
    w.has_periods = false;
    // With has_periods off, the delete does not insist on the idokoz table. If the table is there,
    // c_del_element still clears the periods found under the address.
    w.columns = {irszam, varos, uhsz, megye, regio, recordid, hidden("id_cim", QStringLiteral("Cím Id")),
                 hidden("id_halozat", QStringLiteral("Hál. Id"))};
    lists << w;

    w = base;
    w.code = QStringLiteral("2");
    w.caption = QStringLiteral("Állandó postai szolgáltatóhelyek adatainak megtekintése, karbantartása");
    w.select_caption = QStringLiteral("Állandó telephely kiválasztása");
    w.new_caption = QStringLiteral("Új szolgáltatóhely");
    w.edit_form = QStringLiteral("qav_hal_allandohely_edit_v2");
    w.missing_tables = no_tables + QStringLiteral("hálózat állandó postai szolgáltató hely és ahhoz szorosan csatlakozó tábla/táblák.");
    w.select_missing = QStringLiteral(" számára még nem került rögzítésre állandó postai telephely ");
    w.normal_missing = QStringLiteral(" állandó postai szolgáltatóhely kategóriában.");
    w.delete_question = QStringLiteral("Biztosan törölni szeretnéd ezt az állandó helyet a hálózatból?");
    // Checked in this order at delete time, and the first entry with a matching row gives the
    // message the user sees. An entry also makes its table a condition of the delete: if
    // hal_tampont were missing, deleting a permanent place would be refused and not taken as
    // having no references.
    w.references = {
        notice("hal_allandohely"),
        named_by("hal_tampont", "id_allandohely",
                 QStringLiteral("A törölni kívánt rekord csatolva van támponthoz, ezért a kért műveletet nem lehet végrehajtani!")),
        named_by("hal_mobilposta", "id_allandohely",
                 QStringLiteral("A törölni kívánt rekord csatolva van mobil posta járathoz, ezért a kért műveletet nem lehet végrehajtani!")),
        named_by("hal_levelgyujto", "id_allandohely",
                 QStringLiteral("A törölni kívánt rekord csatolva van levélgyűjtő szekrényhez, ezért a kért műveletet nem lehet végrehajtani!")),
    };
    // Pairs of a table and the column in it that holds the element's id. These rows are deleted
    // together with the element, unlike the references above, which stop the delete. A missing
    // child table refuses the delete too.
    w.children = {{QStringLiteral("hal_allandohely_szolg"), QStringLiteral("id_halall")}};
    w.restores_open_postal = true;
    w.columns = {irszam, varos, uhsz, posta_azon, shown("hely_neve", QStringLiteral("Hely neve")), akadmentes, felvetel,
                 tick("kezbesites", QStringLiteral("Kézbesítés")), tick("postafiok", QStringLiteral("Postafiók")), recordid};
    lists << w;

    w = base;
    w.code = QStringLiteral("5");
    w.caption = QStringLiteral("Levélgyűjtő szekrények megtekintése, karbantartása");
    w.select_caption = QStringLiteral("Levélgyűjtő szekrény kiválasztása");
    w.new_caption = QStringLiteral("Új levélgyűjtő");
    w.edit_form = QStringLiteral("qav_hal_levelgyujto_edit_v2");
    w.missing_tables = no_tables + QStringLiteral("levélgyűjtő és ahhoz szorosan csatlakozó tábla/táblák.");
    w.select_missing = QStringLiteral(" számára még nem került rögzítésre levélgyűjtő szekrény ");
    w.normal_missing = QStringLiteral(" levélgyűjtő szekrény kategóriában.");
    w.missing_indent = QStringLiteral(" ");
    w.delete_question = QStringLiteral("Biztosan töröljem ezt a levélgyűjtőt a hálózatból?");
    w.references = {notice("hal_levelgyujto")};
    w.check_boxes_open = true;
    w.columns = {irszam, varos, varosresz, uhsz, akadmentes, shown("hely_neve", QStringLiteral("Posta neve")),
                 shown("megyenev", QStringLiteral("Megye")), shown("regionev", QStringLiteral("Régió")), posta_azon, recordid};
    lists << w;

    w = base;
    w.code = QStringLiteral("3");
    w.caption = QStringLiteral("Támpontok adatainak megtekintése, karbantartása");
    w.select_caption = QStringLiteral("Támpont kiválasztása");
    w.new_caption = QStringLiteral("Új támpont...");
    w.del_caption = QStringLiteral("Töröl...");
    w.edit_form = QStringLiteral("qav_hal_tampont_edit");
    w.missing_tables = no_tables + QStringLiteral("hálózat támpont és ahhoz szorosan csatlakozó tábla/táblák.");
    w.select_missing = QStringLiteral(" számára még nem került rögzítésre támpont ");
    w.normal_missing = QStringLiteral(" támpont kategóriában.");
    w.missing_indent = QStringLiteral(" ");
    w.delete_question = QStringLiteral("Biztosan törölni szeretnéd ezt a támpont helyet a hálózatból?");
    w.references = {notice("hal_tampont"),
                    named_by("hal_telepules", "id_tampont",
                             QStringLiteral("A törölni kívánt rekord csatolva van a szolgáltatási/ellátási területekhez, ezért a kért "
                                            "műveletet nem lehet végrehajtani!"))};
    // The outer-area rows belong to the base point and go with it, while a served area in
    // hal_telepules that names it blocks the delete.
    w.children = {{QStringLiteral("hal_tampont_kulter"), QStringLiteral("id_tampont")}};
    w.restores_open_postal = true;
    w.columns = {irszam,
                 varos,
                 uhsz,
                 posta_azon,
                 shown("hely_neve", QStringLiteral("Támpontot kiszolgáló\nkézbesítő posta")),
                 shown("jaratszam", QStringLiteral("Járatszám")),
                 shown("kiszolgcim", QStringLiteral("Kiszolg. cím db")),
                 megye,
                 regio,
                 recordid};
    lists << w;

    w = base;
    w.code = QStringLiteral("6");
    w.caption = QStringLiteral("Postai közreműködők megtekintése, karbantartása");
    w.new_caption = QStringLiteral("Új közreműködő");
    w.edit_form = QStringLiteral("qav_hal_kozremukodo_edit");
    w.missing_tables = no_tables + QStringLiteral("közreműködő hely és ahhoz szorosan csatlakozó tábla/táblák.");
    w.normal_missing = QStringLiteral(" közreműködő kategóriában.");
    w.missing_indent = QStringLiteral(" ");
    // Replaces the empty row text taken from base, so a double click on the empty row gives the
    // "Null rekord" message in this list.
    w.empty_row_title = null_row;
    w.empty_row_text = null_row_text;
    w.delete_question = QStringLiteral("Biztosan törölni szeretné ezt a közreműködő helyet a hálózatból?");
    // Nothing refers to a contributor; it has no periods.
    w.has_periods = false;
    w.children = {{QStringLiteral("hal_kozremukodo_szolg"), QStringLiteral("id_halkoz")}};
    w.restores_open_postal = true;
    // The kmtipus column is written out in full because it is plain text limited to one category:
    // it has no check box and is visible only when the header's hsztipkod is "1".
    w.columns = {irszam,
                 varos,
                 varosresz,
                 uhsz,
                 shown("kmcegnev", QStringLiteral("Közreműködő\ncég neve")),
                 {QStringLiteral("kmtipus"), QStringLiteral("Közreműködés\ntípusa"), true, false, QStringLiteral("1")},
                 felvetel,
                 tick("kezbesites", QStringLiteral("Kézbe-\nsítés")),
                 tick("szallitas", QStringLiteral("Szállítás")),
                 tick("gyujtes", QStringLiteral("Gyűjtés")),
                 tick("feldolgoza", QStringLiteral("Feldol-\ngozás")),
                 recordid};
    lists << w;

    w = base;
    w.code = QStringLiteral("A");
    w.caption = QStringLiteral("Ügyfélszolgálatok adatainak megtekintése, karbantartása");
    w.new_caption = QStringLiteral("Új ügyfélszolgálat");
    w.new_caption_cat3 = QStringLiteral("Új Központi ügyfélszolgálat");
    w.edit_form = QStringLiteral("qav_hal_ugyfelszolgalat_edit");
    // Used when qav_element_header_open is called with an empty category, so this list then opens
    // in category "3". That is also the category in which new_caption_cat3 replaces new_caption
    // and the last four check box columns appear.
    w.default_category = QStringLiteral("3");
    // Written out whole because no_tables ends with the article "a", while the word that follows
    // here begins with a vowel and takes "az".
    w.missing_tables = QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az \n"
                                      "ügyfélszolgálathoz szorosan csatlakozó tábla/táblák.");
    w.normal_missing = QStringLiteral(" ügyfélszolgálat kategóriában.");
    w.missing_indent = QStringLiteral(" ");
    w.empty_row_title = null_row;
    w.empty_row_text = null_row_text;
    w.delete_question = QStringLiteral("Biztosan törölni szeretné ezt az ügyfélszolgálati helyet a hálózatból?");
    // Nothing refers to a customer service, and no closure notice can name one.
    w.restores_open_postal = true;
    // The four columns marked "3" are defined in every category but hidden outside category "3".
    w.columns = {irszam,
                 varos,
                 uhsz,
                 shown("telefon", QStringLiteral("Telefon")),
                 shown("honlap", QStringLiteral("Honlap")),
                 akadmentes,
                 tick("futar", QStringLiteral("Futár"), "3"),
                 tick("expressz", QStringLiteral("Expressz"), "3"),
                 tick("ems", QStringLiteral("EMS"), "3"),
                 tick("egyeb", QStringLiteral("Egyéb"), "3"),
                 recordid};
    lists << w;
    return lists;
}

}  // namespace

const QList<qav_element_words>& qav_element_lists()
{
    // Built once, on the first call, and kept until the program ends, so references and pointers
    // into it stay valid. The building reads the text constants of this file, so it must not be
    // triggered from the static initialisation of another file, where those constants may not
    // exist yet.
    static const QList<qav_element_words> lists = make_lists();
    return lists;
}

const qav_element_words& qav_hal_mobilposta_words()
{
    // Kept apart from qav_element_lists, so a search by code does not find "4" and callers have to
    // ask for this set directly. It starts from an empty word set, not from base, which is why the
    // empty row texts are set here again.
    static const qav_element_words words = [] {
        qav_element_words w;
        w.empty_row_title = empty_row;
        w.empty_row_text = empty_row_text;
        w.code = QStringLiteral("4");
        w.caption = QStringLiteral("Mobil posták adatainak megtekintése, karbantartása");
        w.select_caption = QStringLiteral("Mobil posta járat kiválasztása");
        w.new_caption = QStringLiteral("Új járat...");
        w.del_caption = QStringLiteral("Töröl...");
        w.edit_form = QStringLiteral("qav_hal_mobilposta_edit");
        w.missing_tables = no_tables + QStringLiteral("mobil posta hálózat és ahhoz szorosan csatlakozó tábla/táblák.");
        w.select_missing = QStringLiteral(" számára még nem került rögzítésre mobil posta járat ");
        w.normal_missing = QStringLiteral(" mobil posta kategóriában.");
        // The category's name as stored.
        w.normal_question = [](const QString& cegnev, const QString& tipus) -> QString {
            // Replaces the common question built in qav_element_header_open. The type name is not
            // lowered here, whereas the common text lowers it.
            return QStringLiteral("Úgy tűnik, hogy a(z) ") + cegnev + str_crlf + QStringLiteral(" még nem rendelkezik hálózati bejegyzéssel ")
                   + tipus + QStringLiteral(" szolgáltatás területén ") + QStringLiteral(" mobil posta kategóriában.") + str_crlf
                   + QStringLiteral("Létrehozzam most ezt a bejegyzést az adatbázisban? ") + str_crlf
                   + QStringLiteral("  (Nem esetén kilépek az ablakból módosítás nélkül.)");
        };
        w.delete_question = QStringLiteral("Biztosan törölni szeretnéd ezt a mobil posta járatot a hálózatból?");
        w.references = {notice("hal_mobilposta")};
        // The general c_del_element follows a single id_cim on the element's row. A route has its
        // addresses on its stops, two for each, so it needs a delete of its own.
        w.delete_element = c_del_mobilposta;
        w.several_rows = true;
        w.restores_open_postal = true;
        w.columns = {shown("irszam", QStringLiteral("Ir.szám")),
                     shown("varos", QStringLiteral("Település")),
                     hidden("hely_azon", QStringLiteral("Posta azonosító")),
                     shown("hely_neve", QStringLiteral("Posta elnevezése")),
                     shown("jaratszam", QStringLiteral("Járatszám")),
                     {QStringLiteral("uhsz"), QStringLiteral("Tartózkodási cím"), true, false, QString(), QStringLiteral("Nincs megadva")},
                     shown("megyenev", QStringLiteral("Megye neve")),
                     shown("regionev", QStringLiteral("Régió neve")),
                     tick("felvetel", QStringLiteral("Felvétel")),
                     hidden("recordid", QStringLiteral("Record Id"))};
        return w;
    }();
    return words;
}

const qav_element_words* qav_element_words_of(const QString& code)
{
    // Returns a pointer into the static list, which the caller must not free. An unknown code
    // gives null, and so do codes without a set there, such as "4" or "8", so the result has to be
    // tested.
    for (const qav_element_words& w : qav_element_lists())
        if (w.code == code)
            return &w;
    return nullptr;
}

const qav_element_words& qav_hal_csomagautomata_words()
{
    return qav_element_lists().front();
}

// Works through the database file, the tables, the company, the category and the network row in
// that order, each step using what the one before found. An empty result means the list must not
// be opened; the user has by then been told why, or has answered no to creating the network entry.
std::optional<qav_element_header> qav_element_header_open(const shell::radiokornyezet& env, const shell::dolgozo& worker,
                                                          const qav_element_words& words, const QString& mode, int cegid,
                                                          const QString& category)
{
    const QString file = qav_dbc_file(env);
    std::optional<db::database> opened;
    // The existence test and the open share one message below: a file that is there but cannot be
    // opened is reported in the same words as a missing one.
    if (QFileInfo::exists(file))
        if (auto o = db::database::open(file, db::database::mode::existing))
            opened = *o;
    if (!opened) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!\nEzért most nem folytatom."),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return std::nullopt;
    }
    const db::database& db = *opened;
    // Stops at the first table that is missing. An empty name, which element_table gives for an
    // unknown kind, counts as missing too, so the queries below never run without an element
    // table. When the list has its own missing_tables text, that text is shown whichever table is
    // absent.
    for (const QString& t : {QStringLiteral("irszam"), QStringLiteral("megye"), QStringLiteral("regio"), QStringLiteral("orszag"),
                             QStringLiteral("halozat"), QStringLiteral("ceg"), QStringLiteral("halszolgtip"),
                             QStringLiteral("halelemtip"), element_table(words)})
        if (t.isEmpty() || !db.table_exists(t)) {
            // A list without its own words names the table, as a refresh does.
            const QString missing = words.missing_tables.isEmpty()
                                        ? QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az \n") + t
                                              + QStringLiteral(".dbf tábla")
                                        : words.missing_tables;
            ui::message(missing + QStringLiteral("\nEzért most nem folytatom."), ui::msg_warning, problem);
            return std::nullopt;
        }
    qav_element_header h;
    // A table that cannot be read is said as such: never taken for a missing row, least of
    // all for a missing network that would be made anew.
    const auto unreadable = [&](const QString& error) -> std::optional<qav_element_header> {
        ui::message(error + QStringLiteral("\nEzért most nem folytatom."), ui::msg_warning, problem);
        return std::nullopt;
    };
    // The result has two layers: a failed outer value is a read error, an empty inner one means
    // there is no such row, and the two are told differently below. An id below 1 skips the query
    // and counts as a company not found.
    const auto ceg = cegid < 1 ? result<std::optional<QVariantList>>(std::nullopt)
                               : db::read_first(db, QStringLiteral("SELECT cegid, cegnev FROM ceg WHERE cegid = ? LIMIT 1"), {cegid});
    if (!ceg)
        return unreadable(ceg.error());
    if (!*ceg) {
        ui::message(QStringLiteral("Nem találom a szolgáltatók között a(z) %1 azonosítójú céget!").arg(cegid) + str_crlf
                        + QStringLiteral("A 'Szolgáltató kijelölése' menüpontban válasszon ki egy létező céget."),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return std::nullopt;
    }
    h.cegid = (*ceg)->value(0).toInt();
    // Trailing spaces are cut because the name is joined into the middle of message texts.
    h.cegnev = text::rtrim_space((*ceg)->value(1).toString());
    // The comparison in the ORDER BY below is 0 for the matching row and 1 for the others, so the
    // match sorts first. With codes 1, 2, 3 stored in that order, "3" picks the third row, while
    // an unknown "9" makes all of them 1 and the lowest rowid wins. An empty result therefore
    // means an empty table.
    const QString code = category.isEmpty() ? words.default_category : category;
    // An unknown category: the table's first row.
    const auto tip = db::read_first(db, QStringLiteral("SELECT hsztipkod, tipus FROM halszolgtip ORDER BY hsztipkod <> ?, rowid LIMIT 1"), {code});
    if (!tip)
        return unreadable(tip.error());
    if (!*tip) {
        ui::message(QStringLiteral("Nem találom a(z) '%1' szolgáltatástípust!").arg(code), ui::msg_warning, QStringLiteral("Probléma"));
        return std::nullopt;
    }
    // Taken from the row found and not from the requested code, since the two differ after the
    // fallback. The network search, a newly created row and the column visibility all follow this
    // value.
    h.hsztipkod = (*tip)->value(0).toString();
    h.tipus = text::rtrim_space((*tip)->value(1).toString());

    // If several network rows share the same company, category and element kind, the one with the
    // lowest halozatid is used, so repeated openings land on the same row.
    const QString find = QStringLiteral("SELECT halozatid FROM halozat WHERE id_ceg = ? AND kod_hsztip = ? AND kod_heltip = ? ORDER BY halozatid LIMIT 1");
    const QVariantList key{h.cegid, h.hsztipkod, words.code};
    const auto network = db::read_first(db, find, key);
    if (!network)
        return unreadable(network.error());
    if (*network) {
        h.halozatid = (*network)->value(0).toInt();
        return h;
    }
    // A list opened for choosing has nothing to offer without a network row, so it ends here and
    // never creates one. The steps below are for the other modes.
    if (mode == qav_mode_select) {
        ui::message(h.cegnev + words.select_missing + h.tipus.toLower()
                        + QStringLiteral(" szolgáltatás területén, ezért választási lehetőség sincs."),
                    ui::msg_info, informacio);
        return std::nullopt;
    }
    const QString question = words.normal_question
                                 ? words.normal_question(h.cegnev, h.tipus)
                                 : QStringLiteral("Úgy tűnik, hogy a(z) ") + h.cegnev + str_crlf + words.missing_indent
                                       + QStringLiteral("még nem rendelkezik hálózati bejegyzéssel ") + h.tipus.toLower()
                                       + QStringLiteral(" szolgáltatás területén ") + words.normal_missing + str_crlf
                                       + QStringLiteral("Létrehozzam most ezt a bejegyzést az adatbázisban? ") + str_crlf
                                       + QStringLiteral("  (Nem esetén kilépek az ablakból módosítás nélkül.)");
    // The question comes before the rights check, so a worker without the right may answer yes and
    // still be turned away by the next step. Both are skipped when header_made_silently is set.
    if (!words.header_made_silently && ui::message(question, ui::msg_question, informacio) != ui::id_yes)
        return std::nullopt;
    if (!words.header_made_silently && !worker.may_modify()) {
        ui::message(rights_text, ui::msg_warning, QStringLiteral("Bocsi"));
        return std::nullopt;
    }
    const db::table_def* def = qav_table_def(QStringLiteral("halozat"));
    db::transaction tx(db);
    // A missing table definition is turned into a failed result, so it takes the same rollback and
    // message path as a failed insert.
    auto made = def ? db.insert(*def, {{QStringLiteral("id_ceg"), h.cegid}, {QStringLiteral("kod_hsztip"), h.hsztipkod},
                                       {QStringLiteral("kod_heltip"), words.code}})
                    : result<qint64>::failure(QStringLiteral("halozat"));
    if (!made || !tx.commit()) {
        // There are three cases: the insert failed and carries its own error, the insert went
        // through but the commit failed and the transaction has the error, or there was no table
        // definition and no reason is added to the message.
        const QString why = def && !made ? made.error() : def ? tx.error() : QString();  // read before the rollback
        tx.rollback();
        ui::message(QStringLiteral("Sikertelen mentési kisérlet a halozat.dbf táblában!  Kilépek.")
                        + (why.isEmpty() ? QString() : str_crlf + why),
                    ui::msg_warning, QStringLiteral("Gond"));
        return std::nullopt;
    }
    // The id returned by the insert becomes the header's halozatid, so the caller gets the same
    // kind of header whether the row was found or has just been made.
    h.halozatid = int(*made);
    return h;
}

qav_list_def qav_element_list_def(const qav_element_words& words, const qav_element_header& header)
{
    qav_list_def d;
    const qav_element_member* m = qav_element_list_member(words.code);
    d.window_name = m ? m->list_window : QString();
    d.caption = words.caption;
    d.select_caption = words.select_caption;
    d.min_width = 900;
    d.min_height = 475;
    // For a code that has no list member the window name stays empty and no query is filled in;
    // the rest of the definition is still built from the words.
    if (m)
        qav_element_query_def(*m, d);
    d.initial_key = {{QStringLiteral("irszam"), 0}};
    // Both conditions must hold for a column to show. The "Futár" column, limited to "3", is
    // visible under a header with hsztipkod "3" and hidden under "1"; a column defined as hidden
    // stays hidden in both.
    for (const qav_element_column& c : words.columns)
        d.columns << qav_list_column{c.field, c.caption, c.visible && (c.only_in.isEmpty() || c.only_in == header.hsztipkod),
                                     c.check_box, c.empty_text};
    d.edit_form = words.edit_form;
    // Header and flag are captured by value, because the callback outlives this call. For category
    // "3" and network 12 with the flag set, a new record gives ("3", "NewRec", 12) and row 40
    // gives ("3", "ModRec", 40). The number after NewRec is the network's id, after ModRec the
    // record's own, so the edit form must read the word before it.
    d.edit_call = [header, first = words.edit_category_first](bool new_record, const QVariant& id) {
        QVariantList call;
        if (first)
            call << header.hsztipkod;
        if (new_record)
            call << QStringLiteral("NewRec") << header.halozatid;
        else
            call << QStringLiteral("ModRec") << id.toInt();
        return call;
    };
    d.empty_row_title = words.empty_row_title;
    d.empty_row_text = words.empty_row_text;
    d.check_boxes_open = words.check_boxes_open;
    d.refresh = qav_refresh::rebuild;
    d.open_way = qav_open_way::query_only;
    d.raises_wizard_flag = true;
    d.restores_open_postal = words.restores_open_postal;
    d.new_caption = header.hsztipkod == u"3" && !words.new_caption_cat3.isEmpty() ? words.new_caption_cat3 : words.new_caption;
    d.del_caption = words.del_caption;
    // The words are copied into the callback for the same reason. True is returned only when the
    // delete function gives 1 or more; its negative codes all become false here, and the user has
    // been told the reason inside that function.
    d.delete_row = [words](qav_list& list, const QVariantMap& row) {
        if (ui::message(words.delete_question, ui::msg_question, QStringLiteral("Figyelem")) != ui::id_yes)
            return false;
        const auto del = words.delete_element ? words.delete_element : c_del_element;
        return del(list.env().dir_path(list.env().qav_dir_data), words, row.value(QStringLiteral("recordid")).toInt()) >= 1;
    };
    d.whole_record_rows = words.several_rows;
    d.delete_header = [words, header](qav_list& list) {
        if (ui::message(QStringLiteral("Megerősíti, hogy törölni szeretné a jelengi szolgáltatás típust a cég hálózati elemei közül?"),
                        ui::msg_question, QStringLiteral("Megerősítés"))
            != ui::id_yes)
            return false;
        // Works on the halozatid the definition was built with, so after a switch to another
        // network a new definition is needed.
        return c_del_halozat(list.env().dir_path(list.env().qav_dir_data), words, header.halozatid) >= 1;
    };
    return d;
}

namespace {

// The kinds of rows that name the element, in order; the first found refuses the delete
// (told): -4, or -3 when they cannot be read; 0 when none names it.
int references_refuse(const db::database& db, const qav_element_words& words, int id)
{
    for (const qav_element_reference& r : words.references) {
        // Stays empty when the table is not there, which keeps "could not be checked" apart from a
        // count of 0. The first refuses the delete, the second lets the next reference be looked
        // at.
        std::optional<int> n;
        if (db.table_exists(r.table)) {
            // Table and column names cannot be bound, so they are quoted into the text; the id and
            // the type go in as parameters.
            QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(db::quote_identifier(r.table), db::quote_identifier(r.column));
            QVariantList binds{id};
            if (!r.tipus.isEmpty()) {
                // The stored type may carry padding, so it is trimmed before the comparison; the
                // second bound value must follow the id to match the order of the question marks.
                sql += QStringLiteral(" AND trim(tipus) = ?");
                binds << r.tipus;
            }
            const auto count = db::read_value(db, sql, binds, 0);
            if (!count) {
                ui::message(QStringLiteral("Nem tudom ellenőrizni, hogy a törlendő rekord kapcsolatban áll-e más táblával, ezért nem töröltem:")
                                + str_crlf + count.error(),
                            ui::msg_warning, problem);
                return -3;
            }
            n = count->toInt();
        }
        if (!n) {
            ui::status(QStringLiteral("Sikertelen tábla nyitás miatt nem tudom ellenőrizni, hogy a törlendő rekord kapcsolatban áll-e más táblával!")
                           + str_crlf + qav_unreadable_tables(db, {r.table}),
                       2000, true);
            return -3;
        }
        if (*n > 0) {
            ui::message(r.message, ui::msg_info, QStringLiteral("Adatbázis integritás védelem"));
            return -4;
        }
    }
    return 0;
}

// Commits the delete when every step went (`ok`): 1; otherwise, or when the commit fails,
// nothing is deleted and `what` is told with the reason (`why`, or the engine's): -5.
int commit_delete(db::transaction& tx, const db::database& db, bool ok, const QString& why,
                  const QString& what = QStringLiteral("A törlés nem sikerült, az adatbázisból semmi sem törlődött."))
{
    // The commit is tried only when all steps went through. A failed commit falls through to the
    // rollback, so both kinds of failure end with the same message and -5.
    if (ok && tx.commit())
        return 1;
    tx.rollback();
    ui::message(what + str_crlf + (ok ? db.last_error() : why), ui::msg_warning, QStringLiteral("Törlési hiba"));
    return -5;
}

}  // namespace

// Returns 1 when the element is gone, -2 when the database did not open, -3 when a table is
// missing or a reference cannot be checked, -4 when something still refers to the element, and -5
// when the delete was rolled back. Statement errors before the transaction return what
// qav_tables_not_opened gives.
int c_del_element(const QString& data_dir, const qav_element_words& words, int id)
{
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    const QString table = element_table(words);
    if (table.isEmpty())
        return qav_tables_not_opened(QStringLiteral("A(z) „%1” elemtípushoz nem tartozik tábla.").arg(words.code));
    QStringList needed{table, QStringLiteral("cim")};
    if (words.has_periods)
        needed << QStringLiteral("idokoz");
    for (const auto& [child, column] : words.children)
        needed << child;
    // All tables are checked before anything is deleted, so a missing child table is found here
    // and not halfway through the steps.
    if (!qav_tables_there(db, needed))
        return -3;
    if (const int named = references_refuse(db, words, id); named < 0)
        return named;
    const QString el_sql = QStringLiteral("SELECT id_cim FROM %1 WHERE id = ?").arg(db::quote_identifier(table));
    auto el = db.exec(el_sql, {id});
    if (!el)
        return qav_tables_not_opened(db::statement_error(db, el_sql, el.error()));
    // No such element counts as done, which lets the list treat a row already removed elsewhere as
    // deleted. Its child rows are not touched in that case.
    if (!el->next())
        return 1;
    // Read now because the address id is stored only on the element's row, which the last step
    // deletes.
    const QVariant cim = el->value(0);
    // An address goes with its periods, as in every cascade: a type that keeps none of its
    // own may still find some under its address, and they would name an address that is gone.
    const bool periods = words.has_periods || db.table_exists(QStringLiteral("idokoz"));
    // The periods, the address, the child rows and the element go together or not at all.
    db::transaction tx(db);
    // The subselect looks the address up in cim, so the periods must go before the address;
    // afterwards it would find nothing and leave them behind. The plain SELECT 1 does no work and
    // just gives step a successful start for the chain below.
    result<QSqlQuery> step = periods
                                 ? db.exec(QStringLiteral("DELETE FROM idokoz WHERE id_cim = (SELECT cimid FROM cim WHERE cimid = ?)"), {cim})
                                 : db.exec(QStringLiteral("SELECT 1"));
    // From here on each statement runs only if the one before succeeded, so step keeps the first
    // error for commit_delete to show.
    if (step)
        step = db.exec(QStringLiteral("DELETE FROM cim WHERE cimid = ?"), {cim});
    for (const auto& [child, column] : words.children)
        if (step)
            step = db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(db::quote_identifier(child), db::quote_identifier(column)), {id});
    // The element goes last, after the rows that hang on it.
    if (step)
        step = db.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(db::quote_identifier(table)), {id});
    return commit_delete(tx, db, bool(step), step ? QString() : step.error());
}

// Uses the same return codes as c_del_element but takes only the references from the words; the
// tables are fixed here. A route id that does not exist deletes nothing and still ends in 1.
int c_del_mobilposta(const QString& data_dir, const qav_element_words& words, int id)
{
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    if (!qav_tables_there(db, {QStringLiteral("hal_mobilposta"), QStringLiteral("hal_mobilposta_tartozkodas"), QStringLiteral("cim"),
                               QStringLiteral("idokoz")}))
        return -3;
    if (const int named = references_refuse(db, words, id); named < 0)
        return named;
    // The column order matters below: value 0 is the stop's id, 1 the settlement address, 2 the
    // stay address. The stops are read in full before the first delete, so the loop does not
    // depend on rows it is removing.
    const QString stops_sql = QStringLiteral("SELECT id, id_cim_tel, id_cim_tar FROM hal_mobilposta_tartozkodas WHERE id_mobilposta = ? "
                                             "ORDER BY id");
    const auto stops = db::read_all(db, stops_sql, {id});
    if (!stops) {
        ui::message(QStringLiteral("A járat települései nem olvashatók, ezért nem töröltem semmit.") + str_crlf + stops.error(),
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -3;
    }
    // Every stop with its stay and settlement addresses and their windows, then the route:
    // together or not at all.
    db::transaction tx(db);
    // Empty means that nothing has failed so far. It serves both as the stop sign for run and as
    // the reason shown to the user.
    QString failed;
    const auto run = [&](const QString& sql, const QVariant& v) {
        // After the first failure the remaining calls do nothing, so the loops need no checks of
        // their own and the first error is not overwritten.
        if (!failed.isEmpty())
            return;
        if (auto r = db.exec(sql, {v}); !r)
            failed = db::statement_error(db, sql, r.error());
    };
    for (const QVariantList& stop : *stops) {
        // A stop may lack one of its addresses; null or 0 converts to 0 and is skipped. A stop
        // with id_cim_tar 31 and id_cim_tel 0 thus loses address 31 with its periods and nothing
        // else before its own row goes.
        for (const QVariant& cim : {stop.value(2), stop.value(1)})
            if (cim.toInt() > 0) {
                run(QStringLiteral("DELETE FROM idokoz WHERE id_cim = ?"), cim);
                run(QStringLiteral("DELETE FROM cim WHERE cimid = ?"), cim);
            }
        run(QStringLiteral("DELETE FROM hal_mobilposta_tartozkodas WHERE id = ?"), stop.value(0));
    }
    run(QStringLiteral("DELETE FROM hal_mobilposta WHERE id = ?"), id);
    return commit_delete(tx, db, failed.isEmpty(), failed);
}

// Removes a network entry only when it is empty. It does not cascade to the elements: even one
// remaining row gives -4 and leaves everything as it was.
int c_del_halozat(const QString& data_dir, const qav_element_words& words, int halozatid)
{
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    const QString table = element_table(words);
    if (table.isEmpty())
        return qav_tables_not_opened(QStringLiteral("A(z) „%1” elemtípushoz nem tartozik tábla.").arg(words.code));
    // The element table is required as well, since without it the count below could not show that
    // the entry is empty.
    if (!qav_tables_there(db, {table, QStringLiteral("halozat")}))
        return -3;
    const QString n_sql = QStringLiteral("SELECT count(*) FROM %1 WHERE id_halozat = ?").arg(db::quote_identifier(table));
    auto n = db.exec(n_sql, {halozatid});
    if (!n)
        return qav_tables_not_opened(db::statement_error(db, n_sql, n.error()));
    // A count returns one row even for an empty table, so having no row here is treated as a read
    // error and not as zero elements.
    if (!n->next())
        return qav_tables_not_opened(db::statement_error(db, n_sql, n->lastError().text()));
    if (n->value(0).toInt() > 0) {
        ui::message(QStringLiteral("A hálózati bejegyzéshez még %1 elem tartozik, ezért nem törölhető.").arg(n->value(0).toInt()),
                    ui::msg_info, QStringLiteral("Adatbázis integritás védelem"));
        return -4;
    }
    db::transaction tx(db);
    auto gone = db.exec(QStringLiteral("DELETE FROM halozat WHERE halozatid = ?"), {halozatid});
    // Passes its own failure text, because the default one speaks of a delete made up of several
    // steps. An entry that no longer exists matches no row and still ends in 1.
    return commit_delete(tx, db, bool(gone), gone ? QString() : gone.error(), QStringLiteral("A hálózati bejegyzés törlése nem sikerült."));
}

}  // namespace qaltin::postal
