/*
 * Builds a modal product editor in which the tables are only a view of the lists held by the logic
 * object. A click handler asks the logic for an offer or hands it a dialog callback, the logic
 * changes its lists, and a show method then refills the table from them. A table's row number is
 * the sole link to its record, so a changed list must be redrawn before the next click uses a row.
 * Header fields work the other way: they stay in their widgets until saving copies them into the
 * logic.
 */
#include "postal/prices/forms/qav_ar_termek_edit_window.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/prices/forms/qav_kmar_tablazat_window.h"
#include "postal/prices/forms/qav_termek_sav_dialogs.h"
#include "postal/prices/forms/qav_termek_tszolg_dialog.h"
#include "postal/prices/forms/qav_termek_zona_dialog.h"

#include "shell/app_context.h"

#include "platform/message.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qaltin::postal {

namespace {

// Makes an empty list for the show methods to fill. Cells cannot be edited in place and one whole
// row is selected at a time, so the current row alone tells the handlers which record is meant.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    // The row height follows the font, so larger text is not clipped.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    // Every column shares the pane's width: no column is cut off behind a scroll bar.
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return t;
}

// Auto-default is turned off because a push button in a QDialog has it on by default, and Enter
// pressed in a header field could then click one of these buttons.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Makes a box for a whole number from 0 to 99 with two digits, or 0 to 999 with any other digit
// count. The validator still lets the box stand empty while typing, and an empty text later reads
// as 0.
QLineEdit* number_box(QWidget* parent, const char* name, int value, int digits)
{
    auto* box = new QLineEdit(QString::number(value), parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(digits);
    box->setValidator(new QIntValidator(0, digits == 2 ? 99 : 999, box));
    // The width is counted in zeros of the current font with three to spare: a two-digit box is
    // five zeros wide, a three-digit box six.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(u'0') * (digits + 3));
    return box;
}

// Fills one row that must already exist, so callers set the row count first. The table owns the
// new items and deletes those they replace.
void set_row(QTableWidget* t, int row, const QStringList& texts)
{
    for (int c = 0; c < texts.size(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        bool number = false;
        // A text that parses as a number in the C locale is aligned right: "12.50" goes right,
        // "12,50" and an empty text go left. A name made up of digits alone would go right too.
        texts[c].toDouble(&number);
        item->setTextAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        t->setItem(row, c, item);
    }
}

// Gives two decimals with a point whatever the system locale, so 1250.5 becomes "1250.50" and
// set_row recognises it as a number.
QString money(double v)
{
    return QString::number(v, 'f', 2);
}

}  // namespace

// The order matters: the logic is opened first because the widgets take their starting values from
// it, and the pages are built before show_bands, which writes to their lists.
qav_ar_termek_edit_window::qav_ar_termek_edit_window(const QString& mode, int cegid, int termekid, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_ar_termek_edit"));
    setModal(true);
    // No close box: the window is left through "Mentés" or its close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Termékhez kapcsolódó adatok, szolgáltatások és árak szerkesztése"));
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_ar_termek_edit_logic>(env, worker);
    // A failed open does not stop the constructor. The flag is kept for qav_ar_termek_edit_run,
    // which then never shows the window, and for reject, which then skips its question.
    kileptetes_ = !logic_->open(mode, cegid, termekid);
    // The four dialog callbacks are read at the moment of each click, so one replaced after
    // construction takes effect at once. They capture this window as the dialogs' parent and must
    // not be called after it is gone.
    new_upper = [this](int lower, int maximum) { return termek_sav_ujhatarertek_run(lower, maximum, this); };
    edit_range = [this](int mn, int mx, bool lf, bool uf, qav_sav_values& v) { return termek_sav_ertekszerkeszto_run(mn, mx, lf, uf, v, this); };
    edit_zone = [this](qav_zonaar_values& v) { return termek_zona_ertekszerkeszto_run(v, this); };
    edit_tszolg = [this](const QList<qav_tszolg_kind>& offered, const QList<qav_tszolg_row>& rows, qav_tszolg_row& row) {
        return termek_tobbletszolg_ertekszerkeszto_run(offered, rows, row, this);
    };

    auto* layout = new QVBoxLayout(this);
    auto* header = new QFormLayout();
    tb_termeknev_ = new QLineEdit(logic_->termeknev, this);
    tb_termeknev_->setObjectName(QStringLiteral("tb_termeknev"));
    tb_termeknev_->setMaxLength(128);
    header->addRow(QStringLiteral("Termék neve *:"), tb_termeknev_);
    cb_termekcsoport_ = new QComboBox(this);
    cb_termekcsoport_->setObjectName(QStringLiteral("cb_termekcsoport"));
    // Entries are added in the logic's order because the group is stored as an index into that
    // list, not as an id. Sorting or filtering the box would make commit_header write back the
    // wrong group. The service box below follows the same rule.
    for (const qav_termek_choice& g : logic_->groups())
        cb_termekcsoport_->addItem(g.text);
    cb_termekcsoport_->setCurrentIndex(logic_->group);
    header->addRow(QStringLiteral("Termékcsoport *:"), cb_termekcsoport_);
    cb_szolgaltatas_ = new QComboBox(this);
    cb_szolgaltatas_->setObjectName(QStringLiteral("cb_szolgaltatas"));
    cb_szolgaltatas_->setMaxVisibleItems(10);
    for (const qav_termek_choice& s : logic_->services())
        cb_szolgaltatas_->addItem(s.text);
    cb_szolgaltatas_->setCurrentIndex(logic_->service);
    header->addRow(QStringLiteral("Szolgáltatás *:"), cb_szolgaltatas_);
    tb_atfutido_ = number_box(this, "tb_atfutido", logic_->atfutido, 2);
    auto* transit = new QHBoxLayout();
    transit->addWidget(tb_atfutido_);
    transit->addWidget(new QLabel(QStringLiteral("munkanap"), this));
    transit->addStretch(1);
    header->addRow(QStringLiteral("Becsült átfutási idő *:"), transit);
    tb_merkor_sz_ = number_box(this, "tb_merkor_sz", logic_->merkor_sz, 3);
    tb_merkor_h_ = number_box(this, "tb_merkor_h", logic_->merkor_h, 3);
    tb_merkor_m_ = number_box(this, "tb_merkor_m", logic_->merkor_m, 3);
    auto* sizes = new QHBoxLayout();
    // The first box has no label of its own, since the form row's caption already names the width.
    const QList<QPair<QString, QLineEdit*>> size_boxes = {{QString(), tb_merkor_sz_},
                                                          {QStringLiteral("hosszúság:"), tb_merkor_h_},
                                                          {QStringLiteral("magasság:"), tb_merkor_m_}};
    for (const auto& [label, box] : size_boxes) {
        if (!label.isEmpty())
            sizes->addWidget(new QLabel(label, this));
        sizes->addWidget(box);
        sizes->addWidget(new QLabel(QStringLiteral("cm"), this));
    }
    sizes->addStretch(1);
    header->addRow(QStringLiteral("Max. szélesség:"), sizes);
    layout->addLayout(header);
    // Only the text boxes are watched; the two combo boxes get neither the select-all on entry nor
    // the check on leaving.
    for (QLineEdit* box : {tb_termeknev_, tb_atfutido_, tb_merkor_sz_, tb_merkor_h_, tb_merkor_m_})
        box->installEventFilter(this);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pgf_termek"));
    pages->addTab(weight_page(), QStringLiteral("Súly/km/zóna"));
    pages->addTab(extra_page(), QStringLiteral("Többletszolgáltatások"));
    layout->addWidget(pages, 1);

    auto* buttons = new QHBoxLayout();
    auto* pb_ment = button(this, "pb_ment", QStringLiteral("Mentés"));
    pb_ment->setToolTip(QStringLiteral("Mentés"));
    auto* pb_esc = qav_close_button(this, QStringLiteral("Ablak bezárása mentés nélkül."));
    buttons->addStretch(1);
    buttons->addWidget(pb_ment);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    // The result of save can be dropped here: on success it has closed the window itself, and on
    // failure it has already moved the focus.
    connect(pb_ment, &QPushButton::clicked, this, [this] { save(); });
    connect(pb_esc, &QPushButton::clicked, this, &qav_ar_termek_edit_window::reject);
    // The first fill of the bands also fills the km and zone lists, so all three must exist by
    // now.
    show_bands();
    resize(900, 640);
}

QWidget* qav_ar_termek_edit_window::weight_page()
{
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    // Puts a list and its buttons into a titled box and gives the box its share of the row. The
    // stretches 2, 4 and 3 add up to 9, so of 900 pixels the panes get roughly 200, 400 and 300,
    // margins and minimum sizes aside.
    const auto pane = [&](const QString& title, QTableWidget* list, const QList<QPushButton*>& buttons, int stretch) {
        auto* box = new QGroupBox(title, page);
        auto* v = new QVBoxLayout(box);
        v->addWidget(list, 1);
        // A hidden list leaves its buttons at the foot of the pane.
        v->addStretch(0);
        auto* b = new QHBoxLayout();
        for (QPushButton* p : buttons)
            b->addWidget(p);
        b->addStretch(1);
        v->addLayout(b);
        row->addWidget(box, stretch);
    };
    lst_suly_ = grid(page, "lst_suly", {QStringLiteral("minimum"), QStringLiteral("maximum")});
    lst_kmar_ = grid(page, "lst_kmar",
                     {QStringLiteral("km min"), QStringLiteral("km max"), QStringLiteral("Ár"), QStringLiteral("Ár típus"),
                      QStringLiteral("ÁFA %")});
    lst_zonaar_ = grid(page, "lst_zonaar", {QStringLiteral("Zóna neve"), QStringLiteral("ár"), QStringLiteral("ÁFA %")});
    pb_suly_add_ = button(page, "pb_suly_add", QStringLiteral("Hozzáad"));
    auto* pb_suly_del = button(page, "pb_suly_del", QStringLiteral("Töröl"));
    pb_km_add_ = button(page, "pb_km_add", QStringLiteral("Hozzáad"));
    auto* pb_km_del = button(page, "pb_km_del", QStringLiteral("Töröl"));
    auto* pb_km_mod = button(page, "pb_km_mod", QStringLiteral("Módosít"));
    auto* pb_km_proba = button(page, "pb_km_proba", QStringLiteral("próba táblázat szerkesztő"));
    auto* pb_zona_add = button(page, "pb_zona_add", QStringLiteral("Hozzáad"));
    auto* pb_zona_del = button(page, "pb_zona_del", QStringLiteral("Töröl"));
    auto* pb_zona_mod = button(page, "pb_zona_mod", QStringLiteral("Módosít"));
    pane(QStringLiteral(" Súlytartományok [gramm]"), lst_suly_, {pb_suly_add_, pb_suly_del}, 2);
    pane(QStringLiteral(" Súlyhoz tartozó km és ár értékek "), lst_kmar_, {pb_km_add_, pb_km_del, pb_km_mod, pb_km_proba}, 4);
    pane(QStringLiteral(" Súlyhoz tartozó zóna és ár értékek"), lst_zonaar_, {pb_zona_add, pb_zona_del, pb_zona_mod}, 3);
    connect(pb_suly_add_, &QPushButton::clicked, this, [this] { band_add(); });
    connect(pb_suly_del, &QPushButton::clicked, this, [this] { band_delete(); });
    connect(pb_km_add_, &QPushButton::clicked, this, [this] { km_add(); });
    connect(pb_km_del, &QPushButton::clicked, this, [this] { km_delete(); });
    connect(pb_km_mod, &QPushButton::clicked, this, [this] { km_modify(); });
    // The trial table gets nothing but its parent and hands nothing back, so no list is redrawn
    // after it.
    connect(pb_km_proba, &QPushButton::clicked, this, [this] { xx_deftablazat_kmar_run(this); });
    connect(pb_zona_add, &QPushButton::clicked, this, [this] { zone_add(); });
    connect(pb_zona_del, &QPushButton::clicked, this, [this] { zone_delete(); });
    connect(pb_zona_mod, &QPushButton::clicked, this, [this] { zone_modify(); });
    // Moving to another band changes the logic's selection first, because show_prices asks the
    // logic for the rows of the selected band. Row -1, sent when no cell is current, is ignored,
    // and so is a move between columns of the same band.
    connect(lst_suly_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row != logic_->selected() && row >= 0) {
            logic_->select_band(row);
            show_prices();
        }
    });
    return page;
}

QWidget* qav_ar_termek_edit_window::extra_page()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    lst_tszolg_ = grid(page, "lst_tszolg",
                       {QStringLiteral(" Típusa"), QStringLiteral("Leírás"), QStringLiteral("Alapdíj"),
                        QStringLiteral("Függő díj\nAlaptermék"), QStringLiteral("Függő díj\nTárgyérték"), QStringLiteral("ÁFA %"),
                        QStringLiteral("Plusz információ")});
    v->addWidget(lst_tszolg_, 1);
    v->addStretch(0);
    auto* buttons = new QHBoxLayout();
    auto* pb_add = button(page, "pb_tszolg_add", QStringLiteral("Hozzáad"));
    auto* pb_del = button(page, "pb_tszolg_del", QStringLiteral("Töröl"));
    auto* pb_mod = button(page, "pb_tszolg_mod", QStringLiteral("Módosít"));
    for (QPushButton* b : {pb_add, pb_del, pb_mod})
        buttons->addWidget(b);
    buttons->addStretch(1);
    v->addLayout(buttons);
    connect(pb_add, &QPushButton::clicked, this, [this] { tszolg_add(); });
    connect(pb_del, &QPushButton::clicked, this, [this] { tszolg_delete(); });
    connect(pb_mod, &QPushButton::clicked, this, [this] { tszolg_modify(); });
    // This page fills itself as soon as its list exists, while the weight page waits for
    // show_bands in the constructor.
    show_extras();
    return page;
}

// Refills the list and keeps the current row by its number, not by its record. With row 4 current
// and four rows left after a deletion, the clamp picks row 3; with no current row (-1) it picks
// row 0.
void qav_ar_termek_edit_window::show_extras()
{
    const auto& rows = logic_->extras;
    // Read before the row count changes, since removing rows can move the current cell.
    const int current = lst_tszolg_->currentRow();
    lst_tszolg_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const qav_tszolg_row& r = rows[i];
        set_row(lst_tszolg_, i,
                {r.disp_tipus, r.disp_leiras, r.disp_alapdij, r.disp_fd_alapter, r.disp_fd_targyer, r.disp_afakulcs, r.disp_plusz});
    }
    lst_tszolg_->setVisible(!rows.isEmpty());
    // The check is needed: with no rows the clamp would run from 0 to -1, which std::clamp does
    // not allow.
    if (!rows.isEmpty())
        lst_tszolg_->setCurrentCell(std::clamp(current, 0, int(rows.size()) - 1), 0);
}

// The logic runs the dialog through the callback, and a false result leaves the list as it was.
void qav_ar_termek_edit_window::tszolg_add()
{
    if (!logic_->tszolg_add(edit_tszolg))
        return;
    show_extras();
    // show_extras has just restored the old row, so the added one is made current afterwards. This
    // counts on the logic adding at the end.
    lst_tszolg_->setCurrentCell(lst_tszolg_->rowCount() - 1, 0);
}

void qav_ar_termek_edit_window::tszolg_delete()
{
    // An empty list sends -1 as the row, meaning that nothing is chosen; the zone handlers do the
    // same.
    if (logic_->tszolg_delete(lst_tszolg_->rowCount() > 0 ? lst_tszolg_->currentRow() : -1))
        show_extras();
}

void qav_ar_termek_edit_window::tszolg_modify()
{
    if (logic_->tszolg_change(lst_tszolg_->rowCount() > 0 ? lst_tszolg_->currentRow() : -1, edit_tszolg))
        show_extras();
}

// Redraws the bands and then the prices under them. Unlike the other lists, the current row is
// taken from the logic's selection and not from the table, so a band that the logic has just
// selected becomes current here.
void qav_ar_termek_edit_window::show_bands()
{
    const auto& bands = logic_->bands;
    // Resizing the table and setting the current cell would emit currentCellChanged, and the
    // handler would then change the logic's selection in the middle of the redraw. The signals
    // come back when the method returns.
    QSignalBlocker block(lst_suly_);
    lst_suly_->setRowCount(int(bands.size()));
    for (int i = 0; i < bands.size(); ++i)
        set_row(lst_suly_, i, {QString::number(bands[i].suly_tol), QString::number(bands[i].suly_ig)});
    lst_suly_->setVisible(!bands.isEmpty());
    if (logic_->selected() >= 0)
        lst_suly_->setCurrentCell(logic_->selected(), 0);
    show_prices();
}

// Shows the km and zone rows of the band selected in the logic. Table rows match positions in
// km_shown and zone_shown, and those positions are what the modify and delete handlers pass back.
// The old row number survives a change of band: from row 3 to a band with two rows, row 1 becomes
// current.
void qav_ar_termek_edit_window::show_prices()
{
    const QList<qav_termek_km> km = logic_->km_shown();
    const int km_row = lst_kmar_->currentRow();
    lst_kmar_->setRowCount(int(km.size()));
    for (int i = 0; i < km.size(); ++i)
        set_row(lst_kmar_, i,
                {QString::number(km[i].km_tol), QString::number(km[i].km_ig), money(km[i].ar), km[i].unit(), money(km[i].afakulcs)});
    lst_kmar_->setVisible(!km.isEmpty());
    if (!km.isEmpty())
        lst_kmar_->setCurrentCell(std::clamp(km_row, 0, int(km.size()) - 1), 0);
    const QList<qav_termek_zone> zones = logic_->zone_shown();
    const int zone_row = lst_zonaar_->currentRow();
    lst_zonaar_->setRowCount(int(zones.size()));
    for (int i = 0; i < zones.size(); ++i)
        set_row(lst_zonaar_, i, {zones[i].zonadefnev, money(zones[i].ar), money(zones[i].afakulcs)});
    lst_zonaar_->setVisible(!zones.isEmpty());
    if (!zones.isEmpty())
        lst_zonaar_->setCurrentCell(std::clamp(zone_row, 0, int(zones.size()) - 1), 0);
}

// The user chooses only the upper limit; the lower one comes from the logic. When the logic offers
// none, no dialog opens.
void qav_ar_termek_edit_window::band_add()
{
    const auto lower = logic_->band_new_lower();
    if (!lower)
        return;
    const int upper = new_upper(*lower, qav_ar_termek_edit_logic::band_maximum);
    // Any result under 1 counts as a refusal and nothing is appended.
    if (upper < 1)
        return;
    logic_->band_append(*lower, upper);
    show_bands();
}

// No row is passed, because the logic removes only the last band, whichever one is current.
void qav_ar_termek_edit_window::band_delete()
{
    if (logic_->band_delete_last())
        show_bands();
}

// The offer carries the allowed limits and the starting values, and the dialog edits those values
// in place. Nothing reaches the logic's list until km_append.
void qav_ar_termek_edit_window::km_add()
{
    auto offer = logic_->km_new();
    if (!offer)
        return;
    // The lower limit is fixed and the upper one left open: a new range starts where the offer
    // puts it and the user decides where it ends.
    if (edit_range(offer->limit_min, offer->limit_max, true, false, offer->values) < 1)
        return;
    logic_->km_append(offer->values);
    show_prices();
    lst_kmar_->setCurrentCell(lst_kmar_->rowCount() - 1, 0);
}

// As with the bands, only the last range can go, whatever row is current.
void qav_ar_termek_edit_window::km_delete()
{
    if (logic_->km_delete_last())
        show_prices();
}

// Works in two steps around the dialog: km_change gives a copy to edit and km_changed stores it.
// Both get the same row number, so the list must not be redrawn between them.
void qav_ar_termek_edit_window::km_modify()
{
    // A list on a tab page that is not in front is not visible even when it has rows, so the row
    // count is tested as well.
    const int row = lst_kmar_->isVisible() || lst_kmar_->rowCount() > 0 ? lst_kmar_->currentRow() : -1;
    auto offer = logic_->km_change(row);
    if (!offer)
        return;
    // Both limits are fixed here, so a stored range keeps its bounds and only its other values can
    // be edited.
    if (edit_range(offer->limit_min, offer->limit_max, true, true, offer->values) < 1)
        return;
    logic_->km_changed(row, offer->values);
    show_prices();
}

void qav_ar_termek_edit_window::zone_add()
{
    if (!logic_->zone_add(edit_zone))
        return;
    show_prices();
    // The new row is the last one shown.
    lst_zonaar_->setCurrentCell(lst_zonaar_->rowCount() - 1, 0);
}

// Any zone row can be deleted, not just the last, so the current row is passed along.
void qav_ar_termek_edit_window::zone_delete()
{
    if (logic_->zone_delete(lst_zonaar_->rowCount() > 0 ? lst_zonaar_->currentRow() : -1))
        show_prices();
}

void qav_ar_termek_edit_window::zone_modify()
{
    if (logic_->zone_change(lst_zonaar_->rowCount() > 0 ? lst_zonaar_->currentRow() : -1, edit_zone))
        show_prices();
}

// Copies the header into the logic without checking it. An empty number box becomes 0, and a combo
// box without a choice gives -1.
void qav_ar_termek_edit_window::commit_header()
{
    logic_->termeknev = tb_termeknev_->text();
    logic_->group = cb_termekcsoport_->currentIndex();
    logic_->service = cb_szolgaltatas_->currentIndex();
    logic_->atfutido = tb_atfutido_->text().toInt();
    logic_->merkor_sz = tb_merkor_sz_->text().toInt();
    logic_->merkor_h = tb_merkor_h_->text().toInt();
    logic_->merkor_m = tb_merkor_m_->text().toInt();
}

// Returns true only when the data was stored and the window closed. After a failure the window
// stays open with the focus on the field or button that the logic named.
bool qav_ar_termek_edit_window::save()
{
    // Must come first, as adatmentes works on the logic's fields and would otherwise store the
    // header as it was before the edits.
    commit_header();
    qav_ar_termek_edit_logic::focus to = qav_ar_termek_edit_logic::focus::none;
    if (logic_->adatmentes(&to)) {
        QDialog::accept();
        return true;
    }
    // Shows the name as the logic holds it after the attempt, in case it differs from what was
    // typed.
    tb_termeknev_->setText(logic_->termeknev);
    using f = qav_ar_termek_edit_logic::focus;
    // Redrawing picks up the logic's selected band together with its prices, so the list matches
    // before the focus lands on the button for adding a range.
    if (to == f::km_add)
        show_bands();
    const QList<QPair<f, QWidget*>> targets = {{f::name, tb_termeknev_},     {f::group, cb_termekcsoport_},
                                               {f::service, cb_szolgaltatas_}, {f::atfutido, tb_atfutido_},
                                               {f::width, tb_merkor_sz_},      {f::length, tb_merkor_h_},
                                               {f::height, tb_merkor_m_},      {f::band_add, pb_suly_add_},
                                               {f::km_add, pb_km_add_}};
    // Stays null when the logic named no place, and the focus is then left alone. A text box that
    // gets the focus also has its text selected by the event filter.
    QWidget* target = nullptr;
    for (const auto& [where, widget] : targets)
        if (where == to)
            target = widget;
    if (target)
        target->setFocus();
    return false;
}

// Selects the whole text when a box is entered and reports a bad value when it is left. The report
// is only a notice: the focus still moves on, and the value is kept for adatmentes to judge.
bool qav_ar_termek_edit_window::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // The selection waits for the next turn of the event loop, because the mouse press that
        // gave the focus would place the cursor and clear it. With the box as context, the call is
        // dropped if the box is destroyed first.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (box && event->type() == QEvent::FocusOut) {
        // The name has its own check; the numbers are checked against 60 for the transit time and
        // 500 for the sizes. The boxes themselves accept more: 75 fits two digits but lies above
        // 60.
        const QString why = box == tb_termeknev_ ? qav_ar_termek_edit_logic::name_left(box->text())
                                                 : qav_ar_termek_edit_logic::range_left(box->text().toInt(),
                                                                                        box == tb_atfutido_ ? 60 : 500);
        if (!why.isEmpty())
            ui::status(why, 2000, true);
    }
    return QDialog::eventFilter(watched, event);
}

// The close button, Esc and a close request from the system all come through here, so each asks
// first. Saving goes through accept and is not questioned.
void qav_ar_termek_edit_window::reject()
{
    if (!kileptetes_) {
        ui::clear_status();
        // Any answer other than yes keeps the window open with its edits.
        if (ui::message(QStringLiteral("Be kívánja zárni az ablakot az adatok rögzítése nélkül?\r\n"), ui::msg_question,
                        QStringLiteral("Megerősítés"))
            != ui::id_yes)
            return;
    }
    QDialog::reject();
}

// Returns 0 without showing the window when the product could not be opened. Otherwise the result
// is read from the logic after exec, while the window on the stack still owns it.
int qav_ar_termek_edit_run(const QString& mode, int cegid, int termekid, QWidget* parent)
{
    qav_ar_termek_edit_window w(mode, cegid, termekid, parent);
    if (w.kileptetes())
        return 0;
    w.exec();
    return w.win_return();
}

}  // namespace qaltin::postal
