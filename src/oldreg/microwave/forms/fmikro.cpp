/*
 * Builds the six-page maintenance window of the microwave registry and carries values between its
 * line edits and the records of a mikro_karbantarto. page() makes the boxes from field lists and
 * ties each to a record by a binding; left() takes typed text into the record, and show_all()
 * paints the records back into the boxes. Commands therefore run in one order: commit_focused()
 * first, so that the text still being typed counts, then the work on the records, then show_all().
 * busy_ keeps left() from running inside itself, while opened_ and closed_ decide whether the
 * tables still have to be closed.
 */
#include "oldreg/microwave/forms/fmikro.h"

#include "oldreg/forms/oldreg_widgets.h"
#include "oldreg/free_tables.h"
#include "oldreg/microwave/forms/mikro_confirm_del.h"
#include "oldreg/microwave/forms/mikro_gyors_dialog.h"
#include "oldreg/microwave/mikro_allomas.h"
#include "oldreg/microwave/mikro_pages.h"
#include "oldreg/microwave/mikro_rogzites.h"
#include "oldreg/microwave/reports/mikro_adatlap.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/forms/urh_conf.h"
#include "oldreg/urh/forms/urh_dialogs.h"
#include "oldreg/work_areas.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/db/field_rules.h"
#include "platform/message.h"
#include "platform/ui/form_host.h"
#include "platform/ui/window_teardown.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qaltin::oldreg {

// Ties one line edit to the field of the record it shows. The record is pointed to, not owned: it
// is a member of w_, so a binding must not be used once w_ is gone. The page name is kept because
// the same field name may stand on more than one page.
struct fmikro::binding {
    QLineEdit* edit;
    old_record* record;
    box_entry entry;
    QString page;
};

// One stepping button: the order code it steps by and the signed number of records. A null code
// means that the order is taken from the combo box at the click, and a step of 0 marks the search
// button instead of a move.
struct fmikro::step_entry {
    const char* name;
    const char* caption;
    const char* status;
    const char* tip;
    const char* code;
    int step;
};

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// The two leading digits are data, not decoration: the combo's handler reads them back as the
// number of the order, so "03- Hálózat EHkód" gives 3. A new item needs its own two-digit number
// at the front.
const char* const order_items[] = {"01- Partner Ekód",       "02- Partner Név",     "03- Hálózat EHkód", "04- Hálózat Okiratszám",
                                   "05- Állomás EHÁkód", "06- Állomás Adófr.", "07- Állomás Vevőfr."};

// Integer digits and decimals a box takes: by its mask, else by its field.
std::pair<int, int> digits_of(const char* mask, const db::field_def* f)
{
    // A mask counts by its characters on either side of the point: "999.99" gives 3 integer digits
    // and 2 decimals, "9999" gives 4 and 0.
    if (mask) {
        const QString m = QString::fromLatin1(mask);
        const qsizetype point = m.indexOf(u'.');
        return point < 0 ? std::pair<int, int>{int(m.size()), 0} : std::pair<int, int>{int(point), int(m.size() - point - 1)};
    }
    // With neither a mask nor a field definition the box takes ten digits and no decimals.
    if (!f)
        return {10, 0};
    // The stored width includes the decimal point, so a field of width 8 with 2 decimals leaves 8
    // - 2 - 1 = 5 integer digits; without decimals the whole width is digits.
    return {f->width - f->decimals - (f->decimals ? 1 : 0), f->decimals};
}

}  // namespace

// Opens the tables first and builds the pages only when that succeeded. After an early return the
// window has no pages and opened() is false, so the caller has to drop it instead of showing it.
fmikro::fmikro(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mikrokarbantarto"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Mikrohullámú nyilvántartás"));
    shell::radiokornyezet env;
    shell::dolgozo user;
    shell::load_form_environment(env, user);
    // Made before the pages, because every binding keeps the address of one of its records.
    w_ = std::make_unique<mikro_karbantarto>(env, user);
    w_->valasztolista = [this](const QString& code) { return open_urh_valasztolista(this, code); };
    if (!w_->database_open())
        return;
    // From here on the tables are open and must be closed exactly once, by closeEvent, by the
    // destructor, or by a command that ended with kileptetes set.
    opened_ = true;

    const QList<box_entry>& partner = mikro_partner_fields();
    const QList<box_entry>& network = mikro_network_fields();
    const QList<box_entry>& station1 = mikro_station_fields();
    const QList<box_entry>& station2 = mikro_second_station_fields();
    const QList<box_entry>& equipment = mikro_equipment_fields();
    const QList<box_entry>& antenna = mikro_antenna_fields();

    pgf_ = new QTabWidget(this);
    pgf_->setObjectName(QStringLiteral("pgf"));
    pgf_->addTab(page("pg_par", w_->ompar, partner, 1,
                      {{"pb_ekodprev", "-Ekód-", "Előző engedélyeskódra lép", "Előző kód", "PAR_EKOD", -1},
                       {"pb_ekodnext", "+Ekód+", "Következő engedélyeskódra lép", "Következő kód", "PAR_EKOD", 1},
                       {"pb_nevprev", "-Név-", "Név szerint az előző rekordra lép", "Előző névre", "PAR_NEV", -1},
                       {"pb_nevnext", "+Név+", "Név szerint előre lép egy rekordot.", "Következő névre", "PAR_NEV", 1}},
                      nullptr),
                 u8(mikro_page_text::partner));
    pgf_->addTab(
        page("pg_hal", w_->omhal, network, 2,
             {{"pb_ekodprev", "-Ekód-", "Előző partnerkódra ugrás az engedély adatokban", "Előző partnerkódra", "HAL_EKOD", -1},
              {"pb_ekodnext", "+Ekód+", "Következő partnerkódra ugrás az engedély adatokban", "Következő partnerkódra", "HAL_EKOD", 1},
              {"pb_halprev", "-Hál-", "Előző hálózatkódra ugrás az engedély adatokban", "Előző hálózatkódra", "HAL_EH", -1},
              {"pb_halnext", "+Hál+", "Következő hálózatkódra ugrás az engedély adatokban", "Következő hálózatkódra", "HAL_EH", 1},
              {"pb_eszamprev", "-Eszám-", "Előző okiratszámra ugrás az engedély adatokban", "Előző okiratszámra", "HAL_ESZAM", -1},
              {"pb_eszamnext", "+Eszám+", "Következő okiratszámra ugrás az engedély adatokban", "Következő okiratszámra", "HAL_ESZAM", 1}},
             "Hálózat adatok gyors módosítása táblázatban, KONTROLL NÉLKÜL!!!"),
        u8(mikro_page_text::network));
    pgf_->addTab(
        page("pg_all1", w_->omall, station1, 3,
             {{"pb_ekodprev", "-Par-", "Előző partnerkódra lép az állomás adatokban", "Állomás adatokban partnerkód léptetés", "ALL_EKOD", -1},
              {"pb_ekodnext", "+Par+", "Következő partnerkódra lép az állomás adatokban", "Állomás adatokban partnerkód léptetés", "ALL_EKOD", 1},
              {"pb_hkodprev", "-Hál-", "Előző hálózatkódra lép az állomás adatokban", "Állomás adatokban hálózatkód léptetés", "ALL_EH", -1},
              {"pb_hkodnext", "+Hál+", "Következő hálózatkódra lép az állomás adatokban", "Állomás adatokban hálózatkód léptetés", "ALL_EH", 1},
              {"pb_akodprev", "-Áll-", "Előző állomásra lép", "Előző állomás EHA szerint", "ALL_EHA", -1},
              {"pb_akodnext", "+Áll+", "Következő állomásra lép", "Következő állomás EHA szerint", "ALL_EHA", 1},
              {"pb_avfrprev", "-Frek-", "Visszalép frekvenciaszerint", "Adófrekvencia szerint lép", "ALL_AV_EHA", -1},
              {"pb_avfrnext", "+Frek+", "Előrelép frekvencia szerint", "Adófrekvencia szerint lép", "ALL_AV_EHA", 1}},
             "Állomás adatok gyors módosítása táblázatban, KONTROLL NÉLKÜL!!!"),
        u8(mikro_page_text::station_1));
    // This page is bound to the same omall record as the first station page: both edit one
    // station, and a change made on one appears on the other at the next show_all().
    pgf_->addTab(page("pg_all2", w_->omall, station2, 1, {}, nullptr), u8(mikro_page_text::station_2));
    pgf_->addTab(page("pg_ber", w_->omber, equipment, 2, {}, "Berendezés adatok gyors módosítása táblázatban, KONTROLL NÉLKÜL!!!"),
                 u8(mikro_page_text::equipment));
    pgf_->addTab(page("pg_ant", w_->omant, antenna, 1, {}, "Antenna adatok gyors módosítása táblázatban, KONTROLL NÉLKÜL!!!"),
                 u8(mikro_page_text::antenna));
    // The window starts on the first station page. The index is set before currentChanged is
    // connected, so this does not paint the boxes yet.
    pgf_->setCurrentIndex(2);
    // The typed text reaches its record before another page shows; the page shows the records.
    connect(pgf_->tabBar(), &QTabBar::tabBarClicked, this, [this] { commit_focused(); });
    connect(pgf_, &QTabWidget::currentChanged, this, [this] { show_all(); });

    auto* box = new QVBoxLayout(this);
    box->addWidget(command_bar());
    box->addWidget(pgf_, 1);

    // Set before the first read, so that a refresh asked for during it already finds the boxes to
    // paint.
    w_->on_refresh = [this] { show_all(); };
    w_->database_read();
}

fmikro::~fmikro()
{
    // The boxes still lose their focus while the window goes: their records are gone by then.
    busy_ = true;
    // While the children go, a box losing its focus may still emit editingFinished; left() then
    // returns on busy_ before it touches its binding.
    ui::detach_children(this);
    // Reached with open tables when the window is destroyed without an accepted close event, for
    // example together with its owner.
    if (opened_ && !closed_)
        w_->close();
    // The bindings are plain heap objects that the handlers of the boxes point to, so they are
    // freed only after the boxes are detached.
    qDeleteAll(bindings_);
}

// Finds a box by page and field together, since the field alone may be ambiguous; gives nullptr
// when no binding matches.
QLineEdit* fmikro::box(const QString& page, const QString& field) const
{
    for (const binding* b : bindings_)
        if (b->page == page && QLatin1String(b->entry.field) == field)
            return b->edit;
    return nullptr;
}

QWidget* fmikro::command_bar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    cbo_puidx_ = order_combo(bar, "cbo_puidx", QList<const char*>(std::begin(order_items), std::end(order_items)), shown_order_item_,
                             QStringLiteral("Meghatározza, hogy a nyilakkal milyen sorrendben léptessük az adatbázist"),
                             QStringLiteral("Léptetés sorrendje"));
    // Reads the order at each click, not once at construction, so the buttons follow the combo:
    // "05- Állomás EHÁkód" is cut to "05", read as 5 and turned into the order code.
    const auto combo_code = [this] { return mikro_karbantarto::cbo_puidx_to_relation(cbo_puidx_->currentText().left(2).toInt()); };
    // The activated signal comes only from the user's choice, so putting the index back after a
    // refused order does not run this handler again. shown_order_item_ moves only when set_order
    // accepts, and so holds the last order in force.
    connect(cbo_puidx_, &QComboBox::activated, this, [this, combo_code] {
        commit_focused();
        if (w_->set_order(combo_code()))
            shown_order_item_ = cbo_puidx_->currentIndex();
        else
            cbo_puidx_->setCurrentIndex(shown_order_item_);
        show_all();
    });
    row->addWidget(cbo_puidx_);

    auto* skip = new QWidget(bar);
    skip->setObjectName(QStringLiteral("pbg_skip"));
    auto* skip_row = new QHBoxLayout(skip);
    skip_row->setContentsMargins(0, 0, 0, 0);
    skip_row->setSpacing(2);
    const step_entry steps[] = {
        {"pb_skip_10", "<<", "Beállított sorrendben 10 rekordot visszalép", "10 rekord vissza", nullptr, -10},
        {"pb_skip_1", "<", "Beállított sorrendben az előző rekordra visszalép", "Előző rekordra", nullptr, -1},
        {"pb_skip1", ">", "Beállított sorrendben a következő rekordra lép", "Következő rekordra", nullptr, 1},
        {"pb_skip10", ">>", "Beállított sorrendben 10 rekordot előre lép", "10 rekord előre", nullptr, 10},
        {"pb_keres", "?", "", "", nullptr, 0},
    };
    // The number is captured by value, because the array and the loop variable are gone by the
    // time of a click.
    for (const step_entry& s : steps) {
        const int n = s.step;
        QPushButton* b = step_button(skip, s.name, s.caption, s.tip, s.status, [this, n, combo_code] {
            commit_focused();
            if (n != 0)
                step(combo_code(), n);
            else
                w_->kereses(combo_code());
            // step() has painted the boxes already; the search branch has not, and needs this.
            show_all();
        });
        b->setFixedWidth(36);
        skip_row->addWidget(b);
    }
    row->addWidget(skip);

    cb_nyomkov_ = online_search_box(bar, [this](bool on) { w_->nyomkov = on; });
    row->addWidget(cb_nyomkov_);
    row->addStretch();

    auto* file = new QWidget(bar);
    file->setObjectName(QStringLiteral("pbg_file"));
    auto* file_row = new QHBoxLayout(file);
    file_row->setContentsMargins(0, 0, 0, 0);
    struct file_button {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* status;
        const char* tip;
    };
    const file_button buttons[] = {
        {"pb_new", QStyle::SP_FileIcon, "Új, üres adatlap felhelyezése a képernyőre.", "Új adatlap"},
        {"pb_save", QStyle::SP_DialogSaveButton, "Begépelt adatok ellenőrzése és rögzítése", "Adatok mentése"},
        {"pb_del", QStyle::SP_TrashIcon, "Rekord, vagy rekordok törlése", "Adatok törlése"},
        {"pb_esc", QStyle::SP_DialogCloseButton, "Kilépés az ablakból mentés nélkül", "Kilépés az ablakból"},
        {"pb_print", QStyle::SP_FileDialogDetailedView, "Adatlapok nyomtatása", "Nyomtatás"},
    };
    // Finds the buttons by name for the connections below. operator[] would give a null button for
    // a name that is not in the array, so the names here and there must agree.
    QHash<QString, QPushButton*> made;
    for (const file_button& d : buttons) {
        auto* b = new QPushButton(style()->standardIcon(d.icon), QString(), file);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setStatusTip(u8(d.status));
        b->setToolTip(u8(d.tip));
        file_row->addWidget(b);
        made.insert(QString::fromLatin1(d.name), b);
    }
    connect(made["pb_new"], &QPushButton::clicked, this, [this] {
        commit_focused();
        w_->uj_adatlap();
        show_all();
    });
    connect(made["pb_save"], &QPushButton::clicked, this, [this] {
        commit_focused();
        // The page is handed over counted from 1: the first station page, index 2, goes as 3.
        mikro_adatmentes(*w_, pgf_->currentIndex() + 1, conf_dialogs(this));
        // Saving can end with the tables closed. The handler must then return at once, since
        // show_all() belongs to a sheet that is going away.
        if (closed_without_tables())
            return;
        show_all();
    });
    connect(made["pb_del"], &QPushButton::clicked, this, [this] {
        commit_focused();
        // The confirmation is passed as a function, so mikro_torles decides when, and whether, the
        // dialog appears.
        mikro_torles(*w_, [this] { return mikro_confirm_del(this, *w_); });
        if (closed_without_tables())
            return;
        show_all();
    });
    // Escape takes the same way as the window's own close button, through closeEvent and its
    // question about unsaved edits.
    made["pb_esc"]->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(made["pb_esc"], &QPushButton::clicked, this, [this] { close(); });
    connect(made["pb_print"], &QPushButton::clicked, this, [this] {
        commit_focused();
        open_by_name(QStringLiteral("mikro_adatlapnyomtatas"), {w_->omall.value(QStringLiteral("ekod")), w_->omall.value(QStringLiteral("hkod"))});
    });
    // The right clicks: the save button opens the exchange, the print button the quick print.
    for (const char* name : {"pb_save", "pb_print"}) {
        QPushButton* b = made[QString::fromLatin1(name)];
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        const bool save = QLatin1String(name) == u"pb_save";
        connect(b, &QWidget::customContextMenuRequested, this, [this, save] {
            commit_focused();
            if (save)
                open_by_name(QStringLiteral("mikro_floppyio"), {w_->omhal.value(QStringLiteral("ekod")), w_->omhal.value(QStringLiteral("hkod"))});
            else
                quick_print();
        });
    }
    row->addWidget(file);
    return bar;
}

// Collects the keys of the sheet from the records on screen, going as deep as the page: the
// partner page gives only ekod, the network page adds hkod, and the later pages add akod. The
// equipment page, index 4, thus takes all three from omall.
void fmikro::quick_print()
{
    // The active page names the sheet: partner and network share one, both station pages the
    // station's.
    static constexpr quick_page by_page[] = {quick_page::partner, quick_page::network, quick_page::station,
                                             quick_page::station, quick_page::equipment, quick_page::antenna};
    // The index is -1 when the tab widget has no current page; by_page must keep the order in
    // which the constructor adds the tabs.
    const int at = pgf_->currentIndex();
    if (at < 0 || at >= int(std::size(by_page)))
        return;
    const auto text = [](const old_record& r, const char* f) { return r.value(QString::fromLatin1(f)).toString(); };
    quick_print_key key;
    const old_record& keyed = at == 0 ? static_cast<const old_record&>(w_->ompar)
                              : at == 1 ? static_cast<const old_record&>(w_->omhal)
                                        : static_cast<const old_record&>(w_->omall);
    key.ekod = text(keyed, "ekod");
    if (at >= 1)
        key.hkod = text(keyed, "hkod");
    if (at >= 2)
        key.akod = text(w_->omall, "akod");
    // The two types are filled in on every page, whichever sheet is asked for.
    key.bertipus = text(w_->omber, "bertipus");
    key.anttipus = text(w_->omant, "anttipus");
    // The answer only says whether a sheet went out; every refusal has shown its own message.
    (void)mikro_quick_print(by_page[at], key, w_->env());
}

void fmikro::open_by_name(const QString& form, const QVariantList& args)
{
    if (!shell::form_registry::instance().open(form, parentWidget() ? parentWidget() : this, args))
        ui::message(QStringLiteral("A kért funkció fejlesztés alatt!"), ui::msg_info, QStringLiteral("Figyelem"));
}

// Lays out one page from its field list. An entry normally gets its own caption and grid row; a
// beside entry joins the row of the one before it, and an own_row entry goes into a second grid
// under the first. The record is kept by address and must outlive the boxes.
QWidget* fmikro::page(const char* name, old_record& record, const QList<box_entry>& entries, int columns, const QList<step_entry>& steps,
                      const char* quick_status)
{
    auto* pg = new QWidget;
    pg->setObjectName(QString::fromLatin1(name));
    auto* box = new QVBoxLayout(pg);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    const db::table_def* def = oldreg_catalogue().table(record.table());
    qsizetype rows_total = 0;
    for (const box_entry& s : entries)
        rows_total += s.beside || s.own_row ? 0 : 1;
    // Rounded up, so that the rows fit into the given columns: 7 rows in 2 columns give (7 + 1) /
    // 2 = 4 per column. The fifth row, index 4, then starts the second column at row 0, with its
    // caption in grid column 2 and its box in 3.
    const int per_column = int((rows_total + columns - 1) / columns);
    int index = -1;
    // Holds the row being filled across turns of the loop, which is how a beside entry finds its
    // neighbour. The first entry of a list must therefore not be a beside one.
    QHBoxLayout* cell = nullptr;
    auto* long_rows = new QGridLayout;
    long_rows->setColumnStretch(2, 1);
    for (const box_entry& s : entries) {
        QLabel* caption = nullptr;
        if (!s.beside) {
            if (s.pick) {
                const QString code = QString::fromLatin1(s.pick);
                caption = pick_caption(u8(s.caption), pg, [this, code] { caption_clicked(code); });
            } else {
                caption = new QLabel(u8(s.caption), pg);
            }
            caption->setObjectName(QStringLiteral("lbl_") + QString::fromLatin1(s.field));
            if (QLatin1String(s.field) == u"eovx")
                site_menu(caption);
        }
        if (s.own_row) {
            cell = new QHBoxLayout;
            const int r = long_rows->rowCount();
            long_rows->addWidget(caption, r, 0, Qt::AlignRight);
            long_rows->addLayout(cell, r, 1, Qt::AlignLeft);
        } else if (!s.beside) {
            ++index;
            cell = new QHBoxLayout;
            cell->setSpacing(4);
            const int col = (index / per_column) * 2;
            grid->addWidget(caption, index % per_column, col, Qt::AlignRight);
            grid->addLayout(cell, index % per_column, col + 1, Qt::AlignLeft);
        }
        auto* edit = new QLineEdit(pg);
        edit->setObjectName(QString::fromLatin1(s.field));
        const db::field_def* f = def ? def->field(QString::fromLatin1(s.field)) : nullptr;
        int chars = s.width;
        if (s.kind == 'n') {
            const auto [digits, decimals] = digits_of(s.mask, f);
            number_box(edit, digits, decimals);
            // Room for the digits, the point with its decimals, and one more character for a sign:
            // 3 digits and 2 decimals give 3 + 3 + 1 = 7.
            chars = digits + (decimals ? decimals + 1 : 0) + 1;
            edit->setMaxLength(chars);
        } else if (s.kind == 'd') {
            date_box(edit);
            chars = 11;
        } else {
            edit->setMaxLength(s.width);
        }
        if (s.kind == 'r')
            edit->setReadOnly(true);
        // Digits are measured by '0' and text by a wide accented capital. The width never falls
        // below two characters nor exceeds 490 pixels, so a long text scrolls inside its box.
        const QFontMetrics fm(edit->font());
        // Wide enough for the widest letters the box may hold.
        edit->setFixedWidth(std::min(490, fm.horizontalAdvance(QString(std::max(chars, 2), s.kind == 'n' ? u'0' : u'\u0150')) + 12));
        if (s.kind == 'u')
            upper_case_box(edit);
        // Lives until the destructor frees it; the handler below keeps the bare pointer.
        auto* b = new binding{edit, &record, s, QString::fromLatin1(name)};
        bindings_.append(b);
        connect(edit, &QLineEdit::editingFinished, this, [this, b] { left(*b); });
        cell->addWidget(edit);
        if (QLatin1String(s.field) == u"vfr") {
            // The channel name of the frequency pair: shown, never stored.
            co_csatornanev_ = new QComboBox(pg);
            co_csatornanev_->setObjectName(QStringLiteral("co_csatornanev"));
            co_csatornanev_->addItem(QString());
            co_csatornanev_->addItems(channel_names(*w_));
            co_csatornanev_->setMinimumContentsLength(10);
            co_csatornanev_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // The box in focus is committed first, so that a half-typed frequency cannot be
            // written over the pair which the chosen channel sets.
            connect(co_csatornanev_, &QComboBox::activated, this, [this] {
                commit_focused();
                channel_chosen(*w_, co_csatornanev_->currentText());
                show_all();
            });
            cell->addWidget(co_csatornanev_);
        }
    }
    // Only the columns with boxes stretch; those with captions keep their natural width.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);
    box->addLayout(grid);
    box->addLayout(long_rows);
    auto* bar = new QHBoxLayout;
    for (const step_entry& s : steps) {
        const QString code = QString::fromLatin1(s.code);
        const int n = s.step;
        bar->addWidget(step_button(pg, s.name, s.caption, s.tip, s.status, [this, code, n] {
            commit_focused();
            step(code, n);
        }));
    }
    bar->addStretch();
    if (quick_status) {
        auto* quick = new QPushButton(QStringLiteral("!Gyors mód.!"), pg);
        quick->setObjectName(QStringLiteral("pb_gyors"));
        quick->setToolTip(QStringLiteral("Gyors módosítás táblázatban."));
        quick->setStatusTip(u8(quick_status));
        const QString page_name = QString::fromLatin1(name);
        connect(quick, &QPushButton::clicked, this, [this, page_name] {
            commit_focused();
            // The page's name picks the table for the grid; any page not named here opens the
            // antenna table.
            quick_modify(page_name == u"pg_hal" ? "hal" : page_name == u"pg_all1" ? "all" : page_name == u"pg_ber" ? "ber" : "ant");
        });
        bar->addWidget(quick);
    }
    box->addLayout(bar);
    box->addStretch();
    return pg;
}

// Needed because a shortcut, a tab click or a right click may act without the box losing its
// focus, and then editingFinished has not come.
void fmikro::commit_focused()
{
    commit_focused_boxes(bindings_, [this](binding& b) { left(b); });
}

// Takes the text of one box into its record. A code box goes to code_left, a read-only box changes
// nothing, and other boxes are converted by kind and by the rules of their field. A refused value
// leaves the record alone, and show_all() then puts the earlier value back into the box.
void fmikro::left(binding& b)
{
    // If something done below moves the focus, for example a dialog, another editingFinished
    // arrives in the middle of this call; it is dropped here.
    if (busy_)
        return;
    busy_ = true;
    const QString text = b.edit->text();
    b.edit->setModified(false);
    if (b.entry.code >= 0) {
        code_left(*w_, mikro_code_box(b.entry.code), text);
    } else if (b.entry.kind != 'r') {
        const QString field = QString::fromLatin1(b.entry.field);
        const db::table_def* def = oldreg_catalogue().table(b.record->table());
        const db::field_def* f = def ? def->field(field) : nullptr;
        QVariant typed = text;
        if (b.entry.kind == 'n') {
            typed = box_number(text);
        } else if (b.entry.kind == 'd') {
            const std::optional<QDate> d = box_date(text);
            // An unreadable date becomes an invalid QVariant, which the checks below take as the
            // sign of a refusal.
            typed = d ? QVariant(*d) : QVariant();
        }
        // An invalid value skips the coercion and is reported first below, so the error text of
        // coerce is shown only for values that could be read.
        const result<QVariant> coerced = f && typed.isValid() ? db::coerce(*f, typed) : result<QVariant>(typed);
        if (!typed.isValid())
            ui::status(QStringLiteral("Hibás dátum: ") + text + QStringLiteral(", az előző érték maradt."), 3000, true);
        else if (!coerced)
            ui::status(coerced.error() + QStringLiteral(" Az előző érték maradt."), 3000, true);
        else
            b.record->set(field, f ? db::from_stored(*f, *coerced) : typed);
        // The frequencies have follow-up work of their own, done after the record has its value
        // and before the boxes are painted.
        if (b.record == &w_->omall && field == u"afr")
            afr_left(*w_);
        else if (b.record == &w_->omall && field == u"vfr")
            vfr_left(*w_);
    }
    // Painted while busy_ still holds, so a signal from the painting cannot start another commit.
    show_all();
    busy_ = false;
}

// Paints every box from its record, on the hidden pages too, and overwrites text that was not
// committed. Callers reacting to the user therefore run commit_focused() first.
void fmikro::show_all()
{
    for (binding* b : bindings_) {
        const QVariant v = b->record->value(QString::fromLatin1(b->entry.field));
        QString t;
        if (b->entry.kind == 'n') {
            const db::table_def* def = oldreg_catalogue().table(b->record->table());
            // Uses the same mask and field as page() did, so a number is shown with as many
            // decimals as the box accepts. An empty value reads as 0 and appears as "0.00" with
            // two decimals.
            const auto [digits, decimals] = digits_of(b->entry.mask, def ? def->field(QString::fromLatin1(b->entry.field)) : nullptr);
            (void)digits;  // the box's width holds them
            t = QString::number(v.toDouble(), 'f', decimals);
        } else if (b->entry.kind == 'd') {
            t = box_date_text(v);
        } else {
            // Only the padding at the end goes; leading spaces stay, because the codes are
            // right-aligned.
            t = rtrimmed(v.toString());
        }
        // Setting the same text again would still move the cursor to the end, so an unchanged box
        // is left alone.
        if (b->edit->text() != t)
            b->edit->setText(t);
        // The boxes now agree with the records, so none of them counts as edited.
        b->edit->setModified(false);
    }
    if (co_csatornanev_) {
        // The name of the pair shown, also one the list does not hold.
        int at = co_csatornanev_->findText(w_->csatnev);
        // A name the list lacks is added at the end and stays there, so it is found the next time.
        if (at < 0) {
            co_csatornanev_->addItem(w_->csatnev);
            at = co_csatornanev_->count() - 1;
        }
        // Does not emit activated, so showing a channel never writes its frequencies into the
        // record.
        co_csatornanev_->setCurrentIndex(at);
    }
}

void fmikro::step(const QString& code, int n)
{
    w_->leptetes(code, n);
    show_all();
}

void fmikro::site_menu(QLabel* caption)
{
    caption->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the caption's own coordinates and must be mapped to the screen
    // before the menu opens.
    connect(caption, &QWidget::customContextMenuRequested, this, [this, caption](const QPoint& at) {
        QMenu menu(this);
        for (const char* entry : {"Terepmetszet...", "Koordinációs irány...", "Térkép...", "Heff értékek..."})
            menu.addAction(u8(entry));
        if (menu.exec(caption->mapToGlobal(at)))
            ui::status(QStringLiteral("Sajna fejlesztés alatt áll a kérés..."), 2000, true);
        else
            ui::message(QStringLiteral("Fejlesztés alatt a kért funkció"), ui::msg_info, QStringLiteral("Üzenet"));
    });
}

// Serves the clickable captions. Codes beginning with "!" start a calculation or conversion on the
// station record, the two type codes go to type_pick, and any other code is passed to pick as the
// name of a list.
void fmikro::caption_clicked(const QString& list_code)
{
    commit_focused();
    if (list_code == u"!oktav")
        hop_length(*w_);
    else if (list_code == u"!azimuth")
        azimuth(*w_);
    else if (list_code == u"!tfmag")
        site_height(*w_);
    else if (list_code == u"!eov" || list_code == u"!v_eov") {
        // One branch serves both ends of the link: the v_ fields belong to the far end, and the
        // same flag tells converted_coordinates where the answer goes.
        const bool far_end = list_code == u"!v_eov";
        const auto v = [this](const char* f) { return w_->omall.value(QString::fromLatin1(f)); };
        const std::optional<QVariant> answer = shell::form_registry::instance().call(
            QStringLiteral("koordinatakonvertalo"), this, {QStringLiteral("EOV"), v(far_end ? "v_eovx" : "eovx"), v(far_end ? "v_eovy" : "eovy")});
        if (!answer)
            ui::message(QStringLiteral("A kért funkció fejlesztés alatt!"), ui::msg_info, QStringLiteral("Figyelem"));
        else
            converted_coordinates(*w_, far_end, answer->toString());
    } else if (list_code == u"MIKRO_BERTIPUS" || list_code == u"MIKRO_ANTTIPUS")
        w_->type_pick(list_code);
    else
        w_->pick(list_code);
    show_all();
}

// Edits a table in a grid behind the sheet's back. The user must agree to drop unsaved edits
// first, because the re-read after a change replaces what the sheet holds.
void fmikro::quick_modify(const char* table)
{
    work_area* a = w_->area(table);
    if (!a || !w_->may_drop_edits())
        return;
    // The grid may move the selected work area, so its row is noted before it opens; -1 means that
    // no area was selected.
    const int driving_row = workspace::instance().selected() ? workspace::instance().selected()->row() : -1;
    work_area* driving = workspace::instance().selected();
    const bool changed = open_mikro_gyors(this, *a, w_->user());
    if (changed) {
        // The grid wrote into the tables: the sheet shows them as stored now.
        if (driving && driving_row >= 0)
            driving->go_row(driving_row);
        w_->database_read();
    }
    show_all();
}

// Tells a command handler that its work has ended with the tables closed, and closes the window.
// The handler must return on true without touching the records.
bool fmikro::closed_without_tables()
{
    if (!w_->kileptetes)
        return false;
    // Set before close(), so that closeEvent neither asks about edits nor closes the tables a
    // second time.
    closed_ = true;  // the tables are closed already; the sheet has nowhere to go
    close();
    return true;
}

void fmikro::closeEvent(QCloseEvent* event)
{
    // A dialog of the window still runs over its records: the window stays until it ends.
    if (ui::runs_modal_dialog(this)) {
        event->ignore();
        return;
    }
    // Done before the question below, so that the text in the focused box counts as an edit too.
    commit_focused();
    if (opened_ && !closed_) {
        if (!w_->may_drop_edits()) {
            event->ignore();
            return;
        }
        // Marks the tables as closed, so that the destructor, which runs later because of
        // WA_DeleteOnClose, does not close them again.
        closed_ = true;
        w_->close();
    }
    event->accept();
}

// Opens the window without a parent; once shown, it deletes itself on closing. A form whose tables
// could not be opened is never shown, so no close event would free it and it is deleted here.
void open_mikrokarbantarto(QWidget*, const QVariantList&)
{
    auto* form = new fmikro(nullptr);
    if (!form->opened()) {
        form->deleteLater();
        return;
    }
    ui::form_place place;
    place.min_max = false;
    ui::show_form(form, place);
}

}  // namespace qaltin::oldreg
