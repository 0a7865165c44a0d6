/*
 * Puts a read-only office name box and its four-entry menu on top of the shared element window.
 * Choosing from the list, creating a point and viewing the linked one all end in take(), where the
 * edit logic judges the id before the box is repainted. The logic object holds the linked office;
 * the widgets only mirror it, and show_record() refills them.
 */
#include "postal/edit/forms/qav_levelgyujto_edit_window.h"

#include "postal/base/qav_list.h"

#include "shell/form_registry.h"

#include <QMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

const QString point_window = QStringLiteral("qav_hal_allandohely_edit_v2");

}  // namespace

qav_levelgyujto_edit_window::qav_levelgyujto_edit_window(const QVariantList& args, QWidget* parent)
    : qav_element_edit_window(qav_hal_levelgyujto_edit_def(), args, parent,
                              [](const shell::radiokornyezet& env, const shell::dolgozo& worker) {
                                  // lb() casts the logic without a check, so this factory has to
                                  // build exactly this type.
                                  return std::make_unique<qav_levelgyujto_edit>(env, worker);
                              })
{
    // Once kileptetes() says so, nothing is built and the widget pointers stay null.
    if (kileptetes())
        return;
    auto* office = new QGridLayout();
    office->addWidget(new QLabel(QStringLiteral("Ürítést végző postai szolgáltatóhely :"), this), 0, 0, 1, 2);
    lb_hely_neve_ = qav_pick_label(this, QStringLiteral("Neve *:"), "lb_hely_neve", this);
    lb_hely_neve_->setToolTip(QStringLiteral("Kattintással választható ki, jobb gombbal a menü nyílik meg"));
    // With this policy Qt raises no context menu event, so the right button arrives in
    // eventFilter() as a plain mouse release.
    lb_hely_neve_->setContextMenuPolicy(Qt::PreventContextMenu);
    tb_hely_neve_ = new QLineEdit(this);
    tb_hely_neve_->setObjectName(QStringLiteral("tb_hely_neve"));
    tb_hely_neve_->setMaxLength(50);
    tb_hely_neve_->setReadOnly(true);
    office->addWidget(lb_hely_neve_, 1, 0);
    office->addWidget(tb_hely_neve_, 1, 1);
    office->addWidget(new QLabel(QStringLiteral("Levélgyűjtő telepítési címe :"), this), 2, 0, 1, 2);
    office->setColumnStretch(1, 1);
    top_block()->addLayout(office);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnu_hely"));
    connect(menu_->addAction(QStringLiteral("Postai szolgáltatóhely kiválasztása listából")), &QAction::triggered, this,
            [this] { pick_office(); });
    connect(menu_->addAction(QStringLiteral("Új postai szolgáltatóhely rögzítése")), &QAction::triggered, this,
            [this] { create_office(); });
    view_ = menu_->addAction(QStringLiteral("Postai szolgáltatóhely megtekintése"));
    connect(view_, &QAction::triggered, this, [this] { view_office(); });
    connect(menu_->addAction(QStringLiteral("Postai szolgáltatóhellyel való kapcsolat bontása")), &QAction::triggered, this,
            [this] { unlink_office(); });

    // The box exists only from here on; a virtual call made in the base constructor could not
    // reach this override.
    show_record();
    if (logic().read_only())
        lb_hely_neve_->setCursor(Qt::ArrowCursor);
    resize(std::max(sizeHint().width(), 640), sizeHint().height());
}

// Sets the view entry afresh at each call, since the link can change after the menu is built.
QMenu* qav_levelgyujto_edit_window::office_menu()
{
    // "Megtekintés" only with an office linked.
    view_->setEnabled(lb().office() > 0);
    return menu_;
}

void qav_levelgyujto_edit_window::show_record()
{
    qav_element_edit_window::show_record();
    // Null when the constructor left early.
    if (tb_hely_neve_)
        tb_hely_neve_->setText(lb().hely_neve);
}

bool qav_levelgyujto_edit_window::eventFilter(QObject* watched, QEvent* event)
{
    // A read-only window ignores both buttons here. The event is not swallowed: the base filter
    // sees it in either case.
    if (watched == lb_hely_neve_ && !logic().read_only()) {
        if (qav_left_click(event))
            pick_office();
        else if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            office_menu()->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    return qav_element_edit_window::eventFilter(watched, event);
}

void qav_levelgyujto_edit_window::take(const std::optional<QVariant>& answer)
{
    // No answer, or an id that the logic refuses, leaves both the link and the shown name as they
    // were.
    if (answer && lb().take_office(answer->toInt()))
        tb_hely_neve_->setText(lb().hely_neve);
}

void qav_levelgyujto_edit_window::pick_office()
{
    take(shell::form_registry::instance().call(QStringLiteral("qav_hal_allandohely_list"), this,
                                               {qav_mode_select, lb().own_provider(), lb().category()}));
}

void qav_levelgyujto_edit_window::create_office()
{
    // Without a network of at least 1 there is nothing to create the point under, so the window is
    // not opened.
    const int network = lb().office_network();
    if (network < 1)
        return;
    take(shell::form_registry::instance().call(point_window, this, {lb().category(), QStringLiteral("NewRecOne"), network}));
}

void qav_levelgyujto_edit_window::view_office()
{
    if (lb().office() < 1)
        return;
    // The answer is taken like a fresh choice, so the box is refilled from the logic.
    take(shell::form_registry::instance().call(point_window, this, {lb().category(), qav_mode_modrec, lb().office()}));
}

void qav_levelgyujto_edit_window::unlink_office()
{
    lb().unlink_office();
    // Cleared by hand, because take() writes only after an accepted id.
    tb_hely_neve_->clear();
}

}  // namespace qaltin::postal
