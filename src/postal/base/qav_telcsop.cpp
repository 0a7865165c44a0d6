#include "postal/base/qav_telcsop.h"

#include "platform/text/text.h"

#include "postal/base/qav_cascades.h"
#include "postal/base/qav_database.h"
#include "postal/base/qav_members.h"

#include "shell/app_context.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QFileInfo>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString gond = QStringLiteral("Gond");
const QString problema = QStringLiteral("Probléma");
const QString folytatas = QStringLiteral("Ezért most nem folytatom.");
const QString rights_text = QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!");

// The postal database of the environment on a connection of the caller's own, when its file
// and the named tables are there.
std::optional<db::database> open_postal(const shell::radiokornyezet& env, const QStringList& tables)
{
    const QString file = qav_dbc_file(env);
    if (!QFileInfo::exists(file))
        return std::nullopt;
    auto db = db::database::open(file, db::database::mode::existing);
    if (!db)
        return std::nullopt;
    for (const QString& t : tables)
        if (!db->table_exists(t))
            return std::nullopt;
    return *db;
}

const db::table_def* table_of(const char* name)
{
    return qav_table_def(QString::fromLatin1(name));
}

// A row through the catalogue's field rules; its key.
result<qint64> put(const db::database& db, const char* table, const QVariantMap& values)
{
    const db::table_def* def = table_of(table);
    if (!def)
        return result<qint64>::failure(QStringLiteral("Ismeretlen tábla: ") + QString::fromLatin1(table));
    return db.insert(*def, values);
}

bool may_modify(const shell::dolgozo& worker)
{
    if (worker.may_modify())
        return true;
    ui::message(rights_text, ui::msg_warning, QStringLiteral("Bocsi"));
    return false;
}

}  // namespace

// --- the list

qav_list_def qav_telcsopdef_list_def()
{
    qav_list_def d;
    d.window_name = QStringLiteral("qav_telcsopdef_list");
    d.caption = QStringLiteral("Definiált településcsoportok megtekintése, karbantartása");
    d.min_width = 630;
    d.min_height = 475;
    d.work_table = QStringLiteral("ew_telcsopdeflist");
    d.structure = QStringLiteral(R"(table ew_telcsopdeflist
  telcsopnev C 100
  recordid I
)");
    d.id_field = QStringLiteral("recordid");
    d.select = QStringLiteral("SELECT t.telcsopnev, t.telcsopid FROM qav.telcsop t");
    d.where = QStringLiteral("t.id_ceg = ?");
    d.order_by = QStringLiteral("t.telcsopnev, t.rowid");
    d.id_column = QStringLiteral("t.telcsopid");
    d.initial_key = {{QStringLiteral("telcsopnev"), 0}};
    d.columns = {{QStringLiteral("telcsopnev"), QStringLiteral("Településcsoport megnevzése"), true},
                 {QStringLiteral("recordid"), QStringLiteral("Record ID"), false}};
    d.edit_form = QStringLiteral("qav_telcsopdef_edit");
    d.refresh = qav_refresh::rebuild;
    d.open_way = qav_open_way::registered;
    d.raises_wizard_flag = true;
    d.new_caption = QStringLiteral("Új csoport...");
    d.del_caption = QStringLiteral("Töröl...");
    d.delete_row = [](qav_list& list, const QVariantMap& row) {
        if (ui::message(QStringLiteral("Biztosan törölni kívánja '")
                            + row.value(QStringLiteral("telcsopnev")).toString().trimmed()
                            + QStringLiteral("' elnevezésű csoportot az adatbázisból?"),
                        ui::msg_question, QStringLiteral("Figyelem"))
            != ui::id_yes)
            return false;
        return c_del_telcsopdef(list.env().dir_path(list.env().qav_dir_data),
                                row.value(QStringLiteral("recordid")).toInt())
               >= 1;
    };
    return d;
}

std::optional<QString> qav_telcsopdef_provider(const shell::radiokornyezet& env, int cegid)
{
    if (auto db = open_postal(env, {QStringLiteral("ceg")})) {
        auto q = db->exec(QStringLiteral("SELECT cegnev FROM ceg WHERE cegid = ?"), {cegid});
        if (q && q->next())
            return text::rtrim_space(q->value(0).toString());
    }
    ui::message(QStringLiteral("Nem találom a szolgáltatók között a(z) %1 azonosítójú céget!").arg(cegid) + str_crlf
                    + QStringLiteral("A 'Szolgáltató kijelölése' menüpontban válasszon ki egy létező céget."),
                ui::msg_warning, problema);
    return std::nullopt;
}

int q_qav_telcsopdef_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid)
{
    qav_list list(qav_telcsopdef_list_def(), env, worker);
    list.binds() << std::max(cegid, 0);
    const int r = list.database_open() < 0 ? -1 : list.row_count();
    list.closewindow(false);
    return r;
}

// --- deleting a group

int c_del_telcsopdef(const QString& data_dir, int telcsopid)
{
    if (telcsopid < 1) {
        ui::status(QStringLiteral("Nem adta meg a hívó a törlendő csoport egyedi azonosítóját!"), 2000, true);
        return -1;
    }
    const auto opened = qav_open_for_delete(data_dir);
    if (!opened)
        return -2;
    const db::database& db = *opened;
    for (const char* t : {"hal_telepules", "telcsop", "telcsop_irszam"})
        if (!db.table_exists(QString::fromLatin1(t))) {
            ui::status(QStringLiteral("Sikertelen tábla nyitás miatt nem történt törlés!"), 2000, true);
            return -3;
        }
    auto n = db.exec(QStringLiteral("SELECT count(*) FROM hal_telepules WHERE id_telcsop = ?"), {telcsopid});
    if (!n || !n->next()) {
        ui::status(QStringLiteral("Sikertelen tábla nyitás miatt nem történt törlés!"), 2000, true);
        return -3;
    }
    if (n->value(0).toInt() > 0) {
        QStringList ids;
        auto q = db.exec(QStringLiteral("SELECT id FROM hal_telepules WHERE id_telcsop = ? ORDER BY id LIMIT 10"), {telcsopid});
        while (q && q->next())
            ids << q->value(0).toString();
        QString text = QStringLiteral("A törlésre kijelölt csoport ")
                       + (ids.size() <= 9 ? QString::number(ids.size()) : QStringLiteral("több, mint 9"))
                       + QStringLiteral(" db ellátási területhez tartozik.") + str_crlf + QStringLiteral("Például:") + str_crlf;
        for (const QString& id : ids)
            text += id + str_crlf;
        text += QStringLiteral("Csak akkor törölhető a csoport, ha már nem tartozik egyetlen területhez sem.") + str_crlf;
        ui::message(text, ui::msg_info, QStringLiteral("Tájékoztatás"));
        return -4;
    }
    // The link rows and the group go together or not at all.
    db::transaction tx(db);
    auto links = db.exec(QStringLiteral("DELETE FROM telcsop_irszam WHERE id_telcsop = ?"), {telcsopid});
    auto group = links ? db.exec(QStringLiteral("DELETE FROM telcsop WHERE telcsopid = ?"), {telcsopid}) : links;
    if (!links || !group || !tx.commit()) {
        tx.rollback();
        ui::message(QStringLiteral("A csoport törlése nem sikerült, az adatbázisból semmi sem törlődött.") + str_crlf
                        + (!links ? links.error() : !group ? group.error() : db.last_error()),
                    ui::msg_warning, QStringLiteral("Törlési hiba"));
        return -5;
    }
    return 1;
}

// --- the edit window

qav_telcsopdef_edit_logic::qav_telcsopdef_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
}

bool qav_telcsopdef_edit_logic::open(const QString& mode, int id)
{
    if (db::alias_registry::instance().is_open(QStringLiteral("ew_irszam"))) {
        ui::message(QStringLiteral("Valami használja az 'ew_irszam' munkaterületet, ezért újból nem tudom megnyitni.")
                        + u'\n' + folytatas,
                    ui::msg_warning, problema);
        return false;
    }
    if (!QFileInfo::exists(qav_dbc_file(env_))) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + u'\n' + folytatas,
                    ui::msg_warning, problema);
        return false;
    }
    db_ = open_postal(env_, {QStringLiteral("irszam"), QStringLiteral("telcsop"), QStringLiteral("telcsop_irszam"),
                             QStringLiteral("megye")});
    if (!db_) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a ") + u'\n'
                        + QStringLiteral("település csoport, és/vagy ahhoz szorosan csatlakozó tábla/tábla.") + u'\n'
                        + folytatas,
                    ui::msg_warning, problema);
        return false;
    }
    mode_ = mode == u"NewRec" || mode == u"ModRec" ? mode : QStringLiteral("Teszt");
    whivas_id_ = mode_ == u"Teszt" ? 0 : id;
    cegid_ = mode_ == u"NewRec" ? id : 0;
    telcsopnev.clear();
    alist.clear();
    if (mode_ == u"ModRec") {
        auto g = db_->exec(QStringLiteral("SELECT telcsopnev, id_ceg FROM telcsop WHERE telcsopid = ?"), {id});
        if (g && g->next()) {
            telcsopnev = text::rtrim_space(g->value(0).toString());
            cegid_ = g->value(1).toInt();
        }
        auto links = db_->exec(QStringLiteral("SELECT id_irszam FROM telcsop_irszam WHERE id_telcsop = ? ORDER BY id_telcsop, rowid"),
                               {id});
        while (links && links->next())
            alist << member(links->value(0).toInt()).value_or(qav_telcsop_member{});
    }
    if (alist.isEmpty())
        alist << qav_telcsop_member{};
    return true;
}

std::optional<qav_telcsop_member> qav_telcsopdef_edit_logic::member(int irszamid) const
{
    auto q = db_->exec(QStringLiteral("SELECT i.varos, i.irszam, m.megyenev FROM irszam i LEFT JOIN megye m ON m.megyeid = i.id_megye "
                                      "WHERE i.irszamid = ?"),
                       {irszamid});
    if (!q || !q->next())
        return std::nullopt;
    return qav_telcsop_member{text::rtrim_space(q->value(0).toString()), text::rtrim_space(q->value(1).toString()),
                              text::rtrim_space(q->value(2).toString()), irszamid};
}

QList<int> qav_telcsopdef_edit_logic::aparaaktiv() const
{
    QList<int> ids;
    for (const qav_telcsop_member& m : alist)
        ids << m.irszamid;
    if (ids.isEmpty())
        ids << 0;
    return ids;
}

void qav_telcsopdef_edit_logic::take_members(int result, const QList<int>& ids)
{
    if (result < 1 || !db_)
        return;
    alist.clear();
    for (int id : ids)
        if (id > 0)
            if (auto m = member(id))
                alist << *m;
    if (alist.isEmpty())
        alist << qav_telcsop_member{};
}

QString qav_telcsopdef_edit_logic::name_left(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("A mezőt kötelező kitölteni!  Az adatok mentéséig meg kell adni a helyes értéket.");
    if (t.size() < 3)
        return QStringLiteral("Túl rövid a elnevezés!  Az adatok mentéséig meg kell adni a helyes értéket.");
    return {};
}

qav_telcsopdef_edit_logic::save_answer qav_telcsopdef_edit_logic::adatmentes()
{
    if (mode_ == u"Teszt") {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        return {false, true};
    }
    if (!may_modify(worker_))
        return {};
    const QString name = telcsopnev.trimmed();
    if (name.isEmpty()) {
        ui::status(QStringLiteral("A település csoport nevét kötelező kitölteni!"), 2000, true);
        return {false, false, focus::name};
    }
    if (name.size() < 3) {
        ui::status(QStringLiteral("Túl rövid a csoport elnevezése!  Legalább 3 karakter hosszú legyen."), 2000, true);
        return {false, false, focus::name};
    }
    QList<int> wanted;
    for (const qav_telcsop_member& m : alist)
        if (m.irszamid > 0 && !wanted.contains(m.irszamid))
            wanted << m.irszamid;
    if (wanted.isEmpty()) {
        ui::message(QStringLiteral("Legalább egy irányítószámot ki kell jelölni a csoporthoz!"), ui::msg_warning,
                    QStringLiteral("Adathiány!"));
        return {false, false, focus::members};
    }
    const db::database& db = *db_;
    // Letter case counts: only the very same trimmed name of the same provider is taken.
    auto same = db.exec(QStringLiteral("SELECT telcsopid, telcsopnev FROM telcsop WHERE id_ceg = ?"), {cegid_});
    while (same && same->next())
        if (same->value(1).toString().trimmed() == name
            && (mode_ != u"ModRec" || same->value(0).toInt() != whivas_id_)) {
            ui::message(QStringLiteral("A megadott csoportnév már létezik! Nem lehet egy cégnek két azonos nevű település "
                                       "csoportja."),
                        ui::msg_warning, QStringLiteral("Név probléma"));
            return {};
        }
    const auto failed = [&](const QString& why) {
        ui::message(QStringLiteral("Sikertelen mentési kísérlet a telcsop táblában!") + str_crlf + why, ui::msg_info,
                    QStringLiteral("Mentési probléma"));
        return save_answer{};
    };
    db::transaction tx(db);
    int group = whivas_id_;
    if (mode_ == u"ModRec") {
        // A group that went meanwhile gets no link rows.
        auto up = db.exec(QStringLiteral("UPDATE telcsop SET telcsopnev = ? WHERE telcsopid = ?"), {name, group});
        if (!up)
            return failed(up.error());
        if (up->numRowsAffected() < 1) {
            tx.rollback();
            ui::message(QStringLiteral("A módosítandó település csoport már nincs meg az adatbázisban, így nem lehet menteni."),
                        ui::msg_warning, QStringLiteral("Mentési probléma"));
            return {};
        }
    } else {
        auto ins = put(db, "telcsop", {{QStringLiteral("id_ceg"), cegid_}, {QStringLiteral("telcsopnev"), name}});
        if (!ins)
            return failed(ins.error());
        group = int(*ins);
    }
    // The link rows that stay are kept; the others and the duplicates go; the new ones follow.
    if (const outcome links = qav_write_members(db, QStringLiteral("telcsop_irszam"), QStringLiteral("id_telcsop"), group,
                                                QStringLiteral("id_irszam"), wanted);
        !links)
        return failed(links.error());
    if (!tx.commit())
        return failed(db.last_error());
    telcsopnev = name;
    win_return_ = group;
    ui::status(QStringLiteral("Rögzítettem az adatokat."), 1000);
    return {true, true};
}

// --- the settlement-part editor

qav_hal_telepules_varosresz_logic::qav_hal_telepules_varosresz_logic(const shell::radiokornyezet& env,
                                                                     const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
}

bool qav_hal_telepules_varosresz_logic::open(const QString& mode, int id)
{
    if (!QFileInfo::exists(qav_dbc_file(env_))) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + u'\n' + folytatas,
                    ui::msg_warning, problema);
        return false;
    }
    db_ = open_postal(env_, {QStringLiteral("irszam"), QStringLiteral("megye"), QStringLiteral("regio"),
                             QStringLiteral("orszag"), QStringLiteral("hal_telepules")});
    if (!db_) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a ") + u'\n'
                        + QStringLiteral("irányítószám és/vagy ahhoz szorosan csatlakozó tábla/táblák.") + u'\n' + folytatas,
                    ui::msg_warning, problema);
        return false;
    }
    mode_ = mode == u"ModRec" && id > 0 ? mode : QStringLiteral("Teszt");
    if (mode_ != u"ModRec")
        return true;
    const QString cols = QStringLiteral("SELECT h.id, h.varosresz, i.irszam, i.varos FROM hal_telepules h "
                                        "LEFT JOIN irszam i ON i.irszamid = h.id_irszam AND h.id_irszam > 0 ");
    auto q = db_->exec(cols + QStringLiteral("WHERE h.id = ?"), {id});
    bool found = q && q->next();
    if (!found) {
        ui::message(QStringLiteral("Nem találom az hálózat települések között a módosítandó rekordot!") + u'\n'
                        + QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!") + u'\n'
                        + QStringLiteral("Most a legelső rekordra állok, de ebből lépjen ki az Esc gombbal."),
                    ui::msg_warning, gond);
        q = db_->exec(cols + QStringLiteral("ORDER BY h.id LIMIT 1"));
        found = q && q->next();
    }
    if (found) {
        row_id_ = q->value(0).toInt();
        varosresz = text::rtrim_space(q->value(1).toString());
        irszam = text::rtrim_space(q->value(2).toString());
        varos = text::rtrim_space(q->value(3).toString());
    }
    return true;
}

bool qav_hal_telepules_varosresz_logic::save()
{
    if (mode_ == u"Teszt") {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        return true;
    }
    if (!may_modify(worker_))
        return false;
    if (!db_) {
        ui::message(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek."), ui::msg_info, gond);
        return false;
    }
    auto up = db_->exec(QStringLiteral("UPDATE hal_telepules SET varosresz = ? WHERE id = ?"), {varosresz.left(30), row_id_});
    if (!up || up->numRowsAffected() < 1) {
        ui::message(up ? QStringLiteral("Nem találtam meg a módosítandó hal_telepules rekordot már!")
                       : QStringLiteral("Nem sikerült menteni a település részt!") + str_crlf + up.error(),
                    ui::msg_warning, QStringLiteral("Mentési hiba"));
        return false;
    }
    win_return_ = row_id_;
    ui::status(QStringLiteral("Rekord rögzítve"), 1000);
    return true;
}

}  // namespace qaltin::postal
