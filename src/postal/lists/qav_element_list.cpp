#include "postal/lists/qav_element_list.h"

#include "platform/text/text.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"

#include "shell/app_context.h"
#include "shell/qev_lifecycle.h"

#include "platform/message.h"

#include <QFileInfo>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString informacio = QStringLiteral("Információ");
const QString rights_text = QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!");
const QString open_failed = QStringLiteral("Sikertelen tábla nyitás miatt nem történt törlés!");

QString element_table(const qav_element_words& words)
{
    // The served areas have no element list query of their own kind.
    if (words.code == u"1" || words.code == u"B")
        return QStringLiteral("hal_telepules");
    const qav_element_member* m = qav_element_member_of(words.code);
    return m ? m->table : QString();
}

}  // namespace

const qav_element_words& qav_hal_csomagautomata_words()
{
    static const qav_element_words words{
        QStringLiteral("7"),
        QStringLiteral("Csomagautomata-adatok megtekintése, karbantartása"),
        QStringLiteral("Csomagautomata kiválasztása"),
        QStringLiteral("Új csomagautomata"),
        QStringLiteral("qav_hal_csomagautomata_edit"),
        QStringLiteral(" számára még nem került rögzítésre csomag automata telephely "),
        QStringLiteral(" csomagautomata kategóriában."),
        QStringLiteral("Biztosan törölni szeretnéd ezt az automatát a hálózatból?"),
        QStringLiteral("hal_csomagautomata"),
        {{QStringLiteral("irszam"), QStringLiteral("Ir.szám"), true},
         {QStringLiteral("varos"), QStringLiteral("Település"), true},
         {QStringLiteral("varosresz"), QStringLiteral("Településrész"), true},
         {QStringLiteral("uhsz"), QStringLiteral("Utca, házszám"), true},
         {QStringLiteral("akadmentes"), QStringLiteral("Akadály-\nmentesített"), true},
         {QStringLiteral("megyenev"), QStringLiteral("Megye neve"), true},
         {QStringLiteral("regionev"), QStringLiteral("Régió neve"), true},
         {QStringLiteral("id_cim"), QStringLiteral("Cím Id"), false},
         {QStringLiteral("recordid"), QStringLiteral("Record Id"), false}},
        {},
    };
    return words;
}

std::optional<qav_element_header> qav_element_header_open(const shell::radiokornyezet& env, const shell::dolgozo& worker,
                                                          const qav_element_words& words, const QString& mode, int cegid,
                                                          const QString& category)
{
    const QString file = qav_dbc_file(env);
    std::optional<db::database> opened;
    if (QFileInfo::exists(file))
        if (auto o = db::database::open(file, db::database::mode::existing))
            opened = *o;
    if (!opened) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!\nEzért most nem folytatom."),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return std::nullopt;
    }
    const db::database& db = *opened;
    qav_element_header h;
    auto ceg = db.exec(QStringLiteral("SELECT cegid, cegnev FROM ceg WHERE cegid = ?"), {cegid});
    if (cegid < 1 || !ceg || !ceg->next()) {
        ui::message(QStringLiteral("Nem találom a szolgáltatók között a(z) %1 azonosítójú céget!").arg(cegid) + str_crlf
                        + QStringLiteral("A 'Szolgáltató kijelölése' menüpontban válasszon ki egy létező céget."),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return std::nullopt;
    }
    h.cegid = ceg->value(0).toInt();
    h.cegnev = text::rtrim_space(ceg->value(1).toString());
    const QString code = category.isEmpty() ? QStringLiteral("1") : category;
    // An unknown category: the table's first row.
    auto tip = db.exec(QStringLiteral("SELECT hsztipkod, tipus FROM halszolgtip ORDER BY hsztipkod <> ?, rowid LIMIT 1"), {code});
    if (!tip || !tip->next()) {
        ui::message(QStringLiteral("Nem találom a(z) '%1' szolgáltatástípust!").arg(code), ui::msg_warning, QStringLiteral("Probléma"));
        return std::nullopt;
    }
    h.hsztipkod = tip->value(0).toString();
    h.tipus = text::rtrim_space(tip->value(1).toString());

    const QString find = QStringLiteral("SELECT halozatid FROM halozat WHERE id_ceg = ? AND kod_hsztip = ? AND kod_heltip = ? ORDER BY halozatid LIMIT 1");
    const QVariantList key{h.cegid, h.hsztipkod, words.code};
    if (auto q = db.exec(find, key); q && q->next()) {
        h.halozatid = q->value(0).toInt();
        return h;
    }
    if (mode == qav_mode_select) {
        ui::message(h.cegnev + words.select_missing + h.tipus.toLower()
                        + QStringLiteral(" szolgáltatás területén, ezért választási lehetőség sincs."),
                    ui::msg_info, informacio);
        return std::nullopt;
    }
    const QString question = words.normal_question
                                 ? words.normal_question(h.cegnev, h.tipus)
                                 : QStringLiteral("Úgy tűnik, hogy a(z) ") + h.cegnev + str_crlf
                                       + QStringLiteral("   még nem rendelkezik hálózati bejegyzéssel ") + h.tipus.toLower()
                                       + QStringLiteral(" szolgáltatás területén ") + words.normal_missing + str_crlf
                                       + QStringLiteral("Létrehozzam most ezt a bejegyzést az adatbázisban? ") + str_crlf
                                       + QStringLiteral("  (Nem esetén kilépek az ablakból módosítás nélkül.)");
    if (ui::message(question, ui::msg_question, informacio)
        != ui::id_yes)
        return std::nullopt;
    if (!worker.may_modify()) {
        ui::message(rights_text, ui::msg_warning, QStringLiteral("Bocsi"));
        return std::nullopt;
    }
    const db::table_def* def = qav_table_def(QStringLiteral("halozat"));
    db::transaction tx(db);
    auto made = def ? db.insert(*def, {{QStringLiteral("id_ceg"), h.cegid}, {QStringLiteral("kod_hsztip"), h.hsztipkod},
                                       {QStringLiteral("kod_heltip"), words.code}})
                    : result<qint64>::failure(QStringLiteral("halozat"));
    if (!made || !tx.commit()) {
        tx.rollback();
        ui::message(QStringLiteral("Sikertelen mentési kisérlet a halozat.dbf táblában!  Kilépek."), ui::msg_warning,
                    QStringLiteral("Gond"));
        return std::nullopt;
    }
    h.halozatid = int(*made);
    return h;
}

qav_list_def qav_element_list_def(const qav_element_words& words, const qav_element_header& header)
{
    qav_list_def d;
    const qav_element_member* m = qav_element_member_of(words.code);
    d.window_name = m ? m->list_window : QString();
    d.caption = words.caption;
    d.select_caption = words.select_caption;
    d.min_width = 900;
    d.min_height = 475;
    if (m)
        qav_element_query_def(*m, d);
    d.initial_key = {{QStringLiteral("irszam"), 0}};
    d.columns = words.columns;
    d.edit_form = words.edit_form;
    d.edit_call = [halozatid = header.halozatid](bool new_record, const QVariant& id) -> QVariantList {
        if (new_record)
            return {QStringLiteral("NewRec"), halozatid};
        if (id.toInt() < 1) {
            ui::message(QStringLiteral("Csak olyan adat módosítható/választható, amely korábban rögzítésre került.") + str_crlf
                            + QStringLiteral("Új rekord felvételét a lista fölötti gombbal lehet kezdeményezni."),
                        ui::msg_info, QStringLiteral("Üres sor"));
            return {};
        }
        return {QStringLiteral("ModRec"), id.toInt()};
    };
    d.refresh = qav_refresh::rebuild;
    d.open_way = qav_open_way::query_only;
    d.raises_wizard_flag = true;
    d.new_caption = words.new_caption;
    d.delete_row = [words](qav_list& list, const QVariantMap& row) {
        if (ui::message(words.delete_question, ui::msg_question, QStringLiteral("Figyelem")) != ui::id_yes)
            return false;
        return c_del_element(list.env().dir_path(list.env().qav_dir_data), words, row.value(QStringLiteral("recordid")).toInt()) >= 1;
    };
    d.delete_header = [words, header](qav_list& list) {
        if (ui::message(QStringLiteral("Megerősíti, hogy törölni szeretné a jelengi szolgáltatás típust a cég hálózati elemei közül?"),
                        ui::msg_question, QStringLiteral("Megerősítés"))
            != ui::id_yes)
            return false;
        return c_del_halozat(list.env().dir_path(list.env().qav_dir_data), words, header.halozatid) >= 1;
    };
    return d;
}

int c_del_element(const QString& data_dir, const qav_element_words& words, int id)
{
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    const QString table = element_table(words);
    if (table.isEmpty() || !db.table_exists(table) || !db.table_exists(QStringLiteral("cim"))
        || !db.table_exists(QStringLiteral("idokoz"))) {
        ui::status(open_failed, 2000, true);
        return -3;
    }
    if (!db.table_exists(QStringLiteral("hal_tajekoztatas_helyettes"))) {
        ui::status(QStringLiteral("Sikertelen tábla nyitás miatt nem tudom ellenőrizni, hogy a törlendő rekord kapcsolatban áll-e más táblával!"),
                   2000, true);
        return -3;
    }
    auto n = db.exec(QStringLiteral("SELECT count(*) FROM hal_tajekoztatas_helyettes WHERE trim(tipus) = ? AND id_tipus = ?"),
                     {words.notice_tipus, id});
    if (!n || !n->next()) {
        ui::status(open_failed, 2000, true);
        return -3;
    }
    if (n->value(0).toInt() > 0) {
        ui::message(QStringLiteral("A törölni kívánt rekord csatolva van tájékoztatásokhoz, ezért a kért műveletet nem lehet végrehajtani!"),
                    ui::msg_info, QStringLiteral("Adatbázis integritás védelem"));
        return -4;
    }
    auto el = db.exec(QStringLiteral("SELECT id_cim FROM %1 WHERE id = ?").arg(db::quote_identifier(table)), {id});
    if (!el) {
        ui::status(open_failed, 2000, true);
        return -3;
    }
    if (!el->next())
        return 1;
    const QVariant cim = el->value(0);
    // The periods, the address and the element go together or not at all.
    db::transaction tx(db);
    auto periods = db.exec(QStringLiteral("DELETE FROM idokoz WHERE id_cim = (SELECT cimid FROM cim WHERE cimid = ?)"), {cim});
    auto address = periods ? db.exec(QStringLiteral("DELETE FROM cim WHERE cimid = ?"), {cim}) : periods;
    auto element = address ? db.exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(db::quote_identifier(table)), {id}) : address;
    if (!element || !tx.commit()) {
        tx.rollback();
        ui::message(QStringLiteral("A törlés nem sikerült, az adatbázisból semmi sem törlődött.") + str_crlf
                        + (!element ? element.error() : db.last_error()),
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -5;
    }
    return 1;
}

int c_del_halozat(const QString& data_dir, const qav_element_words& words, int halozatid)
{
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    const QString table = element_table(words);
    if (table.isEmpty() || !db.table_exists(table) || !db.table_exists(QStringLiteral("halozat"))) {
        ui::status(open_failed, 2000, true);
        return -3;
    }
    auto n = db.exec(QStringLiteral("SELECT count(*) FROM %1 WHERE id_halozat = ?").arg(db::quote_identifier(table)), {halozatid});
    if (!n || !n->next()) {
        ui::status(open_failed, 2000, true);
        return -3;
    }
    if (n->value(0).toInt() > 0) {
        ui::message(QStringLiteral("A hálózati bejegyzéshez még %1 elem tartozik, ezért nem törölhető.").arg(n->value(0).toInt()),
                    ui::msg_info, QStringLiteral("Adatbázis integritás védelem"));
        return -4;
    }
    db::transaction tx(db);
    auto gone = db.exec(QStringLiteral("DELETE FROM halozat WHERE halozatid = ?"), {halozatid});
    if (!gone || !tx.commit()) {
        tx.rollback();
        ui::message(QStringLiteral("A hálózati bejegyzés törlése nem sikerült.") + str_crlf + (!gone ? gone.error() : db.last_error()),
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -5;
    }
    return 1;
}

}  // namespace qaltin::postal
