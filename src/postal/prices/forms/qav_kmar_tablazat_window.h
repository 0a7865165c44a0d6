#pragma once
// The trial km price table window `xx_deftablazat_kmar` ("km/ár táblázat létrehozása"): the
// largest km value first, then contiguous rows split off by lowering the last upper limit and
// merged back by their "Töröl" buttons. Its rows live in the work directory's table only;
// "OK" stays disabled: the window hands nothing back.

#include "postal/prices/qav_kmar_tablazat.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qaltin::postal {

class xx_deftablazat_kmar : public QDialog {
public:
    explicit xx_deftablazat_kmar(QWidget* parent = nullptr);
    ~xx_deftablazat_kmar() override;
    // True when the work table could not be made (said in a message): the window does not open.
    bool kileptetes() const { return kileptetes_; }
    const qav_kmar_table& table() const { return table_; }
    const qav_kmar_work* work() const { return work_ ? &*work_ : nullptr; }
    QTableWidget* grid() const { return grd_tablazat_; }

    // Leaving the largest km value: the first row.
    void give_maximum();
    // A row's new upper limit or price, as typed into its cell.
    void change_upper(int row, int value);
    void change_price(int row, int price);
    // The row's "Töröl".
    void delete_row(int row);

protected:
    // Leaving the largest value's box gives it, also unchanged (the toolkit's end of an edit
    // comes only after a change).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_rows();
    // Writes the rows to the work table; on a failure (told) the rows go back to `before`.
    bool store(const qav_kmar_table& before);

    qav_kmar_table table_;
    std::optional<qav_kmar_work> work_;
    bool kileptetes_ = false;
    bool filling_ = false;
    QLineEdit* tb_maxkm_ = nullptr;
    QTableWidget* grd_tablazat_ = nullptr;
};

void xx_deftablazat_kmar_run(QWidget* parent);

}  // namespace qaltin::postal
