#pragma once
// The workbook stream of a one-sheet workbook: the globals (code page, fonts, the date
// format and its XF, the sheet's entry, in Excel 97 the shared string table) followed by the
// sheet (dimensions, column widths, cells, window).

#include "platform/xls/workbook.h"

#include <QByteArray>

namespace qaltin::xls {

// A text in code page 1250, where a character the page cannot hold becomes '?'.
QByteArray to_1250(const QString& text);

// The stream of book under the given sheet name. The caller has checked that the format
// can hold every cell and the name.
QByteArray biff_stream(const workbook& book, format kind, const QString& sheet_name);

// The whole file of an Excel 2.0 worksheet: code page 1250, one font, the general and the
// date number format, the column widths and the cells. The caller has checked the texts.
QByteArray biff2_stream(const workbook& book);

}  // namespace qaltin::xls
