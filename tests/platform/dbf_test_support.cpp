/*
 * Builds sample tables for the DBF tests, runs outside readers on a written file and checks their
 * output against the sample. A sample holds a table definition, its rows and a deleted flag for
 * each row. Each reader function runs one program and turns its text into rows that map a field
 * name to an optional string, where no value means null; a failed run leaves its output in error
 * instead. The readers' differing notations are brought to one form, ISO dates and T or F for
 * logicals, so that compare can judge them all by the same rules. A separate group of functions
 * writes container tables through the codec's writer.
 */
#include "dbf_test_support.h"

#include "common/test_support.h"
#include "platform/db/field_rules.h"
#include "platform/dbf/writer.h"
#include "platform/text/text.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace qaltin::testing::dbf_check {

using qaltin::dbf::dialect;

// The declaration must be one that parse_field_type accepts, such as "C 10" or "N 8.3", because
// its result is dereferenced without a test.
db::field_def def(const char* name, const char* decl, bool nullable, bool autoinc)
{
    auto f = db::parse_field_type(QString::fromUtf8(name), QString::fromLatin1(decl));
    f->nullable = nullable;
    f->autoinc = autoinc;
    return *f;
}

// Fields are added in groups by dialect, and the row lambda below adds values in the same groups
// and order. A field added to one group needs a value at the same place in each of the three rows,
// or all later values shift to the wrong field.
sample all_types(dialect kind, bool with_autoinc)
{
    const bool vfp = kind == dialect::visual_foxpro;
    sample s;
    s.table.name = QStringLiteral("minden");
    auto& f = s.table.fields;
    // The nullable fields come first: python3-dbf numbers the null bits by field position,
    // the table engine by nullable field, and the two agree only for leading fields.
    if (vfp)
        f << def("opcio", "C 10", true) << def("mertek", "N 8.3", true);
    f << def("nev", "C 24") << def("osszeg", "N 10.2") << def("darab", "N 5") << def("datum", "D")
      << def("ervenyes", "L") << def("megjegyz", "M");
    if (kind != dialect::dbase3)
        f << def("arany", "F 12.4");
    if (vfp)
        f << def("ido", "T") << def("szam", "I") << def("valos", "B 4") << def("penz", "Y");
    // The autoincrement field stays last, matching the null that row appends at the end.
    if (vfp && with_autoinc)
        f << def("kod", "I", false, true);

    // Each call passes the values for all dialects, and the groups that the dialect lacks are
    // dropped here. Visual FoxPro with autoincrement gets 2 + 6 + 1 + 4 + 1 = 14 values, FoxPro 2
    // gets 7 and dBase III gets 6.
    auto row = [&](QVariantList nulls, QVariantList common, QVariantList fox, QVariantList v) {
        QVariantList out = vfp ? nulls : QVariantList();
        out << common;
        if (kind != dialect::dbase3)
            out << fox;
        if (vfp)
            out << v;
        // A null asks for the next number; expected() counts on record i getting i + 1.
        if (vfp && with_autoinc)
            out << QVariant();
        return out;
    };
    // The sample's letters must exist in every code page the tests write. ő and ű are in 852, 1250
    // and 28592 but not in Latin-1, so decoding with the wrong table shows up.
    const QString accents = QStringLiteral("őűáéíóöüŐŰ");
    s.rows << row({QStringLiteral("van"), 1.5},
                  {QString(accents + QStringLiteral(" kód")), 1234.56, 42, QDate(2024, 2, 29), true,
                   QString(QStringLiteral("Első sor\r\nMásodik sor: ") + accents)},
                  {-3.1416}, {QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)), 123456789, 2.5, 12345.6789});
    s.deleted << false;
    // The deleted record stands between two live ones, so a reader that leaves it out shifts the
    // records after it and compare has to follow. Its values are mostly negative, and its time is
    // the last second of a day.
    s.rows << row({QStringLiteral("x"), -99.999},
                  {QStringLiteral("Törölt"), -0.5, -1, QDate(1999, 12, 31), false, QStringLiteral("törölt memó")},
                  {0.25}, {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), -2147483647, -1e10, -0.0001});
    s.deleted << true;
    // The record of empty values. Only opcio and mertek are nullable and must come back as null;
    // the nulls given to the other fields become whatever the field rules in expected() make of
    // them.
    s.rows << row({QVariant(), QVariant()}, {QString(), QVariant(), QVariant(), QVariant(), QVariant(), QString()},
                  {QVariant()}, {QVariant(), 0, 0.0, 0.0});
    s.deleted << false;
    return s;
}

// The field order is a contract with container_record, which lists its eight values by position.
// The two memos marked binary are those that receive a QByteArray there.
QList<qaltin::dbf::field> container_fields()
{
    QList<qaltin::dbf::field> out;
    auto add = [&](const char* name, const char* decl, bool binary = false) {
        qaltin::dbf::field f;
        f.def = def(name, decl);
        f.binary = binary;
        out.append(f);
    };
    add("objectid", "I");
    add("parentid", "I");
    add("objecttype", "C 10");
    add("objectname", "C 128");
    add("property", "M", true);
    add("code", "M", true);
    add("riinfo", "C 6");
    add("user", "M");
    return out;
}

QVariantList container_record(int id, int parent, const char* type, const QString& name, const QByteArray& props)
{
    return {id, parent, QString::fromLatin1(type), name, props, QByteArray(), QString(), QString()};
}

// A failed ASSERT returns from this function only, before the commit if an append failed. The
// caller gets no result and has to ask GoogleTest whether a fatal failure occurred.
void write_container(const QString& path, const QList<container_row>& rows)
{
    auto w = qaltin::dbf::writer::create(path, container_fields());
    ASSERT_TRUE(w.ok()) << w.error().toStdString();
    for (const container_row& r : rows) {
        const outcome ok = (*w)->append(container_record(r.id, r.parent, r.type, QString::fromUtf8(r.name), r.props), r.deleted);
        ASSERT_TRUE(ok.ok()) << r.name << ": " << ok.error().toStdString();
    }
    const outcome ok = (*w)->commit();
    ASSERT_TRUE(ok.ok()) << ok.error().toStdString();
}

// Gives the value a correct reader should return for a given one. The autoincrement test comes
// first, so a null there becomes a number: row counts from 0 and includes deleted records, so row
// 1 gives 2. Other values take the same coerce and from_stored steps as stored data, and must be
// ones that coerce accepts, since its result is dereferenced.
QVariant expected(const db::field_def& f, const QVariant& given, int row)
{
    if (f.autoinc && given.isNull())
        return qlonglong(row + 1);
    if (f.nullable && given.isNull())
        return QVariant();
    return db::from_stored(f, *db::coerce(f, given));
}

namespace {

// The character after a backslash is consumed together with it, so an escaped backslash followed
// by n stays a backslash and an n instead of becoming a line feed. Any letter other than r, n and
// t stands for itself, and a lone backslash at the end is kept.
QString unescape(const QString& s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar c = s[++i];
            out += c == u'r' ? u'\r' : c == u'n' ? u'\n' : c == u't' ? u'\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Turns "20240229" into "2024-02-29" and returns anything that is not a valid date unchanged. It
// is applied to cells of every type, so sample text or numbers must not be eight digits that form
// a date.
QString compact_date(const QString& yyyymmdd)
{
    const QDate d = QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(Qt::ISODate) : yyyymmdd;
}

}  // namespace

// An empty result means that the interpreter is absent or cannot import the module; callers test
// for it before they use read_with_python_dbf.
QString python_with_dbf()
{
    const QString py = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(py))
        return QString();
    return run_program(py, {QStringLiteral("-c"), QStringLiteral("import dbf")}) == 0 ? py : QString();
}

checker_output read_with_python_dbf(const QString& path)
{
    // The script makes every value a string or null. Logicals are tested before numbers because
    // Python's bool is a kind of int, and True would otherwise come out as "1.0". Cutting at 19
    // characters drops fractions of a second, an empty date becomes null, and rstrip removes the
    // blanks that pad character fields. json.dumps escapes line breaks, so the whole result is one
    // line even with multi-line memos.
    static const char* script = R"(
import dbf, json, sys, datetime, decimal
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
out = []
for r in t:
    row = {'_deleted': dbf.is_deleted(r)}
    for name in t.field_names:
        v = r[name]
        if v is None or v is dbf.Null:
            v = None
        elif isinstance(v, (dbf.Date, dbf.DateTime)):
            v = v.isoformat()[:19] if v else None
        elif isinstance(v, (datetime.date, datetime.datetime)):
            v = v.isoformat()[:19]
        elif isinstance(v, (bool, dbf.Logical)):
            v = 'T' if v else 'F'
        elif isinstance(v, (int, float, decimal.Decimal)):
            v = repr(float(v))
        elif isinstance(v, str):
            v = v.rstrip()
        row[name] = v
    out.append(row)
t.close()
print(json.dumps(out, ensure_ascii=False))
)";
    checker_output out;
    QByteArray text;
    if (run_program(python_with_dbf(), {QStringLiteral("-c"), QString::fromLatin1(script), path}, &text) != 0) {
        out.error = QString::fromUtf8(text);
        return out;
    }
    // The module may print warnings before the JSON line.
    const QJsonDocument doc = QJsonDocument::fromJson(text.trimmed().split('\n').last());
    if (!doc.isArray()) {
        out.error = QString::fromUtf8(text);
        return out;
    }
    for (const QJsonValue& v : doc.array()) {
        checked_row r;
        const QJsonObject o = v.toObject();
        // toString() gives an empty string for a JSON number, which is why the script has already
        // turned numbers into text. The _deleted key is the script's own and is kept apart from
        // the fields.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == u"_deleted")
                r.deleted = it.value().toBool();
            else
                r.values.insert(it.key(), it.value().isNull() ? std::nullopt : std::optional(it.value().toString()));
        }
        out.rows.append(r);
    }
    return out;
}

// Reads the SQL that pgdbf prints: CREATE TABLE gives the column names, the lines after \COPY are
// tab-separated records, and a line with only \. ends them. The end mark is tested before the data
// branch, or it would be taken for a record.
checker_output read_with_pgdbf(const QString& path, const QString& memo_path, int code_page)
{
    checker_output out;
    QStringList args{QStringLiteral("-s"), QStringLiteral("cp%1").arg(code_page)};
    if (!memo_path.isEmpty())
        args << QStringLiteral("-m") << memo_path;
    args << path;
    QByteArray text;
    if (run_program(QStringLiteral("pgdbf"), args, &text) != 0) {
        out.error = QString::fromUtf8(text);
        return out;
    }
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    static const QRegularExpression create_rx(QStringLiteral("CREATE TABLE \\S+ \\((.*)\\);"));
    QStringList names;
    bool in_data = false;
    for (const QString& line : lines) {
        if (const auto m = create_rx.match(line); m.hasMatch()) {
            for (const QString& col : m.captured(1).split(QStringLiteral(", ")))
                if (!col.at(0).isDigit())  // "NUMERIC(10, 2)" splits too
                    names << col.section(u' ', 0, 0);
        } else if (line.startsWith(QStringLiteral("\\COPY"))) {
            in_data = true;
        } else if (line == u"\\.") {
            in_data = false;
        } else if (in_data) {
            const QStringList cells = line.split(u'\t');
            checked_row r;
            for (int i = 0; i < names.size() && i < cells.size(); ++i) {
                QString v = unescape(cells[i]);
                // Null is recognised in the raw cell, because unescape turns \N into a plain N
                // that could not be told from text.
                if (cells[i] == u"\\N") {
                    r.values.insert(names[i], std::nullopt);
                    continue;
                }
                // Date-times arrive as a Julian day and a time: "J2460370 13:45:07" becomes
                // "2024-02-29T13:45:07", the ISO form compare expects.
                static const QRegularExpression julian(QStringLiteral("^J(\\d+) (\\d\\d:\\d\\d:\\d\\d)$"));
                if (const auto j = julian.match(v); j.hasMatch())
                    v = QDate::fromJulianDay(j.captured(1).toLongLong()).toString(Qt::ISODate) + u'T' + j.captured(2);
                else if (v == u"t" || v == u"f")
                    v = v == u"t" ? QStringLiteral("T") : QStringLiteral("F");
                r.values.insert(names[i], v);
            }
            out.rows.append(r);
        }
    }
    // Without a CREATE TABLE line no cell can be given a name, so the output is handed on as an
    // error even though the program exited with 0.
    if (names.isEmpty())
        out.error = QString::fromUtf8(text);
    return out;
}

checker_output read_with_perl_xbase(const QString& path, int code_page)
{
    // Prints a line of field names, then one line for each record with the deleted flag in front.
    // Backslashes are escaped before the other characters; done later, the backslashes just added
    // for tabs and line breaks would be doubled. An undefined value is printed as \N.
    static const char* script = R"(
use XBase;
my $t = new XBase $ARGV[0] or die XBase->errstr;
print join("\t", map { lc } $t->field_names), "\n";
for my $i (0 .. $t->last_record) {
  my @r = $t->get_record($i);
  print join("\t", map { my $v = $_; if (defined $v) { $v =~ s/\\/\\\\/g; $v =~ s/\r/\\r/g; $v =~ s/\n/\\n/g; $v =~ s/\t/\\t/g; $v } else { '\N' } } @r), "\n";
}
)";
    checker_output out;
    QByteArray text;
    if (run_program(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromLatin1(script), path}, &text) != 0) {
        out.error = QString::fromLatin1(text);
        return out;
    }
    const QList<QByteArray> lines = text.split('\n');
    const QStringList names = QString::fromLatin1(lines.value(0)).split(u'\t');
    for (int l = 1; l < lines.size(); ++l) {
        if (lines[l].isEmpty())
            continue;
        // The script passes the field bytes through as stored, so the line is decoded here with
        // the table's code page.
        const QStringList cells = text::decode(lines[l], code_page).split(u'\t');
        checked_row r;
        r.deleted = cells.value(0) == u"1";
        // Cell 0 is the deleted flag, so field i is in cell i + 1. A cell missing from a short
        // line reads as an empty string, not as null.
        for (int i = 0; i < names.size(); ++i) {
            const QString cell = cells.value(i + 1);
            r.values.insert(names[i], cell == u"\\N" ? std::nullopt : std::optional(compact_date(unescape(cell))));
        }
        out.rows.append(r);
    }
    return out;
}

checker_output read_with_dbview(const QString& path, const db::table_def& table, int code_page)
{
    checker_output out;
    QByteArray text;
    // dbview prints the deleted flag first with -D; -t trims; fields end with the delimiter.
    if (run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-t"), QStringLiteral("-D"),
                                               QStringLiteral("-d"), QStringLiteral("\t"), path},
                    &text) != 0) {
        out.error = QString::fromLatin1(text);
        return out;
    }
    for (const QByteArray& line : text.split('\n')) {
        // Lines with this start are Qt messages mixed into the captured output, not records.
        if (line.isEmpty() || line.startsWith("QStandardPaths"))
            continue;
        const QStringList cells = text::decode(line, code_page).split(u'\t');
        checked_row r;
        r.deleted = cells.value(0).trimmed() == u"*";
        // The output carries no field names and no null mark, so names come from the table
        // definition by position and every field gets a value, empty if the cell is blank or
        // missing.
        for (int i = 0; i < table.fields.size(); ++i)
            r.values.insert(table.fields[i].name, compact_date(cells.value(i + 1)));
        out.rows.append(r);
    }
    return out;
}

// Walks the sample with i and the reader's rows with at. They part when the reader skips deleted
// records: with record 1 deleted, sample row 2 is compared with output row 1.
void compare(const sample& s, const checker_output& got, const compare_rules& rules, const char* checker)
{
    SCOPED_TRACE(checker);
    int at = 0;
    for (int i = 0; i < s.rows.size(); ++i) {
        if (rules.skips_deleted && s.deleted[i])
            continue;
        // A reader that failed has no rows, so its error text surfaces here, at the first record.
        ASSERT_LT(at, got.rows.size()) << "missing record " << i << "; output: " << got.error.toStdString();
        const checked_row& r = got.rows[at++];
        if (!rules.skips_deleted) {
            EXPECT_EQ(r.deleted, s.deleted[i]) << "record " << i;
        }
        for (int f = 0; f < s.table.fields.size(); ++f) {
            const db::field_def& fd = s.table.fields[f];
            if (!rules.reads_memos && fd.type == db::field_type::memo)
                continue;
            // Uses the sample's index i, not at, because autoincrement numbers count the deleted
            // records that a reader may leave out.
            const QVariant want = expected(fd, s.rows[i][f], i);
            ASSERT_TRUE(r.values.contains(fd.name)) << fd.name.toStdString();
            std::optional<QString> v = r.values.value(fd.name);
            if (!v && !rules.knows_nulls && want.typeId() == QMetaType::QString)
                v = QString();  // some readers answer undef for an empty memo
            const std::string where = QStringLiteral("record %1 field %2 read as „%3”")
                                          .arg(i).arg(fd.name, v.value_or(QStringLiteral("NULL"))).toStdString();
            if (want.isNull()) {
                // Readers that ignore the null flags show the blank the field holds.
                if (rules.knows_nulls) {
                    EXPECT_FALSE(v.has_value()) << where;
                } else {
                    EXPECT_TRUE(!v || v->isEmpty() || v->toDouble() == 0) << where;
                }
                continue;
            }
            ASSERT_TRUE(v.has_value()) << where;
            switch (want.typeId()) {
            case QMetaType::QString: EXPECT_EQ(*v, want.toString()) << where; break;
            case QMetaType::Bool:
                EXPECT_EQ(*v == u"T" || *v == u"1", want.toBool()) << where;
                break;
            case QMetaType::QDate: EXPECT_EQ(*v, want.toDate().toString(Qt::ISODate)) << where; break;
            case QMetaType::QDateTime:
                // The first 19 characters are the date and time to the second, as in
                // "2024-02-29T13:45:07".
                EXPECT_EQ(v->left(19), want.toDateTime().toString(Qt::ISODate)) << where;
                break;
            default: {
                // Numbers are compared as doubles because readers print them differently, 42 or
                // 42.0. The ok flag keeps text that is no number from passing as 0, and the
                // tolerance grows with the value: 10 for -1e10.
                bool ok = false;
                const double d = v->toDouble(&ok);
                EXPECT_TRUE(ok) << where;
                EXPECT_NEAR(d, want.toDouble(), 1e-9 * std::max(1.0, std::fabs(want.toDouble()))) << where;
            }
            }
        }
    }
    // Catches records beyond the sample, such as a deleted one from a reader that was said to skip
    // them.
    EXPECT_EQ(at, got.rows.size()) << "extra records";
}

}  // namespace qaltin::testing::dbf_check
