#pragma once
// The forms that the main menu opens, by their names ("koordinatakonvertalo", "qev_partner",
// ...). Each area registers the openers of its forms at start (app/main.cpp calls the areas'
// register functions), so the shell reaches a form without depending on its area. A menu bar
// whose form has no opener yet is shown disabled. A form that answers something (a pick
// list's choice) is registered as a call, so that logic reaches it by name as well.

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QWidget;

namespace qaltin::shell {

// parent: the main window; args: the call arguments the menu passes (mode text, ids, ...).
using form_opener = std::function<void(QWidget* parent, const QVariantList& args)>;
// A form that answers a value when it closes.
using form_call = std::function<QVariant(QWidget* parent, const QVariantList& args)>;

class form_registry {
public:
    static form_registry& instance();

    void add(const QString& form_name, form_opener opener);
    void add_call(const QString& form_name, form_call call);
    bool has(const QString& form_name) const;
    // Opens the form; false when no opener is registered under that name.
    bool open(const QString& form_name, QWidget* parent, const QVariantList& args = {}) const;
    // Opens the form as a modal window: an opener whose form opens modeless for its other
    // callers (a list the postal wizard keeps beside itself) runs it modal while this asks.
    bool open_modal(const QString& form_name, QWidget* parent, const QVariantList& args = {}) const;
    // Inside an opener: whether its caller asked for a modal window.
    static bool modal_requested();
    // Opens the form and answers its answer; nullopt when no form is registered under that name.
    std::optional<QVariant> call(const QString& form_name, QWidget* parent, const QVariantList& args = {}) const;

private:
    std::optional<QVariant> invoke(const QString& form_name, QWidget* parent, const QVariantList& args, bool modal) const;

    QHash<QString, form_call> calls_;
};

}  // namespace qaltin::shell
