/*
 * Turns stored codes into the labels the grid shows and back, and changes a grid row in place when
 * its type, BRS or range cell is left. The lists filled by qub_codes::read are searched from the
 * top, so their order decides between equal labels or overlapping patterns. A row's type is the
 * number its type label begins with, and a kind belongs to a type through the number its filter
 * begins with.
 */
#include "ident/qub_codes.h"

#include "geodesy/listitemcode.h"

namespace qaltin::ident {

namespace {

// The list side is trimmed once here; a padded item code would otherwise not equal the trimmed
// code that code_to_label looks for.
QList<code_row> list_of(const QString& tag, const QString& start_dir)
{
    QList<code_row> rows;
    for (const ui::list_item& item : geodesy::read_listitemcode(tag, start_dir).rows)
        rows.append({item.listaelem.trimmed(), item.itemcode.trimmed(), item.szurotag.trimmed()});
    return rows;
}

std::optional<code_row> by_label(const QList<code_row>& rows, const QString& label)
{
    for (const code_row& r : rows)
        if (r.label.compare(label.trimmed(), Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

rule_message gond(const QString& text)
{
    return {text, QStringLiteral("Gond"), 48};
}

}  // namespace

qub_codes qub_codes::read(const QString& start_dir)
{
    qub_codes c;
    c.a_azonositotipus = list_of(QStringLiteral("QubAzonositoTipus"), start_dir);
    c.a_szolgfajta = list_of(QStringLiteral("QubAzonSzolgFajta"), start_dir);
    c.a_korzetszam = list_of(QStringLiteral("QubKorzetszam"), start_dir);
    c.a_rovidkod = list_of(QStringLiteral("QubRovidKod"), start_dir);
    c.a_kerelemtipus = list_of(QStringLiteral("QubKerelemTipus"), start_dir);
    for (const code_row& r : list_of(QStringLiteral("QubSzolgLeirMinta"), start_dir))
        c.a_szolgleir.append(r.label);
    return c;
}

QString code_to_label(const QList<code_row>& rows, const QString& code)
{
    const QString c = code.trimmed();
    for (const code_row& r : rows)
        if (r.code == c)
            return r.label;
    return unknown_label;
}

QString label_to_code(const QList<code_row>& rows, const QString& label, int width)
{
    // Both sides are cut to the same width, so a grid label shortened to 30 characters still finds
    // the longer label of the list.
    const auto cut = [width](const QString& s) { return width > 0 ? s.left(width).trimmed() : s.trimmed(); };
    const QString l = cut(label);
    if (l.isEmpty())
        return QString();
    for (const code_row& r : rows)
        if (cut(r.label).compare(l, Qt::CaseInsensitive) == 0)
            return r.code;
    return QString();
}

int leading_number(const QString& label)
{
    int i = 0;
    while (i < label.size() && label[i] == u' ')
        ++i;
    int n = 0;
    // Stops at the first character that is no ASCII digit: "12 abc" gives 12, "-1" gives 0.
    for (; i < label.size() && label[i].isDigit() && label[i].unicode() < 128; ++i)
        n = n * 10 + (label[i].unicode() - u'0');
    return n;
}

bool short_code_matches(const QString& pattern, const QString& digits)
{
    // matched[j]: the pattern read so far matches the first j characters.
    QList<bool> matched(digits.size() + 1, false);
    matched[0] = true;
    for (const QChar p : pattern) {
        QList<bool> next(digits.size() + 1, false);
        for (qsizetype j = 0; j <= digits.size(); ++j) {
            // A star matches an empty run (matched[j]) or lengthens the run by one character
            // (next[j - 1]). For "12*" and "1234", '1' leaves j = 1, '2' leaves j = 2 and the star
            // sets 2, 3 and 4, so the match succeeds.
            if (p == u'*')
                next[j] = matched[j] || (j > 0 && next[j - 1]);
            else if (j > 0 && matched[j - 1] && (p == u'?' || p == digits[j - 1]))
                next[j] = true;
        }
        matched = next;
    }
    return matched[digits.size()];
}

// ---- grid_rules

std::optional<code_row> grid_rules::kind_of_code(const QString& code) const
{
    for (const code_row& r : codes_.a_szolgfajta)
        if (r.code.compare(code, Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

void grid_rules::type_left(azon_row& row) const
{
    const int t = type_number(row);
    if (t == 1)
        row.szolgleir.clear();
    if (t == 2 && (row.start > 0 || row.stop > 0)) {
        row.start = 0;
        row.stop = 0;
    }
    if (row.szolgfajta.trimmed().isEmpty())
        return;
    // A label that no kind row holds stays in the cell, since its type cannot be told.
    if (const auto kind = by_label(codes_.a_szolgfajta, row.szolgfajta); kind && leading_number(kind->filter) != t) {
        row.szolgfajta.clear();
        row.szolgleir.clear();
        row.brs = 0;
    }
}

std::optional<rule_message> grid_rules::brs_left(azon_row& row) const
{
    const int t = type_number(row);
    const QString digits = QString::number(row.brs);
    if (t == 1) {
        // An area number must be one of the list's, digit for digit: "2" is not "22".
        for (const code_row& r : codes_.a_korzetszam) {
            if (r.code.compare(digits, Qt::CaseInsensitive) != 0)
                continue;
            // The area row's filter is a kind code. When no kind has it, the number is still
            // accepted and the kind cell is emptied.
            const auto kind = kind_of_code(r.filter);
            row.szolgfajta = kind ? kind->label : QString();
            return std::nullopt;
        }
        return gond(QStringLiteral("Nem találtam ilyen körzetszámot illetve SHS számot!, Kérlek ellenőrizd!"));
    }
    if (t != 2)
        return std::nullopt;
    // The first matching pattern decides, even when a later one is narrower.
    for (const code_row& r : codes_.a_rovidkod) {
        const QString pattern = r.filter;
        if (!short_code_matches(pattern, digits))
            continue;
        const auto kind = kind_of_code(r.code);
        if (!kind) {
            row.brs = 0;
            row.szolgfajta.clear();
            return std::nullopt;
        }
        if (leading_number(kind->filter) != 2) {
            row.brs = 0;
            return rule_message{QStringLiteral("Ilyen típusú kérlemhez nem lehet ilyen rövid kódot rendelni!"), QString(), 0};
        }
        row.szolgfajta = kind->label;
        // Without a star a match has the pattern's length, so this concerns patterns with one:
        // "12*" matches "12", but 3 characters stand against 2. The kind is already set when the
        // message is returned.
        if (pattern.size() != digits.size())
            return rule_message{QStringLiteral("A beírt rövid kód nem éri el a kívánt hosszúságot!"), QStringLiteral("Rövid rövid kód"), 48};
        return std::nullopt;
    }
    return gond(QStringLiteral("Nem találtam ilyen rövid kódot!, Kérlek ellenőrizd!"));
}

void grid_rules::start_left(azon_row& row)
{
    // The value just left wins: start 10 with stop 5 gives 10 to 10.
    if (row.stop < row.start)
        row.stop = row.start;
}

void grid_rules::stop_left(azon_row& row)
{
    // The mirror case: stop 5 with start 10 gives 5 to 5.
    if (row.stop < row.start)
        row.start = row.stop;
}

bool grid_rules::description_editable(const azon_row& row) const
{
    return type_number(row) == 2 && row.szolgfajta.trimmed().startsWith(QStringLiteral("Egyéb szolgáltatás"));
}

azon_row grid_rules::new_row(const QDate& today)
{
    azon_row row;
    row.tervdatum = today.addDays(15);
    return row;
}

QString grid_rules::type_code(const azon_row& row) const
{
    if (row.tipus == unknown_label)
        return row.stored_tipus;
    return label_to_code(codes_.a_azonositotipus, row.tipus, type_label_width);
}

QString grid_rules::kind_code(const azon_row& row) const
{
    if (row.szolgfajta == unknown_label)
        return row.stored_szolgfajta;
    return label_to_code(codes_.a_szolgfajta, row.szolgfajta);
}

}  // namespace qaltin::ident
