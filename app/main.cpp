// The program's entry point: the widget implementations of messages and printing are
// installed, the areas register the forms the menu opens, then the main program runs.
//
// The system's font configuration (some forty files of settings and the font caches, a
// third of the instructions up to the main window's first showing) is read on a thread of
// its own while the application connects to the display; the thread is done before the main
// program asks for its first font, so the toolkit finds the configuration loaded and reads
// only the font list. The reader looks up environment variables and parses numbers under the
// process's locale, so it runs only while neither changes: the locale is set first, as the
// toolkit sets it when the application is made (the toolkit's own setting then stores the
// same values again; where the characters' encoding is not UTF-8 it switches that alone, which
// the reader's thread does not see), and where the toolkit will take a desktop's start-up id
// out of the environment while the application is made, the toolkit reads the configuration
// itself, as it did before. Where it draws no fonts through fontconfig there is nothing to
// call and the thread ends at once.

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

#include <clocale>
#include <cstdlib>

#include <dlfcn.h>

#include <thread>

namespace {

// Loads fontconfig's default configuration as the toolkit's font database does on its first
// use (FcInit does nothing once it is loaded), through the library the toolkit has loaded
// already, looked up by name, so that the program needs no build dependency of its own on it.
// No thread (an empty one) where the toolkit will change the environment meanwhile.
std::thread read_font_configuration()
{
    std::setlocale(LC_ALL, "");
    if (std::getenv("DESKTOP_STARTUP_ID"))
        return {};
    return std::thread([] {
        using fc_init = int (*)();
        if (const auto init = reinterpret_cast<fc_init>(::dlsym(RTLD_DEFAULT, "FcInit")))
            init();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    qaltin::platform::keep_freed_memory();
    qaltin::ui::prefer_hungarian_system_locale();
    std::thread fonts = read_font_configuration();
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
    // Two readers of the same configuration at once would each read it whole.
    if (fonts.joinable())
        fonts.join();
    return qaltin::shell::qelmo();
}
