/*
 * Sends a finished document to the one installed handler and hands its outcome back; for PDF files
 * the replace question comes before that and the closing message after. Shortened values travel
 * the other way, from the drawing into the innermost living collector. The handler and the
 * collector pointer are statics shared by the whole process.
 */
#include "platform/report/output.h"

#include "platform/written_files.h"

#include <utility>

namespace qaltin::report {

namespace {

output_handler& current()
{
    static output_handler h;
    return h;
}

shortened_values*& innermost()
{
    static shortened_values* c = nullptr;
    return c;
}

}  // namespace

output_handler set_output_handler(output_handler handler)
{
    return std::exchange(current(), std::move(handler));
}

outcome output(const document& doc, output_kind kind, const QString& target)
{
    if (const output_handler& h = current())
        return h(doc, kind, target);
    return outcome::failure(QStringLiteral("Ebben a futásban nincs nyomtatás."));
}

pdf_output output_pdf(const document& doc, const QString& path, const QString& confirmed)
{
    const QString what = QStringLiteral("A PDF állomány");
    pdf_output out;
    // A refusal returns the default pdf_output, whose done counts as success, so only written
    // tells whether the file was made.
    if (!ui::may_replace({path}, confirmed)) {
        ui::tell_not_written(what);
        return out;
    }
    out.done = output(doc, output_kind::pdf, path);
    out.written = bool(out.done);
    if (out.written)
        ui::tell_written(what, {path});
    return out;
}

// The previous collector is remembered here and restored by the destructor, so nested collectors
// must end in reverse order of creation.
shortened_values::shortened_values() : outer_(std::exchange(innermost(), this)) {}

shortened_values::~shortened_values()
{
    innermost() = outer_;
}

void note_shortened(const QStringList& values)
{
    shortened_values* c = innermost();
    if (!c)
        return;
    for (const QString& v : values)
        if (!c->values_.contains(v))
            c->values_.append(v);
}

QString shortened_message(const QStringList& values)
{
    return QStringLiteral("A nyomtatvány néhány táblázata a legkisebb betűmérettel sem fért el a lap szélességében, "
                          "ezért ezek az értékek rövidítve kerültek a lapra:\r\n") +
           values.join(QStringLiteral("\r\n"));
}

}  // namespace qaltin::report
