#include "shell/forms/startup.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/forms/main_menu.h"
#include "shell/forms/main_window.h"
#include "shell/menu_table.h"
#include "shell/qev_database.h"
#include "shell/qub_database.h"
#include "shell/startup_tables.h"
#include "shell/windbcuse.h"
#include "shell/forms/wizard_startinfo.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"
#include "platform/message.h"
#include "platform/ui/program_locale.h"

#include <QApplication>
#include <QDir>

namespace qaltin::shell {

running_program::~running_program()
{
    window.reset();
    context.reset();
}

std::unique_ptr<running_program> start_qelmo(const QString& start_dir)
{
    auto run = std::make_unique<running_program>();

    // 1. A clean state.
    db::alias_registry::instance().close_all();
    db::database::close_all();

    // 2. Runtime options: numbers with a point and no group separators (dates are formatted
    // by the program's own year.month.day helpers); Qt's own dialogs stay Hungarian.
    ui::use_program_number_locale();

    run->context = std::make_unique<app_context>();
    app_context& ctx = *run->context;
    run->window = std::make_unique<main_window>(&ctx);
    main_window& win = *run->window;

    // 3. At most 1900 by 980.
    win.limit_size();

    // 4. The public path variables exist from now on.
    ctx.paths = public_paths{};
    ctx.paths->start_dir = start_dir.isEmpty() ? QDir::currentPath() : QDir(start_dir).absolutePath();

    // 5. The database registry starts empty.
    owindbcuse().reset();

    // 6. The environment with the default setup.
    radiokornyezet& env = ctx.radioenv;
    env.start_dir = ctx.paths->start_dir;
    const QString loaded = env.inic_load();
    if (loaded == u"ErrorInOpen") {
        ui::message(QStringLiteral("A környezeti beállításokat tartalmazó tábla (radioini) nem nyitható meg, "
                                   "ezért a program az alapbeállításokkal indul.\r\n%1\r\n"
                                   "A beállítások mentése ebben a futásban nem lehetséges; a meglévő fájl nem változik.")
                        .arg(env.last_open_error()),
                    ui::msg_warning, QStringLiteral("Probléma"));
    }

    // 7.–8. Maker and versions.
    env.pr_ceg_nev = maker_name;
    env.pr_ceg_varos = maker_town;
    env.pr_ceg_uhsz = maker_street;
    env.prog_verzioszam = QStringLiteral("6.2.8");
    env.dbc_verzioszam_qev = qev_program_version;
    env.qub_dbc_verzioszam = qub_program_version;
    env.qav_dbc_verzioszam = qav_program_version;

    // 9.–10. Directories into the path variables; the running user with every right.
    env.set_publicenv();
    ctx.cur_user.jog = 63;

    // 11. Directories and work tables.
    kezd(*ctx.paths);

    // 12.–13.
    ctx.megszakitas = 0;
    env.prog_caption = QStringLiteral("Qaltin program");
    win.setWindowTitle(main_window::caption_for(env.prog_caption, env.prog_verzioszam, env.setupname));

    // 15.–17. Menu and splash (the splash re-centres itself on every resize).
    build_main_menu(&win);
    win.show_as_left();

    // 18. The postal wizard.
    if (env.qav_wizard_onoff == 0) {
        env.qav_wizard_onoff = qav_wizard_startinfo(&win);
        if (outcome saved = env.save_qav_wizard_onoff(); !saved)
            ui::message(saved.error(), ui::msg_warning, QStringLiteral("Hiba"));
    }
    if (env.qav_wizard_onoff > 0 && !qav_wizard_window_exists())
        form_registry::instance().open(QStringLiteral("qav_wizard"), &win);
    return run;
}

int qelmo()
{
    auto run = start_qelmo();
    const int status = QApplication::exec();
    return status;
}

}  // namespace qaltin::shell
