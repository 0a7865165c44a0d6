#include "shell/forms/wizard_startinfo.h"

#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace qaltin::shell {

wizard_startinfo::wizard_startinfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("w_info_start_qavwizard"));
    setWindowTitle(QStringLiteral("Tájékoztatás, QAV Varázsló indítás"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* info = new QTextBrowser(this);
    info->setObjectName(QStringLiteral("ole_rtf_info"));
    info->setHtml(QStringLiteral(
        "<p><b>QAV Varázsló</b></p>"
        "<p>A postai szolgáltatók (QAV felhasználók) a Varázsló ablakban egy helyen látják, hogy a "
        "postai nyilvántartás egyes adatköreiben hány adat szerepel, és onnan közvetlenül megnyithatják "
        "a hozzájuk tartozó listákat.</p>"
        "<p>A Varázsló később a <i>Postai adatok / Varázsló bekapcsolása</i> menüponttal bármikor "
        "bekapcsolható.</p>"));
    info->setMinimumSize(420, 180);

    auto make_button = [this](const char* name, const QString& text, int answer) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setMinimumHeight(48);
        connect(b, &QPushButton::clicked, this, [this, answer] {
            win_return_ = answer;
            accept();
        });
        return b;
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(make_button("pb_wizard_off",
                                  QStringLiteral("Nem vagyok QAV felhasználó , vagy nem kérem a QAV Varázsló ablak megjelenítését"), -1));
    layout->addWidget(make_button("pb_wizard_on",
                                  QStringLiteral("QAV felhasználó vagyok és kérem a QAV Varázsló ablak megjelenítését"), 1));
}

void wizard_startinfo::reject()
{
    // Only the two buttons close the question.
}

namespace {

// Shows the question once the window it stands over is on the screen: at once when that
// window is already exposed, is not shown or has no window of the system yet; else at its
// first exposure, or after a moment should that never come (a window shown minimised).
// `waiting` ends when it shows.
class show_over_exposed : public QObject {
public:
    show_over_exposed(QDialog* question, QWidget* under, QEventLoop* waiting)
        : QObject(question), question_(question), waiting_(waiting)
    {
        QWindow* w = under ? under->windowHandle() : nullptr;
        if (!w || !under->isVisible() || w->isExposed()) {
            show_question();
            return;
        }
        w->installEventFilter(this);
        QTimer::singleShot(exposure_wait_ms, this, &show_over_exposed::show_question);
    }

    bool shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // After the exposure's own painting, not within it.
            QMetaObject::invokeMethod(this, &show_over_exposed::show_question, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr int exposure_wait_ms = 500;

    void show_question()
    {
        if (shown_)
            return;
        shown_ = true;
        // Answered already (a button pressed by another program's hand before it showed),
        // the question stays hidden.
        if (question_->result() == 0)
            question_->show();
        waiting_->quit();
    }

    QDialog* question_;
    QEventLoop* waiting_;
    bool shown_ = false;
};

}  // namespace

int qav_wizard_startinfo(QWidget* parent)
{
    // The question is modal as exec() would make it, but shows itself only once the main
    // window is on the screen: the window the user started comes first, and the question (its
    // text laid out in its fonts) over it. Until then the main window takes no input either.
    wizard_startinfo dlg(parent);
    QEventLoop waiting;
    QEventLoop answering;
    QObject::connect(&dlg, &QDialog::finished, &waiting, &QEventLoop::quit);
    QObject::connect(&dlg, &QDialog::finished, &answering, &QEventLoop::quit);
    if (!(new show_over_exposed(&dlg, parent, &waiting))->shown())
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (dlg.result() == 0)
        answering.exec(QEventLoop::DialogExec);
    return dlg.win_return();
}

}  // namespace qaltin::shell
