/*
 * Reads and writes the stored settings row and keeps the dialog's two tick lists in step with it.
 * The lists are rebuilt from the map-data tables, then xxxview_set puts the stored ticks on the
 * rows with equal keys; the mouse handlers change only the lists, and beallit turns them back into
 * arrays. Reading and saving both pass through open_table, so whichever runs first creates a
 * missing table. Keys are compared as padded text, so the blanks in front of a number belong to
 * the key.
 */
#include "maps/mapsetup.h"

#include "geodesy/terrain/work_tables.h"
#include "platform/db/database.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFileInfo>

namespace qaltin::maps {

namespace {

const QString table_name = QStringLiteral("mapsetup");

const db::table_def& mapsetup_table()
{
    // Loaded once and kept until the program ends, because the function returns a reference into
    // it. The schema has to define mapsetup, since the lookup's result is dereferenced at once.
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    return *cat.table(table_name);
}

// The plain fields in the table's order, as the object holds them.
struct int_field {
    const char* name;
    int mapsetup::*member;
};
// Both row_of and mapsetupdbf_read loop over this array, so an integer setting is written and read
// back only when it has an entry here whose text equals the column's name.
constexpr int_field int_fields[] = {
    {"size_a3", &mapsetup::size_a3},     {"allolap", &mapsetup::allolap},     {"mapscale", &mapsetup::mapscale},
    {"maporszag", &mapsetup::maporszag}, {"mapmegye", &mapsetup::mapmegye},   {"mapkozigh", &mapsetup::mapkozigh},
    {"mapviz", &mapsetup::mapviz},       {"mappalya", &mapsetup::mappalya},   {"mapfout", &mapsetup::mapfout},
    {"mapfine", &mapsetup::mapfine},     {"citydbf", &mapsetup::citydbf},     {"cityminfo", &mapsetup::cityminfo},
    {"ukonthdbf", &mapsetup::ukonthdbf}, {"mappichdbf", &mapsetup::mappichdbf},
};

QVariantMap row_of(const mapsetup& s)
{
    QVariantMap row{{QStringLiteral("name"), s.name},
                    {QStringLiteral("version"), s.version},
                    {QStringLiteral("ukhview"), tick_lines(s.ukhview)},
                    {QStringLiteral("bmpview"), tick_lines(s.bmpview)}};
    for (const int_field& f : int_fields)
        row.insert(QString::fromLatin1(f.name), s.*f.member);
    return row;
}

// The table of the work directory, created with its row of defaults when it is missing.
result<db::database> open_table(const QString& workdir)
{
    result<db::database> db = geodesy::terrain::open_directory_tables(workdir);
    if (!db)
        return result<db::database>::failure(
            QStringLiteral("Nem tudtam megnyitni a mapsetup.dbf állományt!\n%1").arg(db.error()));
    if (db->table_exists(table_name))
        return db;
    // The default row carries each array as one row of two empty texts.
    mapsetup defaults;
    // An empty tick_row is written as a lone tab and parsed back as one row with empty tick and
    // key, which ticks nothing.
    defaults.ukhview = {tick_row{}};
    defaults.bmpview = {tick_row{}};
    db::transaction tx(*db);
    outcome made = db->create_table(mapsetup_table());
    if (made) {
        if (result<qint64> ins = db->insert(mapsetup_table(), row_of(defaults)); !ins)
            made = outcome::failure(ins.error());
    }
    // The commit comes only after both the table and its default row were made; either error, or
    // one from the commit itself, ends in the same message.
    if (made && !tx.commit())
        made = outcome::failure(tx.error());
    if (!made)
        return result<db::database>::failure(
            QStringLiteral("Nem tudtam létrehozni a mapsetup.dbf állományt!\n%1").arg(made.error()));
    return db;
}

// Finds a row by its key, whatever its tick; the first match wins, and -1 means that no row has
// the key.
int ticked_row(const QList<list_row>& rows, const QString& key)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].key == key)
            return i;
    return -1;
}

// A contour's group is its type, which fills the first four of the seven characters as long as the
// number stays below 1000: type 12, number 34 gives "  12034" and the group "  12". A picture row
// is a group of its own.
QString group_of(mapsetup_dialog::list_kind kind, const QString& key)
{
    return kind == mapsetup_dialog::list_kind::contours ? key.left(4) : key;
}

const QString ticked = QStringLiteral("*");
const QString blank = QStringLiteral(" ");

}  // namespace

QString tick_lines(const QList<tick_row>& rows)
{
    QStringList lines;
    for (const tick_row& r : rows)
        lines << r.tick + u'\t' + r.key;
    return lines.join(u'\n');
}

QList<tick_row> parse_tick_lines(const QString& text)
{
    QList<tick_row> rows;
    // Splitting an empty text would still give one empty line, and so a row that was never stored.
    if (text.isEmpty())
        return rows;
    for (const QString& line : text.split(u'\n')) {
        // Only the first tab separates, and nothing is trimmed, so the key keeps its leading
        // blanks. A line without a tab becomes a tick with an empty key.
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            rows.append({line, QString()});
        else
            rows.append({line.left(tab), line.mid(tab + 1)});
    }
    return rows;
}

result<mapsetup> mapsetupdbf_read(const QString& workdir)
{
    result<db::database> db = open_table(workdir);
    if (!db)
        return result<mapsetup>::failure(db.error());
    const auto row = db::read_first_map(*db, QStringLiteral("SELECT * FROM mapsetup ORDER BY rowid LIMIT 1"));
    if (!row)
        return result<mapsetup>::failure(
            QStringLiteral("Nem tudtam beolvasni a mapsetup.dbf állományt!\n%1").arg(row.error()));
    mapsetup s;
    // A table without a row is no failure: the class defaults are given.
    if (!row->has_value())
        return s;
    const QVariantMap& r = **row;
    s.name = r.value(QStringLiteral("name")).toString();
    s.version = r.value(QStringLiteral("version")).toString();
    for (const int_field& f : int_fields)
        s.*f.member = r.value(QString::fromLatin1(f.name)).toInt();
    s.ukhview = parse_tick_lines(r.value(QStringLiteral("ukhview")).toString());
    s.bmpview = parse_tick_lines(r.value(QStringLiteral("bmpview")).toString());
    return s;
}

outcome mapsetupdbf_save(const QString& workdir, const mapsetup& settings)
{
    result<db::database> db = open_table(workdir);
    if (!db)
        return outcome::failure(db.error());
    // The lowest rowid is the row that mapsetupdbf_read takes, so a save changes exactly what the
    // next read returns. A null value means an empty table, and the settings are inserted instead.
    const auto first = db::read_value(*db, QStringLiteral("SELECT rowid FROM mapsetup ORDER BY rowid LIMIT 1"));
    if (!first)
        return outcome::failure(first.error());
    db::transaction tx(*db);
    if (first->isNull()) {
        if (result<qint64> ins = db->insert(mapsetup_table(), row_of(settings)); !ins)
            return outcome::failure(ins.error());
    } else if (result<int> up = db->update(mapsetup_table(), row_of(settings), QStringLiteral("rowid = ?"), {*first});
               !up) {
        return outcome::failure(up.error());
    }
    if (!tx.commit())
        return outcome::failure(tx.error());
    return {};
}

QString contour_key(int ukhtip, int ukhtipsz)
{
    // The product is formed in 64 bits, so a large type cannot overflow an int before it becomes
    // text.
    return QStringLiteral("%1").arg(qint64(ukhtip) * 1000 + ukhtipsz, 7);
}

QString picture_group_key(qint64 mph_kod)
{
    return QStringLiteral("%1").arg(mph_kod, 10);
}

void mapsetup_dialog::build_lists()
{
    ukhview_.clear();
    bmpview_.clear();
    // A catalogue of the map data that is missing or unreadable leaves its list empty: the
    // settings themselves are still shown and given.
    struct catalogue {
        const QString& dir;
        const char* table;
        const char* statement;
        const char* missing;
        const char* unreadable;
        QList<list_row>& rows;
        bool contours;
    };
    // Each entry ties a table to the list it fills. The column order of its statement matters,
    // because the rows are read by position below.
    const catalogue catalogues[] = {
        {dirs_.mapdir, "ukonth", "SELECT ukhtip, ukhtipsz, ukhnev FROM ukonth ORDER BY rowid",
         "Nincs ukonth.dbf file a megadott útvonalon!", "Nem nyitható ukonth.dbf", ukhview_, true},
        {dirs_.mappicdir, "mappich", "SELECT mph_kod, mph_nev FROM mappich ORDER BY mph_kod, rowid",
         "Nincs mappich.dbf file a megadott útvonalon!", "Nem nyitható mappich.dbf", bmpview_, false},
    };
    for (const catalogue& c : catalogues) {
        const QString file = db::directory_tables_path(c.dir);
        if (c.dir.isEmpty() || !QFileInfo::exists(file)) {
            ui::status(QString::fromUtf8(c.missing), 2000);
            continue;
        }
        result<db::database> db = db::database::open(file, db::database::mode::existing);
        if (db && !db->table_exists(QString::fromLatin1(c.table))) {
            ui::status(QString::fromUtf8(c.missing), 2000);
            continue;
        }
        // A failed open is passed on as a failed read, so both end in one status text. The whole
        // result is read before the first row is appended, so a failure leaves no half-filled
        // list.
        const auto read = db ? db::read_all(*db, QString::fromLatin1(c.statement))
                             : result<QList<QVariantList>>::failure(db.error());
        if (!read) {
            ui::status(QString::fromUtf8(c.unreadable), 2000);
            continue;
        }
        for (const QVariantList& r : *read) {
            if (c.contours) {
                c.rows.append({blank, contour_key(r.value(0).toInt(), r.value(1).toInt()), r.value(2).toString()});
            } else {
                const QString key = picture_group_key(r.value(0).toLongLong());
                // Several table rows may share a group code. They arrive sorted by code, so
                // comparing with the last key is enough to list each code once, under the name
                // with the lowest rowid.
                if (c.rows.isEmpty() || c.rows.last().key != key)
                    c.rows.append({blank, key, r.value(1).toString()});
            }
        }
    }
}

std::optional<mapsetup> mapsetup_dialog::load()
{
    // The lists are rebuilt before the settings are read, so after a failed read they stand
    // without ticks while the edited object keeps its former values.
    build_lists();
    result<mapsetup> stored = mapsetupdbf_read(dirs_.workdir);
    if (!stored) {
        ui::message(stored.error(), ui::msg_warning, QStringLiteral("Hiba"));
        return std::nullopt;
    }
    msupclass_ = *stored;
    xxxview_set(msupclass_);
    return msupclass_;
}

void mapsetup_dialog::setup(const mapsetup* given)
{
    build_lists();
    // A given object is copied, so later edits do not reach the caller's instance; the work
    // directory is not read in this case.
    if (given) {
        msupclass_ = *given;
    } else {
        result<mapsetup> stored = mapsetupdbf_read(dirs_.workdir);
        if (stored)
            msupclass_ = *stored;
        else
            ui::message(stored.error(), ui::msg_warning, QStringLiteral("Hiba"));
    }
    xxxview_set(msupclass_);
}

// Only adds ticks and never clears one, so it relies on build_lists having just filled the lists
// with blanks. A stored key without a row is passed over.
void mapsetup_dialog::xxxview_set(const mapsetup& settings)
{
    const auto tick = [](const QList<tick_row>& stored, QList<list_row>& rows) {
        for (const tick_row& r : stored)
            if (r.tick == ticked)
                if (const int i = ticked_row(rows, r.key); i >= 0)
                    rows[i].tick = ticked;
    };
    tick(settings.ukhview, ukhview_);
    tick(settings.bmpview, bmpview_);
}

void mapsetup_dialog::click(list_kind kind, int row)
{
    QList<list_row>& r = rows(kind);
    // A row outside the list, such as -1 for no selection, is ignored.
    if (row < 0 || row >= r.size())
        return;
    r[row].tick = r[row].tick == ticked ? blank : ticked;
}

void mapsetup_dialog::mark_group(list_kind kind, int row, const QString& tick)
{
    QList<list_row>& r = rows(kind);
    if (row < 0 || row >= r.size())
        return;
    const QString group = group_of(kind, r[row].key);
    // Marking runs downwards from the chosen row until the group changes; rows of the same group
    // above it keep their ticks. With three contours of one type, a double click on the second
    // ticks the second and third.
    for (int i = row; i < r.size() && group_of(kind, r[i].key) == group; ++i)
        r[i].tick = tick;
}

void mapsetup_dialog::double_click(list_kind kind, int row)
{
    mark_group(kind, row, ticked);
}

void mapsetup_dialog::right_click(list_kind kind, int row)
{
    mark_group(kind, row, blank);
}

// Starts from the controls, then puts back what they do not own: name, version and the border flag
// come from the object held so far. The result becomes the held object, so a further call builds
// on it.
mapsetup mapsetup_dialog::beallit(const mapsetup& controls)
{
    mapsetup s = controls;
    s.name = msupclass_.name;
    s.version = msupclass_.version;
    // The administrative-border flag is shown, not edited.
    s.mapkozigh = msupclass_.mapkozigh;
    const auto arrays = [](const QList<list_row>& rows) {
        QList<tick_row> out;
        // Every list row is stored, ticked or blank, in list order.
        for (const list_row& r : rows)
            out.append({r.tick, r.key});
        return out;
    };
    s.ukhview = arrays(ukhview_);
    s.bmpview = arrays(bmpview_);
    msupclass_ = s;
    return s;
}

mapsetup mapsetup_dialog::ment(const mapsetup& controls)
{
    // The held object is updated before the store is tried, so a failed save still leaves the new
    // settings in use for this dialog.
    const mapsetup s = beallit(controls);
    if (outcome saved = mapsetupdbf_save(dirs_.workdir, s); !saved)
        ui::message(QStringLiteral("Nem tudtam menteni a térkép beállításait, a tárolt beállítások nem változtak!\n%1")
                        .arg(saved.error()),
                    ui::msg_warning, QStringLiteral("Hiba"));
    return s;
}

mapsetup_dialog::dirs terkep2_setup_dirs()
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    // The third value becomes workdir, so here the mapsetup table is kept in the directory for
    // temporary files.
    return {env.dir_path(env.mapdir), env.dir_path(env.mappicdir), env.dir_path(env.tmpdir)};
}

mapsetup_dialog::dirs terkep_setup_dirs()
{
    const shell::app_context* ctx = shell::app_context::current();
    // Both the context and its paths may be absent; the defaults below then also use tmpdir as the
    // work directory.
    if (ctx && ctx->paths) {
        const shell::public_paths& p = *ctx->paths;
        return {p.resolve(p.path_mapdir), p.resolve(p.path_mappicdir), p.resolve(p.path_workdir)};
    }
    const shell::radiokornyezet defaults;
    return {defaults.dir_path(defaults.mapdir), defaults.dir_path(defaults.mappicdir),
            defaults.dir_path(defaults.tmpdir)};
}

}  // namespace qaltin::maps
