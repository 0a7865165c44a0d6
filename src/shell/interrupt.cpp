#include "shell/interrupt.h"

#include "shell/app_context.h"

#include "platform/ui/message.h"

#include <QApplication>
#include <QKeyEvent>

namespace qaltin::shell {

namespace {

interrupt_watch* g_innermost = nullptr;
bool g_asking = false;

bool is_modifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

}  // namespace

// Takes every key press of the application while a job runs.
class interrupt_key_filter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !g_innermost || g_asking)
            return false;
        // A dialog opened on top of the job (its question included) keeps its keys.
        if (QApplication::activeModalWidget() != g_innermost->modal_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (is_modifier(key->key()))
            return false;
        esc_repvez();
        return true;
    }
};

namespace {

interrupt_key_filter* filter()
{
    static interrupt_key_filter* f = [] {
        auto* k = new interrupt_key_filter;
        k->setParent(qApp);
        qApp->installEventFilter(k);
        return k;
    }();
    return f;
}

}  // namespace

interrupt_watch::interrupt_watch() : outer_(g_innermost), modal_(QApplication::activeModalWidget())
{
    filter();
    g_innermost = this;
    if (app_context* ctx = app_context::current())
        ctx->megszakitas = 0;
}

interrupt_watch::~interrupt_watch()
{
    g_innermost = outer_;
}

bool interrupt_watch::interrupted()
{
    QCoreApplication::processEvents();
    return flag_ != 0;
}

void esc_repvez()
{
    // No key re-enters the handler while it asks.
    g_asking = true;
    const int answer = ui::message(QStringLiteral("Billentyű leütés történt.\r\nMegszakítsam a folyamatban lévő műveletet?"),
                                   ui::msg_question, QStringLiteral("Megerősítés"));
    g_asking = false;
    if (answer != ui::id_yes) {
        ui::status(QStringLiteral("Teszem a dolgom tovább!"), 2000);
        return;
    }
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
