#pragma once
// Widgets shared by the coordinate converter dialogs: an entry box that reports when the
// user leaves it, and the pane of one geographic system (degree-minute-second,
// degree-minute and decimal degree rows).

#include <QLineEdit>

#include <initializer_list>

class QDialog;
class QGroupBox;
class QPushButton;
class QWidget;

namespace qaltin::geodesy {

class entry_box : public QLineEdit {
    Q_OBJECT
public:
    explicit entry_box(QWidget* parent = nullptr);

    // Numeric entry: a comma typed without Shift, Ctrl or Alt enters a decimal point.
    void set_decimal_comma(bool on) { decimal_comma_ = on; }
    // Whether the text differs from the one the form wrote last.
    bool edited() const { return text() != written_; }
    // The form's own writing of the box; not an edit by the user.
    void write(const QString& text);

Q_SIGNALS:
    // Leaving the box: focus going away, or Enter.
    void left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool decimal_comma_ = false;
    QString written_;
};

// A masked box for a geographic text of the given pattern (see converter_logic.h).
entry_box* masked_box(const QString& name, const QString& pattern, QWidget* parent);
// The stored characters of a masked box.
QString stored_text(const entry_box* box, const QString& pattern);
void write_stored(entry_box* box, const QString& stored, const QString& pattern);

// The boxes of one geographic pane.
struct geo_pane {
    QGroupBox* group = nullptr;
    entry_box* dms_lat = nullptr;
    entry_box* dms_lon = nullptr;
    entry_box* dm_lat = nullptr;
    entry_box* dm_lon = nullptr;
    entry_box* fi = nullptr;
    entry_box* lambda = nullptr;
};

struct geo_pane_texts {
    QString title;     // " IUGG", "WGS84", "WGS rendszer"
    QString prefix;    // control names: tb_<prefix>_fi, ...
    QString dms_mask;  // pattern of the degree-minute-second row
    QString lat_label;   // "Szélesség: "
    QString lon_label;   // "Hosszúság: "
    QString fi_label;    // "Fi: "
    QString lambda_label;  // "Lambda: "
};

using box_maker = entry_box* (*)(const QString& name, QWidget* parent);

// Builds the pane; the decimal degree boxes are created by make_degree_box.
geo_pane make_geo_pane(const geo_pane_texts& t, QWidget* parent, box_maker make_degree_box);

// The EOV pane: boxes tb_eovx and tb_eovy made by make_box.
struct eov_pane {
    QGroupBox* group = nullptr;
    entry_box* x = nullptr;
    entry_box* y = nullptr;
};
eov_pane make_eov_pane(const QString& title, const QString& x_label, const QString& y_label,
                       QWidget* parent, box_maker make_box);

// Lays the panes out one under the other with "OK" and the close button below them; the
// form keeps its size. The close button (and Esc) rejects; answers the "OK" button.
QPushButton* lay_out_converter(QDialog* form, std::initializer_list<QWidget*> panes);

// A problem with what the user typed or asked for, as a warning message.
void show_problem(const QString& text);

}  // namespace qaltin::geodesy
