// A generic Qt plugin for the start benchmark: loaded into a program by Qt itself
// (QT_QPA_GENERIC_PLUGINS=qaltinshown), it writes one line to standard output when the
// program's first main window is exposed on the screen.

#include <QApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QWindow>

#include <unistd.h>

namespace {

class shown_watch : public QObject {
public:
    explicit shown_watch(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Expose) {
            auto* w = qobject_cast<QWindow*>(watched);
            if (w && w->isExposed())
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (qobject_cast<QMainWindow*>(top) && top->windowHandle() == w) {
                        done_ = true;
                        static const char line[] = "main window shown\n";
                        [[maybe_unused]] const auto n = ::write(1, line, sizeof line - 1);
                    }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

}  // namespace

class shown_plugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "shown_plugin.json")
public:
    QObject* create(const QString& name, const QString&) override
    {
        if (name.compare(QLatin1String("qaltinshown"), Qt::CaseInsensitive) != 0)
            return nullptr;
        auto* watch = new shown_watch(nullptr);  // Qt deletes what a generic plugin creates
        qApp->installEventFilter(watch);
        return watch;
    }
};

#include "shown_plugin.moc"
