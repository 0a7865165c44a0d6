#include "platform/report/output.h"

namespace qaltin::report {

namespace {

output_handler& current()
{
    static output_handler h;
    return h;
}

}  // namespace

void set_output_handler(output_handler handler)
{
    current() = std::move(handler);
}

outcome output(const document& doc, output_kind kind, const QString& target)
{
    if (const output_handler& h = current())
        return h(doc, kind, target);
    return outcome::failure(QStringLiteral("Ebben a futásban nincs nyomtatás."));
}

}  // namespace qaltin::report
