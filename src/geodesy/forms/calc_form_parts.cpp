/*
 * Small layout helpers for the calculation forms.
 */
#include "geodesy/forms/calc_form_parts.h"

#include "platform/ui/close_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qaltin::geodesy {

void add_row(QGridLayout* grid, int row, const QString& label, QWidget* field)
{
    // The label takes the field's parent, so create the field with its parent first; a null field
    // would crash here.
    grid->addWidget(new QLabel(label, field->parentWidget()), row, 0);
    grid->addWidget(field, row, 1);
}

QPushButton* close_button(QWidget* form, const QString& caption)
{
    QPushButton* button = ui::close_button(form, caption);
    button->setObjectName(QStringLiteral("pb_kilep"));
    return button;
}

}  // namespace qaltin::geodesy
