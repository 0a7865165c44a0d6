/*
 * Lets the user name a DBF file, shows the code page its header records, and records another one
 * on request. Whichever way the name changes, by typing, by the file picker or by the default set
 * at the start, it ends in read_current, which fills the read-only box. The button passes the name
 * and the new number on to record_code_page, which does the checks and shows the messages.
 */
#include "oldreg/codepage/forms/cpconvert_dbf_form.h"

#include "oldreg/codepage/cpconvert_dbf.h"
#include "oldreg/vhfuhf/exchange/forms/exchange_form_parts.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/ui/file_dialog.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qaltin::oldreg {

namespace {

// Calls back whenever it loses the focus, so a typed name is read without a button.
class name_edit : public QLineEdit {
public:
    name_edit(std::function<void()> left, QWidget* parent) : QLineEdit(parent), left_(std::move(left)) {}

protected:
    void focusOutEvent(QFocusEvent* e) override
    {
        // The base class finishes its own work first, since the callback may put a new text into
        // this box.
        QLineEdit::focusOutEvent(e);
        left_();
    }

private:
    std::function<void()> left_;
};

// Five digits at most. The validator keeps letters out but lets the box be emptied.
QLineEdit* code_page_box(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(5);
    box->setValidator(new QIntValidator(0, 99999, box));
    return box;
}

}  // namespace

cpconvert_dbf_form::cpconvert_dbf_form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cpconvert_dbf"));
    setWindowTitle(QStringLiteral("Kódlap beállítások"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    shell::load_form_environment(env_, worker_);

    auto* label = new picker_label(QStringLiteral(" *.dbf állomány :"), this);
    label->setObjectName(QStringLiteral("lb_dbfname"));
    label->setCursor(Qt::PointingHandCursor);
    get_dbfname_ = new name_edit([this] { read_current(); }, this);
    get_dbfname_->setObjectName(QStringLiteral("get_dbfname"));
    get_dbfname_->setMaxLength(200);
    get_curcp_ = code_page_box("get_curcp", this);
    get_curcp_->setReadOnly(true);
    get_newcp_ = code_page_box("get_newcp", this);
    get_newcp_->setText(QStringLiteral("1250"));
    auto* note = new QLabel(QStringLiteral(" URH vagy MIKRO állományok kódlapjainak, ékezetes karaktereinek módosítása."), this);
    note->setWordWrap(true);
    auto* pb_konv = new QPushButton(QStringLiteral("Konvertálás"), this);
    pb_konv->setObjectName(QStringLiteral("pb_konv"));
    // Otherwise Enter in one of the boxes could press this button and start the change.
    pb_konv->setAutoDefault(false);
    QPushButton* pb_esc = exit_button(this);
    pb_esc->setObjectName(QStringLiteral("pb_esc"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(note, 0, 0, 1, 2);
    grid->addWidget(label, 1, 0);
    grid->addWidget(get_dbfname_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Jelenlegi kódlap : "), this), 2, 0);
    grid->addWidget(get_curcp_, 2, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Új kódlap : "), this), 3, 0);
    grid->addWidget(get_newcp_, 3, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pb_konv);
    buttons->addWidget(pb_esc);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    get_dbfname_->setMinimumWidth(420);

    get_dbfname_->setText(QDir::toNativeSeparators(QDir(env_.dir_path(env_.urhdir)).filePath(QStringLiteral("urhpar.dbf"))));
    // Setting the text does not move the focus, so the callback would not run by itself; both
    // boxes must exist by now.
    read_current();

    connect(label, &picker_label::clicked, this, [this] {
        // A chooser, when set, answers in place of the file dialog; an empty answer from either
        // leaves the name as it was.
        const QString chosen = chooser ? chooser(this)
                                       : ui::choose_file(this, {QStringLiteral("dbf"), QString(), QString(),
                                                                QStringLiteral("Konvertálandó file kiválasztása")});
        if (chosen.isEmpty())
            return;
        get_dbfname_->setText(QDir::toNativeSeparators(chosen));
        read_current();
    });
    connect(pb_konv, &QPushButton::clicked, this, &cpconvert_dbf_form::convert);
}

// Writes the trimmed name back, so the box shows the path really used. The box has native
// separators, while Qt's file functions get forward slashes. The number becomes 0 when the code
// page cannot be read.
void cpconvert_dbf_form::read_current()
{
    get_dbfname_->setText(get_dbfname_->text().trimmed());
    get_curcp_->setText(QString::number(recorded_code_page(QDir::fromNativeSeparators(get_dbfname_->text()))));
}

// An emptied box gives 0 from toInt, and that is passed on like a typed 0.
void cpconvert_dbf_form::convert()
{
    // The current box is not read again: it shows the code page the file had when it was named.
    (void)record_code_page(QDir::fromNativeSeparators(get_dbfname_->text()), get_newcp_->text().toInt(), worker_);  // says itself
}

void register_codepage_forms()
{
    shell::form_registry::instance().add(QStringLiteral("cpconvert_dbf"), [](QWidget* parent, const QVariantList&) {
        // Modal, and on the stack: exec returns when the window closes, and the form ends with the
        // call.
        cpconvert_dbf_form form(parent);
        form.exec();
    });
}

}  // namespace qaltin::oldreg
