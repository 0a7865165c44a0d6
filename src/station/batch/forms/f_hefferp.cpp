/*
 * Shows the filter patterns and calculation options of a batch object, runs its calculations or
 * its antenna check, and displays the text it leaves behind. The batch object holds the state: the
 * constructor fills the widgets from it, and each button copies the widgets back, calls the batch
 * and then refreshes the result box. An edit in a widget therefore reaches the batch at the next
 * button press, not while typing.
 */
#include "station/batch/forms/f_hefferp.h"

#include "station/exports/forms/dialog_parts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qaltin::station {

// batch_ is built from the arguments before the body runs, so the boxes and ticks below can take
// their starting values from it.
f_hefferp::f_hefferp(QWidget* parent, const QVariantList& args) : QDialog(parent), batch_(args)
{
    setObjectName(QStringLiteral("f_hefferp"));
    setWindowTitle(QStringLiteral("Kötegelt heff és átlag ERP számítások /Qelmo3/"));
    setModal(true);

    auto* filter = new QGroupBox(QStringLiteral(" Hálózat szűrési feltétel: "), this);
    auto* form = new QFormLayout(filter);
    const auto box = [filter](const QString& name, int length, const QString& value) {
        return pattern_box(filter, name, length, value);
    };
    get_ekod_ = box(QStringLiteral("get_ekod"), 6, batch_.get_ekod);
    get_hkod_ = box(QStringLiteral("get_hkod"), 31, batch_.get_hkod);
    get_okiratszam_ = box(QStringLiteral("get_okiratszam"), 20, batch_.get_okiratszam.toUpper());
    // textEdited reports the user's edits and not setText, so the correction does not call itself
    // again. setText moves the cursor to the end; without restoring it, a letter typed in the
    // middle would throw the user out of place.
    connect(get_okiratszam_, &QLineEdit::textEdited, get_okiratszam_, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int at = get_okiratszam_->cursorPosition();
            get_okiratszam_->setText(t.toUpper());
            get_okiratszam_->setCursorPosition(at);
        }
    });
    form->addRow(QStringLiteral("Partnerkód: "), get_ekod_);
    form->addRow(QStringLiteral("Hálózatkód: "), get_hkod_);
    form->addRow(QStringLiteral("Okiratszám: "), get_okiratszam_);

    auto* options = new QGroupBox(QStringLiteral(" Számítási opciók : "), this);
    auto* ol = new QVBoxLayout(options);
    erp_ = tick(QStringLiteral("cb_calc_erp"), QStringLiteral("Átlagos ERP számítása"), batch_.cb_calc_erp);
    tfmag_ = tick(QStringLiteral("cb_calc_tfmag"), QStringLiteral("Tf.magasság kiszámítása DTM-ből"), batch_.cb_calc_tfmag);
    heff_ = tick(QStringLiteral("cb_calc_heff"), QStringLiteral("Heff számítások"), batch_.cb_calc_heff);
    antir_ = tick(QStringLiteral("cb_calc_antir"), QStringLiteral("FX,FL áll. ant.irány számítása"), batch_.cb_calc_antir);
    kozpont_ = tick(QStringLiteral("cb_kozpont"), QStringLiteral("Csak az FB, FS, FG, FH állomásokat"), batch_.cb_kozpont);
    modrec_ = tick(QStringLiteral("cb_modrec"), QStringLiteral("Csak a módosított rekordokat"), batch_.cb_modrec);
    for (QCheckBox* b : {erp_, tfmag_, heff_, antir_, kozpont_, modrec_})
        ol->addWidget(b);

    auto* pb_calc = new QPushButton(QStringLiteral("Számítás"), this);
    pb_calc->setObjectName(QStringLiteral("pb_calc"));
    connect(pb_calc, &QPushButton::clicked, this, &f_hefferp::szamitasok);
    auto* pb_chk = new QPushButton(QStringLiteral("Antenna ellenőrzés"), this);
    pb_chk->setObjectName(QStringLiteral("pb_chkanttipus"));
    pb_chk->setStatusTip(QStringLiteral("Antenna karakterisztikák meglétének ellenőrzése"));
    pb_chk->setToolTip(pb_chk->statusTip());
    connect(pb_chk, &QPushButton::clicked, this, &f_hefferp::check_antenna);
    QPushButton* pb_esc = close_picture_button(this);

    szoveg_ = new QPlainTextEdit(this);
    szoveg_->setObjectName(QStringLiteral("szoveg"));
    szoveg_->setReadOnly(true);
    szoveg_->setLineWrapMode(QPlainTextEdit::NoWrap);
    szoveg_->setMinimumSize(560, 220);
    // Shows whatever text the batch already holds; the box must exist by now.
    show_result();

    auto* top = new QHBoxLayout;
    top->addWidget(filter, 1);
    top->addWidget(options, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pb_calc);
    buttons->addWidget(pb_chk);
    buttons->addStretch();
    buttons->addWidget(pb_esc);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(buttons);
    root->addWidget(szoveg_, 1);
}

QCheckBox* f_hefferp::tick(const QString& name, const QString& caption, bool on)
{
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(name);
    b->setChecked(on);
    return b;
}

// Must run before either batch call, or the batch would work with the values of the previous
// press.
void f_hefferp::take()
{
    batch_.get_ekod = get_ekod_->text();
    batch_.get_hkod = get_hkod_->text();
    // Converted again because text put in by setText does not pass through the textEdited handler.
    batch_.get_okiratszam = get_okiratszam_->text().toUpper();
    batch_.cb_calc_erp = erp_->isChecked();
    batch_.cb_calc_tfmag = tfmag_->isChecked();
    batch_.cb_calc_heff = heff_->isChecked();
    batch_.cb_calc_antir = antir_->isChecked();
    batch_.cb_kozpont = kozpont_->isChecked();
    batch_.cb_modrec = modrec_->isChecked();
}

void f_hefferp::show_result()
{
    QString t = batch_.szoveg;
    // Changes a copy, so the batch's own text keeps its line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    szoveg_->setPlainText(t);
}

void f_hefferp::szamitasok()
{
    take();
    // Override cursors form a stack, so this needs exactly one restore. The calculation runs in
    // this call and the result box is refreshed after it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    batch_.szamitasok();
    QApplication::restoreOverrideCursor();
    show_result();
}

void f_hefferp::check_antenna()
{
    take();
    batch_.check_antenna();
    show_result();
}

}  // namespace qaltin::station
