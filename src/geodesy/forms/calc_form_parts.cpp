#include "geodesy/forms/calc_form_parts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace qaltin::geodesy {

void add_row(QGridLayout* grid, int row, const QString& label, QWidget* field)
{
    grid->addWidget(new QLabel(label, field->parentWidget()), row, 0);
    grid->addWidget(field, row, 1);
}

QPushButton* close_button(QWidget* form, const QString& caption)
{
    auto* button = new QPushButton(caption, form);
    button->setObjectName(QStringLiteral("pb_kilep"));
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

}  // namespace qaltin::geodesy
