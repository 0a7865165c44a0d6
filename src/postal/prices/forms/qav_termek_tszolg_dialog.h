#pragma once
// The extra-service editor `termek_tobbletszolg_ertekszerkeszto` of the product window: the
// kind chosen from those offered, the description, fees and VAT rate, and on a page of its
// own the details of the kinds that have them. Modal; it closes only through "Ok" (after the
// checks) or its close button (Esc), and touches no table.

#include "postal/prices/qav_termek_tszolg.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

namespace qaltin::postal {

class termek_tobbletszolg_ertekszerkeszto : public QDialog {
public:
    // `offered` the kinds on offer, `rows` the product's rows; `row` comes in and, after "Ok",
    // holds the edited row (its key left as it was); after cancel it is untouched.
    termek_tobbletszolg_ertekszerkeszto(const QList<qav_tszolg_kind>& offered, const QList<qav_tszolg_row>& rows, qav_tszolg_row& row,
                                        QWidget* parent = nullptr);
    // The chosen kind's position among those offered (1 or more), or -1.
    int win_return() const { return win_return_; }
    void ok();

    // A detail page's controls (those the page lacks are null).
    struct detail {
        QWidget* page = nullptr;
        QCheckBox* cb_fixar = nullptr;
        QLineEdit* tb_sav_tol = nullptr;
        QLineEdit* tb_sav_ig = nullptr;
        QLineEdit* tb_sav_alape = nullptr;
        QLineEdit* tb_korf_minci = nullptr;
        QCheckBox* cb_korf_arpci = nullptr;
        QComboBox* cmb_idogarancia = nullptr;
        QLineEdit* tb_idogar_ora = nullptr;
        QList<QWidget*> banded;  // hidden while the price is fixed
        QList<QWidget*> hours;   // shown for the time-guarantee kinds 1 and 2
    };
    // The page shown (none when the frame is hidden).
    const detail* shown_page() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose_kind(int pos, bool tell);
    void fill_page(const qav_tszolg_row& row);
    detail* page_of(qav_tszolg_page p);

    QList<qav_tszolg_kind> offered_;
    QList<qav_tszolg_row> rows_;
    qav_tszolg_row& row_;
    int win_return_ = -1;
    QComboBox* cmb_tsztipnev_ = nullptr;
    QPlainTextEdit* tb_leiras_ = nullptr;
    QLineEdit* tb_alapdij_ = nullptr;
    QLineEdit* tb_fd_alapter_ = nullptr;
    QLineEdit* tb_fd_targyer_ = nullptr;
    QLineEdit* tb_afakulcs_ = nullptr;
    QStackedWidget* pgf_ = nullptr;
    // The seven pages in the frame's order.
    QList<QPair<qav_tszolg_page, detail>> pages_;
    QList<QLineEdit*> whole_boxes_;
};

int termek_tobbletszolg_ertekszerkeszto_run(const QList<qav_tszolg_kind>& offered, const QList<qav_tszolg_row>& rows, qav_tszolg_row& row,
                                            QWidget* parent);

}  // namespace qaltin::postal
