#pragma once
// The application-wide objects of a run: the running environment `radioenv`, the running
// user `cur_user`, the public directory variables and the interrupt flag `megszakitas`.
// The main program creates one; a form that finds none runs alone and loads its own
// environment.

#include "shell/environment.h"
#include "shell/user.h"

#include <QString>

#include <optional>

namespace qaltin::shell {

inline const QString str_crlf = QStringLiteral("\r\n");

struct public_paths {
    QString path_workdir, path_refdir, path_mapdir, path_mappicdir, path_dtmdir, path_mehdir, path_rszdir,
        path_urhdir, path_mikrodir, path_musordir, path_isatdir, path_koordir, path_meresdir;
    QString start_dir;
    // Absolute path of one of the variables above.
    QString resolve(const QString& value) const { return resolve_dir(start_dir, value); }
};

class app_context {
public:
    app_context();
    ~app_context();
    app_context(const app_context&) = delete;
    app_context& operator=(const app_context&) = delete;

    // The running context, or nullptr when no main program runs.
    static app_context* current();

    radiokornyezet radioenv;
    dolgozo cur_user;
    std::optional<public_paths> paths;  // exists once the start-up has declared them
    int megszakitas = 0;
    // While a view (the data read from a postal XML file) has pointed the running
    // environment's postal data elsewhere, the setup's own environment as it was before: the
    // settings form edits and stores its directories, never the view's.
    std::optional<radiokornyezet> own_setup;
};

// What a form needs when it loads: a copy of the running environment and user, or, when
// the form runs alone, the default setup and every right.
void load_form_environment(radiokornyezet& env, dolgozo& worker);

}  // namespace qaltin::shell
