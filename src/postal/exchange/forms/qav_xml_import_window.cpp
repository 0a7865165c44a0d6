/*
 * Reads a postal XML file chosen by the user and shows the course of the run in a text pane. The
 * name comes from the box or the file dialog and is put into shape on the way; `qav_xml_import`
 * then does the import. Its `progress` callback brings messages back into the pane while the run
 * is still going on. `running_` marks the run, so that neither a second click nor a focus change
 * interferes, and afterwards the window may close itself, depending on the import's answer.
 */
#include "postal/exchange/forms/qav_xml_import_window.h"

#include "postal/base/forms/qav_form_buttons.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/ui/file_dialog.h"
#include "platform/ui/form_host.h"

#include <QComboBox>
#include <QDir>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

qav_xml_import_window::qav_xml_import_window(QWidget* parent, const QVariantList& args) : QWidget(parent)
{
    setObjectName(QStringLiteral("f_qav_xml_import"));
    setWindowTitle(qav_xml_import_caption);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    import_ = std::make_unique<qav_xml_import>(env);
    // The callback writes into `infomess_`, which is created further down, so the import must not
    // report anything before the constructor has finished.
    import_->progress = [this](const QString& text) { add_line(text); };
    // Without an argument `whivas_uzemmod_` keeps its initial value; further arguments are not
    // looked at.
    if (!args.isEmpty())
        whivas_uzemmod_ = args.at(0).toString();

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    file_label_ = new QLabel(QStringLiteral(" XML fájl könyvtára és neve : "), this);
    file_label_->setObjectName(QStringLiteral("lb_xmlfile"));
    file_label_->setAutoFillBackground(true);
    file_label_->setCursor(Qt::PointingHandCursor);
    file_label_->installEventFilter(this);
    file_box_ = new QLineEdit(this);
    file_box_->setObjectName(QStringLiteral("tb_xmlfile"));
    file_box_->setMaxLength(240);
    file_box_->setStatusTip(QStringLiteral("Beolvasandó, QUVA által megadott struktúrájú postai XML file neve."));
    file_box_->setToolTip(QStringLiteral("Feldolgozásra kijelölt XML file neve"));
    file_box_->setMinimumWidth(560);
    // Shown with the platform's own separators, so on Windows "C:/tmp/a.xml" appears as
    // "C:\tmp\a.xml".
    file_box_->setText(QDir::toNativeSeparators(qav_xml_import_default_name(import_->env())));
    // The box and the label share one filter: the box for leaving it, the label for the mouse
    // press that opens the file dialog.
    file_box_->installEventFilter(this);
    auto* import_button = new QPushButton(QStringLiteral("XML import"), this);
    import_button->setObjectName(QStringLiteral("pb_import"));
    import_button->setToolTip(QStringLiteral("xml állomány generálsáa"));
    connect(import_button, &QPushButton::clicked, this, &qav_xml_import_window::run_import);
    grid->addWidget(file_label_, 0, 0, 1, 2);
    grid->addWidget(file_box_, 1, 0);
    grid->addWidget(import_button, 1, 1);
    layout->addLayout(grid);

    // The format selector has no say in the import; it stays hidden as it always was.
    auto* version_label = new QLabel(QStringLiteral("XML formátum :"), this);
    version_label->setObjectName(QStringLiteral("lb_xmlverzio"));
    version_label->hide();
    auto* version = new QComboBox(this);
    version->setObjectName(QStringLiteral("cl_xmlverzio"));
    version->addItems({QStringLiteral("ver.: 1.1.0"), QStringLiteral("ver.: 1.1.test")});
    version->setStatusTip(QStringLiteral("Megadható, hogy az xml adatszolgáltatást a Hatóság hogyan értelmezze."));
    version->setToolTip(QStringLiteral("Az xml létrehozásának célja."));
    version->hide();

    infomess_ = new QPlainTextEdit(this);
    infomess_->setObjectName(QStringLiteral("edit_infomess"));
    infomess_->setReadOnly(true);
    infomess_->setMinimumHeight(260);
    layout->addWidget(infomess_, 1);

    auto* bottom = new QHBoxLayout;
    auto* report = new QPushButton(QStringLiteral("Riport megtekintése"), this);
    report->setObjectName(QStringLiteral("pb_viewtxt"));
    report->setStatusTip(QStringLiteral("Utolsó export/import műveletek üzeneteinek megtekintése."));
    report->setToolTip(QStringLiteral("Export/import üzenetek megtekintése"));
    report->setEnabled(false);
    report->hide();
    bottom->addStretch();
    QPushButton* close = qav_close_button(this, QStringLiteral("Ablak bezárása mentés nélkül."));
    close->setObjectName(QStringLiteral("pb_esc"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // The window is not shown yet at this point, so the focus is set from the event loop. With the
    // box as context, the call is dropped if the box is gone by then.
    QTimer::singleShot(0, file_box_, [box = file_box_] { box->setFocus(); });
}

// Appends a line, scrolls to the end and paints at once. The import runs inside the button's click
// handler, so ordinary paint requests would wait for the event loop and the lines could appear
// only after the run.
void qav_xml_import_window::add_line(const QString& text)
{
    infomess_->appendPlainText(text);
    infomess_->verticalScrollBar()->setValue(infomess_->verticalScrollBar()->maximum());
    infomess_->repaint();
}

// Runs the import between a heading and a closing time stamp. The result is not used to choose
// what is written: the closing lines appear after a failed run as well.
void qav_xml_import_window::run_import()
{
    if (running_)
        return;
    // Raised before anything is shown, because a message box during the run takes the focus and
    // `eventFilter` would otherwise rewrite the name in the middle of it.
    running_ = true;
    const QString stamp = QStringLiteral("yyyy.MM.dd HH:mm:ss");
    const QString name = file_box_->text().trimmed();
    // `setPlainText` throws away the lines of the previous run, so the pane holds one run at a
    // time. The name is lower-cased just for this heading; the import receives it trimmed but with
    // its case kept.
    infomess_->setPlainText(QStringLiteral("Feldolgozás megkezdése: ") + QDateTime::currentDateTime().toString(stamp) + u'\n'
                            + QStringLiteral("Feldolgozásra kijelölt állomány: ") + name.toLower());
    (void)import_->ctrl_import_xmlfile(name);  // the run has told the user how it ended
    add_line(QString());
    add_line(QStringLiteral("Feldolgozás vége: ") + QDateTime::currentDateTime().toString(stamp));
    running_ = false;
    // Asked after the run, since the run may change the answer. The close is put off to the event
    // loop, so this click handler has returned before the window goes.
    if (import_->view_switched())
        QTimer::singleShot(0, this, &QWidget::close);
}

// Leaving the box replaces its text with what `qav_xml_import_check_name` returns. Moving on with
// Tab counts as leaving; switching to another window or opening a popup menu does not. No verdict
// is stored, so nothing here holds back the import button.
bool qav_xml_import_window::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box, not the window: a message box taking the focus is no leave.
    if (watched == file_box_ && event->type() == QEvent::FocusOut && !running_) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            file_box_->setText(qav_xml_import_check_name(file_box_->text()));
    }
    if (watched == file_label_ && event->type() == QEvent::MouseButtonPress) {
        choose_file();
        // The press is used up here and does not reach the label, while the focus event above goes
        // on to the line edit.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void qav_xml_import_window::keyPressEvent(QKeyEvent* event)
{
    // `QWidget` has no Escape handling of its own for an ordinary window, so the key is tied to
    // `close()` here.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Marks the label red while the dialog is open and then takes over the chosen file. The palette is
// restored before the answer is tested, so cancelling leaves both the colour and the old name as
// they were.
void qav_xml_import_window::choose_file()
{
    const QPalette before = file_label_->palette();
    QPalette red = before;
    red.setColor(QPalette::Window, Qt::red);
    file_label_->setPalette(red);
    const QString chosen = ui::choose_file(this, {QStringLiteral("xml"), QStringLiteral("XML fájl:"), QStringLiteral("Kiválaszt"),
                                                  QStringLiteral("XML fájl megadása")});
    file_label_->setPalette(before);
    if (chosen.trimmed().isEmpty())
        return;
    // The directory keeps its case; the file name is lower-cased.
    file_box_->setText(qav_xml_with_extension(chosen.trimmed()));
    // With the focus in the box, the chosen name also goes through the check in `eventFilter` once
    // the user moves on.
    file_box_->setFocus();
}

// Registers the form under its name. The window is shown without a condition, and
// `WA_DeleteOnClose` frees it, together with its import object, when it is closed.
void register_xml_import_forms()
{
    shell::form_registry::instance().add(QStringLiteral("qav_xml_import"), [](QWidget* parent, const QVariantList& args) {
        auto* w = new qav_xml_import_window(parent, args);
        w->setAttribute(Qt::WA_DeleteOnClose);
        ui::form_place place;
        place.min_max = false;
        ui::show_form(w, place);
    });
}

}  // namespace qaltin::postal
