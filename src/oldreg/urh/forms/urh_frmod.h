#pragma once
// The frequency editor "Frekvencia módosítások" (form `f_frmod`) over the logic of
// urh_frekvencia.h, and the transmit-frequency prompt " Adatbekérés" (`urh_getaktfreki`).

#include "oldreg/urh/urh_frekvencia.h"

#include <QDialog>
#include <QVariant>

class QTableWidget;

namespace qaltin::oldreg {

class f_frmod : public QDialog {
public:
    f_frmod(QWidget* parent, const QString& work_dir, urhallomasfreki& list, const QString& channels = QStringLiteral("unycsatnev"));
    urh_frekikarbantarto& logic() { return logic_; }
    // Redraws the grid from the work table.
    void redraw();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void entered(int row, int column);
    void press_ok();
    urh_frekikarbantarto logic_;
    QTableWidget* grid_ = nullptr;
    bool drawing_ = false;
};

// Opens the editor; "OK" after OK (the list rebuilt), "ESC" otherwise.
QString urh_frekikarbantarto_dialog(QWidget* parent, const QString& work_dir, urhallomasfreki& list,
                                    const QString& channels = QStringLiteral("unycsatnev"));

// The prompt's answer for an argument that is not a number.
inline constexpr double getaktfreki_not_a_number = -99999.99999;

class f_getaktfreki : public QDialog {
public:
    f_getaktfreki(QWidget* parent, double shown);
    double aktfreki = -1;
};

// The frequency typed (0 or more) after OK, -1 after "Esc", -99999.99999 at once when the
// argument is not a number.
double urh_getaktfreki(QWidget* parent, const QVariant& shown);

}  // namespace qaltin::oldreg
