// The identifier request sheet printed with the widest values its fields can hold, as texts
// with blanks and as unbroken tokens: nothing leaves the printable area, the table of the
// requested identifiers keeps every column, every value is on the paper whole.

#include "ident/qub_rep_kerelem.h"

#include "common/sheet_check.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace qaltin;
using qaltin::testing::wide_kind;

TEST(RequestSheetFit, WidestValuesStayOnThePaper)
{
    qaltin::testing::temp_dir dir;
    const report::layout l = ident::qub_rep_kerelem();
    for (wide_kind kind : {wide_kind::words, wide_kind::tokens}) {
        SCOPED_TRACE(kind == wide_kind::words ? "words" : "tokens");
        report::document doc;
        doc.add(l, qaltin::testing::widest_rows(l, kind));
        qaltin::testing::expect_sheets_fit(doc, dir.file(kind == wide_kind::words ? QStringLiteral("w.pdf") : QStringLiteral("t.pdf")));
    }
}
