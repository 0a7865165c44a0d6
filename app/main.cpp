// The program's entry point: the widget implementations of messages and printing are
// installed, the areas register the forms the menu opens, then the main program runs.
//
// The fonts are read on a thread of their own while the application is made and its widget
// pieces are installed: fontconfig's configuration (some forty files of settings and the font
// caches, a third of the instructions up to the main window's first showing) while the
// application connects to the display, then the toolkit's list of the fonts; the thread is done
// before the main program asks for its first font. The configuration's reader looks up
// environment variables and parses numbers under the process's locale, so it runs only while
// neither changes: the locale is set first, as the toolkit sets it when the application is made
// (the toolkit's own setting then stores the same values again; where the characters' encoding
// is not UTF-8 it switches that category alone, on which the reader's parsing of its settings,
// numbers and names in ASCII does not depend), and where the toolkit will take a desktop's
// start-up id out of the environment while the application is made, the toolkit reads the
// fonts itself, as it did before. Where it draws no fonts through fontconfig there is nothing
// to call for the configuration.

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
#include <QFontDatabase>

#include <clocale>
#include <cstdlib>

#include <dlfcn.h>

#include <latch>
#include <thread>

namespace {

// Reads the fonts' configuration on a thread of its own: fontconfig's default configuration
// (FcInit, as the toolkit's font database calls it at its first use, and a call that does
// nothing once it is loaded) while the application is made, through the library the toolkit
// has loaded already, looked up by name, so that the program needs no build dependency of its
// own on it; then, once the application is there, the toolkit's list of the fonts (its font
// database, whose every use waits for its lock). No thread where the toolkit will change the
// environment while the application is made.
class font_reader {
public:
    font_reader()
    {
        std::setlocale(LC_ALL, "");
        if (std::getenv("DESKTOP_STARTUP_ID"))
            return;
        thread_ = std::thread([this] {
            using fc_init = int (*)();
            if (const auto init = reinterpret_cast<fc_init>(::dlsym(RTLD_DEFAULT, "FcInit")))
                init();
            released_.wait();
            if (application_ready_)
                (void)QFontDatabase::families();
        });
    }
    font_reader(const font_reader&) = delete;
    font_reader& operator=(const font_reader&) = delete;
    ~font_reader() { done(); }

    void application_made()
    {
        application_ready_ = true;
        release();
    }
    // Before the main program changes the locale and asks for its first font; without an
    // application (its making failed) the thread only ends.
    void done()
    {
        release();
        if (thread_.joinable())
            thread_.join();
    }

private:
    void release()
    {
        if (!released_once_) {
            released_once_ = true;
            released_.count_down();
        }
    }

    std::latch released_{1};
    bool released_once_ = false;
    bool application_ready_ = false;  // written before the release, read after it
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv)
{
    qaltin::platform::keep_freed_memory();
    qaltin::ui::prefer_hungarian_system_locale();
    font_reader fonts;
    QApplication app(argc, argv);
    fonts.application_made();
    QApplication::setApplicationName(QStringLiteral("Qaltin"));
    qaltin::ui::install_widget_interaction();
    qaltin::geodesy::register_forms();
    qaltin::maps::register_forms();
    qaltin::station::register_forms();
    qaltin::postal::register_forms();
    qaltin::ident::register_forms();
    qaltin::oldreg::register_forms();
    qaltin::siblings::register_forms();
    fonts.done();
    return qaltin::shell::qelmo();
}
