#include "station/registry/forms/sheet_models.h"

#include <QApplication>
#include <QColor>
#include <QMouseEvent>

namespace qaltin::station::registry {

std::optional<double> typed_number(const QVariant& value)
{
    QString t = value.toString().trimmed();
    t.replace(u',', u'.');
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

sheet_rows_model::sheet_rows_model(QList<sheet_row>& rows, std::vector<sheet_column> columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(std::move(columns))
{
    reload();
}

void sheet_rows_model::reload()
{
    beginResetModel();
    visible_.clear();
    for (int i = 0; i < rows_.size(); ++i)
        if (!rows_.at(i).removed)
            visible_.push_back(i);
    endResetModel();
}

int sheet_rows_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(visible_.size());
}

int sheet_rows_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

int sheet_rows_model::sheet_index(int grid_row) const
{
    // A message of the save can repaint the grid before it is reloaded: a row the sheet no
    // longer has is none.
    return grid_row >= 0 && grid_row < int(visible_.size()) && visible_[grid_row] < rows_.size() ? visible_[grid_row] : -1;
}

int sheet_rows_model::grid_row(int sheet_index) const
{
    for (int i = 0; i < int(visible_.size()); ++i)
        if (visible_[i] == sheet_index)
            return i;
    return -1;
}

QVariant sheet_rows_model::data(const QModelIndex& index, int role) const
{
    const int at = sheet_index(index.row());
    if (at < 0 || index.column() >= int(columns_.size()))
        return {};
    const sheet_column& c = columns_[index.column()];
    const QVariant v = rows_.at(at).values.value(QString::fromLatin1(c.field));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (c.decimals >= 0 && role == Qt::DisplayRole)
            return QString::number(v.toDouble(), 'f', c.decimals);
        if (c.decimals == -2)
            return QString::number(v.toLongLong());
        if (c.decimals == -3)
            return v.toString();
        return v.toString();
    case Qt::TextAlignmentRole:
        return c.decimals == -1 || c.decimals == -3 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        if (background_)
            return background_(rows_.at(at).values, index.column());
        const int colour = rows_.at(at).values.value(QStringLiteral("rgbhatter")).toInt();
        if (colour < 1 || colour > a_rgbhatter().size())
            return {};
        const int rgb = a_rgbhatter().at(colour - 1);
        return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    }
    case Qt::ToolTipRole:
    case Qt::StatusTipRole:
        return QString::fromUtf8(c.help);
    default:
        return {};
    }
}

QVariant sheet_rows_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(columns_.size()))
        return QString::fromUtf8(columns_[section].header);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags sheet_rows_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() < int(columns_.size()) && columns_[index.column()].decimals != -2 && columns_[index.column()].decimals != -3)
        f |= Qt::ItemIsEditable;
    return f;
}

bool sheet_rows_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int at = sheet_index(index.row());
    if (role != Qt::EditRole || at < 0)
        return false;
    const sheet_column& c = columns_[index.column()];
    const QString field = QString::fromLatin1(c.field);
    QVariant v;
    if (c.decimals >= 0) {
        const std::optional<double> d = typed_number(value);
        if (!d)
            return false;
        v = *d;
    } else {
        QString t = value.toString().left(c.length);
        if (field == u"polar")
            t = t.toUpper();
        v = t;
    }
    if (accept_ && !accept_(field, v))
        return false;
    rows_[at].values.insert(field, v);
    Q_EMIT dataChanged(index, index);
    return true;
}

void sheet_grid::commit_open_editor()
{
    if (state() != EditingState)
        return;
    QWidget* editor = QApplication::focusWidget();
    if (editor && viewport()->isAncestorOf(editor)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void sheet_grid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!indexAt(event->pos()).isValid() && on_empty_double_click) {
        on_empty_double_click();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

}  // namespace qaltin::station::registry
