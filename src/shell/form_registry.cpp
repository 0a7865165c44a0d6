#include "shell/form_registry.h"

namespace qaltin::shell {

form_registry& form_registry::instance()
{
    static form_registry r;
    return r;
}

void form_registry::add(const QString& form_name, form_opener opener)
{
    openers_.insert(form_name, std::move(opener));
}

bool form_registry::has(const QString& form_name) const
{
    return openers_.contains(form_name);
}

bool form_registry::open(const QString& form_name, QWidget* parent, const QVariantList& args) const
{
    const auto it = openers_.constFind(form_name);
    if (it == openers_.constEnd())
        return false;
    it.value()(parent, args);
    return true;
}

}  // namespace qaltin::shell
