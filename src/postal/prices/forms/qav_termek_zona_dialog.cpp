/*
 * Edits a zone choice, a net price and a VAT rate in a values struct that belongs to the caller.
 * The constructor fills the controls from the struct, the event filter tidies a box's text when
 * the focus leaves it, and ok() checks the texts and then the numbers before it writes anything
 * back. The dialog holds a reference to the struct, which must therefore outlive it.
 */
#include "postal/prices/forms/qav_termek_zona_dialog.h"

#include "postal/prices/forms/qav_termek_sav_dialogs.h"
#include "postal/prices/qav_termek_sav.h"

#include "platform/message.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

termek_zona_ertekszerkeszto::termek_zona_ertekszerkeszto(qav_zonaar_values& values, QWidget* parent) : QDialog(parent), values_(values)
{
    setObjectName(QStringLiteral("termek_zona_ertekszerkeszto"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Zóna kiválasztása és a hozzá tartozó ár szerkesztése"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    cmb_zonadefnev_ = new QComboBox(this);
    cmb_zonadefnev_->setObjectName(QStringLiteral("cmb_zonadefnev"));
    cmb_zonadefnev_->setEditable(false);
    cmb_zonadefnev_->setMaxVisibleItems(16);
    for (const qav_termek_zonadef& z : values.offered)
        cmb_zonadefnev_->addItem(z.zonadefnev);
    // values.index counts from 1 and the combo box from 0, so index 3 selects entry 2. A position
    // outside the offered zones falls back to the first zone.
    if (!values.offered.isEmpty())
        cmb_zonadefnev_->setCurrentIndex(values.index >= 1 && values.index <= values.offered.size() ? values.index - 1 : 0);
    form->addRow(QStringLiteral("Zóna neve:"), cmb_zonadefnev_);
    const auto unit_box = [&](const char* name, const QString& text, int width, const QString& unit, const QString& label) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setMaxLength(width);
        box->setText(text);
        box->installEventFilter(this);
        auto* row = new QHBoxLayout();
        row->addWidget(box, 1);
        row->addWidget(new QLabel(unit, this));
        form->addRow(label, row);
        return box;
    };
    // A price of 100000 Ft or more does not fit with five decimals: its decimals then give way.
    QString price = qav_zonaar_price_text(values.ar);
    // 123456.78901 has its point at index 6, so 10 - 6 - 1 leaves three decimals: 123456.789,
    // exactly ten characters. Left as it was, the text would be cut at the box's maximum length
    // instead of being rounded.
    if (price.size() > 10)
        price = QString::number(values.ar, 'f', std::max(0, 10 - int(price.indexOf(u'.')) - 1));
    tb_ar_ = unit_box("tb_ar", price, 10, QStringLiteral("Ft"), QStringLiteral("Nettó ár:"));
    tb_afakulcs_ = unit_box("tb_afakulcs", qav_zonaar_vat_text(values.afakulcs), 5, QStringLiteral("%"), QStringLiteral("ÁFA kulcs:"));
    layout->addLayout(form);
    QPushButton* pb_ok = nullptr;
    layout->addLayout(termek_ok_row(this, &pb_ok));
    connect(pb_ok, &QPushButton::clicked, this, [this] { ok(); });
    adjustSize();
}

bool termek_zona_ertekszerkeszto::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // The selection waits for the event loop, because a mouse click that brings the focus would
    // otherwise clear it again. With the box as context, the timer does nothing once the box is
    // gone.
    if (box && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    else if (box && event->type() == QEvent::FocusOut)
        box->setText(qav_sav_clean(box->text()));
    return QDialog::eventFilter(watched, event);
}

void termek_zona_ertekszerkeszto::ok()
{
    // The raw texts are checked before they are turned into numbers. The first refused box gets
    // the focus and the dialog stays open.
    for (auto [box, what] : {std::pair{tb_ar_, QStringLiteral("nettó ár")}, std::pair{tb_afakulcs_, QStringLiteral("ÁFA kulcs")}})
        if (const auto refusal = qav_decimals_refusal(box->text(), what)) {
            ui::status(*refusal, 2000, true);
            box->setFocus();
            return;
        }
    const double ar = qav_zonaar_number(tb_ar_->text());
    const double afakulcs = qav_zonaar_number(tb_afakulcs_->text());
    if (const auto refusal = qav_zonaar_check(ar, afakulcs)) {
        ui::message(*refusal, ui::msg_warning, QStringLiteral("Adat hiba"));
        return;
    }
    // With no zone offered currentIndex() is -1, which gives 0 here, and the dialog stays open
    // without a result.
    const int chosen = cmb_zonadefnev_->currentIndex() + 1;
    if (chosen < 1)
        return;
    // The caller's struct is first written here, after the last check, which is what keeps it
    // untouched on cancel.
    values_.index = chosen;
    values_.ar = ar;
    values_.afakulcs = afakulcs;
    win_return_ = chosen;
    accept();
}

int termek_zona_ertekszerkeszto_run(qav_zonaar_values& values, QWidget* parent)
{
    termek_zona_ertekszerkeszto d(values, parent);
    d.exec();
    return d.win_return();
}

}  // namespace qaltin::postal
