/*
 * Lets the user edit the directory settings in a modal dialog, working on a private copy of the
 * environment until a button hands that copy on. The boxes are built from a field table, and one
 * index links a table entry, its label, its box and the member of the copy it edits. Typing,
 * leaving a box and picking a folder write into the copy at once. The buttons then run in a fixed
 * order: check and complete all boxes, apply the copy to the running program, and, for the saving
 * button, store it last. A failed check or application keeps the dialog open.
 */
#include "shell/forms/settings_form.h"

#include "shell/app_context.h"
#include "shell/main_notice.h"
#include "shell/settings_logic.h"

#include "platform/message.h"
#include "platform/ui/window_teardown.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qaltin::shell {

namespace {

// Index into settings_fields(), labels_ and boxes_ alike, so it must move along if the table is
// reordered. The field gets a picker that also shows files, and its text is trimmed on a click.
const int mintadir_field = 7;

}  // namespace

form_radioini::~form_radioini()
{
    // This body runs before the members are destroyed and before the base class deletes the child
    // widgets, so the children are handled while oenv_ and the arrays still exist.
    ui::detach_children(this);
}

form_radioini::form_radioini(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("form_radioini"));
    setWindowTitle(QStringLiteral("Környezeti változók beállítása"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    dolgozo worker;
    load_form_environment(oenv_, worker);
    // While a view points the running postal data at a copy of its own, the form edits and
    // stores the setup's own postal directory and provider, never the view's.
    const app_context* ctx = app_context::current();
    const bool switched = ctx && ctx->own_setup;
    QString view_dir;
    if (switched) {
        // Taken before the next lines overwrite it, because the notice near the end of the
        // constructor names the view's directory.
        view_dir = oenv_.qav_dir_data;
        const radiokornyezet& own = *ctx->own_setup;
        oenv_.qav_dir_data = own.qav_dir_data;
        oenv_.qav_defszolgaltatocegid = own.qav_defszolgaltatocegid;
        oenv_.qav_defszolgaltatoceg_jel_epsz = own.qav_defszolgaltatoceg_jel_epsz;
        oenv_.qav_defszolgaltatoceg_jel_epszh = own.qav_defszolgaltatoceg_jel_epszh;
        oenv_.qav_defszolgaltatoceg_jel_epsznh = own.qav_defszolgaltatoceg_jel_epsznh;
    }

    auto* heading = new QLabel(QStringLiteral(" Könyvtárak: "), this);
    heading->setObjectName(QStringLiteral("lb_konyvtarak"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* grid = new QGridLayout;
    const auto& fields = settings_fields();
    // The table needs exactly as many entries as the arrays have slots (12): a longer one would
    // write past them, and a shorter one would leave null boxes that check_boxes dereferences.
    for (int i = 0; i < int(fields.size()); ++i) {
        const settings_field& f = fields[i];
        auto* label = new QLabel(QString::fromUtf8(f.label), this);
        label->setObjectName(QString::fromLatin1(f.label_name));
        label->setCursor(Qt::PointingHandCursor);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setStatusTip(QString::fromUtf8(f.status));
        label->installEventFilter(this);
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(f.box));
        box->setMaxLength(f.max_length);
        box->setMinimumWidth(420);
        box->setText(oenv_.*f.member);
        box->setStatusTip(QString::fromUtf8(f.status));
        box->installEventFilter(this);
        // textEdited fires for typing but not for setText, so code that fills a box itself has to
        // update oenv_ as well, as leave_box and pick_directory do.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            oenv_.*settings_fields()[i].member = text;
        });
        // Comes on Enter as well as on loss of focus, so a directory is completed in both cases.
        connect(box, &QLineEdit::editingFinished, this, [this, i] { leave_box(i); });
        labels_[i] = label;
        boxes_[i] = box;
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
    }

    auto make_button = [this](const char* name, const QString& caption, const QString& status) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setStatusTip(status);
        // A QDialog would otherwise let Enter in a text box press one of these buttons; here Enter
        // just finishes the edit.
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    QPushButton* save = make_button("pbsave_radioini", QStringLiteral("Ment + Beállít"),
                                    QStringLiteral("Beállított értékek mentése és aktivizálása"));
    QPushButton* setup = make_button("pbsetup_radioini", QStringLiteral("Beállít"),
                                     QStringLiteral("Beállított értékek aktivizálása"));
    QPushButton* esc = make_button("pbesc_radioini", QStringLiteral("Kilépés"), QStringLiteral("Kilépés az ablakból"));
    connect(save, &QPushButton::clicked, this, &form_radioini::save_and_apply);
    connect(setup, &QPushButton::clicked, this, &form_radioini::apply);
    connect(esc, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(setup);
    buttons->addWidget(esc);

    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    if (switched) {
        auto* view = new QLabel(QStringLiteral("Jelenleg az XML állományból beolvasott adatbázis látható (%1). A „QAV nyilvántartási "
                                               "adatok” mezőben a beállítás saját könyvtára áll: ezt tárolja a mentés, és a "
                                               "beállítás után a program ismét a saját postai adataival dolgozik.")
                                    .arg(QDir::toNativeSeparators(view_dir)),
                                this);
        view->setObjectName(QStringLiteral("lb_nezet"));
        view->setWordWrap(true);
        view->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0);"));
        layout->addWidget(view);
    }
    layout->addLayout(buttons);
    layout->addWidget(status_);
}

// Serves the labels, boxes and buttons together. Hovering or focusing shows the widget's hint in
// the form's own status bar, and a press on a label opens the folder picker and is consumed.
bool form_radioini::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::Enter:
        status_->showMessage(widget->statusTip());
        break;
    case QEvent::MouseButtonPress:
        for (int i = 0; i < int(labels_.size()); ++i) {
            if (watched == labels_[i]) {
                pick_directory(i);
                return true;
            }
        }
        // The filter runs before the box sees the press, so the text is trimmed first and the
        // cursor is then placed in the trimmed text.
        if (watched == boxes_[mintadir_field])
            boxes_[mintadir_field]->setText(boxes_[mintadir_field]->text().trimmed());
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

// Writes the box back to oenv_ whether or not the completed text was taken over. With a limit of
// 50, a 50-character path that completion lengthens to 51 stays as typed. Equal text is not set
// again, since setText would move the cursor and clear the undo history.
void form_radioini::leave_box(int field)
{
    QLineEdit* box = boxes_[field];
    const QString completed = complete_directory(box->text());
    // A separator that would not fit the box is left to the check of the buttons.
    if (completed.size() <= box->maxLength() && completed != box->text())
        box->setText(completed);
    oenv_.*settings_fields()[field].member = box->text();
}

QString form_radioini::default_pick(QWidget* parent, const QString& start, int field) const
{
    QFileDialog dialog(parent, QStringLiteral("Könyvtár választás"), start);
    dialog.setFileMode(QFileDialog::Directory);
    if (field == mintadir_field) {
        // This one lists the files beside the folders and says what it is for.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setOption(QFileDialog::ShowDirsOnly, false);
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Qelmo2 minta adatbázis könyvtár kiválasztása"));
    } else {
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Colours the label red while the picker is open, then restores its palette and fill flag before
// looking at the answer, so cancelling leaves no trace. A picker set from outside takes precedence
// over default_pick.
void form_radioini::pick_directory(int field)
{
    QLabel* label = labels_[field];
    QLineEdit* box = boxes_[field];
    const QPalette before = label->palette();
    const bool filled = label->autoFillBackground();
    QPalette red = before;
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    // A label does not paint its Window colour unless it fills its own background.
    label->setAutoFillBackground(true);
    label->setPalette(red);

    const QString start = oenv_.dir_path(box->text());
    const QString picked = picker_ ? picker_(this, start, field) : default_pick(this, start, field);

    label->setPalette(before);
    label->setAutoFillBackground(filled);
    if (picked.isEmpty())
        return;
    // The path keeps its case: the file system tells names apart by it.
    QString path = QDir::fromNativeSeparators(picked);
    // The check keeps a root such as "/" from becoming "//".
    if (!path.endsWith(u'/'))
        path += u'/';
    // Measured after the separator is added: with a limit of 50, a picked path of 50 characters
    // counts as 51 and is refused. Without this test setText would cut it silently to a different
    // path. The box keeps its former text.
    if (path.size() > box->maxLength()) {
        ui::message(directory_problem(path, settings_fields()[field], oenv_.start_dir), ui::msg_warning,
                    QStringLiteral("Figyelem!"));
        return;
    }
    box->setText(path);
    oenv_.*settings_fields()[field].member = path;
}

// Rereads all boxes first, which also catches text set without a textEdited signal. Completion
// works on a second copy, so when a problem is found oenv_ holds the texts as they stand in the
// boxes, with no half-finished completions.
bool form_radioini::check_boxes()
{
    for (int i = 0; i < int(boxes_.size()); ++i)
        oenv_.*settings_fields()[i].member = boxes_[i]->text();
    radiokornyezet checked;
    checked.read_from_mem(&oenv_);
    if (auto problem = complete_and_check(checked)) {
        ui::message(problem->text, ui::msg_warning, QStringLiteral("Figyelem!"));
        boxes_[problem->field]->setFocus();
        return false;
    }
    // Only a fully accepted copy comes back, and the boxes then show the completed values that
    // will be applied.
    oenv_.read_from_mem(&checked);
    for (int i = 0; i < int(boxes_.size()); ++i)
        boxes_[i]->setText(oenv_.*settings_fields()[i].member);
    return true;
}

bool form_radioini::apply_running()
{
    app_context* ctx = app_context::current();
    // With no running program there is nothing to apply and this counts as success, so
    // save_and_apply still goes on to store the settings.
    if (!ctx)
        return true;
    if (outcome made = apply_settings(oenv_, *ctx); !made) {
        ui::message(QStringLiteral("A beállított könyvtárak vagy munkatáblák nem hozhatók létre, "
                                   "ezért a beállítás nem változott.\r\n%1")
                        .arg(made.error()),
                    ui::msg_warning, QStringLiteral("Hiba"));
        return false;
    }
    // The running setup is the setup's own again: a view switched before has ended.
    if (ctx->own_setup) {
        // Reached only after a successful application; on failure the view and its notice stay.
        // With the title emptied, the main window's background shows the normal splash again.
        ctx->own_setup.reset();
        main_notice::instance().show(QString(), QString());
    }
    return true;
}

void form_radioini::save_and_apply()
{
    // The order matters: unchecked values are never applied, and values that could not be applied
    // are never stored.
    if (!check_boxes() || !apply_running())
        return;
    // Applied already, the settings hold for this run even when they cannot be stored.
    if (outcome saved = oenv_.inic_save(); !saved)
        ui::message(QStringLiteral("A beállítások mentése nem sikerült, csak ebben a futásban érvényesek:\r\n%1")
                        .arg(saved.error()),
                    ui::msg_warning, QStringLiteral("Hiba"));
    // Closes even after a failed save, because the settings are already in force.
    accept();
}

// Stores nothing, so the values last for this run. Without a running program the boxes are not
// even checked and the form just closes.
void form_radioini::apply()
{
    // Without a running program there is nothing to make current.
    if (app_context::current() && (!check_boxes() || !apply_running()))
        return;
    accept();
}

void open_qelmo_ini(QWidget* parent)
{
    form_radioini form(parent);
    // Blocks until the form closes. The result is not needed, as the buttons have done their work
    // by then.
    form.exec();
}

}  // namespace qaltin::shell
