#pragma once
// Where a finished document goes: the print preview, a printer or a PDF file. Logic that
// builds documents hands them here; the drawing (platform/report/forms/render.h) is the
// widget library's, which the program installs at start with the other widget parts.

#include "platform/report/layout.h"
#include "platform/result.h"

#include <QString>

#include <functional>

namespace qaltin::report {

enum class output_kind { preview, printer, pdf };

// target: the printer's name (empty: the default printer) or the PDF file's path.
using output_handler = std::function<outcome(const document& doc, output_kind kind, const QString& target)>;

// nullptr: no output; output() then fails with a Hungarian text. Answers the handler it
// replaces, so that a caller that borrows the output can put it back.
output_handler set_output_handler(output_handler handler);
outcome output(const document& doc, output_kind kind, const QString& target = QString());

}  // namespace qaltin::report
