#pragma once
// The dialog "Állomás adatok konvertálása Excel táblába": four code patterns, the target
// file, and the button that writes the stations of the setup's registry into one sheet.

#include "station/exports/sitetoexcel.h"

#include <QDialog>

class QLineEdit;

namespace qaltin::station {

class f_sitetoexcel : public QDialog {
    Q_OBJECT
public:
    explicit f_sitetoexcel(QWidget* parent = nullptr, const QVariantList& args = {});

    qev_sitetoexcel& logic() { return export_; }
    // "Konverzió": asks before an existing file is replaced, then runs and says which file
    // it wrote (-5 when the user keeps the existing file).
    int sitetoexcel_main();

private:
    qev_sitetoexcel export_;
    QLineEdit *partnerkod_ = nullptr, *halozatkod_ = nullptr, *okiratszam_ = nullptr, *allomaskod_ = nullptr;
    QLineEdit* xls_ = nullptr;
    QString chosen_xls_;  // the name last chosen in the save dialog, which asked already
};

}  // namespace qaltin::station
