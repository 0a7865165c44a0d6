#pragma once
// The dialog "Export" of the station data export: the code patterns, the area, band and
// bandwidth filters with their ticks, the export type with its file name, and the grid of
// data-source directories. The run and the list are the export logic's; closing the dialog
// keeps the list for the next time.

#include "station/exports/sitedataexport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace qaltin::station {

class f_sitedataexport : public QDialog {
    Q_OBJECT
public:
    explicit f_sitedataexport(QWidget* parent = nullptr, const QVariantList& args = {});

    qev_sitedataexport& logic() { return export_; }
    // "Leválogatás": asks before files that exist are replaced, then runs and says which
    // files it wrote (-5 when the user keeps the existing files).
    int leval_main();
    // The grid's actions: double click, "..." and "X" of a row.
    void add_directory();
    void change_directory(int row);
    void remove_directory(int row);
    // Stands in for the directory dialog (tests): title, button, start → the choice.
    std::function<QString(const QString&, const QString&, const QString&)> directory_picker;

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take();
    void fill_grid();
    void show_type();
    QDoubleSpinBox* number_box(const QString& name, double lo, double hi, int decimals, double value);
    QString pick_directory(const QString& title, const QString& button, const QString& start);

    qev_sitedataexport export_;
    QLineEdit *pkod_ = nullptr, *hkod_ = nullptr, *iratszam_ = nullptr;
    QCheckBox *terulet_ = nullptr, *frekvencia_ = nullptr, *txchspace_ = nullptr;
    QDoubleSpinBox *eovx_ = nullptr, *eovy_ = nullptr, *sugar_ = nullptr;
    QDoubleSpinBox *fr_tol_ = nullptr, *fr_ig_ = nullptr, *bw_tol_ = nullptr, *bw_ig_ = nullptr;
    QRadioButton *as_xls_ = nullptr, *as_kml_ = nullptr;
    QLabel *lb_xls_ = nullptr, *lb_kml_ = nullptr;
    QLineEdit *xls_ = nullptr, *kml_ = nullptr;
    QTableWidget* grid_ = nullptr;
    bool saved_ = false;
    // The names last chosen in the save dialog, which asked before an existing file.
    QString chosen_xls_, chosen_kml_;
};

}  // namespace qaltin::station
