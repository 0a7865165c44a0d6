#pragma once
// Drawing a document of datasheet layouts with QPainter on A4 pages, and its three outputs:
// a PDF file, a printer, the print preview. All sheets of a document are one job: every
// sheet starts on a new page and the page numbers run on from sheet to sheet.
// The pages are laid out once, in units of 300 dots per inch with fonts sized in those
// units, whatever the device: the preview, the PDF and the printer get the same lines at the
// same places, each scaled to its own resolution and clipped at the paper.
// Texts wrap at blanks; a word wider than its cell breaks inside, after "@", ".", "/" or "-"
// where it can, so no value leaves its cell or the page. Table columns take the width their
// values and heads need and narrow down to their column head's longest word (numbers keep
// their whole width); a table too wide upright turns the page, then its type gets smaller.
// Only a table with more columns than the page can hold at the smallest type shortens
// values: the sheet says so above the table, and the values are reported, never cut
// silently.

#include "platform/report/layout.h"
#include "platform/result.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPaintDevice;
class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace qaltin::report {

struct render_result {
    int pages = 0;
    // The cells whose text had to be shortened: "layout, page. oldal, caption: text".
    QStringList unfit;
};

// The orientation the first sheet of the document is drawn in; the device is set to it
// before painting begins.
QPageLayout::Orientation first_orientation(const document& doc, const QPaintDevice& device);

// Draws the document on the painter, whose device is the paged device (already begun,
// A4, margins set, in the first sheet's orientation); later sheets turn the page as they
// need.
render_result render_document(const document& doc, QPainter& painter, QPagedPaintDevice& device);

// The pages as the preview shows them: whole sheets of paper at the resolution, white,
// each in its own orientation.
QList<QImage> page_images(const document& doc, int dpi, render_result* drawn = nullptr);

// When set, writing and printing fail over a cell whose text had to be shortened (the
// tests set it); otherwise such a document is printed and the values are noted for the run
// to tell (report::note_shortened).
void refuse_unfit_cells(bool refuse);

// Writes the document into a PDF file (A4, 300 dpi).
outcome write_pdf(const document& doc, const QString& path);
// Prints the document on the named printer (empty: the system's default printer); fails
// with a Hungarian text when that printer cannot be used.
outcome print_document(const document& doc, const QString& printer_name);
// Shows the document in the print preview, from which the user may also print it; fails as
// write_pdf does when its pages had a cell that did not fit.
outcome preview_document(const document& doc, QWidget* parent = nullptr);

// The name of the system's default printer, empty when there is none.
QString default_printer_name();
// True when the name is one the system knows.
bool printer_exists(const QString& name);

}  // namespace qaltin::report
