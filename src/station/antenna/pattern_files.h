#pragma once
// The two pattern files the antenna register reads: the MSI pattern file (a new antenna in
// the window) and the text pattern file (patterns for the antenna shown). A file is read
// whole first; only a file without a bad row changes the record in memory and the pattern
// work table, so a malformed file leaves the window as it was. Nothing reaches the
// database until the antenna is saved.

#include "station/antenna/antenna_register.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qaltin::station {

inline constexpr int pattern_file_unopened = -131;
inline constexpr int pattern_file_malformed = -132;
inline constexpr int pattern_work_table_failed = -133;

enum class pattern_file_kind { msi, text };

struct pattern_block {
    int slot = slot_hor;
    QList<std::pair<double, double>> rows;  // direction, attenuation
};

struct pattern_file_content {
    QVariantMap fields;    // the antenna fields the file gives
    QStringList remarks;   // lines for the remark, in file order
    QList<pattern_block> blocks;
    int bad_line = 0;      // 1-based line of a malformed row, 0 when none
    QString bad_text;
    QString bad_reason;
};

// The file's lines as the readers see them: split at line breaks, a line longer than 254
// characters read as several.
QStringList pattern_file_lines(const QByteArray& bytes);

// The number at the start of a text: blanks skipped, an optional sign, digits and a "."
// decimal mark; 0 when the text does not start with one. ok tells whether there was one.
double leading_number(const QString& text, bool* ok = nullptr);

// Reads the lines; unrecognised lines are reported (MSI: a warning, reading goes on; text:
// a question whose No ends the reading).
pattern_file_content parse_pattern_file(const QStringList& lines, pattern_file_kind kind);

// The warning that refuses a file with a malformed row: the line, its text and the reason.
QString malformed_pattern_text(const pattern_file_content& c);

// import_msi / import_txt_kar: the number of pattern blocks read, -131 when the file does
// not open, -132 when it holds a malformed row (the message names the line), -133 when the
// pattern work table did not take the rows (told; the register then refuses to save).
int import_msi(antenna_register& reg, const QString& path);
int import_txt_kar(antenna_register& reg, const QString& path);

// The information text after a successful read.
QString pattern_import_message(int count);

}  // namespace qaltin::station
