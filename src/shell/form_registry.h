#pragma once
// The forms that the main menu opens, by their names ("koordinatakonvertalo", "qev_partner",
// ...). Each area registers the openers of its forms at start (app/main.cpp calls the areas'
// register functions), so the shell reaches a form without depending on its area. A menu bar
// whose form has no opener yet is shown disabled.

#include <QHash>
#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;

namespace qaltin::shell {

// parent: the main window; args: the call arguments the menu passes (mode text, ids, ...).
using form_opener = std::function<void(QWidget* parent, const QVariantList& args)>;

class form_registry {
public:
    static form_registry& instance();

    void add(const QString& form_name, form_opener opener);
    bool has(const QString& form_name) const;
    // Opens the form; false when no opener is registered under that name.
    bool open(const QString& form_name, QWidget* parent, const QVariantList& args = {}) const;

private:
    QHash<QString, form_opener> openers_;
};

}  // namespace qaltin::shell
