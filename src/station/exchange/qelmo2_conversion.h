#pragma once
// The pieces of the older registries' conversion that ctrl_import_qelmo2 runs: the old rows read
// whole, the rules that turn them into registry rows, the work rows that cross-reference the
// converted stations, and the two conversions. Their parts live by what they convert:
// partners and networks (qelmo2_networks.cpp); sites, stations, cells, equipment and antennas
// (qelmo2_stations.cpp); frequencies and operating periods (qelmo2_frequencies.cpp); links
// between stations and the cross-reference work rows (qelmo2_links.cpp).

#include "station/exchange/qelmo2_import.h"

#include "station/exchange/exchange_files.h"
#include "station/exchange/export_control.h"
#include "station/rules/registry_rules.h"
#include "station/exchange/import_mapping.h"
#include "station/registers/register_frame.h"

#include "geodesy/antenna_pattern.h"

#include "shell/lastkey.h"
#include "shell/qumrutin.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/db/engine_text.h"
#include "platform/db/statement_error.h"
#include "platform/dbf/files.h"
#include "platform/dbf/reader.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>

namespace qaltin::station::exchange::qelmo2_detail {

inline const QString old_prefix = QStringLiteral("regi_urh");
inline const QString old_mik_prefix = QStringLiteral("regi_mik");
// The registry's tables while the run writes them, when no other form holds them open.
inline const QString run_prefix = QStringLiteral("q2_");

inline QString now() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

inline QString rtrim(const QString& s) { return text::rtrim(s); }
inline QString ltrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

// ---- the old tables, read whole

using old_row = QVariantMap;

inline QString txt(const old_row& r, const char* f) { return r.value(QLatin1String(f)).toString(); }
inline QString padded(const old_row& r, const char* f, int width) { return txt(r, f).leftJustified(width, u' ', true); }
inline double num(const old_row& r, const char* f) { return r.value(QLatin1String(f)).toDouble(); }
// A date of an old row; an empty one stays empty.
inline QVariant date_of(const old_row& r, const char* f)
{
    const QDate d = r.value(QLatin1String(f)).toDate();
    return d.isValid() ? QVariant(d) : QVariant();
}
inline QString numbered(const char* f, int i) { return QLatin1String(f) + QString::number(i); }
inline double num_i(const old_row& r, const char* f, int i) { return r.value(numbered(f, i)).toDouble(); }
inline QString number_text(const old_row& r, const char* f) { return QString::number(qint64(num(r, f))); }

// Fills the named fields of a registry row.
inline auto setter(QVariantMap& row)
{
    return [&row](const char* f, const QVariant& v) { row.insert(QLatin1String(f), v); };
}

// The first row the test takes; nullptr for none.
inline const old_row* row_where(const QList<old_row>& rows, const std::function<bool(const old_row&)>& is)
{
    const auto it = std::find_if(rows.cbegin(), rows.cend(), is);
    return it == rows.cend() ? nullptr : &*it;
}
// The row of an old code, compared as stored over the field's width.
inline const old_row* row_of_code(const QList<old_row>& rows, const char* f, int width, const QString& code)
{
    const QString key = code.leftJustified(width, u' ', true);
    return row_where(rows, [&](const old_row& r) { return padded(r, f, width) == key; });
}
// The row of an old station's internal id.
inline const old_row* row_of_station(const QList<old_row>& rows, qint64 allomasid)
{
    return row_where(rows, [&](const old_row& r) { return qint64(num(r, "allomasid")) == allomasid; });
}

// Stable order by a key text, as the old tables' tags order them.
inline void order_by(QList<old_row>& rows, const std::function<QString(const old_row&)>& key)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const old_row& a, const old_row& b) { return key(a) < key(b); });
}

inline QString licence_key(const old_row& r, const char* e, const char* h, const char* s)
{
    return padded(r, e, 4) + padded(r, h, 3) + padded(r, s, 14);
}

inline QString zero_padded(const QString& code, int width) { return code.trimmed().rightJustified(width, u'0'); }

// The visible rows of an old table in its file order; a failure names the file.
result<QList<old_row>> read_old_table(const QString& dir, const QString& file);

// ---- rules of the rows

inline QString alszolgalat(const QString& szolgalat, const QString& etipus, int felh_cel)
{
    if (szolgalat == u"4")
        return QStringLiteral("510");
    const bool own = felh_cel == 1;
    if (etipus == u"E")
        return own ? QStringLiteral("522") : QStringLiteral("532");
    if (etipus == u"K")
        return own ? QStringLiteral("521") : QStringLiteral("531");
    if (etipus == u"T")
        return own ? QStringLiteral("520") : QStringLiteral("530");
    return {};
}

inline double mozgter(int felh_ter)
{
    if (felh_ter == 1 || felh_ter == 11)
        return 1;
    if (felh_ter == 2 || felh_ter == 12)
        return 19;
    return 0;
}

inline bool one_of(const QString& v, std::initializer_list<const char*> set)
{
    return std::any_of(set.begin(), set.end(), [&](const char* s) { return v == QLatin1String(s); });
}

inline QString alldijkat(const QString& cls)
{
    if (one_of(cls, {"FS", "FB", "FH"}))
        return QStringLiteral("1");
    if (one_of(cls, {"MO", "ML", "MS"}))
        return QStringLiteral("13");
    if (cls == u"FG")
        return QStringLiteral("5");
    if (one_of(cls, {"FX", "FR", "FL", "VT"}))
        return QStringLiteral("3");
    return {};
}

inline QString berdijkat(const QString& cls, const QString& berjellege)
{
    if (berjellege != u"A")
        return QStringLiteral("2");
    if (one_of(cls, {"MO", "ML", "MS"}))
        return QStringLiteral("3");
    if (cls == u"FG")
        return QStringLiteral("7");
    if (one_of(cls, {"FX", "FR", "FL"}))
        return QStringLiteral("6");
    if (cls == u"VT")
        return QStringLiteral("5");
    if (one_of(cls, {"FB", "FH", "FS", "FP", "FC"}))
        return QStringLiteral("4");
    return {};
}

inline int usage_code(const QString& old)
{
    const QString c = old.left(1);
    if (c == u"4")
        return 1;
    if (c == u"6" || c == u"9")
        return 3;
    return c.size() == 1 && c[0].isDigit() ? c[0].digitValue() : 0;
}

// ---- one run's conversion

// `crossref_urh`: one row a converted station, left in the work directory after the run.
inline const db::table_def& crossref_def()
{
    static const db::table_def def = parse_table_def(QStringLiteral(
        "table crossref_urh\n  tipus C 1\n  ekod C 4\n  hkod C 3\n  eszam C 14\n  akod C 3\n  eovx I\n  eovy I\n"
        "  allomasid I\n  partnerid I\n  halozatid I\n  siteid I\n"));
    return def;
}

struct crossref_row {
    QString ekod, hkod, eszam, akod;
    double eovx = 0, eovy = 0;
    qint64 allomasid = 0, partnerid = 0, halozatid = 0, siteid = 0;

    QVariantMap stored() const
    {
        return {{QStringLiteral("tipus"), QStringLiteral("S")}, {QStringLiteral("ekod"), ekod}, {QStringLiteral("hkod"), hkod},
                {QStringLiteral("eszam"), eszam}, {QStringLiteral("akod"), akod}, {QStringLiteral("eovx"), qint64(eovx)},
                {QStringLiteral("eovy"), qint64(eovy)}, {QStringLiteral("allomasid"), allomasid}, {QStringLiteral("partnerid"), partnerid},
                {QStringLiteral("halozatid"), halozatid}, {QStringLiteral("siteid"), siteid}};
    }
};

// Writes a run's work rows into their table in one transaction (the work file does not wait
// for the disk): every row lands, or none of them, and the failure says why.
outcome write_work_rows(const db::database& work, const db::table_def& def, const QList<QVariantMap>& rows);

// The stored form of a run's cross-reference rows.
template <class Row>
QList<QVariantMap> stored_rows(const QList<Row>& rows)
{
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.append(r.stored());
    return out;
}

// What both conversions share: the run's request, the registry, the log, the first failure
// (told once; nothing further is written after it) and the working records.
class conversion_base {
public:
    conversion_base(const qelmo2_request& req, const registry_session& reg, exchange_log_sink& log)
        : req_(req), reg_(reg), log_(log)
    {
    }

    int networks = 0, stations = 0, links = 0;  // written so far

protected:
    bool failed(const QString& what, const QString& why = QString())
    {
        if (failed_)
            return false;
        failed_ = true;
        log_.timed(QStringLiteral("- ") + what + (why.isEmpty() ? QString() : QStringLiteral(" ") + why));
        ui::message(what + crlf + msg_stop_import + (why.isEmpty() ? QString() : crlf + why), ui::msg_warning, QStringLiteral("Hiba"));
        return false;
    }
    qint64 insert(const QString& table, QVariantMap row, const QString& what)
    {
        if (failed_)
            return 0;
        const db::table_def& def = reg_.def(table);
        if (const db::field_def* key = def.autoinc_field())
            row.remove(key->name);
        auto id = reg_.db().insert(def, row);
        if (!id || *id <= 0) {
            failed(what, id ? QString() : id.error());
            return 0;
        }
        return *id;
    }
    // The first row; the outer nullopt after a failed read (told), the inner one for no row.
    std::optional<std::optional<QVariantMap>> first(const QString& table, const QString& sql, const QVariantList& binds)
    {
        if (failed_)
            return std::nullopt;
        auto r = db::read_first_map(reg_.db(), sql, binds);
        if (!r) {
            failed(QStringLiteral("A(z) %1 tábla nem olvasható.").arg(table), r.error());
            return std::nullopt;
        }
        return std::optional<std::optional<QVariantMap>>(*r);
    }
    QVariantMap blank(const QString& table) const { return reg_.blank(table); }

    // An old network chosen by the page's patterns of the partner code, the network code and
    // the document number (the named fields, compared as stored).
    bool selected(const old_row& h, const char* ekod, const char* hkod, const char* eszam) const
    {
        return qelmo2_like(pattern_e_, padded(h, ekod, 4)) && qelmo2_like(pattern_h_, padded(h, hkod, 3)) &&
               qelmo2_like(pattern_s_, padded(h, eszam, 14));
    }
    // The networks' scan is over and the links follow; their end, false after a failure.
    void links_begin()
    {
        log_.timed(QStringLiteral("Régi adatbázis feldolgozásának vége."));
        log_.write(crlf);
        log_.timed(QStringLiteral("Állomás kapcsolatok felépítése a régi adatbázis alapján."));
    }
    bool links_end()
    {
        log_.timed(QStringLiteral("Állomás kapcsolatok felépítésének vége."));
        log_.write(crlf);
        return !failed_;
    }
    // The key of the first row the query (selecting the key alone) finds: 0 for none, `failure`
    // after a failed read (told).
    qint64 found_id(const QString& table, const QString& sql, const QVariantList& binds, qint64 failure)
    {
        const auto found = first(table, sql, binds);
        if (!found)
            return failure;
        return *found && !(*found)->isEmpty() ? (*found)->first().toLongLong() : 0;
    }

    // The registry partner of the code loaded into `opar`: its id, 0 when there is none, -11
    // after a failed read.
    qint64 registry_partner(const QString& code);
    bool frequency(qint64 cellaid, double afr, double vfr, int frhj, double savszkhz, const QVariantMap& more);
    void new_site(const old_row& a, const QString& allomaskod, const QString& allomasnev, const QString& cls, const char* varos,
                  const char* hazszam);
    qint64 write_site(const QString& what);
    qint64 write_cell();
    qint64 ownerless(const QString& code);
    QVariantMap new_partner(const QString& code, const old_row& p, const QStringList& prefixes, bool numeric_codes) const;
    qint64 new_owner(QVariantMap row, const QString& what);

    const qelmo2_request& req_;
    const registry_session& reg_;
    exchange_log_sink& log_;
    bool failed_ = false;
    QVariantMap opar, ohal, osite, ocel;

private:
    const QString pattern_e_ = qelmo2_pattern(req_.partnerkod, 4), pattern_h_ = qelmo2_pattern(req_.halozatkod, 3),
                  pattern_s_ = qelmo2_pattern(req_.okiratszam, 14);
};

class urh_conversion : public conversion_base {
public:
    using conversion_base::conversion_base;

    QList<old_row> par, hal, all, fr, tor;
    QList<crossref_row> crossref;

    // False after a failed read or write (its message given): nothing of the run stays.
    bool run();

private:
    qint64 partner(const old_row& p);
    qint64 owner_without_old_partner(const old_row& h);
    qint64 network(const old_row& h);
    qint64 station(const old_row& h, const old_row& a);
    qint64 equipment(const QString& type, double txsavszkhz, double rxsavszkhz);
    qint64 antenna(const old_row& a, const old_row* t, const QString& polar);
    bool pattern(qint64 antid, const old_row& a, const old_row& t);
    bool link(const crossref_row& from, const old_row& a, int slot);
    QString period(const old_row& r, const char* f, const QString& where);

    QHash<QString, qint64> equipment_made_;  // rows found or written in this run, by type and bandwidth
};

// ---- the microwave registry

// `crossref_mik`: one row a converted hop end, left in the work directory after the run.
inline const db::table_def& crossref_mik_def()
{
    static const db::table_def def = parse_table_def(QStringLiteral(
        "table crossref_mik\n  ekod C 4\n  hkod C 3\n  akod C 4\n  eovx I\n  eovy I\n  afr N 11.5\n  vfr N 11.5\n"
        "  polar C 1\n  azimut N 5.1\n  siteid I\n"));
    return def;
}

struct crossref_mik_row {
    QString ekod, hkod, akod;
    double eovx = 0, eovy = 0, afr = 0, vfr = 0;
    QString polar;
    double azimut = 0;
    qint64 siteid = 0;

    QVariantMap stored() const
    {
        return {{QStringLiteral("ekod"), ekod}, {QStringLiteral("hkod"), hkod}, {QStringLiteral("akod"), akod},
                {QStringLiteral("eovx"), qint64(eovx)}, {QStringLiteral("eovy"), qint64(eovy)}, {QStringLiteral("afr"), afr},
                {QStringLiteral("vfr"), vfr}, {QStringLiteral("polar"), polar}, {QStringLiteral("azimut"), azimut},
                {QStringLiteral("siteid"), siteid}};
    }
};

// "12345678-1-12" → "12345678112"; anything without the dash at the 9th place gives empty.
inline QString mikro_adoszam(const QString& kshszam)
{
    if (kshszam.size() < 13 || kshszam[8] != u'-')
        return {};
    return kshszam.left(8) + kshszam.mid(9, 1) + kshszam.mid(11, 2);
}

class mikro_conversion : public conversion_base {
public:
    using conversion_base::conversion_base;

    QList<old_row> par, hal, all, ant, ber;
    QList<crossref_mik_row> crossref;

    bool run();

private:
    QVariantMap partner_row(const old_row& p, const QString& code) const;
    qint64 owner(const old_row* p);
    qint64 further(const old_row& p);
    qint64 network(const old_row& h);
    qint64 hop_end(const old_row& h, const old_row& a);
    qint64 equipment(const old_row& h, const old_row& a);
    qint64 antenna(const old_row& a, const QString& polar);
    bool link(const crossref_mik_row& c);

    const old_row* old_partner(const QString& code) const { return row_of_code(par, "ekod", 4, code); }
    // The old type row of the whole type; an empty row when the old table has none.
    const old_row& type_row(const QList<old_row>& rows, const char* f, const QString& type) const
    {
        static const old_row none;
        for (const old_row& r : rows)
            if (rtrim(txt(r, f)) == type)
                return r;
        return none;
    }
};

}  // namespace qaltin::station::exchange::qelmo2_detail
