#include "shell/form_registry.h"

namespace qaltin::shell {

form_registry& form_registry::instance()
{
    static form_registry r;
    return r;
}

void form_registry::add(const QString& form_name, form_opener opener)
{
    calls_.insert(form_name, [opener = std::move(opener)](QWidget* parent, const QVariantList& args) {
        opener(parent, args);
        return QVariant();
    });
}

void form_registry::add_call(const QString& form_name, form_call call)
{
    calls_.insert(form_name, std::move(call));
}

bool form_registry::has(const QString& form_name) const
{
    return calls_.contains(form_name);
}

bool form_registry::open(const QString& form_name, QWidget* parent, const QVariantList& args) const
{
    return call(form_name, parent, args).has_value();
}

std::optional<QVariant> form_registry::call(const QString& form_name, QWidget* parent, const QVariantList& args) const
{
    const auto it = calls_.constFind(form_name);
    if (it == calls_.constEnd())
        return std::nullopt;
    return it.value()(parent, args);
}

}  // namespace qaltin::shell
