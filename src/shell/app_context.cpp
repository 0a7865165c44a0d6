/*
 * Keeps track of the running context and fills a form's environment and user from it, or from
 * defaults when there is none.
 */
#include "shell/app_context.h"

#include "shell/qev_database.h"
#include "shell/qub_database.h"

namespace qaltin::shell {

namespace {
app_context* g_current = nullptr;
}

app_context::app_context()
{
    // The first living context wins; a later one is not registered, and its destructor leaves the
    // pointer alone.
    if (!g_current)
        g_current = this;
}

app_context::~app_context()
{
    if (g_current == this)
        g_current = nullptr;
}

app_context* app_context::current()
{
    return g_current;
}

void load_form_environment(radiokornyezet& env, dolgozo& worker)
{
    if (app_context* ctx = app_context::current()) {
        env.read_from_mem(&ctx->radioenv);
        worker.read_from_mem(ctx->cur_user);
    } else {
        env.inic_load();
        // A form running alone stamps the versions the program expects, as the start-up does.
        env.dbc_verzioszam_qev = qev_program_version;
        env.qub_dbc_verzioszam = qub_program_version;
        env.qav_dbc_verzioszam = qav_program_version;
        worker.jog = 63;
    }
}

}  // namespace qaltin::shell
