#pragma once
// The columns of a grid or pick list as wide as what they hold, within the grid's room: a
// column with data is as wide as its widest value and its caption (at most two fifths of
// the room), an empty column is narrow (in a grid without data, no rows or only an empty
// list's blank row, every column shows its caption), and what room is left goes to the widest column, not to an empty last one. A caption cut short keeps its start. The widths are measured on the
// model's rows (the first thousand), so a grid that is not shown yet is sized as well.

class QTableView;

namespace qaltin::ui {

// Sizes the columns now, for a room of `room` pixels (0: the grid's viewport width).
void fit_columns(QTableView* view, int room = 0);

// Sizes them when the grid is first shown at its real size, and again after the model is
// reset while the user has not set a width by hand.
void fit_columns_when_shown(QTableView* view);

}  // namespace qaltin::ui
