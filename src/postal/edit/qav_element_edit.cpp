/*
 * Runs the data side of an element edit window: opens the postal database, loads one element with
 * its address, place, coordinates and periods into members, and writes them back in one
 * transaction. open() has to come first; the window then edits the members, and adatmentes()
 * checks them, writes copies and takes these over only after the commit. What differs between
 * windows comes from def_ and from hooks such as open_own(), read_own() and write_own(). close()
 * gives back what opening took, and the destructor calls it too.
 */
#include "postal/edit/qav_element_edit.h"

#include "postal/base/qav_database.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qev_lifecycle.h"
#include "shell/windbcuse.h"

#include "platform/db/alias_registry.h"
#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QFileInfo>

#include <functional>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString gond = QStringLiteral("Gond");
const QString adathiany = QStringLiteral("Adathiány!");
const QString mentesi_hiba = QStringLiteral("Mentési hiba");
const QString update_problema = QStringLiteral("Update probléma");
const QString not_going_on = QStringLiteral("Ezért most nem folytatom.");
// The window's aliases: its prefix before each table it works on.
const QString dbfnevelo = QStringLiteral("ew_");
const QStringList address_tables = {QStringLiteral("irszam"), QStringLiteral("megye"), QStringLiteral("regio"),
                                    QStringLiteral("orszag"), QStringLiteral("cim")};

// Names cannot be bound as parameters, so table and key are quoted into the text while the id is
// bound. A query that fails counts as "not there", which makes the callers stop.
bool exists(const db::database& db, const QString& table, const QString& key, int id)
{
    auto q = db.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(db::quote_identifier(table), db::quote_identifier(key)),
                     {id});
    return q && q->next();
}

// A failed write's message, with the reason on a line of its own.
void write_failed(const QString& text, int code, const QString& title, const QString& reason)
{
    ui::message(reason.isEmpty() ? text : text + str_crlf + reason, code, title);
}

}  // namespace

qav_element_edit::qav_element_edit(const qav_element_edit_def& def, const shell::radiokornyezet& env,
                                   const shell::dolgozo& worker)
    : def_(def), env_(env), worker_(worker)
{
    // Gives the element all its fields before any database is open, so the window can read them
    // even if open() is never called.
    blank_element();
}

qav_element_edit::~qav_element_edit()
{
    close();
}

// Returns 1 when the window can work and a negative code otherwise.
int qav_element_edit::open(const QVariantList& args)
{
    // Without a call the window only shows itself: "Teszt".
    if (!args.isEmpty()) {
        // The mode and the id follow the category when there is one: ("x", "ModRec", 12) has the
        // mode at 1 and the id at 2, ("ModRec", 12) at 0 and 1. Missing arguments come out as an
        // empty text and 0.
        const int at = def_.category_first ? 1 : 0;
        if (def_.category_first)
            category_ = args.value(0).toString();
        mode_ = args.value(at).toString();
        whivas_id_ = args.value(at + 1).toInt();
    }
    // Whatever was taken before the failing step is given back by close(), at the latest from the
    // destructor.
    if (const int r = database_open(); r < 1)
        return r;
    if (!open_own()) {
        close();
        return -14;
    }
    caption_ = def_.caption + QStringLiteral("   /Dbc: ") + db_->path().toLower() + u'/';
    database_read();
    // The flag is raised while reading. A window that does not show all stored rows is not opened
    // at all.
    if (own_rows_unread_) {
        close();
        return -15;
    }
    return 1;
}

// The way of opening for windows that register their use of the database, so that several can
// share it. It shows no message itself; the code alone tells the caller what failed.
int qav_element_edit::database_open_registered()
{
    const QString file = qav_dbc_file(env_);
    // Has to be asked before dbc_open(), since afterwards the database is open in any case and
    // close() could not tell who opened it.
    was_open_ = qav_dbc_is_open(env_);
    if (shell::owindbcuse().dbc_open(registry_window(), file, QStringLiteral("")) < 0)
        return -14;
    // Set at once, so that close() signs the window off even when one of the next steps fails.
    registered_ = true;
    if (dbc_qav_open(&env_, QString()) < 0)
        return -15;
    // The tables are opened from the postal database, whichever was current before.
    auto& ws = shell::dbc_workspace::instance();
    shell::dbc_container* c = ws.find(file);
    if (!c)
        return -15;
    ws.set_current(c);
    if (!shell::dbctable_useshared(env_.dir_path(env_.qav_dir_data), QString()))
        return -15;
    QStringList tables = QStringList{def_.table} + def_.child_tables + address_tables;
    if (def_.periods)
        tables << QStringLiteral("hetnap") << QStringLiteral("idokoz");
    // A table is needed both in the database and among the definitions, because reading and saving
    // go by the field lists there.
    for (const QString& t : tables)
        if (!c->db.table_exists(t) || !qav_table_def(t))
            return -15;
    db_ = c->db;
    return 1;
}

int qav_element_edit::database_open()
{
    if (def_.registered)
        return database_open_registered();
    auto& ws = shell::dbc_workspace::instance();
    // The path is remembered, not the container, as that may be gone by the time close() looks for
    // it again.
    if (const shell::dbc_container* c = ws.current())
        old_dbc_ = c->path;
    const QString title = QStringLiteral("Probléma");
    // One alias stands for the whole set: each window opened this way holds "ew_irszam" until it
    // closes, so a second one stops here.
    if (db::alias_registry::instance().is_open(dbfnevelo + QStringLiteral("irszam"))) {
        ui::message(QStringLiteral("Valami használja az 'ew_irszam' munkaterületet, ezért újból nem tudom megnyitni.") + u'\n'
                        + not_going_on,
                    ui::msg_warning, title);
        return -11;
    }
    const QString file = qav_dbc_file(env_);
    // A database that is already open is reused. Otherwise the file is opened only if it exists,
    // so a wrong directory leads to the message below and no new file is made.
    shell::dbc_container* open = ws.find(file);
    std::optional<db::database> db;
    if (open)
        db = open->db;
    else if (QFileInfo::exists(file))
        if (auto o = db::database::open(file, db::database::mode::existing))
            db = *o;
    if (!db) {
        ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik az adatbázis!!!") + u'\n' + not_going_on,
                    ui::msg_warning, title);
        return -12;
    }
    for (const QString& t : def_.own_required_tables)
        if (!db->table_exists(t)) {
            ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a ") + u'\n' + def_.own_missing_line + u'\n'
                            + not_going_on,
                        ui::msg_warning, title);
            return -13;
        }
    for (const QString& t : address_tables)
        if (!db->table_exists(t)) {
            ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban nem létezik a ") + u'\n'
                            + QStringLiteral("cím és/vagy ahhoz szorosan csatlakozó tábla/táblák.") + u'\n' + not_going_on,
                        ui::msg_warning, title);
            return -13;
        }
    // The element's own tables are tested more strictly than the address tables above: the
    // definition must exist too, since blank_element() and write_all() work from it.
    QStringList own_tables = QStringList{def_.table} + def_.child_tables;
    if (def_.periods)
        own_tables << QStringLiteral("hetnap") << QStringLiteral("idokoz");
    for (const QString& t : own_tables)
        if (!db->table_exists(t) || !qav_table_def(t)) {
            ui::message(QStringLiteral("A környezeti változó szerinti könyvtárban lévő adatbázisból hiányzik a(z) '%1' tábla.").arg(t)
                            + u'\n' + not_going_on,
                        ui::msg_warning, title);
            return -14;
        }
    if (open) {
        // Someone else's container is only made current. One opened here is noted in opened_dbc_,
        // so that close() shuts just that one.
        ws.set_current(open);
    } else {
        const auto cat = shell::dbc_catalogue(qav_family());
        if (!cat) {
            ui::message(cat.error(), ui::msg_warning, title);
            return -12;
        }
        ws.open(qav_family().name, *db, *cat);
        opened_dbc_ = true;
    }
    db_ = db;
    // Comes last, after every check, so a refused opening leaves no alias behind to block the next
    // window.
    for (const QString& t : own_tables + address_tables) {
        aliases_ << dbfnevelo + t;
        db::alias_registry::instance().open(aliases_.last());
    }
    return 1;
}

// For aliases beyond the common tables; they join the same list, so close() frees them with the
// rest.
void qav_element_edit::hold_alias(const QString& alias)
{
    aliases_ << alias;
    db::alias_registry::instance().open(alias);
}

void qav_element_edit::close()
{
    // Makes a second call harmless: open() may already have closed after a failure when the
    // destructor runs.
    if (closed_)
        return;
    closed_ = true;
    for (const QString& a : aliases_)
        db::alias_registry::instance().close(a);
    aliases_.clear();
    // Lets go of this object's handle before the database itself may be closed below.
    db_.reset();
    if (registered_) {
        // The database stays open while another registered window holds it.
        const QString file = qav_dbc_file(env_);
        shell::owindbcuse().dbc_close(registry_window(), file);
        // Closes the database only if it was not open before this window came and no other
        // registered window uses it now.
        if (!was_open_ && !shell::owindbcuse().database(shell::windbcuse::absolute_path(file)))
            qav_dbc_close(env_);
        registered_ = false;
        return;
    }
    if (opened_dbc_)
        qav_dbc_close(env_);
    opened_dbc_ = false;
    auto& ws = shell::dbc_workspace::instance();
    // Puts back the database that was current before open(). If it has been closed since, find()
    // yields nothing and none is current.
    ws.set_current(old_dbc_.isEmpty() ? nullptr : ws.find(old_dbc_));
}

void qav_element_edit::blank_element()
{
    // Cleared first, so without a table definition the map ends up empty rather than keeping old
    // values.
    element.clear();
    if (const db::table_def* def = qav_table_def(def_.table))
        for (const db::field_def& f : def->fields)
            element.insert(f.name, db::from_stored(f, db::blank_value(f)));
}

void qav_element_edit::database_read()
{
    const db::table_def* def = qav_table_def(def_.table);
    const QString table = db::quote_identifier(def_.table);
    // The starting point in each mode: a new record stays like this, and a found one overwrites it
    // field by field.
    blank_element();
    // Only a modification with a real id reads a stored element; other modes go on with blank
    // values and no address.
    if (mode_ == qav_mode_modrec && whivas_id_ > 0) {
        auto q = db_->exec(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {whivas_id_});
        bool found = q && q->next();
        if (!found) {
            // The element went meanwhile: the first one is shown, and nothing is saved over it.
            ui::message(def_.not_found, ui::msg_warning, gond);
            read_only_ = true;
            q = db_->exec(QStringLiteral("SELECT * FROM %1 ORDER BY id LIMIT 1").arg(table));
            found = q && q->next();
        }
        if (found) {
            const QVariantMap row = db::row_map(*q);
            // Walks the definition, not the row, so the element holds the defined fields only,
            // each turned from its stored form into the one used in memory.
            for (const db::field_def& f : def->fields)
                element.insert(f.name, db::from_stored(f, row.value(f.name)));
        }
    }
    ocim = {};
    // An element without an address, or whose address cannot be read, keeps the empty one set just
    // before.
    if (const int id_cim = element.value(QStringLiteral("id_cim")).toInt(); id_cim > 0)
        if (auto c = qav_read_cim(*db_, id_cim))
            ocim = *c;
    // Emptied by hand, because read_place() leaves all three untouched when it finds nothing and
    // the former place would stay on show.
    oirszam = {};
    megyenev.clear();
    regionev.clear();
    read_place(ocim.id_irszam);
    show_koord();
    nyitvatartas.clear();
    // Periods that cannot be read are no empty list: a save would add new ones beside the
    // stored ones the window never showed.
    QString why;
    // Only a negative result is a failure; an address that has no periods is a valid, empty list.
    if (def_.periods && q_qav_nyitvatartas_fulllist(*db_, ocim.cimid, nyitvatartas, &why) < 0) {
        ui::message(QStringLiteral("Nem sikerült beolvasni a nyitvatartási időket az idokoz táblából.") + shell::str_crlf + why,
                    ui::msg_warning, gond);
        own_rows_unread();
    }
    // Last, so that a subclass finds the element, its address and its periods already loaded.
    read_own();
}

void qav_element_edit::show_koord()
{
    // Makes the texts of the four coordinate boxes from the numbers in the address; wgs_decimals
    // lets each window choose its precision.
    for (int i = 0; i < 4; ++i)
        koord_box_[i] = qav_koord_text(qav_koord_field(i), ocim.value(qav_koord_field(i)), def_.wgs_decimals);
}

// Fills the place, county and region names for a postcode id. On failure it returns false and
// changes none of them.
bool qav_element_edit::read_place(int irszamid)
{
    if (irszamid < 1 || !db_)
        return false;
    // Left joins, so a postcode without a county or region is still found, with those names empty.
    auto q = db_->exec(QStringLiteral("SELECT i.irszamid, i.irszam, i.varos, i.varosresz, i.id_megye, i.id_orszag, m.megyenev, "
                                      "r.regionev FROM irszam i LEFT JOIN megye m ON m.megyeid = i.id_megye "
                                      "LEFT JOIN regio r ON r.regioid = m.id_regio WHERE i.irszamid = ?"),
                       {irszamid});
    if (!q || !q->next())
        return false;
    // The values are taken by position and must keep the order of the SELECT list; trailing spaces
    // are cut from the texts.
    oirszam = {q->value(0).toInt(),
               text::rtrim_space(q->value(1).toString()),
               text::rtrim_space(q->value(2).toString()),
               text::rtrim_space(q->value(3).toString()),
               q->value(4).toInt(),
               q->value(5).toInt()};
    megyenev = text::rtrim_space(q->value(6).toString());
    regionev = text::rtrim_space(q->value(7).toString());
    return true;
}

bool qav_element_edit::take_irszam(int irszamid)
{
    // The address gets the new id only once the place has been read, so address and shown place
    // stay in step.
    if (!read_place(irszamid))
        return false;
    ocim.id_irszam = oirszam.irszamid;
    // Windows without this setting keep the settlement part that is already in the address.
    if (def_.pick_takes_varosresz)
        ocim.varosresz = oirszam.varosresz;
    return true;
}

QString qav_element_edit::koord_left(qav_koord_field f, const QString& typed)
{
    // Stores what was typed and keeps the text that comes back, which the window is to show in
    // place of the raw input.
    koord_box_[int(f)] = qav_koord_take(ocim, f, typed);
    return koord_box_[int(f)];
}

qav_torol qav_element_edit::period_torol(int at)
{
    return qav_nyitvatartas_torol(nyitvatartas, at, *def_.texts);
}

int qav_element_edit::own_provider() const
{
    if (!db_)
        return 0;
    // whivas_id_ has two meanings: for a new element it is the header's id, for an existing one
    // the element's own id, so there the header comes from the id_halozat field. Without a
    // matching header the answer is 0.
    const int halozat = creating() ? whivas_id_ : element.value(QStringLiteral("id_halozat")).toInt();
    auto q = db_->exec(QStringLiteral("SELECT id_ceg FROM halozat WHERE halozatid = ?"), {halozat});
    return q && q->next() ? q->value(0).toInt() : 0;
}

std::optional<qav_element_edit::allandohely_names> qav_element_edit::allandohely(int id) const
{
    if (id < 1 || !db_)
        return std::nullopt;
    auto q = db_->exec(QStringLiteral("SELECT hely_azon, hely_neve FROM hal_allandohely WHERE id = ?"), {id});
    if (!q || !q->next())
        return std::nullopt;
    return allandohely_names{text::rtrim_space(q->value(0).toString()), text::rtrim_space(q->value(1).toString())};
}

bool qav_element_edit::take_allandohely(int id, allandohely_names& names)
{
    // Looked up first, so that an unknown id changes neither the names nor the element and the two
    // always agree.
    const auto office = allandohely(id);
    if (!office)
        return false;
    names = *office;
    element.insert(QStringLiteral("id_allandohely"), id);
    return true;
}

bool qav_element_edit::field_left(const QString&, const QString&)
{
    // The default accepts any input; a subclass overrides it to judge its own fields.
    return true;
}

// Gives a hint in the status line when the street box is left, and blocks nothing; the save does
// that. An empty hint text in def_ switches that hint off. With uhsz_min 5, "Fő 1" has 4
// characters and counts as short.
void qav_element_edit::uhsz_left(const QString& typed) const
{
    const QString t = typed.trimmed();
    if (t.isEmpty() && !def_.uhsz_left_empty.isEmpty())
        ui::status(def_.uhsz_left_empty, 2000, true);
    else if (!t.isEmpty() && t.size() < def_.uhsz_min && !def_.uhsz_left_short.isEmpty())
        ui::status(def_.uhsz_left_short, 2000, true);
}

// Checks, writes and reports what the window should do next. In the answer the first value lets
// the window close, the second says it goes on with a new record, and then come the focus and
// perhaps a control's name. A default answer keeps the window open with nothing saved.
qav_element_edit::save_answer qav_element_edit::adatmentes()
{
    if (mode_ == qav_mode_teszt) {
        ui::status(QStringLiteral("Ez itt a mentés helye....   (Teszt üzemmód)"), 2000, true);
        // Test mode ends before any check or write.
        return {!def_.teszt_stays_open, false, focus::none};
    }
    if (read_only_ || !shell::check_modify_right(worker_))
        return {};
    // The hooks may each refuse with an answer of their own. This one comes before the common
    // checks, the next one after the address.
    if (auto refused = check_first())
        return *refused;
    if (ocim.id_irszam < 1) {
        ui::message(def_.irszam_missing, ui::msg_warning, adathiany);
        return {};
    }
    if (!def_.hrsz_caption.isEmpty()) {
        // Either the street or the land-registry number, and only one of them.
        const bool street = !ocim.uhsz.trimmed().isEmpty(), hrsz = !ocim.hrsz.trimmed().isEmpty();
        if (!street && !hrsz) {
            ui::message(QStringLiteral("Az 'Utca, házszám' és a 'Helyrajzi szám' mezők közül az egyik kitöltése kötelező!"),
                        ui::msg_warning, adathiany);
            return {false, false, focus::street};
        }
        if (street && hrsz) {
            ui::message(QStringLiteral("Az 'Utca, házszám' és a 'Helyrajzi szám' mezők közül csak az egyik tölthető ki.")
                            + QStringLiteral("Amennyiben a cím ismert, helyrajzi szám rögzítésére nincs szükség!"),
                        ui::msg_warning, QStringLiteral("Redundás adat"));
            return {false, false, focus::none, QStringLiteral("tb_hrsz")};
        }
    } else if (const QString street = ocim.uhsz.trimmed(); street.isEmpty() || street.size() < def_.uhsz_min) {
        // A street that is too short gets its own message only if the window has one; otherwise
        // the "missing" text serves both cases.
        const bool is_short = !street.isEmpty() && !def_.uhsz_short.isEmpty();
        ui::message(is_short ? def_.uhsz_short : def_.uhsz_missing, ui::msg_warning, adathiany);
        return {false, false, focus::street};
    }
    if (auto refused = check_after_address())
        return *refused;
    // The save works on copies; the window's own change only once everything is written.
    qav_cim_record cim = ocim;
    const auto koord = [&]() -> std::optional<save_answer> {
        if (def_.koord)
            switch (qav_koord_save_rule(cim)) {
            case qav_koord_refusal::eov: return save_answer{false, false, focus::eov_x};
            case qav_koord_refusal::wgs84: return save_answer{false, false, focus::wgs_lati};
            case qav_koord_refusal::none: break;
            }
        return std::nullopt;
    };
    const auto period_check = [&]() -> std::optional<save_answer> {
        if (def_.periods && qav_live_periods(nyitvatartas) == 0) {
            ui::message(def_.periods_missing, ui::msg_warning, adathiany);
            return save_answer{false, false, focus::period_new};
        }
        return std::nullopt;
    };
    const auto last = [this] { return check_last(); };
    // Most windows judge the coordinates before their last checks and the periods; some after.
    const auto after_periods = [this] { return check_after_periods(); };
    // The first refusal ends the save, so the order decides which message the user sees. The usual
    // order is coordinates, last checks, periods; the other is periods, last checks, coordinates.
    // check_after_periods() closes both.
    const std::function<std::optional<save_answer>()> koord_first[] = {koord, last, period_check, after_periods};
    const std::function<std::optional<save_answer>()> koord_last[] = {period_check, last, koord, after_periods};
    for (const auto& check : def_.koord_check_last ? koord_last : koord_first)
        if (auto refused = check())
            return *refused;
    if (!db_) {
        ui::message(def_.texts->element_not_open, ui::msg_info, gond);
        return {};
    }
    QVariantMap el = element;
    QList<qav_idokoz_row> periods = nyitvatartas;
    db::transaction tx(*db_);
    // write_all() has already told the user what failed. The rollback also undoes an address or
    // periods written before the failing step.
    if (!write_all(cim, el, periods)) {
        tx.rollback();
        return {};
    }
    if (!tx.commit()) {
        write_failed(QStringLiteral("A mentés nem sikerült, az adatbázisba semmi sem került."), ui::msg_warning, mentesi_hiba,
                     tx.error());
        return {};
    }
    // From here the members carry the ids given by the database, so a further save would update
    // these rows and not insert them again.
    ocim = cim;
    element = el;
    nyitvatartas = periods;
    // Lets a subclass take over its own copies, at the same point as the common ones.
    commit_own();
    // Set before the question below, so the caller gets the id whichever way the user answers.
    win_return_ = el.value(QStringLiteral("id")).toInt();
    if (def_.saved_status)
        ui::status(QStringLiteral("Rekord rögzítve"), 1000);
    // Only qav_mode_newrec offers another record; in other modes the window closes after one save.
    if (mode_ != qav_mode_newrec)
        return {true, false, focus::none};
    if (ui::message(def_.continue_question, ui::msg_question, QStringLiteral("Információ")) != ui::id_yes)
        return {true, false, focus::none};
    continue_new();
    return {false, true, focus::street, def_.continue_control};
}

// Writes the address, the periods, the element and the subclass's rows, in that order, since the
// later ones need the address id and write_own() the element's. It must run inside the caller's
// transaction. On false the arguments may be half changed, which is why they have to be copies.
bool qav_element_edit::write_all(qav_cim_record& cim, QVariantMap& el, QList<qav_idokoz_row>& periods)
{
    const db::database& db = *db_;
    const bool new_rec = creating();
    const db::table_def* cim_def = qav_table_def(QStringLiteral("cim"));
    const db::table_def* idokoz_def = qav_table_def(QStringLiteral("idokoz"));
    const db::table_def* el_def = qav_table_def(def_.table);

    // The address.
    if (!cim_def || !db.table_exists(QStringLiteral("cim"))) {
        ui::message(def_.texts->cim_not_open, ui::msg_info, gond);
        return false;
    }
    const QString cim_failed = QStringLiteral("Nem sikerült elmenteni a cim adatait");
    if (new_rec) {
        auto ins = db.insert(*cim_def, qav_cim_values(cim));
        if (!ins || *ins < 1) {
            write_failed(cim_failed, ui::msg_warning, mentesi_hiba, ins ? QString() : ins.error());
            return false;
        }
        cim.cimid = int(*ins);
        // Links the element to its new address before the element itself is written further down.
        el.insert(QStringLiteral("id_cim"), cim.cimid);
    } else {
        // An UPDATE that matches no row is no error in SQL, so a record deleted meanwhile would go
        // unnoticed without this look.
        if (!exists(db, QStringLiteral("cim"), QStringLiteral("cimid"), cim.cimid)) {
            ui::message(QStringLiteral("Nem találtam meg a módosítandó cím rekordot már!"), ui::msg_warning, mentesi_hiba);
            return false;
        }
        if (auto up = db.update(*cim_def, qav_cim_values(cim), QStringLiteral("cimid = ?"), {cim.cimid}); !up) {
            write_failed(cim_failed, ui::msg_warning, mentesi_hiba, up.error());
            return false;
        }
    }

    // The periods, in their order.
    for (int i = 0; i < periods.size();) {
        // The sign of idokozid says what to do: 12 updates row 12, 0 inserts a new row, and -12
        // deletes row 12.
        qav_idokoz_row& r = periods[i];
        if (r.idokozid > 0) {
            if (!exists(db, QStringLiteral("idokoz"), QStringLiteral("idokozid"), r.idokozid)) {
                ui::message(def_.texts->period_update_missing, ui::msg_info, update_problema);
                return false;
            }
            if (auto up = db.update(*idokoz_def, qav_idokoz_values(r), QStringLiteral("idokozid = ?"), {r.idokozid}); !up) {
                write_failed(QStringLiteral("Sikertelen mentési kísérlet az idokoz tábla rekordjának módosítása során"),
                             ui::msg_info, gond, up.error());
                return false;
            }
        } else if (r.idokozid == 0) {
            QVariantMap values = qav_idokoz_values(r);
            values.insert(QStringLiteral("id_cim"), cim.cimid);
            auto ins = db.insert(*idokoz_def, values);
            if (!ins || *ins < 1) {
                write_failed(QStringLiteral("Sikertelen mentési kísérlet az idokoz tábla új rekord felvitele során"), ui::msg_info,
                             gond, ins ? QString() : ins.error());
                return false;
            }
            // The new id goes into the row, so that the next save takes it for a stored one.
            r.idokozid = int(*ins);
            r.id_cim = cim.cimid;
        } else {
            if (!exists(db, QStringLiteral("idokoz"), QStringLiteral("idokozid"), -r.idokozid)) {
                ui::message(def_.texts->period_delete_missing, ui::msg_info, update_problema);
                return false;
            }
            if (auto del = db.exec(QStringLiteral("DELETE FROM idokoz WHERE idokozid = ?"), {-r.idokozid}); !del) {
                write_failed(def_.texts->period_delete_missing, ui::msg_info, update_problema, del.error());
                return false;
            }
            // The next row moves into place i, so the index must stay; stepping on would skip that
            // row.
            periods.removeAt(i);
            continue;
        }
        ++i;
    }

    // The element.
    if (!el_def || !db.table_exists(def_.table)) {
        ui::message(def_.texts->element_not_open, ui::msg_info, gond);
        return false;
    }
    QVariantMap values = el;
    // The key is not written as a field: a new row gets its id from the database, an existing one
    // is found by it.
    values.remove(QStringLiteral("id"));
    if (new_rec) {
        // In a new record whivas_id_ is the header's id, and this is where the element is tied to
        // that header.
        values.insert(QStringLiteral("id_halozat"), whivas_id_);
        auto ins = db.insert(*el_def, values);
        if (!ins || *ins < 1) {
            write_failed(def_.insert_failed, ui::msg_warning, mentesi_hiba, ins ? QString() : ins.error());
            return false;
        }
        // Takes the header link over as well, then puts back the id that was removed before the
        // insert.
        el = values;
        el.insert(QStringLiteral("id"), *ins);
    } else {
        if (!exists(db, def_.table, QStringLiteral("id"), whivas_id_)) {
            ui::message(def_.update_missing, ui::msg_warning, mentesi_hiba);
            return false;
        }
        if (auto up = db.update(*el_def, values, QStringLiteral("id = ?"), {whivas_id_}); !up) {
            write_failed(def_.insert_failed, ui::msg_warning, mentesi_hiba, up.error());
            return false;
        }
        el.insert(QStringLiteral("id"), whivas_id_);
    }
    // The element's own rows.
    return write_own(db, el);
}

// Turns the record just saved into the draft of the next one. The ids go to 0 so that the next
// save inserts; place, periods and other fields stay, to spare the user typing them again.
void qav_element_edit::continue_new()
{
    element.insert(QStringLiteral("id"), 0);
    element.insert(QStringLiteral("id_cim"), 0);
    ocim.cimid = 0;
    ocim.uhsz.clear();
    if (def_.continue_clears_hrsz)
        ocim.hrsz.clear();
    // The type and the four numbers are cleared together, since they describe the street that was
    // just emptied; show_koord() then renews the boxes.
    ocim.koordtip = qav_koordtip_none;
    ocim.eov_x = ocim.eov_y = ocim.wgs_lati = ocim.wgs_longi = 0;
    show_koord();
    // The same periods again, as new rows of the next address.
    for (qav_idokoz_row& r : nyitvatartas) {
        r.idokozid = 0;
        r.id_cim = 0;
    }
    // Last, so that a subclass sees the ids already at zero when it resets its own rows.
    continue_own();
}

bool qav_email_form_ok(const QString& email)
{
    const QString t = email.trimmed();
    if (t.isEmpty())
        return true;
    const qsizetype at = t.indexOf(u'@');
    // Below 1 means no @ at all (-1) or nothing in front of it (0).
    if (at < 1)
        return false;
    const qsizetype stop = t.indexOf(u'.', at + 1);
    // Also covers a missing dot, where stop is -1, and a dot right after the @, as in "a@.hu",
    // where stop is 2 and not greater than 2.
    return stop > at + 1 && t.size() - stop - 1 >= 2;
}

}  // namespace qaltin::postal
