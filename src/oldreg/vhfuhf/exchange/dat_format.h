#pragma once
// The VHF/UHF registry's floppy exchange lines: one fixed-width line a table row in upa.dat,
// uen.dat, ual.dat, ufr.dat and uto.dat. Each file has one table of columns (text, Nw.d,
// DD/MM/YY, flag) from which both its writer and its parser work, so a written line reads
// back as the row it came from. Lines are bytes of code page 1250, or of code page 852 for the
// first three files when the conversion option is on; inside they are Unicode.

#include "platform/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace qaltin::oldreg {

enum class dat_file { upa, uen, ual, ufr, uto };

struct dat_file_info {
    dat_file file;
    QString name;       // "upa.dat"
    QString table;      // "urhpar"
    int record = 0;     // the current record's length (a written line is 2 longer)
    int old_record = 0; // the older, unmarked layout's length; 0: none
    int read_limit = 0;
    bool converted = false;  // the 852 conversion applies to its lines
};

const dat_file_info& dat_info(dat_file file);
// The five files in the order they are read and written.
const QList<dat_file>& dat_files();

enum class column_form { text, number, date, flag };

struct dat_column {
    QString field;  // the table field; the station key of ufr/uto lines: aekod, aeszam, ahkod, aakod
    int width = 0;
    int decimals = 0;
    column_form form = column_form::text;
};

// The columns of a record in their order (each starts where the one before ends).
const QList<dat_column>& dat_columns(dat_file file, bool old_layout = false);

// The date form of the lines, explicit in every call: DD/MM/YY; a two-digit year reads as
// 19yy from `pivot` + 1 on, else as 20yy.
struct dat_date_form {
    int pivot = 50;
};
QString format_dat_date(const QDate& date);
QDate parse_dat_date(const QString& text, const dat_date_form& form = {});

// One row as a line without its line end: ":2", the record, converted to code page 852 when
// `to_852`. A value the column cannot hold (a character that code page 1250 lacks, a number
// too wide) is an error naming the field.
result<QByteArray> write_dat_line(dat_file file, const QVariantMap& row, bool to_852);

// Whether a line (without its line end) is taken: not blank, and, marked with ":" and any
// second character, of the written length; unmarked, of a record length of the file.
bool dat_line_accepted(dat_file file, QByteArrayView line);
// The text of an accepted line, converted from code page 852 first when `from_852`.
QString dat_line_text(dat_file file, QByteArrayView line, bool from_852);
// The field values of an accepted line's text, with the value rules applied (powers floored
// at -99.9, "   0" and "  0" referenced-station codes empty, the status two blanks).
QVariantMap parse_dat_line(dat_file file, const QString& line, const dat_date_form& form = {});

}  // namespace qaltin::oldreg
