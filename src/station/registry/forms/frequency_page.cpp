/*
 * Shows the station's frequencies in an editable grid and passes what is typed or chosen to the
 * frequency operations of the sheet. The model keeps no copy of the data: it maps grid rows to
 * sheet indexes, reads the sheet on each paint and writes each accepted edit straight back. The
 * delegate builds an editor by the column's kind, and its value returns through the model's
 * setData, where the follow-up steps for that field run. Adding or removing a row shifts the
 * mapping, so it must be followed by a reload before grid rows are used again. An open editor is
 * committed before a menu command runs, so that the command works on the typed value.
 */
#include "station/registry/forms/frequency_page.h"

#include "station/registry/forms/sheet_models.h"
#include "station/registers/forms/register_frame_ui.h"

#include "platform/message.h"
#include "platform/ui/field_delegate.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::station::registry {

namespace {

// The kind decides a column's flags, its painted form, its editor and the way setData stores it,
// so a new kind needs a look at each of those switches.
enum class cell_kind { mark, number, check, channel, gsm, text, read_only };

// Numbers use places and decimals together for the field's width, while for drop-downs and text
// places is the most characters the editor accepts.
struct frequency_column {
    const char* header;
    const char* field;
    cell_kind kind;
    int places;    // number: places before the point; text: width
    int decimals;  // number: decimals shown and typed
    const char* status;
    const char* tooltip;  // nullptr: the status text
};

// The order here is the order on the screen, and the col_ constants and painted_columns below
// count on it: moving or inserting a row means correcting them too.
const frequency_column columns[] = {
    {"", "", cell_kind::mark, 0, 0, "Törlésre jelölés", nullptr},
    {"Adófr.", "afr", cell_kind::number, 5, 6, "Adófrekvencia [MHz]", nullptr},
    {"Vevőfr.", "vfr", cell_kind::number, 5, 6, "Vevőfrekvencia [MHz]", nullptr},
    {"Hasz.jellege", "frhj", cell_kind::number, 1, 0,
     "Kódolás: 1-Kiz.,  2-Megosztott,  3-Közös,  4-Kizárólagos bp-i,  5-Megosztott bp-i,  6-Közös bp-i", "Használat jellege kód"},
    {"Tx sávsz.", "txsavszkhz", cell_kind::number, 7, 2, "Adó sávszélessége a tarifázás szerint [kHz]", "Adó sávszélessége [kHz]"},
    {"Rx sávsz.", "rxsavszkhz", cell_kind::number, 7, 2, "", "Vevő sávszélessége [kHz]"},
    {"Foly", "folyvivo", cell_kind::check, 0, 0, "Bekapcsolt, ha folyamatosan sugárzott vivőfrekvencia", "Folyamatos vivő"},
    {"Csatorna neve", "csatnev", cell_kind::channel, 30, 0,
     "Ha az üres mezőt választja, akkor nem történik frekvencia  tartalom beírás, törlés", "Csatorna elnevezése"},
    {"GSM rendszer", "gsm_sys", cell_kind::gsm, 15, 0, "Távközlési szolgáltató alkalmazott technológiájának megnvezése", nullptr},
    {"Color Code", "color_code", cell_kind::text, 31, 0, "", ""},
    {"Koord.Áll.id", "koordallid", cell_kind::read_only, 0, 0,
     "Kattintással a frekvenciához tartozó koordinációs adatok megtekinthetők", "Bal- Koordinációs adatok megtekintése"},
    {"Cella id", "cellaid", cell_kind::read_only, 0, 0, "", "Cella egyedi azonosítója /Csak olvasható/"},
    {"Frek.Id", "frid", cell_kind::read_only, 0, 0, "", ""},
};
constexpr int column_count = int(std::size(columns));
constexpr int col_mark = 0;
constexpr int col_afr = 1;
constexpr int col_vfr = 2;
// Position of the coordination id in the table above, counted from 0; a click in this column opens
// the coordination data.
constexpr int col_koord = 10;
constexpr int painted_columns = 4;  // the mark, the pair and the usage

QString field_of(int column)
{
    return QString::fromLatin1(columns[column].field);
}

// The number carries red in its lowest byte and blue in its third, the reverse of QRgb, so it
// can't go to QColor directly. For example 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
QColor platform_colour(int rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace

// The station's frequencies, removed ones left out; a delete-marked one stays until the save.
class frequency_model : public QAbstractTableModel {
public:
    // The callback runs after each accepted edit in the grid, not after reload or row_changed. The
    // sheet is held by reference and must outlive the model's use.
    frequency_model(registry_sheet& sheet, std::function<void()> edited, QObject* parent)
        : QAbstractTableModel(parent), sheet_(sheet), edited_(std::move(edited))
    {
        reload();
    }
    // Rebuilds the grid row to sheet index mapping, as a model reset, so the view loses its
    // current cell and callers set it again. With four frequencies of which index 1 is removed and
    // not delete-marked, visible_ becomes 0, 2, 3 and grid row 1 stands for sheet index 2.
    void reload()
    {
        beginResetModel();
        visible_.clear();
        for (int i = 0; i < sheet_.frequencies.size(); ++i)
            if (!sheet_.frequencies.at(i).removed || delete_marked(sheet_.frequencies.at(i)))
                visible_.push_back(i);
        endResetModel();
    }
    // A message of the save can repaint the grid before it is reloaded: a row the sheet no
    // longer has is none.
    int sheet_index(int grid_row) const
    {
        // Gives -1 for a negative row, a row past the mapping and a mapped index past the end of
        // the sheet's list; callers test for that before touching the sheet.
        return grid_row >= 0 && grid_row < int(visible_.size()) && visible_[grid_row] < sheet_.frequencies.size() ? visible_[grid_row] : -1;
    }
    // The inverse of sheet_index: searches the mapping for a sheet index, and answers -1 when that
    // frequency is not shown. The mapping must be fresh, so a new frequency is found only after
    // reload.
    int grid_row(int index) const
    {
        for (int r = 0; r < int(visible_.size()); ++r)
            if (visible_[r] == index)
                return r;
        return -1;
    }
    // The row changed in the sheet: shows it again.
    void row_changed(int grid_row) { Q_EMIT dataChanged(index(grid_row, 0), index(grid_row, column_count - 1)); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(visible_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : column_count; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section < column_count) {
            if (role == Qt::DisplayRole)
                return QString::fromUtf8(columns[section].header);
            if (role == Qt::ToolTipRole)
                return QString::fromUtf8(columns[section].tooltip ? columns[section].tooltip : columns[section].status);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Check columns are switched by their box and get no editor, so they are checkable but not
    // editable; read-only columns keep just the base flags.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        switch (columns[index.column()].kind) {
        case cell_kind::mark:
        case cell_kind::check:
            return f | Qt::ItemIsUserCheckable;
        case cell_kind::read_only:
            return f;
        default:
            return f | Qt::ItemIsEditable;
        }
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const int at = sheet_index(index.row());
        // A stale row paints as empty until the next reload.
        if (at < 0)
            return {};
        const sheet_row& row = sheet_.frequencies.at(at);
        const frequency_column& c = columns[index.column()];
        const QVariant v = row.values.value(field_of(index.column()));
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The check state alone is painted in these columns; a text here would stand beside
            // the box.
            if (c.kind == cell_kind::mark || c.kind == cell_kind::check)
                return {};
            // Only the painted text is rounded to the column's decimals: 451.5 is shown as
            // 451.500000 for a transmit frequency, while the editor receives the stored value as
            // it is.
            if (c.kind == cell_kind::number && role == Qt::DisplayRole)
                return QString::number(v.toDouble(), 'f', c.decimals);
            // A value that is missing or not a number shows as 0.
            if (c.kind == cell_kind::read_only)
                return QString::number(v.toLongLong());
            return v.toString();
        case Qt::CheckStateRole:
            if (c.kind == cell_kind::mark)
                return delete_marked(row) ? Qt::Checked : Qt::Unchecked;
            if (c.kind == cell_kind::check)
                return v.toBool() ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            return c.kind == cell_kind::number || c.kind == cell_kind::read_only ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole: {
            // The stored colour is a position counted from 1 in the palette: 1 takes its element
            // 0, and a value below 1 or past its size leaves the cell unpainted. Only columns 1 to
            // 3 are coloured, the mark in column 0 being left out.
            const int colour = row.values.value(QStringLiteral("rgbhatter")).toInt();
            if (index.column() == col_mark || index.column() >= painted_columns || colour < 1 || colour > a_rgbhatter().size())
                return {};
            return platform_colour(a_rgbhatter().at(colour - 1));
        }
        case Qt::ForegroundRole:
            return delete_marked(row) ? QVariant(QColor(128, 128, 128)) : QVariant();
        case Qt::ToolTipRole:
            return QString::fromUtf8(c.tooltip ? c.tooltip : c.status);
        case Qt::StatusTipRole:
            return QString::fromUtf8(c.status);
        default:
            return {};
        }
    }
    // Routes an edit by role and column kind. A false answer means the sheet was not touched and
    // nobody is notified; the accepted branches all end in the repaint and the callback below.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        const int at = sheet_index(index.row());
        if (at < 0)
            return false;
        const frequency_column& c = columns[index.column()];
        const QString field = field_of(index.column());
        if (role == Qt::CheckStateRole && c.kind == cell_kind::mark) {
            toggle_delete_mark(sheet_, at);
        } else if (role == Qt::CheckStateRole && c.kind == cell_kind::check) {
            // The view sends a Qt::CheckState, so it is compared with Checked and the sheet
            // receives a plain bool.
            set_frequency_value(sheet_, at, field, value.toInt() == Qt::Checked);
        } else if (role != Qt::EditRole) {
            return false;
        } else if (c.kind == cell_kind::number) {
            const std::optional<double> d = typed_number(value);
            // Input that does not read as a number is refused here, before anything is written, so
            // the earlier value stays.
            if (!d)
                return false;
            // The value must be in the sheet before the step for its field runs, because that step
            // is given only the sheet and the index, not the typed number.
            set_frequency_value(sheet_, at, field, *d);
            if (field == u"afr")
                transmit_left(sheet_, at);
            else if (field == u"vfr")
                receive_left(sheet_, at);
            else if (field == u"frhj")
                usage_left(sheet_, at);
            else if (field == u"txsavszkhz")
                tx_bandwidth_left(sheet_, at);
        } else if (c.kind == cell_kind::channel) {
            // The name goes through its own operation instead of a plain store, since choosing a
            // channel can also concern the frequencies of the row.
            channel_chosen(sheet_, at, value.toString());
        } else {
            set_frequency_value(sheet_, at, field, value.toString());
        }
        // The whole row is announced, not just the edited cell: a delete mark, for one, turns the
        // text of every column grey.
        row_changed(index.row());
        if (edited_)
            edited_();
        return true;
    }

private:
    registry_sheet& sheet_;
    std::function<void()> edited_;
    std::vector<int> visible_;
};

namespace {

// The fields of the number columns, as the frequency table lays them down; a column the table
// lacks has its own places and decimals. The other columns have none: they keep their own
// editors.
QList<db::field_def> number_fields(const registry_sheet& sheet)
{
    // Builds one entry per grid column, in grid order, so that an entry's position equals the
    // column number; the columns that are not numbers contribute an empty definition to keep the
    // places aligned.
    const db::table_def& stored = sheet.session().def(QStringLiteral("frekvencia"));
    QList<db::field_def> fields;
    for (const frequency_column& c : columns) {
        db::field_def f;
        if (c.kind == cell_kind::number) {
            const db::field_def* known = stored.field(QString::fromLatin1(c.field));
            // The fallback width counts the decimal point as a character: 5 places and 6 decimals
            // give 5 + 6 + 1 = 12, while 1 place without decimals stays 1.
            f = known ? *known
                      : db::field_def{QString::fromLatin1(c.field), db::field_type::numeric,
                                      c.places + (c.decimals > 0 ? c.decimals + 1 : 0), c.decimals};
        }
        fields.append(f);
    }
    return fields;
}

// The editors of the grid's cells: numbers under their fields' rules (the receive frequency
// takes "s" for a simplex channel), the channel names and the GSM systems as drop-downs.
class frequency_delegate : public ui::field_delegate {
public:
    // Only the texts of the GSM code list are kept, as the grid stores the text and not the code.
    // Blank entries are dropped because the drop-down adds its own empty line.
    frequency_delegate(registry_sheet& sheet, const frequency_model& model, const code_list& gsm, QObject* parent)
        : ui::field_delegate(number_fields(sheet), parent), sheet_(sheet), model_(model)
    {
        for (const auto& [text, code] : gsm.rows)
            if (!text.trimmed().isEmpty())
                gsm_ << text;
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const frequency_column& c = columns[index.column()];
        switch (c.kind) {
        case cell_kind::number: {
            QWidget* e = ui::field_delegate::createEditor(parent, option, index);
            if (index.column() == col_vfr) {
                // The editor carries the sheet index of its row, because an event filter is handed
                // just the watched object and no model index.
                e->setProperty("sheet_index", model_.sheet_index(index.row()));
                // createEditor is const in Qt's interface, but a filter has to be a non-const
                // object, hence the cast.
                e->installEventFilter(const_cast<frequency_delegate*>(this));
            }
            return e;
        }
        case cell_kind::channel:
        case cell_kind::gsm: {
            auto* box = new QComboBox(parent);
            // This has to come before the lineEdit() calls below, since a box that is not editable
            // has no line edit and returns null.
            box->setEditable(true);
            // A typed name goes to the model on commit without becoming a new line of the list.
            box->setInsertPolicy(QComboBox::NoInsert);
            // The empty first line lets the user choose no value.
            box->addItem(QString());
            if (c.kind == cell_kind::channel) {
                // The drop-down stays empty, and says why; a typed name still goes in.
                const auto names = channel_names(sheet_.session().db());
                if (!names)
                    ui::message(names.error(), ui::msg_warning, QStringLiteral("Figyelem"));
                box->addItems(names ? *names : QStringList());
            } else {
                box->addItems(gsm_);
            }
            box->lineEdit()->setMaxLength(c.places);
            // Put off to the event loop so that the selection is made after the view has finished
            // opening and filling the editor. The line edit is the timer's context, so nothing
            // runs if it is gone by then.
            if (c.kind == cell_kind::gsm)
                QTimer::singleShot(0, box->lineEdit(), &QLineEdit::selectAll);
            return box;
        }
        case cell_kind::text: {
            auto* e = new QLineEdit(parent);
            e->setMaxLength(c.places);
            return e;
        }
        default:
            return ui::field_delegate::createEditor(parent, option, index);
        }
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // In an editable box this sets the text even when the list has no such line, so a
            // stored name missing from the list is still shown and survives an unchanged commit.
            box->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        ui::field_delegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // Passes on the text and not the chosen line, so typed and picked names take the same
            // path into setData.
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        ui::field_delegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (key->text() == QStringLiteral("s") && mods == Qt::NoModifier) {
                const int at = watched->property("sheet_index").toInt();
                if (simplex(sheet_, at))
                    static_cast<number_edit*>(watched)->setText(
                        QString::number(sheet_.frequencies.at(at).values.value(QStringLiteral("vfr")).toDouble(), 'f', 6));
                return true;  // the letter never enters the number
            }
        }
        return ui::field_delegate::eventFilter(watched, event);
    }

private:
    registry_sheet& sheet_;
    const frequency_model& model_;
    QStringList gsm_;
};

}  // namespace

// The sheet is kept by reference and shared by the page, its model and its delegate. The changed
// callback gets true when a frequency was added and false when an existing row was edited or its
// pair swapped.
frequency_page::frequency_page(registry_sheet& sheet, const code_list& gsm_systems, std::function<void(bool)> changed,
                               QWidget* parent)
    : QWidget(parent), sheet_(sheet), changed_(std::move(changed))
{
    setObjectName(QStringLiteral("cont_freki"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(QStringLiteral("Frekvenciák (új frekvencia: dupla kattintás a lista üres részén)"), this);
    caption_->setObjectName(QStringLiteral("lb_grd_freki"));
    box->addWidget(caption_);
    grd_freki_ = new sheet_grid(this);
    grd_freki_->setObjectName(QStringLiteral("grd_freki"));
    grd_freki_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grd_freki_->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_freki_->verticalHeader()->setDefaultSectionSize(22);
    grd_freki_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grd_freki_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grd_freki_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A single click only moves the current cell; typing, the edit key or a double click opens an
    // editor. That leaves the single click free for the coordination data.
    grd_freki_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grd_freki_->setMinimumHeight(120);
    model_ = new frequency_model(sheet_, [this] {
        if (changed_)
            changed_(false);
    }, this);
    grd_freki_->setModel(model_);
    // The delegate refers to the model to turn rows into sheet indexes, so the model is created
    // first.
    grd_freki_->setItemDelegate(new frequency_delegate(sheet_, *model_, gsm_systems, grd_freki_));
    grd_freki_->on_empty_double_click = [this] { add_frequency(); };
    grd_freki_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grd_freki_, &QWidget::customContextMenuRequested, this, &frequency_page::open_menu);
    // Goes through sheet_index because the clicked row is a grid row; a row the sheet no longer
    // has is ignored.
    connect(grd_freki_, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
        if (at.column() == col_koord)
            if (const int i = model_->sheet_index(at.row()); i >= 0)
                show_coordination(sheet_, sheet_.frequencies.at(i).id(QStringLiteral("koordallid")));
    });
    box->addWidget(grd_freki_, 1);
    // The caption goes with its grid when the service hides it.
    grd_freki_->installEventFilter(this);
}

frequency_page::~frequency_page()
{
    // The grid shows rows of the sheet: it lets go of them first.
    grd_freki_->setModel(nullptr);
}

// The ToParent events tell of the grid itself being shown or hidden. Plain Show and Hide also come
// when the whole page appears or disappears, which must not change the caption's own state. The
// event is passed on, so the grid still handles it.
bool frequency_page::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grd_freki_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        caption_->setVisible(event->type() == QEvent::ShowToParent);
    return QWidget::eventFilter(watched, event);
}

int frequency_page::sheet_index(int grid_row) const
{
    return model_->sheet_index(grid_row);
}

// Keeps the current cell by its position and not by its frequency, as the reset drops it. If the
// current row was 4 and three rows are left, row 2 becomes current; with no rows there is no
// current cell.
void frequency_page::refresh()
{
    const QModelIndex was = grd_freki_->currentIndex();
    model_->reload();
    if (was.isValid() && model_->rowCount() > 0)
        grd_freki_->setCurrentIndex(model_->index(std::min(was.row(), model_->rowCount() - 1), was.column()));
}

// Commits an open editor through the delegate into the sheet. Call it before reading the sheet, or
// the value still being typed is missed.
void frequency_page::store()
{
    grd_freki_->commit_open_editor();
}

// Commits the open editor, lets the sheet make the frequency, then shows it and places the cursor
// on it. A negative index means that none was made, and the grid stays as it was.
void frequency_page::add_frequency()
{
    store();
    const int i = registry::add_frequency(sheet_, frequency_origin::grid);
    if (i < 0)
        return;
    // The page shows the new frequency (and a cell made for it) first.
    if (changed_)
        changed_(true);
    // The new index has no grid row until the mapping is rebuilt, so the reload must come before
    // grid_row(i) below.
    model_->reload();
    grd_freki_->setFocus();
    // The cursor lands on the first frequency to type: the receive one if the current cell only
    // receives, otherwise the transmit one.
    grd_freki_->setCurrentIndex(model_->index(model_->grid_row(i), current_cell_receive_only(sheet_) ? col_vfr : col_afr));
}

// Bar 5 depends on the batch operation having been set, which also protects the calls in menu_bar
// from an empty function. Bar 4 and numbers outside the list are disabled.
bool frequency_page::menu_enabled(int bar) const
{
    return (bar >= 1 && bar <= 3) || (bar == 5 && batch_);
}

// Takes a grid row, with a negative one standing for the empty part of the list. The enabled state
// is tested here again, so a direct call obeys the same rule as the menu.
void frequency_page::menu_bar(int bar, int grid_row)
{
    if (!menu_enabled(bar))
        return;
    store();
    // Resolved after the commit, so the index belongs to the sheet as it stands when the command
    // runs.
    const int i = model_->sheet_index(grid_row);
    switch (bar) {
    case 1:
        add_frequency();
        return;
    case 2:
        if (i < 0)
            return;
        swap_pair(sheet_, i);
        model_->row_changed(grid_row);
        if (changed_)
            changed_(false);
        return;
    case 3: {
        if (i < 0)
            return;
        // The column is -1 when there is no current cell, and is raised to 0. It is read before
        // the reload, which clears the current cell.
        const int column = std::max(0, grd_freki_->currentIndex().column());
        remove_frequency(sheet_, i);
        model_->reload();
        // The cursor stays at the same height, or moves to the new last row if the last one was
        // removed: removing row 2 of three selects row 1.
        if (model_->rowCount() > 0)
            grd_freki_->setCurrentIndex(model_->index(std::min(grid_row, model_->rowCount() - 1), column));
        return;
    }
    case 5:
        // The operation reads the stored rows and the window again afterwards.
        if (grid_row < 0)
            batch_(-1);
        else if (i >= 0)
            batch_(i);
        return;
    default:
        return;
    }
}

// Over a row the menu opens only in the transmit frequency column; on the empty part it offers
// just the two commands for new frequencies.
void frequency_page::open_menu(const QPoint& at)
{
    const QModelIndex index = grd_freki_->indexAt(at);
    if (index.isValid() && index.column() != col_afr)
        return;
    QMenu menu(this);
    QHash<QAction*, int> bars;
    // Each action is tied to its bar number, so the choice is found by action and not by its
    // position, which differs between the two forms of the menu.
    const auto add = [&](int bar, const char* text) {
        QAction* a = menu.addAction(QString::fromUtf8(text));
        a->setEnabled(menu_enabled(bar));
        bars.insert(a, bar);
    };
    add(1, "Új frekvencia hozzáadása");
    if (index.isValid()) {
        // Makes the clicked cell current, so that a removal keeps its column for the cursor.
        grd_freki_->setCurrentIndex(index);
        add(2, "Adó-Vevő frekvencia fordítása");
        add(3, "Frekvencia törlése");
        menu.addSeparator();
        add(5, "Frekvenciapár tömeges módosítása");
    } else {
        menu.addSeparator();
        add(5, "Új frekvencia tömeges megadása");
    }
    // A dismissed menu returns null and nothing runs. On the empty part index.row() is -1, the
    // value menu_bar takes for no row.
    if (QAction* chosen = menu.exec(grd_freki_->viewport()->mapToGlobal(at)))
        menu_bar(bars.value(chosen), index.row());
}

}  // namespace qaltin::station::registry
