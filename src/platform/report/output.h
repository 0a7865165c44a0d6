#pragma once
// Where a finished document goes: the print preview, a printer or a PDF file. Logic that
// builds documents hands them here; the drawing (platform/report/forms/render.h) is the
// widget library's, which the program installs at start with the other widget parts.
// A value that the drawing had to shorten (a table with more columns than the page can hold
// at the smallest type) is never lost silently: the drawing notes it here, and the run that
// printed tells the user which sheets and values they were (shortened_message).

#include "platform/report/layout.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qaltin::report {

enum class output_kind { preview, printer, pdf };

// target: the printer's name (empty: the default printer) or the PDF file's path.
using output_handler = std::function<outcome(const document& doc, output_kind kind, const QString& target)>;

// nullptr: no output; output() then fails with a Hungarian text. Answers the handler it
// replaces, so that a caller that borrows the output can put it back.
output_handler set_output_handler(output_handler handler);
outcome output(const document& doc, output_kind kind, const QString& target = QString());

// The document into the PDF file `path`. A file there already is replaced only after the
// question ("Nem" preselected), unless it is `confirmed` (the name the user has just chosen
// in a dialog that asked); the closing message names the file. "Nem" writes nothing and
// leaves the status saying so: `written` then stays false, as after a failure.
struct pdf_output {
    outcome done;
    bool written = false;
};
pdf_output output_pdf(const document& doc, const QString& path, const QString& confirmed = QString());

// While it lives, it keeps the values that drawings report as shortened ("sheet, page.
// oldal, caption: text"), each once; the innermost one living gets them.
class shortened_values {
public:
    shortened_values();
    ~shortened_values();
    shortened_values(const shortened_values&) = delete;
    shortened_values& operator=(const shortened_values&) = delete;
    const QStringList& values() const { return values_; }

private:
    friend void note_shortened(const QStringList& values);
    QStringList values_;
    shortened_values* outer_;
};

// Called by the drawing with the values of the pages it drew that did not fit their cells.
void note_shortened(const QStringList& values);
// The message that ends a run whose sheets had shortened values, naming them.
QString shortened_message(const QStringList& values);

}  // namespace qaltin::report
