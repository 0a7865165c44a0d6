/*
 * Describes the `qorqev` database to the generic container routines and supplies the steps that
 * are particular to it. The family record built here holds the return codes, the key and reference
 * lists for renumbering, and three hooks. During an upgrade dbc_convert calls the row hook for
 * each copied row, then renumbers the references, then runs the finishing hook, all in one
 * transaction. The counter hook belongs to the repair in dbc_open instead. The public functions at
 * the end pass this one shared record on to those routines.
 */
#include "shell/qev_database.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"

#include <QMetaType>

namespace qaltin::shell {

namespace {

// Versions compare part by part as numbers, so "3.10.0" is not below "3.2.0". An old database
// without a readable version arrives as "0", which is below every limit used here, so all its
// steps run.
bool below(const QString& old_version, const char* version)
{
    return compare_versions(old_version, QString::fromLatin1(version)) < 0;
}

QString trimmed(const QVariantMap& row, const QString& field)
{
    return row.value(field).toString().trimmed();
}

// "a; b", or the one that is not empty.
QString joined(const QVariantMap& row, const QString& first, const QString& second, const QString& glue)
{
    const QString a = trimmed(row, first), b = trimmed(row, second);
    return a + (!a.isEmpty() && !b.isEmpty() ? glue : QString()) + b;
}

bool old_logical(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed().toUpper().remove(u'.');
    return s == u"T" || s == u"Y" || s == u"TRUE" || (!s.isEmpty() && s != u"F" && s != u"N" && s.toDouble() != 0);
}

bool is_number(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Overwrites what the copy by equal field names has put in v, since these fields changed shape:
// numbered pairs become one field, and one address becomes two.
void migrate_partner(const QVariantMap& old, QVariantMap& v)
{
    // The old field was eleven characters wide, blank-padded: "0" alone is the empty mark.
    const QString tax = old.value(QStringLiteral("adoszam")).toString().leftJustified(11, u' ');
    // The padding makes a lone "0" start with "0 ", while a number that merely begins with 0, such
    // as "01234567", is kept. Eleven digits are split 8-1-2: "12345678242" becomes
    // "12345678-2-42".
    if (!tax.trimmed().isEmpty() && !tax.startsWith(QStringLiteral("0 ")))
        v[QStringLiteral("adoszam")] = QString(tax.mid(0, 8) + u'-' + tax.mid(8, 1) + u'-' + tax.mid(9, 2));
    else
        v[QStringLiteral("adoszam")] = QString();
    for (const char* f : {"telefon", "fax", "mobil", "email"}) {
        const QString name = QString::fromLatin1(f);
        v[name] = joined(old, name + u'1', name + u'2', QStringLiteral("; "));
    }
    // The old row has one set of address fields; both the sz_ and the er_ set start as copies of
    // it.
    for (const char* f : {"tel_orszag", "tel_ir", "tel_varos", "tel_utca", "tel_hazszam", "lev_ir", "lev_varos", "lev_pf"}) {
        const QString name = QString::fromLatin1(f);
        v[QStringLiteral("sz_") + name] = old.value(name);
        v[QStringLiteral("er_") + name] = old.value(name);
    }
    v[QStringLiteral("megjegyzes")] = joined(old, QStringLiteral("bmegj"), QStringLiteral("kmegj"), u';' + str_crlf);
}

// dbc_convert calls this for each old row after it has filled v with the fields whose names still
// match, and before the insert. `old` is looked up by lower-case field names.
void qev_migrate(const QString& table, const QString& old_version, const QVariantMap& old, QVariantMap& v)
{
    const QString t = table.toLower();
    // Without the old field nothing is written, so a value already carried over by name is not
    // replaced by an empty one.
    const auto take = [&](const char* to, const char* from) {
        if (old.contains(QString::fromLatin1(from)))
            v[QString::fromLatin1(to)] = old.value(QString::fromLatin1(from));
    };
    if (t == u"cella") {
        // The version steps are separate tests, not alternatives: a row from 3.1.0 passes this one
        // and the 4.1.0 one, a row from 4.0.0 only the latter.
        if (below(old_version, "3.2.0")) {
            take("txdszcsill", "dupszcsill");
            take("rxdszcsill", "dupszcsill");
            take("txsszcsill", "savszcsill");
            take("rxsszcsill", "savszcsill");
        }
        if (below(old_version, "4.1.0")) {
            take("txeq_com", "megjegyzes");
            take("rxeq_com", "megjegyzes");
        }
    } else if (t == u"site") {
        if (below(old_version, "4.0.0"))
            take("div_space", "terdiversity");
    } else if (t == u"berendezes") {
        // The contains test matters: a missing field would read as false and be stored as "D".
        if (below(old_version, "4.0.0") && old.contains(QStringLiteral("analog")))
            v[QStringLiteral("analog")] = old_logical(old.value(QStringLiteral("analog"))) ? QStringLiteral("A") : QStringLiteral("D");
    } else if (t == u"partnerdolgozo") {
        // A numeric code becomes text of at least six digits, 123 giving "000123"; a code that is
        // already text stays as copied.
        const QVariant code = old.value(QStringLiteral("qorpkod"));
        if (below(old_version, "4.8.1") && is_number(code))
            v[QStringLiteral("qorpkod")] = QString::number(code.toLongLong()).rightJustified(6, u'0');
    } else if (t == u"partner") {
        if (below(old_version, "3.3.0"))
            migrate_partner(old, v);
    }
}

// Runs before the conversion commits, so a failure here abandons the whole conversion. It ignores
// the old version and fills blank or null countries at every upgrade.
outcome qev_finish(const db::database& db, const QString& /*old_version*/)
{
    for (const auto& [table, field] : {std::pair{"partner", "tel_orszag"}, std::pair{"site", "orszag"}}) {
        auto q = db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE trim(coalesce(%2, '')) = ''")
                             .arg(db::quote_identifier(QString::fromLatin1(table)), db::quote_identifier(QString::fromLatin1(field))),
                         {QStringLiteral("HNG")});
        if (!q)
            return outcome::failure(q.error());
    }
    return {};
}

// A counter table restored from the template starts at the keys already used, not at 0.
outcome qev_counters_from_rows(const db::database& db)
{
    struct counter { const char* field; QStringList sources; };
    const counter counters[] = {
        {"irkarid", {QStringLiteral("antennairkar.irkarid")}},
        {"szuroid", {QStringLiteral("berszurokar.szuroid")}},
        {"koordallid", {QStringLiteral("frekvencia.koordallid"), QStringLiteral("frekkoord.koordallid"),
                        QStringLiteral("koordall.koordallid")}},
        {"cellaid", {QStringLiteral("cella.cellaid")}},
    };
    for (const auto& c : counters) {
        qint64 highest = 0;
        // Several tables can hold keys drawn from one counter, so the highest over all of them
        // counts. A source whose column does not exist is passed over.
        for (const QString& src : c.sources) {
            const QString table = src.section(u'.', 0, 0), field = src.section(u'.', 1);
            if (!db.has_column(table, field))
                continue;
            auto q = db.exec(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2").arg(db::quote_identifier(field), db::quote_identifier(table)));
            if (q && q->next())
                highest = std::max(highest, q->value(0).toLongLong());
        }
        // The counter is only ever raised: with 57 as the highest key, a counter at 0 or null
        // becomes 57 and one at 60 stays. The value is bound twice, for SET and for WHERE.
        auto up = db.exec(QStringLiteral("UPDATE lastkeydbf SET %1 = ? WHERE coalesce(%1, 0) < ?")
                              .arg(db::quote_identifier(QString::fromLatin1(c.field))),
                          {highest, highest});
        if (!up)
            return outcome::failure(up.error());
    }
    return {};
}

dbc_family make_family()
{
    dbc_family f = dbc_family_named(QStringLiteral("qorqev"), &radiokornyezet::qev_datadir, &radiokornyezet::qev_refdir,
                                    &radiokornyezet::dbc_verzioszam_qev, QStringLiteral("lastkeydbf"), QStringLiteral("dbc_verzioszam_qev"), 2500);
    // A missing version table is no test here, and the version answers one code earlier.
    f.code_version_table = 0;
    // The base 2500 gave 2504 to the version table and 2505 to the version. dbc_open returns
    // failures negated, so 2504 is success and -2504 a version failure; callers have to look at
    // the sign.
    f.code_version = 2504;
    f.success = 2504;
    f.declined_last_line = QStringLiteral("és utána ismét próbáld megnyitni az adatbázist!");
    const auto key = [](const char* t, const char* k) { return dbc_key{QString::fromLatin1(t), QString::fromLatin1(k)}; };
    // For these tables dbc_convert records old key against new key. A table that is the target of
    // a reference below must be listed here: with no recorded keys, renumber would set the
    // references to it to 0.
    f.keys = {key("partner", "partnerid"), key("partnerdolgozo", "dolgozoid"), key("halozat", "halozatid"),
              key("site", "siteid"),       key("cella", "cellaid"),          key("frekvencia", "frid"),
              key("antenna", "antid"),     key("berendezes", "berid"),       key("koordhal", "koordhalid"),
              key("koordesemeny", "koordesid"), key("koordbej", "koordbejid")};
    // With `positive` set, values of 0 or less are left alone; otherwise they are looked up too,
    // and a value without a match becomes 0. A non-empty `above` limits the entry to old versions
    // strictly higher than it.
    const auto ref = [](const char* t, const char* field, const char* target, bool positive, const char* above = "") {
        return dbc_reference{QString::fromLatin1(t), QString::fromLatin1(field), QString::fromLatin1(target), positive,
                             QString::fromLatin1(above)};
    };
    // Each entry reads table, field, pointed table. The one with "4.7.9" is renumbered when coming
    // from 4.8.0, but left as it is from 4.7.9 itself.
    f.references = {
        ref("halozat", "pid_tulaj", "partner", false),
        ref("halozat", "pid_uzemelteto", "partner", true),
        ref("halozat", "pid_fizeto", "partner", true),
        ref("halozat", "pid_bekuldo", "partner", true),
        ref("halozat", "pid_ugyintezo", "partnerdolgozo", true, "4.7.9"),
        ref("halozat", "pid_tervezo", "partner", true),
        ref("site", "halozatid", "halozat", false),
        ref("site", "pid_telephely", "partner", true),
        ref("site", "berid", "berendezes", true),
        ref("siteheff", "siteid", "site", false),
        ref("sitekapcsolat", "siteid", "site", false),
        ref("sitekapcsolat", "ellensiteid", "site", true),
        ref("cella", "siteid", "site", false),
        ref("cella", "antid", "antenna", true),
        ref("cellasugarzas", "cellaid", "cella", false),
        ref("frekvencia", "cellaid", "cella", false),
        ref("berendezes", "antid", "antenna", true),
        ref("koordesemeny", "koordhalid", "koordhal", false),
        ref("koordall", "koordhalid", "koordhal", false),
        ref("koordall", "antid", "antenna", true),
        ref("koordall", "berid", "berendezes", true),
        ref("partnerdolgozo", "partnerid", "partner", false),
        // The vehicle and the broadcast data point to renumbered rows as well.
        ref("jarmu", "halozatid", "halozat", false),
        ref("jarmu", "pid_tulaj", "partner", true),
        ref("frekvencia_bc", "frid", "frekvencia", false),
        ref("frekvencia_bc", "pid_prg", "partner", true),
    };
    f.migrate = qev_migrate;
    f.finish = qev_finish;
    // Called by dbc_open only when the repair has brought back a missing version table, here also
    // the table of the key counters; if it fails, the repair fails.
    f.after_version_table_restored = qev_counters_from_rows;
    return f;
}

}  // namespace

// Built at the first call and kept until the program ends, so the reference may be held.
const dbc_family& qev_family()
{
    static const dbc_family f = make_family();
    return f;
}

// The version tested against is the one in env, not the constant qev_program_version. The call may
// stop to ask the user about an upgrade.
int qev_dbc_open(const radiokornyezet& env, const QString& prefix)
{
    return dbc_open(qev_family(), env, prefix);
}

// The code comes back even when no `qorqev` container is open, so it does not prove that one was
// made current.
int qev_dbc_relation(const QString& prefix, const QString& relation)
{
    Q_UNUSED(relation);  // no named relation set exists
    return dbc_relation(qev_family(), prefix, 2321);
}

// Both containers must already be open, otherwise the answer is -2. The old structure version is
// read from the old database itself.
int qev_dbc_new_struktura_konverzio(const radiokornyezet& new_env, const QString& new_prefix,
                                    const radiokornyezet& old_env, const QString& old_prefix)
{
    return dbc_convert_containers(qev_family(), new_env, new_prefix, old_env, old_prefix);
}

}  // namespace qaltin::shell
