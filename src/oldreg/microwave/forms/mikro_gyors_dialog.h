#pragma once
// The window of the quick-modify grid, "Adatbázis egy táblájának módosítása": every field of
// one microwave table in an editable grid, on the table's current row. Cells are written as
// they are left (mikro_gyors), also the one being edited when the window is taken down while
// shown; numbers shown and edited with every decimal of their field;
// without the save right the grid is read-only and an attempt to edit a cell is answered
// with the "Bocsi" message.

#include "oldreg/microwave/mikro_gyors.h"

#include <QDialog>

class QTableView;

namespace qaltin::oldreg {

class mikro_gyors_dialog : public QDialog {
    Q_OBJECT
public:
    mikro_gyors_dialog(QWidget* parent, work_area& area, const shell::dolgozo& user);
    ~mikro_gyors_dialog() override;
    mikro_gyors& grid() { return grid_; }
    QTableView* view() const { return view_; }
    // Closing writes the cell being edited first, so that whoever opened the grid learns
    // of that write too.
    void done(int result) override;

private:
    // Writes the cell being edited; `close` takes its editor down after.
    void commit_editor(bool close);
    mikro_gyors grid_;
    QTableView* view_ = nullptr;
};

// Opens the grid modally; true when a cell was written.
bool open_mikro_gyors(QWidget* parent, work_area& area, const shell::dolgozo& user);

}  // namespace qaltin::oldreg
