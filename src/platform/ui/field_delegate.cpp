#include "platform/ui/field_delegate.h"

#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "platform/ui/record_window.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace qaltin::ui {

namespace {

// The text an editor was opened with: leaving it with this text is no edit.
const char* const shown_property = "qaltin_shown_text";

// The places a number field has before its point (the minus sign takes one); 0 when its
// width sets none.
int places_before_point(const db::field_def& f)
{
    switch (f.type) {
    case db::field_type::numeric:
    case db::field_type::floating:
        return f.decimals > 0 ? f.width - f.decimals - 1 : f.width;
    case db::field_type::integer:
        return 11;  // ten digits and the sign
    default:
        return 0;
    }
}

// The entry rule of a number cell: letters and places before the point beyond the field's
// width are refused as they are typed; the decimals (a fraction in a whole number included)
// are left to the field rule, which names what is wrong when the cell is left.
QValidator* number_cell_validator(const db::field_def& f, QObject* parent)
{
    const int places = places_before_point(f);
    const QString pattern = places > 0
                                ? QStringLiteral("-?\\d{0,%1}(\\.\\d*)?|\\d{0,%2}(\\.\\d*)?").arg(qMax(0, places - 1)).arg(places)
                                : QStringLiteral("-?\\d*(\\.\\d*)?");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

}  // namespace

field_delegate::field_delegate(QList<db::field_def> fields, QObject* parent)
    : QStyledItemDelegate(parent), fields_(std::move(fields))
{
}

bool field_delegate::is_number(int column) const
{
    const db::field_def f = fields_.value(column);
    return !f.name.isEmpty() && f.is_number();
}

QString field_delegate::cell_text(const QModelIndex& index) const
{
    if (is_number(index.column()))
        return db::number_text(fields_[index.column()], index.data(Qt::DisplayRole));
    return displayText(index.data(Qt::DisplayRole), QLocale());
}

void field_delegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (is_number(index.column()))
        option->text = cell_text(index);
}

QWidget* field_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const db::field_def f = fields_.value(index.column());
    if (f.name.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (f.is_number()) {
        auto* e = new number_edit(0, -1, parent);
        e->setValidator(number_cell_validator(f, e));
        e->setFrame(false);
        return e;
    }
    auto* e = new QLineEdit(parent);
    e->setFrame(false);
    if (f.type == db::field_type::character && f.width > 0)
        e->setMaxLength(f.width);
    return e;
}

void field_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && is_number(index.column()))
        line->setText(db::number_text(fields_[index.column()], index.data(Qt::EditRole)));
    else
        QStyledItemDelegate::setEditorData(editor, index);
    if (line)
        line->setProperty(shown_property, line->text());
}

void field_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QVariant shown = line->property(shown_property);
    if (shown.isValid() && shown.toString() == line->text())
        return;
    if (!is_number(index.column())) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const db::field_def& f = fields_[index.column()];
    const result<QVariant> value = db::number_from_text(f, line->text());
    if (!value) {
        // A header of two lines names the column on one.
        const QString header = model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString().simplified();
        message(header.isEmpty() ? value.error() : db::with_caption(value.error(), f.name, header), msg_warning,
                QStringLiteral("Figyelem"));
        return;
    }
    const QString text = db::number_text(f, *value);
    // The same number typed another way ("7425.1234500") is no change either.
    if (shown.isValid() && shown.toString() == text)
        return;
    model->setData(index, text, Qt::EditRole);
}

QList<db::field_def> column_fields(const db::table_def* table, const QStringList& names)
{
    QList<db::field_def> fields;
    for (const QString& name : names) {
        const db::field_def* f = table && !name.isEmpty() ? table->field(name) : nullptr;
        fields.append(f ? *f : db::field_def{});
    }
    return fields;
}

}  // namespace qaltin::ui
