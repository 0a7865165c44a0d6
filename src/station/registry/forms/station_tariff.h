#pragma once
// The station page's tariff container `cont_tarifa`: the yearly operating period (month and
// day, stored as MMDD), the station's and the equipment's fee categories and the button
// `pb_heff` with the station's mean effective antenna height, which opens the height editor
// and clears the heights on a right click.

#include "station/registry/registry_sheet.h"
#include "station/registers/forms/register_frame_ui.h"

#include <QGroupBox>

#include <functional>

class QLineEdit;

namespace qaltin::station::registry {

// The height editor's answer: its number (-2002 closed without OK, -999 no heights left, else
// the mean) and the heights it left.
struct heff_editor_answer {
    double answer = -2002;
    QList<heff_row> heights;
};
// The height editor `qev_siteheff` opened by name with "WinUrhKar", the heights as a list of
// {irany, heff} maps and the station's EOV X and Y; it answers a map {answer, heights}.
// Empty when no editor is installed.
using heff_editor = std::function<heff_editor_answer(const QList<heff_row>& heights, double eovx, double eovy)>;
heff_editor installed_heff_editor(QWidget* parent);

// A box of a yearly period end (month and day through the mask 99.99): a month or day out of
// range is refused with its message as the box is left, and the cursor stays.
QLineEdit* period_box(QWidget* parent, const QString& name);

class tariff_container : public QGroupBox {
    Q_OBJECT
public:
    // record: the station's memory record, which the fee category lists write at once.
    tariff_container(registry_sheet& sheet, QWidget* parent);

    void refresh();
    void store();
    // The button's left and right click.
    void edit_heights();
    void clear_heights();
    void set_heff_editor(heff_editor editor) { editor_ = std::move(editor); }

private:
    registry_sheet& sheet_;
    record_binder binder_;
    QList<QLineEdit*> period_;
    action_button* pb_heff_ = nullptr;
    heff_editor editor_;
};

}  // namespace qaltin::station::registry
