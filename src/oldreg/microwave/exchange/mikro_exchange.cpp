/*
 * Converts microwave data between five exchange dbf files and the five registry tables, in both
 * directions, guided by the shared tables of file kinds and column pairs. The import opens the
 * registry as "mikro", puts every record of the five files into one transaction and commits it
 * only when all of them were read. The export opens it as "sm", collects all records in memory,
 * writes the files under temporary names and then replaces the old set in one step. Small helpers
 * between the two translate codes, years and document numbers, and both directions depend on them
 * agreeing.
 */
#include "oldreg/microwave/exchange/mikro_exchange.h"

#include "oldreg/free_tables.h"
#include "oldreg/table_transaction.h"
#include "oldreg/vhfuhf/exchange/floppy_run.h"
#include "oldreg/vhfuhf/urh_change_set.h"
#include "oldreg/work_areas.h"

#include "geodesy/dtmszam.h"
#include "platform/dbf/files.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/text/text.h"
#include "platform/written_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString figyelem = QStringLiteral("Figyelem");

// What differs between the five files. The suffix after an alias prefix names the work area
// ("mikro" and "par" give "mikropar"), and the key tag decides which row a record belongs to.
struct file_kind {
    const char* file;
    const char* suffix;
    const char* key_tag;
    const char* read_status;
    const char* write_status;
    const char* not_found;
    const char* open_failed;
    const char* prompt;
    const char* title;
};

// The order is fixed: the importer indexes with the mikro_file value, and the export uses 0 to 4
// for partners, networks, stations, antennas and equipment, here and in its arrays beside this
// one.
const std::array<file_kind, 5> kinds{{
    {"engfile.dbf", "par", "ekod", "Partner adatok felolvasása ...", "Partner adatok konvertálása ...",
     "Nem található a partner adatokat tartalmazó file, amely az alábbi:",
     "Nem tudtam megnyitni partner adatokat tartalmazó állományt a", "Partner file:",
     "Kötetlen nevű partner állomány kiválasztása"},
    {"halfile.dbf", "hal", "eh", "Hálózat adatok felolvasása ...", "Hálózat adatok konvertálása ...",
     "Nem található a hálózat adatokat tartalmazó file, amely az alábbi:", "Nem tudtam megnyitni a hálózat állományt a",
     "Hálózat file:", "Kötetlen nevű hálózat állomány kiválasztása"},
    {"allfile.dbf", "all", "eha", "Állomás adatok felolvasása ...", "Állomás adatok konvertálása ...",
     "Nem található az állomás adatokat tartalmazó file, amely az alábbi:",
     "Nem tudtam megnyitni az állomás adatokat tartalmazó file-t a", "Állomás file:", "Kötetlen nevű állomás file kiválasztása"},
    {"antfile.dbf", "ant", "anttipus", "Antenna adatok felolvasása ...", "Antenna adatok konvertálása ...",
     "Nem található az antenna adatokat tartalmazó file, amely az alábbi:", "Nem tudtam megnyitni az antenna állományt a",
     "Antenna file:", "Kötetlen nevű antenna file kiválasztása"},
    {"berfile.dbf", "ber", "bertipus", "Berendezés adatok felolvasása ...", "Berendezés adatok konvertálása ...",
     "Nem található a berendezés adatokat tartalmazó file, amely az alábbi:", "Nem tudtam megnyitni berendezés állományt a",
     "Berendezés file:", "Kötetlen nevű berendezés file kiválasztása"},
}};

// Station columns of the file and the registry fields they fill, both ways.
const std::array<std::pair<const char*, const char*>, 24> station_columns{{
    {"adofreki", "afr"},         {"vevofreki", "vfr"},       {"adoallomas", "allomas"},  {"ado_utca", "utca"},
    {"ado_hazsz", "hazszam"},    {"adas_o_sav", "adasmod"},  {"ado_k_eovx", "eovx"},     {"ado_k_eovy", "eovy"},
    {"ok_tavols", "oktav"},      {"tf_magass", "tfmag"},     {"vevoallom", "v_allomas"}, {"vevo_eovx", "v_eovx"},
    {"vevo_eovy", "v_eovy"},     {"vizsg_ered", "ifrb_ered"}, {"megjegyz_1", "ifrb_megj1"}, {"egyeb_megj", "ifrb_emegj"},
    {"ber_tipus", "bertipus"},   {"tp_csillap", "a_tapvonal"}, {"fold_f_mag", "antmag"},  {"ant_tipus", "anttipus"},
    {"max_erp", "erp"},          {"nyil_szog", "nyilasszog"}, {"fosug_azim", "azimuth"},  {"fosug_elev", "elevacio"},
}};

// File column first, registry field second. Only differing names are listed; the import copies
// columns of the same name by itself.
const std::array<std::pair<const char*, const char*>, 3> partner_columns{{
    {"eng_neve", "nev"}, {"ksh_szam", "kshszam"}, {"tel_haz", "tel_hsz"}}};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// An invalid variant, as for a column the file lacks, is neither a number nor a text, so callers
// fall to their default branch.
bool is_number(const QVariant& v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

bool is_text(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Aligns a code but does not cut it: " 7" at width 4 gives "   7", while a longer code keeps its
// length.
QString right(const QString& code, int width)
{
    return code.trimmed().rightJustified(width, u' ');
}

// One open table of the five is enough to count the set as in use.
bool in_use(const QString& prefix)
{
    for (const char* s : {"par", "hal", "all", "ant", "ber"})
        if (workspace::instance().is_open(prefix + QLatin1String(s)))
            return true;
    return false;
}

// Opens the five microwave tables of the directory under the prefix; false, after the
// message and with none left open, when not all of them opened.
bool open_mikro(const QString& dir, const QString& prefix, const shell::radiokornyezet& env)
{
    // Success is judged by the five aliases themselves; the returned code is only shown in the
    // message.
    const int opened = mikro_dbf_open(dir, prefix, env);
    bool all_open = true;
    for (const char* s : {"par", "hal", "all", "ant", "ber"})
        all_open = all_open && workspace::instance().is_open(prefix + QLatin1String(s));
    if (all_open)
        return true;
    ui::message(QStringLiteral("Nem tudtam az összes mikro adatbázist megnyitni!") + crlf + QStringLiteral("Hibakód:")
                    + QString::number(opened).rightJustified(10, u' ') + crlf
                    + QStringLiteral("Ellenőrizze, hogy az adott könyvtárak léteznek-e!"),
                ui::msg_warning, figyelem);
    (void)mikro_dbf_close(prefix);  // answers 0 in every case
    return false;
}

// ---- import ----

class mikro_importer {
public:
    // Holds a reference to the settings, which must outlive the importer. The directory comes in
    // already normalised by set_dir.
    mikro_importer(const mikro_import_settings& s, const QString& qordir) : s_(s), qordir_(qordir) {}
    // False when the run stops (its message shown).
    bool read(mikro_file f, mikro_import_result& result);
    // Shared by all the read calls, so the five files succeed or fail together; mikro_import
    // commits it after the last one.
    table_transaction tx;

private:
    QString code(const QVariantMap& rec, const char* field, const QString& fill, int width, const QString& fallback) const;
    QString document(const QVariantMap& rec, bool station) const;
    // The pointer is used without a check: it relies on mikro_import having opened all five tables
    // before it makes the importer.
    work_area& area(const char* suffix) const { return *workspace::instance().find(QStringLiteral("mikro") + QLatin1String(suffix)); }
    bool put(work_area& a, const char* tag_name, const QVariantMap& values, QHash<QString, int>& keyed);

    const mikro_import_settings& s_;
    QString qordir_;
    int station_counter_ = 0;
};

// Finds a key code in order of precedence: the window's fill when overriding, else the record's
// own value when not blank, else the fill, else the fallback. A partner 812 in the file becomes "
// 812" at width 4; a blank one with fill "8499" becomes "8499".
QString mikro_importer::code(const QVariantMap& rec, const char* field, const QString& fill, int width,
                             const QString& fallback) const
{
    if (s_.override_codes)
        return right(fill, width);
    const QString name = QLatin1String(field);
    if (rec.contains(name)) {
        const QVariant v = rec.value(name);
        // Some files hold the code as a number: 12.0 is rounded and padded to "  12", the same
        // form a text column gives.
        const QString c = is_number(v) ? QString::number(std::llround(v.toDouble())).rightJustified(width, u' ')
                                       : right(v.toString(), width);
        if (!c.trimmed().isEmpty())
            return c;
    }
    return fill.trimmed().isEmpty() ? right(fallback, width) : right(fill, width);
}

// Composes the document number as number, slash and year. A record with number "E01" and year 1998
// gives "E01/98". When the number column is missing or is not text, the window's fill stands in,
// and the fixed last value when that is blank too.
QString mikro_importer::document(const QVariantMap& rec, bool station) const
{
    const QString last = QStringLiteral("E_QELMO2/2002");
    QString d;
    if (s_.override_codes) {
        d = s_.fill_okiratszam.trimmed();
    } else if (is_text(rec.value(QStringLiteral("okirat_sza")))) {
        const QVariant year = rec.value(QStringLiteral("okirat_eve"));
        // A numeric year is filled up to four digits with zeros, so year 5 becomes "0005" and
        // mikro_document_year still gets two digits from it, "05".
        const QString y = station && is_number(year) ? QString::number(std::llround(year.toDouble())).rightJustified(4, u'0')
                                                     : text::rtrim(year.toString());
        d = rec.value(QStringLiteral("okirat_sza")).toString().trimmed() + u'/' + mikro_document_year(y);
    } else {
        d = s_.fill_okiratszam.trimmed().isEmpty() ? last : s_.fill_okiratszam.trimmed();
    }
    // Catches an override with a blank document box, so that the field does not end up empty.
    return d.isEmpty() ? last : d;
}

// Writes one record through the transaction: into the row that has its key, or with row -1 when
// there is none. The map of keys belongs to the caller and must match the table and tag given
// here.
bool mikro_importer::put(work_area& a, const char* tag_name, const QVariantMap& values, QHash<QString, int>& keyed)
{
    table_image& img = a.image();
    const QString key = key_of_values(img, *img.find_tag(QLatin1String(tag_name)), values);
    const int row = keyed.value(key, -1);
    // A document number the row holds with its year written whole stays so: the file
    // carries only its two digits.
    // One whose whole year its field cannot hold is refused by name, never cut.
    QVariantMap kept = values;
    // Tables without these fields, and records that do not set them, pass through untouched.
    for (const QString& f : {QStringLiteral("eszam"), QStringLiteral("elozoszam")}) {
        const int i = img.field(f);
        if (i < 0 || !kept.contains(f))
            continue;
        // Only an existing row has an earlier text to compare with. With "E01/48" composed and
        // "E01/2048" stored, the stored text is kept.
        if (row >= 0)
            kept.insert(f, mikro_document_as_stored(kept.value(f).toString(), img.row(row)[i].toString()));
        const QString d = text::rtrim(kept.value(f).toString());
        if (const int width = img.layout().fields[i].def.width; d.size() > width) {
            ui::message(QStringLiteral("A(z) „%1” okiratszám nem fér el a(z) %2 tábla %3 mezőjében (legfeljebb %4 karakter).")
                                .arg(d, QFileInfo(img.path()).fileName(), f)
                                .arg(width)
                            + crlf + QStringLiteral("A beolvasás leállt. A mikrohullámú adatbázis nem változott."),
                        ui::msg_warning, figyelem);
            return false;
        }
    }
    // A failed write ends the run with a message; the caller passes the false upwards, so the
    // commit is not reached.
    if (const outcome o = write_fields(tx, a, row, kept); !o) {
        ui::message(o.error() + crlf + QStringLiteral("A beolvasás leállt. A mikrohullámú adatbázis nem változott."),
                    ui::msg_warning, figyelem);
        return false;
    }
    // Records the row just written, so a second record with the same key later in the run updates
    // it instead of adding another.
    keyed.insert(key, a.row());
    return true;
}

// Reads one file into its table. A skipped or missing file counts as done and returns true;
// Cancel, an unreadable file or a refused record returns false and ends the whole import.
bool mikro_importer::read(mikro_file f, mikro_import_result& result)
{
    const file_kind& k = kinds[size_t(f)];
    QString path;
    // Without a callback the fixed names are used even when they were not asked for.
    if (s_.fixed_names || !s_.choose) {
        path = QDir(qordir_).filePath(QLatin1String(k.file));
        // The search ignores case and so finds "ENGFILE.DBF" as well. When it finds nothing, the
        // composed path stays for the message below.
        const QString found = dbf::find_file_nocase(qordir_, QLatin1String(k.file));
        if (!found.isEmpty())
            path = found;
    } else {
        const std::optional<QString> chosen = s_.choose(f);
        if (!chosen)
            return false;  // Cancel
        if (chosen->isEmpty())
            return true;  // None: this file is skipped
        path = *chosen;
    }
    // A set need not be complete: the absence is reported and the next file follows.
    if (!QFileInfo(path).isFile()) {
        ui::message(u8(k.not_found) + crlf + QDir::toNativeSeparators(path), ui::msg_warning, figyelem);
        return true;
    }
    // Unlike a missing file, one that is there but cannot be opened stops the import.
    auto reader = dbf::reader::open(path);
    if (!reader) {
        ui::message(u8(k.open_failed) + crlf + QDir::toNativeSeparators(qordir_) + QStringLiteral(" könyvtárban.") + crlf
                        + reader.error(),
                    ui::msg_warning, figyelem);
        return false;
    }
    ui::status(u8(k.read_status), 0);
    work_area& target = area(k.suffix);
    table_image& img = target.image();
    // The keys are collected once for each file and kept up to date by put, which saves searching
    // the table for every record.
    QHash<QString, int> keyed = rows_by_key(img, *img.find_tag(QLatin1String(k.key_tag)));
    work_area& networks = area("hal");
    QHash<QString, int> network_rows = rows_by_key(networks.image(), *networks.image().find_tag(QStringLiteral("eh")));
    // The catalogue is asked by the name of the opened table's file. Its field definitions decide
    // how values are converted to fit.
    const db::table_def* def = oldreg_catalogue().table(QFileInfo(img.path()).completeBaseName().toLower());
    QStringList names;
    // Lower case here lets the fixed column names below match whatever case the file uses.
    for (const dbf::field& fd : (*reader)->fields())
        names.append(fd.def.name.toLower());
    for (quint32 i = 0; i < (*reader)->record_count(); ++i) {
        auto r = (*reader)->read(i);
        if (!r) {
            ui::message(u8(k.open_failed) + crlf + QDir::toNativeSeparators(qordir_) + QStringLiteral(" könyvtárban.") + crlf
                            + r.error(),
                        ui::msg_warning, figyelem);
            return false;
        }
        // Deleted records are passed over before the station counter moves, so renumbering leaves
        // no gap for them.
        if (r->deleted)
            continue;
        QVariantMap rec;
        for (int c = 0; c < names.size(); ++c)
            rec.insert(names[c], r->values[c]);
        QVariantMap v;
        // Same-named columns first, then the mapped ones and the keys.
        for (const db::field_def& fd : def->fields)
            if (rec.contains(fd.name))
                v.insert(fd.name, value_for_field(rec.value(fd.name), fd));
        // Overwrites what the same-named column gave, but only when the file has the mapped
        // column; otherwise the field stays out of the values altogether instead of being blanked.
        auto map_column = [&](const char* column, const char* field) {
            if (rec.contains(QLatin1String(column)))
                v.insert(QLatin1String(field), value_for_field(rec.value(QLatin1String(column)), *def->field(QLatin1String(field))));
        };
        switch (f) {
        case mikro_file::eng:
            for (const auto& [column, field] : partner_columns)
                map_column(column, field);
            v.insert(QStringLiteral("ekod"), code(rec, "eng_kod", s_.fill_pkod, 4, QStringLiteral("8499")));
            break;
        case mikro_file::hal:
            v.insert(QStringLiteral("ekod"), code(rec, "eng_kod", s_.fill_pkod, 4, QStringLiteral("8499")));
            // 990 is the network code of last resort, used when both the record and the window's
            // box are blank.
            v.insert(QStringLiteral("hkod"), code(rec, "hal_kod", s_.fill_hkod, 3, QStringLiteral("990")));
            v.insert(QStringLiteral("eszam"), document(rec, false));
            // Under an override, or without a text number, these two fields get nothing beyond
            // what same-named columns supplied.
            if (is_text(rec.value(QStringLiteral("okirat_sza"))) && !s_.override_codes) {
                const QString bj = rec.value(QStringLiteral("a_bj")).toString();
                // Compared as text: "1" and an empty value give T, anything starting with 2 gives
                // K, and the rest, such as "3", gives E.
                v.insert(QStringLiteral("okiratjel"), bj < u"2" ? QStringLiteral("T") : bj.startsWith(u'2') ? QStringLiteral("K") : QStringLiteral("E"));
                v.insert(QStringLiteral("elozoszam"), QString(rec.value(QStringLiteral("el_okir_sz")).toString().trimmed() + u'/'
                                                                  + mikro_document_year(rec.value(QStringLiteral("el_okir_ev")).toString())));
            }
            break;
        case mikro_file::all: {
            for (const auto& [column, field] : station_columns)
                map_column(column, field);
            v.insert(QStringLiteral("ekod"), code(rec, "eng_kod", s_.fill_pkod, 4, QStringLiteral("8499")));
            v.insert(QStringLiteral("hkod"), code(rec, "hal_kod", s_.fill_hkod, 3, QStringLiteral("990")));
            // Counts every station record that is not deleted, through the whole file and not anew
            // for each network. Incrementing first makes the first number 1.
            ++station_counter_;
            if (s_.renumber)
                v.insert(QStringLiteral("akod"), QString::number(station_counter_).rightJustified(4, u' '));
            else
                v.insert(QStringLiteral("akod"), code(rec, "all_kod", QString(), 4, QStringLiteral("1")));
            v.insert(QStringLiteral("eszam"), document(rec, true));
            const QVariant bj = rec.value(QStringLiteral("a_bj"));
            // Numbers are translated as for the networks, 1 to T, 2 to K and others to E; a text
            // is taken to be the letter already.
            if (is_number(bj)) {
                const double n = bj.toDouble();
                v.insert(QStringLiteral("okiratjel"), n < 2 ? QStringLiteral("T") : n == 2 ? QStringLiteral("K") : QStringLiteral("E"));
            } else if (is_text(bj)) {
                v.insert(QStringLiteral("okiratjel"), bj.toString());
            }
            const QVariant ok = rec.value(QStringLiteral("ok_tipus"));
            v.insert(QStringLiteral("okjellege"), is_text(ok) ? ok.toString().trimmed() : QStringLiteral("PP"));
            const QVariant central = rec.value(QStringLiteral("kozponti"));
            v.insert(QStringLiteral("kozponti"), is_text(central) && central.toString().startsWith(u'I') ? 1.0 : 0.0);
            const QVariant power = rec.value(QStringLiteral("nevl_kim_t"));
            v.insert(QStringLiteral("pado"), is_number(power) ? power.toDouble() : 0.0);
            // Set blank on purpose after the column copying, so an antkod column in the file has
            // no effect.
            v.insert(QStringLiteral("antkod"), QString());
            const QString pol = rec.value(QStringLiteral("polarizaci")).toString().trimmed();
            // A substring test: "F", "V", "LV" and the like give "1", other texts "0". The check
            // for empty is needed because every string contains the empty one.
            v.insert(QStringLiteral("pol"), !pol.isEmpty() && QStringLiteral("FVLV").contains(pol) ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        }
        case mikro_file::ant: map_column("ant_tipus", "anttipus"); break;
        case mikro_file::ber: map_column("berend_tip", "bertipus"); break;
        }
        if (!put(target, k.key_tag, v, keyed))
            return false;
        // Counts records put into the transaction, updates included. Networks generated below are
        // not counted.
        ++result.stored[size_t(f)];
        // Adds a bare network for a station whose partner, network code and document number match
        // none. An existing network is not touched, and put enters the new key, so further
        // stations of the same network add nothing.
        if (f == mikro_file::all && s_.generate_networks) {
            const QVariantMap net{{QStringLiteral("ekod"), v.value(QStringLiteral("ekod"))},
                                  {QStringLiteral("hkod"), v.value(QStringLiteral("hkod"))},
                                  {QStringLiteral("eszam"), v.value(QStringLiteral("eszam"))}};
            const QString key = key_of_values(networks.image(), *networks.image().find_tag(QStringLiteral("eh")), net);
            if (!network_rows.contains(key) && !put(networks, "eh", net, network_rows))
                return false;
        }
    }
    ui::clear_status();
    ui::bell();
    return true;
}

}  // namespace

// Blank input gives a null string instead of a zero, so callers can tell "no code" apart. "7" at
// width 3 gives "  7".
QString mikro_code(const QString& typed, int width)
{
    if (typed.trimmed().isEmpty())
        return QString();
    return QString::number(text::code_number(typed)).rightJustified(width, u' ');
}

namespace {

// Four digits: a year written whole.
bool is_whole_year(const QString& y)
{
    return y.size() == 4 && std::all_of(y.cbegin(), y.cend(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

// Reads the year at the end of a document number as four digits, or gives an empty string when
// there is none. "E01/98" gives "1998", "E01/02" gives "2002" and "E01/1948" gives "1948".
QString mikro_year(const QString& document)
{
    // A year written whole after the slash is the year itself: its last two digits alone
    // would turn 1948 into 2048.
    const QString d = text::rtrim(document);
    if (const QString y = d.mid(d.lastIndexOf(u'/') + 1); d.contains(u'/') && is_whole_year(y))
        return y;
    const QString yy = d.right(2);
    if (yy.size() != 2 || !yy.at(0).isDigit() || !yy.at(1).isDigit())
        return QString();
    // The texts compare like numbers because both have two characters. The border is strict: 51
    // means 1951, while 50 still means 2050.
    return (yy > u"50" ? QStringLiteral("19") : QStringLiteral("20")) + yy;
}

// Shortens a year to two digits when mikro_year would read them back as the same year. 1998
// becomes "98"; 1948 stays whole because "48" would return as 2048; "0098", a padded short year,
// becomes "98".
QString mikro_document_year(const QString& year)
{
    const QString y = year.trimmed();
    return is_whole_year(y) && y.at(0) != u'0' && mikro_year(y) != y ? y : y.right(2);
}

// Prefers the stored document number when it differs from the composed one only by a whole year in
// place of two digits. Any other difference leaves the composed text as it is.
QString mikro_document_as_stored(const QString& composed, const QString& stored)
{
    const QString c = text::rtrim(composed);
    const QString s = text::rtrim(stored);
    const QString year = mikro_year(c);
    // The stored text must be two characters longer, equal up to the year and end in the year the
    // short form stands for. "E01/98" matches "E01/1998" but not "E01/1898".
    if (!year.isEmpty() && s.size() == c.size() + 2 && s.left(s.size() - 4) == c.left(c.size() - 2) && s.right(4) == year)
        return s;
    return composed;
}

// The counterpart of mikro_year for the export. It cuts at the last slash, so "A/12/98" gives
// "A/12"; without a slash the whole text is the number.
QString mikro_number_part(const QString& document)
{
    const QString d = text::rtrim(document);
    const qsizetype slash = d.lastIndexOf(u'/');
    return (slash < 0 ? d : d.left(slash)).trimmed();
}

// Loaded at the first call and kept for the life of the program. It supplies the layouts for
// templates that have to be created.
const db::catalogue& mikro_exchange_catalogue()
{
    static const db::catalogue c = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/mikro_exchange.schema"));
    return c;
}

// Runs the whole import. The right to modify and the free state of the tables are checked before
// anything is opened; after the opening, every way out passes the closing at the end.
mikro_import_result mikro_import(const mikro_import_settings& settings, const shell::radiokornyezet& env,
                                 const shell::dolgozo& worker)
{
    mikro_import_result result;
    if (!shell::check_modify_right(worker))
        return result;
    // Tables open under either prefix refuse the run, so the import does not write beside a window
    // that is using them.
    if (in_use(QStringLiteral("mikro")) || in_use(QStringLiteral("mny"))) {
        ui::message(QStringLiteral("Használja a mikrohullámú adatbázist!") + crlf
                        + QStringLiteral("Kérem, hogy konvertálás előtt befejezze be ennek használatát!"),
                    ui::msg_warning, figyelem);
        return result;
    }
    if (!open_mikro(set_dir(settings.mikrodir), QStringLiteral("mikro"), env))
        return result;
    bool whole = true;
    {
        // The inner block ends the importer, and its transaction with it, before the tables it
        // refers to are closed.
        mikro_importer run(settings, set_dir(settings.qordir));
        // Networks come before stations, so that those brought by the network file are already
        // there when the missing ones are generated.
        for (mikro_file f : {mikro_file::eng, mikro_file::hal, mikro_file::all, mikro_file::ant, mikro_file::ber})
            if (!run.read(f, result)) {
                whole = false;
                break;
            }
        if (whole) {
            // Reached only when all five reads returned true; after a stopped run nothing is
            // committed.
            if (const outcome o = run.tx.commit(); !o) {
                ui::message(QStringLiteral("A mikrohullámú adatbázis nem írható: %1").arg(o.error()) + crlf
                                + run.tx.what_stayed(QStringLiteral("A mikrohullámú adatbázis nem változott.")),
                            ui::msg_warning, figyelem);
                whole = false;
            }
        }
    }
    // The counts in the result can be above zero after a stopped run too, so callers must look at
    // this flag to know whether they were stored.
    result.committed = whole;
    (void)mikro_dbf_close(QStringLiteral("mikro"));  // answers 0 in every case
    ui::status(QStringLiteral("Konvertálások vége!"), 0, true);
    return result;
}

// ---- export ----

namespace {

struct out_file {
    QList<dbf::field> fields;
    std::unique_ptr<dbf::writer> writer;
};

// The template of a file: the one in the templates folder, written there first when missing.
result<QList<dbf::field>> template_fields(const QString& mintadir, const QString& name)
{
    using R = result<QList<dbf::field>>;
    // A template already in the folder decides the layout, even when its columns differ from the
    // built-in catalogue.
    QString path = dbf::find_file_nocase(mintadir, name);
    if (path.isEmpty()) {
        path = QDir(mintadir).filePath(name);
        if (!QDir().mkpath(mintadir))
            return R::failure(QStringLiteral("A(z) „%1” mintakönyvtár nem hozható létre.").arg(QDir::toNativeSeparators(mintadir)));
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        o.code_page = 1250;
        if (const outcome w = dbf::write_table(path, *mikro_exchange_catalogue().table(QFileInfo(name).completeBaseName()), {}, o); !w)
            return R::failure(w.error());
    }
    // A template written just now is read back as well, so both ways deliver the fields as the
    // reader sees them.
    auto r = dbf::reader::open(path);
    if (!r)
        return R::failure(r.error());
    return (*r)->fields();
}

// Fills three columns each for latitude and longitude, named by the given stem and 1 to 3. When
// the coordinates are both zero or cannot be converted, the columns are not set and stay empty in
// the record.
void put_dms(QVariantMap& rec, double x, double y, const char* lat, const char* lon)
{
    if (x == 0 && y == 0)
        return;
    const result<QString> t = geodesy::eov_to_foldrajzi_char({x, y});
    // The last piece read starts at position 18 and is two characters long, hence the 20.
    if (!t || t->size() < 20)
        return;
    const int at[] = {0, 3, 6};
    for (int i = 0; i < 3; ++i) {
        rec.insert(QLatin1String(lat) + QString::number(i + 1), t->mid(at[i], 2).toDouble());
        // The longitude has the same layout as the latitude, 12 characters further on: positions
        // 12, 15 and 18.
        rec.insert(QLatin1String(lon) + QString::number(i + 1), t->mid(12 + at[i], 2).toDouble());
    }
}

// The five files of the export in the exchange directory, each with the names it has while
// the set is written and replaced. The new files take the fixed lower-case names; an old one
// of another case ("ENGFILE.DBF", from another program) is the one replaced, so that the
// directory holds one set. A run cut off while the old one stood aside left it under its own
// name and ".regi", which brings it back under that name.
QList<platform::replaced_file> exchange_set(const QString& qordir)
{
    QList<platform::replaced_file> set;
    for (const auto& k : kinds) {
        const QString name = QLatin1String(k.file);
        const QString target = QDir(qordir).filePath(name);
        // New content is written to the ".part" name, and the old file stands under ".regi" while
        // the names are exchanged.
        platform::replaced_file f{target, target + QStringLiteral(".part"), target + QStringLiteral(".regi")};
        // An old file standing aside names the old one; else the file there, whatever its case.
        const QString aside = dbf::find_file_nocase(qordir, name + QStringLiteral(".regi"));
        // Five characters are the length of ".regi": "ENGFILE.DBF.regi" leads back to
        // "ENGFILE.DBF".
        const QString kept = aside.isEmpty() ? dbf::find_file_nocase(qordir, name) : aside.chopped(5);
        // Only a name that differs from the fixed one needs its own old and aside entries;
        // otherwise the defaults already point to the right file.
        if (!kept.isEmpty() && QFileInfo(kept).fileName() != name) {
            f.old = kept;
            f.aside = kept + QStringLiteral(".regi");
        }
        set.append(f);
    }
    return set;
}

// Reverses the import's translation: T is 1, K is 2 and everything else 3. An empty mark therefore
// comes back as E after a round trip.
QString bj_text(const QString& okiratjel)
{
    return okiratjel == u"T" ? QStringLiteral("1") : okiratjel == u"K" ? QStringLiteral("2") : QStringLiteral("3");
}

}  // namespace

// Runs the whole export. The leftovers of an interrupted run are settled first and the set is then
// determined again, since settling can change which old files stand there. Only after the user's
// consent are the tables opened, and no exchange file is written before all records are collected.
mikro_export_result mikro_export(const mikro_export_request& request, const shell::radiokornyezet& env)
{
    mikro_export_result result;
    const QString qordir = set_dir(request.qordir);
    // The partner is brought to the stored four-character form, because rows are selected by
    // comparing that form.
    const QString partner = mikro_code(text::rtrim(request.partner), 4);
    QString pattern = text::rtrim(request.network_pattern);
    // A plain number is padded like a stored code, "7" to "  7". A pattern with * or ? stays as
    // typed, since its blanks and signs have a meaning of their own.
    if (!pattern.contains(u'*') && !pattern.contains(u'?') && !pattern.trimmed().isEmpty())
        pattern = mikro_code(pattern, 3);
    // A prefix other than the import's keeps these work areas apart from those that in_use looks
    // at.
    const QString prefix = QStringLiteral("sm");
    // Every exit after the tables are open must go through here, because it closes them. Exits
    // before that return directly.
    auto finish = [&] {
        (void)mikro_dbf_close(prefix);  // answers 0 in every case
        ui::status(QStringLiteral("Konvertálások vége!"), 0, true);
        // The run names what it wrote, where.
        if (result.written)
            ui::tell_written(QStringLiteral("A mikrohullámú adatok exportja"), result.files);
        return result;
    };
    // A run cut off while it gave the files their names left the earlier set aside: it comes
    // back before anything is asked. Files of an earlier run are replaced only when the user
    // says so ("Nem" preselected).
    platform::settle_replaced_files(exchange_set(qordir));
    // The question names the files that stand there, whatever their case.
    const QList<platform::replaced_file> set = exchange_set(qordir);
    QStringList targets;
    for (const platform::replaced_file& f : set)
        targets << f.old_file();
    if (!ui::may_replace(targets)) {
        ui::tell_not_written(QStringLiteral("A mikrohullámú adatok exportja"));
        return result;
    }
    if (!open_mikro(set_dir(request.mikrodir), prefix, env))
        return result;
    // Opening also relates the tables. The export walks each one by itself and picks the rows by
    // code, so the relations are dropped first.
    mikro_dbf_relation_off(prefix);
    workspace& ws = workspace::instance();
    // These references point into the open work areas and must not be used once finish has closed
    // them.
    table_image& par = ws.find(prefix + QStringLiteral("par"))->image();
    table_image& hal = ws.find(prefix + QStringLiteral("hal"))->image();
    table_image& all = ws.find(prefix + QStringLiteral("all"))->image();
    table_image& ant = ws.find(prefix + QStringLiteral("ant"))->image();
    table_image& ber = ws.find(prefix + QStringLiteral("ber"))->image();
    const QString mintadir = QDir(env.dir_path(env.refdir)).filePath(QStringLiteral("mintadbf"));

    auto network_passes = [&](const QVariantMap& row) {
        return dat_pattern_matches(pattern, row.value(QStringLiteral("hkod")).toString());
    };
    // Collects copies of the partner's rows whose network code fits the pattern, in the order of
    // the given tag. The row's code is padded before comparing, so one stored without leading
    // blanks also matches.
    auto of_partner = [&](table_image& img, const char* tag_name) {
        QList<QVariantMap> rows;
        for (int r : img.order(QLatin1String(tag_name))) {
            const QVariantMap row = row_values(img, r);
            if (row.value(QStringLiteral("ekod")).toString().rightJustified(4, u' ') == partner && network_passes(row))
                rows.append(row);
        }
        return rows;
    };

    // The three arrays run parallel to kinds: records to write, the columns of each file and their
    // lower-case names for the lookup.
    std::array<QList<QVariantList>, 5> records;
    std::array<QList<dbf::field>, 5> layouts;
    std::array<QStringList, 5> lower_names;
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto fields = template_fields(mintadir, QLatin1String(kinds[i].file));
        if (!fields) {
            ui::message(i == 0 ? QString(QStringLiteral("Sajnos vagy használt a partner adatait tartalmazó munkaterület") + crlf
                                             + QStringLiteral("  vagy nem lehet átmásolni a minta táblát.") + crlf + fields.error())
                               : QString(QStringLiteral("Használt a %1 adatbázis vagy nem sikerült átmásolni a kért helyre!")
                                             .arg(QLatin1String(kinds[i].file))
                                         + crlf + fields.error()),
                        i == 0 ? ui::mb_ok : ui::msg_warning, i == 0 ? QString() : figyelem, i == 0 ? 10000 : 0);
            return finish();
        }
        layouts[i] = *fields;
        for (const dbf::field& f : layouts[i])
            lower_names[i].append(f.def.name.toLower());
    }
    // Turns named values into a record in the column order of the template, converting each to the
    // column's type. Columns without a value of that name stay empty, and values without a column
    // are dropped.
    auto record_of = [&](size_t i, const QVariantMap& values) {
        QVariantList out;
        out.reserve(layouts[i].size());
        for (qsizetype c = 0; c < layouts[i].size(); ++c) {
            const auto v = values.constFind(lower_names[i][c]);
            out.append(v != values.cend() ? value_for_field(*v, layouts[i][c].def) : QVariant());
        }
        return out;
    };

    // Partner.
    ui::status(u8(kinds[0].write_status), 0);
    bool found = false;
    for (int r : par.order(QStringLiteral("ekod"))) {
        QVariantMap p = row_values(par, r);
        // Only the first row with the code is exported, should the table hold several.
        if (p.value(QStringLiteral("ekod")).toString().rightJustified(4, u' ') != partner || found)
            continue;
        found = true;
        p.insert(QStringLiteral("eng_kod"), double(text::code_number(p.value(QStringLiteral("ekod")).toString())));
        for (const auto& [column, field] : partner_columns)
            p.insert(QLatin1String(column), p.value(QLatin1String(field)));
        records[0].append(record_of(0, p));
    }
    // An unknown partner is reported but does not stop the run; the partner file is then written
    // without records.
    if (!found)
        ui::message(QStringLiteral("Nincs ilyen kódú partner rögzítve!!!"), ui::msg_warning, figyelem);
    // Networks.
    ui::status(u8(kinds[1].write_status), 0);
    for (QVariantMap h : of_partner(hal, "eh")) {
        const QString eszam = h.value(QStringLiteral("eszam")).toString();
        const QString elozo = h.value(QStringLiteral("elozoszam")).toString();
        h.insert(QStringLiteral("eng_kod"), h.value(QStringLiteral("ekod")));
        h.insert(QStringLiteral("hal_kod"), h.value(QStringLiteral("hkod")));
        h.insert(QStringLiteral("a_bj"), bj_text(h.value(QStringLiteral("okiratjel")).toString()));
        // The single registry field is split over two columns: "E01/98" becomes "E01" here and
        // "1998" in the year column.
        h.insert(QStringLiteral("okirat_sza"), mikro_number_part(eszam));
        h.insert(QStringLiteral("okirat_eve"), mikro_year(eszam));
        h.insert(QStringLiteral("el_okir_sz"), mikro_number_part(elozo));
        h.insert(QStringLiteral("el_okir_ev"), mikro_year(elozo));
        records[1].append(record_of(1, h));
    }
    // Stations, and the antenna and equipment types they use.
    ui::status(u8(kinds[2].write_status), 0);
    // Sets, so that a type used by many stations gives one record, in sorted order.
    std::set<QString> antennas, equipment;
    for (QVariantMap a : of_partner(all, "eha")) {
        for (const auto& [column, field] : station_columns)
            a.insert(QLatin1String(column), a.value(QLatin1String(field)));
        // The station file takes its codes as numbers, so "  12" is handed over as 12.
        for (const char* c : {"ekod", "hkod", "akod"})
            a.insert(QLatin1String(c) == u"ekod" ? QStringLiteral("eng_kod") : QLatin1String(c) == u"hkod" ? QStringLiteral("hal_kod") : QStringLiteral("all_kod"),
                     double(text::code_number(a.value(QLatin1String(c)).toString())));
        const QString eszam = a.value(QStringLiteral("eszam")).toString();
        a.insert(QStringLiteral("okirat_sza"), mikro_number_part(eszam));
        // Here the year is a number; a document number without a readable year gives 0.
        a.insert(QStringLiteral("okirat_eve"), mikro_year(eszam).toDouble());
        a.insert(QStringLiteral("a_bj"), bj_text(a.value(QStringLiteral("okiratjel")).toString()).toDouble());
        a.insert(QStringLiteral("ok_sorszam"), 0.0);
        a.insert(QStringLiteral("ok_tipus"), a.value(QStringLiteral("okjellege")));
        a.insert(QStringLiteral("nevl_kim_t"), a.value(QStringLiteral("pado")));
        a.insert(QStringLiteral("kozponti"), a.value(QStringLiteral("kozponti")).toDouble() == 1 ? QStringLiteral("I") : QStringLiteral("N"));
        put_dms(a, a.value(QStringLiteral("eovx")).toDouble(), a.value(QStringLiteral("eovy")).toDouble(), "ado_koo_e", "ado_koo_n");
        put_dms(a, a.value(QStringLiteral("v_eovx")).toDouble(), a.value(QStringLiteral("v_eovy")).toDouble(), "vevo_ko_e", "vevo_ko_n");
        antennas.insert(text::rtrim(a.value(QStringLiteral("anttipus")).toString()));
        equipment.insert(text::rtrim(a.value(QStringLiteral("bertipus")).toString()));
        records[2].append(record_of(2, a));
    }
    // One record a type used, blank when the type has no row.
    auto types = [&](size_t i, table_image& img, const char* tag_name, const char* column, const std::set<QString>& used) {
        ui::status(u8(kinds[i].write_status), 0);
        const QHash<QString, int> rows = rows_by_key(img, *img.find_tag(QLatin1String(tag_name)));
        const int width = img.layout().fields[img.field(QLatin1String(tag_name))].def.width;
        for (const QString& t : used) {
            // The collected types have lost their trailing blanks, while the keys are looked up at
            // full field width, so the blanks are put back first.
            const int r = rows.value(t.leftJustified(width, u' '), -1);
            QVariantMap v;
            if (r >= 0) {
                v = row_values(img, r);
                v.insert(QLatin1String(column), v.value(QLatin1String(tag_name)));
            }
            records[i].append(record_of(i, v));
        }
    };
    types(3, ant, "anttipus", "ant_tipus", antennas);
    types(4, ber, "bertipus", "berend_tip", equipment);

    // The files, each beside its old one until the whole set is written: a failure at any of
    // them, the last one too, leaves every file of the directory as it was.
    const QString unchanged = QStringLiteral("A(z) %1 könyvtár állományai változatlanok.").arg(QDir::toNativeSeparators(qordir));
    // Removes all five temporary files, including those not yet begun; removing a file that is not
    // there just fails quietly.
    const auto discard = [&] {
        for (const platform::replaced_file& f : set)
            QFile::remove(f.fresh);
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        o.code_page = 1250;
        auto w = dbf::writer::create(set[i].fresh, layouts[i], o);
        // Creation and appending share one outcome, so the loop stops at the first failure and one
        // message covers both.
        outcome ok = w ? outcome{} : outcome::failure(w.error());
        for (qsizetype r = 0; ok && r < records[i].size(); ++r)
            ok = (*w)->append(records[i][r]);
        if (!ok) {
            discard();
            ui::message((i == 0 ? QStringLiteral("Nem tudtam megnyitni engfile.dbf táblát kizárólagos módban!!!")
                                : QStringLiteral("Nem tudtam megnyitni %1 táblát!!!").arg(QLatin1String(kinds[i].file)))
                            + crlf + ok.error() + crlf + unchanged,
                        ui::msg_warning, figyelem);
            return finish();
        }
        // Each file must be completed before the exchange of names, which starts only when all
        // five have passed this point.
        if (const outcome c = (*w)->commit(); !c) {
            discard();
            ui::message(QStringLiteral("A(z) %1 nem írható ki: %2").arg(QDir::toNativeSeparators(set[i].target), c.error()) + crlf
                            + unchanged,
                        ui::msg_warning, figyelem);
            return finish();
        }
    }
    // The message promises unchanged files only when the old ones really were brought back.
    if (const platform::replace_result r = platform::replace_files(set); !r.why.isEmpty()) {
        ui::message(QStringLiteral("A mikrohullámú adatok állományai nem kaphatták meg a nevüket: %1").arg(r.why)
                        + (r.old_ones_back ? crlf + unchanged : QString()),
                    ui::msg_warning, figyelem);
        return finish();
    }
    for (const platform::replaced_file& f : set)
        result.files.append(f.target);
    ui::clear_status();
    // Set at this single place, after the names were exchanged, and before finish, which announces
    // the files only when it is true.
    result.written = true;
    return finish();
}

}  // namespace qaltin::oldreg
