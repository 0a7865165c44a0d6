/*
 * Builds the common window frame in stages. The constructor lays out two empty groups, add_field
 * and add_box fill them in the order of the calls, and finish adds the note and the buttons
 * beneath, so it is called once and last. The print button runs the derived window's print(), and
 * prepare() passes the dialog's settings to a run.
 */
#include "oldreg/reports/forms/sheet_dialog.h"

#include "shell/app_context.h"

#include "platform/text/text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace qaltin::oldreg {

sheet_dialog::sheet_dialog(QWidget* parent, const char* name, const char* title) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromUtf8(title));
    setModal(true);
    // With only the title hint set, the title bar is asked to carry no close button; the exit
    // button and Esc are the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* filters = new QGroupBox(QStringLiteral(" Szűrőfeltételek:"), this);
    fields_ = new QFormLayout(filters);
    auto* kinds = new QGroupBox(QStringLiteral(" Nyomtatandó:"), this);
    boxes_ = new QVBoxLayout(kinds);
    auto* top = new QHBoxLayout;
    top->addWidget(filters, 2);
    top->addWidget(kinds, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
}

QLineEdit* sheet_dialog::add_field(const char* name, const char* caption, int max_length)
{
    auto* e = new QLineEdit(this);
    // Object names are read as Latin-1 but captions as UTF-8, so accented letters belong only in
    // the captions.
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(max_length);
    fields_->addRow(QString::fromUtf8(caption), e);
    return e;
}

QCheckBox* sheet_dialog::add_box(const char* name, const char* caption, bool checked)
{
    auto* b = new QCheckBox(QString::fromUtf8(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(checked);
    boxes_->addWidget(b);
    return b;
}

QPushButton* sheet_dialog::finish(const QList<QLineEdit*>& trimmed, const char* print_name, const char* exit_name)
{
    auto* note = new QLabel(QStringLiteral("SQL parancs szerint paraméterezhető feltételek. Szerepelhet a * és a ? karakter is. "
                                           "Jobb oldali üres karakter elveszik a feltételből."),
                            fields_->parentWidget());
    note->setWordWrap(true);
    fields_->addRow(note);
    // Only the listed fields are trimmed, when focus leaves them or Enter is pressed. Setting the
    // text from code doesn't raise editingFinished, so the handler can't call itself.
    for (QLineEdit* e : trimmed)
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(text::rtrim(e->text())); });

    auto* pb_print = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Nyomtatás"), this);
    pb_print->setObjectName(QString::fromLatin1(print_name));
    connect(pb_print, &QPushButton::clicked, this, [this] { (void)print(); });  // the run shows its own messages
    auto* pb_esc = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kilépés"), this);
    pb_esc->setObjectName(QString::fromLatin1(exit_name));
    connect(pb_esc, &QPushButton::clicked, this, &QDialog::reject);
    // Esc goes through the exit button's click, so both take the same path.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, pb_esc, &QPushButton::click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pb_print);
    buttons->addWidget(pb_esc);
    // The cast relies on the vertical layout the constructor installed; a window must not put
    // another in its place.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    return pb_print;
}

void sheet_dialog::prepare(sheet_run& run, bool preview) const
{
    // The loader fills a worker record too, which isn't needed here and is dropped.
    shell::dolgozo worker;
    shell::load_form_environment(run.env, worker);
    // send_sheets looks at the preview flag before the file name, so the flag must be off for the
    // PDF file to win.
    run.preview = preview && pdf_file_.isEmpty();
    run.pdf_file = pdf_file_;
}

}  // namespace qaltin::oldreg
