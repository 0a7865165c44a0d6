#pragma once
// The pattern-curve editor that the equipment register (filter curves over frequency offset)
// and the antenna register (radiation patterns over direction) share: the grid of the shown
// curve's points in their colours, and the frame "Karakterisztika szerkesztés" with the two
// values of a new point, the symmetry tick and "Beállítás". The register decides what an
// edit, a set or a delete mark means; this widget only shows and reports them.

#include "platform/db/schema.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QStandardItemModel;
class QTableView;

namespace qaltin::ui {
class number_edit;
}

namespace qaltin::station {

using ui::number_edit;

struct curve_editor_setup {
    // One value box of the frame: its name, row label, width and decimals, and its tips.
    struct value_box {
        QString name, label;
        int places = 3;
        int decimals = 1;
        QString status_tip, tool_tip;
    };
    QString grid_name;
    QStringList headers;          // point's value, attenuation, curve id
    bool value_editable = true;   // whether the first column is edited in the grid
    bool delete_marks = false;    // a click on a row header marks the point for deletion
    bool fit_columns = false;     // columns fit their texts; the grid has no side scrolling
    value_box value, attenuation;
    QString symmetric_text;
    bool set_before_symmetric = true;  // the order of "Beállítás" and the tick in the frame
    // The stored fields of the grid's columns: a cell is shown and edited with its field's
    // decimals, and a value with more is refused, never rounded.
    QList<db::field_def> fields;
};

// One point of the shown curve.
struct curve_row {
    qint64 rid = 0;
    QString value, attenuation, id;
    QColor colour;
    bool marked = false;  // shown struck through, "Törölt" in its row header
};

class pattern_curve_editor : public QWidget {
    Q_OBJECT
public:
    pattern_curve_editor(const curve_editor_setup& setup, QWidget* parent = nullptr);

    // Shows the points; the row of current_rid (when given) is scrolled to the top.
    void show_rows(const QList<curve_row>& rows, qint64 current_rid = 0);
    number_edit* value_box() const { return value_; }
    number_edit* attenuation_box() const { return attenuation_; }
    bool symmetric() const;
    QTableView* grid() const { return grid_; }

Q_SIGNALS:
    // A cell of the grid was edited: the point's texts as they now stand.
    void point_edited(qint64 rid, int column, const QString& value, const QString& attenuation);
    void delete_marked(qint64 rid);
    void set_clicked();

private:
    curve_editor_setup setup_;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    number_edit* value_ = nullptr;
    number_edit* attenuation_ = nullptr;
    QCheckBox* symmetric_ = nullptr;
    bool filling_ = false;
};

}  // namespace qaltin::station
