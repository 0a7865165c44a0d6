/*
 * Checks a number when its box is left and keeps the exact value apart from the rounded text on
 * show. The left signal runs take(), which reads the text, tests the range and the optional check,
 * then stores the value and emits committed. A refusal leaves the stored value alone and brings
 * the focus back.
 */
#include "geodesy/forms/number_box.h"

#include "platform/text/text.h"
#include "platform/message.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <cmath>

namespace qaltin::geodesy {

number_box::number_box(const QString& name, const QString& mask, QWidget* parent) : entry_box(parent)
{
    setObjectName(name);
    set_decimal_comma(true);
    setAlignment(Qt::AlignRight);
    // For "999999.99" the point is at index 6, giving 6 whole digits and 9 - 6 - 1 = 2 decimals; a
    // mask without a point allows no decimals at all.
    const qsizetype point = mask.indexOf(u'.');
    const qsizetype whole = point < 0 ? mask.size() : point;
    decimals_ = point < 0 ? 0 : int(mask.size() - point - 1);
    QString pattern = QStringLiteral("^[-+]?\\d{0,%1}").arg(whole);
    if (decimals_ > 0)
        pattern += QStringLiteral("(\\.\\d{0,%1})?").arg(decimals_);
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern + u'$'), this));
    connect(this, &entry_box::left, this, &number_box::take);
}

void number_box::set_range(double low, double high)
{
    low_ = low;
    high_ = high;
}

void number_box::set_value(double v)
{
    value_ = v;
    write(text::format_number(v, decimals_));
}

void number_box::set_display_only()
{
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
}

QString number_box::range_message(double low, double high)
{
    const auto shown = [](double v) { return text::format_number(v, v == std::trunc(v) ? 0 : 2); };
    return QStringLiteral("Az érték a megengedett tartományon kívül esik: %1 … %2").arg(shown(low), shown(high));
}

void number_box::focusOutEvent(QFocusEvent* event)
{
    // A message box or another window coming up is not the user leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    entry_box::focusOutEvent(event);
}

void number_box::refuse()
{
    // Deferred to the event loop, because take() can run in the middle of a focus change that
    // would still hand the focus to the next widget.
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

void number_box::take()
{
    if (isReadOnly() || checking_)
        return;
    double v = value_;
    if (edited()) {
        // An emptied box holds 0, as a cleared number field does.
        const std::optional<double> typed = text().trimmed().isEmpty() ? 0.0 : text::parse_number(text());
        if (!typed) {
            ui::status(QStringLiteral("A megadott érték nem szám!"), 2000, true);
            refuse();
            return;
        }
        // The 0 of an emptied box is tested as well, so a range of 32000 to 384000 refuses it.
        if ((low_ && *typed < *low_) || (high_ && *typed > *high_)) {
            ui::status(range_message(low_.value_or(0), high_.value_or(0)), 2000, true);
            refuse();
            return;
        }
        v = *typed;
    }
    if (check_) {
        if (const QString warning = check_(v); !warning.isEmpty()) {
            // The message runs its own event loop; the flag stops a left signal arriving meanwhile
            // from starting a second check.
            checking_ = true;
            ui::message(warning, ui::msg_warning, QStringLiteral("Üzenet"));
            checking_ = false;
            refuse();
            return;
        }
    }
    // An unchanged box already holds its value, but committed follows in both cases, so listeners
    // recalculate either way.
    if (edited())
        set_value(v);
    Q_EMIT committed();
}

}  // namespace qaltin::geodesy
