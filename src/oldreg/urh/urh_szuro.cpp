/*
 * Filters a work area by typed conditions and shows the result in the window. `apply_filter` hands
 * the area a predicate built on `meets`, which tests a row against the conditions one after
 * another, each through `meets_one` and, for the ordering operators, `compare`. The same list goes
 * through `describe` to give the filter its readable text, which is read back from the area into
 * the window before `database_read` runs.
 */
#include "oldreg/urh/urh_szuro.h"

#include "oldreg/table_image.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/work_areas.h"

#include <QDate>

namespace qaltin::oldreg {

QStringList filter_op_names()
{
    // `describe` indexes this list with `int(c.op)`, so the order here must follow the values of
    // `filter_op`; a new operator needs its name at the matching place.
    return {QStringLiteral("Egyenlő"),     QStringLiteral("Nem egyenlő"),       QStringLiteral("Kisebb"),
            QStringLiteral("Kisebb vagy egyenlő"), QStringLiteral("Nagyobb"),   QStringLiteral("Nagyobb vagy egyenlő"),
            QStringLiteral("Kezdődik"),    QStringLiteral("Tartalmazza"),       QStringLiteral("Üres"),
            QStringLiteral("NULL értékű"), QStringLiteral("Között")};
}

namespace {

// -1, 0 or 1 as the stored value compares with the typed one in the field's type.
int compare(const QVariant& stored, const QString& typed, bool match_case)
{
    // The typed number may use a decimal comma: "12,5" becomes 12.5. Text that is no number
    // converts to 0 and so equals a stored 0.
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Int || stored.typeId() == QMetaType::LongLong) {
        QString t = typed.trimmed();
        t.replace(u',', u'.');
        const double a = stored.toDouble(), b = t.toDouble();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (stored.typeId() == QMetaType::QDate) {
        const QDate b = QDate::fromString(typed.trimmed(), QStringLiteral("yyyy.MM.dd"));
        const QDate a = stored.toDate();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // "1", "I" and "T" in either case mean true; other text means false.
    if (stored.typeId() == QMetaType::Bool) {
        const bool b = typed.trimmed() == u"1" || typed.trimmed().toUpper() == u"I" || typed.trimmed().toUpper() == u"T";
        return int(stored.toBool()) - int(b);
    }
    // Callers may rely only on the sign here. Both sides are trimmed, so a stored "  5" equals a
    // typed "5".
    return stored.toString().trimmed().compare(typed.trimmed(), match_case ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool meets_one(const table_image& image, int row, const filter_condition& c)
{
    const int f = image.field(c.field);
    // A field name the table lacks fails the row, even for "Nem egyenlő".
    if (f < 0)
        return false;
    const QVariant v = image.row(row)[f];
    const Qt::CaseSensitivity cs = c.match_case ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (c.op) {
    case filter_op::egyenlo: return compare(v, c.value, c.match_case) == 0;
    case filter_op::nem_egyenlo: return compare(v, c.value, c.match_case) != 0;
    case filter_op::kisebb: return compare(v, c.value, c.match_case) < 0;
    case filter_op::kisebb_egyenlo: return compare(v, c.value, c.match_case) <= 0;
    case filter_op::nagyobb: return compare(v, c.value, c.match_case) > 0;
    case filter_op::nagyobb_egyenlo: return compare(v, c.value, c.match_case) >= 0;
    // Only the typed value is trimmed: a stored "  5" does not begin with "5", though `compare`
    // finds them equal.
    case filter_op::kezdodik: return v.toString().startsWith(c.value.trimmed(), cs);
    case filter_op::tartalmaz: return v.toString().contains(c.value.trimmed(), cs);
    case filter_op::ures:
        if (v.typeId() == QMetaType::QDate)
            return !v.toDate().isValid();
        if (v.typeId() == QMetaType::Double)
            return v.toDouble() == 0;
        return v.toString().trimmed().isEmpty();
    case filter_op::null_erteku: return v.isNull();
    case filter_op::kozott: return compare(v, c.value, c.match_case) >= 0 && compare(v, c.value2, c.match_case) <= 0;
    }
    return false;
}

}  // namespace

bool meets(const table_image& image, int row, const QList<filter_condition>& conditions)
{
    // Conditions are joined by AND, so an empty list accepts the row.
    for (const filter_condition& c : conditions)
        if (!meets_one(image, row, c))
            return false;
    return true;
}

QString describe(const QList<filter_condition>& conditions)
{
    QStringList parts;
    for (const filter_condition& c : conditions) {
        QString p = c.field + u' ' + filter_op_names()[int(c.op)];
        if (c.op == filter_op::kozott)
            p += QStringLiteral(" '") + c.value + QStringLiteral("' és '") + c.value2 + u'\'';
        else if (c.op != filter_op::ures && c.op != filter_op::null_erteku)
            p += QStringLiteral(" '") + c.value + u'\'';
        parts.append(p);
    }
    return parts.join(QStringLiteral(" ÉS "));
}

bool apply_filter(urh_karbantarto& w, const QString& alias, const QList<filter_condition>& conditions)
{
    work_area* a = workspace::instance().find(alias);
    if (!a)
        return false;
    w.szuroalias = alias;
    if (conditions.isEmpty()) {
        a->clear_filter();
    } else {
        // The lambda holds its own copy of the conditions, since the area may call it after this
        // function has returned.
        a->set_filter([conditions](const table_image& image, int row) { return meets(image, row, conditions); }, describe(conditions));
        a->go_top();
    }
    w.szurofeltetel = a->filter_condition();
    w.database_read();
    // False means either an unknown alias, with nothing changed, or an area standing at its end
    // after the refresh.
    return !a->eof();
}

}  // namespace qaltin::oldreg
