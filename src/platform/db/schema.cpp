/*
 * Turns the text form of a database schema into a catalogue of tables, fields, index tags and
 * relations, and translates field types between that text, the declared SQLite types and the
 * in-memory form. Parsing goes line by line: each line is cut into words, table lines open a
 * table, and the lines after it add to that table until the next one. Relations are held back and
 * checked once the whole text is read, so a table may refer to one declared below it. The first
 * error ends the reading and is answered with its line number. Lookups by name ignore case and
 * remember the place they found, so even a const lookup may write to its object.
 */
#include "platform/db/schema.h"

#include <QFile>
#include <QSet>
#include <QRegularExpression>

#include <cctype>
#include <cstring>
#include <optional>

namespace qaltin::db {

bool field_def::is_number() const
{
    // Logical and date fields are not numbers here, though their declared SQLite types have
    // numeric affinity.
    switch (type) {
    case field_type::numeric:
    case field_type::floating:
    case field_type::integer:
    case field_type::double_:
    case field_type::currency:
        return true;
    default:
        return false;
    }
}

// The text made here is what field_from_sql_type reads back, so a change of spelling must be made
// in both. N 5.1 becomes NUMERIC(5,1) and returns as width 5, decimals 1; for B the bracketed
// number is the decimals, since its width is always 8.
QString field_def::sql_type() const
{
    // The declared types keep the xBase type readable and give SQLite the right affinity:
    // CHAR and MEMOTEXT are text, NUMERIC/LOGICAL/DATE numeric (a date text stays text),
    // INTEGER integer, FLOAT/DOUBLE real.
    switch (type) {
    case field_type::character: return QStringLiteral("CHAR(%1)").arg(width);
    case field_type::numeric: return QStringLiteral("NUMERIC(%1,%2)").arg(width).arg(decimals);
    case field_type::floating: return QStringLiteral("FLOAT(%1,%2)").arg(width).arg(decimals);
    case field_type::integer: return QStringLiteral("INTEGER");
    case field_type::double_: return QStringLiteral("DOUBLE(%1)").arg(decimals);
    case field_type::currency: return QStringLiteral("CURRENCY");
    case field_type::logical: return QStringLiteral("LOGICAL");
    case field_type::date: return QStringLiteral("DATE");
    case field_type::datetime: return QStringLiteral("DATETIME");
    case field_type::memo: return QStringLiteral("MEMOTEXT");
    case field_type::general: return QStringLiteral("GENERALBLOB");
    }
    // Reached only when type holds a value outside the enum. The switch has no default, so a
    // compiler's switch warning can point out a new type that lacks a case.
    return QString();
}

QString field_def::type_text() const
{
    // The enumerators are the catalogue's own type letters, so the value prints as it is.
    const QChar t = QChar::fromLatin1(static_cast<char>(type));
    switch (type) {
    case field_type::character: return QStringLiteral("%1 %2").arg(t).arg(width);
    case field_type::numeric:
    case field_type::floating:
        // Zero decimals are left out: width 5 gives "N 5", and with one decimal "N 5.1". Either
        // form parses back to the same field.
        return decimals ? QStringLiteral("%1 %2.%3").arg(t).arg(width).arg(decimals)
                        : QStringLiteral("%1 %2").arg(t).arg(width);
    case field_type::double_: return QStringLiteral("B %1").arg(decimals);
    default: return QString(t);
    }
}

// Tries the remembered place first, then walks the fields in order and remembers the hit under the
// spelling asked for, so "KOD" and "kod" get an entry each. A name not found is not remembered, so
// a field added later is still found. The pointer leads into the fields list and holds only until
// that list changes.
const field_def* table_def::field(const QString& n) const
{
    const auto same = [&n](const field_def& f) {
        // Names that differ in length never match (case is folded one unit for one unit):
        // the length is the cheap test.
        return f.name.size() == n.size() && (f.name == n || f.name.compare(n, Qt::CaseInsensitive) == 0);
    };
    // The bounds test must come before the name test: the list may have become shorter since the
    // place was stored, and same() would then index past its end.
    if (const auto known = places_.constFind(n); known != places_.cend() && *known < fields.size() && same(fields[*known]))
        return &fields[*known];
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (same(fields[i])) {
            places_.insert(n, i);
            return &fields[i];
        }
    return nullptr;
}

// Keeps the order of declaration, which is also the order of the whole-row values a row_writer
// takes.
QStringList table_def::field_names() const
{
    QStringList out;
    out.reserve(fields.size());
    for (const auto& f : fields)
        out.append(f.name);
    return out;
}

QString relation_def::text() const
{
    QStringList to;
    for (const key_ref& p : parents)
        to << p.table + u'.' + p.field;
    QString out = table + u'.' + field + QStringLiteral(" -> ") + to.join(QStringLiteral(" | "));
    // The two-argument arg() fills both places in one pass, so a percent sign inside the field
    // name is not taken for a place to fill.
    if (!when_field.isEmpty())
        out += QStringLiteral(" when %1 = %2").arg(when_field, when_value);
    if (!none.isEmpty())
        out += QStringLiteral(" none ") + none.join(u' ');
    return out;
}

// The first flagged field wins; nullptr means that the table has no autoincrement key, a case its
// callers must handle.
const field_def* table_def::autoinc_field() const
{
    for (const auto& f : fields)
        if (f.autoinc)
            return &f;
    return nullptr;
}

namespace {

// The parts of a type declaration: a type letter, then a width and decimals if given, with
// blanks around them ("C 30", "N 5.1", "I"); read character by character, since a catalogue
// declares hundreds of fields.
struct type_parts {
    char letter = 0;
    // Both views point into the text given to split_type and are valid only while that text lives.
    // Empty means that the number was not written.
    QStringView width;
    QStringView decimals;
};

std::optional<type_parts> split_type(QStringView d)
{
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    const qsizetype n = d.size();
    while (i < n && blank(d[i]))
        ++i;
    // Only ASCII goes to toupper, which keeps its argument in the range it is defined for;
    // lower-case type letters are accepted this way.
    const char letter = i < n && d[i].unicode() < 128 ? char(std::toupper(d[i].toLatin1())) : 0;
    // The test for 0 is needed beside strchr, which would find a 0 at the end of the letter list
    // and let an empty text through.
    if (letter == 0 || !std::strchr("CNFIBYLDTMG", letter))
        return std::nullopt;
    type_parts p;
    p.letter = letter;
    ++i;
    while (i < n && blank(d[i]))
        ++i;
    qsizetype start = i;
    while (i < n && digit(d[i]))
        ++i;
    p.width = d.sliced(start, i - start);
    // A point counts only between digits. "N 5.1" gives width 5 and decimals 1; in "N 5." or "N
    // .5" the point stays unread, and the end test below refuses the text.
    if (!p.width.isEmpty() && i + 1 < n && d[i] == u'.' && digit(d[i + 1])) {
        start = ++i;
        while (i < n && digit(d[i]))
            ++i;
        p.decimals = d.sliced(start, i - start);
    }
    while (i < n && blank(d[i]))
        ++i;
    if (i != n)
        return std::nullopt;
    return p;
}

}  // namespace

result<field_def> parse_field_type(const QString& name, const QString& decl)
{
    const std::optional<type_parts> m = split_type(decl);
    if (!m)
        return result<field_def>::failure(QStringLiteral("Ismeretlen mezőtípus: %1 %2").arg(name, decl));
    field_def f;
    f.name = name;
    // The cast always gives a real enumerator, since split_type lets through only the letters that
    // field_type lists. A new type needs its letter in both places.
    f.type = static_cast<field_type>(m->letter);
    // A missing width becomes -1, so the range tests below refuse a bare "C" or "N", while B can
    // tell it from a written number.
    const int a = m->width.isEmpty() ? -1 : m->width.toInt();
    const int b = m->decimals.isEmpty() ? 0 : m->decimals.toInt();
    switch (f.type) {
    case field_type::character:
        if (a <= 0 || a > 254)
            return result<field_def>::failure(QStringLiteral("Hibás szöveghossz: %1 %2").arg(name, decl));
        f.width = a;
        break;
    case field_type::numeric:
    case field_type::floating:
        // The width counts the sign and the point too, so the decimals must stay below it: "N 5.1"
        // passes, "N 5.5" is refused.
        if (a <= 0 || a > 20 || b >= a)
            return result<field_def>::failure(QStringLiteral("Hibás számmező: %1 %2").arg(name, decl));
        f.width = a;
        f.decimals = b;
        break;
    case field_type::double_:
        f.width = 8;
        // The number after B is its decimals, not its width: "B 6" gives width 8 and decimals 6, a
        // plain "B" gives 0 decimals.
        f.decimals = a < 0 ? 0 : a;
        break;
    case field_type::currency:
        f.width = 8;
        f.decimals = 4;
        break;
    case field_type::integer: f.width = 4; break;
    case field_type::logical: f.width = 1; break;
    case field_type::date: f.width = 8; break;
    case field_type::datetime: f.width = 8; break;
    case field_type::memo:
    case field_type::general: f.width = 4; break;
    }
    return f;
}

std::optional<field_def> field_from_sql_type(const QString& sql_type)
{
    // The anchors make the whole type match, so a declaration with further words after it is
    // answered with nullopt. A bracketed part that is absent is captured as empty and reads as 0
    // below.
    static const QRegularExpression re(QStringLiteral(R"(^([A-Z]+)(?:\((\d+)(?:,(\d+))?\))?$)"));
    const auto m = re.match(sql_type.trimmed().toUpper());
    if (!m.hasMatch())
        return std::nullopt;
    const QString t = m.captured(1);
    const int a = m.captured(2).toInt();
    const int b = m.captured(3).toInt();
    // Only type, width and decimals come back from the declared type; name, key and null flags
    // keep their defaults.
    field_def f;
    if (t == u"CHAR") { f.type = field_type::character; f.width = a; }
    else if (t == u"NUMERIC") { f.type = field_type::numeric; f.width = a; f.decimals = b; }
    else if (t == u"FLOAT") { f.type = field_type::floating; f.width = a; f.decimals = b; }
    else if (t == u"INTEGER") { f.type = field_type::integer; f.width = 4; }
    else if (t == u"DOUBLE") { f.type = field_type::double_; f.width = 8; f.decimals = a; }
    else if (t == u"CURRENCY") { f.type = field_type::currency; f.width = 8; f.decimals = 4; }
    else if (t == u"LOGICAL") { f.type = field_type::logical; f.width = 1; }
    else if (t == u"DATE") { f.type = field_type::date; f.width = 8; }
    else if (t == u"DATETIME") { f.type = field_type::datetime; f.width = 8; }
    else if (t == u"MEMOTEXT") { f.type = field_type::memo; f.width = 4; }
    else if (t == u"GENERALBLOB") { f.type = field_type::general; f.width = 4; }
    else return std::nullopt;
    return f;
}

namespace {

// Replaces the first printf-like place in the pattern with k. With k = 7, "t%d" gives "t7" and
// "t%03d" gives "t007"; a number wider than the width asked for is kept whole. A pattern without
// such a place comes back unchanged.
QString expand_pattern(const QString& pattern, int k)
{
    static const QRegularExpression re(QStringLiteral(R"(%(0?)(\d*)d)"));
    QString out = pattern;
    const auto m = re.match(pattern);
    if (!m.hasMatch())
        return out;
    const int width = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const QChar fill = m.captured(1).isEmpty() ? u' ' : u'0';
    out.replace(m.capturedStart(), m.capturedLength(), QString::number(k).rightJustified(width, fill));
    return out;
}

// The words of a schema line, split at runs of blanks (a schema has hundreds of lines; a
// pattern match a line costs more than the rest of the reading).
QStringList words(const QString& line)
{
    QStringList out;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line.at(i).isSpace())
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !line.at(i).isSpace())
            ++i;
        // Blanks at the end of a line would otherwise leave an empty word; parse relies on there
        // being none when it looks at a word's first character.
        if (i > start)
            out.append(line.mid(start, i - start));
    }
    return out;
}

// A relation line's words after "relation": FIELD -> TABLE.KEY [| TABLE.KEY]...
// [when FIELD = VALUE] [none VALUE...]. Answers why not when the words do not make one.
QString parse_relation(const QStringList& tok, relation_def& r)
{
    // A key needs exactly one point with text on both sides: "a.b" passes, while "a", ".b", "a."
    // and "a.b.c" do not.
    const auto key_ref = [](const QString& word) -> std::optional<relation_def::key_ref> {
        const qsizetype dot = word.indexOf(u'.');
        if (dot <= 0 || dot == word.size() - 1 || word.indexOf(u'.', dot + 1) >= 0)
            return std::nullopt;
        return relation_def::key_ref{word.left(dot), word.mid(dot + 1)};
    };
    if (tok.size() < 3 || tok[1] != u"->")
        return QStringLiteral("a kapcsolat alakja: relation MEZŐ -> TÁBLA.KULCS");
    r.field = tok[0];
    qsizetype i = 2;
    for (;;) {
        // A "|" demands another parent after it, so one that ends the line comes here with no word
        // left and is refused.
        const auto parent = i < tok.size() ? key_ref(tok[i]) : std::nullopt;
        if (!parent)
            return QStringLiteral("hibás szülőkulcs a kapcsolatban: %1").arg(i < tok.size() ? tok[i] : QString());
        r.parents.append(*parent);
        ++i;
        if (i < tok.size() && tok[i] == u"|")
            ++i;
        else
            break;
    }
    while (i < tok.size()) {
        // The condition takes four words, and its value is a single one. A second "when" finds
        // when_field already filled and falls through to the error.
        if (tok[i] == u"when" && r.when_field.isEmpty() && i + 3 < tok.size() && tok[i + 2] == u"=") {
            r.when_field = tok[i + 1];
            r.when_value = tok[i + 3];
            i += 4;
        } else if (tok[i] == u"none" && r.none.isEmpty() && i + 1 < tok.size()) {
            // Collects values up to "when" or the end of the line, so the two clauses may stand in
            // either order: "none 0 9 when x = 1" gives the values 0 and 9, then the condition.
            for (++i; i < tok.size() && tok[i] != u"when"; ++i)
                r.none << tok[i];
        } else {
            return QStringLiteral("hibás kapcsolat: %1").arg(tok.mid(i).join(u' '));
        }
    }
    return QString();
}

}  // namespace

result<catalogue> catalogue::parse(const QString& text)
{
    catalogue cat;
    // Points into cat.tables_, which may move its elements when it grows; it is therefore set
    // again right after every append.
    table_def* current = nullptr;
    QSet<QString> names;  // the current table's fields, case-folded
    int line_no = 0;
    QList<std::pair<relation_def, int>> relations;  // checked when every table is known
    // Takes line_no by reference, so a message carries the line being handled at the time of the
    // failure.
    const auto fail = [&line_no](const QString& why) {
        return result<catalogue>::failure(QStringLiteral("Sémahiba a(z) %1. sorban: %2").arg(line_no).arg(why));
    };
    for (const QString& raw : text.split(u'\n')) {
        // Counted before blank and comment lines are skipped, so the number matches the text as an
        // editor shows it.
        ++line_no;
        // Everything from the first # on is dropped wherever it stands, so no name, expression or
        // value can contain one.
        const qsizetype comment = raw.indexOf(u'#');
        const QString line = (comment < 0 ? raw : raw.left(comment)).trimmed();
        if (line.isEmpty())
            continue;
        QStringList tok = words(line);
        const QString head = tok.takeFirst();
        // The leading words table, tag, relation and repeat are matched exactly, in lower case,
        // and before field lines; a plain field line cannot declare a field spelled like one of
        // them.
        if (head == u"table") {
            if (tok.size() != 1)
                return fail(QStringLiteral("táblanév hiányzik"));
            if (cat.table(tok[0]))
                return fail(QStringLiteral("kétszer szereplő tábla: %1").arg(tok[0]));
            cat.tables_.append(table_def{tok[0], {}, {}, {}});
            current = &cat.tables_.last();
            names.clear();
            continue;
        }
        if (!current)
            return fail(QStringLiteral("mező tábla előtt"));
        if (head == u"tag") {
            if (tok.isEmpty())
                return fail(QStringLiteral("tagnév hiányzik"));
            const QString tag = tok.takeFirst();
            // The words are joined with single blanks, so runs of blanks inside an expression
            // shrink to one.
            const QString expr = tok.isEmpty() ? tag : tok.join(u' ');
            current->indexes.append(index_def{tag, expr});
            continue;
        }
        if (head == u"relation") {
            relation_def r;
            r.table = current->name;
            if (const QString why = parse_relation(tok, r); !why.isEmpty())
                return fail(why);
            // The line number is kept with the relation because its check runs after the last line
            // has been read.
            relations.append({r, line_no});
            continue;
        }
        if (head == u"repeat") {
            // repeat FROM TO STEP TYPE [SIZE] PATTERN...
            if (tok.size() < 5)
                return fail(QStringLiteral("hiányos repeat"));
            const int from = tok[0].toInt(), to = tok[1].toInt(), step = tok[2].toInt();
            QString decl = tok[3];
            int next = 4;
            // A size is told from a pattern by the missing percent sign. In "repeat 1 3 1 N 5.1
            // t%d" the 5.1 joins the type, and the fields are t1, t2 and t3, each N 5.1.
            if (next < tok.size() && !tok[next].contains(u'%')) {
                decl += u' ' + tok[next];
                ++next;
            }
            const QStringList patterns = tok.mid(next);
            // A step of zero or less would keep the loop below from moving towards its end.
            if (patterns.isEmpty() || step <= 0)
                return fail(QStringLiteral("hiányos repeat"));
            for (int k = from; k <= to; k += step) {
                // The patterns run inside the numbers: a%d and b%d from 1 to 2 give a1, b1, a2,
                // b2. That is the order of the fields in the table, so swapping the loops would
                // change the layout.
                for (const QString& p : patterns) {
                    auto f = parse_field_type(expand_pattern(p, k), decl);
                    if (!f)
                        return fail(f.error());
                    names.insert(f->name.toCaseFolded());
                    current->fields.append(*f);
                }
            }
            continue;
        }
        // FIELD TYPE [SIZE] [autoinc] [null]
        if (tok.isEmpty())
            return fail(QStringLiteral("mezőtípus hiányzik: %1").arg(head));
        QString decl = tok.takeFirst();
        // A word that starts with a digit is the size; the flags start with letters, so the two
        // cannot be confused.
        if (!tok.isEmpty() && tok.first().front().isDigit())
            decl += u' ' + tok.takeFirst();
        auto f = parse_field_type(head, decl);
        if (!f)
            return fail(f.error());
        for (qsizetype k = 0; k < tok.size(); ++k) {
            const QString& flag = tok[k];
            if (flag == u"autoinc") {
                f->autoinc = true;
                bool number = false;
                // The word after autoinc is a first key only if it reads as a number. "autoinc 100
                // null" starts at 100 and skips that word, while "autoinc null" leaves the first
                // key at 1 and null is read next as a flag.
                const qint64 first = k + 1 < tok.size() ? tok[k + 1].toLongLong(&number) : 0;
                if (number) {
                    if (first < 1)
                        return fail(QStringLiteral("hibás kezdő kulcs: %1").arg(tok[k + 1]));
                    f->first_key = first;
                    ++k;
                }
            } else if (flag == u"null") {
                f->nullable = true;
            } else {
                return fail(QStringLiteral("ismeretlen jelző: %1").arg(flag));
            }
        }
        // Compared case-folded because field() ignores case: of two names differing only in case,
        // a lookup might reach the wrong one.
        if (names.contains(f->name.toCaseFolded()))
            return fail(QStringLiteral("kétszer szereplő mező: %1").arg(f->name));
        names.insert(f->name.toCaseFolded());
        current->fields.append(*f);
    }
    for (const auto& [r, line] : std::as_const(relations)) {
        // Set back to the relation's own line, so fail names that line and not the last of the
        // text.
        line_no = line;
        // Never null: a relation line is accepted only under an open table, whose name it takes.
        const table_def* child = cat.table(r.table);
        if (!child->has_field(r.field))
            return fail(QStringLiteral("a kapcsolat mezője nincs a táblában: %1.%2").arg(r.table, r.field));
        if (!r.when_field.isEmpty() && !child->has_field(r.when_field))
            return fail(QStringLiteral("a kapcsolat feltételmezője nincs a táblában: %1.%2").arg(r.table, r.when_field));
        for (const relation_def::key_ref& p : r.parents) {
            const table_def* parent = cat.table(p.table);
            if (!parent)
                return fail(QStringLiteral("a kapcsolat táblája nincs a sémában: %1").arg(p.table));
            if (!parent->has_field(p.field))
                return fail(QStringLiteral("a kapcsolat kulcsa nincs a táblában: %1.%2").arg(p.table, p.field));
        }
        // Added only after all its names were found, so relations() of a parsed catalogue names
        // existing tables and fields, in the order of the text.
        cat.relations_.append(r);
    }
    return cat;
}

result<catalogue> catalogue::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return result<catalogue>::failure(QStringLiteral("A séma nem olvasható: %1").arg(path));
    return parse(QString::fromUtf8(f.readAll()));
}

// The path must name a text that parse accepts, since the return type leaves no way to answer a
// failure.
catalogue catalogue::load_builtin(const QString& path)
{
    auto c = load(path);
    Q_ASSERT(c.ok());
    return *c;
}

// Works as table_def::field does, with a remembered place that is checked again before use. parse
// calls it while tables are still being added; places stay right then, because tables are only
// appended. The pointer holds as long as the list is unchanged.
const table_def* catalogue::table(const QString& name) const
{
    const auto same = [&name](const table_def& t) {
        // Case is folded one unit for one unit: names that differ in length never match.
        return t.name.size() == name.size() && (t.name == name || t.name.compare(name, Qt::CaseInsensitive) == 0);
    };
    if (const auto known = places_.constFind(name); known != places_.cend() && *known < tables_.size() && same(tables_[*known]))
        return &tables_[*known];
    for (qsizetype i = 0; i < tables_.size(); ++i)
        if (same(tables_[i])) {
            places_.insert(name, i);
            return &tables_[i];
        }
    return nullptr;
}

QList<relation_def> catalogue::relations_of(const QString& table) const
{
    QList<relation_def> out;
    for (const relation_def& r : relations_)
        if (r.table.compare(table, Qt::CaseInsensitive) == 0)
            out.append(r);
    return out;
}

QList<relation_def> catalogue::relations_to(const QString& table) const
{
    QList<relation_def> out;
    for (const relation_def& r : relations_)
        for (const relation_def::key_ref& p : r.parents)
            if (p.table.compare(table, Qt::CaseInsensitive) == 0) {
                // One matching parent is enough; without the break, a relation naming two keys of
                // the same table would be listed twice.
                out.append(r);
                break;
            }
    return out;
}

QStringList catalogue::table_names() const
{
    QStringList out;
    for (const auto& t : tables_)
        out.append(t.name);
    return out;
}

}  // namespace qaltin::db
