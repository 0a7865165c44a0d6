#include "platform/ui/close_button.h"

#include "platform/ui/window_teardown.h"

#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace qaltin::ui {

QPushButton* close_button(QWidget* form, const QString& caption)
{
    auto* button = new QPushButton(caption, form);
    if (caption.isEmpty()) {
        button->setIcon(form->style()->standardIcon(QStyle::SP_DialogCloseButton));
        button->setToolTip(QStringLiteral("Kilép"));
    }
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, form, &QWidget::close);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), form);
    // Esc belongs to the dialog on top: while one of the form's own runs, it never reaches
    // the form's button.
    QObject::connect(esc, &QShortcut::activated, button, [form, button] {
        if (!runs_modal_dialog(form))
            button->click();
    });
    return button;
}

}  // namespace qaltin::ui
