/*
 * Links the running jobs' watches in a chain: the constructor puts the new watch in front of the
 * one before it and the destructor puts that one back, so watches must end in the reverse order of
 * their start. A yes to the question reaches the front watch only.
 */
#include "shell/interrupt.h"

#include "shell/app_context.h"

namespace qaltin::shell {

namespace {

interrupt_watch* g_innermost = nullptr;

}  // namespace

interrupt_watch::interrupt_watch(asking when) : outer_(g_innermost)
{
    g_innermost = this;
    if (when == asking::at_once)
        keys_ = ui::current_interaction().watch_keys(&esc_repvez);
    else
        keys_ = ui::current_interaction().watch_keys([this] { pressed_ = true; });
    if (app_context* ctx = app_context::current())
        ctx->megszakitas = 0;
}

interrupt_watch::~interrupt_watch()
{
    keys_.reset();
    g_innermost = outer_;
}

bool interrupt_watch::interrupted()
{
    ui::current_interaction().poll();
    return flag_ != 0;
}

bool interrupt_watch::key_pressed()
{
    ui::current_interaction().poll();
    return pressed_;
}

// Call this on the innermost watch: a yes goes to that one, and an enclosing watch would answer
// from its own flag.
bool interrupt_watch::ask()
{
    pressed_ = false;
    esc_repvez();
    return flag_ != 0;
}

void esc_repvez()
{
    const int answer = ui::message(QStringLiteral("Billentyű leütés történt.\r\nMegszakítsam a folyamatban lévő műveletet?"),
                                   ui::msg_question, QStringLiteral("Megerősítés"));
    if (answer != ui::id_yes) {
        ui::status(QStringLiteral("Teszem a dolgom tovább!"), 2000);
        return;
    }
    // With no watch running, a yes still sets `megszakitas`.
    if (g_innermost)
        g_innermost->flag_ = 1;
    if (app_context* ctx = app_context::current())
        ctx->megszakitas = 1;
}

void dosesc_repvez()
{
    esc_repvez();
}

}  // namespace qaltin::shell
