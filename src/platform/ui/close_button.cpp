#include "platform/ui/close_button.h"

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
    QObject::connect(esc, &QShortcut::activated, button, &QPushButton::click);
    return button;
}

}  // namespace qaltin::ui
