// The status-bar text of the focused control in the main window's status bar: a control's own
// text, a composite control's, a grid's text of its current column, and a control without one
// clearing the bar.

#include "platform/ui/status_tips.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qaltin::ui {
namespace {

TEST(status_tips, the_focused_control_names_its_text_in_the_main_windows_bar)
{
    install_status_tips();
    QMainWindow main;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* name = new QLineEdit;
    name->setStatusTip(QStringLiteral("Az állomás neve"));
    auto* size = new QSpinBox;
    size->setStatusTip(QStringLiteral("Méret [MB]"));
    auto* bare = new QLineEdit;
    auto* grid = new QTableView;
    auto* model = new QStandardItemModel(2, 3, grid);
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Partnerkód"), Qt::StatusTipRole);
    model->setHeaderData(1, Qt::Horizontal, QStringLiteral("Hálózatkód"), Qt::StatusTipRole);
    grid->setModel(model);
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(size), static_cast<QWidget*>(bare),
                       static_cast<QWidget*>(grid)})
        layout->addWidget(w);
    main.setCentralWidget(page);
    main.show();
    QApplication::setActiveWindow(&main);
    const auto focus = [](QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    };
    const auto bar = [&] { return main.statusBar()->currentMessage(); };

    focus(name);
    EXPECT_EQ(bar(), QStringLiteral("Az állomás neve"));
    focus(size);
    EXPECT_EQ(bar(), QStringLiteral("Méret [MB]"));
    focus(bare);
    EXPECT_EQ(bar(), QString());
    grid->setCurrentIndex(model->index(0, 1));
    focus(grid);
    EXPECT_EQ(bar(), QStringLiteral("Hálózatkód"));
    grid->setCurrentIndex(model->index(1, 0));
    QApplication::processEvents();
    EXPECT_EQ(bar(), QStringLiteral("Partnerkód"));
    // A column without a text of its own: the grid's, here none.
    grid->setCurrentIndex(model->index(1, 2));
    QApplication::processEvents();
    EXPECT_EQ(bar(), QString());
}

}  // namespace
}  // namespace qaltin::ui
