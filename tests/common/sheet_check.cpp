/*
 * Makes rows of very wide values for a layout and checks that a document printed with such rows
 * loses nothing on paper. expect_sheets_fit() writes the PDF, asks pdfinfo for the page sizes, has
 * pdftoppm draw the pages and pdftotext read them, and then compares the text found with the
 * values and captions of the document's sheets. The margins below are shared by the text crop and
 * the pixel check, and both are only right while the sheets are printed with the same margins.
 */
#include "common/sheet_check.h"

#include "common/test_support.h"
#include "platform/report/forms/render.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qaltin::testing {

namespace {

// The margins the sheets are printed with, in millimetres.
constexpr double margin_x_mm = 15, margin_y_mm = 12;

// Wrapping on paper puts line breaks inside a value, so both the page text and the value looked
// for go through here before they are compared.
QString squeezed(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

struct page_size {
    double w = 0, h = 0;  // points
};

// pdfinfo prints a size line for each page only when a page range is given, hence the -f and -l. A
// line "Page 1 size: 595.28 x 841.89 pts" gives 595.28 by 841.89. If the program fails or prints
// nothing of the kind the list is empty, which the caller treats as a fatal failure.
QList<page_size> page_sizes(const QString& pdf)
{
    QByteArray out;
    run_program(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), pdf},
                &out);
    QList<page_size> sizes;
    static const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        sizes.append({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return sizes;
}

// The text of one page inside its printable area (and a millimetre more, for the glyphs'
// own edges).
QString printable_text(const QString& pdf, int page, const page_size& size)
{
    // At 72 dpi a pixel of pdftotext is a point, so the crop can be given in points. For an A4
    // page of 595.28 x 841.89, x is 14 mm or 39.68 points, y is 11 mm or 31.18, and the crop
    // becomes 39, 31 with a width of 515 and a height of 779.
    const double pt_mm = 72.0 / 25.4;
    const double x = (margin_x_mm - 1) * pt_mm, y = (margin_y_mm - 1) * pt_mm;
    QByteArray out;
    const QString n = QString::number(page);
    run_program(QStringLiteral("pdftotext"),
                {QStringLiteral("-raw"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-r"), QStringLiteral("72"),
                 QStringLiteral("-x"), QString::number(int(x)), QStringLiteral("-y"), QString::number(int(y)), QStringLiteral("-W"),
                 QString::number(int(size.w - 2 * x)), QStringLiteral("-H"), QString::number(int(size.h - 2 * y)), pdf,
                 QStringLiteral("-")},
                &out);
    return QString::fromUtf8(out);
}

// The dark pixels of a page rendered at 100 dpi outside its printable area, as "x,y".
QStringList dark_outside(const QString& png)
{
    QStringList out;
    const QImage img(png);
    // The missing image is returned as an entry, so that the caller's check for an empty list
    // fails instead of passing a page nobody looked at.
    if (img.isNull())
        return {QStringLiteral("no image: ") + png};
    // The resolution must be the one given to pdftoppm in expect_sheets_fit(). At 100 dpi the left
    // margin of 15 mm is 59.06 pixels, so left is 57, and the top margin of 12 mm is 47.24, so top
    // is 45.
    const double px_mm = 100 / 25.4;
    // A pixel of antialiasing either side of the margin.
    const int left = int(margin_x_mm * px_mm) - 2, right = img.width() - left;
    const int top = int(margin_y_mm * px_mm) - 2, bottom = img.height() - top;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (x >= left && x < right && y >= top && y < bottom)
                continue;
            // Paler pixels are taken for antialiasing. Five places are enough for the message; a
            // single one already fails the page.
            if (qGray(img.pixel(x, y)) < 160 && out.size() < 5)
                out.append(QStringLiteral("%1,%2").arg(x).arg(y));
        }
    return out;
}

}  // namespace

QString wide_value(wide_kind kind, int length)
{
    const QString piece = kind == wide_kind::words ? QStringLiteral("Árvíztűrő tükörfúrógép Kft. Széchenyi István tér ")
                                                   : QStringLiteral("hosszu.nev-arvizturo@tukorfurogep-hatosag.example.hu/");
    QString v;
    while (v.size() < length)
        v += piece;
    // The cut may fall on a blank, which is then trimmed, so the result can be shorter than asked:
    // 10 characters of words give "Árvíztűrő", which has 9.
    return v.left(length).trimmed();
}

QList<report::data_row> widest_rows(const report::layout& l, wide_kind kind, int rows)
{
    QList<report::data_row> out;
    for (int r = 0; r < rows; ++r) {
        report::data_row row;
        int field = 0;
        for (const report::band& b : l.bands)
            for (const report::column& c : b.columns) {
                // Counted through all bands and started again for each row, so the mark at the
                // head of a text differs between columns and between rows: the second column of
                // the first row starts with "M2-0 ".
                ++field;
                if (b.style == report::band_style::memo) {
                    // A prepared text: lines as wide as the widest the run makes, and one wider.
                    row.insert(c.field, QStringList{wide_value(kind, 103), wide_value(kind, 150), wide_value(kind, 60)}.join(
                                            QStringLiteral("\r\n")));
                } else if (c.right) {
                    // The same number stands in every row, so finding it on the paper shows that
                    // it was printed whole at least once, not once per row.
                    row.insert(c.field, QStringLiteral("-99999.999999"));
                } else {
                    // Each value its own, so that every one can be found on the paper.
                    row.insert(c.field, QString(QStringLiteral("M%1-%2 ").arg(field).arg(r) + wide_value(kind, 120)));
                }
            }
        // Set after the columns: a group field that is also printed would otherwise keep a
        // different value in each row and split the rows into several groups.
        if (!l.group_field.isEmpty())
            row.insert(l.group_field, QStringLiteral("1"));
        out.append(row);
    }
    return out;
}

// The skip and the fatal checks return from this function only, so a caller with further steps
// goes on after them. The page images are written beside the PDF and are not removed here, which
// makes a temporary directory the right place for it.
void expect_sheets_fit(const report::document& doc, const QString& pdf)
{
    if (!have_program(QStringLiteral("pdftoppm")) || !have_program(QStringLiteral("pdftotext")) ||
        !have_program(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "pdftoppm, pdftotext and pdfinfo (poppler-utils) are not installed";
    const outcome written = report::write_pdf(doc, pdf);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    const QList<page_size> sizes = page_sizes(pdf);
    ASSERT_FALSE(sizes.isEmpty());
    ASSERT_EQ(run_program(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf, pdf}), 0);

    QStringList pages;
    for (int i = 0; i < sizes.size(); ++i) {
        pages.append(squeezed(printable_text(pdf, i + 1, sizes[i])));
        // pdftoppm numbers its files with as many figures as the last page needs.
        const QString number = QString::number(i + 1).rightJustified(int(QString::number(sizes.size()).size()), u'0');
        // The second page image of a twelve-page x.pdf is x.pdf-02.png, and that of a nine-page
        // one x.pdf-2.png.
        const QStringList dark = dark_outside(pdf + u'-' + number + QStringLiteral(".png"));
        EXPECT_TRUE(dark.isEmpty()) << pdf.toStdString() << " page " << i + 1 << ": dark outside the printable area at "
                                    << dark.join(u' ').toStdString();
    }
    // Joined without a separator, so that a value continued at the very top of the next page is
    // still found.
    const QString all = pages.join(QString());
    for (const report::sheet& s : doc.sheets) {
        for (const report::band& b : s.lay.bands) {
            // A group's head prints its first row; the rows are all of one group.
            const QList<report::data_row> printed =
                b.kind == report::band_kind::group_header ? s.rows.mid(0, 1) : s.rows;
            for (const report::column& c : b.columns)
                for (const report::data_row& r : printed) {
                    const QString v = squeezed(r.value(c.field).toString());
                    if (!v.isEmpty()) {
                        EXPECT_TRUE(all.contains(v)) << s.lay.name.toStdString() << ", " << c.caption.toStdString()
                                                     << ": not whole on the paper: " << v.toStdString();
                    }
                }
            // Only bands of this style are checked for their heads, and the first row read below
            // must exist.
            if (b.style != report::band_style::table_row || s.rows.isEmpty())
                continue;
            // Each page that shows a row of the table shows all its heads.
            const QString first = squeezed(s.rows.first().value(b.columns.first().field).toString());
            int shown = 0;
            for (int p = 0; p < pages.size(); ++p) {
                // A page counts as showing the table when it holds the first column's value of the
                // first row. An empty value would be found on every page, so it counts on none,
                // and the check after the loop then fails.
                if (first.isEmpty() || !pages[p].contains(first))
                    continue;
                ++shown;
                for (const report::column& c : b.columns)
                    EXPECT_TRUE(pages[p].contains(squeezed(c.caption)))
                        << s.lay.name.toStdString() << " page " << p + 1 << ": the head is missing: " << c.caption.toStdString();
            }
            EXPECT_GT(shown, 0) << s.lay.name.toStdString() << ": the table's first value is on no page";
        }
    }
}

}  // namespace qaltin::testing
