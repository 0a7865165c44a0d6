#pragma once
// The dialog "Kötegelt heff és átlag ERP számítások /Qelmo3/": three code patterns, the
// ticks of the four calculations and their two limits, the two buttons and the read-only
// result box. The calculations themselves are the batch logic's.

#include "station/batch/hefferp_batch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace qaltin::station {

class f_hefferp : public QDialog {
    Q_OBJECT
public:
    explicit f_hefferp(QWidget* parent = nullptr, const QVariantList& args = {});

    qev_calc_kot_hefferp& batch() { return batch_; }
    // "Számítás" and "Antenna ellenőrzés".
    void szamitasok();
    void check_antenna();

private:
    void take();
    void show_result();
    QCheckBox* tick(const QString& name, const QString& caption, bool on);

    qev_calc_kot_hefferp batch_;
    QLineEdit *get_ekod_ = nullptr, *get_hkod_ = nullptr, *get_okiratszam_ = nullptr;
    QCheckBox *erp_ = nullptr, *tfmag_ = nullptr, *heff_ = nullptr, *antir_ = nullptr, *kozpont_ = nullptr, *modrec_ = nullptr;
    QPlainTextEdit* szoveg_ = nullptr;
};

}  // namespace qaltin::station
