/*
 * Defines the postcode list for the shared list window and holds the rules behind the two postcode
 * editors. The list part is plain data plus a start hook; the SQL in it runs later, on a
 * connection where the postal file is attached as `qav`. Both editors open the postal file on
 * their own and pass their record to one common save, which checks it, writes it and puts the
 * trimmed texts and the key back into it. Their open() has to succeed first: without a database,
 * saving and deleting are refused.
 */
#include "postal/base/qav_irszam.h"

#include "postal/base/qav_database.h"

#include "shell/app_context.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QFileInfo>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString adathiany = QStringLiteral("Adathiány!");
const QString gond = QStringLiteral("Gond");
const QString duplikacio = QStringLiteral("Duplikáció");
// Stands for the edit window in the alias registry: while one window holds it, open() refuses a
// second one.
const QString edit_alias = QStringLiteral("ew_irszam");
const QString range_text = QStringLiteral("A mező értéke [1000 .... 9999] között lehet! Mentésig javítani kell.");
const QString empty_field = QStringLiteral("Nem lehet üres a mező! Mentésig fel kell tölteni.");

// The fields stand in the order in which the list's select delivers its columns. The work table is
// filled by position, so a field moved here has to move in the select as well.
const char* irszam_list_structure = R"(table ew_irszamlist
  irszam C 4
  varos C 50
  varosresz C 50
  megyenev C 50
  regionev C 50
  orszagnev C 60
  irszamid I
  id_megye I
  id_regio I
  id_orszag I
)";

// A postcode the range refuses: shorter than four after trimming, or below 1000.
bool out_of_range(const QString& text)
{
    const QString t = text.trimmed();
    // toInt gives 0 for text that is no number, so "12a4" is refused like a low value. "0999" has
    // its four characters but counts as 999 and is refused too.
    return t.size() < 4 || t.toInt() < 1000;
}

// The table definition that the insert and the update write by. It can be nullptr, so the save
// tests it before either write uses it.
const db::table_def* irszam_def()
{
    return qav_table_def(QStringLiteral("irszam"));
}

}  // namespace

// The region is reached through the county, not from the postcode itself, so a postcode without a
// county has no region name either. The `qav.` prefix ties this text to a connection that has the
// postal file attached under that name.
QString qav_irszam_joins()
{
    return QStringLiteral("qav.irszam i LEFT JOIN qav.megye m ON m.megyeid = i.id_megye "
                          "LEFT JOIN qav.regio r ON r.regioid = m.id_regio LEFT JOIN qav.orszag o ON o.orszagid = i.id_orszag");
}

// Uses the short table names i, m, r and o that the joins define, so the two texts belong in one
// statement. The order is that of the work table's first six fields.
QString qav_irszam_named_columns()
{
    return QStringLiteral("i.irszam, i.varos, i.varosresz, m.megyenev, r.regionev, o.orszagnev");
}

// The first value is the field's name in the work table, not in the postal database. The flag
// makes the column visible, and only visible columns lend their caption to the text describing the
// sort order.
QList<qav_list_column> qav_irszam_shown_columns()
{
    return {{QStringLiteral("irszam"), QStringLiteral("Ir.szám"), true},
            {QStringLiteral("varos"), QStringLiteral("Település"), true},
            {QStringLiteral("varosresz"), QStringLiteral("Településrész"), true},
            {QStringLiteral("megyenev"), QStringLiteral("Megye neve"), true},
            {QStringLiteral("regionev"), QStringLiteral("Régió neve"), true},
            {QStringLiteral("orszagnev"), QStringLiteral("Ország neve"), true}};
}

qav_list_def qav_irszam_list_def()
{
    qav_list_def d;
    d.window_name = QStringLiteral("qav_irszam_list");
    d.caption = QStringLiteral("Irányítószám adatok megtekintése, karbantartása");
    d.select_caption = QStringLiteral("Irányítószám kiválasztása");
    d.min_width = 900;
    d.min_height = 475;
    d.work_table = QStringLiteral("ew_irszamlist");
    d.structure = QString::fromUtf8(irszam_list_structure);
    d.id_field = QStringLiteral("irszamid");
    // A postcode without its county, region or country stays in the list with empty names,
    // and the refresh of one row reads it the same way.
    d.select = QStringLiteral("SELECT %1, i.irszamid, i.id_megye, m.id_regio, i.id_orszag FROM %2")
                   .arg(qav_irszam_named_columns(), qav_irszam_joins());
    // Sets the order in which the rows enter the work table, and with it their rowids there. Those
    // rowids later decide between rows whose sort keys are equal.
    d.order_by = QStringLiteral("i.irszam, i.rowid");
    // The key as the postal query names it, for reading one record again; `id_field` above is the
    // same key as the work table names it.
    d.id_column = QStringLiteral("i.irszamid");
    // Width 0 means the field enters the key at its full allowed width.
    d.initial_key = {{QStringLiteral("irszam"), 0}};
    d.columns = qav_irszam_shown_columns();
    d.columns += {{QStringLiteral("irszamid"), QStringLiteral("Ir.szám ID"), false},
                 {QStringLiteral("id_megye"), QStringLiteral("Megye ID"), false},
                 {QStringLiteral("id_regio"), QStringLiteral("Régió ID"), false},
                 {QStringLiteral("id_orszag"), QStringLiteral("Ország ID"), false}};
    d.edit_form = QStringLiteral("qav_irszam_edit");
    // After an edit only the one record is read again, so the other rows and the chosen sort order
    // stay.
    d.refresh = qav_refresh::row;
    d.needed_tables = {QStringLiteral("irszam"), QStringLiteral("megye"), QStringLiteral("regio"), QStringLiteral("orszag")};
    d.missing_tables = QStringLiteral("irszam.dbf vagy a megye.dbf vagy a regio.dbf vagy az orszag.dbf tábla");
    // Opening skips the trial open when the postal database is open already. On closing, a
    // browsing window closes the database unless a container was current when the list opened.
    d.open_way = qav_open_way::reuse_when_open;
    d.raises_wizard_flag = false;
    d.new_caption = QStringLiteral("Új irányítószám...");
    // Runs the opening arguments, which count in "Select" mode only: the first is the postcode id
    // to stand on, the second the order.
    d.start = [](qav_list& list, const QVariantList& args) {
        if (list.mode() != qav_mode_select) {
            // Browsing holds no database: it is closed now, also when it was open before.
            if (qav_dbc_is_open(list.env()))
                qav_dbc_close(list.env());
            return;
        }
        // The type is tested before the text, so an argument that is not a string is passed over
        // instead of being converted.
        if (args.size() > 1 && args[1].typeId() == QMetaType::QString && args[1].toString() == u"varos")
            list.set_order({{QStringLiteral("varos"), 0}});
        // The first row is the default; an id above 0 from the caller then replaces it, looked up
        // in the order chosen just before.
        list.go_to_position(0);
        if (!args.isEmpty() && args[0].toInt() > 0)
            list.set_current(list.first_in_order(QStringLiteral("irszamid"), args[0].toInt()));
    };
    return d;
}

// --- the save steps

qav_irszam_edit_logic::save_answer qav_irszam_save(const db::database& db, const shell::radiokornyezet& env,
                                                   const shell::dolgozo& worker, qav_irszam_record& rec, int whivas_id)
{
    using focus = qav_irszam_edit_logic::focus;
    // An empty answer means not saved and no box to return to, for refusals that no single box can
    // cure. The field checks below name the box that needs correcting. They come before the
    // database is asked, and the first failing check ends the save.
    if (!worker.may_modify()) {
        ui::message(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"),
                    ui::msg_warning, QStringLiteral("Bocsi"));
        return {};
    }
    if (rec.irszam.trimmed().isEmpty()) {
        ui::message(QStringLiteral("Nem lehet üres az irányítószám mező!"), ui::msg_warning, adathiany);
        return {false, focus::postcode};
    }
    if (out_of_range(rec.irszam)) {
        ui::message(range_text, ui::msg_warning, adathiany);
        return {false, focus::postcode};
    }
    if (rec.varos.trimmed().isEmpty()) {
        ui::message(QStringLiteral("Nem lehet üres település neve!"), ui::msg_warning, adathiany);
        return {false, focus::settlement};
    }
    // 0 is the value a new record starts with, so it stands for no county chosen.
    if (rec.id_megye == 0) {
        ui::message(QStringLiteral("Meg kell adni a megyét!"), ui::msg_warning, adathiany);
        return {false, focus::county};
    }
    // Whatever country the record brought is replaced here, before the remaining checks, so the
    // caller's record carries the new one even when a later step refuses the save.
    rec.id_orszag = env.qav_deforszagid_hungary;
    // The reference names are expected in the same database file; without their table the
    // settlement cannot be checked and nothing is saved.
    if (!db.table_exists(QStringLiteral("telepuleshu_nev"))) {
        ui::message(QStringLiteral("Nincs megnyitva a telepules_hu tábla! Szóljon a fejlesztőnek."), ui::msg_info, gond);
        return {};
    }
    // Case counts: the name must be written as the reference list writes it.
    auto ref = db.exec(QStringLiteral("SELECT count(*) FROM telepuleshu_nev WHERE telephunev = ? COLLATE BINARY "
                                      "AND statusz = 'A'"),
                       {rec.varos.trimmed()});
    // A count that cannot be read refuses the save just as a count of 0 does. Only reference rows
    // with statusz 'A' are counted.
    if (!ref || !ref->next() || ref->value(0).toInt() == 0) {
        ui::message(QStringLiteral("Olyan települést adott meg, amely nem szerepel az QUVA referencia listában!") + str_crlf
                        + QStringLiteral("Az adatok ezért nem menthetőek el.  Kérem ellenőrizze a megadott nevet!"),
                    ui::msg_info, gond);
        return {false, focus::settlement};
    }
    const db::table_def* def = irszam_def();
    if (!def || !db.table_exists(QStringLiteral("irszam"))) {
        ui::message(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek."), ui::msg_info, gond);
        return {};
    }
    // The three texts are compared one by one: "AB" with the part "C" is not "A" with "BC".
    const QString code = rec.irszam.trimmed(), town = rec.varos.trimmed(), part = rec.varosresz.trimmed();
    // The stored texts are trimmed in the program before they are compared, so padding on either
    // side does not hide a match. Case does count here.
    auto dup = db.exec(QStringLiteral("SELECT irszamid, irszam, varos, varosresz FROM irszam ORDER BY rowid"));
    while (dup && dup->next())
        if (dup->value(1).toString().trimmed() == code && dup->value(2).toString().trimmed() == town
            && dup->value(3).toString().trimmed() == part) {
            // A new record is refused on a match. An edited one whose three texts are unchanged
            // matches itself: record 12 finds row 12, the ids agree, and the save goes on.
            if (whivas_id < 1 || dup->value(0).toInt() != whivas_id) {
                ui::message(QStringLiteral("Az adatbázis már tartalmaz egy olyan rekordot, amelynél ugyanez az "
                                           "irányítószám, a település és a település rész.  Ezért nem lehet ismét "
                                           "ilyet rögzíteni."),
                            ui::msg_info, duplikacio);
                return {};
            }
            break;
        }
    // The key is not among the values: the update finds its row by it, and the insert answers the
    // new one.
    const QVariantMap values = {{QStringLiteral("irszam"), code},
                                {QStringLiteral("varos"), town},
                                {QStringLiteral("varosresz"), part},
                                {QStringLiteral("id_megye"), rec.id_megye},
                                {QStringLiteral("id_orszag"), rec.id_orszag}};
    if (whivas_id > 0) {
        // Asked separately so that a record deleted in the meantime gets its own message instead
        // of passing for a failed write.
        auto there = db.exec(QStringLiteral("SELECT 1 FROM irszam WHERE irszamid = ?"), {whivas_id});
        if (!there || !there->next()) {
            ui::message(QStringLiteral("Az adatbázis már nem tartalmazza a módosítandó irányítószám rekordot, így nem "
                                       "lehet azt módosítani."),
                        ui::msg_info, duplikacio);
            return {};
        }
        auto up = db.update(*def, values, QStringLiteral("irszamid = ?"), {whivas_id});
        // The update can fail with an error or report that it changed nothing. Only the first has
        // an error text, so it is added just in that case.
        if (!up || *up < 1) {
            ui::message(QStringLiteral("Nem sikerült elmenteni az irányítószám adatait!") + (up ? QString() : str_crlf + up.error()),
                        ui::msg_warning,
                        QStringLiteral("Mentési hiba"));
            return {};
        }
        rec.irszamid = whivas_id;
    } else {
        // On success the answer is the new row's key. Anything below 1 counts as failed, and the
        // record's id goes back to 0 so that it still stands for a new one.
        auto ins = db.insert(*def, values);
        if (!ins || *ins < 1) {
            ui::message(QStringLiteral("Nem sikerült elmenteni az irányítószám adatait!") + (ins ? QString() : str_crlf + ins.error()),
                        ui::msg_warning,
                        QStringLiteral("Mentési hiba"));
            rec.irszamid = 0;
            return {};
        }
        rec.irszamid = int(*ins);
    }
    // Only after a successful write does the record take the trimmed texts, so it then equals what
    // is stored. A refused save leaves the texts as typed.
    rec.irszam = code;
    rec.varos = town;
    rec.varosresz = part;
    ui::status(QStringLiteral("Rekord rögzítve"), 1000);
    return {true, focus::none};
}

// --- the edit window

qav_irszam_edit_logic::qav_irszam_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
}

// Releases the alias even when the owner did not call close(); after an explicit close() it finds
// nothing left to do.
qav_irszam_edit_logic::~qav_irszam_edit_logic()
{
    close();
}

// Ids below 1 all become 0, which the save later reads as an insert.
bool qav_irszam_edit_logic::open(int id)
{
    mode_ = id < 1 ? QStringLiteral("NewRec") : QStringLiteral("ModRec");
    whivas_id_ = id < 1 ? 0 : id;
    const QString file = qav_dbc_file(env_);
    // The alias is tested before the file is opened. A missing file, a taken alias, a failed open
    // and a missing table all leave `db_` empty and end in the one message below.
    if (QFileInfo::exists(file) && !db::alias_registry::instance().is_open(edit_alias))
        if (auto db = db::database::open(file, db::database::mode::existing); db && db->table_exists(QStringLiteral("irszam")))
            db_ = *db;
    if (!db_) {
        ui::message(QStringLiteral("Nincs megnyitva az 'ew_irszam' munkaterület!") + u'\n'
                        + QStringLiteral("Szólj a fejelsztőnek!"),
                    ui::msg_info, gond);
        return false;
    }
    // Taken only once the database is open. The flag records that this window holds the alias, so
    // closing a refused window does not release the one another window is using.
    db::alias_registry::instance().open(edit_alias);
    alias_held_ = true;
    caption_ = QStringLiteral("Irányítószám adatok szerkesztése   /Dbc: ") + file + u'/';
    // Rows of equal name keep their stored order through rowid. When the query fails the county
    // list stays empty and the window still opens.
    if (auto q = db_->exec(QStringLiteral("SELECT megyenev, megyeid FROM megye ORDER BY megyenev COLLATE hu, rowid")))
        while (q->next())
            amegyelist_.append({q->value(0).toString(), q->value(1).toInt()});
    // Starts from a blank record, which is what a new postcode shows, and also what remains if the
    // table turns out to have no row at all.
    oirszam = {};
    if (mode_ == u"ModRec") {
        // Shared by both queries, so the column numbers read below fit whichever of them found the
        // row.
        const QString cols = QStringLiteral("SELECT irszamid, irszam, varos, varosresz, id_megye, id_orszag FROM irszam ");
        auto q = db_->exec(cols + QStringLiteral("WHERE irszamid = ?"), {id});
        bool found = q && q->next();
        if (!found) {
            // The row went meanwhile: the first one is shown, but nothing is saved over it.
            ui::message(QStringLiteral("Nem találom az irányítószámok között a módosítandó rekordot!") + u'\n'
                            + QStringLiteral("Kérem jelezze ezt a problémát a fejlesztőnek!") + u'\n'
                            + QStringLiteral("Most a legelső rekordra állok, de ebből lépjen ki az Esc gombbal."),
                        ui::msg_warning, gond);
            // Makes adatmentes() refuse, because the row shown is not the one asked for while
            // `whivas_id_` still holds the requested id.
            read_only_ = true;
            q = db_->exec(cols + QStringLiteral("ORDER BY rowid LIMIT 1"));
            found = q && q->next();
        }
        if (found) {
            oirszam.irszamid = q->value(0).toInt();
            oirszam.irszam = q->value(1).toString();
            oirszam.varos = q->value(2).toString();
            oirszam.varosresz = q->value(3).toString();
            oirszam.id_megye = q->value(4).toInt();
            oirszam.id_orszag = q->value(5).toInt();
        }
    }
    return true;
}

// May be called repeatedly: the alias is given back only while it is held, and resetting an empty
// database does nothing.
void qav_irszam_edit_logic::close()
{
    if (alias_held_)
        db::alias_registry::instance().close(edit_alias);
    alias_held_ = false;
    db_.reset();
}

// Saves the record the boxes were bound to. In read-only state it refuses without a message, since
// open() has already explained the situation.
qav_irszam_edit_logic::save_answer qav_irszam_edit_logic::adatmentes()
{
    if (read_only_)
        return {};
    if (!db_) {
        ui::message(QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek."), ui::msg_info, gond);
        return {};
    }
    // The id given to open() chooses between update and insert, not the record's own irszamid.
    // `win_return_` receives the key only after a save and stays 0 otherwise.
    const auto answer = qav_irszam_save(*db_, env_, worker_, oirszam, whivas_id_);
    if (answer.saved)
        win_return_ = oirszam.irszamid;
    return answer;
}

QString qav_irszam_edit_logic::postcode_left(const QString& text)
{
    // Emptiness is tested first, because empty text is out of range as well and would get the
    // wrong message.
    if (text.trimmed().isEmpty())
        return empty_field;
    return out_of_range(text) ? range_text : QString();
}

QString qav_irszam_edit_logic::settlement_left(const QString& text)
{
    return text.trimmed().isEmpty() ? empty_field : QString();
}

// --- the maintenance grid

qav_irszam_edit2_logic::qav_irszam_edit2_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
}

// Takes no alias, so the grid can be open beside the edit window. The file is opened only if it
// exists and is kept only if it holds the irszam table.
bool qav_irszam_edit2_logic::open()
{
    const QString file = qav_dbc_file(env_);
    if (QFileInfo::exists(file))
        if (auto db = db::database::open(file, db::database::mode::existing); db && db->table_exists(QStringLiteral("irszam")))
            db_ = *db;
    if (!db_)
        ui::message(QStringLiteral("Nincs megnyitva az 'irszam' munkaterület!") + u'\n' + QStringLiteral("Szóljon a fejlesztőnek!"),
                    ui::msg_info, gond);
    return db_.has_value();
}

QList<qav_irszam_grid_row> qav_irszam_edit2_logic::rows() const
{
    QList<qav_irszam_grid_row> out;
    if (!db_)
        return out;
    // The tables have no `qav.` prefix here because the connection is the postal file itself, not
    // a work file with it attached.
    auto q = db_->exec(QStringLiteral(
        "SELECT i.irszamid, i.irszam, i.varos, i.varosresz, i.id_megye, i.id_orszag, m.megyenev, m.id_regio, "
        "r.regionev, o.orszagnev FROM irszam i LEFT JOIN megye m ON m.megyeid = i.id_megye LEFT JOIN regio r ON "
        "r.regioid = m.id_regio LEFT JOIN orszag o ON o.orszagid = i.id_orszag ORDER BY i.irszam, i.rowid"));
    while (q && q->next()) {
        qav_irszam_grid_row r;
        r.rec = {q->value(0).toInt(), q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                 q->value(4).toInt(), q->value(5).toInt()};
        // A county, region or country that the joins did not find arrives as null, which turns
        // into an empty name and a region id of 0.
        r.megyenev = q->value(6).toString();
        r.id_regio = q->value(7).toInt();
        r.regionev = q->value(8).toString();
        r.orszagnev = q->value(9).toString();
        out << r;
    }
    return out;
}

// The row's own id decides: 0 inserts, anything above updates that row. Without an open database
// the answer is false and no message appears.
bool qav_irszam_edit2_logic::save(qav_irszam_record& rec)
{
    return db_ && qav_irszam_save(*db_, env_, worker_, rec, rec.irszamid).saved;
}

// The uses are looked up before the delete, and all of them are collected so that the message can
// name them together.
bool qav_irszam_edit2_logic::remove(int irszamid)
{
    if (!db_)
        return false;
    if (!worker_.may_modify()) {
        ui::message(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"),
                    ui::msg_warning, QStringLiteral("Bocsi"));
        return false;
    }
    // Whoever points to the postcode, in the words of the message.
    const QList<QPair<QString, QString>> users = {{QStringLiteral("cim"), QStringLiteral("cím")},
                                                  {QStringLiteral("telcsop_irszam"), QStringLiteral("településcsoport")},
                                                  {QStringLiteral("hal_tampont_kulter"), QStringLiteral("külterület")},
                                                  {QStringLiteral("hal_telepules"), QStringLiteral("kiszolgált terület")}};
    QStringList using_it;
    for (const auto& [table, name] : users) {
        // A table the database does not have cannot point to the postcode, so it is passed over.
        if (!db_->table_exists(table))
            continue;
        auto q = db_->exec(QStringLiteral("SELECT count(*) FROM %1 WHERE id_irszam = ?").arg(db::quote_identifier(table)),
                           {irszamid});
        // A count that cannot be read is treated as a use and blocks the delete: a postcode goes
        // only when no existing table is known to need it.
        if (!q || !q->next() || q->value(0).toInt() > 0)
            using_it << name;
    }
    if (!using_it.isEmpty()) {
        ui::message(QStringLiteral("Az irányítószám nem törölhető, mert használja: ") + using_it.join(QStringLiteral(", "))
                        + u'.',
                    ui::msg_info, QStringLiteral("Info"));
        return false;
    }
    // True means the statement ran, which is also the case when no row had this id any more.
    auto del = db_->exec(QStringLiteral("DELETE FROM irszam WHERE irszamid = ?"), {irszamid});
    if (!del) {
        ui::message(QStringLiteral("Nem sikerült törölni az irányítószámot!") + str_crlf + del.error(), ui::msg_warning,
                    QStringLiteral("Mentési hiba"));
        return false;
    }
    return true;
}

}  // namespace qaltin::postal
