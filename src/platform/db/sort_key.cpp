/*
 * Builds and changes the sort keys of grids and turns them into SQL text. A header click goes to
 * sort_key_change, which takes out a part already there or has sort_key_part measure a new one
 * against the grid's rules; the answer is a whole new key or a refusal, and the key passed in
 * stays as it was. sort_part_sql then writes each part as an expression of the width settled
 * there, and sort_key_sql joins them. key_pattern stands apart: it tests finished key texts.
 */
#include "platform/db/sort_key.h"

#include "platform/db/database.h"

#include <algorithm>

namespace qaltin::db {

namespace {

const QString crlf = QStringLiteral("\r\n");

// The width of a part of a fixed-width type; 0 for the types no key takes.
int fixed_width(const field_def& f)
{
    // These widths must agree with the texts sort_part_sql makes: 10 for 2024.03.05, 19 for
    // 2024.03.05 14:30:00, 1 for '1' or '0'. A type added here needs its case there too.
    switch (f.type) {
    case field_type::integer:
    case field_type::date: return 10;
    case field_type::numeric:
    case field_type::floating:
    case field_type::double_:
    case field_type::currency: return f.width;
    case field_type::logical: return 1;
    case field_type::datetime: return 19;
    default: return 0;
    }
}

QString blanks(int n)
{
    return QStringLiteral("'%1'").arg(QString(n, u' '));
}

}  // namespace

const sort_key_rules& postal_sort_rules()
{
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // run.
    static const sort_key_rules rules = [] {
        sort_key_rules r;
        // max_length keeps its 118, so only a cut character part differs: at length 100 a field 30
        // wide gets 17 characters here and 18 under the default rules.
        r.char_cut = 117;
        return r;
    }();
    return rules;
}

std::variant<sort_part, key_refusal> sort_key_part(const field_def* field, int current_length,
                                                   const sort_key_rules& rules, bool known_kind)
{
    if (!field)
        return key_refusal{QStringLiteral("Meghatározhatatlan a most bekapcsolt mező!")};
    if (field->type == field_type::memo || field->type == field_type::general)
        return key_refusal{QStringLiteral("Általános és memo mezőt nem lehet az indexbe tenni!")};
    // The order of the two length checks picks the message. With the default rules a key of 118 or
    // more is refused here, one of 111 to 117 by the next check, which also carries the grid's own
    // text and keeps_key.
    if (current_length >= rules.max_length)
        return key_refusal{QStringLiteral("A jelenlegi index hossza már maximális hosszúságú, nem tehetek már hozzá más mezőt!")};
    if (current_length > rules.full_above)
        return key_refusal{rules.full_text, rules.full_code, rules.full_title, rules.full_keeps_key};
    if (!known_kind)
        return key_refusal{QStringLiteral("Erre a mezőre még nem készített fel a Gazdám! Kérem szóljon a fejlesztőnek!")};
    // Only character parts may be shortened. They take at most 30 characters of the field, and
    // less when the key has less room: at length 95, 95 + 30 passes 118, so the part gets 118 - 95
    // = 23.
    if (field->type == field_type::character) {
        int width = std::min(30, field->width);
        if (current_length + width > rules.max_length)
            width = rules.char_cut - current_length;
        return sort_part{*field, width};
    }
    const int w = fixed_width(*field);
    if (w <= 0)
        return key_refusal{QStringLiteral("Erre a mezőre még nem készített fel a Gazdám! Kérem szóljon a fejlesztőnek!")};
    // A number or date cut short would no longer sort by its value, so it goes in whole or not at
    // all: a date fits at length 108 (118 in all) but not at 109.
    if (current_length + w > rules.max_length)
        return key_refusal{QStringLiteral("A jelenlegi index már olyan hosszú, hogy az új taggal történő bővítése nem lehetséges!")};
    return sort_part{*field, w};
}

int sort_key_length(const QList<sort_part>& key)
{
    int n = 0;
    for (const sort_part& p : key)
        n += p.width;
    return n;
}

int sort_key_find(const QList<sort_part>& key, const QString& field)
{
    // Names are compared without regard to case, as SQLite does with column names.
    for (int i = 0; i < key.size(); ++i)
        if (key[i].field.name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::variant<QList<sort_part>, key_refusal> sort_key_change(const QList<sort_part>& key, const field_def* field,
                                                            bool add, const sort_key_rules& rules)
{
    // Taking a part out is allowed however long the key has grown. (A field of no known type
    // and a memo field are never parts: sort_key_part refuses them below.)
    if (add && field) {
        // A second click on a field already in the key takes it out, so no field can stand in a
        // key twice. This comes before the length checks of sort_key_part, which would otherwise
        // refuse the click on a full key.
        if (const int at = sort_key_find(key, field->name); at >= 0) {
            if (key.size() == 1)
                return key_refusal{QStringLiteral("Nem hagyom a rendezést teljesen kikapcsolni, ") + crlf
                                       + QStringLiteral("hiszen akkor hogyan keresel meg bármit is?!"),
                                   48, QStringLiteral("Figyelem"), rules.last_removal_keeps_key};
            QList<sort_part> out = key;
            out.removeAt(at);
            return out;
        }
    }
    // A new key is measured from length 0, so the old key's length cannot refuse it. A null field
    // also ends up here and gets its refusal from sort_key_part.
    const auto part = sort_key_part(field, add ? sort_key_length(key) : 0, rules);
    if (const auto* r = std::get_if<key_refusal>(&part))
        return *r;
    QList<sort_part> out = add ? key : QList<sort_part>();
    out.append(std::get<sort_part>(part));
    return out;
}

QString sort_part_sql(const sort_part& part)
{
    // Each expression below has to give a text even for NULL: in SQLite, || with a NULL operand is
    // NULL, and one empty field would wipe out the row's whole key text.
    const QString f = quote_identifier(part.field.name);
    const int w = part.width;
    switch (part.field.type) {
    case field_type::character:
        // Adding w blanks and then cutting to w pads short values and trims long ones in one step:
        // with width 5, 'Anna' becomes 'Anna ' and 'Annabel' becomes 'Annab'.
        return QStringLiteral("substr(ifnull(%1, '') || %2, 1, %3)").arg(f, blanks(w)).arg(w);
    case field_type::integer:
        // printf pads on the left, so 42 gives eight blanks and 42, and 7 sorts before 42 as text.
        // All three strings go into one arg call, which replaces in a single pass, so the inserted
        // %10d is not taken for a place marker.
        return QStringLiteral("CASE WHEN %1 IS NULL THEN %2 ELSE printf('%3', %1) END")
            .arg(f, blanks(w), QStringLiteral("%") + QString::number(w) + u'd');
    case field_type::numeric:
    case field_type::floating:
    case field_type::double_:
    case field_type::currency:
        // As for integers, with the field's decimals: width 8 and 2 decimals make %8.2f, and 12.5
        // becomes three blanks and 12.50.
        return QStringLiteral("CASE WHEN %1 IS NULL THEN %2 ELSE printf('%3', %1) END")
            .arg(f, blanks(w),
                 QStringLiteral("%") + QString::number(w) + u'.' + QString::number(part.field.decimals) + u'f');
    case field_type::date:
        return QStringLiteral("substr(ifnull(replace(%1, '-', '.'), '') || %2, 1, 10)").arg(f, blanks(10));
    case field_type::logical:
        // NULL is not true in a CASE, so it falls to '0' together with false.
        return QStringLiteral("CASE WHEN %1 THEN '1' ELSE '0' END").arg(f);
    case field_type::datetime:
        return QStringLiteral("substr(ifnull(strftime('%Y.%m.%d %H:%M:%S', ") + f + QStringLiteral("), '') || ")
               + blanks(19) + QStringLiteral(", 1, 19)");
    default:
        return QStringLiteral("''");
    }
}

QString sort_key_sql(const QList<sort_part>& key)
{
    QStringList parts;
    for (const sort_part& p : key)
        parts << sort_part_sql(p);
    // An empty key still gives a valid expression, the same empty text for each row.
    return parts.isEmpty() ? QStringLiteral("''") : parts.join(QStringLiteral(" || "));
}

key_pattern::key_pattern(const QString& pattern, bool case_sensitive)
{
    QString re;
    // Only * and ? keep a special meaning; the other characters are escaped, so a dot in "A.1*"
    // matches just a dot.
    for (const QChar c : pattern) {
        if (c == u'*')
            re += QStringLiteral(".*");
        else if (c == u'?')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    // The blanks that pad a key text count in the match: "Anna" does not match 'Anna ', while
    // "Anna*" does. Without DotMatchesEverything a line break inside a text field would stop both
    // wildcards.
    rx_ = QRegularExpression(QRegularExpression::anchoredPattern(re),
                             (case_sensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption)
                                 | QRegularExpression::DotMatchesEverythingOption);
}

}  // namespace qaltin::db
