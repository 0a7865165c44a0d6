/*
 * Shows and edits a request's identifier rows as a flat table. The model keeps no copy: it reads
 * and writes the register's rows directly and asks the register's rules which cells take input.
 * The delegate picks an editor by column, fills it from the edit role and hands its value to
 * setData, which stores it, runs the column's rule if it has one and announces the row. When the
 * rows are changed from outside the model, reload must follow so that the views read them again.
 */
#include "ident/forms/azon_grid.h"

#include "platform/message.h"
#include "platform/ui/record_window.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace qaltin::ident {

namespace {

const QColor shaded(255, 255, 128);

// A blank first entry lets the user take a choice back; without it one of the labels has to be
// chosen.
QStringList labels_of(const QList<code_row>& rows, bool with_empty)
{
    QStringList l;
    if (with_empty)
        l << QString();
    for (const code_row& r : rows)
        l << r.label;
    return l;
}

}  // namespace

// The register is held by reference and must outlive the model.
azon_model::azon_model(kerelem_register& reg, bool editable, QObject* parent)
    : QAbstractTableModel(parent), reg_(reg), editable_(editable)
{
}

int azon_model::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(reg_.rows.size());
}

int azon_model::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : c_count;
}

QVariant azon_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order follows azon_column, since the column number is the index; a new column needs its
    // heading at the same place.
    static const char* const heads[c_count] = {"Törl",
                                               "Azonosító típusa",
                                               "BRS",
                                               "Start",
                                               "Stop",
                                               "Szolgáltatás fajtája",
                                               "Szolgáltatás leírása",
                                               "Használat terv.dátuma",
                                               "Előzmény ügyirat száma",
                                               "Azon.Id"};
    return section >= 0 && section < c_count ? QString::fromUtf8(heads[section]) : QVariant();
}

QVariant azon_model::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= reg_.rows.size())
        return {};
    const azon_row& r = reg_.rows[index.row()];
    const grid_rules& rules = reg_.rules();
    if (role == Qt::CheckStateRole && index.column() == c_torol)
        return r.marked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::BackgroundRole) {
        const int t = rules.type_number(r);
        // With type 1 the description is shaded and the range is not; with type 2 it is the other
        // way round; any other type shades all three cells.
        if (((index.column() == c_start || index.column() == c_stop) && t != 1) || (index.column() == c_szolgleir && t != 2))
            return shaded;
        return {};
    }
    if (role == Qt::TextAlignmentRole && (index.column() == c_brs || index.column() == c_start || index.column() == c_stop || index.column() == c_azonid))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case c_tipus: return r.tipus;
    case c_brs: return r.brs;
    case c_start: return r.start;
    case c_stop: return r.stop;
    case c_szolgfajta: return r.szolgfajta;
    // Only the display joins the lines: "A\r\nB" shows as "A B", while the edit role gives the
    // text as stored.
    case c_szolgleir: return role == Qt::DisplayRole ? QString(r.szolgleir).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) : r.szolgleir;
    case c_tervdatum:
        // An empty date opens the editor on today, though the cell shows nothing; the row gets
        // that date only when the editor hands it back.
        if (role == Qt::EditRole)
            return r.tervdatum.isValid() ? r.tervdatum : QDate::currentDate();
        return r.tervdatum.isValid() ? r.tervdatum.toString(u"yyyy.MM.dd") : QString();
    case c_elozmirat: return r.elozmirat;
    case c_azonid: return r.azonid;
    default: return {};
    }
}

bool azon_model::cell_editable(const QModelIndex& index) const
{
    if (!editable_ || !index.isValid() || index.row() >= reg_.rows.size())
        return false;
    const azon_row& r = reg_.rows[index.row()];
    switch (index.column()) {
    case c_start:
    case c_stop: return reg_.rules().range_editable(r);
    case c_szolgleir: return reg_.rules().description_editable(r);
    // The identifier is not typed in here, and the mark is toggled through the check state rather
    // than an editor.
    case c_azonid:
    case c_torol: return false;
    default: return true;
    }
}

Qt::ItemFlags azon_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == c_torol && editable_)
        f |= Qt::ItemIsUserCheckable;
    if (cell_editable(index))
        f |= Qt::ItemIsEditable;
    return f;
}

bool azon_model::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= reg_.rows.size())
        return false;
    azon_row& r = reg_.rows[index.row()];
    const grid_rules& rules = reg_.rules();
    // The mark goes round cell_editable, which refuses this column, so editable_ is tested here.
    if (role == Qt::CheckStateRole && index.column() == c_torol && editable_) {
        r.marked = value.toInt() == Qt::Checked;
        Q_EMIT dataChanged(index, index);
        return true;
    }
    if (role != Qt::EditRole || !cell_editable(index))
        return false;
    std::optional<rule_message> said;
    // A rule runs when its cell is left with a value: it may change the row's other cells.
    switch (index.column()) {
    case c_tipus:
        // Closing the list on the same type must not run type_left, or the row's other cells could
        // change without a new choice.
        if (value.toString() == r.tipus)
            return true;
        r.tipus = value.toString().left(type_label_width);
        rules.type_left(r);
        break;
    case c_brs:
        r.brs = value.toLongLong();
        said = rules.brs_left(r);
        break;
    case c_start:
        r.start = value.toLongLong();
        grid_rules::start_left(r);
        break;
    case c_stop:
        r.stop = value.toLongLong();
        grid_rules::stop_left(r);
        break;
    case c_szolgfajta: r.szolgfajta = value.toString(); break;
    case c_szolgleir: r.szolgleir = value.toString(); break;
    case c_tervdatum: r.tervdatum = value.toDate(); break;
    case c_elozmirat: r.elozmirat = value.toString().trimmed(); break;
    default: return false;
    }
    // The whole row is announced, as a rule may have touched the neighbouring cells. This comes
    // before the message, so that the views already know the new values while it is up.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), c_count - 1));
    if (said)
        ui::message(said->text, said->code, said->title);
    return true;
}

void azon_model::reload()
{
    // The rows have already changed, so nothing stands between the two calls; the reset makes the
    // views ask for the row count and the cells again and drops their selection.
    beginResetModel();
    endResetModel();
}

// ---- azon_delegate

QWidget* azon_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (index.column()) {
    case c_tipus:
    case c_szolgfajta: {
        auto* box = new QComboBox(parent);
        box->addItems(index.column() == c_tipus ? labels_of(codes_.a_azonositotipus, false) : labels_of(codes_.a_szolgfajta, true));
        return box;
    }
    case c_brs: return new ui::number_edit(5, 0, parent);
    case c_start:
    case c_stop: return new ui::number_edit(10, 0, parent);
    case c_tervdatum: {
        auto* d = new QDateEdit(parent);
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
        return d;
    }
    case c_elozmirat: {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(20);
        return e;
    }
    default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void azon_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // A stored label missing from the list gives -1, so the box shows no choice; if none is
        // made, setModelData writes nothing and the stored label stays.
        const int at = box->findText(index.data(Qt::EditRole).toString());
        box->setCurrentIndex(at);
        return;
    }
    if (auto* number = qobject_cast<ui::number_edit*>(editor)) {
        number->set_value(index.data(Qt::EditRole).toDouble());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void azon_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    if (auto* number = qobject_cast<ui::number_edit*>(editor)) {
        // The cast drops any fraction; setData reads the number with toLongLong.
        model->setData(index, qint64(number->value()), Qt::EditRole);
        return;
    }
    // The date editor and the line edits take this way, through the widget's Qt user property.
    QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace qaltin::ident
