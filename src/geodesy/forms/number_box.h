#pragma once
// A numeric entry box of the calculation forms: the digits its mask allows ("999999.99"),
// the value shown with the mask's decimals and kept exact behind the text, a comma typed
// as a decimal point, and a check when the box is left. A typed value outside the box's
// range is refused with the range message and the box keeps the focus.

#include "geodesy/forms/converter_widgets.h"

#include <QString>

#include <functional>
#include <optional>

namespace qaltin::geodesy {

class number_box : public entry_box {
    Q_OBJECT
public:
    number_box(const QString& name, const QString& mask, QWidget* parent);

    void set_range(double low, double high);
    // A further check of a typed value: the warning to show in a message box (title
    // "Üzenet"), empty when the value is good.
    void set_check(std::function<QString(double)> check) { check_ = std::move(check); }

    double value() const { return value_; }
    // The form's own writing: no check.
    void set_value(double v);
    // Display only: not in the tab order, not editable.
    void set_display_only();

    // The range message of a refused value.
    static QString range_message(double low, double high);

Q_SIGNALS:
    // Left with a value that passed the checks (also when it was not changed).
    void committed();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void take();
    void refuse();

    int decimals_ = 0;
    double value_ = 0;
    std::optional<double> low_, high_;
    std::function<QString(double)> check_;
    bool checking_ = false;
};

}  // namespace qaltin::geodesy
