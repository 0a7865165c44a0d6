// The older VHF/UHF registry converted into the station registry. The old tables are opened
// (and, when missing, made from their templates) by the old registries' layer through the
// routine library, then read whole from their files: the conversion never writes them.
// Partners are found again by their padded code, equipment by its whole type and bandwidth,
// antennas by their whole name; networks, sites and links are written anew at every run.

#include "station/exchange/qelmo2_import.h"

#include "station/exchange/exchange_files.h"
#include "station/exchange/export_control.h"
#include "station/rules/registry_rules.h"
#include "station/exchange/import_mapping.h"
#include "station/registers/register_frame.h"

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

namespace qaltin::station::exchange {

namespace {

const QString old_prefix = QStringLiteral("regi_urh");
const QString old_mik_prefix = QStringLiteral("regi_mik");
// The registry's tables while the run writes them, when no other form holds them open.
const QString run_prefix = QStringLiteral("q2_");

QString now() { return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")); }

QString rtrim(const QString& s) { return text::rtrim(s); }
QString ltrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

// ---- the old tables, read whole

using old_row = QVariantMap;

QString txt(const old_row& r, const char* f) { return r.value(QLatin1String(f)).toString(); }
QString padded(const old_row& r, const char* f, int width) { return txt(r, f).leftJustified(width, u' ', true); }
double num(const old_row& r, const char* f) { return r.value(QLatin1String(f)).toDouble(); }
// A date of an old row; an empty one stays empty.
QVariant date_of(const old_row& r, const char* f)
{
    const QDate d = r.value(QLatin1String(f)).toDate();
    return d.isValid() ? QVariant(d) : QVariant();
}
QString numbered(const char* f, int i) { return QLatin1String(f) + QString::number(i); }
double num_i(const old_row& r, const char* f, int i) { return r.value(numbered(f, i)).toDouble(); }
QString number_text(const old_row& r, const char* f) { return QString::number(qint64(num(r, f))); }

// Fills the named fields of a registry row.
auto setter(QVariantMap& row)
{
    return [&row](const char* f, const QVariant& v) { row.insert(QLatin1String(f), v); };
}

// The visible rows of an old table in its file order; a failure names the file.
result<QList<old_row>> read_old_table(const QString& dir, const QString& file)
{
    const QString path = dbf::find_file_nocase(dir, file);
    if (path.isEmpty())
        return result<QList<old_row>>::failure(QStringLiteral("Nem található a(z) %1 állomány.").arg(QDir::toNativeSeparators(dir + file)));
    auto r = dbf::reader::open(path);
    if (!r)
        return result<QList<old_row>>::failure(QDir::toNativeSeparators(path) + crlf + r.error());
    QList<old_row> rows;
    const QList<dbf::field>& fields = (*r)->fields();
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        auto rec = (*r)->read(i);
        if (!rec)
            return result<QList<old_row>>::failure(QDir::toNativeSeparators(path) + crlf + rec.error());
        if (rec->deleted)
            continue;
        old_row row;
        for (qsizetype k = 0; k < fields.size() && k < rec->values.size(); ++k)
            row.insert(fields[k].def.name.toLower(), rec->values[k]);
        rows.append(row);
    }
    return rows;
}

// The first row the test takes; nullptr for none.
const old_row* row_where(const QList<old_row>& rows, const std::function<bool(const old_row&)>& is)
{
    const auto it = std::find_if(rows.cbegin(), rows.cend(), is);
    return it == rows.cend() ? nullptr : &*it;
}
// The row of an old code, compared as stored over the field's width.
const old_row* row_of_code(const QList<old_row>& rows, const char* f, int width, const QString& code)
{
    const QString key = code.leftJustified(width, u' ', true);
    return row_where(rows, [&](const old_row& r) { return padded(r, f, width) == key; });
}
// The row of an old station's internal id.
const old_row* row_of_station(const QList<old_row>& rows, qint64 allomasid)
{
    return row_where(rows, [&](const old_row& r) { return qint64(num(r, "allomasid")) == allomasid; });
}

// Stable order by a key text, as the old tables' tags order them.
void order_by(QList<old_row>& rows, const std::function<QString(const old_row&)>& key)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const old_row& a, const old_row& b) { return key(a) < key(b); });
}

QString licence_key(const old_row& r, const char* e, const char* h, const char* s)
{
    return padded(r, e, 4) + padded(r, h, 3) + padded(r, s, 14);
}

QString zero_padded(const QString& code, int width) { return code.trimmed().rightJustified(width, u'0'); }

// ---- rules of the rows

QString alszolgalat(const QString& szolgalat, const QString& etipus, int felh_cel)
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

double mozgter(int felh_ter)
{
    if (felh_ter == 1 || felh_ter == 11)
        return 1;
    if (felh_ter == 2 || felh_ter == 12)
        return 19;
    return 0;
}

bool one_of(const QString& v, std::initializer_list<const char*> set)
{
    return std::any_of(set.begin(), set.end(), [&](const char* s) { return v == QLatin1String(s); });
}

QString alldijkat(const QString& cls)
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

QString berdijkat(const QString& cls, const QString& berjellege)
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

int usage_code(const QString& old)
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
const db::table_def& crossref_def()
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

// Writes a run's cross-reference rows into its work table. The registry holds the run whatever
// they say: a failure is logged and ends the writing.
template <class Row>
void write_crossref(db::database& work, const db::table_def& def, const QList<Row>& rows, exchange_log_sink& log)
{
    for (const Row& c : rows) {
        if (auto put = work.insert(def, c.stored()); !put) {
            log.timed(QStringLiteral("- A %1 munkatábla nem írható: ").arg(def.name) + put.error());
            return;
        }
    }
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

QString urh_conversion::period(const old_row& r, const char* f, const QString& where)
{
    bool bad = false;
    const QString v = qelmo2_period(txt(r, f), bad);
    if (bad)
        log_.detail(5, QStringLiteral("Érvénytelen időszak (%1 = \"%2\") üresen marad. %3").arg(QLatin1String(f), txt(r, f), where));
    return v;
}

// Empty site and cell records, the site of the network just written filled with the old
// station's codes, class and place (the old tables name the town and the house number apart).
void conversion_base::new_site(const old_row& a, const QString& allomaskod, const QString& allomasnev, const QString& cls,
                               const char* varos, const char* hazszam)
{
    osite = blank(QStringLiteral("site"));
    ocel = blank(QStringLiteral("cella"));
    const auto set = setter(osite);
    set("halozatid", ohal.value(QStringLiteral("halozatid")));
    set("allomaskod", allomaskod);
    set("allomasnev", allomasnev);
    set("osztaly", cls);
    set("varos", txt(a, varos));
    set("utca", txt(a, "utca"));
    set("hazszam", txt(a, hazszam));
    set("eovx", num(a, "eovx"));
    set("eovy", num(a, "eovy"));
    set("orszag", QStringLiteral("HNG"));
    set("tfmag", num(a, "tfmag"));
    set("mozgaskor", num(a, "oktav"));
}

// Writes the site record: its new id, -13 after a failed write.
qint64 conversion_base::write_site(const QString& what)
{
    const qint64 siteid = insert(QStringLiteral("site"), osite, what);
    if (siteid <= 0)
        return -13;
    osite.insert(QStringLiteral("siteid"), siteid);
    return siteid;
}

// Writes the cell record as the one cell of the site just written, under the site's name: its
// new id, -17 after a failed write.
qint64 conversion_base::write_cell()
{
    ocel.insert(QStringLiteral("siteid"), osite.value(QStringLiteral("siteid")));
    ocel.insert(QStringLiteral("cellanev"), osite.value(QStringLiteral("allomasnev")));
    const qint64 cellaid = insert(QStringLiteral("cella"), ocel, QStringLiteral("Sikertelen cella mentés!"));
    if (cellaid <= 0)
        return -17;
    ocel.insert(QStringLiteral("cellaid"), cellaid);
    return cellaid;
}

// A frequency row of the cell; the bandwidth (kHz on the site, Hz here) only on the directions
// that have a frequency.
bool conversion_base::frequency(qint64 cellaid, double afr, double vfr, int frhj, double savszkhz, const QVariantMap& more)
{
    QVariantMap row = blank(QStringLiteral("frekvencia"));
    row.insert(more);
    const auto set = setter(row);
    set("cellaid", cellaid);
    set("afr", afr);
    set("vfr", vfr);
    set("frhj", frhj);
    set("txsavsz", afr > 0 ? std::llround(savszkhz * 1000) : 0);
    set("rxsavsz", vfr > 0 ? std::llround(savszkhz * 1000) : 0);
    return insert(QStringLiteral("frekvencia"), row, QStringLiteral("Sikertelen frekvencia mentés!")) > 0;
}

// No partner of the code: `opar` keeps the code alone, so that the network's roles are still
// told apart from its owner.
qint64 conversion_base::ownerless(const QString& code)
{
    opar = blank(QStringLiteral("partner"));
    opar.insert(QStringLiteral("partnerid"), 0);
    opar.insert(QStringLiteral("partnerkod"), code);
    log_.detail(5, QStringLiteral("Nincs partner adat, a hálózat tulajdonos nélkül kerül be. Partnerkód: ") + code);
    return 0;
}

// A new partner row of the code with every role ticked and the old row's seat and postal
// address under the registry's names, after each of the prefixes. The old address codes are
// numbers in the microwave tables, written without blanks.
QVariantMap conversion_base::new_partner(const QString& code, const old_row& p, const QStringList& prefixes, bool numeric_codes) const
{
    QVariantMap row = blank(QStringLiteral("partner"));
    row.insert(QStringLiteral("partnerkod"), code);
    for (const QString& pre : prefixes) {
        auto put = [&](const char* f, const QVariant& v) { row.insert(pre + QLatin1String(f), v); };
        auto address_code = [&](const char* f) { return numeric_codes ? number_text(p, f) : txt(p, f); };
        put("lev_ir", address_code("lev_ir"));
        put("lev_pf", address_code("lev_pf"));
        put("lev_varos", txt(p, "lev_hely"));
        put("tel_ir", address_code("tel_ir"));
        put("tel_varos", txt(p, "tel_hely"));
        put("tel_utca", txt(p, "tel_ut"));
        put("tel_hazszam", txt(p, "tel_hsz"));
        put("tel_orszag", QStringLiteral("HNG"));
    }
    for (const char* role : {"tip_tulajdonos", "tip_uzemelteto", "tip_fizeto"})
        row.insert(QLatin1String(role), true);
    return row;
}

// Writes the new partner as the owner of the networks that follow: its id, -11 after a
// failed write.
qint64 conversion_base::new_owner(QVariantMap row, const QString& what)
{
    const qint64 id = insert(QStringLiteral("partner"), row, what);
    if (id <= 0)
        return -11;
    row.insert(QStringLiteral("partnerid"), id);
    opar = row;
    return id;
}

qint64 conversion_base::registry_partner(const QString& code)
{
    const auto found = first(QStringLiteral("partner"), QStringLiteral("SELECT * FROM partner WHERE partnerkod = ? ORDER BY partnerid LIMIT 1"), {code});
    if (!found)
        return -11;
    if (!*found)
        return 0;
    opar = **found;
    return opar.value(QStringLiteral("partnerid")).toLongLong();
}

qint64 urh_conversion::partner(const old_row& p)
{
    const QString code = zero_padded(txt(p, "pekod"), 6);
    if (const qint64 known = registry_partner(code); known != 0)
        return known;
    QVariantMap row = new_partner(code, p, {QString()}, false);
    const auto set = setter(row);
    set("adoszam", txt(p, "kshszam"));
    set("nev", QString(rtrim(txt(p, "nev1")) + u' ' + rtrim(txt(p, "nev2"))));
    set("bank_szla", txt(p, "bank_szla"));
    QString megj = txt(p, "p_bmegj").trimmed();
    if (!txt(p, "p_kmegj").trimmed().isEmpty())
        megj += crlf + txt(p, "p_kmegj").trimmed();
    set("megjegyzes", megj);
    return new_owner(row, QStringLiteral("Sikertelen partner adat mentés!"));
}

// A network without a row of its partner in the old table belongs to the registry partner of
// its padded code; without one to nobody (logged), never to the partner converted before it.
qint64 urh_conversion::owner_without_old_partner(const old_row& h)
{
    const QString code = zero_padded(txt(h, "eekod"), 6);
    if (const qint64 known = registry_partner(code); known != 0)
        return known;
    return ownerless(code);
}

qint64 urh_conversion::network(const old_row& h)
{
    ohal = blank(QStringLiteral("halozat"));
    const auto set = setter(ohal);
    const QString szolgalat = txt(h, "adasmod").left(4) == u"271K" ? QStringLiteral("4") : QStringLiteral("3");
    const QString where = QStringLiteral("Azonosító: ") + txt(h, "eekod") + u'.' + txt(h, "ehkod") + u'.' + txt(h, "eeszam");
    set("pid_tulaj", opar.value(QStringLiteral("partnerid")).toLongLong());
    set("halozatkod", zero_padded(txt(h, "ehkod"), 6));
    set("szolgalat", szolgalat);
    set("alszolgalat", alszolgalat(szolgalat, txt(h, "etipus"), int(num(h, "felh_cel"))));
    set("projektnev", QStringLiteral("Qelmo2_to_Qelmo3"));
    set("okiratszam", txt(h, "eeszam"));
    const QDate valt = h.value(QStringLiteral("evalt_dat")).toDate();
    set("kerelemdate", date_of(h, "evalt_dat"));
    set("jogerodate", num(h, "evalt_uid") > 99 && valt.isValid() ? QVariant(valt.addDays(15)) : QVariant());
    set("ervdate", date_of(h, "ervido"));
    set("uzemidotol", period(h, "uitol", where));
    set("uzemidoig", period(h, "uiig", where));
    const int felh_ter = int(num(h, "felh_ter"));
    set("haldijkat", felh_ter == 0 ? QStringLiteral("6") : QStringLiteral("4"));
    set("dijszor_e", 100);
    set("dijszor_k", 100);
    set("felh_tip", txt(h, "haljel").trimmed());
    set("csatszam", num(h, "felh_tronk"));
    set("mozgter", mozgter(felh_ter));
    set("hivomutip", QString::number(qint64(num(h, "hivomu"))));
    set("tervszam", QString());
    set("appmegj", txt(h, "e_bmegj").trimmed());
    set("licmegj", txt(h, "e_kmegj").trimmed());
    set("rog_date", valt.isValid() ? QVariant(valt.startOfDay()) : QVariant());
    set("rog_uid", qint64(num(h, "evalt_uid")));
    const qint64 id = insert(QStringLiteral("halozat"), ohal, QStringLiteral("Sikertelen hálózati mentés!"));
    if (id <= 0)
        return -12;
    ohal.insert(QStringLiteral("halozatid"), id);
    return id;
}

qint64 urh_conversion::equipment(const QString& type, double txsavszkhz, double rxsavszkhz)
{
    // An old station without an equipment type has none.
    if (type.isEmpty())
        return 0;
    const QString made_key = type + u'\x1f' + QString::number(txsavszkhz, 'f', 2);
    if (auto it = equipment_made_.constFind(made_key); it != equipment_made_.constEnd())
        return *it;
    qint64 id = found_id(QStringLiteral("berendezes"),
                         QStringLiteral("SELECT berid FROM berendezes WHERE rtrim(tipus) = ? AND round(txsavszkhz, 2) = round(?, 2) "
                                        "ORDER BY tipus, berid LIMIT 1"),
                         {type, txsavszkhz}, -14);
    if (id < 0)
        return id;
    if (id == 0) {
        QVariantMap row = blank(QStringLiteral("berendezes"));
        row.insert(QStringLiteral("tipus"), type);
        row.insert(QStringLiteral("azonosito"), QStringLiteral("Qelmo2 import"));
        row.insert(QStringLiteral("modtipusa"), QStringLiteral("FM"));
        row.insert(QStringLiteral("txsavszkhz"), txsavszkhz);
        row.insert(QStringLiteral("rxsavszkhz"), rxsavszkhz);
        row.insert(QStringLiteral("rxvedelem"), txsavszkhz < 15 ? 12 : 8);
        id = insert(QStringLiteral("berendezes"), row, QStringLiteral("Sikertelen berendezés adatmentés!"));
        if (id <= 0)
            return -14;
    }
    equipment_made_.insert(made_key, id);
    return id;
}

qint64 urh_conversion::antenna(const old_row& a, const old_row* t, const QString& polar)
{
    const QString name = rtrim(txt(a, "anttip"));
    QString tipus;
    if (!t || !req_.cb_irkar_toronyerp) {
        // An antenna of the whole name is taken as it is; an old station without an antenna
        // type has none.
        if (name.isEmpty())
            return 0;
        if (const qint64 id = found_id(QStringLiteral("antenna"),
                                       QStringLiteral("SELECT antid FROM antenna WHERE rtrim(nev) = ? ORDER BY nev, tipus, antid LIMIT 1"), {name}, -16);
            id != 0)
            return id;
    } else {
        tipus = QStringLiteral("Imp:") + txt(a, "aekod") + u'-' + txt(a, "ahkod") + u'-' + txt(a, "aakod");
    }
    QVariantMap row = blank(QStringLiteral("antenna"));
    row.insert(QStringLiteral("nev"), name);
    row.insert(QStringLiteral("tipus"), tipus);
    row.insert(QStringLiteral("gyarto"), QStringLiteral("Qelmo2 adatimport"));
    row.insert(QStringLiteral("iranyitott"), txt(a, "antikar"));
    row.insert(QStringLiteral("polar"), polar);
    row.insert(QStringLiteral("nyereseg"), num(a, "antg"));
    row.insert(QStringLiteral("rel_dbd"), true);
    const qint64 id = insert(QStringLiteral("antenna"), row, QStringLiteral("Sikertelen antenna mentés!"));
    if (id <= 0)
        return -16;
    bool any_erp = false;
    for (int i = 1; i <= 5; ++i)
        any_erp = any_erp || (t && num_i(*t, "erp", i) > -99);
    if (t && num(a, "foerp1") > -99 && any_erp && !pattern(id, a, *t))
        return -16;
    return id;
}

// The horizontal pattern from the main directions and the tower's twelve ERPs, relative to
// the first main direction; one point per direction (at one decimal).
bool urh_conversion::pattern(qint64 antid, const old_row& a, const old_row& t)
{
    const qint64 irkarid = shell::lastkeydbf_qev(reg_.prefix() + QStringLiteral("lastkeydbf"), QStringLiteral("IRKARID"));
    if (irkarid < 0)
        return failed(QStringLiteral("Sikertelen antenna azonosító foglalás!"));
    if (auto up = reg_.db().update(reg_.def(QStringLiteral("antenna")), {{QStringLiteral("irkarid_hor"), irkarid}},
                                   QStringLiteral("antid = ?"), {antid});
        !up)
        return failed(QStringLiteral("Sikertelen antenna mentés!"), up.error());
    const double foir1 = num(a, "foir1"), foerp1 = num(a, "foerp1");
    QList<qint64> taken;  // directions in tenths of a degree
    auto point = [&](double irany, double csill) {
        const qint64 at = std::llround(irany * 10);
        if (taken.contains(at))
            return true;
        taken.append(at);
        auto id = reg_.db().insert(reg_.def(QStringLiteral("antennairkar")),
                                   {{QStringLiteral("irkarid"), irkarid}, {QStringLiteral("irany"), irany}, {QStringLiteral("csill"), csill}});
        return id ? true : failed(QStringLiteral("Sikertelen antenna mentés!"), id.error());
    };
    auto relative = [&](double dir) { return dir - foir1 + (dir < foir1 ? 360 : 0); };
    if (!point(0, 0))
        return false;
    for (int k = 2; k <= 3; ++k) {
        const double dir = num_i(a, "foir", k), erp = num_i(a, "foerp", k);
        if (dir > 0 && erp > -99 && !point(relative(dir), foerp1 - erp))
            return false;
    }
    for (int i = 1; i <= 12; ++i)
        if (!point(relative(num_i(t, "ir", i)), foerp1 - num_i(t, "erp", i)))
            return false;
    return true;
}

qint64 urh_conversion::station(const old_row& h, const old_row& a)
{
    // Every station starts from an empty record: no tariff category is inherited.
    const QString cls = txt(a, "alloszt");
    const QString allomaskod = zero_padded(txt(a, "aakod"), 4);
    const QString allomasnev = rtrim(cls + u'_' + allomaskod + u'_' + txt(a, "varos").left(22));
    const QString where = QStringLiteral("Kód:") + txt(a, "aekod") + u'-' + txt(a, "ahkod") + u'-' + txt(a, "aakod");
    const double savsz = num(h, "felh_savsz");
    new_site(a, allomaskod, allomasnev, cls, "varos", "hsz");
    const auto set = setter(osite);
    set("szolgjelleg", txt(h, "szolgjel"));
    set("felhkateg", txt(h, "felhaszkat"));
    set("basestation", one_of(cls, {"FB", "FX", "FL", "FG", "FH", "FS", "FP"}));
    set("darabszam", num(a, "dbszam"));
    set("hivonev", txt(a, "ehivoszam"));
    set("ubedate", date_of(a, "uhido"));
    // The registry's site keeps no shared-channel marks (old `kozcs` … `nkozcs_tip`).
    set("bmegj", txt(a, "a_bmegj").trimmed());
    set("kmegj", txt(a, "a_kmegj").trimmed());
    set("uzemidotol", period(a, "evi_ui_tol", where));
    set("uzemidoig", period(a, "evi_ui_ig", where));
    set("alldijkat", alldijkat(cls));
    set("berdijkat", berdijkat(cls, txt(a, "berjellege")));
    set("txadasmod", txt(h, "adasmod"));
    set("txsavszkhz", savsz);
    set("rxsavszkhz", savsz);
    const QDate valt = a.value(QStringLiteral("avalt_dat")).toDate();
    set("rog_date", valt.isValid() ? QVariant(valt.startOfDay()) : QVariant());
    set("rog_uid", qint64(num(a, "avalt_uid")));

    const qint64 berid = equipment(rtrim(txt(a, "bertip")), savsz, savsz);
    if (berid < 0)
        return -14;
    set("berid", berid);

    // Effective heights over the antenna height; their average, unless exactly 0.
    const qint64 allomasid = qint64(num(a, "allomasid"));
    const old_row* t = row_of_station(tor, allomasid);
    const double antmag = num(a, "antmag");
    double heff[12] = {};
    double sum = 0;
    if (t)
        for (int i = 0; i < 12; ++i)
            sum += heff[i] = std::max(num_i(*t, "heff", i + 1) - antmag, 0.0);
    set("heffatlag", t && sum / 12 != 0 ? sum / 12 : -999.0);
    const qint64 siteid = write_site(QStringLiteral("Sikertelen site rekord mentés!"));
    if (siteid < 0)
        return siteid;
    if (t) {
        for (int i = 0; i < 12; ++i) {
            auto id = reg_.db().insert(reg_.def(QStringLiteral("siteheff")), {{QStringLiteral("siteid"), siteid},
                                                                                {QStringLiteral("irany"), num_i(*t, "ir", i + 1)},
                                                                                {QStringLiteral("heff"), heff[i]}});
            if (!id) {
                failed(QStringLiteral("Sikertelen site rekord mentés!"), id.error());
                return -13;
            }
        }
    }

    // The cell.
    const auto cell = setter(ocel);
    const QString antpol = txt(h, "antpol").toUpper();
    const QString polar = antpol == u"0" || antpol == u"H" ? QStringLiteral("H") : QStringLiteral("V");
    double elev = t && num(*t, "elevacio") != -90 ? num(*t, "elevacio") : 0;
    if (!req_.cb_elevecio_leneg)
        elev = -elev;
    const double pado = !txt(a, "perotip").trimmed().isEmpty() && num(a, "perop") > 0 ? num(a, "perop") : num(a, "pado");
    double erp_w = 0;
    if (t) {
        for (int i = 1; i <= 12; ++i)
            if (num_i(*t, "erp", i) > -99.9)
                erp_w += std::pow(10.0, num_i(*t, "erp", i) / 10);
        erp_w /= 12;
    }
    if (erp_w > 9999.99) {
        log_.detail(5, msg_huge_erp + opar.value(QStringLiteral("partnerkod")).toString() + u'-' +
                           ohal.value(QStringLiteral("halozatkod")).toString() + u'-' + allomaskod + QStringLiteral("  Irat:") +
                           ohal.value(QStringLiteral("okiratszam")).toString());
        erp_w = 9999;
    }
    cell("hant", antmag);
    cell("azimut", num(a, "foir1"));
    cell("elevacio", elev);
    cell("polar", polar);
    cell("pado", pado);
    cell("txdszcsill", num(a, "dszcsill"));
    cell("rxdszcsill", num(a, "dszcsill"));
    cell("txsszcsill", num(a, "sszcsill"));
    cell("rxsszcsill", num(a, "sszcsill"));
    cell("txcsill", req_.cb_calcul_txcsill ? pado - num(a, "foerp1") : num(a, "aagcsill"));
    cell("rxcsill", req_.cb_calcul_txcsill ? pado - num(a, "foerp1") : num(a, "vagcsill"));
    cell("kabelcsill", num(a, "antkcsill"));
    cell("erp", num(a, "foerp1"));
    cell("erpatlag", erp_w);
    const qint64 antid = antenna(a, t, polar);
    if (antid < 0)
        return -16;
    cell("antid", antid);
    const qint64 cellaid = write_cell();
    if (cellaid < 0)
        return cellaid;

    for (const old_row& f : fr) {
        if (qint64(num(f, "allomasid")) != allomasid)
            continue;
        if (!frequency(cellaid, num(f, "afr"), num(f, "vfr"), usage_code(txt(f, "frhj")), savsz, {}))
            return -18;
    }
    return siteid;
}

bool urh_conversion::link(const crossref_row& from, const old_row& a, int slot)
{
    const double x = num_i(a, "fbeovx", slot), y = num_i(a, "fbeovy", slot);
    // Only the station's own point is no far end.
    if (x <= 0 || y <= 0 || (x == from.eovx && y == from.eovy))
        return true;
    const QString ekod = padded(a, ("fbekod" + std::to_string(slot)).c_str(), 4);
    const QString hkod = padded(a, ("fbhkod" + std::to_string(slot)).c_str(), 3);
    const QString akod = padded(a, ("fbakod" + std::to_string(slot)).c_str(), 3);
    for (const crossref_row& c : crossref) {
        if (c.eovx != x || c.eovy != y || c.ekod != ekod || c.hkod != hkod || c.akod != akod)
            continue;
        auto id = reg_.db().insert(reg_.def(QStringLiteral("sitekapcsolat")),
                                   {{QStringLiteral("siteid"), from.siteid}, {QStringLiteral("ellensiteid"), c.siteid}});
        if (!id)
            return failed(msg_link_not_saved, id.error());
        ++links;
        return true;
    }
    log_.detail(5, msg_no_far_end + QString::number(qint64(x)).rightJustified(6, u' ') + u'/' +
                       QString::number(qint64(y)).rightJustified(6, u' ') + QStringLiteral("]   Kód:") + ekod + u'-' + hkod + u'-' + akod);
    return true;
}

bool urh_conversion::run()
{
    log_.timed(QStringLiteral("Régi adatbázis feldolgozásának megkezdése."));
    order_by(hal, [](const old_row& r) { return licence_key(r, "eekod", "ehkod", "eeszam"); });
    order_by(all, [](const old_row& r) -> QString { return licence_key(r, "aekod", "ahkod", "aeszam") + padded(r, "aakod", 3); });
    for (const old_row& h : hal) {
        if (!selected(h, "eekod", "ehkod", "eeszam"))
            continue;
        const old_row* p = row_of_code(par, "pekod", 4, txt(h, "eekod"));
        const qint64 pid = p ? partner(*p) : owner_without_old_partner(h);
        if (pid < 0 || failed_)
            return false;
        log_.detail(5, now() + QStringLiteral("- Hálózat feldolgozása. Azonosító: ") + txt(h, "eekod") + u'.' + txt(h, "ehkod") +
                           u'.' + txt(h, "eeszam"));
        if (network(h) < 0)
            return false;
        ++networks;
        const QString key = licence_key(h, "eekod", "ehkod", "eeszam");
        for (const old_row& a : all) {
            if (licence_key(a, "aekod", "ahkod", "aeszam") != key)
                continue;
            const qint64 siteid = station(h, a);
            if (siteid < 0)
                return false;
            ++stations;
            crossref.append({padded(a, "aekod", 4), padded(a, "ahkod", 3), padded(a, "aeszam", 14), padded(a, "aakod", 3),
                             num(a, "eovx"), num(a, "eovy"), qint64(num(a, "allomasid")), ohal.value(QStringLiteral("pid_tulaj")).toLongLong(),
                             ohal.value(QStringLiteral("halozatid")).toLongLong(), siteid});
        }
    }
    links_begin();
    for (const crossref_row& c : crossref) {
        const old_row* a = row_of_station(all, c.allomasid);
        for (int slot = 1; a && slot <= 4; ++slot)
            if (!link(c, *a, slot))
                return false;
    }
    return links_end();
}

// ---- the microwave registry

// `crossref_mik`: one row a converted hop end, left in the work directory after the run.
const db::table_def& crossref_mik_def()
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
QString mikro_adoszam(const QString& kshszam)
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

QVariantMap mikro_conversion::partner_row(const old_row& p, const QString& code) const
{
    // The billing and notice addresses are the seat's again.
    QVariantMap row = new_partner(code, p, {QString(), QStringLiteral("sz_"), QStringLiteral("er_")}, true);
    const auto set = setter(row);
    set("adoszam", mikro_adoszam(txt(p, "kshszam")));
    set("nev", rtrim(txt(p, "nev")));
    set("megjegyzes", txt(p, "megjegyzes").trimmed());
    return row;
}

// Every converted network belongs to the partner of the page's new partner code, also one
// without a row of its partner in the old table; when the registry has none, the network's old
// partner row makes it, and without one the network has no owner (logged).
qint64 mikro_conversion::owner(const old_row* p)
{
    const QString code = zero_padded(req_.partnerkod_new, 6);
    if (const qint64 known = registry_partner(code); known != 0)
        return known;
    if (!p)
        return ownerless(code);
    return new_owner(partner_row(*p, code), QStringLiteral("Sikertelen partner mentés!"));
}

// The partner of an old partner row as an operator, payer or sender, found again by its code.
qint64 mikro_conversion::further(const old_row& p)
{
    const QString code = zero_padded(txt(p, "ekod"), 6);
    if (const qint64 id = found_id(QStringLiteral("partner"),
                                   QStringLiteral("SELECT partnerid FROM partner WHERE partnerkod = ? ORDER BY partnerid LIMIT 1"), {code}, -11);
        id != 0)
        return id;
    const qint64 id = insert(QStringLiteral("partner"), partner_row(p, code), QStringLiteral("Sikertelen partner mentés!"));
    return id <= 0 ? -11 : id;
}

qint64 mikro_conversion::network(const old_row& h)
{
    QVariantMap roles;
    const QString own = opar.value(QStringLiteral("partnerkod")).toString();
    for (auto [field, old] : {std::pair{"pid_uzemelteto", "uzemel_kod"}, std::pair{"pid_fizeto", "fizeto_kod"},
                              std::pair{"pid_bekuldo", "bekuld_kod"}}) {
        const QString code = txt(h, old);
        const old_row* p = code.trimmed().isEmpty() || zero_padded(code, 6) == own ? nullptr : old_partner(code);
        if (!p)
            continue;
        const qint64 id = further(*p);
        if (id < 0)
            return -11;
        roles.insert(QLatin1String(field), id);
    }
    ohal = blank(QStringLiteral("halozat"));
    const auto set = setter(ohal);
    auto date = [&](const char* f) {
        const QDate d = shell::qum_Char_nnhhheeee_to_Date(rtrim(txt(h, f)));
        return d.isValid() ? QVariant(d) : QVariant();
    };
    const QString okiratjel = txt(h, "okiratjel"), jelleg = txt(h, "hal_jelleg").trimmed();
    set("pid_tulaj", opar.value(QStringLiteral("partnerid")).toLongLong());
    set("halozatkod", zero_padded(txt(h, "hkod"), 6));
    set("szolgalat", QStringLiteral("2"));
    set("alszolgalat", okiratjel == u"E" ? QStringLiteral("720") : okiratjel == u"K" ? QStringLiteral("529") : okiratjel == u"T" ? QStringLiteral("528") : QString());
    set("projektnev", QStringLiteral("Qelmo2_to_Qelmo3 ver.:3.4.0"));
    set("okiratszam", txt(h, "eszam"));
    set("kerelemdate", date("beadv_kelt"));
    set("ervdate", date("ervenyes"));
    set("haldijkat", jelleg == u"PP" ? QStringLiteral("7") : jelleg == u"PM" ? QStringLiteral("6") : QString());
    set("dijszor_e", 100);
    set("dijszor_k", 100);
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        ohal.insert(it.key(), it.value());
    set("tervszam", txt(h, "terv_szam"));
    set("rog_date", QDate::currentDate().startOfDay());
    set("rog_uid", 1);
    const qint64 id = insert(QStringLiteral("halozat"), ohal, QStringLiteral("Sikertelen hálózati mentés!"));
    if (id <= 0)
        return -12;
    ohal.insert(QStringLiteral("halozatid"), id);
    return id;
}

// Equipment of the whole type is taken as it is; an old hop end without a type has none.
qint64 mikro_conversion::equipment(const old_row& h, const old_row& a)
{
    const QString type = rtrim(txt(a, "bertipus"));
    if (type.isEmpty())
        return 0;
    if (const qint64 id = found_id(QStringLiteral("berendezes"),
                                   QStringLiteral("SELECT berid FROM berendezes WHERE rtrim(tipus) = ? ORDER BY tipus, berid LIMIT 1"), {type}, -14);
        id != 0)
        return id;
    const old_row& b = type_row(ber, "bertipus", type);
    QVariantMap row = blank(QStringLiteral("berendezes"));
    const auto set = setter(row);
    set("tipus", type);
    set("gyarto", txt(b, "gyarto"));
    set("azonosito", QStringLiteral("Qelmo2 import"));
    set("modtipusa", QStringLiteral("FM"));
    set("analog", txt(h, "analog") == u"I" ? QStringLiteral("A") : QStringLiteral("D"));
    set("atvsebesseg", ltrim(txt(a, "kapacitas")));
    set("kffrekvenciakhz", num(b, "kf_freki"));
    set("frekloketkhz", num(a, "fr_lok_fr"));
    set("txadasmod", txt(a, "adasmod"));
    set("txsavszkhz", num(b, "csa_osztas"));
    set("rxsavszkhz", num(b, "csa_osztas"));
    set("txfolyvivo", true);
    set("txteljtipus", QStringLiteral("Y"));
    set("rxzajtenyezo", num(b, "zajtenyezo"));
    const qint64 id = insert(QStringLiteral("berendezes"), row, QStringLiteral("Sikertelen berendezés adatmentés!"));
    return id <= 0 ? -14 : id;
}

// An antenna of the whole type and the cell's polarisation is taken as it is (an empty
// polarisation takes any); an old hop end without a type has none.
qint64 mikro_conversion::antenna(const old_row& a, const QString& polar)
{
    const QString type = rtrim(txt(a, "anttipus"));
    if (type.isEmpty())
        return 0;
    if (const qint64 id = found_id(QStringLiteral("antenna"),
                                   QStringLiteral("SELECT antid FROM antenna WHERE rtrim(nev) = ? AND (? = '' OR rtrim(polar) = ?) "
                                                  "ORDER BY nev, tipus, antid LIMIT 1"),
                                   {type, polar, polar}, -19);
        id != 0)
        return id;
    const old_row& o = type_row(ant, "anttipus", type);
    QVariantMap row = blank(QStringLiteral("antenna"));
    const auto set = setter(row);
    set("nev", type);
    set("tipus", polar);
    set("varians", QStringLiteral("Qelmo2 adatimport"));
    set("gyarto", txt(o, "ant_gyarto"));
    set("iranyitott", txt(o, "iranyitott"));
    set("polar", polar);
    set("nysz_hor", num(o, "azimut_fok"));
    set("nysz_ver", num(o, "elevac_fok"));
    set("nyereseg", num(o, "nyereseg"));
    set("rel_dbd", false);
    set("ehviszony", num(o, "hatr_csill"));
    const qint64 id = insert(QStringLiteral("antenna"), row, QStringLiteral("Sikertelen antenna mentés!"));
    return id <= 0 ? -19 : id;
}

qint64 mikro_conversion::hop_end(const old_row& h, const old_row& a)
{
    const QString ozj = txt(a, "all_o_sz_j");
    const QString cls = !ozj.trimmed().isEmpty() ? ozj.left(2) : txt(a, "okjellege").startsWith(u'P') ? QStringLiteral("FX") : QStringLiteral("MO");
    const QString allomaskod = zero_padded(ltrim(txt(a, "akod")), 4);
    const QString allomasnev = rtrim(txt(a, "allomas")) + u'_' + allomaskod;
    const QString where = QStringLiteral("Kód:") + txt(a, "ekod") + u'-' + txt(a, "hkod") + u'-' + txt(a, "akod");
    new_site(a, allomaskod, allomasnev, cls, "allomas", "hazszam");
    const auto set = setter(osite);
    set("szolgjelleg", rtrim(ozj).size() > 3 ? rtrim(ozj).right(2) : QStringLiteral("CO"));
    set("basestation", one_of(cls, {"FB", "FX", "FH"}));
    set("darabszam", 1);
    set("ubedate", date_of(a, "uzembehely"));
    set("kmegj", txt(a, "megjegyzes").trimmed());
    set("alldijkat", QStringLiteral("14"));
    set("berdijkat", QStringLiteral("12"));
    set("heffatlag", -999.0);
    set("txadasmod", txt(a, "adasmod"));
    // A designator that gives no bandwidth (not beginning with a digit, or without K or M)
    // stores none, rather than its error code as kHz.
    const double savsz = station::rules::adasmod_to_savszelesseg(txt(a, "adasmod"));
    if (savsz < 0)
        log_.detail(5, QStringLiteral("Az adásmódból (\"%1\") nem állapítható meg a sávszélesség, üresen marad. %2").arg(txt(a, "adasmod"), where));
    else {
        set("txsavszkhz", savsz);
        set("rxsavszkhz", savsz);
    }
    set("atvsebesseg", ltrim(txt(a, "kapacitas")));
    set("ci_hosszu", 20);
    set("bithibaarany", 0.001);
    set("reclev_atlag", num(a, "atl_bem_sz"));
    set("reclev_min", num(a, "meg_bem_sz"));
    set("rog_date", QDate::currentDate().startOfDay());
    set("rog_uid", 1);
    const qint64 berid = equipment(h, a);
    if (berid < 0)
        return -14;
    set("berid", berid);
    const qint64 siteid = write_site(QStringLiteral("Sikertelen site adatmentés!"));
    if (siteid < 0)
        return siteid;

    const auto cell = setter(ocel);
    const QString polar = txt(a, "polarizaci").trimmed().toUpper();
    const double pado = num(a, "pado"), erp = num(a, "erp");
    cell("hant", num(a, "antmag"));
    cell("azimut", num(a, "azimuth"));
    cell("elevacio", num(a, "elevacio") * (req_.cb_elevecio_leneg ? 1 : -1));
    cell("polar", polar);
    cell("pado", pado);
    if (req_.cb_calcul_txcsill) {
        cell("txcsill", pado - erp);
        cell("rxcsill", pado - erp);
    }
    cell("kabelcsill", num(a, "a_tapvonal"));
    cell("erp", erp);
    const qint64 antid = antenna(a, polar);
    if (antid < 0)
        return -16;
    cell("antid", antid);
    const qint64 cellaid = write_cell();
    if (cellaid < 0)
        return cellaid;

    const double afr = num(a, "afr"), vfr = num(a, "vfr");
    if (afr > 0 || vfr > 0) {
        if (!frequency(cellaid, afr, vfr, 1, savsz > 0 ? savsz : 0, {{QStringLiteral("folyvivo"), true}}))
            return -18;
    }
    return siteid;
}

// The far end of a hop: a converted hop end at the far-end point with the frequencies
// reversed and the same polarisation, facing this one as nearly as any.
bool mikro_conversion::link(const crossref_mik_row& c)
{
    const old_row* a = row_where(all, [&](const old_row& r) {
        return padded(r, "ekod", 4) == c.ekod && padded(r, "hkod", 3) == c.hkod && padded(r, "akod", 4) == c.akod;
    });
    if (!a)
        return true;
    // Without a far-end point, or with the hop end's own point, there is no far end to find.
    const double vx = num(*a, "v_eovx"), vy = num(*a, "v_eovy");
    if (vx == 0 || vy == 0 || (vx == c.eovx && vy == c.eovy))
        return true;
    QList<const crossref_mik_row*> candidates;
    for (const crossref_mik_row& o : crossref)
        if (o.eovx > 0 && o.eovy > 0 && o.eovx == vx && o.eovy == vy && hertz(o.afr) == hertz(c.vfr) && hertz(o.vfr) == hertz(c.afr) &&
            o.polar == c.polar)
            candidates.append(&o);
    std::stable_sort(candidates.begin(), candidates.end(), [](const crossref_mik_row* x, const crossref_mik_row* y) { return x->azimut < y->azimut; });
    const QString codes = c.ekod + u';' + c.hkod + u';' + c.akod;
    if (candidates.isEmpty()) {
        log_.detail(8, msg_unknown_far_end + codes + crlf + QString(17, u' ') +
                           QStringLiteral("Eov X/Y;Adó/Vevő;Ant.Pol: ") + QString::number(qint64(vx)).rightJustified(6, u' ') + u'/' +
                           QString::number(qint64(vy)).rightJustified(6, u' ') + QStringLiteral("; ") +
                           QString::number(c.vfr, 'f', 5).rightJustified(11, u' ') + u'/' + QString::number(c.afr, 'f', 5).rightJustified(11, u' ') +
                           QStringLiteral("; ") + c.polar.trimmed());
        return true;
    }
    const crossref_mik_row* chosen = nullptr;
    double best = 180;
    for (const crossref_mik_row* o : candidates) {
        const double d = std::abs(o->azimut - c.azimut), dev = std::abs(180 - d);
        if (d >= 179.8 && d <= 180.2) {
            chosen = o;
            best = dev;
            break;
        }
        if (dev < best) {
            chosen = o;
            best = dev;
        }
    }
    if (chosen) {
        auto id = reg_.db().insert(reg_.def(QStringLiteral("sitekapcsolat")),
                                   {{QStringLiteral("siteid"), c.siteid}, {QStringLiteral("ellensiteid"), chosen->siteid}});
        if (!id)
            return failed(msg_link_not_saved, id.error());
        ++links;
    }
    if (best > 2)
        log_.detail(6, msg_azimuth_far + codes);
    return true;
}

bool mikro_conversion::run()
{
    log_.timed(QStringLiteral("Qelmo2 mikro adatbázis feldolgozásának megkezdése."));
    order_by(par, [](const old_row& r) { return padded(r, "ekod", 4); });
    order_by(hal, [](const old_row& r) -> QString { return padded(r, "ekod", 4) + padded(r, "hkod", 3); });
    order_by(all, [](const old_row& r) -> QString { return padded(r, "ekod", 4) + padded(r, "hkod", 3) + padded(r, "akod", 4); });
    for (const old_row& h : hal) {
        if (!selected(h, "ekod", "hkod", "eszam"))
            continue;
        if (owner(old_partner(txt(h, "ekod"))) < 0)
            return false;
        log_.detail(5, now() + QStringLiteral("- Hálózat feldolgozása.  Azonosító:") + txt(h, "ekod") + QStringLiteral("; ") + txt(h, "hkod") +
                           QStringLiteral("; ") + txt(h, "eszam"));
        if (network(h) < 0)
            return false;
        ++networks;
        const QString key = padded(h, "ekod", 4) + padded(h, "hkod", 3);
        for (const old_row& a : all) {
            if (padded(a, "ekod", 4) + padded(a, "hkod", 3) != key)
                continue;
            const qint64 siteid = hop_end(h, a);
            if (siteid < 0)
                return false;
            ++stations;
            crossref.append({padded(a, "ekod", 4), padded(a, "hkod", 3), padded(a, "akod", 4), num(a, "eovx"), num(a, "eovy"), num(a, "afr"),
                             num(a, "vfr"), ocel.value(QStringLiteral("polar")).toString().left(1),
                             ocel.value(QStringLiteral("azimut")).toDouble(), siteid});
        }
    }
    links_begin();
    for (const crossref_mik_row& c : crossref)
        if (!link(c))
            return false;
    return links_end();
}

// The old reference antenna tables, as files of the reference directory or as tables of the
// program's own reference database. One run at a time holds them.
bool reference_antennas_in_use = false;

bool regiant_opendbf(const shell::radiokornyezet& env)
{
    if (reference_antennas_in_use) {
        ui::message(QStringLiteral("A régi antenna táblák már nyitva vannak: egy másik konvertálás fut."), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return false;
    }
    const QString refdir = env.dir_path(env.refdir);
    bool found = !dbf::find_file_nocase(refdir, QStringLiteral("antenna.dbf")).isEmpty() &&
                 !dbf::find_file_nocase(refdir, QStringLiteral("antenna_irkar.dbf")).isEmpty();
    if (!found && QFileInfo::exists(db::directory_tables_path(refdir))) {
        auto ref = db::database::open(db::directory_tables_path(refdir), db::database::mode::existing);
        found = ref && ref->table_exists(QStringLiteral("antenna")) && ref->table_exists(QStringLiteral("antenna_irkar"));
    }
    if (!found) {
        ui::message(QStringLiteral("Nincs meg az összes régi antenna tábla a környezeti változóban") + crlf + QStringLiteral("megadott útvonalon!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }
    reference_antennas_in_use = true;
    return true;
}

}  // namespace

QString qelmo2_pattern(const QString& box, int width)
{
    QString p = rtrim(box);
    if (p.size() < width && !p.endsWith(u'*'))
        p += u'*';
    return p;
}

bool qelmo2_like(const QString& pattern, const QString& value)
{
    QString rx;
    for (const QChar c : pattern)
        rx += c == u'*' ? QStringLiteral(".*") : c == u'?' ? QStringLiteral(".") : QRegularExpression::escape(QString(c));
    return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::DotMatchesEverythingOption).match(value).hasMatch();
}

QString qelmo2_period(const QString& old, bool& bad)
{
    bad = false;
    const QString v = old.trimmed();
    if (v.isEmpty() || std::all_of(v.cbegin(), v.cend(), [](QChar c) { return c == u'0'; }))
        return {};
    const bool digits = v.size() == 4 && std::all_of(v.cbegin(), v.cend(), [](QChar c) { return c.isDigit(); });
    const int a = digits ? v.left(2).toInt() : -1, b = digits ? v.mid(2).toInt() : -1;
    const bool mmdd = digits && QDate(2000, a, b).isValid();
    const bool hhmm = digits && a <= 24 && b <= 59;
    if (mmdd || hhmm)
        return v;
    bad = true;
    return {};
}

qelmo2_run ctrl_import_qelmo2(const qelmo2_request& req)
{
    qelmo2_run out;
    if (!shell::check_modify_right(req.worker))
        return out;
    const QString datadir = req.qev_datadir.trimmed();
    if (datadir.isEmpty() || !QFileInfo(datadir).isDir()) {
        ui::message(QStringLiteral("A megadott Qelmo3 adatkönyvtár nem létezik, így még elég nehezen") + crlf +
                        QStringLiteral(" tudom feltölteni. Kérlek pontosabban add meg az útvonalat!"),
                    ui::msg_warning, QStringLiteral("Paraméterezési hiba"));
        out.focus_to = qelmo2_run::focus::qev_datadir;
        return out;
    }
    const bool urh = req.rb_qelmo2 != 2;
    const QString olddir = (urh ? req.qelmo2_urhdir : req.qelmo2_mikrodir).trimmed();
    if (olddir.isEmpty() || dbf::find_file_nocase(olddir, urh ? QStringLiteral("urhall.dbf") : QStringLiteral("mikroall.dbf")).isEmpty()) {
        ui::message((urh ? QStringLiteral("Nem létező URH állományt még elég nehezen tudok beolvasni.")
                         : QStringLiteral("Nem létező mikro állományt még elég nehezen tudok beolvasni.")) +
                        crlf + QStringLiteral("Kérlek pontosabban add meg az elérési útvonalat!"),
                    ui::msg_warning, QStringLiteral("Paraméterezési hiba"));
        out.focus_to = urh ? qelmo2_run::focus::qelmo2_urhdir : qelmo2_run::focus::qelmo2_mikrodir;
        return out;
    }
    if (req.partnerkod_new.trimmed().isEmpty()) {
        ui::message(QStringLiteral("Üresen hagytad az új partnerkód mezőt!") + crlf + QStringLiteral("Kérlek töltsd fel a megfeleő adattal!"),
                    ui::msg_warning, QStringLiteral("Paraméterezési hiba"));
        return out;
    }
    const QString family = urh ? QStringLiteral("URH_DBF") : QStringLiteral("MIKRO_DBF");
    const QString prefix = urh ? old_prefix : old_mik_prefix;
    const int opened = shell::qumrutin(family + QStringLiteral("_OPEN"), olddir, prefix).toInt();
    if (opened < 0) {
        ui::status(urh ? QStringLiteral("Sikertelen Qelmo2 URH adatbázis nyitás.") : QStringLiteral("Sikertelen Qelmo2 mikro adatbázis nyitás."),
                   2000, true);
        return out;
    }
    auto close_old = [&] { (void)shell::qumrutin(family + QStringLiteral("_CLOSE"), prefix); };  // closing answers 0 always
    if (!regiant_opendbf(req.env)) {
        close_old();
        return out;
    }
    struct release {
        ~release() { reference_antennas_in_use = false; }
    } release_reference;

    const QString tmpdir = req.env.dir_path(req.env.tmpdir);
    QDir().mkpath(tmpdir);
    event_log log(tmpdir);
    out.log_path = log.path();
    ui::status(QStringLiteral("Qelmo2 adatok beolvasása Qelmo3 állományba ...") + crlf + QStringLiteral("Kezdés időpontja:") + now(), 0);
    log.timed(QStringLiteral("Qelmo2 adatok beolvasásának kezdése a Qelmo3 állományba."));
    log.timed(QStringLiteral("Saját adatbázis megnyitása.    Idő:"));

    // A registry another form holds open under the plain names is the one written; otherwise
    // the page's directory is opened for the run.
    static const QStringList plain = {QStringLiteral("partner"), QStringLiteral("site"), QStringLiteral("cella"),
                                      QStringLiteral("frekvencia"), QStringLiteral("antenna")};
    const bool reuse = db::alias_registry::instance().any_open(plain);
    registry_session registry(reuse ? QString() : run_prefix);
    shell::radiokornyezet env = req.env;
    if (reuse) {
        registry.reuse_open_tables();
    } else {
        env.qev_datadir = datadir;
        if (!env.qev_datadir.endsWith(u'/') && !env.qev_datadir.endsWith(u'\\'))
            env.qev_datadir += u'/';
    }
    if (!registry.open(env)) {  // the opening said why
        log.close();
        close_old();
        return out;
    }
    out.ok = true;

    urh_conversion conv(req, registry, log);
    mikro_conversion mik(req, registry, log);
    const QString dir = QDir::fromNativeSeparators(olddir);
    QString unread;
    using table_file = std::pair<QList<old_row>*, const char*>;
    const QList<table_file> urh_files = {{&conv.par, "urhpar.dbf"}, {&conv.hal, "urhhal.dbf"}, {&conv.all, "urhall.dbf"},
                                         {&conv.fr, "urhfr.dbf"}, {&conv.tor, "urhtor.dbf"}};
    const QList<table_file> mik_files = {{&mik.par, "mikropar.dbf"}, {&mik.hal, "mikrohal.dbf"}, {&mik.all, "mikroall.dbf"},
                                         {&mik.ant, "mikroant.dbf"}, {&mik.ber, "mikrober.dbf"}};
    for (auto [rows, file] : urh ? urh_files : mik_files) {
        auto r = read_old_table(dir, QString::fromLatin1(file));
        if (!r) {
            unread = r.error();
            break;
        }
        *rows = *r;
    }
    ui::status(QStringLiteral("Régi adatok beolvasása a saját Qelmo3 adatbázisba ...") + crlf + QStringLiteral("Kezdés időpontja:") + now(), 0);
    auto work = unread.isEmpty() ? create_work_table(req.env, urh ? crossref_def() : crossref_mik_def()) : result<db::database>::failure(QString());
    if (unread.isEmpty() && !work) {
        log.timed(QStringLiteral("- Sikertelen átmeneti tábla nyitás a munkakönyvtárban! ") + work.error());
        ui::message(QStringLiteral("Sikertelen átmeneti tábla nyitás a munkakönyvtárban!") + crlf + QStringLiteral("Konverzió leállítva!") +
                        crlf + work.error(),
                    ui::msg_warning, QStringLiteral("Figyelem"));
    } else if (!unread.isEmpty()) {
        log.timed(QStringLiteral("- A régi tábla nem olvasható: ") + unread);
        ui::message(QStringLiteral("A régi tábla nem olvasható, semmi sem került az adatbázisba:") + crlf + unread, ui::msg_warning,
                    QStringLiteral("Hiba"));
    } else {
        QString not_stored;
        {
            // Other programs wait on the registry while the run's transaction is open: what the
            // run has to say is shown once it has ended.
            ui::held_messages after_the_transaction;
            if (!registry.db().begin()) {
                not_stored = db::engine_text(registry.db().last_error());
            } else {
                const bool converted = urh ? conv.run() : mik.run();
                if (converted && registry.db().commit()) {
                    out.stored = true;
                } else {
                    if (converted)
                        not_stored = db::engine_text(registry.db().last_error());
                    if (registry.db().in_transaction() && !registry.db().rollback())
                        log.timed(QStringLiteral("- A félbemaradt konvertálás nem vonható vissza: ") + registry.db().last_error());
                }
            }
        }
        if (!not_stored.isEmpty()) {
            log.timed(QStringLiteral("- ") + not_stored);
            ui::message(QStringLiteral("A konvertált adatok nem kerültek az adatbázisba:") + crlf + not_stored, ui::msg_warning,
                        QStringLiteral("Hiba"));
        }
        if (out.stored) {
            // The cross-reference rows of what stayed.
            if (urh)
                write_crossref(*work, crossref_def(), conv.crossref, log);
            else
                write_crossref(*work, crossref_mik_def(), mik.crossref, log);
            out.networks = conv.networks + mik.networks;
            out.stations = conv.stations + mik.stations;
            out.links = conv.links + mik.links;
        } else {
            log.timed(QStringLiteral("- A konvertálás visszavonva: a Qelmo3 adatbázis a futás előtti állapotában maradt."));
        }
    }
    ui::clear_status();
    log.timed(QStringLiteral("Adatbázisok lezárása."));
    registry.close();
    close_old();
    log.close();
    ui::bell();
    ui::status(status_qelmo2_done, 2000);
    return out;
}

}  // namespace qaltin::station::exchange
