#pragma once
// The element edit window: the frame's address block (postcode and settlement picked from the
// postcode list by a click on their labels), the element's check boxes, the coordinate block
// with its two kinds, the period grid with "Új..." and "Töröl", "Mentés" and the close button.
// Every postal element edit window is this window over its own qav_element_edit_def.

#include "postal/edit/qav_element_edit.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace qaltin::postal {

// A grid's model over rows that the window's logic holds, under fixed column captions.
template <class Row>
class qav_rows_model : public QAbstractTableModel {
public:
    qav_rows_model(QList<Row>& rows, const QStringList& captions, QObject* parent)
        : QAbstractTableModel(parent), rows_(rows), captions_(captions)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(captions_.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(captions_.value(section)) : QVariant();
    }
    // The rows changed behind the model.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

protected:
    QList<Row>& rows_;
    QStringList captions_;
};

// The period rows: the day and the four times shown, the rest hidden; each row coloured by its
// state.
class qav_nyitvatartas_model : public qav_rows_model<qav_idokoz_row> {
public:
    // `start` and `stop` name the two pairs of time columns ("Nyitás", "Zárás").
    qav_nyitvatartas_model(QList<qav_idokoz_row>& rows, QObject* parent, const QString& start, const QString& stop);
    QVariant data(const QModelIndex& index, int role) const override;
    static constexpr int shown_columns = 5;
};

// A grid of services: the tick in the column "Aktív" and the name shown, the category, the kind,
// the status and the id hidden.
class qav_szolg_model : public qav_rows_model<qav_szolg_row> {
public:
    qav_szolg_model(QList<qav_szolg_row>& rows, const QString& name_caption, QObject* parent);
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    static constexpr int shown_columns = 2;
    // Ticks may be changed.
    bool editable = true;
};

// The coordinate block " Pozíció koordináták ": the kind's two buttons in `og` (1 EOV, 2 WGS84)
// and the four boxes (X, Y, latitude, longitude) in their two pairs, `filter` watching the
// boxes. `x_y` names the EOV boxes' labels.
struct qav_koord_block {
    QGroupBox* box = nullptr;
    QButtonGroup* og = nullptr;
    QWidget* eov_pair = nullptr;
    QWidget* wgs_pair = nullptr;
    QLineEdit* boxes[4] = {};
};
class qav_element_edit_window : public QDialog {
public:
    // The logic of a window with rows or fields of its own, made for the window's environment.
    using logic_maker = std::function<std::unique_ptr<qav_element_edit>(const shell::radiokornyezet&, const shell::dolgozo&)>;
    // args: the window's call ("NewRec", header id), ("ModRec", element id) or none.
    qav_element_edit_window(const qav_element_edit_def& def, const QVariantList& args, QWidget* parent = nullptr,
                            const logic_maker& make = {});
    ~qav_element_edit_window() override;

    // The opening failed: the window is not to be shown.
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    qav_element_edit& logic() { return *logic_; }
    QTableView* grid() const { return grd_nyitvatartas_; }

    // "Mentés": true when the window closed.
    bool save();
    // "Új..." and "Töröl".
    void new_period();
    void delete_period();
    // A click on the postcode (false) or the settlement label (true).
    void pick_irszam(bool by_settlement);

protected:
    // The places of a window's own sections: above the address, and above the buttons.
    QVBoxLayout* top_block() const { return top_; }
    QVBoxLayout* bottom_block() const { return bottom_; }
    // Shows the copies again (after opening and when a new element follows).
    virtual void show_record();
    void reject() override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_koordtip();
    void leave_koord(QLineEdit* box);
    void grid_to(int row);

    std::unique_ptr<qav_element_edit> logic_;
    qav_nyitvatartas_model* model_ = nullptr;
    QLabel* lb_irszam_ = nullptr;
    QLabel* lb_varos_ = nullptr;
    QLineEdit* tb_irszam_ = nullptr;
    QLineEdit* tb_varos_ = nullptr;
    QLineEdit* tb_varosresz_ = nullptr;
    QLineEdit* tb_uhsz_ = nullptr;
    QLineEdit* tb_hrsz_ = nullptr;
    QLineEdit* tb_megyenev_ = nullptr;
    QLineEdit* tb_regionev_ = nullptr;
    QList<QCheckBox*> flags_;
    QList<QLineEdit*> texts_;
    qav_koord_block koord_block_;
    QButtonGroup* og_koordtip_ = nullptr;
    QWidget* eov_pair_ = nullptr;
    QWidget* wgs_pair_ = nullptr;
    // X, Y, latitude, longitude.
    QLineEdit* koord_[4] = {};
    // Typed into since it was last left.
    bool koord_typed_[4] = {};
    QTableView* grd_nyitvatartas_ = nullptr;
    QVBoxLayout* top_ = nullptr;
    QVBoxLayout* bottom_ = nullptr;
    QPushButton* pb_ujidoszak_ = nullptr;
    QPushButton* pb_delidoszak_ = nullptr;
    QPushButton* pb_ment_ = nullptr;
    bool kileptetes_ = false;
    bool leaving_ = false;
    // The text box whose value was refused as it was left (the focus went back to it).
    QLineEdit* refused_ = nullptr;
    bool closed_ = false;
};

qav_koord_block qav_make_koord_block(QWidget* parent, QObject* filter, const QString& x_label, const QString& y_label);
// The block shows the kind: its button ticked (none for kind 0) and its pair of boxes.
void qav_show_koordtip(const qav_koord_block& b, int kind);

// A label that picks something when clicked: a hand pointer, and `filter` watching its clicks.
QLabel* qav_pick_label(QWidget* parent, const QString& text, const char* name, QObject* filter);
// The event is the release of the left mouse button.
bool qav_left_click(const QEvent* event);
// A box that a picker fills (the postcode and the settlement): read-only and grey, a hand
// pointer, `filter` watching it; qav_picker_event tells when the picker opens: on a click and
// on Enter (which then must not reach the window's default button: the filter eats it).
void qav_picker_box(QLineEdit* box, QObject* filter);
bool qav_picker_event(const QEvent* event);

// Runs the window modal and answers the id saved last, or 0.
int qav_element_edit_run(const qav_element_edit_def& def, const QVariantList& args, QWidget* parent);

// The element edit windows in the form registry.
void register_element_edit_forms();

}  // namespace qaltin::postal
