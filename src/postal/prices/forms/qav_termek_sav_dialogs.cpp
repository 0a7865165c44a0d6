/*
 * Two modal dialogs for band values and the button row they share with other windows. Each
 * dialog's ok reads the boxes, has the check functions judge them and, on a refusal, shows the
 * reason, sets the focus and stays open. Only accepted input sets win_return_ and closes the
 * dialog. The run functions put the dialog on the stack, wait for it and return win_return, which
 * is still -1 after a cancel.
 */
#include "postal/prices/forms/qav_termek_sav_dialogs.h"

#include "postal/base/forms/qav_form_buttons.h"

#include "platform/message.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// Five characters and the range 0 to 99999 belong together. No minus sign gets through, so a typed
// limit can never be mistaken for the -1 of a cancel.
QLineEdit* limit_box(QWidget* parent, const char* name, int value)
{
    auto* box = new QLineEdit(QString::number(value), parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(5);
    box->setValidator(new QIntValidator(0, 99999, box));
    return box;
}

// A disabled box cannot take the focus, so for a fixed limit the focus stays where it is.
void focus_unless_disabled(QLineEdit* box)
{
    if (box->isEnabled())
        box->setFocus();
}

}  // namespace

// "Ok" is left unconnected: the caller must check its input before accepting, or may keep the
// button disabled.
QHBoxLayout* termek_ok_row(QDialog* d, QPushButton** ok)
{
    auto* row = new QHBoxLayout();
    *ok = new QPushButton(QStringLiteral("Ok"), d);
    (*ok)->setObjectName(QStringLiteral("pb_ok"));
    (*ok)->setAutoDefault(false);
    auto* esc = qav_close_button(d);
    row->addStretch(1);
    row->addWidget(*ok);
    row->addWidget(esc);
    QObject::connect(esc, &QPushButton::clicked, d, &QDialog::reject);
    return row;
}

// Keeps a reference to `values`, so the caller's object must outlive the dialog.
termek_sav_ertekszerkeszto::termek_sav_ertekszerkeszto(int limit_min, int limit_max, bool lower_fixed, bool upper_fixed,
                                                       qav_sav_values& values, QWidget* parent)
    : QDialog(parent), limit_min_(limit_min), limit_max_(limit_max), values_(values)
{
    setObjectName(QStringLiteral("termek_sav_ertekszerkeszto"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Tartomány adatainak szerkesztése"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    tb_also_ = limit_box(this, "tb_also", values.also);
    tb_felso_ = limit_box(this, "tb_felso", values.felso);
    tb_also_->setEnabled(!lower_fixed);
    tb_felso_->setEnabled(!upper_fixed);
    form->addRow(QStringLiteral("Alsó határérték:"), tb_also_);
    form->addRow(QStringLiteral("Felső határérték:"), tb_felso_);
    tb_ar_ = new QLineEdit(QString::number(values.ar, 'f', 5), this);
    tb_ar_->setObjectName(QStringLiteral("tb_ar"));
    tb_ar_->setMaxLength(12);
    lb_unit_ = new QLabel(qav_sav_unit(values.fixar), this);
    lb_unit_->setObjectName(QStringLiteral("lb_ar_mertekegyseg"));
    auto* price = new QHBoxLayout();
    price->addWidget(tb_ar_, 1);
    price->addWidget(lb_unit_);
    auto* lb_ar = new QLabel(QStringLiteral("Nettó ár:"), this);
    form->addRow(lb_ar, price);
    kind_ = new QButtonGroup(this);
    auto* rb1 = new QRadioButton(QStringLiteral("Fix Ft ár a teljes tartományban "), this);
    rb1->setObjectName(QStringLiteral("rb_kmartipus_1"));
    auto* rb2 = new QRadioButton(QStringLiteral("Ft/km ár a tartományon belül "), this);
    rb2->setObjectName(QStringLiteral("rb_kmartipus_2"));
    // The button ids are the fixar values themselves, so checkedId and the clicked id can be used
    // for the price kind and its unit without a translation.
    kind_->addButton(rb1, 1);
    kind_->addButton(rb2, 2);
    (values.fixar == 2 ? rb2 : rb1)->setChecked(true);
    form->addRow(rb1);
    form->addRow(rb2);
    tb_afakulcs_ = new QLineEdit(QString::number(values.afakulcs, 'f', 2), this);
    tb_afakulcs_->setObjectName(QStringLiteral("tb_afakulcs"));
    tb_afakulcs_->setMaxLength(5);
    auto* vat = new QHBoxLayout();
    vat->addWidget(tb_afakulcs_, 1);
    auto* percent = new QLabel(QStringLiteral("%"), this);
    vat->addWidget(percent);
    auto* lb_afa = new QLabel(QStringLiteral("ÁFA kulcs:"), this);
    form->addRow(lb_afa, vat);
    layout->addLayout(form);
    QPushButton* pb_ok = nullptr;
    layout->addLayout(termek_ok_row(this, &pb_ok));
    connect(pb_ok, &QPushButton::clicked, this, [this] { ok(); });
    connect(kind_, &QButtonGroup::idClicked, this, [this](int id) { lb_unit_->setText(qav_sav_unit(id)); });
    // A negative price asks for the limits only.
    if (values.ar < 0)
        for (QWidget* w : std::initializer_list<QWidget*>{lb_ar, tb_ar_, lb_unit_, rb1, rb2, lb_afa, tb_afakulcs_, percent})
            w->hide();
    for (QLineEdit* box : {tb_also_, tb_felso_, tb_ar_, tb_afakulcs_})
        box->installEventFilter(this);
    // Done after the hiding above, so that the dialog shrinks to the rows that remain.
    adjustSize();
}

bool termek_sav_ertekszerkeszto::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // The selection waits for the event loop: a mouse click gives the focus first and then places
    // the cursor, which would undo a selection made right here. With the box as context, the call
    // is dropped if the box is gone by then.
    if (box && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    else if ((box == tb_ar_ || box == tb_afakulcs_) && event->type() == QEvent::FocusOut)
        box->setText(qav_sav_clean(box->text()));
    return QDialog::eventFilter(watched, event);
}

void termek_sav_ertekszerkeszto::ok()
{
    // Starts from the caller's values, so whatever the dialog does not show is kept. The work is
    // done on this copy, and a refusal further down leaves values_ untouched.
    qav_sav_values v = values_;
    v.also = tb_also_->text().toInt();
    v.felso = tb_felso_->text().toInt();
    // A hidden price hands the caller's own values back.
    if (!tb_ar_->isHidden()) {
        // The text is judged as typed, before qav_sav_clean changes it. The hidden state is asked
        // for, not visibility, because a box also counts as invisible whenever its dialog is not
        // on screen.
        for (auto [box, what] : {std::pair{tb_ar_, QStringLiteral("ár")}, std::pair{tb_afakulcs_, QStringLiteral("ÁFA kulcs")}})
            if (const auto refusal = qav_decimals_refusal(box->text(), what)) {
                ui::status(*refusal, 2000, true);
                focus_unless_disabled(box);
                return;
            }
        v.ar = qav_sav_number(qav_sav_clean(tb_ar_->text()));
        v.afakulcs = qav_sav_number(qav_sav_clean(tb_afakulcs_->text()));
        // Only id 2 gives 2; anything else becomes 1, the same default as when the dialog opens.
        v.fixar = kind_->checkedId() == 2 ? 2 : 1;
    }
    // Runs also when only the limits are asked for. A refusal that names neither the upper limit
    // nor the VAT rate sends the focus to the lower limit.
    if (const auto refusal = qav_sav_check(limit_min_, limit_max_, v)) {
        ui::status(refusal->text, 2000, true);
        focus_unless_disabled(refusal->focus == qav_sav_focus::felso     ? tb_felso_
                              : refusal->focus == qav_sav_focus::afakulcs ? tb_afakulcs_
                                                                           : tb_also_);
        return;
    }
    // The one place where the caller's values change, reached after every check has passed.
    values_ = v;
    win_return_ = v.felso;
    accept();
}

termek_sav_ujhatarertek::termek_sav_ujhatarertek(int lower, int maximum, QWidget* parent)
    : QDialog(parent), lower_(lower), maximum_(maximum)
{
    setObjectName(QStringLiteral("termek_sav_ujhatarertek"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Új tartomány megadása"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    // The lower limit and the largest value are there to be read only; ok takes them from lower_
    // and maximum_, not from these boxes.
    auto* tb_min = limit_box(this, "tb_also", lower);
    tb_min->setReadOnly(true);
    auto* tb_max = limit_box(this, "tb_max", maximum);
    tb_max->setReadOnly(true);
    tb_new_ = limit_box(this, "tb_new", qav_sav_ujhatar_proposal(lower, maximum));
    form->addRow(QStringLiteral("Új tartomány alsó értéke"), tb_min);
    form->addRow(QStringLiteral("Új tartomány felső értéke"), tb_new_);
    form->addRow(QStringLiteral("Felső értékként megadható legnagyobb szám:"), tb_max);
    layout->addLayout(form);
    QPushButton* pb_ok = nullptr;
    layout->addLayout(termek_ok_row(this, &pb_ok));
    connect(pb_ok, &QPushButton::clicked, this, [this] { ok(); });
    tb_new_->setFocus();
    // With the proposal selected, the first key typed replaces it.
    tb_new_->selectAll();
    adjustSize();
}

void termek_sav_ujhatarertek::ok()
{
    const int value = tb_new_->text().toInt();
    // The validator admits anything from 0 to 99999; whether the number fits between this band's
    // own limits is decided here.
    if (const auto refusal = qav_sav_ujhatar_check(lower_, maximum_, value)) {
        ui::status(*refusal, 2000, true);
        tb_new_->setFocus();
        return;
    }
    win_return_ = value;
    accept();
}

// After "Ok" `values` holds the accepted input and the upper limit is returned, so 500 typed as
// upper limit gives 500. A cancel gives -1 and leaves `values` as it was.
int termek_sav_ertekszerkeszto_run(int limit_min, int limit_max, bool lower_fixed, bool upper_fixed, qav_sav_values& values,
                                   QWidget* parent)
{
    termek_sav_ertekszerkeszto d(limit_min, limit_max, lower_fixed, upper_fixed, values, parent);
    d.exec();
    return d.win_return();
}

// Returns the accepted upper limit, or -1 after a cancel.
int termek_sav_ujhatarertek_run(int lower, int maximum, QWidget* parent)
{
    termek_sav_ujhatarertek d(lower, maximum, parent);
    d.exec();
    return d.win_return();
}

}  // namespace qaltin::postal
