/*
 * Adds a grid of tickable services to the element edit window and registers the window as a modal
 * call. The base constructor takes the maker of the logic and settles whether the opening
 * succeeded; only then is the grid built over the logic's own service list and filled by
 * show_record(). The registered call runs the window and answers the logic's return value, or 0
 * after a failed opening.
 */
#include "postal/edit/forms/qav_hal_allandohely_edit_window.h"

#include "shell/form_registry.h"

#include "platform/ui/check_cell.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::postal {

// --- the window

qav_hal_allandohely_edit_window::qav_hal_allandohely_edit_window(const QVariantList& args, QWidget* parent)
    : qav_element_edit_window(qav_hal_allandohely_edit_def(), args, parent,
                              [](const shell::radiokornyezet& env, const shell::dolgozo& worker) {
                                  // point() casts logic() to this type unchecked, so the maker has
                                  // to produce it.
                                  return std::make_unique<qav_hal_allandohely_edit>(env, worker);
                              })
{
    if (kileptetes())
        return;
    auto* column = new QVBoxLayout();
    auto* caption = new QLabel(QStringLiteral("Szolgáltatások *:"), this);
    caption->setObjectName(QStringLiteral("lb_szolg"));
    grd_szolg_ = new QTableView(this);
    grd_szolg_->setObjectName(QStringLiteral("grd_szolg"));
    // The model refers to the logic's list instead of copying it, so a change to the list shows
    // only after reload().
    szolg_model_ = new qav_szolg_model(point().szolg, QStringLiteral("Szolgáltatás megnevezése"), this);
    szolg_model_->editable = !logic().read_only();
    grd_szolg_->setModel(szolg_model_);
    grd_szolg_->setItemDelegateForColumn(0, new ui::check_cell(grd_szolg_));
    grd_szolg_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_szolg_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_szolg_->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_szolg_->verticalHeader()->hide();
    const int row_height = grd_szolg_->fontMetrics().height() + 6;
    grd_szolg_->verticalHeader()->setDefaultSectionSize(row_height);
    for (int c = qav_szolg_model::shown_columns; c < szolg_model_->columnCount(); ++c)
        grd_szolg_->setColumnHidden(c, true);
    grd_szolg_->setColumnWidth(0, grd_szolg_->fontMetrics().horizontalAdvance(QStringLiteral("Aktív")) + 24);
    grd_szolg_->horizontalHeader()->setStretchLastSection(true);
    grd_szolg_->setMinimumWidth(grd_szolg_->fontMetrics().horizontalAdvance(QStringLiteral("Értesített küldemények átvétele")) + 110);
    // Four rows and the header fit, longer lists scroll: rows of 22 and a header of 24 give 88 +
    // 24 + 4 = 116.
    grd_szolg_->setFixedHeight(row_height * 4 + grd_szolg_->horizontalHeader()->sizeHint().height() + 4);
    column->addWidget(caption);
    column->addWidget(grd_szolg_);
    top_block()->addLayout(column);
    // The services take room above the address: the hours' grid is a little lower than the frame's.
    grid()->setMinimumHeight(row_height * 5 + grid()->horizontalHeader()->sizeHint().height() + 4);
    // A virtual call from the base constructor can't reach this class's override, so the grid gets
    // its first fill here.
    show_record();
    resize(std::max(sizeHint().width(), 640), sizeHint().height());
    if (auto* name = findChild<QWidget*>(QStringLiteral("tb_hely_neve")))
        name->setFocus();
}

// The reset in reload() drops the view's current row and selection, so the first row is selected
// again; an empty list has none to select.
void qav_hal_allandohely_edit_window::show_record()
{
    qav_element_edit_window::show_record();
    if (!szolg_model_)
        return;
    szolg_model_->reload();
    if (szolg_model_->rowCount() > 0)
        grd_szolg_->selectionModel()->setCurrentIndex(szolg_model_->index(0, 1),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void register_hal_allandohely_edit_form()
{
    shell::form_registry::instance().add_call(qav_hal_allandohely_edit_def().window_name, [](QWidget* parent, const QVariantList& args) {
        qav_hal_allandohely_edit_window w(args, parent);
        if (w.kileptetes())
            return QVariant(0);
        w.exec();
        return QVariant(w.win_return());
    });
}

}  // namespace qaltin::postal
