/*
 * Shows and edits the map settings in a modal dialog that serves both map windows, or loads them
 * without any window. The rules and the edited copy live in the dialog's logic object; the widgets
 * are filled from it, and the list clicks go to it before the list is shown again. The check boxes
 * are tied to the settings through one table, used for building, filling and reading them. A
 * result is stored only by the two accepting buttons, which read the controls first; leaving any
 * other way reads nothing.
 */
#include "maps/forms/terkep2_setup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qaltin::maps {

namespace {

// Ties a check box to an int field of mapsetup. The name becomes the widget's object name, by
// which the box is found again when filling and reading, so it must be unique within the dialog.
struct check_control {
    const char* name;
    const char* caption;
    int mapsetup::*member;
};
// The check boxes in their places: two columns of layers, then the sheet.
constexpr check_control checks[] = {
    {"get_mapscale", "EOV rácsháló ", &mapsetup::mapscale},
    {"get_maporszag", "Országhatár ", &mapsetup::maporszag},
    {"get_mapmegye", "Megyehatárok", &mapsetup::mapmegye},
    {"get_mapkozigh", "Közig.határok ", &mapsetup::mapkozigh},
    {"get_mapviz", "Folyók, tavak ", &mapsetup::mapviz},
    {"get_mappalya", "Autópályák", &mapsetup::mappalya},
    {"get_mapfout", "Főutak ", &mapsetup::mapfout},
    {"get_citydbf", "Helyrajzi nevek", &mapsetup::citydbf},
    {"get_allolap", "Állólap ", &mapsetup::allolap},
    {"get_size_a3", "A3 -as lap ", &mapsetup::size_a3},
    {"get_ukonthdbf", "Egyedi kontúrvonalak megjelenítése", &mapsetup::ukonthdbf},
    {"get_mappichdbf", "Háttér BMP képek megjelenítése", &mapsetup::mappichdbf},
};

const QString layer_status = QStringLiteral("Bekapcsolva az egyedi nyomvonalak megjelenítése engedélyezett");

// The three columns hold tick, key and name. Cells can't be edited in place, so a tick changes
// only through the click handlers, which go through the logic object.
QTableWidget* make_list(const char* name, QWidget* parent)
{
    auto* t = new QTableWidget(0, 3, parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setColumnWidth(0, 24);
    t->setColumnWidth(1, 90);
    // Turns a right click into the customContextMenuRequested signal that the dialog handles
    // itself, instead of a menu of the table's own.
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    t->setMinimumHeight(120);
    return t;
}

}  // namespace

// The order matters: all controls must exist under their names before the signals are connected
// and the values filled in at the end. The window kind changes only the object name, the title and
// the look of the exit button.
terkep2_setup::terkep2_setup(const mapsetup* given, mapsetup_dialog::dirs dirs, QWidget* parent, window which)
    : QDialog(parent), logic_(std::move(dirs))
{
    const bool newer = which == window::terkep2;
    setObjectName(newer ? QStringLiteral("terkep2_setup") : QStringLiteral("terkep_setup"));
    setWindowTitle(newer ? QStringLiteral("Térkép általános beállításai  /Ver:2/")
                         : QStringLiteral("Térkép általános beállításai"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Only the first ten entries go into the grid, five to a column; entry 7 lands in row 2,
    // column 2. Entries 10 and 11 are placed with their lists further down by fixed index, so
    // inserting an entry before them means adjusting this limit and those indexes.
    for (int i = 0; i < 10; ++i) {
        const check_control& c = checks[i];
        auto* box = new QCheckBox(QString::fromUtf8(c.caption), this);
        box->setObjectName(QString::fromLatin1(c.name));
        grid->addWidget(box, i % 5, i / 5 * 2);
    }
    // The user can't switch this box, but it is still filled and read with the others, so a stored
    // 1 comes back as 1.
    findChild<QCheckBox*>(QStringLiteral("get_mapkozigh"))->setEnabled(false);

    grid->addWidget(new QLabel(QStringLiteral("Részletesség : "), this), 0, 4);
    get_mapfine_ = new QSpinBox(this);
    get_mapfine_->setObjectName(QStringLiteral("get_mapfine"));
    get_mapfine_->setRange(0, 9);
    grid->addWidget(get_mapfine_, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral(" Lakosság alsó határa : "), this), 1, 4);
    // This starting text is replaced when fmapsetvar_set() runs at the end of the constructor.
    get_cityminfo_ = new QLineEdit(QStringLiteral("8000"), this);
    get_cityminfo_->setObjectName(QStringLiteral("get_cityminfo"));
    get_cityminfo_->setMaxLength(6);
    get_cityminfo_->setValidator(new QIntValidator(0, 999999, get_cityminfo_));
    grid->addWidget(get_cityminfo_, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("GDU : "), this), 2, 4);
    // Display only: neither fmapsetvar_set() nor fmapsetvar_read() touches this field.
    auto* gdu = new QLineEdit(QStringLiteral("400"), this);
    gdu->setObjectName(QStringLiteral("get_gdu"));
    gdu->setMaxLength(3);
    gdu->setReadOnly(true);
    gdu->setEnabled(false);
    grid->addWidget(gdu, 2, 5);

    // Adds a check box with its list below it. The list is handed back through the reference into
    // the member that table() returns, so this must run before the signal loop.
    const auto list_block = [&](int check, const char* list_name, QTableWidget*& list) {
        auto* box = new QCheckBox(QString::fromUtf8(checks[check].caption), this);
        box->setObjectName(QString::fromLatin1(checks[check].name));
        box->setStatusTip(layer_status);
        layout->addWidget(box);
        list = make_list(list_name, this);
        layout->addWidget(list);
    };
    layout->addWidget(new QLabel(QStringLiteral("Részletes kontúrvonalak : "), this));
    list_block(10, "list_ukhview", list_ukhview_);
    list_block(11, "list_bmpview", list_bmpview_);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* pb_beallit = new QPushButton(QStringLiteral("Beállít"), this);
    pb_beallit->setObjectName(QStringLiteral("pb_beallit"));
    pb_beallit->setStatusTip(QStringLiteral("Beállítások jóváhagyása."));
    auto* pb_save = new QPushButton(QStringLiteral("Ment"), this);
    pb_save->setObjectName(QStringLiteral("pb_save"));
    pb_save->setStatusTip(QStringLiteral("Beállítások jóváhagyása."));
    auto* pb_kilep = newer ? new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this)
                           : new QPushButton(QStringLiteral("Kilép"), this);
    pb_kilep->setObjectName(QStringLiteral("pb_kilep"));
    if (newer)
        pb_kilep->setToolTip(QStringLiteral("Kilépés"));
    pb_kilep->setStatusTip(QStringLiteral("Kilépés az ablakból beállítások változtatása nélkül."));
    buttons->addWidget(pb_beallit);
    buttons->addWidget(pb_save);
    buttons->addStretch();
    buttons->addWidget(pb_kilep);
    // Push buttons in a dialog are auto-default, so Enter in an input field could press one of
    // them. Switching that off leaves accepting to a deliberate press.
    pb_beallit->setDefault(false);
    pb_beallit->setAutoDefault(false);
    pb_save->setAutoDefault(false);
    pb_kilep->setAutoDefault(false);

    connect(pb_beallit, &QPushButton::clicked, this, [this] {
        // The result is stored before accept(), because the caller picks it up as soon as exec()
        // returns.
        result_ = logic_.beallit(fmapsetvar_read());
        accept();
    });
    connect(pb_save, &QPushButton::clicked, this, [this] {
        result_ = logic_.ment(fmapsetvar_read());
        accept();
    });
    // Esc closes through reject(), as "Kilép" does: nothing is read.
    connect(pb_kilep, &QPushButton::clicked, this, &QDialog::reject);

    using kind = mapsetup_dialog::list_kind;
    // Both lists get the same handlers, with the kind captured by value. Each handler changes the
    // logic object first and then shows the list again from it.
    for (const kind k : {kind::contours, kind::pictures}) {
        QTableWidget* t = table(k);
        connect(t, &QTableWidget::cellClicked, this, [this, k](int row, int) {
            logic_.click(k, row);
            show_list(k);
        });
        connect(t, &QTableWidget::cellDoubleClicked, this, [this, k](int row, int) {
            // The click before the double click toggled the row; the double click ticks it.
            logic_.double_click(k, row);
            show_list(k);
        });
        connect(t, &QTableWidget::customContextMenuRequested, this, [this, k, t](const QPoint& at) {
            // rowAt() gives -1 below the last row. The logic object is told even then; only the
            // selection is skipped.
            const int row = t->rowAt(at.y());
            logic_.right_click(k, row);
            // The list is refreshed before the clicked row is selected, since show_list() selects
            // the former current row again and would otherwise win.
            show_list(k);
            if (row >= 0)
                t->selectRow(row);
        });
    }

    // The logic object takes the given settings first, as the lists and controls are filled from
    // it. Filling sets off no handler, because those listen to user clicks only.
    logic_.setup(given);
    show_list(kind::contours);
    show_list(kind::pictures);
    fmapsetvar_set();
}

QTableWidget* terkep2_setup::table(mapsetup_dialog::list_kind kind) const
{
    return kind == mapsetup_dialog::list_kind::contours ? list_ukhview_ : list_bmpview_;
}

// Brings the table in line with the logic object's rows, reusing existing cells and creating items
// only where a row is new. The table takes ownership of those items.
void terkep2_setup::show_list(mapsetup_dialog::list_kind kind)
{
    QTableWidget* t = table(kind);
    const QList<list_row>& rows = logic_.list(kind);
    const int current = t->currentRow();
    t->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const QString cells[] = {rows[i].tick, rows[i].key, rows[i].name};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* item = t->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                t->setItem(i, c, item);
            }
            item->setText(cells[c]);
        }
    }
    // The former row is selected again only if it still exists: with row 4 current and three rows
    // left, nothing is selected here.
    if (current >= 0 && current < t->rowCount())
        t->selectRow(current);
}

void terkep2_setup::fmapsetvar_set()
{
    const mapsetup& s = logic_.edited();
    // Only the value 1 ticks a box; any other number shows as unticked and is read back as 0.
    for (const check_control& c : checks)
        findChild<QCheckBox*>(QString::fromLatin1(c.name))->setChecked(s.*c.member == 1);
    // The spin box holds its value within 0 to 9, so a stored 12 would show, and be read back, as
    // 9.
    get_mapfine_->setValue(s.mapfine);
    get_cityminfo_->setText(QString::number(s.cityminfo));
}

// Starts from the logic object's edited copy, so fields without a control here keep their values.
// The controls are then written over it.
mapsetup terkep2_setup::fmapsetvar_read() const
{
    mapsetup s = logic_.edited();
    for (const check_control& c : checks)
        s.*c.member = findChild<QCheckBox*>(QString::fromLatin1(c.name))->isChecked() ? 1 : 0;
    s.mapfine = get_mapfine_->value();
    // An empty field converts to 0.
    s.cityminfo = get_cityminfo_->text().toInt();
    return s;
}

namespace {

// An empty operation or "LOAD" reads the settings without a window, and then the parent, the given
// settings and the window kind go unused. Any other word opens the dialog; the comparison is
// case-sensitive.
std::optional<mapsetup> run_setup(QWidget* parent, const QString& muvelet, const mapsetup* given,
                                  const mapsetup_dialog::dirs& dirs, terkep2_setup::window which)
{
    if (muvelet.isEmpty() || muvelet == u"LOAD") {
        mapsetup_dialog load(dirs);
        return load.load();
    }
    terkep2_setup dialog(given, dirs, parent, which);
    // The return code of exec() is not needed, since the outcome is taken from the dialog itself
    // on the next line.
    dialog.exec();
    return dialog.ret_msupclass();
}

}  // namespace

std::optional<mapsetup> run_terkep2_setup(QWidget* parent, const QString& muvelet, const mapsetup* given)
{
    return run_setup(parent, muvelet, given, terkep2_setup_dirs(), terkep2_setup::window::terkep2);
}

// Shares the whole path with run_terkep2_setup(); only the directories and the window kind differ.
std::optional<mapsetup> run_terkep_setup(QWidget* parent, const QString& muvelet, const mapsetup* given)
{
    return run_setup(parent, muvelet, given, terkep_setup_dirs(), terkep2_setup::window::terkep);
}

}  // namespace qaltin::maps
