#pragma once
// The VHF/UHF window's modal dialogs: the pick list `urh_valasztolista` (form `fvl`), shared
// with the microwave window, and the deletion scope `urh_confirm_del`.

#include <QDialog>

#include <memory>

class QAbstractTableModel;
class QPushButton;
class QTableView;

namespace qaltin::oldreg {

class urh_karbantarto;
class urh_valasztolista;

class fvl : public QDialog {
    Q_OBJECT
public:
    fvl(QWidget* parent, const QString& order_code);
    ~fvl() override;
    // The record number chosen, -1 when nothing was.
    int valaszrecno() const { return valaszrecno_; }
    QTableView* grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    bool key(QKeyEvent* event);
    void show_current();
    void choose();
    std::unique_ptr<urh_valasztolista> list_;
    QAbstractTableModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* esc_ = nullptr;
    int valaszrecno_ = -1;
    bool closed_ = false;
};

// Opens the pick list modally and answers its record number or -1.
int open_urh_valasztolista(QWidget* parent, const QString& order_code);

// Asks the deletion scope: 1 … 4, 0 for "Esc".
int urh_confirm_del(QWidget* parent, const urh_karbantarto& window);

}  // namespace qaltin::oldreg
