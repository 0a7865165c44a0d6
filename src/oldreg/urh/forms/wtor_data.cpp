/*
 * Computes a tower's effective heights and radiated powers from the antenna's installation data
 * and shows them for correction. The logic object holds both the inputs and the results; the
 * window ties each number box to a variable of it and each result box to a field name. A
 * calculation button first copies the boxes into the logic, then runs one step of it, then redraws
 * both sides. The results are handed on by the "Memo" button, while leaving the window otherwise
 * skips that step.
 */
#include "oldreg/urh/forms/wtor_data.h"

#include "oldreg/forms/oldreg_widgets.h"

#include "shell/form_registry.h"
#include "platform/ui/window_teardown.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace qaltin::oldreg {

// Runs while logic_, inputs_ and computed_ still exist. The child widgets, whose handlers use
// these members, would otherwise be deleted by the base class after the members are gone.
wtor_data::~wtor_data()
{
    ui::detach_children(this);
}

// Builds three groups side by side: the inputs, the computed main and neighbour directions, and
// the tower's twelve directions. refresh() comes last, as it fills the boxes that input() and
// computed() have registered by then.
wtor_data::wtor_data(QWidget* parent, const QString& muvelet, const shell::radiokornyezet& env, const urhallomas* station, urhtorony* tower,
                     const QString& station_alias)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      logic_(muvelet, env, station, tower, station_alias)
{
    setObjectName(QStringLiteral("wtor_data"));
    setWindowTitle(QStringLiteral("Torony adatok generálása"));
    auto* top = new QHBoxLayout(this);

    // The installation inputs.
    auto* install = new QGroupBox(QStringLiteral("Antenna telepítési adatai:"), this);
    auto* ig = new QGridLayout(install);
    ig->addWidget(new QLabel(QStringLiteral("Koordináták:"), install), 0, 0, 1, 2);
    ig->addWidget(new QLabel(QStringLiteral("EOV  X:"), install), 1, 0);
    // The two coordinate ranges meet only at 400000, so a swapped pair such as X 650000 and Y
    // 240000 does not fit the boxes.
    ig->addWidget(input("get_eovx", 0, 400000, 0, &logic_.in.eovx), 1, 1);
    ig->addWidget(new QLabel(QStringLiteral("EOV  Y:"), install), 2, 0);
    ig->addWidget(input("get_eovy", 400000, 1000000, 0, &logic_.in.eovy), 2, 1);
    ig->addWidget(new QLabel(QStringLiteral("Felszín feletti mag.:"), install), 3, 0);
    ig->addWidget(input("get_antmag", 0, 200, 1, &logic_.in.antmag), 3, 1);
    ig->addWidget(new QLabel(QStringLiteral("Fősugárzási jellemzők:"), install), 4, 0, 1, 4);
    ig->addWidget(new QLabel(QStringLiteral("Irány"), install), 5, 1);
    ig->addWidget(new QLabel(QStringLiteral("heff"), install), 5, 2);
    ig->addWidget(new QLabel(QStringLiteral("ERP"), install), 5, 3);
    for (int k = 0; k < 3; ++k) {
        ig->addWidget(new QLabel(QStringLiteral("%1.").arg(k + 1), install), 6 + k, 0);
        // The temporary byte array behind constData() lives until the end of the whole statement,
        // and input() copies the name, so no pointer to it remains.
        ig->addWidget(input(QStringLiteral("get_foir%1").arg(k + 1).toLatin1().constData(), 0, 360, 0, &logic_.in.foir[k]), 6 + k, 1);
        ig->addWidget(input(QStringLiteral("get_foheff%1").arg(k + 1).toLatin1().constData(), 0, 1000, 0, &logic_.in.foheff[k]), 6 + k, 2);
        ig->addWidget(input(QStringLiteral("get_foerp%1").arg(k + 1).toLatin1().constData(), -99.9, 30, 1, &logic_.in.foerp[k]), 6 + k, 3);
    }
    anev_ = new QLineEdit(install);
    anev_->setObjectName(QStringLiteral("get_anev"));
    // The type is not typed here but chosen through the button beside it; refresh() writes it in
    // from the logic.
    anev_->setReadOnly(true);
    ig->addWidget(anev_, 9, 0, 1, 3);
    auto* antlist = new QPushButton(QStringLiteral("Típus..."), install);
    antlist->setObjectName(QStringLiteral("pb_antlist"));
    antlist->setToolTip(QStringLiteral("Antennák listája"));
    antlist->setStatusTip(QStringLiteral("Antenna típus kiválasztása listából"));
    connect(antlist, &QPushButton::clicked, this, [this] {
        const auto key = shell::form_registry::instance().call(QStringLiteral("antenna_grid"), this, {logic_.terrain.refdir});
        // When the antenna list gives no key, the logic is called with an empty string.
        logic_.choose_antenna(key ? key->toString() : QString());
        refresh();
    });
    ig->addWidget(antlist, 9, 3);
    ig->setRowStretch(10, 1);

    auto* buttons = new QHBoxLayout;
    auto* heff = new QPushButton(QStringLiteral("heff"), install);
    heff->setObjectName(QStringLiteral("pb_heff"));
    heff->setToolTip(QStringLiteral("heff számítás 12 irányba"));
    connect(heff, &QPushButton::clicked, this, [this] {
        // The boxes are copied into the logic before the calculation, which would otherwise work
        // with the old inputs; refresh() would then also write those old values over what was
        // typed.
        take_inputs();
        logic_.heff12();
        refresh();
    });
    auto* erp = new QPushButton(QStringLiteral("ERP"), install);
    erp->setObjectName(QStringLiteral("pb_erp"));
    erp->setToolTip(QStringLiteral("ERP számítás 12 irányba"));
    connect(erp, &QPushButton::clicked, this, [this] {
        take_inputs();
        logic_.erp12();
        refresh();
    });
    auto* memo = new QPushButton(QStringLiteral("Memo"), install);
    memo->setObjectName(QStringLiteral("pb_save"));
    memo->setToolTip(QStringLiteral("Memórizál"));
    memo->setStatusTip(QStringLiteral("Számított adatok átadása a memóriában lévő URH állomásnak"));
    connect(memo, &QPushButton::clicked, this, [this] {
        // The results are passed on before the window closes; the quit button rejects without this
        // call.
        logic_.memo();
        accept();
    });
    auto* quit = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), install);
    quit->setObjectName(QStringLiteral("pb_kilep"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {heff, erp, memo, quit}) {
        // Keeps Enter in a number box from setting off one of the buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    ig->addLayout(buttons, 11, 0, 1, 4);
    top->addWidget(install);

    // The computed values.
    auto* calc = new QGroupBox(QStringLiteral("Számított adatok"), this);
    auto* cg = new QGridLayout(calc);
    // The caption carries the calculation: its callback takes the inputs, computes the site height
    // and redraws.
    cg->addWidget(pick_caption(QStringLiteral("Telephely magassága:"), calc, [this] {
        take_inputs();
        logic_.site_height();
        refresh();
    }, true), 0, 0);
    cg->addWidget(computed(QStringLiteral("tfmag")), 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Fősugárzási értékek"), calc), 1, 0, 1, 4);
    cg->addWidget(new QLabel(QStringLiteral("Irány"), calc), 2, 1);
    cg->addWidget(new QLabel(QStringLiteral("heff"), calc), 2, 2);
    cg->addWidget(new QLabel(QStringLiteral("ERP"), calc), 2, 3);
    for (int k = 1; k <= 3; ++k) {
        // k is captured by value because the loop has ended by the time the callback runs. It
        // counts from 1, as the field names do, while the input arrays above count from 0.
        cg->addWidget(pick_caption(QStringLiteral("Főirány%1:").arg(k), calc, [this, k] {
            take_inputs();
            logic_.main_heff(k);
            refresh();
        }, true), 2 + k, 0);
        cg->addWidget(computed(QStringLiteral("foir%1").arg(k)), 2 + k, 1);
        cg->addWidget(computed(QStringLiteral("foheff%1").arg(k)), 2 + k, 2);
        cg->addWidget(computed(QStringLiteral("foerp%1").arg(k)), 2 + k, 3);
    }
    cg->addWidget(new QLabel(QStringLiteral("Szomszédos országok felé sugárzott értékek"), calc), 6, 0, 1, 4);
    for (int k = 1; k <= 5; ++k) {
        cg->addWidget(new QLabel(QStringLiteral("Szir%1:").arg(k), calc), 6 + k, 0);
        cg->addWidget(computed(QStringLiteral("szir%1").arg(k)), 6 + k, 1);
        cg->addWidget(computed(QStringLiteral("szheff%1").arg(k)), 6 + k, 2);
        cg->addWidget(computed(QStringLiteral("szerp%1").arg(k)), 6 + k, 3);
    }
    cg->setRowStretch(12, 1);
    top->addWidget(calc);

    auto* tower_box = new QGroupBox(QStringLiteral("Torony adatok"), this);
    auto* tg = new QGridLayout(tower_box);
    tg->setVerticalSpacing(2);
    tg->addWidget(new QLabel(QStringLiteral("Irány"), tower_box), 0, 0);
    tg->addWidget(new QLabel(QStringLiteral("heff"), tower_box), 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("ERP"), tower_box), 0, 2);
    for (int i = 1; i <= 12; ++i) {
        // The twelve directions are 30 degrees apart: row 1 is 0, row 2 is 30 and row 12 is 330.
        tg->addWidget(new QLabel(QString::number(30 * (i - 1)) + u' ', tower_box), i, 0, Qt::AlignRight);
        tg->addWidget(computed(QStringLiteral("heff%1").arg(i)), i, 1);
        tg->addWidget(computed(QStringLiteral("erp%1").arg(i)), i, 2);
    }
    top->addWidget(tower_box);
    refresh();
}

// Creates a number box and registers it with the variable it stands for. take_inputs() and
// refresh() use the pointer throughout the window's life, so it must point to something that lives
// as long, here the logic's inputs.
QDoubleSpinBox* wtor_data::input(const char* name, double lo, double hi, int decimals, double* bound)
{
    auto* s = new QDoubleSpinBox(this);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    // The decimals are set before the value, since the box rounds a value to them when it is set.
    s->setDecimals(decimals);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    s->setValue(*bound);
    inputs_.append({s, bound});
    return s;
}

// Creates a result box whose field name is both the key for the logic's value and set calls and
// the end of the object name, so a misspelt name would break the link to the logic.
QLineEdit* wtor_data::computed(const QString& field)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("get_sz_") + field);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(70);
    connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
        bool ok = false;
        // Results may be overwritten by hand. Text that is no number, "12,5" with a comma
        // included, is not stored, and the refresh puts the logic's value back.
        const double v = e->text().trimmed().toDouble(&ok);
        if (ok)
            logic_.set(field, v);
        refresh();
    });
    computed_.insert(field, e);
    return e;
}

// Copies the boxes into the variables they are bound to, the opposite direction of the second loop
// in refresh().
void wtor_data::take_inputs()
{
    for (const auto& [box, bound] : inputs_)
        *bound = box->value();
}

// Redraws the window from the logic, results and inputs alike, so a value the logic has changed
// becomes visible.
void wtor_data::refresh()
{
    for (auto it = computed_.begin(); it != computed_.end(); ++it) {
        const double v = logic_.value(it.key()).toDouble();
        // The name decides the format: erp3, foerp1 and szerp2 get one decimal, so 12.34 shows as
        // 12.3, while heights and directions are shown as whole numbers.
        const bool one_decimal = it.key().contains(QStringLiteral("erp"));
        it.value()->setText(QString::number(v, 'f', one_decimal ? 1 : 0));
    }
    for (const auto& [box, bound] : inputs_)
        box->setValue(*bound);
    anev_->setText(logic_.anttipus.trimmed());
}

// The logic may already ask to leave while it is being constructed; the window is then not shown
// and the answer is false. True means just that the window was shown, whether it was left through
// "Memo" or not.
bool tor_data_dialog(QWidget* parent, const QString& muvelet, const shell::radiokornyezet& env, const urhallomas* station,
                     urhtorony* tower)
{
    wtor_data d(parent, muvelet, env, station, tower);
    if (d.logic().kilepes)
        return false;
    d.exec();
    return true;
}

}  // namespace qaltin::oldreg
