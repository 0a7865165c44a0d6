#pragma once
// Printed sheets checked as the paper shows them: a document is written to PDF, its pages
// rendered (pdftoppm) and read back inside the printable area only (pdftotext with a crop),
// so that anything drawn past the margins, cut at the paper or dropped is found.

#include "platform/report/layout.h"

#include <QString>

namespace qaltin::testing {

// The two kinds of wide value every sheet is tried with.
enum class wide_kind {
    words,   // long texts with blanks between their words
    tokens,  // long texts without a blank: e-mail and web addresses, names run together
};

// A value of about `length` characters of the kind.
QString wide_value(wide_kind kind, int length);

// Rows for the layout in which every field that its bands print holds a wide value: texts of
// the kind, numbers with every figure a number field can store, memos of long lines. All
// rows are in one group.
QList<report::data_row> widest_rows(const report::layout& l, wide_kind kind, int rows = 3);

// Writes the document to `pdf` and checks every page: no dark pixel outside the printable
// area (at 100 dpi); within the printable area, every column head of every table on each
// page that shows the table, and every value's text whole (blanks and line breaks aside).
void expect_sheets_fit(const report::document& doc, const QString& pdf);

}  // namespace qaltin::testing
