/*
 * Feeds two kinds of editing grid and holds the helpers they share. sheet_rows_model shows the
 * sheet rows not marked removed, through a list that maps grid rows to sheet rows, and puts an
 * edit into the row's values in memory. quick_table_model reads a stored table once when built and
 * writes every accepted edit straight to that table. A column's decimals steer the sheet model:
 * zero or more is a number, -1 editable text, -2 a read-only whole number, -3 read-only text.
 */
#include "station/registry/forms/sheet_models.h"

#include "platform/message.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QMouseEvent>

namespace qaltin::station::registry {

// Takes a decimal comma or point: "12,5" gives 12.5. Empty text counts as 0, while text that is no
// number, such as "1.234,5" (two points after the replacement), gives nullopt, so callers can tell
// a cleared cell from a bad one.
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

QList<db::field_def> sheet_fields(const std::vector<sheet_column>& columns, const db::table_def& stored)
{
    QList<db::field_def> fields;
    for (const sheet_column& c : columns) {
        const QString name = QString::fromLatin1(c.field);
        db::field_def f;
        if (c.decimals >= 0) {
            // The stored definition wins when it is numeric, so width and decimals follow the
            // table; otherwise the column's decimals are used with width 20.
            const db::field_def* known = stored.field(name);
            f = known && known->is_number() ? *known : db::field_def{name, db::field_type::numeric, 20, c.decimals};
        } else if (c.decimals == -1) {
            f = db::field_def{name, db::field_type::character, c.length, 0};
        }
        // Read-only columns (-2 and -3) add a default definition, which keeps the list's positions
        // equal to the column positions.
        fields.append(f);
    }
    return fields;
}

sheet_rows_model::sheet_rows_model(QList<sheet_row>& rows, std::vector<sheet_column> columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(std::move(columns))
{
    reload();
}

// Has to run after rows are added or marked removed, as the grid knows only this list. With rows
// 0, 1, 2 and row 1 removed it holds 0 and 2, so grid row 1 is sheet row 2. The reset also makes
// attached views drop their selection.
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

// The reverse of sheet_index(): -1 for a row that is removed or was added since the last reload().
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
        // Only the display is padded to the column's decimals: with two, 12.5 shows as "12.50" but
        // opens for editing as "12.5".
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
        // A background function, when set, decides alone; the row's own colour is then not looked
        // at.
        if (background_)
            return background_(rows_.at(at).values, index.column());
        // The colour number counts from 1, so 0 or a missing value leaves the default background.
        const int colour = rows_.at(at).values.value(QStringLiteral("rgbhatter")).toInt();
        if (colour < 1 || colour > a_rgbhatter().size())
            return {};
        const int rgb = a_rgbhatter().at(colour - 1);
        // Red sits in the lowest byte: 65535 gives red 255, green 255, blue 0.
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

// Converts first, then asks accept_, then stores, so accept_ judges the value exactly as it would
// be kept: a number, or text already cut to length. A refusal leaves the row untouched.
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

// Typed text lives only in the cell's editor until it is committed, so code that reads the rows
// needs this call first. The editor is found by the keyboard focus; when the focus is outside the
// grid nothing is committed. A value that setData() refuses is lost as the editor closes.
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
    // Without a handler a double click beside the cells takes the usual course.
    if (!indexAt(event->pos()).isValid() && on_empty_double_click) {
        on_empty_double_click();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void setup_grid(QTableView* grid, const QString& name)
{
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
}

// ids_ and rows_ run in parallel: the same position in both is one record. Both stay empty when
// the read fails.
quick_table_model::quick_table_model(const registry_session& session, const quick_table& table, QObject* parent)
    : QAbstractTableModel(parent), session_(session), table_(table), def_(session.def(table.table))
{
    // A table that cannot be read shows no row, and says why.
    const auto rows = quick_table_rows(session, table);
    if (!rows) {
        ui::message(rows.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    for (const auto& [id, row] : *rows) {
        ids_.append(id);
        rows_.append(row);
    }
}

QVariant quick_table_model::data(const QModelIndex& i, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return rows_.at(i.row()).value(def_.fields.at(i.column()).name);
}

QVariant quick_table_model::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole)
        return def_.fields.at(section).name;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags quick_table_model::flags(const QModelIndex& i) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    // The key stays read-only because each write finds its record by the id read at the start.
    if (!def_.fields.at(i.column()).autoinc && def_.fields.at(i.column()).name.compare(table_.key, Qt::CaseInsensitive) != 0)
        f |= Qt::ItemIsEditable;
    return f;
}

bool quick_table_model::setData(const QModelIndex& i, const QVariant& v, int role)
{
    if (role != Qt::EditRole)
        return false;
    const QString field = def_.fields.at(i.column()).name;
    // A failed write returns before the row is touched, so the cell goes on showing the earlier
    // value.
    if (!quick_table_change(session_, table_, ids_.at(i.row()), field, v))
        return false;
    // Written: the row as stored now; one that cannot be read again is said, and shown as typed.
    const auto row = session_.read_row(table_.table, table_.key, ids_.at(i.row()));
    if (!row) {
        ui::message(row.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        rows_[i.row()].insert(field, v);
    } else {
        // A record no longer found becomes an empty row instead of being taken out, which keeps
        // ids_ and rows_ in step.
        rows_[i.row()] = row->value_or(QVariantMap());
    }
    // The whole row is announced, since reading it again can bring new values in other columns
    // too.
    Q_EMIT dataChanged(index(i.row(), 0), index(i.row(), columnCount() - 1));
    return true;
}

}  // namespace qaltin::station::registry
