#include "maps/forms/maps_forms.h"

#include "maps/forms/eclr_scx.h"
#include "maps/forms/terkep.h"
#include "maps/forms/terkep2.h"
#include "maps/forms/terkep2_setup.h"
#include "maps/map_opener.h"
#include "shell/form_registry.h"

namespace qaltin::maps {

void register_forms()
{
    set_terkep2_opener(&open_terkep2_window);
    set_terkep_opener(&open_terkep_window);
    // Opened by name the map has no caller: it lives until its own close button.
    shell::form_registry::instance().add(QStringLiteral("terkep2"), [](QWidget*, const QVariantList&) {
        auto* window = new terkep2(nullptr, nullptr);
        window->show_in_area();
    });
    // The legend window by name: nothing hands it a level table, so its labels keep their names.
    shell::form_registry::instance().add(QStringLiteral("eclr_scx"),
                                         [](QWidget* parent, const QVariantList&) { eclr_scx(parent, nullptr); });
    // "LOAD" or "SETUP" (with a settings object as the second argument): the settings, or
    // no value.
    using runner = std::optional<mapsetup> (*)(QWidget*, const QString&, const mapsetup*);
    const std::pair<const char*, runner> dialogs[] = {{"terkep2_setup", &run_terkep2_setup},
                                                      {"terkep_setup", &run_terkep_setup}};
    for (const auto& [name, run] : dialogs)
        shell::form_registry::instance().add_call(
            QString::fromLatin1(name), [run](QWidget* parent, const QVariantList& args) {
                const QString muvelet = args.value(0).toString();
                const QVariant given = args.value(1);
                const mapsetup object = given.value<mapsetup>();
                const std::optional<mapsetup> answer =
                    run(parent, muvelet, given.canConvert<mapsetup>() ? &object : nullptr);
                return answer ? QVariant::fromValue(*answer) : QVariant();
            });
}

}  // namespace qaltin::maps
