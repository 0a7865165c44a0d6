// The program's entry point: the widget implementations of messages and printing are
// installed, the areas register the forms the menu opens, then the main program runs.

#include "geodesy/forms/geodesy_forms.h"
#include "ident/forms/ident_forms.h"
#include "maps/forms/maps_forms.h"
#include "oldreg/forms/oldreg_forms.h"
#include "platform/memory.h"
#include "platform/ui/program_locale.h"
#include "platform/ui/widget_interaction.h"
#include "postal/forms/postal_forms.h"
#include "shell/forms/startup.h"
#include "siblings/forms/siblings_forms.h"
#include "station/forms/station_forms.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qaltin::platform::keep_freed_memory();
    qaltin::ui::prefer_hungarian_system_locale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qaltin"));
    qaltin::ui::install_widget_interaction();
    qaltin::geodesy::register_forms();
    qaltin::maps::register_forms();
    qaltin::station::register_forms();
    qaltin::postal::register_forms();
    qaltin::ident::register_forms();
    qaltin::oldreg::register_forms();
    qaltin::siblings::register_forms();
    return qaltin::shell::qelmo();
}
