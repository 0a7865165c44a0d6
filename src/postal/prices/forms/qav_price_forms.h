#pragma once
// What the price windows share: the read-only provider box above a list, and the one place
// where the price windows are registered with the form registry.

#include "shell/app_context.h"
#include "shell/environment.h"

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace qaltin::postal {

// Puts "Szolgáltató cégnév:" with the provider's name in a read-only box above the window's
// other rows.
void qav_provider_row(QDialog* window, const QString& cegnev);

// Runs a provider's price list modal: `prepare` tells what keeps it from opening and answers
// the provider's name, which the window shows.
template <class Window>
void qav_price_list_run(int cegid, QWidget* parent, std::optional<QString> (*prepare)(const shell::radiokornyezet&, int))
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    const auto cegnev = prepare(env, cegid);
    if (!cegnev)
        return;
    Window w(cegid, *cegnev, parent);
    if (!w.kileptetes())
        w.exec();
}

void register_price_forms();

}  // namespace qaltin::postal
