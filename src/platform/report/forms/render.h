#pragma once
// Drawing a document of datasheet layouts with QPainter on A4 pages, and its three outputs:
// a PDF file, a printer, the print preview. All sheets of a document are one job: every
// sheet starts on a new page and the page numbers run on from sheet to sheet.

#include "platform/report/layout.h"
#include "platform/result.h"

#include <QString>

class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace qaltin::report {

// Draws the document on the painter, whose device is the paged device (already begun,
// A4, margins set); answers the number of pages drawn.
int render_document(const document& doc, QPainter& painter, QPagedPaintDevice& device);

// Writes the document into a PDF file (A4, 300 dpi).
outcome write_pdf(const document& doc, const QString& path);
// Prints the document on the named printer (empty: the system's default printer); fails
// with a Hungarian text when that printer cannot be used.
outcome print_document(const document& doc, const QString& printer_name);
// Shows the document in the print preview, from which the user may also print it.
void preview_document(const document& doc, QWidget* parent = nullptr);

// The name of the system's default printer, empty when there is none.
QString default_printer_name();
// True when the name is one the system knows.
bool printer_exists(const QString& name);

}  // namespace qaltin::report
