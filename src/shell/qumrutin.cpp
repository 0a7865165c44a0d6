/*
 * Turns an operation text into a call of a family's open, close or relation routine, or into a
 * formatted Hungarian date. The text is matched against codes generated from the family table; the
 * dispatcher then prepares the arguments, takes the routines from a replaceable table and may
 * follow a successful open with a relation call. While an open routine runs, a file-wide pointer
 * exposes the dispatcher's own environment object. The starting routines cover QEV, QUB and the
 * two old registries, and other families answer only once registered.
 */
#include "shell/qumrutin.h"

#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qev_database.h"
#include "shell/qub_database.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QHash>

#include <array>

namespace qaltin::shell {

namespace {

enum class op_kind { open, close, relation, date };
// How the dispatcher defaults p2 of an open operation.
enum class p2_kind { environment, directory, as_given };

struct family_info {
    const char* family;
    p2_kind p2;
    bool relates;  // open, then relate
};

// Both pointers must outlive the list of codes: family points to a literal, and code to a literal
// or to a text held in the static list inside op_codes.
struct op_code {
    const char* code;
    const char* family;
    op_kind kind;
};

// Each entry yields an _OPEN and a _CLOSE code, and a _RELATION code if it relates. With the date
// code that makes 10 * 3 + 2 + 1 = 33 operations.
const std::array<family_info, 11> families{{
    {"QEV_DBC", p2_kind::environment, true},   {"QUB_DBC", p2_kind::environment, true},
    {"URH_DBF", p2_kind::directory, true},     {"MIKRO_DBF", p2_kind::directory, true},
    {"BER_DBC", p2_kind::environment, true},   {"QIBLOZ_DBC", p2_kind::as_given, true},
    {"FOUGY_DBC", p2_kind::as_given, true},    {"JARMU_DBC", p2_kind::as_given, true},
    {"KONYV_DBC", p2_kind::as_given, true},    {"QUpla_DBC", p2_kind::environment, false},
    {"QYV_DBC", p2_kind::as_given, true},
}};

const QList<op_code>& op_codes()
{
    static const QList<op_code> codes = [] {
        QList<op_code> out;
        for (const auto& f : families) {
            const QByteArray base(f.family);
            // When this list grows, the QByteArray objects may move but their character buffers
            // stay put, so the pointers already stored in out remain valid.
            static QList<QByteArray> names;  // keeps the code texts alive
            for (const auto& [suffix, kind] : {std::pair{"_OPEN", op_kind::open}, std::pair{"_CLOSE", op_kind::close},
                                               std::pair{"_RELATION", op_kind::relation}}) {
                // QUpla_DBC_RELATION therefore matches no code and ends in the unknown-operation
                // message.
                if (!f.relates && kind == op_kind::relation)
                    continue;
                names.append(base + suffix);
                out.append({names.last().constData(), f.family, kind});
            }
        }
        out.append({"DateToHunChar", "", op_kind::date});
        return out;
    }();
    return codes;
}

// Null for a name outside the table. dispatch uses the result unchecked for opens, which holds
// because the family of an open code comes from this same table.
const family_info* info_of(const QString& family)
{
    for (const auto& f : families)
        if (family == QLatin1String(f.family))
            return &f;
    return nullptr;
}

// An argument of another type counts as empty and is not reported, so a date passed as a prefix
// acts like no prefix.
QString text_or_empty(const qum_arg& a)
{
    if (const QString* s = std::get_if<QString>(&a))
        return *s;
    return QString();
}

const radiokornyezet* rutin_env = nullptr;

// Fills the members that a family's version pointer reads, such as qub_dbc_verzioszam for QUB.
// Only an environment built by the dispatcher is stamped; one supplied by the caller has to bring
// its own values.
void stamp_versions(radiokornyezet& env)
{
    env.dbc_verzioszam_qev = qev_program_version;
    env.qub_dbc_verzioszam = qub_program_version;
    env.qav_dbc_verzioszam = qav_program_version;
}

// The old registries' tables by alias suffix.
const QStringList urh_tables = {QStringLiteral("par"), QStringLiteral("hal"), QStringLiteral("all"),
                                QStringLiteral("fr"), QStringLiteral("tor"), QStringLiteral("csatnev")};
const QStringList mikro_tables = {QStringLiteral("par"), QStringLiteral("hal"), QStringLiteral("all"),
                                  QStringLiteral("ant"), QStringLiteral("ber"), QStringLiteral("csatnev")};

// The suffix list is moved into the returned function, which outlives this call. The aliases
// closed are prefix plus suffix: "x" closes "xpar", "xhal" and so on.
std::function<int(const QString&)> close_aliases(QStringList suffixes)
{
    return [suffixes = std::move(suffixes)](const QString& prefix) {
        for (const QString& s : suffixes)
            db::alias_registry::instance().close(prefix + s);
        return 0;
    };
}

bool all_open(const QString& prefix, const QStringList& suffixes)
{
    for (const QString& s : suffixes)
        if (!db::alias_registry::instance().is_open(prefix + s))
            return false;
    return true;
}

// The old registries' relation routines: their views are orders over the open tables.
std::function<int(const QString&, const QString&)> old_registry_relation(const QString& which, QStringList suffixes,
                                                                        QStringList views, int ok, int not_programmed,
                                                                        int not_open)
{
    return [=](const QString& prefix, const QString& relation) {
        if (!all_open(prefix, suffixes)) {
            ui::message(QStringLiteral("Valamelyik %1 adatbázis nincs megnyitva!").arg(which) + str_crlf
                            + QStringLiteral("Hibaüzenet után próbálja meg az adatbázisokat lezárni!"),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            // URH passes -3101 and stops here. MIKRO passes 0, so after the warning the relation
            // name is still judged and 2101 can be answered.
            if (not_open)
                return not_open;
        }
        // Blanks around the name are ignored but case counts. An empty name, OFF and NONE succeed
        // without being listed as views.
        const QString r = relation.trimmed();
        if (r.isEmpty() || r == u"OFF" || r == u"NONE" || views.contains(r))
            return ok;
        ui::message(QStringLiteral(">") + relation + QStringLiteral("< relációs kapcsolat még nincs leprogramozva!") + str_crlf
                        + QStringLiteral("Szóljon a fejlesztőnek!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return not_programmed;
    };
}

// Until the old registries' area registers its open routine: the first table cannot be had.
std::function<int(const qum_arg&, const QString&)> old_registry_open_missing(const QString& first_table, int code)
{
    return [=](const qum_arg&, const QString&) {
        ui::message(QStringLiteral("Nem tudtam megnyitni az %1 állományt!").arg(first_table) + str_crlf
                        + QStringLiteral("Hibakód: %1").arg(code),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return code;
    };
}

const std::function<int(const QString&)> close_current = [](const QString& prefix) {
    dbctable_close(prefix);
    return 0;
};

QHash<QString, qum_family_routines> default_routines()
{
    QHash<QString, qum_family_routines> r;
    // std::get throws if p2 holds anything but a radiokornyezet pointer. dispatch guarantees that
    // pointer only for p2_kind::environment, so QEV and QUB have to keep that kind in the family
    // table.
    r.insert(QStringLiteral("QEV_DBC"),
             {[](const qum_arg& p2, const QString& prefix) { return qev_dbc_open(*std::get<const radiokornyezet*>(p2), prefix); },
              close_current, [](const QString& prefix, const QString& rel) { return qev_dbc_relation(prefix, rel); }});
    r.insert(QStringLiteral("QUB_DBC"),
             {[](const qum_arg& p2, const QString& prefix) { return qub_dbc_open(*std::get<const radiokornyezet*>(p2), prefix); },
              close_current, [](const QString& prefix, const QString& rel) { return qub_dbc_relation(prefix, rel); }});
    // mid(0, 5) leaves csatnev out of the open check, while closing still covers it. MIKRO below
    // checks only par, hal and all.
    r.insert(QStringLiteral("URH_DBF"),
             {old_registry_open_missing(QStringLiteral("urhpar.dbf"), -3011), close_aliases(urh_tables),
              old_registry_relation(QStringLiteral("URH"), urh_tables.mid(0, 5),
                                    {"PAR_PEKOD", "PAR_NEV", "HAL_EHSZ", "HAL_EESZAM", "ALL_EHSZA", "ALL_EHA",
                                     "ALL_AESZAM", "FR_ADOVEVO", "FR_VEVOADO", "FR_ALLOMASID"},
                                    3101, 3100, -3101)});
    r.insert(QStringLiteral("MIKRO_DBF"),
             {old_registry_open_missing(QStringLiteral("mikropar.dbf"), -2011), close_aliases(mikro_tables),
              old_registry_relation(QStringLiteral("mikro"), mikro_tables.mid(0, 3),
                                    {"PAR_EKOD", "PAR_NEV", "HAL_EH", "HAL_ESZAM", "ALL_EHA", "ALL_AV_EHA", "ALL_VA_EHA"},
                                    2101, 2100, 0)});
    return r;
}

QHash<QString, qum_family_routines>& routines()
{
    static QHash<QString, qum_family_routines> r = default_routines();
    return r;
}

// The argument positions depend on the operation: close takes the prefix in p2, relation takes the
// prefix in p2 and the name in p3, and open takes its source in p2, the prefix in p3 and an
// optional relation in p4.
int dispatch(const op_code& op, const qum_arg& p2, const qum_arg& p3, const qum_arg& p4)
{
    const QString family = QString::fromLatin1(op.family);
    // operator[] adds an empty entry for a family nobody registered. Its close and relation then
    // answer 0 and its open answers -1.
    const qum_family_routines& r = routines()[family];
    const family_info* info = info_of(family);
    switch (op.kind) {
    case op_kind::close:
        return r.close ? r.close(text_or_empty(p2)) : 0;
    case op_kind::relation:
        return r.relation ? r.relation(text_or_empty(p2), text_or_empty(p3)) : 0;
    case op_kind::open:
    case op_kind::date:
        break;
    }
    const QString prefix = text_or_empty(p3);
    const QString relation = text_or_empty(p4);

    radiokornyezet own_env;
    qum_arg arg = p2;
    if (info->p2 == p2_kind::environment) {
        const auto* env = std::get_if<const radiokornyezet*>(&p2);
        if (!env || !*env) {
            // No usable environment: the default setup of the setup table.
            if (app_context* ctx = app_context::current())
                own_env.start_dir = ctx->radioenv.start_dir;
            // The stamps follow the load so that nothing it reads can replace the program's
            // versions. own_env lives until dispatch returns, which covers the open call that
            // receives its address.
            own_env.inic_load();
            stamp_versions(own_env);
            arg = &own_env;
        }
    } else if (info->p2 == p2_kind::directory) {
        // The open routine gets a text even when p2 was something else. The running environment is
        // copied into own_env only if its tmpdir is set; otherwise own_env keeps its initial
        // values.
        arg = text_or_empty(p2);
        if (app_context* ctx = app_context::current(); ctx && !ctx->radioenv.tmpdir.isEmpty())
            own_env.read_from_mem(&ctx->radioenv);
    }
    // Saving the old pointer lets an open routine call qumrutin again: the inner open sets its own
    // environment and the outer one is back afterwards.
    const radiokornyezet* previous = rutin_env;
    rutin_env = &own_env;
    int result = r.open ? r.open(arg, prefix) : -1;
    rutin_env = previous;
    // The relation's code replaces that of the open. A QUB open answering 8505 with "OFF" in p4
    // ends as 8321, while a failed open keeps its negative code and skips the relation.
    if (result > 0 && info->relates && !relation.isEmpty() && r.relation)
        result = r.relation(prefix, relation);
    return result;
}

}  // namespace

QVariant qumrutin(const QString& operation, const qum_arg& p2, const qum_arg& p3, const qum_arg& p4, const qum_arg& p5)
{
    Q_UNUSED(p5);
    for (const op_code& op : op_codes()) {
        // Only the beginning has to match, so text after a code is ignored. The comparison is
        // case-sensitive.
        if (!operation.startsWith(QLatin1String(op.code)))
            continue;
        if (op.kind == op_kind::date) {
            const QDate* d = std::get_if<QDate>(&p2);
            return qum_DateToHunChar(d ? *d : QDate());
        }
        return dispatch(op, p2, p3, p4);
    }
    ui::message(QStringLiteral("Nem értelmezhető hívási művelet a qumrutin -ben!"), ui::msg_warning,
                QStringLiteral("Figyelem"));
    return -1;
}

// Replaces the whole set: a routine left empty here does not fall back to the previous one but to
// the dispatcher's default answer.
void qum_register(const QString& family, qum_family_routines r)
{
    routines()[family] = std::move(r);
}

// Registrations for families without a starting routine, such as BER_DBC, are dropped too, and
// their opens answer -1 again.
void qum_reset_routines()
{
    routines() = default_routines();
}

// Null outside an open call. The object is local to dispatch, so a routine must not keep the
// pointer after it returns.
const radiokornyezet* qum_rutin_oenv()
{
    return rutin_env;
}

QString qum_DateToHunChar(const QDate& date)
{
    static const char* const months[] = {"január",  "február", "március",   "április", "május",    "június",
                                         "július",  "augusztus", "szeptember", "október", "november", "december"};
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1. %2 %3")
        .arg(date.year(), 4, 10, QChar(u'0'))
        .arg(QString::fromUtf8(months[date.month() - 1]))
        .arg(date.day(), 2, 10, QChar(u' '));
}

// Reads by position: day in the first two characters, month in the fourth to sixth, year in the
// last four. The separators are not checked.
QDate qum_Char_nnhhheeee_to_Date(const QString& text)
{
    static const QStringList months = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    QString t = text;
    while (t.endsWith(u' '))
        t.chop(1);
    if (t.size() < 6)
        return QDate();
    // indexOf gives -1 for an unknown month, which becomes 0 and is refused below; "mar" is at
    // index 2 and becomes 3. Only lower-case names match.
    const int month = int(months.indexOf(t.mid(3, 3))) + 1;
    bool day_ok = false, year_ok = false;
    // " 5-mar-1998" works because the blank is trimmed, but "5-mar-1998" gives "5-" and fails. A
    // two-digit year fails as well: "05-mar-98" ends in "r-98".
    const int day = t.left(2).trimmed().toInt(&day_ok);
    const int year = t.right(4).toInt(&year_ok);
    if (month == 0 || !day_ok || !year_ok)
        return QDate();
    return QDate(year, month, day);  // invalid, so empty, when the parts make no date
}

}  // namespace qaltin::shell
