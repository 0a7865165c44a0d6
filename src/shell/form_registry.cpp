#include "shell/form_registry.h"

#include <utility>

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

namespace {

// Whether the opener running now was asked for a modal window; every call sets it for its own
// opener, so that a form opened from inside another is asked afresh.
bool modal_asked = false;

class modal_scope {
public:
    explicit modal_scope(bool modal) : outer_(std::exchange(modal_asked, modal)) {}
    ~modal_scope() { modal_asked = outer_; }
    modal_scope(const modal_scope&) = delete;
    modal_scope& operator=(const modal_scope&) = delete;

private:
    bool outer_;
};

}  // namespace

bool form_registry::open_modal(const QString& form_name, QWidget* parent, const QVariantList& args) const
{
    return invoke(form_name, parent, args, true).has_value();
}

bool form_registry::modal_requested()
{
    return modal_asked;
}

std::optional<QVariant> form_registry::call(const QString& form_name, QWidget* parent, const QVariantList& args) const
{
    return invoke(form_name, parent, args, false);
}

std::optional<QVariant> form_registry::invoke(const QString& form_name, QWidget* parent, const QVariantList& args,
                                              bool modal) const
{
    const auto it = calls_.constFind(form_name);
    if (it == calls_.constEnd())
        return std::nullopt;
    // A copy: an opener may register forms while it runs.
    const form_call opener = it.value();
    const modal_scope scope(modal);
    return opener(parent, args);
}

}  // namespace qaltin::shell
