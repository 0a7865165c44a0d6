#include "postal/base/forms/qav_wizard_forms.h"

#include "platform/ui/form_host.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

constexpr int group_left = 5;

// The main window's form that holds a window shown inside it (nullptr for a window of its own).
QMdiSubWindow* sub_window_of(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub;
    return nullptr;
}

// The open, visible window of that name brought to the front; false when there is none.
bool bring_forward(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible()) {
            if (QMdiSubWindow* sub = sub_window_of(w); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            w->raise();
            w->activateWindow();
            return true;
        }
    return false;
}
constexpr int group_width = 720;

}  // namespace

qav_wizard_window::qav_wizard_window(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_qav_wizard"));
    setModal(false);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Qavlendor Varázsló"));
    setMinimumSize(500, 600);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_wizard_logic>(env, worker);
    kileptetes_ = !logic_->open();

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sa_wizard"));
    scroll->setWidgetResizable(false);
    area_ = new QWidget();
    const auto& registry = shell::form_registry::instance();
    for (const qav_wizard_group& g : qav_wizard_groups()) {
        auto* box = new QGroupBox(g.frame, area_);
        box->setObjectName(g.name);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const qav_wizard_kind& k : g.kinds) {
            auto* pb = new QPushButton(k.button, box);
            pb->setObjectName(QStringLiteral("pb_") + k.stem);
            pb->setAutoDefault(false);
            pb->setMinimumWidth(std::max(330, pb->sizeHint().width()));
            pb->setEnabled(registry.has(k.form));
            grid->addWidget(pb, row, 0);
            connect(pb, &QPushButton::clicked, this, [this, &g, form = k.form] {
                // A list already open (of this category or another) is brought forward, as the
                // menu keeps one: a second one would be refused after its header was written.
                if (bring_forward(form))
                    return;
                shell::form_registry::instance().open(form, this, qav_wizard_arguments(g, logic_->env()));
            });
            if (!k.label.isEmpty()) {
                const QString key = qav_wizard_counter_key(g, k);
                auto* lb = new QLabel(k.label, box);
                lb->setObjectName(QStringLiteral("lb_") + k.stem + QStringLiteral("_info"));
                auto* tb = new QLineEdit(QStringLiteral("0"), box);
                tb->setObjectName(QStringLiteral("tb_") + k.stem + QStringLiteral("_info"));
                tb->setReadOnly(true);
                tb->setFocusPolicy(Qt::NoFocus);
                tb->setAlignment(Qt::AlignRight);
                tb->setFixedWidth(60);
                grid->addWidget(lb, row, 1);
                grid->addWidget(tb, row, 2);
                counters_.insert(key, tb);
            }
            ++row;
        }
        box->setFixedWidth(group_width);
        box->adjustSize();
        groups_.insert(g.name, box);
    }
    pb_esc_ = new QPushButton(area_);
    pb_esc_->setObjectName(QStringLiteral("pb_esc"));
    pb_esc_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    pb_esc_->setToolTip(QStringLiteral("Varázsló kikapcsolása, lezárása."));
    pb_esc_->setAutoDefault(false);
    connect(pb_esc_, &QPushButton::clicked, this, &qav_wizard_window::reject);
    scroll->setWidget(area_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    if (!logic_->caption().isEmpty())
        setWindowTitle(logic_->caption());
    redraw();
    // As large as its groups and the close button below them, so that a window with room
    // for them needs no scrolling.
    const int frame = 2 * scroll->frameWidth();
    opening_size_ = QSize(std::max(group_width + 40, area_->width() + frame), std::max(600, area_->height() + frame));
    resize(opening_size_);
}

QSize qav_wizard_window::sizeHint() const
{
    return opening_size_.isValid() ? opening_size_ : QDialog::sizeHint();
}

void qav_wizard_window::redraw()
{
    const shell::radiokornyezet& env = logic_->env();
    QHash<QString, int> heights;
    for (auto it = groups_.cbegin(); it != groups_.cend(); ++it)
        heights.insert(it.key(), it.value()->sizeHint().height());
    const qav_wizard_layout_answer layout = qav_wizard_layout(env, heights, 5);
    for (auto it = groups_.cbegin(); it != groups_.cend(); ++it)
        it.value()->hide();
    for (const auto& [name, top] : layout.shown) {
        QGroupBox* box = groups_.value(name);
        box->setGeometry(group_left, top, group_width, heights.value(name));
        box->show();
    }
    // A group's buttons are available exactly while it is shown and its list is registered.
    const auto& registry = shell::form_registry::instance();
    for (const qav_wizard_group& g : qav_wizard_groups())
        for (const qav_wizard_kind& k : g.kinds)
            if (auto* pb = groups_.value(g.name)->findChild<QPushButton*>(QStringLiteral("pb_") + k.stem))
                pb->setEnabled(registry.has(k.form) && qav_wizard_group_shown(g, env));
    const QSize esc = pb_esc_->sizeHint();
    pb_esc_->setGeometry(group_left, layout.close_top, std::max(esc.width(), 48), esc.height());
    area_->resize(group_left + group_width + 5, layout.close_top + esc.height() + 5);
    for (auto it = counters_.cbegin(); it != counters_.cend(); ++it) {
        const int n = logic_->count(it.key());
        it.value()->setText(QString::number(n));
        QPalette p = it.value()->palette();
        const qav_rgb c = qav_wizard_counter_colour(n);
        p.setColor(QPalette::Base, QColor(c.r, c.g, c.b));
        it.value()->setPalette(p);
    }
}

void qav_wizard_window::recount_if_asked()
{
    if (qav_wizard_logic::take_refresh_flag() && logic_->refresh())
        redraw();
}

bool qav_wizard_window::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        recount_if_asked();
    return QDialog::event(e);
}

// The wizard's own close (its button, Esc) switches it off for the next starts too.
void qav_wizard_window::reject()
{
    logic_->switch_off();
    QDialog::reject();
}

// Any other close (the program's exit, the main window closing with it) leaves the switch as
// the clerk set it: the wizard opens again at the next start.
void qav_wizard_window::closeEvent(QCloseEvent* e)
{
    if (isVisible())
        QDialog::done(QDialog::Rejected);
    e->accept();
}

namespace {

// The main window's form that holds a wizard shown inside it (nullptr for a window of its own).
QMdiSubWindow* form_of(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            return sub;
    return nullptr;
}

}  // namespace

qav_wizard_window* qav_wizard_show(QWidget* parent)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == u"f_qav_wizard" && w->isVisible()) {
            if (QMdiSubWindow* sub = form_of(w); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            w->raise();
            w->activateWindow();
            return static_cast<qav_wizard_window*>(w);
        }
    auto* w = new qav_wizard_window(parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (w->kileptetes()) {
        delete w;
        return nullptr;
    }
    // Inside the main window the wizard is one of its forms, so that the lists it opens come
    // up above it; it counts again when its form becomes the active one.
    if (QMdiArea* area = ui::form_area()) {
        // The wizard scrolls its groups itself, and has no minimise or maximise button inside
        // the main window either.
        ui::form_place place;
        place.scrolls = false;
        place.min_max = false;
        ui::show_form(w, place);
        if (QMdiSubWindow* sub = form_of(w))
            QObject::connect(area, &QMdiArea::subWindowActivated, w, [w, sub](QMdiSubWindow* now) {
                if (now == sub)
                    w->recount_if_asked();
            });
        return w;
    }
    w->show();
    return w;
}

void register_wizard_forms()
{
    shell::form_registry::instance().add(QStringLiteral("qav_wizard"),
                                         [](QWidget* parent, const QVariantList&) { qav_wizard_show(parent); });
}

}  // namespace qaltin::postal
