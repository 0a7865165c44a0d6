/*
 * Provides the converters' edit boxes and lays out six of them as one position in three notations.
 * A box emits left both on Enter and on losing focus, so one edit can be reported twice. Masked
 * boxes display separators while callers exchange bare stored characters, so the pattern that
 * built a box must also be used to read and write it.
 */
#include "geodesy/converter_widgets.h"

#include "geodesy/converter_logic.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

namespace qaltin::geodesy {

entry_box::entry_box(QWidget* parent) : QLineEdit(parent) {}

void entry_box::write(const QString& text)
{
    setText(text);
    // A mask can alter the text being set, so the remembered value is read back from the box.
    written_ = this->text();
}

void entry_box::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is left out, so a keypad comma also becomes a point.
    const auto modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (decimal_comma_ && event->key() == Qt::Key_Comma && modifiers == Qt::NoModifier) {
        insert(QStringLiteral("."));
        return;
    }
    // The key ends here, so it does not go on to trigger a dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT left();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void entry_box::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT left();
}

entry_box* masked_box(const QString& name, const QString& pattern, QWidget* parent)
{
    auto* box = new entry_box(parent);
    box->setObjectName(name);
    box->setInputMask(qt_input_mask(pattern));
    box->write(QString());
    return box;
}

QString stored_text(const entry_box* box, const QString& pattern)
{
    // With a mask, text() leaves out blanks and would shift later characters; displayText() keeps
    // every position.
    return stored_from_display(box->displayText(), pattern);
}

void write_stored(entry_box* box, const QString& stored, const QString& pattern)
{
    box->write(display_from_stored(stored, pattern));
}

geo_pane make_geo_pane(const geo_pane_texts& t, QWidget* parent,
                       entry_box* (*make_degree_box)(const QString& name, QWidget* parent))
{
    geo_pane p;
    p.group = new QGroupBox(t.title, parent);
    auto* grid = new QGridLayout(p.group);
    const auto name = [&t](const char* part) { return QStringLiteral("tb_%1_%2").arg(t.prefix, QLatin1String(part)); };
    // Qt's default tab order follows creation, so the boxes are made row by row, latitude before
    // longitude.
    p.dms_lat = masked_box(name("fps_szel"), t.dms_mask, p.group);
    p.dms_lon = masked_box(name("fps_hossz"), t.dms_mask, p.group);
    p.dm_lat = masked_box(name("fp_szel"), dm_mask, p.group);
    p.dm_lon = masked_box(name("fp_hossz"), dm_mask, p.group);
    p.fi = make_degree_box(name("fi"), p.group);
    p.lambda = make_degree_box(name("lambda"), p.group);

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

}  // namespace qaltin::geodesy
