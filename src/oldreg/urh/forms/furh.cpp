/*
 * Builds and runs the maintenance window of the VHF/UHF registry: five pages of edit boxes over
 * the partner, licence, station and tower records that the model w_ holds. Each box is tied to one
 * property of a record by a binding. Typed text goes through left() into the record, the entry's
 * hooks then run on the model, and show_all() writes the records back into the boxes while
 * refresh() sets what may be used. Commands that act on the records therefore call
 * commit_focused() first and redraw afterwards. The model's tables are closed once, either by the
 * model itself, by closeEvent() or by the destructor, and closed_ keeps track of that.
 */
#include "oldreg/urh/forms/furh.h"

#include "oldreg/urh/forms/urh_conf.h"
#include "oldreg/forms/oldreg_widgets.h"
#include "oldreg/urh/forms/urh_dialogs.h"
#include "oldreg/urh/forms/urh_frmod.h"
#include "oldreg/urh/forms/urh_szuro_dialog.h"
#include "oldreg/urh/forms/wtor_data.h"
#include "oldreg/urh/reports/urh_adatlap.h"
#include "oldreg/work_areas.h"
#include "oldreg/urh/urh_erp.h"
#include "oldreg/urh/urh_page_fields.h"
#include "oldreg/urh/urh_pages.h"
#include "oldreg/urh/urh_torles.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "maps/map_opener.h"

#include "platform/message.h"
#include "platform/ui/form_host.h"
#include "platform/ui/window_teardown.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::oldreg {

namespace {

using fs = field_entry;

// The first two characters are read back as a number and turned into an order's code by
// cbo_puidx_to_relation: "08- Adófrekvencia" gives 8. A changed text must keep its two-digit
// beginning.
const char* const order_items[] = {"01- Partner E.kód",    "02- Partner Név",      "03- Engedély EHSZ",
                                   "04- Engedély okiratszám", "05- Állomás EHÁ.kód", "06- Állomás okiratszám",
                                   "07- Állomás EHSZÁ",    "08- Adófrekvencia",    "09- Vevőfrekvencia"};

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

// Ties an edit box to a property of a record. The record is pointed to, not copied, so it has to
// be one that lives as long as the window, as the model's own records do. The box's handlers keep
// the binding's address, so a binding stays put until the destructor deletes it.
struct furh::binding {
    QLineEdit* edit;
    old_record* record;
    field_entry entry;
};

// Builds the pages only when the model's tables are open. Otherwise it returns early with opened_
// not set, and pgf_ and the boxes are not made; the caller must ask opened() before showing the
// window.
furh::furh(QWidget* parent, const QVariantList& args) : QWidget(parent)
{
    setObjectName(QStringLiteral("furh"));
    setAttribute(Qt::WA_DeleteOnClose);
    setToolTipDuration(-1);
    shell::radiokornyezet env;
    shell::dolgozo user;
    shell::load_form_environment(env, user);
    w_ = std::make_unique<urh_karbantarto>(env, user);
    w_->valasztolista = [this](const QString& code) { return open_urh_valasztolista(this, code); };
    setWindowTitle(w_->caption());
    if (!w_->database_open())
        return;
    opened_ = true;

    // The order of the tabs is a rule for the rest of the code: 0 partner, 1 licence, 2 and 3
    // station, 4 tower. Saving, printing, filtering and refresh() choose by these indexes, so a
    // page put in between would shift them all.
    pgf_ = new QTabWidget(this);
    pgf_->setObjectName(QStringLiteral("pgf"));
    pgf_->addTab(partner_page(), u8(urh_page_text::partner));
    pgf_->addTab(licence_page(), u8(urh_page_text::licence));
    pgf_->addTab(first_station_page(), u8(urh_page_text::station_1));
    pgf_->addTab(station_page(2), u8(urh_page_text::station_2));
    pgf_->addTab(tower_page(), u8(urh_page_text::tower));
    pgf_->setCurrentIndex(2);
    // The typed text reaches its record before another page shows.
    connect(pgf_->tabBar(), &QTabBar::tabBarClicked, this, [this] { commit_focused(); });

    auto* box = new QVBoxLayout(this);
    box->addWidget(command_bar());
    box->addWidget(pgf_, 1);

    // The callback is set after the first positioning, so a refresh asked for during position()
    // does not reach the window; the two calls at the end draw the first picture instead.
    w_->position(args);
    w_->on_refresh = [this] {
        show_all();
        refresh();
    };
    w_->set_refreshed();
    show_all();
    refresh();
}

// The order matters. The map was opened on w_ and goes before the model's tables are closed. The
// tables are closed here only if closeEvent() or closed_without_tables() has not marked them
// closed. The bindings go last, since the handlers of the boxes hold their addresses.
furh::~furh()
{
    ui::detach_children(this);
    wmap_.reset();
    if (opened_ && !closed_)
        w_->close();
    qDeleteAll(bindings_);
}

// Looks a box up by its entry's name among the boxes made so far, so it finds nothing on a page
// not yet built. Of two boxes with the same name the one made first is returned; an unknown name
// gives null.
QLineEdit* furh::field(const QString& name) const
{
    for (const binding* b : bindings_)
        if (QLatin1String(b->entry.name) == name)
            return b->edit;
    return nullptr;
}

// Makes the row of commands above the pages. It runs after the pages are built, but its handlers
// look at pgf_ and the combo box only when clicked, so they act on the page and order of that
// moment.
QWidget* furh::command_bar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    cbo_puidx_ = order_combo(bar, "cbo_Puidx", QList<const char*>(std::begin(order_items), std::end(order_items)), 6,
                             QStringLiteral("Lista rendezettségénekt beállítása."), QStringLiteral("Léptetési rendezettség"));
    // activated comes only from the user's choice, not from a change made in code. The typed text
    // is stored before the relation changes, as the model may then stand on another record.
    connect(cbo_puidx_, &QComboBox::activated, this, [this] {
        commit_focused();
        w_->database_relation(urh_karbantarto::cbo_puidx_to_relation(cbo_puidx_->currentText().left(2).toInt()));
    });
    row->addWidget(cbo_puidx_);

    cb_nyomkov_ = online_search_box(bar, [this](bool on) { w_->nyomkov = on; });
    row->addWidget(cb_nyomkov_);

    auto* steps = new QWidget(bar);
    steps->setObjectName(QStringLiteral("pbgr_idxskip"));
    auto* steps_row = new QHBoxLayout(steps);
    steps_row->setContentsMargins(0, 0, 0, 0);
    steps_row->setSpacing(2);
    struct step_def {
        const char* name;
        const char* caption;
        const char* status;
        const char* tip;
        int step;  // 0: the pick list
    };
    // The captions are plain ASCII and read as Latin-1, while the tips hold accented letters and
    // go through u8(). A step of 0 marks the button that opens the pick list instead of moving.
    const step_def defs[] = {
        {"pb_idx_10", "<<", "Beállított index szerint 10-et visszalép", "Vissza 10 rekord", -10},
        {"pb_idx_1", "<", "Beállított index szerint előzre lép", "Előző rekord", -1},
        {"pb_idxkeres", "?", "Beállított index szerint keresési lista", "Index szerinti lista", 0},
        {"pb_idx1", ">", "Beállított index szerint a következőre lép", "Következő rekord", 1},
        {"pb_idx10", ">>", "Beállított index szerint 10-et előre lép", "Előre 10 rekord", 10},
    };
    for (const step_def& d : defs) {
        auto* b = new QPushButton(QString::fromLatin1(d.caption), steps);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setStatusTip(u8(d.status));
        b->setToolTip(u8(d.tip));
        b->setFixedWidth(36);
        // The step is copied because d refers to an element of a local array, which is gone by the
        // time the button is clicked.
        const int n = d.step;
        connect(b, &QPushButton::clicked, this, [this, n] {
            commit_focused();
            // The order is read at the click, so the five buttons follow the combo box without
            // being told of a change.
            const QString code = urh_karbantarto::cbo_puidx_to_relation(cbo_puidx_->currentText().left(2).toInt());
            if (n != 0) {
                step(code, n);
                return;
            }
            // The order's first three characters name the table its list is taken from: a code
            // that begins with "HAL" gives "unyhal", one that begins with "FR_" gives "unyfr".
            // Anything else falls back to the station table, "unyall".
            static const QHash<QString, QString> tables = {{"PAR", "unypar"}, {"HAL", "unyhal"}, {"ALL", "unyall"}, {"FR_", "unyfr"}};
            w_->pick(code, tables.value(code.left(3), QStringLiteral("unyall")));
            show_all();
            refresh();
        });
        steps_row->addWidget(b);
    }
    row->addWidget(steps);

    auto* map = new QPushButton(style()->standardIcon(QStyle::SP_DirHomeIcon), QString(), bar);
    map->setObjectName(QStringLiteral("pb_terkep"));
    map->setToolTip(QStringLiteral("Térképes megjelenítés"));
    connect(map, &QPushButton::clicked, this, [this] { open_map(); });
    row->addWidget(map);

    pb_szuro_ = new QPushButton(QStringLiteral("Szűrő..."), bar);
    pb_szuro_->setObjectName(QStringLiteral("pb_szuro"));
    pb_szuro_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pb_szuro_, &QPushButton::clicked, this, [this] { filter(); });
    // The right click drops the filter without opening the dialog, but only while browsing is
    // allowed. refresh() then turns the button's caption black again, once the condition is empty.
    connect(pb_szuro_, &QWidget::customContextMenuRequested, this, [this] {
        if (!w_->enabled().browsing)
            return;
        w_->filter_off();
        refresh();
    });
    row->addWidget(pb_szuro_);
    row->addStretch();

    auto* file = new QWidget(bar);
    file->setObjectName(QStringLiteral("pbg_file"));
    auto* file_row = new QHBoxLayout(file);
    file_row->setContentsMargins(0, 0, 0, 0);
    auto* fresh = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), QString(), file);
    fresh->setObjectName(QStringLiteral("pb_new"));
    fresh->setStatusTip(QStringLiteral("Új, üres adatlapot helyez a képernyőre"));
    fresh->setToolTip(QStringLiteral("Új adatlap"));
    connect(fresh, &QPushButton::clicked, this, [this] {
        commit_focused();
        (void)w_->new_sheet();  // kept edits: the sheet stays as it is
        show_all();
        refresh();
    });
    file_row->addWidget(fresh);
    auto* save = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), file);
    save->setObjectName(QStringLiteral("pb_save"));
    save->setStatusTip(QStringLiteral("Képernyő adatainak mentése lemezre"));
    save->setToolTip(QStringLiteral("Adatok mentése"));
    connect(save, &QPushButton::clicked, this, [this] {
        commit_focused();
        // The page on screen decides what the save starts from: 0 is the partner, 1 the licence,
        // and both station pages as well as the tower page count as the station.
        const int page = pgf_->currentIndex();
        rogzites(*w_, conf_dialogs(this), page == 0 ? urh_front::partner : page == 1 ? urh_front::licence : urh_front::station);
        // This must be asked before anything is drawn: the model may have closed its tables during
        // the save, and then the window is already on its way out and its records are not to be
        // shown.
        if (closed_without_tables())
            return;
        show_all();
        refresh();
    });
    // The right click opens the floppy exchange for the licence on screen.
    save->setContextMenuPolicy(Qt::CustomContextMenu);
    // The codes come from the licence record with their trailing blanks cut, whichever page is on
    // screen. When the exchange window cannot be opened only a status line tells so; nothing else
    // changes.
    connect(save, &QWidget::customContextMenuRequested, this, [this] {
        const auto code = [this](const char* f) { return rtrimmed(w_->ouhal.value(QString::fromLatin1(f)).toString()); };
        if (!shell::form_registry::instance().open(QStringLiteral("urh_floppyio"), this, {code("eekod"), code("ehkod"), code("eeszam")}))
            ui::status(QStringLiteral("A floppy adatcsere ablaka nem érhető el."), 2000, true);
    });
    file_row->addWidget(save);
    auto* del = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QString(), file);
    del->setObjectName(QStringLiteral("pb_del"));
    del->setStatusTip(QStringLiteral("Adatlap törlése beállítások után"));
    del->setToolTip(QStringLiteral("Adatok törlése"));
    connect(del, &QPushButton::clicked, this, [this] {
        commit_focused();
        // The confirmation is handed over as a function, so the deletion decides itself when to
        // ask. Afterwards the same question as at the save comes first, as a deletion too may end
        // with the tables closed.
        torles(*w_, [this] { return urh_confirm_del(this, *w_); });
        if (closed_without_tables())
            return;
        show_all();
        refresh();
    });
    auto* print = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString(), file);
    print->setObjectName(QStringLiteral("pb_print"));
    print->setToolTip(QStringLiteral("Adatlapok nyomtatása"));
    connect(print, &QPushButton::clicked, this, [this] {
        commit_focused();
        const auto code = [this](const char* f) { return w_->ouall.value(QString::fromLatin1(f)).toString(); };
        if (!shell::form_registry::instance().open(QStringLiteral("urh_adatlapnyomtatas"), this, {code("aekod"), code("ahkod"), code("aeszam")}))
            ui::status(QStringLiteral("Az adatlapnyomtatás ablaka nem érhető el."), 2000, true);
    });
    // The right click prints the record on screen by its stored key.
    print->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(print, &QWidget::customContextMenuRequested, this, [this] {
        const auto text = [](const old_record& r, const char* f) { return r.value(QString::fromLatin1(f)).toString(); };
        const int page = pgf_->currentIndex();
        // The key gathers the codes of all three records; the page chosen below tells which kind
        // of sheet is wanted, with pages 2, 3 and 4 all counting as the station.
        const urh_quick_key key{text(w_->oupar, "pekod"), text(w_->ouhal, "eekod"), text(w_->ouhal, "ehkod"),
                                text(w_->ouhal, "eeszam"), text(w_->ouall, "aekod"), text(w_->ouall, "ahkod"),
                                text(w_->ouall, "aeszam"), text(w_->ouall, "aakod")};
        // The answer only says whether a sheet went out; every refusal has shown its own message.
        (void)urh_quick_print(page == 0 ? urh_quick_page::partner : page == 1 ? urh_quick_page::licence : urh_quick_page::station,
                              key, w_->env());
    });
    auto* esc = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), file);
    esc->setObjectName(QStringLiteral("pb_esc"));
    esc->setStatusTip(QStringLiteral("Kilépés a karbantartóból mentés nélkül"));
    esc->setToolTip(QStringLiteral("Kilépés az ablakból"));
    // Escape and the button take the same way through close(), so closeEvent() can still keep the
    // window open when the edits are not to be dropped.
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(esc, &QPushButton::clicked, this, [this] { close(); });
    file_row->addWidget(del);
    file_row->addWidget(print);
    file_row->addWidget(esc);
    row->addWidget(file);

    // refresh() enables and disables these together. The save, map and exit buttons are left out
    // on purpose of their use: they stay usable while a sheet is being edited and browsing is off.
    browsing_ = {cbo_puidx_, steps, cb_nyomkov_, del, fresh, pb_szuro_, print};
    return bar;
}

// Makes one edit box with its caption and binding. The caption is a clickable one that runs an
// action, a clickable one that opens a pick list, or a plain label; an entry with both an action
// and a pick gets the action. Without with_caption the caller receives a null caption and must not
// place it.
QLineEdit* furh::bound_box(QWidget* page, old_record& record, const field_entry& s, bool with_caption, QLabel** caption_out)
{
    QLabel* caption = nullptr;
    if (with_caption && s.action) {
        const QString action = QString::fromLatin1(s.action);
        caption = pick_caption(u8(s.caption), page, [this, action] {
            commit_focused();
            caption_action(action);
        }, true);
    } else if (with_caption && s.pick) {
        const QString code = QString::fromLatin1(s.pick);
        // The pick list's table follows from the beginning of the code, "PAR" or "ALL"; any other
        // code, also one that begins with "HAL", is looked up in the licence table.
        const QString alias = code.startsWith(u"PAR")   ? QStringLiteral("unypar")
                              : code.startsWith(u"ALL") ? QStringLiteral("unyall")
                                                        : QStringLiteral("unyhal");
        caption = pick_caption(u8(s.caption), page, [this, code, alias] {
            commit_focused();
            w_->pick(code, alias);
            show_all();
            refresh();
        });
    } else if (with_caption) {
        caption = new QLabel(u8(s.caption), page);
    }
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(s.name));
    if (caption) {
        caption->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(s.name));
        caption->setBuddy(edit);
    }
    if (s.status)
        edit->setStatusTip(u8(s.status));
    const QFontMetrics fm(edit->font());
    int chars = s.width;
    if (s.kind == fs::number) {
        // For a number, width counts the digits before the decimal point. Room is added for the
        // point and decimals, a sign and one group separator. Width 5 with 2 decimals gives 5 + 3
        // + 1 = 9, the length of "-12345.67"; a grouped width 6 without decimals gives 8, the
        // length of "-123 456".
        chars = s.width + (s.decimals ? s.decimals + 1 : 0) + 1 + (s.grouped ? 1 : 0);
        number_box(edit, s.width + (s.grouped ? 1 : 0), s.decimals);
        edit->setMaxLength(chars);
    } else if (s.kind == fs::date) {
        date_box(edit);
        chars = 11;
    } else {
        // The stored width limits what can be typed; shown only makes the box narrower, so a long
        // text scrolls inside it.
        edit->setMaxLength(s.width);
        if (s.shown > 0)
            chars = std::min(chars, s.shown);
    }
    // Four fifths of a row of W's plus a margin of 12 pixels, for at least two characters. With a
    // W of 10 pixels, 9 characters give 90 * 4 / 5 + 12 = 84. Forty characters would give 332 and
    // are cut to 300, except in a row of their own, where nothing stands beside the box.
    const int wide = fm.horizontalAdvance(QString(std::max(chars, 2), u'W')) * 4 / 5 + 12;
    edit->setFixedWidth(s.own_row ? wide : std::min(300, wide));
    if (s.kind == fs::upper)
        upper_case_box(edit);
    auto* b = new binding{edit, &record, s};
    bindings_.append(b);
    // The right click writes the marker straight into the record, so left() and the entry's leave
    // and check hooks do not run for it; show_all() then brings it into the box.
    if (s.right_none) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, b] {
            b->record->set(QString::fromLatin1(b->entry.property), erp_none);
            show_all();
        });
    }
    // Comes on Enter and when the box loses the focus. The handler keeps the binding's address,
    // which is valid until the destructor.
    connect(edit, &QLineEdit::editingFinished, this, [this, b] { left(*b); });
    edit->installEventFilter(this);
    *caption_out = caption;
    return edit;
}

// Lays the entries out in a grid and appends it to the page, so several calls on one page stack
// their grids. Columns fill from top to bottom, and each takes two grid columns, one for captions
// and one for boxes. The page must already have a QVBoxLayout.
void furh::add_fields(QWidget* page, old_record& record, const QList<field_entry>& entries, int columns,
                      const page_table& table)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // The long texts come last, each in a row of its own across the columns, so that the
    // columns stay narrow enough for the screen; the columns split as if they were in them.
    // A table's rows (the main directions) stand between the columns and the long texts,
    // one row of the table a line, so that a value is read beside its row's caption.
    int in_columns = 0;
    for (const field_entry& s : entries)
        in_columns += !s.own_row && s.table_cell == fs::no_table;
    // Rounded up, so the last column may be shorter: 10 fields in 4 columns give (10 + 3) / 4 = 3
    // rows. It is 0 when no entry belongs to the columns, and then the divisions by it further
    // down are not reached.
    const int per_column = (in_columns + columns - 1) / columns;
    QGridLayout* rows = nullptr;
    int placed = 0, own_rows = 0, table_row = 0, table_col = 0;
    for (const field_entry& s : entries) {
        QLabel* caption = nullptr;
        // A row_cell stands to the right of another box under the table's header, so it gets no
        // caption; a row_start has one, which names the whole row.
        QLineEdit* edit = bound_box(page, record, s, s.table_cell != fs::row_cell, &caption);
        if (s.table_cell != fs::no_table) {
            // The table's grid is made at its first entry, so pages without such entries get no
            // title or header. Title and header take rows 0 and 1; table_row starts at 1 and is
            // raised by each row_start, which puts the first row of values in row 2.
            if (!rows) {
                rows = new QGridLayout;
                rows->setHorizontalSpacing(6);
                rows->setVerticalSpacing(3);
                auto* title = new QLabel(u8(table.title), page);
                title->setObjectName(QStringLiteral("lbl_table_title"));
                title->setStyleSheet(QStringLiteral("font-weight: bold"));
                auto* header = new QLabel(u8(table.columns), page);
                header->setObjectName(QStringLiteral("lbl_table_columns"));
                // Blanks place the header's words over the columns: they keep their width.
                QFont mono = header->font();
                mono.setFamily(QStringLiteral("Monospace"));
                mono.setStyleHint(QFont::TypeWriter);
                header->setFont(mono);
                rows->addWidget(title, 0, 0, 1, 5, Qt::AlignLeft);
                rows->addWidget(header, 1, 0, 1, 5, Qt::AlignLeft);
                rows->setColumnStretch(4, 1);
                table_row = 1;
            }
            // A row_start puts its caption in column 0 and its box in column 1; the row_cells
            // after it follow in columns 2, 3 and so on. The list must therefore open a table row
            // with a row_start.
            if (s.table_cell == fs::row_start) {
                ++table_row;
                table_col = 0;
                rows->addWidget(caption, table_row, table_col++, Qt::AlignRight);
            }
            rows->addWidget(edit, table_row, table_col++, Qt::AlignLeft);
            continue;
        }
        // With 3 rows a column, the seventh field (at = 6) lands in grid column 6 / 3 * 2 = 4, row
        // 0. Own-row entries start below the columns, one line lower if a table exists. That line
        // is reserved only once a table entry was met, so table entries must come before the
        // own-row ones in the list.
        const int at = s.own_row ? -1 : placed++;
        const int col = s.own_row ? 0 : (at / per_column) * 2;
        const int r = s.own_row ? per_column + (rows ? 1 : 0) + own_rows++ : at % per_column;
        grid->addWidget(caption, r, col, Qt::AlignRight);
        grid->addWidget(edit, r, col + 1, 1, s.own_row ? columns * 2 - 1 : 1, Qt::AlignLeft);
    }
    if (rows)
        grid->addLayout(rows, per_column, 0, 1, columns * 2);
    // Only the box columns take spare width; the caption columns stay as wide as their texts.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);
    // The cast is unchecked: every caller has to give the page a QVBoxLayout before it calls
    // add_fields().
    static_cast<QVBoxLayout*>(page->layout())->addLayout(grid);
}

// Makes a page with its fields, a bar of step buttons and a stretch as the last item.
// first_station_extras() counts on that stretch being last. The page has no parent here; it gets
// one when it is added to the tabs.
QWidget* furh::record_page(const char* name, old_record& record, const QList<field_entry>& entries, int columns,
                           const QList<page_step>& steps, const page_table& table)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* box = new QVBoxLayout(page);
    add_fields(page, record, entries, columns, table);
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("pbg"));
    auto* row = new QHBoxLayout(bar);
    for (const page_step& s : steps) {
        // Code and step are copied for the handler, since the list of steps is a temporary of the
        // caller and is gone after the page is built.
        const QString code = QString::fromLatin1(s.code);
        const int n = s.step;
        row->addWidget(step_button(bar, s.name, s.caption, s.tip, s.status, [this, code, n] {
            commit_focused();
            step(code, n);
        }));
    }
    row->addStretch();
    box->addWidget(bar);
    box->addStretch();
    return page;
}

// The buttons come in pairs of -1 and 1 and name their order themselves, so they move by code or
// by name whatever the combo box in the command bar is set to.
QWidget* furh::partner_page()
{
    return record_page("pg_par", w_->oupar, urh_partner_fields(), 2,
                       {{"pb_ekodprev", "-Ekód-", "Előző partnerkódra", "Ugrás az előző partnerkódra", "PAR_PEKOD", -1},
                        {"pb_ekodnext", "+Ekód+", "Következő partnerkódra", "Ugrás a következő partnerkódra", "PAR_PEKOD", 1},
                        {"pb_nevprev", "-Név-", "Előző partnernévre", "Ugrás a előző partnernévre", "PAR_NEV", -1},
                        {"pb_nevnext", "+Név+", "Következő partnernévre", "Ugrás a következő partnernévre", "PAR_NEV", 1}});
}

// Some object names, such as pb_ekodprev, are used on the partner and station pages too, so a
// button has to be looked up from its own page, not from the window.
QWidget* furh::licence_page()
{
    return record_page(
        "pg_hal", w_->ouhal, urh_licence_fields(), 3,
        {{"pb_ekodprev", "-Ekód-", "Előző partnerkódra", "Előző partnerkódra ugrás az engedély adatokban", "HAL_EEKOD", -1},
         {"pb_ekodnext", "+Ekód+", "Következő partnerkódra", "Következő partnerkódra ugrás az engedély adatokban", "HAL_EEKOD", 1},
         {"pb_halprev", "-Hál-", "Előző hálózatkódra", "Előző hálózatkódra ugrás az engedély adatokban", "HAL_EHSZ", -1},
         {"pb_halnext", "+Hál+", "Következő hálózatkódra", "Következő hálózatkódra ugrás az engedély adatokban", "HAL_EHSZ", 1},
         {"pb_eszamprev", "-Eszám-", "Előző okiratszámra", "Előző okiratszámra ugrás az engedély adatokban", "HAL_EESZAM", -1},
         {"pb_eszamnext", "+Eszám+", "Következő okiratszámra", "Következő okiratszámra ugrás az engedély adatokban", "HAL_EESZAM", 1}});
}

// The one page that hands over a table title and header, for the entries that stand in table
// cells. The extras are added after record_page(), as they are placed relative to its finished
// layout.
QWidget* furh::first_station_page()
{
    QWidget* page = record_page(
        "pg_all1", w_->ouall, urh_station_fields(), 4,
        {{"pb_ekodprev", "-Par-", "Előző partnerkódra lép az állomás adatokban", "Állomás adatokban partnerkód léptetés", "ALL_AEKOD", -1},
         {"pb_ekodnext", "+Par+", "Következő partnerkódra lép az állomás adatokban", "Állomás adatokban partnerkód léptetés", "ALL_AEKOD", 1},
         {"pb_eszamprev", "-Eng-", "Előző engedélyszámra lép az állomás adatokban", "Állomás adatokban engedélyszám léptetés", "ALL_AESZAM", -1},
         {"pb_eszamnext", "+Eng+", "Következő engedélyszámra lép az állomás adatokban", "Állomás adatokban engedélyszám léptetés", "ALL_AESZAM", 1},
         {"pb_hkodprev", "-Hál-", "Előző hálózatkódra lép az állomás adatokban", "Állomás adatokban hálózatkód léptetés", "ALL_AHKOD", -1},
         {"pb_hkodnext", "+Hál+", "Következő hálózatkódra lép az állomás adatokban", "Állomás adatokban hálózatkód léptetés", "ALL_AHKOD", 1},
         {"pb_akodprev", "-Áll-", "Előző állomásra lép", "Előző állomás EHSZA szerint", "ALL_EHSZA", -1},
         {"pb_akodnext", "+Áll+", "Következő állomásra lép", "Következő állomás EHSZA szerint", "ALL_EHSZA", 1},
         {"pb_avfrprev", "-Frek-", "Visszalép frekvenciaszerint", "Adófrekvencia szerint lép", "FR_ADOVEVO", -1},
         {"pb_avfrnext", "+Frek+", "Előrelép frekvencia szerint", "Adófrekvencia szerint lép", "FR_ADOVEVO", 1}},
        {urh_page_text::main_directions, urh_page_text::main_direction_columns});
    first_station_extras(page);
    return page;
}

void furh::first_station_extras(QWidget* page)
{
    auto* box = static_cast<QVBoxLayout*>(page->layout());
    auto* row = new QHBoxLayout;
    besugarzo_ = new QCheckBox(urh_page_label(QStringLiteral("urhall"), QStringLiteral("besugarzo")), page);
    besugarzo_->setObjectName(QStringLiteral("BESUGARZO"));
    besugarzo_->setLayoutDirection(Qt::RightToLeft);
    // clicked, not toggled: show_all() sets the box from the record with setChecked(), and that
    // must not count as an edit by the user.
    connect(besugarzo_, &QCheckBox::clicked, this, [this](bool on) { w_->ouall.set(QStringLiteral("besugarzo"), on); });
    row->addWidget(besugarzo_);
    row->addSpacing(20);
    row->addWidget(new QLabel(urh_page_label(QStringLiteral("urhall"), QStringLiteral("allomasid")), page));
    auto* id = new QLabel(page);
    id->setObjectName(QStringLiteral("allomasid"));
    // show_all() reads the field's name from this property. The label has no urh_tower property,
    // so its value is taken from the station record.
    id->setProperty("urh_field", QStringLiteral("allomasid"));
    id->setToolTip(QStringLiteral("Állomás egyedi belső azonosítója"));
    id->setStatusTip(QStringLiteral("Állomás egyedi belső azonosítója"));
    id->setFrameShape(QFrame::StyledPanel);
    id->setMinimumWidth(90);
    shown_values_.append(id);
    row->addWidget(id);
    // The two buttons cannot be used while a key change is pending: a bell.
    const auto key_button = [this, page](const char* caption, const char* name, const char* tip, const char* status,
                                         std::function<void()> action) {
        auto* b = new QPushButton(u8(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(u8(tip));
        b->setStatusTip(u8(status));
        connect(b, &QPushButton::clicked, this, [this, action] {
            commit_focused();
            if (!w_->kodvaltas.isEmpty()) {
                QApplication::beep();
                return;
            }
            action();
            show_all();
            refresh();
        });
        return b;
    };
    QPushButton* toronygen = key_button("Torony ...", "pb_toronygen", "Torony adatok generálása", "Fősugárzási és torony jellemzők generálása.", [this] {
        if (tor_data_dialog(this, QStringLiteral("GEN_FROM_OUALL"), w_->env(), &w_->ouall, &w_->outor))
            w_->cb_toronycsatolas = true;  // the next save writes the tower row
    });
    QPushButton* getaktfr = key_button("Akt.fr ...", "pb_getaktfr", "Adófrekvencia keresés", "Adott frekvenciára ugrás", [this] {
        // A negative answer means that no frequency was chosen; 0 still counts as one. The
        // question about unsaved edits comes only after a choice, so a dialog closed without one
        // does not raise it.
        const double mhz = urh_getaktfreki(this, w_->akt_frekvencia);
        if (mhz >= 0 && w_->may_drop_edits())
            (void)jump_to_frequency(*w_, mhz);  // no frequency rows: the window stays where it was
    });
    row->addStretch();
    row->addWidget(toronygen);
    row->addWidget(getaktfr);
    // Inserted before the closing stretch. record_page() leaves three items (fields, bar,
    // stretch), so this row goes to place 2; the frequency group below then goes to place 3, and
    // the stretch stays last at 4.
    box->insertLayout(box->count() - 1, row);

    auto* group = new QGroupBox(QStringLiteral("Frekvenciák"), page);
    auto* inner = new QVBoxLayout(group);
    frequencies_ = new QPlainTextEdit(group);
    frequencies_->setObjectName(QStringLiteral("allfr"));
    frequencies_->setReadOnly(true);
    frequencies_->setToolTip(QStringLiteral("Frekvencia adatok"));
    frequencies_->setStatusTip(QStringLiteral("Állomás csatornáinak listája. Szerkesztéshez duplakattintás."));
    QFont mono = frequencies_->font();
    mono.setFamily(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    frequencies_->setFont(mono);
    frequencies_->setMaximumHeight(110);
    // A double click on the text arrives at the viewport, not at the text box itself, so the
    // filter has to stand there for eventFilter() to see it.
    frequencies_->viewport()->installEventFilter(this);
    inner->addWidget(frequencies_);
    box->insertWidget(box->count() - 1, group, 1);
}

// Runs the calculation or dialog named by a clickable caption. "heff" and "coord" carry a number
// after the word, cut off by its length: "heff90" gives 90 and "coord3" gives 3. The branches all
// end in a redraw, and a name that matches none of them does nothing but that.
void furh::caption_action(const QString& action)
{
    if (action == u"eov") {
        const QVariantList args = {QStringLiteral("EOV"), w_->ouall.value(QStringLiteral("eovx")).toDouble(),
                                   w_->ouall.value(QStringLiteral("eovy")).toDouble()};
        // No answer, when the converter could not be called or gave nothing, leaves the
        // coordinates as they are.
        const auto answer = shell::form_registry::instance().call(QStringLiteral("koordinatakonvertalo"), this, args);
        if (answer)
            (void)take_converted_eov(*w_, answer->toString());  // a point out of the EOV ranges is dropped
    } else if (action == u"tfmag") {
        (void)read_site_height(*w_);  // a failure has shown the model's error
    } else if (action.startsWith(u"heff")) {
        const QString error = read_main_heff(*w_, action.mid(4).toInt());
        if (!error.isEmpty())
            ui::message(error, ui::msg_warning, QStringLiteral("DTM hiba"));
    } else if (action.startsWith(u"coord")) {
        const QString error = read_coordination(*w_, action.mid(5).toInt());
        if (!error.isEmpty())
            ui::message(error, ui::msg_warning, QStringLiteral("DTM hiba"));
    } else if (action == u"antenna") {
        const auto pick = shell::form_registry::instance().call(QStringLiteral("antenna_grid"), this,
                                                                 {w_->env().dir_path(w_->env().refdir)});
        const QString key = pick ? pick->toString() : QString();
        if (key.isEmpty()) {
            ui::message(QStringLiteral("Nem történt választás!"), ui::msg_info, QStringLiteral("Üzenet"));
        } else {
            auto opened = geodesy::antenna_store::open(w_->env().dir_path(w_->env().refdir));
            // The answer joins the antenna's code, width characters long, with two further parts
            // of one character each. If the width were 3, "ABCxy" would split into "ABC", "x" and
            // "y". A shorter answer gives empty parts, not an error.
            const int width = geodesy::antenna_code_width;
            const auto header = opened.store ? opened.store->header(key.left(width), key.mid(width, 1), key.mid(width + 1, 1))
                                             : std::nullopt;
            // Reached both when the store did not open and when it has no such antenna. The
            // store's own error is added to the message only in the first case, and the station's
            // antenna data stay unchanged in both.
            if (!header)
                ui::message(QStringLiteral("Nem tudtam megnyitni az Antenna.dbf táblát a listázáshoz")
                                + (opened.store || opened.error.isEmpty() ? QString() : QStringLiteral("\r\n") + opened.error),
                            ui::msg_warning, QStringLiteral("Figyelem"));
            else
                take_antenna(*w_, header->anttipus, header->fo_g, header->ref_dipol);
        }
    }
    show_all();
    refresh();
}

// Lays four blocks of fields under one another, with headings between them. They are bound to the
// same station record as the first station page, so a step or an edit there shows here too. The
// page has no step buttons of its own, and the number passed is not used.
QWidget* furh::station_page(int)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pg_all2"));
    auto* box = new QVBoxLayout(page);
    add_fields(page, w_->ouall, urh_second_station_fields(), 3);
    auto heading = [page, box](const char* text) {
        auto* l = new QLabel(u8(text), page);
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
        box->addWidget(l);
    };
    heading(urh_page_text::coordination);
    add_fields(page, w_->ouall, urh_by_columns(urh_coordination_fields(), 4), 4);
    heading(urh_page_text::call_names);
    add_fields(page, w_->ouall, urh_call_name_fields(), 4);
    heading(urh_page_text::repeaters);
    add_fields(page, w_->ouall, urh_repeater_fields(), 4);
    box->addStretch();
    return page;
}

// Shows the tower record. The boxes ir1 to ir12 are found through their bindings, so the loop must
// come after add_fields(), and the field lists must contain all twelve names, as the result of
// field() is used without a test.
QWidget* furh::tower_page()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pg_tor"));
    auto* box = new QVBoxLayout(page);
    add_fields(page, w_->outor, urh_by_columns(urh_tower_fields(), 3), 3);
    add_fields(page, w_->outor, urh_elevation_fields(), 1);
    for (int i = 1; i <= 12; ++i)
        field(QStringLiteral("ir%1").arg(i))->setReadOnly(true);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Átlag :"), page));
    const auto average_box = [page, row](const char* name, const char* tip) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setToolTip(u8(tip));
        e->setFixedWidth(90);
        row->addWidget(e);
        return e;
    };
    // The two averages are not bound to any property: show_all() works them out from the tower
    // record at each redraw, so they are for reading only.
    atlag_heff_ = average_box("atlag_heff", "Átlagos Heff érték [m]");
    atlag_erp_ = average_box("atlag_erp", "Átlagos ERP [W]");
    row->addStretch();
    box->addLayout(row);
    cb_toronycsatolas_ = new QCheckBox(QStringLiteral("Állomáshoz csatlakozó toronyadat"), page);
    cb_toronycsatolas_->setObjectName(QStringLiteral("cb_toronycsatolas"));
    cb_toronycsatolas_->setStatusTip(QStringLiteral("Tornyadatok csatolásának engedélyezése az állomás adatokhoz"));
    cb_toronycsatolas_->setToolTip(QStringLiteral("Torony adatok csatolása"));
    // toggled also comes when show_all() sets the box, but it then writes back the value just read
    // from the model.
    connect(cb_toronycsatolas_, &QCheckBox::toggled, this, [this](bool on) { w_->cb_toronycsatolas = on; });
    box->addWidget(cb_toronycsatolas_);
    box->addStretch();
    return page;
}

// Watches the edit boxes and the viewport of the frequency list. A double click on the list opens
// its editor and is swallowed whatever the answer. Selecting a box's content on focus waits for
// the next turn of the event loop, because the mouse press that brought the focus places the
// cursor afterwards and would undo the selection. frequencies_ is tested as boxes exist before it
// does.
bool furh::eventFilter(QObject* watched, QEvent* event)
{
    if (frequencies_ && watched == frequencies_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (urh_frekikarbantarto_dialog(this, w_->env().dir_path(w_->env().tmpdir), w_->ouallfr) == u"OK")
            show_all();
        return true;
    }
    // Every field selects its whole content when entered.
    if (event->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

// Stores what was typed when the command did not take the focus away. A click on a caption or the
// Escape shortcut leaves the cursor in its box, so editingFinished has not come and the record
// would still hold the old value.
void furh::commit_focused()
{
    commit_focused_boxes(bindings_, [this](binding& b) { left(b); });
}

// Takes a box's text into its record, runs the entry's hooks and redraws. busy_ stops a second
// entry: a hook may open a message, which moves the focus and makes a box report again while the
// first call is still at work.
void furh::left(binding& b)
{
    if (busy_)
        return;
    busy_ = true;
    const QString text = b.edit->text();
    const QString property = QString::fromLatin1(b.entry.property);
    bool stored = true;
    if (b.entry.kind == fs::number) {
        b.record->set(property, box_number(text));
    } else if (b.entry.kind == fs::date) {
        // A text that is no date leaves the record alone and skips both hooks. The show_all()
        // below then puts the earlier date back into the box.
        if (const std::optional<QDate> d = box_date(text)) {
            b.record->set(property, *d);
        } else {
            ui::status(QStringLiteral("Hibás dátum: ") + text + QStringLiteral(", az előző érték maradt."), 2000, true);
            stored = false;
        }
    } else {
        b.record->set(property, text);
    }
    b.edit->setModified(false);
    // leave runs before check, so the check judges the record with whatever leave has filled in.
    if (stored && b.entry.leave)
        b.entry.leave(*w_);
    // A failed check does not take the value back; it only returns the cursor to the box. That
    // waits for the event loop, since the focus may be moving to another widget at this moment.
    if (stored && b.entry.check && !b.entry.check(*w_))
        QTimer::singleShot(0, b.edit, [edit = b.edit] { edit->setFocus(); });
    // A hook works on the whole model and may change other fields or what is allowed, so all pages
    // are redrawn, not just this box.
    show_all();
    refresh();
    busy_ = false;
}

// Copies the model into the widgets, one way only. Text typed but not yet stored is overwritten,
// which is why commands call commit_focused() before they get here.
void furh::show_all()
{
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    for (binding* b : bindings_) {
        const QVariant v = b->record->value(QString::fromLatin1(b->entry.property));
        QString t;
        // A grouped number is cut to a whole one and separated in the Hungarian way: 1234567 is
        // shown as "1 234 567". Others use a decimal point whatever the locale, so 3.5 with 2
        // decimals becomes "3.50".
        if (b->entry.kind == fs::number)
            t = b->entry.grouped ? hu.toString(qint64(v.toDouble())) : QString::number(v.toDouble(), 'f', b->entry.decimals);
        else if (b->entry.kind == fs::date)
            t = box_date_text(v);
        else
            t = rtrimmed(v.toString());
        // Setting the same text again would move the cursor to the end and drop the selection, so
        // an unchanged box is left alone.
        if (b->edit->text() != t)
            b->edit->setText(t);
        b->edit->setModified(false);
    }
    for (QLabel* l : shown_values_) {
        const QString f = l->property("urh_field").toString();
        // A label without the urh_tower property reads from the station record, as a missing
        // property counts as false.
        const old_record& r = l->property("urh_tower").toBool() ? static_cast<const old_record&>(w_->outor) : w_->ouall;
        const QVariant v = r.value(f);
        if (v.typeId() == QMetaType::QDate)
            l->setText(v.toDate().toString(QStringLiteral("yyyy.MM.dd")));
        else if (v.typeId() == QMetaType::Double)
            l->setText(QString::number(v.toDouble(), 'f', f == u"pado" || f == u"antmag" || f.startsWith(u"erp") ? 1 : 0));
        else
            l->setText(rtrimmed(v.toString()));
    }
    if (frequencies_)
        frequencies_->setPlainText(w_->ouallfr.lista);
    if (cb_toronycsatolas_)
        cb_toronycsatolas_->setChecked(w_->cb_toronycsatolas);
    if (besugarzo_)
        besugarzo_->setChecked(w_->ouall.value(QStringLiteral("besugarzo")).toBool());
    // No average, as opposed to an average of 0, leaves the box empty.
    const auto average = [](QLineEdit* box, std::optional<double> v) {
        if (box)
            box->setText(v ? QString::number(*v, 'f', 1) : QString());
    };
    average(atlag_heff_, average_heff(w_->outor));
    average(atlag_erp_, average_erp_watts(w_->outor));
}

// Sets what can be used from the model's state and leaves the field values alone. A window whose
// tables did not open has no pages, yet changeEvent() can still call this, hence the test at the
// start.
void furh::refresh()
{
    if (!opened_)
        return;
    const urh_enabled e = w_->enabled();
    pgf_->setTabEnabled(0, e.pg_par);
    pgf_->setTabEnabled(1, e.pg_hal);
    pgf_->setTabEnabled(2, e.pg_all);
    pgf_->setTabEnabled(3, e.pg_all);
    pgf_->setTabEnabled(4, e.pg_tor);
    for (QWidget* c : browsing_)
        c->setEnabled(e.browsing);
    // The caption is red while a filter is set, and the tip then shows its condition; with no
    // filter the tip is empty.
    if (pb_szuro_) {
        QPalette p = pb_szuro_->palette();
        p.setColor(QPalette::ButtonText, w_->szurofeltetel.isEmpty() ? QColor(0, 0, 0) : QColor(255, 0, 0));
        pb_szuro_->setPalette(p);
        pb_szuro_->setToolTip(w_->szurofeltetel);
    }
    setWindowTitle(w_->caption());
    // Inside an MDI area the frame around the form is a window of its own, so the title is handed
    // on to it as well.
    if (QWidget* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->setWindowTitle(windowTitle());
}

// Filters the table that belongs to the page on screen: the partner table for page 0, the licence
// table for 1 and 4, the station table for 2 and 3. Nothing happens when that table is not open or
// the user keeps the unsaved edits.
void furh::filter()
{
    commit_focused();
    const int page = pgf_->currentIndex();
    const QString alias = page == 0 ? QStringLiteral("unypar") : page == 1 || page == 4 ? QStringLiteral("unyhal") : QStringLiteral("unyall");
    work_area* a = workspace::instance().find(alias);
    if (!a || !w_->may_drop_edits())
        return;
    w_->szuroalias = alias;
    const auto conditions = urh_szuro(this, a->image());
    // No conditions means that the dialog was left without any, and the filter is not applied. The
    // message is for conditions that were given but matched no record.
    if (conditions && !apply_filter(*w_, alias, *conditions))
        ui::status(QStringLiteral("Egyetlen rekord sem felel meg a szűrési feltételnek."), 2000, true);
    show_all();
    refresh();
}

// An open map is redrawn, not opened twice. One whose window was closed meanwhile is replaced by a
// new one. The map gets a bare pointer to the model, so wmap_ must be let go before w_ is.
void furh::open_map()
{
    if (wmap_ && wmap_->is_open()) {
        wmap_->clear_and_redraw();
        return;
    }
    maps::terkep_startparameter start;
    start.panel_top = 30;
    start.f_terkep_top = 30;
    start.screen_print_type = QStringLiteral("U");
    wmap_ = maps::open_terkep(w_.get(), &start);
    if (!wmap_)
        ui::status(QStringLiteral("A térkép ablaka nem érhető el."), 2000, true);
}

// The sign of n gives the direction and its size the number of records: -10 goes ten back in the
// order named by code. Callers store the typed text first, since the redraw overwrites it.
void furh::step(const QString& code, int n)
{
    w_->leptetes(code, n);
    show_all();
    refresh();
}

// The event comes both when the window gains and when it loses activation; isActiveWindow() keeps
// only the first.
void furh::changeEvent(QEvent* event)
{
    // Every activation of the window refreshes it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh();
    QWidget::changeEvent(event);
}

// Tells a caller that the model closed its tables during a save or deletion. closed_ is set before
// close(), so closeEvent() neither asks about edits nor closes the tables again. After true the
// caller must return without redrawing; the object itself is still there, as deletion on close
// waits for the event loop.
bool furh::closed_without_tables()
{
    if (!w_->kileptetes)
        return false;
    closed_ = true;  // the tables are closed already; the sheet has nowhere to go
    wmap_.reset();
    close();
    return true;
}

void furh::closeEvent(QCloseEvent* event)
{
    // A dialog of the window still runs over its records: the window stays until it ends.
    if (ui::runs_modal_dialog(this)) {
        event->ignore();
        return;
    }
    // Stored before the question about edits, so a text just typed counts as one. If the user
    // keeps the edits, the event is ignored and the window goes on with its tables and map
    // untouched.
    commit_focused();
    if (opened_ && !closed_) {
        if (!w_->may_drop_edits()) {
            event->ignore();
            return;
        }
        // Set so that the destructor, which runs later, does not close the tables a second time.
        closed_ = true;
        wmap_.reset();  // the map closes with the window
        w_->close();
    }
    event->accept();
}

// The parent passed in is not used; the form starts without one and show_form() takes it from
// there. A form whose tables did not open is never shown, so deletion on close would not reach it
// and it is deleted here.
void open_urh_karbantarto(QWidget*, const QVariantList& args)
{
    auto* form = new furh(nullptr, args);
    if (!form->opened()) {
        form->deleteLater();
        return;
    }
    ui::show_form(form);
}

}  // namespace qaltin::oldreg
