/*
 * Builds one page where the cells of a registry sheet are listed and the chosen cell is edited
 * together with its power chain, antenna, remarks, directions and frequencies. The sheet is the
 * shared state: show_boxes() and refresh() carry it into the widgets, and store() carries typed
 * values back into sheet_.current_cell. User actions here run in that order: store first, let the
 * cell operations change the sheet, then show the result. The showing_ flag marks the times when
 * the page itself is filling widgets, so that the signals this raises are not taken for user
 * input. Links to the window, such as discarding changes, reading another station or adjusting
 * visibility, go through the hooks.
 */
#include "station/registry/forms/cell_page.h"

#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registry/forms/frequency_page.h"
#include "station/registry/forms/sheet_models.h"
#include "station/antenna/forms/antenna_forms.h"
#include "station/picklists/halozatsite_list.h"
#include "station/registry/page_visibility.h"
#include "station/rules/registry_rules.h"

#include "shell/form_registry.h"

#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "platform/ui/field_delegate.h"
#include "platform/text/text.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station::registry {

namespace {

// The order matters: the col_ constants and painted_columns below are positions in this list.
// build() uses the list twice, for the model and for the field definitions of the general
// delegate, so both stay in step.
std::vector<sheet_column> cell_columns()
{
    return {{"Cella név", "cellanev", -1, 20, "Cella elnevezése"},
            {"Hant", "hant", 3, 0, "Antenna magasság [m]"},
            {"Azimut", "azimut", 2, 0, "Antenna iránya északhoz viszonyítva [fok]"},
            {"Elev.", "elevacio", 2, 0, "Antenna emelése [fok]  /Fel- pozitív/"},
            {"Pol", "polar", -1, 2, "Polarizáció lehetséges értékei: H, V, D, L, M, CL, CR, SL, SR"},
            {"Ant.helyszín", "anttelhely", -1, 20, "Antenna telepítésének helyszíne (beltér, kültér, felszín alatti)"},
            {"Ant.id", "antid", -2, 0, "Antenna egyedi azonosítója"},
            {"Cella id", "cellaid", -2, 0, "Cella azonosítója /Csak olvasható/"}};
}
// Positions count from 0 in cell_columns(): azimut is the third entry, so 2. Putting in or moving
// a column there means adjusting these numbers too, or right clicks and the location drop-down
// land on the wrong column.
constexpr int col_azimut = 2;
constexpr int col_elevacio = 3;
constexpr int col_anttelhely = 5;
constexpr int painted_columns = 5;  // name, height, azimuth, elevation, polarisation

// The lowest byte is red and the third byte is blue, the reverse of Qt's own QRgb order. For
// example 0x8040C0 gives red 0xC0 (192), green 0x40 (64) and blue 0x80 (128).
QColor platform_colour(int rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The location column: a drop-down of the code list's texts, the code stored.
class location_delegate : public QStyledItemDelegate {
public:
    location_delegate(const code_list& list, QObject* parent) : QStyledItemDelegate(parent), rows_(list.rows)
    {
        // An empty code list gets one blank pair, so the drop-down has an entry and index 0 exists
        // for setEditorData().
        if (rows_.isEmpty())
            rows_.append({QString(), QString()});
    }
    // Looks the stored code up and shows its text; the first match wins. A code that is not in the
    // list is shown as it is stored, so old or foreign values stay visible.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        for (const auto& [text, code] : rows_)
            if (code == value.toString())
                return text;
        return QStyledItemDelegate::displayText(value, locale);
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setMaxVisibleItems(5);
        // The text is what the user sees and the code travels with it as item data, which
        // setEditorData() searches and setModelData() reads back.
        for (const auto& [text, code] : rows_)
            box->addItem(text, code);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findData() gives -1 for a code that is not in the list; the max() turns that into 0, so
        // the editor opens on the first entry.
        box->setCurrentIndex(std::max(0, box->findData(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }

private:
    QList<std::pair<QString, QString>> rows_;
};

// The direction table, read-only: "Fő", "Irány", "Heff", "EIRP", "Eü táv".
class directions_model : public QAbstractTableModel {
public:
    explicit directions_model(const cell_operations& ops, QObject* parent) : QAbstractTableModel(parent), ops_(ops) {}
    // Rows are counted from the operations' table at the time of asking. A valid parent gives 0,
    // because a flat table has no child rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(ops_.tmptorony().size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The operations can compute a shorter table before reload() tells the view, so a row past
        // the present end is answered with nothing.
        if (index.row() >= ops_.tmptorony().size())
            return {};
        const direction_row& r = ops_.tmptorony().at(index.row());
        // The main direction is shown as a check mark alone; for display, column 0 falls to the
        // default branch below and stays without text.
        if (index.column() == 0 && role == Qt::CheckStateRole)
            return r.foirany ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        // The two optional values differ when missing: the height is written as "n.a.", the EIRP
        // is left blank. Angle and EIRP have two decimals, so 45 degrees reads "45.00".
        switch (index.column()) {
        case 1:
            return QString::number(r.irany_deg, 'f', 2);
        case 2:
            return r.heff_m ? QString::number(*r.heff_m) : QStringLiteral("n.a.");
        case 3:
            return r.eirp_dbw ? QString::number(*r.eirp_dbw, 'f', 2) : QString();
        case 4:
            return r.eutav;
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList headers{QStringLiteral("Fő"), QStringLiteral("Irány"), QStringLiteral("Heff"), QStringLiteral("EIRP"),
                                         QStringLiteral("Eü táv")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return headers.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Nothing changes between the two calls, since the operations have already replaced the rows.
    // The reset makes the view ask for row count and data again, so it must follow each
    // computation of the table that should be seen.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    // A reference, not a copy: the rows belong to the cell operations, which have to outlive this
    // model.
    const cell_operations& ops_;
};

}  // namespace

cell_page::cell_page(cell_operations& ops, const shell::dolgozo& worker, const code_list& locations, const code_list& gsm_systems,
                     cell_page_hooks hooks, QWidget* parent)
    : QWidget(parent), sheet_(ops.sheet()), worker_(worker), ops_(ops), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("pg_cella_lap"));
    // Kept as a replaceable function that gives back an antenna id. window() is asked when the
    // function is called, so the dialog belongs to the window in which the page stands by then.
    antenna_register_ = [this](const QString& mode, qint64 antid) { return qev_antenna_modal(window(), mode, antid); };
    build(locations, gsm_systems);
}

cell_page::~cell_page()
{
    // The grids show rows of the sheet: they let go of them first.
    grd_cella_->setModel(nullptr);
    grd_tmptorony_->setModel(nullptr);
}

// Lays out the page from top to bottom: cells on the left with directions and broadcast sub-pages
// on the right, then the antenna row, then levels beside remarks, then the frequencies. The
// callbacks set up here refer to members created further down, which works because they run later,
// on user action.
void cell_page::build(const code_list& locations, const code_list& gsm_systems)
{
    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    box->addLayout(top);
    auto* cells = new sheet_grid(this);
    setup_grid(cells, QStringLiteral("grd_cella"));
    cells_model_ = new sheet_rows_model(sheet_.cells, cell_columns(), this);
    // Answers true for each field except polar, where the registry rule for polarisation decides
    // about the typed value.
    cells_model_->set_accept([](const QString& field, const QVariant& v) {
        return field != u"polar" || rules::qev_check_antpolar(v.toString(), QStringLiteral("i"), QString()).ok;
    });
    // rgbhatter is a place in the colour list counted from 1, so 3 takes element 2. A missing
    // value reads as 0 and, like a number past the end of the list, gives no colour. Columns from
    // position 5 on stay unpainted.
    cells_model_->set_background([](const QVariantMap& row, int column) -> QVariant {
        const int colour = row.value(QStringLiteral("rgbhatter")).toInt();
        if (column >= painted_columns || colour < 1 || colour > a_rgbhatter().size())
            return {};
        return platform_colour(a_rgbhatter().at(colour - 1));
    });
    cells->setModel(cells_model_);
    cells->setItemDelegate(new ui::field_delegate(sheet_fields(cell_columns(), sheet_.session().def(QStringLiteral("cella"))), cells));
    // A delegate set for a column goes before the one set for the whole view, so the location
    // column gets the drop-down and the other columns keep the general field editor.
    cells->setItemDelegateForColumn(col_anttelhely, new location_delegate(locations, cells));
    cells->on_empty_double_click = [this] { add_cell(); };
    cells->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cells, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = grd_cella_->indexAt(at);
        if (!index.isValid())
            return;
        // A right click on the name first makes that row current, because the menu's operations
        // work on the current cell. Other columns go to grid_right_click(), and the empty part of
        // the grid does nothing.
        if (index.column() == 0) {
            grd_cella_->setCurrentIndex(index);
            open_cell_menu(grd_cella_->viewport()->mapToGlobal(at));
        } else {
            grid_right_click(index.row(), index.column());
        }
    });
    // The selection model comes into being with setModel(), so this connection has to stand after
    // it. Giving the grid another model later would need the connection made again.
    connect(cells->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) { cell_chosen(now.row()); });
    // An azimuth or a height typed moves the direction table.
    connect(cells_model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& at) {
        const int index = cells_model_->sheet_index(at.row());
        // The tests stand in this order on purpose: ops_.cell_chosen() does work of its own, so it
        // is reached just for an edit of the current cell made outside a redraw. An answer of none
        // means that nothing has to be shown again.
        if (!showing_ && index == sheet_.current_cell && ops_.cell_chosen(index) != cell_change::none)
            show_boxes();
    });
    grd_cella_ = cells;
    left_column_ = new QVBoxLayout;
    left_column_->addWidget(new QLabel(QStringLiteral("Cellák (új cella: dupla kattintás a lista üres részén)"), this));
    left_column_->addWidget(cells, 1);
    top->addLayout(left_column_, 1);
    right_column_ = new QVBoxLayout;
    top->addLayout(right_column_);

    grd_tmptorony_ = new QTableView(this);
    grd_tmptorony_->setObjectName(QStringLiteral("grd_tmptorony"));
    auto* directions = new directions_model(ops_, this);
    directions_model_ = directions;
    grd_tmptorony_->setModel(directions);
    grd_tmptorony_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_tmptorony_->verticalHeader()->hide();
    grd_tmptorony_->verticalHeader()->setDefaultSectionSize(20);
    grd_tmptorony_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grd_tmptorony_->setMinimumWidth(grd_tmptorony_->fontMetrics().horizontalAdvance(QStringLiteral("Fő  Irány   Heff   EIRP    Eü táv  ")) + 60);
    grd_tmptorony_->setMinimumHeight(200);
    right_column_->addWidget(grd_tmptorony_);
    // The window's hooks are copied and completed: the partner functions come from the window,
    // while the two frequency hooks are set here because they need the page's direction table.
    broadcast_hooks bc = hooks_.broadcast;
    // A new frequency changes what the lists show, so after the directions are computed the whole
    // page is shown again.
    bc.frequency_added = [this] {
        ops_.szamit_tmptorony();
        refresh();
    };
    // Typing in a frequency reloads just the direction table; a full refresh() would load the
    // boxes again while the user is still working in them.
    bc.frequency_edited = [this] {
        ops_.szamit_tmptorony();
        static_cast<directions_model*>(directions_model_)->reload();
    };
    pgf_bc_ = new broadcast_pages(sheet_, std::move(bc), this);
    right_column_->addWidget(pgf_bc_);
    right_column_->addStretch();

    box->addWidget(make_antenna_row());
    auto* middle = new QHBoxLayout;
    middle->addWidget(make_levels(), 0);
    middle->addWidget(make_remarks(), 1);
    box->addLayout(middle);

    // Called by the frequency page on a change, with true when a row was added. The directions are
    // computed before either way of showing them, as both read the finished table.
    freqs_ = new frequency_page(sheet_, gsm_systems, [this](bool added) {
        // The direction table's distances follow the current frequency.
        ops_.szamit_tmptorony();
        if (added)
            refresh();
        else
            static_cast<directions_model*>(directions_model_)->reload();
    });
    box->addWidget(freqs_, 1);
}

QLabel* cell_page::plain_label(const char* caption)
{
    return new QLabel(QString::fromUtf8(caption), this);
}

// Makes one box of the power chain and ties it up in three ways: the field name is both the object
// name and the key in the cell's row, leaving the box calls level_left(), and a right click calls
// level_right_click(). The field and the level_box value have to name the same quantity, since the
// binder goes by the first and the calculation by the second.
number_edit* cell_page::add_level_box(QFormLayout* form, QWidget* label, const char* field, int places, level_box box,
                                      const char* status, const char* tooltip)
{
    auto* e = new number_edit(places, 2, this);
    e->setObjectName(QString::fromLatin1(field));
    e->setStatusTip(QString::fromUtf8(status));
    e->setToolTip(QString::fromUtf8(tooltip));
    // Room for the whole places, a sign, the point, two decimals and one character over. With 4
    // places that is nine zeros wide for a text such as -9999.99, which has eight characters.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(places + 5, u'0')));
    cell_binder_.number(QString::fromLatin1(field), e);
    cell_boxes_.append(e);
    form->addRow(label, e);
    connect(e, &number_edit::left_box, this, [this, box] { level_left(box); });
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(e, &QWidget::customContextMenuRequested, this, [this, box] { level_right_click(box); });
    return e;
}

QWidget* cell_page::make_levels()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("cont_szintek"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* tx = new QFormLayout;
    auto* rx = new QFormLayout;
    auto* cable = new QFormLayout;
    auto* power = new QFormLayout;
    // The stretch under each form keeps its rows at the top, so boxes in neighbouring columns stay
    // level even when the columns differ in length.
    for (QFormLayout* f : {tx, rx, cable, power}) {
        auto* column = new QVBoxLayout;
        column->addLayout(f);
        column->addStretch(1);
        row->addLayout(column);
    }
    const auto power_label = [this](const char* caption, const char* name, const char* field) {
        auto* l = new clickable_label(QString::fromUtf8(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(QStringLiteral("Bal gomb: W-dBW átszámítás"));
        // The connection keeps the bare pointer to the field name long after this function has
        // returned. That holds because the callers pass string literals; a pointer into a
        // temporary string would dangle by the time of the click.
        connect(l, &clickable_label::clicked, this, [this, field] { power_conversion(field); });
        return l;
    };
    add_level_box(tx, power_label("P adó:", "lb_pado", "pado"), "pado", 4, level_box::pado,
                  "Berendezés kimenő adóteljesítménye [dBW].  Csak vevő esetén -999.9 dBW", "Adóteljesítmény [dBW]");
    add_level_box(tx, plain_label("Dupl.cs. Tx:"), "txdszcsill", 3, level_box::txdszcsill, "Duplex szűrő adóági csillapítása [dB]", "[dB]");
    add_level_box(tx, plain_label("Sávsz.cs. Tx:"), "txsszcsill", 3, level_box::txsszcsill, "Sávszűrő adóági csillapítása [dB]", "[dB]");
    add_level_box(tx, plain_label("Tx csill:"), "txcsill", 3, level_box::txcsill,
                  "Összegzett adóági csillapítás. Negatív, ha ERP> Padó.  Jobb- Számít (Padó-ERP)", "[dB]");
    rx->addRow(new QLabel(this));  // the receive boxes stand beside the transmit ones
    add_level_box(rx, plain_label("Rx:"), "rxdszcsill", 3, level_box::rxdszcsill, "Duplex szűrő vevőági csillapítása [dB]", "[dB]");
    add_level_box(rx, plain_label("Rx:"), "rxsszcsill", 3, level_box::rxsszcsill, "Sávszűrő vevőági csillapítása [dB]", "[dB]");
    add_level_box(rx, plain_label("Rx csill:"), "rxcsill", 3, level_box::rxcsill, "Összegzett vevőági csillapítás [dB]  Jobb- Számít (Padó-ERP)",
                  "[dB]");

    auto* kabeltipus = new QLineEdit(this);
    kabeltipus->setObjectName(QStringLiteral("kabeltipus"));
    kabeltipus->setMaxLength(63);
    kabeltipus->setStatusTip(QStringLiteral("Antenna kábel típusa"));
    kabeltipus->setToolTip(QStringLiteral("Kábel típusa"));
    kabeltipus->setMinimumWidth(kabeltipus->fontMetrics().horizontalAdvance(QString(18, u'M')));
    cell_binder_.text(QStringLiteral("kabeltipus"), kabeltipus);
    cell_boxes_.append(kabeltipus);
    cable->addRow(plain_label("Kábel típusa:"), kabeltipus);
    auto* kabelhossz = new number_edit(4, 0, this);
    kabelhossz->setObjectName(QStringLiteral("kabelhossz"));
    kabelhossz->setToolTip(QStringLiteral("[m]"));
    kabelhossz->setMaximumWidth(kabelhossz->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    cell_binder_.number(QStringLiteral("kabelhossz"), kabelhossz);
    cell_boxes_.append(kabelhossz);
    cable->addRow(plain_label("hossza:"), kabelhossz);
    add_level_box(cable, plain_label("csillapítása:"), "kabelcsill", 3, level_box::kabelcsill, "Antenna kábel csillapítása [dB]", "[dB]");

    auto* erp_label = power_label("ERP:", "lb_erp", "erp");
    lb_erp_ = erp_label;
    add_level_box(power, erp_label, "erp", 4, level_box::erp, "Főirányba kisugárzott teljesítmény [dBW]", "[dBW]");
    // These two boxes are loaded and stored with the cell but have no level_box value, so leaving
    // them starts no calculation in the power chain.
    for (const auto& [field, caption, status] : {std::tuple{"erp_hor", "ERP hor.:", "Horizontális síkban kisugárzott teljesítmény [dBW]"},
                                                 std::tuple{"erp_ver", "ERP ver.:", "Vertikális síkban kisugárzott teljesítmény [dBW]"}}) {
        auto* e = new number_edit(4, 2, this);
        e->setObjectName(QString::fromLatin1(field));
        e->setStatusTip(QString::fromUtf8(status));
        e->setToolTip(QStringLiteral("[dBW]"));
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000000")));
        cell_binder_.number(QString::fromLatin1(field), e);
        cell_boxes_.append(e);
        power->addRow(plain_label(caption), e);
    }
    auto* lb_erpatlag = new clickable_label(QStringLiteral("ERP átlag [W]: "), this);
    lb_erpatlag->setObjectName(QStringLiteral("lb_erpatlag"));
    lb_erpatlag->setCursor(Qt::PointingHandCursor);
    // The boxes are stored first so that the average is worked out from what is typed now;
    // show_boxes() then brings the result into the read-only box.
    connect(lb_erpatlag, &clickable_label::clicked, this, [this] {
        store();
        ops_.szamit_erpatlag();
        show_boxes();
    });
    // Not tied to the cell binder: show_boxes() finds this box by its object name and writes the
    // average with three decimals, and store() leaves the computed value alone.
    auto* erpatlag = new QLineEdit(this);
    erpatlag->setObjectName(QStringLiteral("erpatlag"));
    erpatlag->setReadOnly(true);
    erpatlag->setAlignment(Qt::AlignRight);
    erpatlag->setMaximumWidth(erpatlag->fontMetrics().horizontalAdvance(QStringLiteral("99999999.99900")));
    power->addRow(lb_erpatlag, erpatlag);
    // The satellite name belongs to the station's row, not to the cell. That is why it is in
    // neither the cell binder nor cell_boxes_: it stays enabled without a cell, and show_boxes()
    // and store() handle it separately.
    sat_name_ = new QLineEdit(this);
    sat_name_->setObjectName(QStringLiteral("sat_name"));
    sat_name_->setStatusTip(QStringLiteral("Műholdas szolgálatban a kapcsolathoz használt műhold elnevezése"));
    sat_name_->setToolTip(QStringLiteral("Műhold elnevezése"));
    power->addRow(plain_label("Műhold: "), sat_name_);
    return area;
}

QWidget* cell_page::make_antenna_row()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("cont_antenna"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new clickable_label(QStringLiteral("Ant. név/tip:"), this);
    label->setObjectName(QStringLiteral("lb_antenna_nev"));
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(QStringLiteral("Bal- antenna választás listából,  Jobb- antenna menü"));
    connect(label, &clickable_label::clicked, this, [this] { antenna_menu_bar(1); });
    connect(label, &clickable_label::right_clicked, this, [this] {
        QMenu menu(this);
        // Ties each action to its number for antenna_menu_bar(). Closing the menu without a choice
        // gives a null action, and then nothing is called.
        QHash<QAction*, int> bars;
        for (const auto& [bar, text] : {std::pair{1, "Antenna kiválasztása listából"}, std::pair{2, "Új antenna rögzítése"},
                                        std::pair{3, "Antenna adat megtekintése"}, std::pair{4, "Antenna kapcsolat bontása"}}) {
            QAction* a = menu.addAction(QString::fromUtf8(text));
            a->setEnabled(antenna_menu_enabled(bar));
            bars.insert(a, bar);
        }
        if (QAction* chosen = menu.exec(QCursor::pos()))
            antenna_menu_bar(bars.value(chosen));
    });
    row->addWidget(label);
    for (const auto& [field, width, status, tooltip] :
         {std::tuple{"nev", 30, "A cellához rendelt antenna neve", "Antenna név"},
          std::tuple{"tipus", 30, "Cellához rendelt antenna típusa", "Antenna típusa"}, std::tuple{"iranyitott", 2, "", ""}}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("oantenna_") + QString::fromLatin1(field));
        e->setReadOnly(true);
        e->setStatusTip(QString::fromUtf8(status));
        e->setToolTip(QString::fromUtf8(tooltip));
        // The width is capped at 24 characters plus 2: the name and type boxes, given as 30, get
        // 26, and the short box given as 2 gets 4. The stretch factor below lets the two long
        // boxes share the free space.
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(std::min(width, 24) + 2, u'M')));
        antenna_binder_.read_only(QString::fromLatin1(field), e);
        row->addWidget(e, width > 2 ? 1 : 0);
    }
    row->addWidget(plain_label("Nyereség:"));
    auto* gain = new QLineEdit(this);
    gain->setObjectName(QStringLiteral("oantenna_nyereseg"));
    gain->setReadOnly(true);
    gain->setAlignment(Qt::AlignRight);
    gain->setToolTip(QStringLiteral("[dB]"));
    gain->setMaximumWidth(gain->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    antenna_binder_.read_only(QStringLiteral("nyereseg"), gain);
    row->addWidget(gain);
    row->addStretch();
    return area;
}

QWidget* cell_page::make_remarks()
{
    auto* frame = new QTabWidget(this);
    frame->setObjectName(QStringLiteral("pgf_megjegyzes"));
    for (const auto& [caption, side] : {std::pair{"Tx-megjegyzések", "tx"}, std::pair{"Rx-megjegyzések", "rx"}}) {
        auto* page = new QWidget(frame);
        auto* grid = new QGridLayout(page);
        int column = 0;
        for (const auto& [label, stem] : {std::pair{"Modul", "eq_com"}, std::pair{"Főir.", "eac_com"}, std::pair{"Fázis", "eac_comi"}}) {
            // Side and stem together make the field name in the cell's row, for example "tx" and
            // "eq_com" give "txeq_com". The parts must go on adding up to existing field names, as
            // the binder loads and stores by them.
            const QString field = QString::fromLatin1(side) + QString::fromLatin1(stem);
            // The captions stand upright beside their boxes.
            QString upright;
            for (QChar c : QString::fromUtf8(label))
                upright += c + QStringLiteral("\n");
            // Each letter is followed by a line break, so "Modul" becomes five lines; trimmed()
            // takes off the last break, which would push the caption off centre.
            auto* l = new QLabel(upright.trimmed(), page);
            l->setAlignment(Qt::AlignCenter);
            auto* memo = new QPlainTextEdit(page);
            memo->setObjectName(field);
            memo->setMinimumHeight(60);
            cell_binder_.memo(field, memo);
            cell_boxes_.append(memo);
            grid->addWidget(l, 0, column++);
            grid->addWidget(memo, 0, column++);
        }
        frame->addTab(page, QString::fromUtf8(caption));
    }
    const auto paint_tabs = [frame] {
        for (int i = 0; i < frame->count(); ++i)
            frame->tabBar()->setTabTextColor(i, i == frame->currentIndex() ? QColor(213, 206, 94) : QColor(128, 128, 128));
    };
    connect(frame, &QTabWidget::currentChanged, frame, paint_tabs);
    // currentChanged comes just when the tab changes, so the first colouring has to be done by
    // hand.
    paint_tabs();
    return frame;
}

// ---- the window's page

QWidget* qev_adatkarbantarto::make_cell_page()
{
    // The page reaches the window through these functions alone and need not know its class. They
    // capture the window's this pointer, so the window has to be alive whenever one of them runs.
    cell_page_hooks hooks;
    hooks.may_discard = [this] { return may_discard(); };
    hooks.read = [this](const sheet_target& t) { read(t.halozatid, t.siteid); };
    hooks.apply_visibility = [this] { apply_visibility(); };
    hooks.broadcast.choose_partner = [this](const QString& order, const QVariantMap& current, const QVariantMap& preset) {
        return choose_partner(order, current, preset);
    };
    hooks.broadcast.partner_menu = [this](qint64 id, const std::function<void()>& pick, const std::function<void(qint64)>& take,
                                          const std::function<void()>& unlink) { return partner_menu(id, pick, take, unlink); };
    cell_page_ = new cell_page(*cell_ops_, worker_, load_aanttelhely_from_listitemcode(oenv_.start_dir),
                               load_agsmsys_from_listitemcode(oenv_.start_dir), std::move(hooks));
    cell_page_->frequencies().set_batch_operation([this](int frequency_index) {
        // An index of 0 or more starts the frequency change for that row; a negative one starts
        // the batch entry, which needs no existing row.
        if (frequency_index >= 0)
            frekvenciavaltas_main(frequency_index);
        else
            frekvencia_batch_ins_main();
    });
    return cell_page_;
}

// ---- showing and taking

void cell_page::select_current()
{
    const int row = cells_model_->grid_row(sheet_.current_cell);
    // Nothing is moved when the right row is current already, which keeps the cursor in its
    // column. Otherwise the column is carried over; without a current index it is -1, and the
    // max() makes it 0.
    if (row >= 0 && grd_cella_->currentIndex().row() != row)
        grd_cella_->setCurrentIndex(cells_model_->index(row, std::max(0, grd_cella_->currentIndex().column())));
}

// Fills the boxes, the antenna row and the direction table from the sheet without touching the
// cell grid or the frequency pages. Text typed but not yet stored is overwritten, so the handlers
// for user input call store() before it.
void cell_page::show_boxes()
{
    // While the flag is set, level_left(), cell_chosen() and the grid's change handler turn away,
    // so half-filled boxes are not stored back into the sheet.
    showing_ = true;
    // A deleted cell can stay in the list marked as removed, so a valid index alone does not mean
    // that there is a cell to show.
    const bool has_cell = sheet_.current_cell >= 0 && sheet_.current_cell < sheet_.cells.size()
                          && !sheet_.cells.at(sheet_.current_cell).removed;
    // Without a cell the boxes are loaded from a row of blank values, one for each field of the
    // definition. This clears them; just disabling them would leave the previous cell's data on
    // view.
    QVariantMap blank;
    for (const auto& f : tmpcella_def().fields)
        blank.insert(f.name, db::blank_value(f));
    const QVariantMap& row = has_cell ? sheet_.cells.at(sheet_.current_cell).values : blank;
    cell_binder_.load(row);
    if (auto* e = findChild<QLineEdit*>(QStringLiteral("erpatlag")))
        e->setText(QString::number(row.value(QStringLiteral("erpatlag")).toDouble(), 'f', 3));
    for (QWidget* w : cell_boxes_)
        w->setEnabled(has_cell);
    antenna_binder_.load(sheet_.oantenna);
    // Has to come after the binder's load, because the gain box is bound there too; this writes it
    // again with two decimals.
    if (auto* gain = findChild<QLineEdit*>(QStringLiteral("oantenna_nyereseg")))
        gain->setText(QString::number(sheet_.oantenna.value(QStringLiteral("nyereseg")).toDouble(), 'f', 2));
    // Puts the cursor at the start, so a name longer than its box shows its beginning.
    for (const char* f : {"oantenna_nev", "oantenna_tipus"})
        if (auto* e = findChild<QLineEdit*>(QString::fromLatin1(f)))
            e->setCursorPosition(0);
    lb_erp_->setText(erp_caption(sheet_.oantenna.value(QStringLiteral("rel_dbd")).toBool()));
    sat_name_->setText(sheet_.osite.value(QStringLiteral("sat_name")).toString());
    static_cast<directions_model*>(directions_model_)->reload();
    // Cleared outright, not set back to an earlier value. A caller that holds the flag itself
    // cannot count on it after this call.
    showing_ = false;
}

// Shows the whole page again from the sheet, for changes that touch the list of rows. It does not
// store anything, so typed values survive just when store() ran before.
void cell_page::refresh()
{
    // Reloading the rows and selecting the current one both move the grid's cursor. Under the flag
    // cell_chosen() ignores this; otherwise it would store the old boxes into the sheet in the
    // middle of the redraw.
    showing_ = true;
    cells_model_->reload();
    freqs_->refresh();
    select_current();
    showing_ = false;
    show_boxes();
    pgf_bc_->refresh();
}

// Takes over what is typed anywhere on the page. The open grid editor is committed first, as its
// text has not reached the sheet until then; the sub-pages and the cell's own boxes follow.
void cell_page::store()
{
    grd_cella_->commit_open_editor();
    freqs_->store();
    pgf_bc_->store();
    // Points straight into the sheet's list, or is null when there is no living current cell; then
    // the boxes are skipped, but the satellite name below is still stored.
    if (QVariantMap* row = sheet_.current_cell >= 0 && sheet_.current_cell < sheet_.cells.size() && !sheet_.cells.at(sheet_.current_cell).removed
                               ? &sheet_.cells[sheet_.current_cell].values
                               : nullptr) {
        const QVariant average = row->value(QStringLiteral("erpatlag"));
        cell_binder_.store(*row);
        row->insert(QStringLiteral("erpatlag"), average);  // shown, never typed
    }
    sheet_.osite.insert(QStringLiteral("sat_name"), sat_name_->text());
}

// Computes the directions and the average from the sheet but shows neither; they come into view
// with the next refresh() or show_boxes().
void cell_page::loaded()
{
    ops_.szamit_tmptorony();
    ops_.szamit_erpatlag();
}

void cell_page::cell_chosen(int grid_row)
{
    if (showing_)
        return;
    // store() writes into sheet_.current_cell, so it must run while that is still the cell being
    // left. After ops_.cell_chosen() the old cell's boxes would end up in the new cell.
    store();
    // The answer tells how much to redraw: nothing, the direction table, or all that depends on
    // the cell. Even for the last, the cell grid is not reloaded, because its cursor is just being
    // moved by the user.
    switch (ops_.cell_chosen(cells_model_->sheet_index(grid_row))) {
    case cell_change::none:
        return;
    case cell_change::table:
        static_cast<directions_model*>(directions_model_)->reload();
        return;
    case cell_change::page:
        show_boxes();
        freqs_->refresh();
        pgf_bc_->refresh();
        if (hooks_.apply_visibility)
            hooks_.apply_visibility();
        return;
    }
}

// ---- cells

void cell_page::add_cell()
{
    // The typed values have to be in the sheet before the operation runs, as a duplicate is made
    // from the sheet and refresh() then loads the boxes anew.
    store();
    if (!ops_.new_or_duplicate())
        return;
    refresh();
    // refresh() has already selected the new cell's row, so this moves the cursor to the name
    // column without another change of row.
    grd_cella_->setCurrentIndex(cells_model_->index(cells_model_->grid_row(sheet_.current_cell), 0));
    grd_cella_->setFocus();
}

// Moves the one direction table between the two columns: below the cells for broadcast, at the top
// of the right column otherwise. Calling it again with the same value changes nothing, because the
// table is then found in its target column.
void cell_page::set_broadcast_layout(bool broadcast)
{
    QVBoxLayout* target = broadcast ? left_column_ : right_column_;
    if (target->indexOf(grd_tmptorony_) >= 0)
        return;
    (broadcast ? right_column_ : left_column_)->removeWidget(grd_tmptorony_);
    target->insertWidget(broadcast ? target->count() : 0, grd_tmptorony_);
    // In the broadcast layout the cell grid is held to 140 pixels to leave room for the table
    // below it; QWIDGETSIZE_MAX lifts the limit again.
    grd_cella_->setMaximumHeight(broadcast ? 140 : QWIDGETSIZE_MAX);
    // Beside the sub-pages the grid keeps room for its columns.
    grd_cella_->setMinimumWidth(broadcast ? grd_cella_->fontMetrics().horizontalAdvance(QString(56, u'0')) : 0);
    grd_tmptorony_->setMinimumHeight(broadcast ? 120 : 200);
}

// Duplicating (1) and deleting (3) are open at any time. Copying (5) and moving (6) need a current
// cell that is not removed and has an id of at least 1, so a cell without an id yet cannot be sent
// to another station. Other numbers, the separator's 4 among them, give false.
bool cell_page::cell_menu_enabled(int bar) const
{
    if (bar != 5 && bar != 6)
        return bar == 1 || bar == 3;
    const bool stored = sheet_.current_cell >= 0 && sheet_.current_cell < sheet_.cells.size()
                        && !sheet_.cells.at(sheet_.current_cell).removed
                        && sheet_.cells.at(sheet_.current_cell).id(QStringLiteral("cellaid")) >= 1;
    // Without the station pick list there is nowhere to copy to.
    return stored && (station_chooser_ || shell::form_registry::instance().has(QStringLiteral("qev_halozatsite_valasztolista")));
}

void cell_page::open_cell_menu(const QPoint& at)
{
    QMenu menu(this);
    QHash<QAction*, int> bars;
    for (const auto& [bar, text] : {std::pair{1, "Cella duplikálása frekvencia nélkül"}, std::pair{3, "Cella törlése"}, std::pair{4, ""},
                                    std::pair{5, "Cella átmásolása más állomáshoz"}, std::pair{6, "Cella átmozgatása más állomáshoz"}}) {
        // Number 4 is the separator; it gets no entry in bars and so cannot be chosen.
        if (bar == 4) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromUtf8(text));
        a->setEnabled(cell_menu_enabled(bar));
        bars.insert(a, bar);
    }
    if (QAction* chosen = menu.exec(at))
        cell_menu_bar(bars.value(chosen));
}

void cell_page::cell_menu_bar(int bar)
{
    // Tested here as well as in the menu, so a call that does not come from the menu is held to
    // the same conditions.
    if (!cell_menu_enabled(bar))
        return;
    store();
    switch (bar) {
    case 1:
        add_cell();
        return;
    case 3:
        // A false answer means that nothing was removed, and the page stays as it is.
        if (ops_.remove_current()) {
            refresh();
            if (hooks_.apply_visibility)
                hooks_.apply_visibility();
        }
        return;
    case 5:
    case 6:
        copy_or_move(bar == 6);
        return;
    default:
        return;
    }
}

// Copies the current cell to a chosen station, or moves it there, and then shows that station in
// the window. The steps go from right to modify, to choice of station, to consent to discard, and
// the first one that fails stops the copying.
void cell_page::copy_or_move(bool move)
{
    if (!shell::check_modify_right(worker_))
        return;
    // A station_chooser_ that is set takes the place of the pick list form. When the form gives no
    // value, -1 stands for it, which the test below treats as no choice.
    const qint64 chosen = station_chooser_ ? station_chooser_(QStringLiteral("All"))
                                           : shell::form_registry::instance()
                                                 .call(QStringLiteral("qev_halozatsite_valasztolista"), window(),
                                                       picklists::halozatsite_call::of(sheet_, QStringLiteral("All")).args())
                                                 .value_or(QVariant(-1))
                                                 .toLongLong();
    if (chosen < 1) {
        ui::status(QStringLiteral("Nem történt választás!"), 2000);
    } else if (!hooks_.may_discard || hooks_.may_discard()) {
        // The stored cell goes; what the window shows is read again from the registry.
        if (const auto target = ops_.copy_to_station(chosen, move)) {
            // Reading the target replaces the content of the window, which is why may_discard was
            // asked before the copy was made. A missing may_discard hook counts as consent.
            hooks_.read(*target);
            ui::status(QStringLiteral("Cél állomásra álltam a másolás/mozgatás után."), 2000);
        }
    }
    // Reached after success, after a refusal to discard and when no station was chosen; in each
    // case the cursor goes back to the name column of the grid, if it has rows.
    ui::bell();
    grd_cella_->setFocus();
    if (cells_model_->rowCount() > 0)
        grd_cella_->setCurrentIndex(cells_model_->index(std::max(0, grd_cella_->currentIndex().row()), 0));
}

// Right clicks work in two columns: the azimuth is reversed and the elevation changes its sign.
// Clicks elsewhere, or on a row without a cell in the sheet, do nothing.
void cell_page::grid_right_click(int grid_row, int column)
{
    const int at = cells_model_->sheet_index(grid_row);
    if (at < 0 || (column != col_azimut && column != col_elevacio))
        return;
    store();
    if (column == col_azimut)
        ops_.reverse_azimuth(at);
    else
        ops_.negate_elevation(at);
    // The reload loses the cursor, which is then put back on the clicked square. Under the flag
    // this does not run the page's cell_chosen(), so the operations are told about the row
    // directly afterwards.
    showing_ = true;
    cells_model_->reload();
    grd_cella_->setCurrentIndex(cells_model_->index(grid_row, column));
    showing_ = false;
    // The direction follows the azimuth of the cell shown.
    if (ops_.cell_chosen(at) != cell_change::none)
        show_boxes();
}

// ---- power chain

void cell_page::level_left(level_box box)
{
    // Boxes can lose the focus while the page is being filled; without this test that would store
    // and recalculate from half-loaded values.
    if (showing_)
        return;
    store();
    // The operation works on the sheet, not on the boxes, so it needs store() before it to see the
    // typed level and show_boxes() after it to show the levels that follow from it.
    ops_.box_left(box);
    show_boxes();
}

// Same path as level_left(), with the operation meant for the right button. It comes from a click
// of the user, so it has no test of showing_.
void cell_page::level_right_click(level_box box)
{
    store();
    ops_.box_right_click(box);
    show_boxes();
}

void cell_page::power_conversion(const char* field)
{
    // Stored first so that the converter opens with the number now in the box. Without a current
    // cell it opens with 0.
    store();
    const QVariantMap* row = sheet_.current_cell >= 0 && sheet_.current_cell < sheet_.cells.size() ? &sheet_.cells.at(sheet_.current_cell).values
                                                                                                     : nullptr;
    const double value = row ? row->value(QString::fromLatin1(field)).toDouble() : 0;
    shell::form_registry::instance().open(QStringLiteral("w_dbw_atszamito"), window()->parentWidget(), {value, QStringLiteral("dBW")});
}

// ---- antenna

bool cell_page::antenna_menu_enabled(int bar) const
{
    // Viewing needs a linked antenna, so its id must be at least 1; picking, creating and
    // unlinking are open without one.
    if (bar == 3)
        return sheet_.ocella.value(QStringLiteral("antid")).toLongLong() >= 1;
    return bar >= 1 && bar <= 4;
}

void cell_page::antenna_menu_bar(int bar)
{
    if (!antenna_menu_enabled(bar))
        return;
    store();
    // Stays 0 until a choice gives an id. Below, an id of 0 or less leaves the antenna link as it
    // is, while a positive one is taken over, also when viewing gives back the same antenna.
    qint64 antid = 0;
    if (bar == 1) {
        antid = pick_row(generic_pick_list(), antenna_pick_request(sheet_));
    } else if (bar == 2) {
        antid = antenna_register_(QStringLiteral("NEWANT"), 0);
    } else if (bar == 3) {
        antid = antenna_register_(QStringLiteral("MODANT"), sheet_.ocella.value(QStringLiteral("antid")).toLongLong());
    }
    if (bar == 4)
        ops_.unlink_antenna();
    else if (antid > 0)
        ops_.take_antenna(antid);
    // Runs after all four choices, even when the link did not change, so the page and its
    // visibility follow the sheet in each case.
    refresh();
    if (hooks_.apply_visibility)
        hooks_.apply_visibility();
    // The box is found by the object name that add_level_box() gave it, so renaming that field
    // would silently lose this step of the focus.
    if (QWidget* w = findChild<QWidget*>(QStringLiteral("txcsill")))
        w->setFocus();
}

}  // namespace qaltin::station::registry
