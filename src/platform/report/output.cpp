#include "platform/report/output.h"

#include <utility>

namespace qaltin::report {

namespace {

output_handler& current()
{
    static output_handler h;
    return h;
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

}  // namespace qaltin::report
