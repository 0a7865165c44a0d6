/*
 * Provides the widgets and helpers with which the exchange forms let the user choose a directory.
 * A left click on a picker_label emits clicked(), the handler made by connect_picker asks a picker
 * for a directory, and the choice is written into the tied box. Typed and picked paths both pass
 * through with_separator, so they end alike.
 */
#include "oldreg/vhfuhf/exchange/forms/exchange_form_parts.h"

#include "oldreg/forms/oldreg_widgets.h"

#include "platform/ui/close_button.h"

#include <QDir>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPushButton>

namespace qaltin::oldreg {

namespace {

// On Windows " C:\dat " becomes "C:\dat\", while "C:/dat/" stays as it is. Empty text stays empty,
// since a lone separator would mean the root directory.
QString with_separator(const QString& dir)
{
    const QString d = dir.trimmed();
    return d.isEmpty() || d.endsWith(u'\\') || d.endsWith(u'/') ? d : d + QDir::separator();
}

class directory_edit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // The text is completed before the base handler runs, because that one emits editingFinished
    // and its listeners should see the final path.
    void focusOutEvent(QFocusEvent* e) override
    {
        setText(with_separator(text()));
        QLineEdit::focusOutEvent(e);
    }
};

}  // namespace

QString pick_directory(QWidget* parent, const QString& start)
{
    QFileDialog dialog(parent, QString(), start);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void picker_label::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QLabel::mousePressEvent(event);
}

QLineEdit* directory_box(const QString& name, const QString& text, QWidget* parent)
{
    auto* box = new directory_edit(text, parent);
    select_on_entry(box);
    box->setObjectName(name);
    box->setMaxLength(200);
    return box;
}

void connect_picker(picker_label* label, QLineEdit* box, const directory_picker* picker)
{
    label->setCursor(Qt::PointingHandCursor);
    QObject::connect(label, &picker_label::clicked, box, [label, box, picker] {
        const QString old_style = label->styleSheet();
        label->setStyleSheet(QStringLiteral("background-color: red;"));
        // The picker is read through the pointer at each click, so the object it points to must
        // outlive the connection.
        const QString chosen = *picker ? (*picker)(box->window(), box->text()) : pick_directory(box->window(), box->text());
        label->setStyleSheet(old_style);
        // A cancelled choice comes back empty and leaves the box as it was.
        if (!chosen.trimmed().isEmpty())
            box->setText(with_separator(QDir::toNativeSeparators(chosen)));
    });
}

QPushButton* exit_button(QWidget* form, const QString& caption)
{
    return ui::close_button(form, caption);
}

}  // namespace qaltin::oldreg
