/*
 * Builds the input boxes and panes of the coordinate converter dialogs and lays them out. An
 * entry_box signals left() on Enter or on losing focus, and remembers in written_ the text last
 * set by the program. The pane makers create the boxes and return pointers to them, so that the
 * form can connect and fill them; the plain number boxes come from a maker function supplied by
 * the caller. lay_out_converter then stacks finished panes above the buttons.
 */
#include "geodesy/forms/converter_widgets.h"

#include "geodesy/converter_logic.h"

#include "platform/message.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qaltin::geodesy {

entry_box::entry_box(QWidget* parent) : QLineEdit(parent) {}

void entry_box::write(const QString& text)
{
    setText(text);
    // Read back instead of storing the argument, because an input mask can change or drop
    // characters; written_ thus equals what text() returns until the content changes.
    written_ = this->text();
}

void entry_box::keyPressEvent(QKeyEvent* event)
{
    // Only these three modifiers are checked, so a comma from the numeric keypad, which carries
    // its own modifier, is also turned into a point.
    const auto modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (decimal_comma_ && event->key() == Qt::Key_Comma && modifiers == Qt::NoModifier) {
        insert(QStringLiteral("."));
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The base class never sees Enter, so returnPressed is not emitted and the dialog does not
        // get the key.
        Q_EMIT left();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void entry_box::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Enter followed by Tab emits left() twice, so a receiver has to cope with a repeated signal
    // for unchanged text.
    Q_EMIT left();
}

entry_box* masked_box(const QString& name, const QString& pattern, QWidget* parent)
{
    auto* box = new entry_box(parent);
    box->setObjectName(name);
    box->setInputMask(qt_input_mask(pattern));
    // Must follow setInputMask, so that written_ holds what the masked box reads back while still
    // empty.
    box->write(QString());
    return box;
}

QString stored_text(const entry_box* box, const QString& pattern)
{
    // displayText() keeps the mask's blanks, which text() strips, so each character stays at its
    // place in the pattern.
    return stored_from_display(box->displayText(), pattern);
}

void write_stored(entry_box* box, const QString& stored, const QString& pattern)
{
    box->write(display_from_stored(stored, pattern));
}

geo_pane make_geo_pane(const geo_pane_texts& t, QWidget* parent, box_maker make_degree_box)
{
    geo_pane p;
    p.group = new QGroupBox(t.title, parent);
    auto* grid = new QGridLayout(p.group);
    // Object names join the prefix and the part: prefix "a" with "fi" gives "tb_a_fi". Two panes
    // in one form need different prefixes to stay distinguishable.
    const auto name = [&t](const char* part) { return QStringLiteral("tb_%1_%2").arg(t.prefix, QLatin1String(part)); };
    p.dms_lat = masked_box(name("fps_szel"), t.dms_mask, p.group);
    p.dms_lon = masked_box(name("fps_hossz"), t.dms_mask, p.group);
    p.dm_lat = masked_box(name("fp_szel"), dm_mask, p.group);
    p.dm_lon = masked_box(name("fp_hossz"), dm_mask, p.group);
    p.fi = make_degree_box(name("fi"), p.group);
    p.lambda = make_degree_box(name("lambda"), p.group);

    // The table copies the box pointers, so it has to come after all six boxes are made.
    const struct {
        QString caption;
        QString left_label;
        entry_box* left;
        QString right_label;
        entry_box* right;
    } rows[] = {
        {QStringLiteral("[Fok.Perc.Sec]"), t.lat_label, p.dms_lat, t.lon_label, p.dms_lon},
        {QStringLiteral("[Fok.Perc]"), t.lat_label, p.dm_lat, t.lon_label, p.dm_lon},
        {QStringLiteral("[Fok]"), t.fi_label, p.fi, t.lambda_label, p.lambda},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(r.caption, p.group), row, 0);
        grid->addWidget(new QLabel(r.left_label, p.group), row, 1);
        grid->addWidget(r.left, row, 2);
        grid->addWidget(new QLabel(r.right_label, p.group), row, 3);
        grid->addWidget(r.right, row, 4);
        ++row;
    }
    return p;
}

eov_pane make_eov_pane(const QString& title, const QString& x_label, const QString& y_label,
                       QWidget* parent, box_maker make_box)
{
    eov_pane p;
    p.group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(p.group);
    p.x = make_box(QStringLiteral("tb_eovx"), p.group);
    p.y = make_box(QStringLiteral("tb_eovy"), p.group);
    grid->addWidget(new QLabel(x_label, p.group), 0, 0);
    grid->addWidget(p.x, 0, 1);
    grid->addWidget(new QLabel(y_label, p.group), 1, 0);
    grid->addWidget(p.y, 1, 1);
    return p;
}

// The OK button is returned unconnected and the caller decides what it does. The form must not
// have a layout yet.
QPushButton* lay_out_converter(QDialog* form, std::initializer_list<QWidget*> panes)
{
    form->setWindowTitle(QStringLiteral("Koordináta átszámítások"));
    form->setModal(true);
    auto* pb_ok = new QPushButton(QStringLiteral("OK"), form);
    pb_ok->setObjectName(QStringLiteral("pb_ok"));
    pb_ok->setToolTip(QStringLiteral("Visszaírás"));
    pb_ok->setStatusTip(QStringLiteral("Az átszámított érték visszaírása"));
    auto* pb_close = new QPushButton(form);
    pb_close->setObjectName(QStringLiteral("pb_close"));
    pb_close->setIcon(form->style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Enter in a box converts; it must not close the form.
    for (QPushButton* b : {pb_ok, pb_close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    QObject::connect(pb_close, &QPushButton::clicked, form, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pb_ok);
    buttons->addWidget(pb_close);
    auto* layout = new QVBoxLayout(form);
    for (QWidget* pane : panes)
        layout->addWidget(pane);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return pb_ok;
}

void show_problem(const QString& text)
{
    ui::message(text, ui::msg_warning, QStringLiteral("Probléma"));
}

}  // namespace qaltin::geodesy
