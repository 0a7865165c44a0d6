#include "postal/base/forms/qav_form_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace qaltin::postal {

QPushButton* qav_close_button(QWidget* parent, const QString& tip)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("pb_esc"));
    b->setIcon(parent->style()->standardIcon(QStyle::SP_DialogCloseButton));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

qav_save_row qav_make_save_row(QWidget* parent, const char* save_name)
{
    qav_save_row r;
    r.row = new QHBoxLayout();
    r.save = new QPushButton(QStringLiteral("Mentés"), parent);
    r.save->setObjectName(QLatin1String(save_name));
    r.save->setToolTip(QStringLiteral("Adatok mentése"));
    r.save->setAutoDefault(false);
    r.close = qav_close_button(parent);
    r.row->addStretch(1);
    r.row->addWidget(r.save);
    r.row->addWidget(r.close);
    return r;
}

}  // namespace qaltin::postal
