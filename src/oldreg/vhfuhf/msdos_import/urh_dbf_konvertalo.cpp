/*
 * Reads the old tables one after the other and merges their rows into the open registry set within
 * one transaction. The run checks the right, refuses a set in use, opens the set, lets one merger
 * stage the tables in the order of old_tables, commits once, and closes the set again. Stations
 * come before frequencies and towers, because those rows take their `allomasid` from the station
 * rows. A missing or unreadable old table is passed over, while a row that cannot be staged ends
 * the run before the commit.
 */
#include "oldreg/vhfuhf/msdos_import/urh_dbf_konvertalo.h"

#include "oldreg/free_tables.h"
#include "oldreg/records.h"
#include "oldreg/vhfuhf/urh_change_set.h"

#include "platform/dbf/files.h"
#include "platform/dbf/reader.h"

#include <QDir>
#include "platform/message.h"
#include "platform/text/text.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");

// What differs between the five merges. An entry with an empty `station` is matched by its key
// tag, one with four names first has to find its station.
struct old_table {
    const char* file;
    const char* suffix;        // of the registry's work area
    const char* key_tag;       // of the registry's table; the station tag for ufr/uto
    const char* open_failed;
    const char* counter;
    std::array<const char*, 4> station;  // the old station key of ufr/uto, in ehsza order
};

// The order is part of the logic: ual.dbf must precede ufr.dbf and uto.dbf so that stations added
// in this run can be found, and merge treats positions 2, 3 and 4 as stations, frequencies and
// towers. The same positions index msdos_import_result::stored.
const std::array<old_table, 5> old_tables{{
    {"upa.dbf", "par", "pekod", "A megadott könyvtárban nem tudom megnyitni a upa.dbf-t!\r\nA partner adatokat nem tudtam konvertálni!",
     "Partner rekord:", {}},
    {"uen.dbf", "hal", "ehsz", "A megadott könyvtárban nem tudom megnyitni a uen.dbf-t!\r\nAz engedély adatokat nem tudtam konvertálni!",
     "Hálózat rekord:", {}},
    {"ual.dbf", "all", "ehsza", "A megadott könyvtárban nem tudom megnyitni a ual.dbf-t!\r\nAz állomás adatokat nem tudtam konvertálni!",
     "Állomás rekord:", {}},
    {"ufr.dbf", "fr", "ehsza", "A megadott könyvtárban nem tudom megnyitni a ufr.dbf-t!\r\nA frekvencia adatokat nem tudtam konvertálni!",
     "Frekvencia rekord:", {"fekod", "fhkod", "feszam", "fakod"}},
    {"uto.dbf", "tor", "ehsza", "A megadott könyvtárban nem tudom megnyitni az uto.dbf-t!\r\nA torony adatokat nem tudtam konvertálni!",
     "Torony rekord:", {"tekod", "thkod", "teszam", "takod"}},
}};

// Pairs by position with old_table::station: for ufr.dbf the value of "fekod" is looked up as
// "aekod", that of "fhkod" as "ahkod", and so on.
const std::array<const char*, 4> station_fields{"aekod", "ahkod", "aeszam", "aakod"};

struct old_record {
    QVariantMap values;  // by the old field name, lower case
};

// One object serves the whole run, so that the rows of the five tables gather in a single
// transaction.
class merger {
public:
    merger(const QString& olddir, msdos_import_result& result) : olddir_(olddir), result_(result) {}
    // False when a row could not be staged: the run stops, nothing is written.
    bool merge(const old_table& t);
    // Public because the caller commits it, and only after the last table has been merged.
    table_transaction tx;

private:
    // The values of the old record that the registry's table has a field for.
    QVariantMap same_named(const old_record& r, const table_image& img) const;
    bool stage(work_area& area, int row, const QVariantMap& values, QHash<QString, int>& keyed, const QString& key);

    QString olddir_;
    msdos_import_result& result_;
};

// Goes by the registry's fields, so old fields unknown there drop out. Registry fields the old
// table lacks are left out of the map, and write_fields then keeps their value or makes them
// blank.
QVariantMap merger::same_named(const old_record& r, const table_image& img) const
{
    QVariantMap out;
    const QStringList& names = img.lower_names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name == u"allomasid")
            continue;  // the registry's own id
        if (const auto v = r.values.constFind(name); v != r.values.cend())
            out.insert(name, value_for_field(*v, img.layout().fields[i].def));
    }
    return out;
}

// Writes into `row`, or appends when it is -1, and remembers the row under `key`. A later old
// record with the same key therefore overwrites this row instead of adding a second one.
bool merger::stage(work_area& area, int row, const QVariantMap& values, QHash<QString, int>& keyed, const QString& key)
{
    if (const outcome o = write_fields(tx, area, row, values); !o) {
        ui::message(o.error() + crlf + QStringLiteral("A konvertálás leállt. ") + msg_urh_unchanged, ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    // The row number is asked for after the write, since an appended row has none before it.
    keyed.insert(key, area.row());
    return true;
}

// Returns true for a missing or unreadable table too, so that the other tables still get their
// turn.
bool merger::merge(const old_table& t)
{
    const QString file = QString::fromLatin1(t.file);
    const QString path = dbf::find_file_nocase(olddir_, file);
    if (path.isEmpty()) {
        ui::bell();
        ui::status(QStringLiteral("A megadott útvonalon nincs ") + file + QStringLiteral(" file!"), 2000);
        return true;
    }
    auto reader = dbf::reader::open(path);
    if (!reader) {
        ui::message(QString::fromUtf8(t.open_failed) + crlf + reader.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return true;
    }
    ui::status(file + QStringLiteral(" feldolgozása folyamatban..."), 0);
    // The whole table is read into memory before the first row is staged. A read error halfway
    // thus leaves the table out entirely rather than half merged.
    QList<old_record> records;
    QStringList names;
    for (const dbf::field& f : (*reader)->fields())
        names.append(f.def.name.toLower());
    for (quint32 i = 0; i < (*reader)->record_count(); ++i) {
        auto rec = (*reader)->read(i);
        if (!rec) {
            ui::message(QString::fromUtf8(t.open_failed) + crlf + rec.error(), ui::msg_warning, QStringLiteral("Figyelem"));
            return true;
        }
        if (rec->deleted)
            continue;
        old_record r;
        for (int f = 0; f < names.size(); ++f)
            r.values.insert(names[f], rec->values[f]);
        records.append(r);
    }
    // The first three entries give no station names, so their pointers are null.
    const bool by_station = t.station[0] != nullptr;
    workspace& ws = workspace::instance();
    // The pointer is used untested: merge may run only after open_urh_set has succeeded with the
    // prefix "u", which gives the alias "uall".
    work_area& stations = *ws.find(QStringLiteral("uall"));
    const tag& station_tag = *stations.image().find_tag(QStringLiteral("ehsza"));
    // The station key an old frequency or tower record names, as the station tag joins it.
    auto station_key = [&](const old_record& r) {
        QVariantMap key;
        for (int k = 0; k < 4; ++k) {
            const QString field = QLatin1String(station_fields[size_t(k)]);
            // The old value is brought to the registry field's type first, otherwise a number such
            // as 12 would not match the same code stored right-aligned as text.
            key.insert(field, value_for_field(r.values.value(QLatin1String(t.station[size_t(k)])),
                                       *oldreg_catalogue().table(QStringLiteral("urhall"))->field(field)));
        }
        return key_of_values(stations.image(), station_tag, key);
    };
    if (by_station) {
        // In the order of the old tables' station tag.
        QList<QString> keys;
        for (const old_record& r : records)
            keys.append(station_key(r));
        QList<int> order(records.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts row numbers by the keys computed above. Being stable, it keeps file order among
        // the records of one station, so of two records for the same target the later in the file
        // is the one that remains.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
        QList<old_record> sorted;
        for (int i : order)
            sorted.append(records[i]);
        records = sorted;
    }

    work_area& area = *ws.find(QStringLiteral("u") + QLatin1String(t.suffix));
    table_image& img = area.image();
    // The position comes from the address, so `t` must be the element of old_tables itself; a copy
    // would give a meaningless index.
    const size_t index = size_t(&t - old_tables.data());
    QHash<QString, int> keyed;
    QHash<QString, int> station_rows;
    if (by_station)
        station_rows = rows_by_key(stations.image(), station_tag);
    // Frequencies by station and both frequencies (fixed-point), towers by station.
    auto target_key = [&](const QVariantMap& v) -> QString {
        // The frequencies enter the key as whole numbers, because doubles from two sources may
        // differ in their last bits. The parts are joined as id|afr|vfr, so a station may have
        // many rows as long as one of the two frequencies differs.
        if (&t == &old_tables[3])
            return QString::number(v.value(QStringLiteral("allomasid")).toLongLong()) + u'|'
                + QString::number(frequency_units(v.value(QStringLiteral("afr")).toDouble())) + u'|'
                + QString::number(frequency_units(v.value(QStringLiteral("vfr")).toDouble()));
        // The station alone is the key, so a station's second tower record overwrites its first.
        if (&t == &old_tables[4])
            return QString::number(v.value(QStringLiteral("allomasid")).toLongLong());
        return key_of_values(img, *img.find_tag(QLatin1String(t.key_tag)), v);
    };
    // Registry rows go through the same target_key as the incoming ones, which is what makes them
    // comparable. Of rows with equal keys the first is kept, and only that one can be overwritten.
    for (int r = 0; r < img.row_count(); ++r)
        if (!img.deleted(r) && !keyed.contains(target_key(row_values(img, r))))
            keyed.insert(target_key(row_values(img, r)), r);

    const double total = double(std::max<qsizetype>(records.size(), 1));
    int read = 0;
    int& stored = result_.stored[index];
    for (const old_record& rec : records) {
        ++read;
        QVariantMap values = same_named(rec, img);
        if (by_station) {
            const int station = station_rows.value(station_key(rec), -1);
            // Not an error: the record is counted for the closing status line and the run goes on.
            if (station < 0) {
                ++(index == 3 ? result_.frequencies_without_station : result_.towers_without_station);
                continue;
            }
            // Must be in the map before target_key is called, because same_named leaves
            // `allomasid` out and both station-bound keys begin with it.
            values.insert(QStringLiteral("allomasid"),
                          stations.image().row(station)[stations.image().field(QStringLiteral("allomasid"))].toDouble());
            if (index == 3) {
                // Rounded before the key is made, so that the key and the stored row rest on the
                // same value: 160.1234567 is both matched and stored as 160.12346.
                for (const char* f : {"afr", "vfr"})
                    values.insert(QLatin1String(f), text::round_to(values.value(QLatin1String(f)).toDouble(), 5));
            }
        }
        const QString key = target_key(values);
        const int row = keyed.value(key, -1);
        // Only a new station gets an id. An existing one keeps its own, as the map does not name
        // the field, and so the frequency and tower rows that refer to it stay attached.
        if (index == 2 && row < 0)
            values.insert(QStringLiteral("allomasid"), double(next_allomasid(area)));
        if (!stage(area, row, values, keyed, key))
            return false;
        ++stored;
        // Shown at every hundredth record, skipped ones included: after 300 of 1200 frequency
        // records the line reads "Frekvencia rekord:   300    Kész:  25%".
        if (read % 100 == 0)
            ui::status(QString::fromUtf8(t.counter) + QString::number(read).rightJustified(6, u' ') + QStringLiteral("    Kész:")
                           + QString::number(int(read / total * 100.0)).rightJustified(4, u' ') + u'%',
                       0);
    }
    // Reached only by a table read whole and staged; the closing message relies on this list to
    // name the tables.
    result_.read_files.append(path);
    ui::bell();
    ui::clear_status();
    return true;
}

}  // namespace

// The three early returns leave `committed` false and the counters at zero. Past them the set is
// open, so every later path has to reach urh_dbf_close.
msdos_import_result urh_dbf_konvertalo(const msdos_import_request& request, const shell::radiokornyezet& env,
                                       const shell::dolgozo& worker)
{
    msdos_import_result result;
    if (!shell::check_modify_right(worker))
        return result;
    // merge builds its aliases with the same letter, so the two must change together.
    const QString prefix = QStringLiteral("u");
    if (refuse_when_in_use(prefix))
        return result;
    if (!open_urh_set(set_dir(request.urhdir), prefix, env))
        return result;
    bool whole = true;
    if (workspace::instance().is_open(QStringLiteral("olddbf"))) {
        ui::message(QStringLiteral("Valami azt súgja, hogy valami használja a munkaterületeimet!") + crlf
                        + QStringLiteral("Javaslom zárd le előbb azt a munkafolyamatot és utána konvertálj!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        whole = false;
    } else {
        // Lives in this block so that the merger and its transaction are gone before the set is
        // closed below.
        merger run(set_dir(request.olddir), result);
        for (const old_table& t : old_tables) {
            if (!run.merge(t)) {
                whole = false;
                break;
            }
        }
        if (whole) {
            // Staged rows reach the files here and nowhere earlier.
            if (const outcome o = run.tx.commit(); !o) {
                ui::message(QStringLiteral("Az URH adatbázis nem írható: %1").arg(o.error()) + crlf + run.tx.what_stayed(msg_urh_unchanged),
                            ui::msg_warning, QStringLiteral("Figyelem"));
                whole = false;
            }
        }
    }
    // Also true when none of the old tables was found, provided the commit succeeded; read_files
    // tells the two cases apart.
    result.committed = whole;
    (void)urh_dbf_close(prefix);  // answers 0 in every case
    QString end = QStringLiteral("Konvertálások vége!");
    // The run names the tables it read, or says that the directory held none of them.
    if (whole && result.read_files.isEmpty()) {
        QStringList names;
        for (const old_table& t : old_tables)
            names << QString::fromLatin1(t.file);
        ui::message(QStringLiteral("A(z) %1 könyvtárban nincs beolvasható tábla (%2).").arg(QDir::toNativeSeparators(set_dir(request.olddir)),
                                                                                       names.join(QStringLiteral(", ")))
                        + crlf + msg_urh_unchanged,
                    ui::msg_info, QStringLiteral("Információ"));
    } else if (whole) {
        QStringList shown;
        for (const QString& f : result.read_files)
            shown << QDir::toNativeSeparators(f);
        end += QStringLiteral(" Beolvasott táblák: ") + shown.join(QStringLiteral(", ")) + u'.';
    }
    if (result.frequencies_without_station + result.towers_without_station > 0)
        end += QStringLiteral(" Állomás nélkül kimaradt: %1 frekvencia és %2 torony rekord.")
                   .arg(result.frequencies_without_station)
                   .arg(result.towers_without_station);
    ui::status(end, 0);
    return result;
}

}  // namespace qaltin::oldreg
