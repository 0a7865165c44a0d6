/*
 * Turns the bytes of an antenna pattern file into field values, remark lines and blocks of
 * direction and attenuation rows, and passes them to the antenna register. The bytes become lines,
 * the parser walks them by their first four characters, and a bad row travels back inside the
 * parsed content. Both importers share one reading step, which shows its own messages and yields
 * either the content or a result code; they touch the register after that.
 */
#include "station/antenna/pattern_files.h"

#include "platform/text/text.h"
#include "platform/message.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtMath>

#include <cmath>
#include <variant>

namespace qaltin::station {

namespace {

const QString crlf = QStringLiteral("\r\n");
constexpr int max_line = 254;

// Rounded in floating point: a value far out of range is refused after rounding, never
// squeezed into an integer first.
double one_decimal(double v)
{
    // std::round takes halves away from zero: 12.25 becomes 122.5, then 123, then 12.3.
    return std::round(v * 10.0) / 10.0;
}

QString unknown_line_text(const QString& line, bool question)
{
    return QStringLiteral("Ismeretlen kezdetű sort találtam!") + crlf + QStringLiteral("A teljes sor: >") + line
           + QStringLiteral("<") + crlf + QStringLiteral("Szóljon a fejlesztőnek!") + crlf + crlf
           + (question ? QStringLiteral("A folytassam a felolvasást?")
                      : QStringLiteral("A beolvasás folytatódik az OK gomb lenyomása után."));
}

// A whole token as a number, nullopt when it is not one.
std::optional<double> token_number(const QString& token)
{
    bool ok = false;
    const double v = token.toDouble(&ok);
    if (!ok || !qIsFinite(v))
        return std::nullopt;
    return v;
}

struct row_reading {
    std::optional<std::pair<double, double>> row;
    QString reason;
};

// Both values must be numbers in the ranges a stored point can hold.
row_reading checked_row(std::optional<double> dir, std::optional<double> att)
{
    if (!dir)
        return {std::nullopt, QStringLiteral("Az irány nem szám.")};
    if (!att)
        return {std::nullopt, QStringLiteral("A csillapítás hiányzik vagy nem szám.")};
    const double d = one_decimal(*dir);
    const double a = one_decimal(*att);
    // The range is tested on the rounded value: 360.04 becomes 360 and passes, 360.06 becomes
    // 360.1 and is refused.
    if (d < 0 || d > 360)
        return {std::nullopt, QStringLiteral("Az irány 0 és 360 fok közötti szám lehet.")};
    if (a < -99.9 || a > 999.9)
        return {std::nullopt, QStringLiteral("A csillapítás -99.9 és 999.9 dB közötti szám lehet.")};
    return {std::pair{d, a}, QString()};
}

const QRegularExpression& blanks()
{
    static const QRegularExpression re(QStringLiteral("[ \\t]+"));
    return re;
}

// A row of an MSI block: the direction, a blank, the attenuation.
row_reading msi_row(const QString& line)
{
    const QStringList t = line.trimmed().split(blanks(), Qt::SkipEmptyParts);
    if (t.isEmpty())
        return {std::nullopt, QStringLiteral("Üres sor a karakterisztika pontjai között.")};
    return checked_row(token_number(t.value(0)), t.size() > 1 ? token_number(t.value(1)) : std::nullopt);
}

// A row of a text block: direction and attenuation, or the attenuation alone.
row_reading text_row(const QString& trimmed, double previous_direction)
{
    const QStringList t = trimmed.split(blanks(), Qt::SkipEmptyParts);
    if (t.size() >= 2)
        return checked_row(token_number(t.value(0)), token_number(t.value(1)));
    // A lone attenuation lies one degree after the previous row. The caller passes -1 for an empty
    // block, so lone values 3 and 4 become (0, 3) and (1, 4); after a row at 360 the next would be
    // 361 and is refused.
    return checked_row(previous_direction + 1, token_number(t.value(0)));
}

// Completes the circle with a row at 360 that carries the attenuation remembered for direction 0.
// An empty block counts as ending at -1: MSI and horizontal text blocks then stay empty, while
// other text blocks get the single row at 360. The test looks at the last row read, not at the
// greatest direction.
void append_closing_row(pattern_block& block, pattern_file_kind kind, double remembered)
{
    const double last = block.rows.isEmpty() ? -1 : block.rows.last().first;
    bool close = false;
    if (kind == pattern_file_kind::msi)
        close = !block.rows.isEmpty() && last < 360;
    else if (block.slot == slot_hor)
        close = last > 0 && last < 360;
    else
        close = last < 360;
    if (close)
        block.rows.append({360.0, remembered});
}

}  // namespace

QStringList pattern_file_lines(const QByteArray& bytes)
{
    // UTF-8 is tried on the whole file first; hasError tells something once decode has run, and
    // one invalid sequence sends all the bytes through the 1250 decoding instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = qaltin::text::decode(bytes, 1250);
    // The pairs go first: replacing the lone carriage returns before them would make two breaks of
    // one, and the empty line between is refused inside an MSI block.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the break that ends the last line starts none
    QStringList out;
    for (const QString& line : lines) {
        if (line.size() <= max_line) {
            out.append(line);
            continue;
        }
        // A line of 600 characters gives pieces of 254, 254 and 92, and the parser treats each
        // piece as a line of its own.
        for (qsizetype p = 0; p < line.size(); p += max_line)
            out.append(line.mid(p, max_line));
    }
    return out;
}

double leading_number(const QString& text, bool* ok)
{
    // Matches a prefix, so a unit may follow: "12.5 dBi" gives 12.5. Exponents are not read: "1e3"
    // gives 1.
    static const QRegularExpression re(QStringLiteral("^[ \\t]*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = re.match(text);
    if (ok)
        *ok = m.hasMatch();
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

pattern_file_content parse_pattern_file(const QStringList& lines, pattern_file_kind kind)
{
    const bool msi = kind == pattern_file_kind::msi;
    pattern_file_content c;
    double remembered = 0;  // the attenuation read at direction 0, one value for the file
    // Returns a copy of what was gathered so far, marked as bad. The number counts lines after
    // splitting, so a 600-character line earlier on puts it two ahead of the file's own count.
    auto fail = [&](qsizetype index, const QString& reason) {
        c.bad_line = int(index) + 1;
        c.bad_text = lines.value(index);
        c.bad_reason = reason;
        return c;
    };
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString line = lines[i];
        const QString head = line.left(4);
        // Passes over rows left outside a block. A text header without a count reads at most 360
        // rows, so with rows from 0 to 360 by whole degrees the last one is dropped here and
        // append_closing_row supplies 360.
        if (!msi && !line.isEmpty() && line[0].isDigit()) {
            ++i;
            continue;
        }
        int slot = -1;
        int count_pos = 0;
        // The count is cut at a fixed column: "HORIZONTAL 360" has it from position 11. In a text
        // file a header that reaches the length limit opens no block and ends at the unknown-line
        // question.
        if (head == QStringLiteral("HORI") && (msi || line.size() < 16)) {
            slot = slot_hor;
            count_pos = 11;
        } else if (head == QStringLiteral("VERT") && (msi || line.size() < 15)) {
            slot = slot_ver;
            count_pos = 9;
        } else if (!msi && head == QStringLiteral("CROS") && line.size() < 17) {
            slot = slot_cross;
            count_pos = 11;
        }
        if (slot >= 0) {
            const QString count_text = line.mid(count_pos).trimmed();
            // Only the first token counts. An empty count means 0 in a text file, which becomes
            // 360 below; in an MSI file it is refused.
            const auto count_value = count_text.isEmpty() && !msi ? std::optional<double>(0) : token_number(count_text.split(blanks()).value(0));
            if (!count_value || *count_value < 0 || *count_value != std::floor(*count_value))
                return fail(i, QStringLiteral("A pontok száma nem nemnegatív egész szám."));
            // No block has more rows than the file has lines left.
            qint64 count = qint64(qMin(*count_value, double(lines.size())));
            if (!msi && count == 0)
                count = 360;
            pattern_block block;
            block.slot = slot;
            ++i;
            // MSI takes the next count lines as rows whatever they hold, so a count one too high
            // makes the following keyword line a bad row. When the lines run out first, the
            // shorter block is kept.
            for (qint64 k = 0; k < count && i < lines.size(); ++k) {
                row_reading r;
                if (msi) {
                    r = msi_row(lines[i]);
                } else {
                    const QString t = lines[i].trimmed();
                    // A line that is no row ends the block and is read again as a keyword line.
                    if (t.isEmpty() || !t[0].isDigit())
                        break;
                    r = text_row(t, block.rows.isEmpty() ? -1 : block.rows.last().first);
                }
                if (!r.row)
                    return fail(i, r.reason);
                // The value outlives the block: a later block without a row at direction 0 is
                // closed with it.
                if (qRound64(r.row->first * 10) == 0)
                    remembered = r.row->second;
                block.rows.append(*r.row);
                ++i;
            }
            append_closing_row(block, kind, remembered);
            c.blocks.append(block);
            // i already stands on the first line after the block; the increment at the loop's end
            // would skip it.
            continue;
        }
        if (head == QStringLiteral("NAME")) {
            c.fields.insert(QStringLiteral("nev"), line.mid(5).trimmed().left(30));
            if (msi) {
                c.fields.insert(QStringLiteral("tipus"), QStringLiteral("RefMsiFile"));
                c.fields.insert(QStringLiteral("varians"), QStringLiteral("Msi Import"));
            }
        } else if (head == QStringLiteral("FREQ")) {
            c.fields.insert(QStringLiteral("frek_min"), leading_number(line.mid(10)));
        } else if (head == QStringLiteral("GAIN")) {
            c.fields.insert(QStringLiteral("nyereseg"), leading_number(line.mid(5)));
            // The last letter decides: "GAIN 12.5 dBi" stores false, while "dBd" or no unit at all
            // stores true.
            c.fields.insert(QStringLiteral("rel_dbd"), !qaltin::text::rtrim(line).endsWith(u'i'));
        } else if (head == QStringLiteral("FRON")) {
            c.fields.insert(QStringLiteral("ehviszony"), leading_number(line.mid(13)));
        } else if (head == QStringLiteral("TILT")) {
            c.remarks.append(line.mid(5));
        } else if (head == QStringLiteral("COMM")) {
            c.remarks.append(line.mid(8));
        } else if (head == QStringLiteral("POLA")) {
            c.fields.insert(QStringLiteral("polar"),
                            qaltin::text::rtrim(line).endsWith(u'H') ? QStringLiteral("H") : QStringLiteral("V"));
        } else if (head == QStringLiteral("MAKE") || head == QStringLiteral("H_WI") || head == QStringLiteral("V_WI")) {
            c.remarks.append(line);
        } else if (msi) {
            ui::message(unknown_line_text(line, false), ui::msg_warning, QStringLiteral("Figyelem"));
        } else if (ui::message(unknown_line_text(line, true), ui::msg_question, QStringLiteral("Figyelem")) != ui::id_yes) {
            break;
        }
        ++i;
    }
    return c;
}

QString malformed_pattern_text(const pattern_file_content& c)
{
    return QStringLiteral("Hibás sort találtam a file %1. sorában!").arg(c.bad_line) + crlf + QStringLiteral("A teljes sor: >")
           + c.bad_text + QStringLiteral("<") + crlf + c.bad_reason + crlf + crlf
           + QStringLiteral("A file-ból semmi sem került beolvasásra.");
}

namespace {

std::optional<pattern_file_content> read_file(const QString& path, pattern_file_kind kind)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::message(QStringLiteral("Nem tudtam negnyitni a(z)") + crlf + path + crlf
                        + QStringLiteral("nevű file-t! Kilépek a beolvasásból."),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return std::nullopt;
    }
    return parse_pattern_file(pattern_file_lines(f.readAll()), kind);
}

bool refuse_malformed(const pattern_file_content& c)
{
    if (c.bad_line == 0)
        return false;
    ui::message(malformed_pattern_text(c), ui::msg_warning, QStringLiteral("Figyelem"));
    return true;
}

void apply_fields(antenna_register& reg, const pattern_file_content& c)
{
    for (auto it = c.fields.cbegin(); it != c.fields.cend(); ++it)
        reg.oantenna.insert(it.key(), it.value());
    // New lines follow the remark already in the record, so importing the same text file twice
    // adds its lines twice.
    QString remark = reg.oantenna.value(QStringLiteral("megjegyzes")).toString();
    for (const QString& line : c.remarks)
        remark = remark.isEmpty() ? line : remark + crlf + line;
    reg.oantenna.insert(QStringLiteral("megjegyzes"), remark);
}

// The file's content when it opens and holds no bad row; otherwise the result code.
std::variant<pattern_file_content, int> readable(const QString& path, pattern_file_kind kind)
{
    const auto c = read_file(path, kind);
    if (!c)
        return pattern_file_unopened;
    if (refuse_malformed(*c))
        return pattern_file_malformed;
    return *c;
}

}  // namespace

int import_msi(antenna_register& reg, const QString& path)
{
    const auto read = readable(path, pattern_file_kind::msi);
    if (const int* code = std::get_if<int>(&read))
        return *code;
    const pattern_file_content* c = std::get_if<pattern_file_content>(&read);
    reg.new_record();
    if (!reg.work_complete())
        return pattern_work_table_failed;
    // Set before apply_fields, so that a POLA line in the file overrides it.
    reg.oantenna.insert(QStringLiteral("polar"), QStringLiteral("V"));
    apply_fields(reg, *c);
    // The first block not taken ends the import; the fields are applied by then and later blocks
    // are not tried.
    for (const pattern_block& b : c->blocks)
        if (!reg.add_rows(b.slot, b.rows))
            return pattern_work_table_failed;
    return int(c->blocks.size());
}

// Unlike import_msi, this starts no new record and presets no polarisation, so fields the file
// does not give are not overwritten.
int import_txt_kar(antenna_register& reg, const QString& path)
{
    const auto read = readable(path, pattern_file_kind::text);
    if (const int* code = std::get_if<int>(&read))
        return *code;
    const pattern_file_content* c = std::get_if<pattern_file_content>(&read);
    apply_fields(reg, *c);
    for (const pattern_block& b : c->blocks)
        if (!reg.replace_with_rows(b.slot, b.rows))
            return pattern_work_table_failed;
    return int(c->blocks.size());
}

QString pattern_import_message(int count)
{
    if (count == 0)
        return QStringLiteral("Nem történt beolvasás!");
    // Pads the count to two places. The negative result codes are not told apart here, so the
    // caller has to handle them first.
    return QStringLiteral("%1").arg(count, 2) + QStringLiteral(" darab karakterisztika beolvasása megtörtént.") + crlf
           + QStringLiteral("Ha megfelelő, akkor ne feledd elmenteni!");
}

}  // namespace qaltin::station
