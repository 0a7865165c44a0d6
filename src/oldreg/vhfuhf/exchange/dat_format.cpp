/*
 * Turns table rows into fixed-width exchange lines and back. The column lists are built once from
 * the table catalogue and shared by write_dat_line() and parse_dat_line(), so the two cannot
 * disagree on a position. On reading, a line goes through dat_line_accepted(), then
 * dat_line_text() for the code page, then parse_dat_line(), which relies on the length check of
 * the first. Tables here are indexed by the dat_file value, so their rows must keep the order of
 * that enum.
 */
#include "oldreg/vhfuhf/exchange/dat_format.h"

#include "oldreg/free_tables.h"

#include "platform/text/text.h"

#include <array>
#include <cmath>

namespace qaltin::oldreg {

namespace {

// After the names come the record length, the old record length, the read limit and the conversion
// flag. The record length must equal the sum of the column widths that columns_of() yields, or
// written lines would be refused when read back.
const std::array<dat_file_info, 5> infos{{
    {dat_file::upa, QStringLiteral("upa.dat"), QStringLiteral("urhpar"), 378, 0, 400, true},
    {dat_file::uen, QStringLiteral("uen.dat"), QStringLiteral("urhhal"), 325, 324, 347, true},
    {dat_file::ual, QStringLiteral("ual.dat"), QStringLiteral("urhall"), 925, 0, 947, true},
    {dat_file::ufr, QStringLiteral("ufr.dat"), QStringLiteral("urhfr"), 60, 56, 254, false},
    {dat_file::uto, QStringLiteral("uto.dat"), QStringLiteral("urhtor"), 174, 0, 178, false},
}};

// Together 4 + 14 + 3 + 3 = 24 characters, so a ufr record of 60 has 36 left for the fields of its
// own table.
const QList<dat_column> station_key{
    {QStringLiteral("aekod"), 4, 0, column_form::text},
    {QStringLiteral("aeszam"), 14, 0, column_form::text},
    {QStringLiteral("ahkod"), 3, 0, column_form::text},
    {QStringLiteral("aakod"), 3, 0, column_form::text},
};

bool never_written(const QString& field)
{
    return field.endsWith(QStringLiteral("statusz")) || field == u"allomasid";
}

// The record's columns are the table's fields in their order, without the status and the
// internal station id; a frequency or tower record begins with its station's key.
QList<dat_column> columns_of(dat_file file)
{
    QList<dat_column> out;
    if (file == dat_file::ufr || file == dat_file::uto)
        out = station_key;
    // The layout follows the catalogue: a field added, widened or moved there changes the exchange
    // line as well, and the lengths in infos have to follow.
    for (const db::field_def& f : oldreg_catalogue().table(dat_info(file).table)->fields) {
        if (never_written(f.name))
            continue;
        switch (f.type) {
        case db::field_type::date: out.append({f.name, 8, 0, column_form::date}); break;
        case db::field_type::logical: out.append({f.name, 1, 0, column_form::flag}); break;
        case db::field_type::character: out.append({f.name, f.width, 0, column_form::text}); break;
        default: out.append({f.name, f.width, f.decimals, column_form::number}); break;
        }
    }
    return out;
}

// The old records differ only in width: uen has 324 characters against 325, the one lost in
// felh_cel, and ufr has 56 against 60, the four lost in afr and vfr together.
QList<dat_column> old_columns_of(dat_file file)
{
    QList<dat_column> out = columns_of(file);
    for (dat_column& c : out) {
        if (file == dat_file::uen && c.field == u"felh_cel")
            c.width = 1;
        if (file == dat_file::ufr && (c.field == u"afr" || c.field == u"vfr"))
            c.width = 9;
    }
    return out;
}

// Powers and ERPs: -99.9 stands for "not given", nothing lies below it.
bool floored(dat_file file, const QString& field)
{
    if (file == dat_file::ual)
        return field == u"pado" || field == u"perop" || field.startsWith(u"foerp") || field.startsWith(u"szerp");
    return file == dat_file::uto && field.startsWith(u"erp");
}

// Rounds first and measures afterwards, because rounding can add a digit: 99.96 with one decimal
// becomes "100.0", which no longer fits a column of 4. A number that fits is right-aligned, so
// 12.34 in width 5 with one decimal gives " 12.3".
result<QString> number_text(double value, const dat_column& c)
{
    double v = text::round_to(value, c.decimals);
    if (v == 0.0)
        v = 0.0;  // no "-0.0"
    const QString s = text::format_rounded(v, c.decimals);
    if (s.size() > c.width)
        return result<QString>::failure(
            QStringLiteral("a(z) „%1” mező értéke (%2) nem fér el %3 karakteren").arg(c.field, s).arg(c.width));
    return s.rightJustified(c.width, u' ');
}

}  // namespace

const dat_file_info& dat_info(dat_file file)
{
    return infos[size_t(file)];
}

const QList<dat_file>& dat_files()
{
    static const QList<dat_file> all{dat_file::upa, dat_file::uen, dat_file::ual, dat_file::ufr, dat_file::uto};
    return all;
}

// Both sets are built at the first call and kept, so the returned references stay valid. Asking
// for the old layout of a file that has none gives the current columns.
const QList<dat_column>& dat_columns(dat_file file, bool old_layout)
{
    static const std::array<QList<dat_column>, 5> current{columns_of(dat_file::upa), columns_of(dat_file::uen),
                                                           columns_of(dat_file::ual), columns_of(dat_file::ufr),
                                                           columns_of(dat_file::uto)};
    static const std::array<QList<dat_column>, 5> old{QList<dat_column>{}, old_columns_of(dat_file::uen),
                                                       QList<dat_column>{}, old_columns_of(dat_file::ufr),
                                                       QList<dat_column>{}};
    const size_t i = size_t(file);
    return old_layout && dat_info(file).old_record > 0 ? old[i] : current[i];
}

// 5 March 2024 becomes "05/03/24". An invalid date becomes eight blanks, which parse_dat_date()
// reads back as an invalid date because the slashes are missing.
QString format_dat_date(const QDate& date)
{
    if (!date.isValid())
        return QString(8, u' ');
    return date.toString(QStringLiteral("dd/MM/")) + QString::number(date.year() % 100).rightJustified(2, u'0');
}

QDate parse_dat_date(const QString& text, const dat_date_form& form)
{
    if (text.size() != 8 || text.at(2) != u'/' || text.at(5) != u'/')
        return QDate();
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString p = text.mid(i * 3, 2);
        // isDigit() also accepts digits of other scripts, hence the further test for the ASCII
        // range.
        if (!p.at(0).isDigit() || !p.at(1).isDigit() || p.at(0).unicode() > 127 || p.at(1).unicode() > 127)
            return QDate();
        parts[i] = p.toInt();
    }
    // With the pivot 50, "51" reads as 1951 and "50" as 2050.
    const int year = parts[2] > form.pivot ? 1900 + parts[2] : 2000 + parts[2];
    return QDate(year, parts[1], parts[0]);  // invalid, so empty, when no such day
}

result<QByteArray> write_dat_line(dat_file file, const QVariantMap& row, bool to_852)
{
    using R = result<QByteArray>;
    QString line = QStringLiteral(":2");
    for (const dat_column& c : dat_columns(file)) {
        // A field missing from the row gives an empty variant, which is written as blanks, zero,
        // an empty date or "0" according to the form of the column.
        const QVariant v = row.value(c.field);
        switch (c.form) {
        case column_form::text: {
            const QString s = v.toString();
            // Trailing blanks do not count against the width, but leading ones do, since they are
            // part of right-aligned codes.
            if (text::rtrim(s).size() > c.width)
                return R::failure(QStringLiteral("a(z) „%1” mező értéke hosszabb %2 karakternél").arg(c.field).arg(c.width));
            if (!text::encodable(s, 1250)) {
                QString bad;
                for (const QChar ch : s)
                    if (bad.isEmpty() && !text::encodable(QString(ch), 1250))
                        bad = ch;
                return R::failure(QStringLiteral("a(z) „%1” mező „%2” karaktere nem írható le az 1250-es kódlappal")
                                      .arg(c.field, bad));
            }
            line += text::rtrim(s).leftJustified(c.width, u' ');
            break;
        }
        case column_form::number: {
            const result<QString> s = number_text(v.toDouble(), c);
            if (!s)
                return R::failure(s.error());
            line += *s;
            break;
        }
        case column_form::date: line += format_dat_date(v.toDate()); break;
        case column_form::flag: line += v.toBool() ? u'1' : u'0'; break;
        }
    }
    const QByteArray bytes = text::encode(line, 1250);
    return to_852 && dat_info(file).converted ? text::winpc852(bytes) : bytes;
}

// An empty line counts as blank too, so line.front() below has a byte to look at. For uen.dat a
// marked line must have 325 + 2 = 327 bytes, an unmarked one 325 or 324.
bool dat_line_accepted(dat_file file, QByteArrayView line)
{
    bool blank = true;
    for (const char ch : line)
        blank = blank && ch == ' ';
    if (blank)
        return false;
    const dat_file_info& info = dat_info(file);
    if (line.front() == ':')
        return line.size() == info.record + 2;
    return line.size() == info.record || (info.old_record > 0 && line.size() == info.old_record);
}

QString dat_line_text(dat_file file, QByteArrayView line, bool from_852)
{
    const QByteArray bytes = from_852 && dat_info(file).converted ? text::pc852win(line) : line.toByteArray();
    return text::decode(bytes, 1250);
}

QVariantMap parse_dat_line(dat_file file, const QString& line, const dat_date_form& form)
{
    const bool marked = line.startsWith(u':');
    const QString record = marked ? line.mid(2) : line;
    // Only an unmarked line can have the old layout, and its length alone tells which one it is.
    const bool old_layout = !marked && dat_info(file).old_record > 0 && record.size() == dat_info(file).old_record;
    QVariantMap row;
    int at = 0;
    for (const dat_column& c : dat_columns(file, old_layout)) {
        // Text cells keep their blanks; the comparisons with "   0" and "  0" further down depend
        // on that.
        const QString cell = record.mid(at, c.width);
        at += c.width;
        switch (c.form) {
        case column_form::text: row.insert(c.field, cell); break;
        case column_form::number: {
            double v = text::round_to(text::numeric_value(cell), c.decimals);
            if (floored(file, c.field) && v < -99.9)
                v = -99.9;
            row.insert(c.field, v);
            break;
        }
        case column_form::date: {
            const QDate d = parse_dat_date(cell, form);
            // An unreadable date is no error here: the field becomes empty and the rest of the row
            // is kept.
            row.insert(c.field, d.isValid() ? QVariant(d) : QVariant());
            break;
        }
        case column_form::flag: row.insert(c.field, cell == u"1"); break;
        }
    }
    if (file == dat_file::ual) {
        for (int g = 1; g <= 4; ++g) {
            const QString n = QString::number(g);
            if (row.value(QStringLiteral("fbekod") + n).toString() == u"   0")
                row.insert(QStringLiteral("fbekod") + n, QString());
            for (const char* f : {"fbhkod", "fbakod"})
                if (row.value(QLatin1String(f) + n).toString() == u"  0")
                    row.insert(QLatin1String(f) + n, QString());
        }
    }
    // The status is not in the line, so it is set here by file. Without it the import would leave
    // the old status on a row that it updates.
    static const char* const status[] = {"pstatusz", "estatusz", "astatusz", "fstatusz", "tstatusz"};
    row.insert(QLatin1String(status[size_t(file)]), QStringLiteral("  "));
    return row;
}

}  // namespace qaltin::oldreg
