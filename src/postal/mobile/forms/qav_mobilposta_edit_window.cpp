/*
 * Shows and edits one mobile post route: its operating office, its route number, its stops, and
 * the weekly windows of the selected stop in two panels. The editor object behind the main window
 * keeps the lists; the stop dialog and the window dialog get pointers to those same lists, so the
 * grids and panels are brought up to date after a dialog or a deletion. Selecting a stop leads to
 * refresh(), which refills both panels. Each of the three constructors can stop early and set
 * kileptetes_, so a caller tests kileptetes() before exec(). Saving and leaving meet in done(),
 * which closes the editor once; the destructor does it when done() never ran.
 */
#include "postal/mobile/forms/qav_mobilposta_edit_window.h"

#include "postal/base/forms/qav_form_buttons.h"
#include "postal/base/forms/qav_irszam_forms.h"
#include "postal/base/forms/qav_timedef_form.h"
#include "postal/base/qav_list.h"
#include "postal/edit/forms/qav_element_edit_window.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"

#include "platform/message.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qaltin::postal {

namespace {

// Cell backgrounds for the two stages that state_back() sets apart: light green for fresh, mid
// grey for marked.
const QColor fresh_back(128, 255, 128);
const QColor marked_back(128, 128, 128);

// Makes a named input box owned by `parent`. `width` is the greatest number of characters
// accepted, not a size in pixels; the layout or the caller decides how wide the box looks.
QLineEdit* line(QWidget* parent, const char* name, int width, bool read_only = false)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setMaxLength(width);
    b->setReadOnly(read_only);
    if (read_only) {
        // Shown only: grey, and never focused, so that nothing typed goes into it unseen.
        // (A picker box takes the focus back: Enter opens its picker.)
        QPalette p = b->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        b->setPalette(p);
        b->setFocusPolicy(Qt::NoFocus);
    }
    return b;
}


// The background for a stop's settlement or address cell. A stage other than marked or fresh gives
// white, so an untouched cell looks like the columns that carry no stage.
QVariant state_back(qav_stage s)
{
    return s == qav_stage::marked ? QVariant(marked_back) : s == qav_stage::fresh ? QVariant(fresh_back) : QVariant(QColor(Qt::white));
}



}  // namespace

// --- the stop grid

QVariant qav_teltar_model::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions stand in the column order that data() uses, so both change together. value()
    // gives an empty string for a section beyond the list, where an index operator would fail.
    static const QStringList captions = {QStringLiteral("Ir.szám"), QStringLiteral("Település"), QStringLiteral("Tartózkodási cím"),
                                         QStringLiteral("Felvétel")};
    return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(captions.value(section)) : QVariant();
}

QVariant qav_teltar_model::data(const QModelIndex& index, int role) const
{
    // The row is tested against the list itself, so a view asking for a row that has just left the
    // list gets an empty value, not a read past the end.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const qav_teltar_row& r = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return r.irszam;
        case 1: return r.varos;
        case 2: return r.tar.uhsz;
        }
        return {};
    // The pick-up column has no display text: its yes or no is drawn as a check mark alone. The
    // other columns return an empty value here, since any valid check state would give them a box
    // too.
    case Qt::CheckStateRole: return index.column() == 3 ? QVariant(r.felvetel ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole: return index.column() == 3 ? QVariant(Qt::AlignCenter) : QVariant();
    case Qt::BackgroundRole:
        // The settlement and the stay address have stages of their own, so one row can show a
        // white settlement beside a green address.
        return index.column() == 1 ? state_back(r.tel_state) : index.column() == 2 ? state_back(r.tar_state) : QVariant(QColor(Qt::white));
    }
    return {};
}

// --- the editor

qav_mobilposta_edit_window::qav_mobilposta_edit_window(const QVariantList& args, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qav_hal_mobilposta_edit"));
    setModal(true);
    // No close box: the window is left through its buttons (or Esc).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    logic_ = std::make_unique<qav_mobilposta_edit>(env, worker);
    // A start() result below 1 leaves the window without layout or widgets. Such a window must not
    // be run, as its slots use pointers that are set further down.
    kileptetes_ = logic_->start(args) < 1;
    if (kileptetes_)
        return;
    setWindowTitle(logic_->caption());
    auto* layout = new QVBoxLayout(this);

    // The operating post office and the route number.
    auto* header = new QGridLayout();
    header->addWidget(new QLabel(QStringLiteral("Mobil járatot fenntartó posta :"), this), 0, 0, 1, 4);
    lb_hely_neve_ = qav_pick_label(this, QStringLiteral("Név *:"), "lb_hely_neve", this);
    lb_hely_neve_->setToolTip(QStringLiteral("Kattintással választható ki a posta"));
    tb_hely_neve_ = line(this, "tb_hely_neve", 50, true);
    lb_hely_azon_ = qav_pick_label(this, QStringLiteral("Azonosítója *:"), "lb_hely_azon", this);
    tb_hely_azon_ = line(this, "tb_hely_azon", 10, true);
    // The identifier stays out of sight, yet its box is filled on opening and after each office
    // choice, in step with the name.
    lb_hely_azon_->hide();
    tb_hely_azon_->hide();
    tb_jaratszam_ = line(this, "tb_jaratszam", 30);
    header->addWidget(lb_hely_neve_, 1, 0);
    header->addWidget(tb_hely_neve_, 1, 1, 1, 3);
    header->addWidget(lb_hely_azon_, 2, 2);
    header->addWidget(tb_hely_azon_, 2, 3);
    header->addWidget(new QLabel(QStringLiteral("Járatszám *:"), this), 2, 0);
    header->addWidget(tb_jaratszam_, 2, 1);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    layout->addLayout(header);
    // Each keystroke goes straight to the editor, so save() needs no pass over the boxes to
    // collect the route number.
    connect(tb_jaratszam_, &QLineEdit::textChanged, this, [this](const QString& v) { logic_->set_jaratszam(v); });

    // The stops.
    auto* stops = new QGroupBox(QStringLiteral(" Települések* és tartózkodási címek "), this);
    stops->setObjectName(QStringLiteral("cont_teltarcim"));
    auto* stops_row = new QHBoxLayout(stops);
    grd_ = qav_grid_view(stops, "grd");
    stops_ = new qav_teltar_model(logic_->teltar, this);
    grd_->setModel(stops_);
    grd_->setColumnWidth(0, grd_->fontMetrics().horizontalAdvance(QStringLiteral("Ir.szám")) + 24);
    grd_->setColumnWidth(1, grd_->fontMetrics().horizontalAdvance(QStringLiteral("Szeged-Kiskundorozsma")) + 24);
    grd_->setColumnWidth(2, grd_->fontMetrics().horizontalAdvance(QStringLiteral("Kossuth Lajos utca 120. (a templom előtt)")) + 24);
    grd_->horizontalHeader()->setStretchLastSection(true);
    grd_->setMinimumHeight(grd_->verticalHeader()->defaultSectionSize() * 6 + 30);
    stops_row->addWidget(grd_, 1);
    auto* stop_buttons = new QVBoxLayout();
    pb_ujteltar_ = qav_button(stops, QStringLiteral("Új..."), "pb_ujteltar");
    auto* pb_delteltar = qav_button(stops, QStringLiteral("Töröl"), "pb_delteltar");
    stop_buttons->addWidget(pb_ujteltar_);
    stop_buttons->addWidget(pb_delteltar);
    stop_buttons->addStretch(1);
    stops_row->addLayout(stop_buttons);
    layout->addWidget(stops, 1);
    connect(pb_ujteltar_, &QPushButton::clicked, this, [this] { new_stop(); });
    connect(pb_delteltar, &QPushButton::clicked, this, [this] { delete_stop(); });
    connect(grd_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) { edit_stop(at.row()); });
    // Must follow setModel(), which gives the grid a new selection model; a connection made
    // earlier would hang on the old one and the panels would not follow the selected stop.
    connect(grd_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { refresh(); });

    // The windows of the selected stop.
    auto* windows = new QHBoxLayout();
    // Both panels are built before the first select_stop(), because refresh() writes into their
    // models and grids at once.
    windows->addWidget(make_panel(tel_, false, QStringLiteral(" Települési időszak *"), "cont_telido"), 1);
    windows->addWidget(make_panel(tar_, true, QStringLiteral(" Tartózkodási időszak "), "cont_nyitvatartas"), 1);
    layout->addLayout(windows, 1);

    const qav_save_row buttons = qav_make_save_row(this);
    pb_ment_ = buttons.save;
    pb_ment_->setToolTip(QStringLiteral("Adatok lemezre történő mentése"));
    layout->addLayout(buttons.row);
    connect(pb_ment_, &QPushButton::clicked, this, [this] { save(); });
    connect(buttons.close, &QPushButton::clicked, this, &qav_mobilposta_edit_window::reject);

    tb_hely_neve_->setText(logic_->hely_neve);
    tb_hely_azon_->setText(logic_->hely_azon);
    {
        // Without the blocker, filling the box would send the stored number back through
        // set_jaratszam() as if the user had typed it.
        QSignalBlocker block(tb_jaratszam_);
        tb_jaratszam_->setText(logic_->jaratszam());
    }
    stops_->reload();
    select_stop(0);
    refresh();
    if (logic_->read_only()) {
        // A route that went meanwhile is only shown.
        for (QWidget* w : std::initializer_list<QWidget*>{tb_jaratszam_, stops, tel_.box, tar_.box, pb_ment_})
            w->setEnabled(false);
        // The label is not among the disabled widgets. Its plain cursor goes with the read_only()
        // test in eventFilter(), which keeps a click from opening the office list.
        lb_hely_neve_->setCursor(Qt::ArrowCursor);
    }
    resize(std::max(sizeHint().width(), 900), std::max(sizeHint().height(), 600));
}

// Closes the editor for a window that was never run, such as one whose start() was refused. After
// done() closed_ is set and nothing is closed twice.
qav_mobilposta_edit_window::~qav_mobilposta_edit_window()
{
    if (!closed_ && logic_)
        logic_->close();
}

// Builds one of the two window panels into `p`. The model is made on p.shown, which show_panel()
// refills, so `p` has to live as long as the window. `stay` is captured by value in the button
// handlers and tells them later which set of windows to work on.
QGroupBox* qav_mobilposta_edit_window::make_panel(panel& p, bool stay, const QString& caption, const char* name)
{
    p.box = new QGroupBox(caption, this);
    p.box->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(p.box);
    p.grid = qav_grid_view(p.box, "grd_idoszak");
    p.model = new qav_nyitvatartas_model(p.shown, this, QStringLiteral("Kezdete"), QStringLiteral("Vége"));
    p.grid->setModel(p.model);
    // Only the day and the four times are shown; the address and the id travel hidden.
    for (int c = qav_nyitvatartas_model::shown_columns; c < p.model->columnCount(); ++c)
        p.grid->setColumnHidden(c, true);
    p.grid->setColumnWidth(0, p.grid->fontMetrics().horizontalAdvance(QStringLiteral("Csütörtök")) + 24);
    // Every shown column in sight, the hour and minute columns as wide as their captions.
    QFont header_font = p.grid->horizontalHeader()->font();
    // The captions are measured in bold, the wider face, so that a header drawn bold is not cut
    // off.
    header_font.setBold(true);
    const int column = QFontMetrics(header_font).horizontalAdvance(QStringLiteral("Kezdete")) + 20;
    // The smallest width that needs no sideways scrolling. With a day column of 100, a frame of 1,
    // time columns of 70 and four of them: 100 + 2 + 4 + 4 * 70 = 386.
    int width = p.grid->columnWidth(0) + 2 * p.grid->frameWidth() + 4;
    for (int c = 1; c < qav_nyitvatartas_model::shown_columns; ++c) {
        p.grid->setColumnWidth(c, column);
        width += column;
    }
    p.grid->setMinimumWidth(width);
    p.grid->setMinimumHeight(p.grid->verticalHeader()->defaultSectionSize() * 5 + 50);
    row->addWidget(p.grid, 1);
    auto* buttons = new QVBoxLayout();
    auto* pb_new = qav_button(p.box, QStringLiteral("Új..."), "pb_ujidoszak");
    pb_new->setToolTip(QStringLiteral("Új időszak létrehozása"));
    pb_new->setStatusTip(QStringLiteral("Új időszak létrehozása a táblázatban"));
    auto* pb_del = qav_button(p.box, QStringLiteral("Töröl"), "pb_delidoszak");
    pb_del->setToolTip(QStringLiteral("Kiválasztott időszak törlése"));
    pb_del->setStatusTip(QStringLiteral("Aktuális időszak törlése a táblázatból"));
    buttons->addWidget(pb_new);
    buttons->addWidget(pb_del);
    buttons->addStretch(1);
    row->addLayout(buttons);
    connect(pb_new, &QPushButton::clicked, this, [this, stay] { new_window(stay); });
    connect(pb_del, &QPushButton::clicked, this, [this, stay] { delete_window(stay); });
    return p.box;
}

// The index of the selected stop in the editor's list, or -1 without one. The test against teltar
// matters after a deletion, when the grid may still point at a row that the list no longer has.
int qav_mobilposta_edit_window::current_stop() const
{
    const QModelIndex at = grd_->currentIndex();
    return at.isValid() && at.row() < logic_->teltar.size() ? at.row() : -1;
}

// refresh() is called outright because the grid signals only a change of row. Selecting row 0 when
// it is already current would otherwise leave the old windows in the panels.
void qav_mobilposta_edit_window::select_stop(int at)
{
    qav_grid_to(grd_, at);
    refresh();
}

void qav_mobilposta_edit_window::show_panel(panel& p, bool stay, int id_cim)
{
    p.places = logic_->windows_of(stay, id_cim);
    p.shown.clear();
    for (const int i : std::as_const(p.places))
        p.shown << logic_->windows(stay)[i];
    p.model->reload();
    qav_grid_to(p.grid, 0);
}

// Redraws both panels for the selected stop. Without a stop, address id 0 is looked up and the
// stay panel is hidden. The pointer into teltar is used only within this call, as a change to the
// list could make it stale.
void qav_mobilposta_edit_window::refresh()
{
    const int at = current_stop();
    const qav_teltar_row* s = at >= 0 ? &logic_->teltar[at] : nullptr;
    show_panel(tel_, false, s ? s->id_cim_tel : 0);
    show_panel(tar_, true, s ? s->id_cim_tar : 0);
    // The stay panel belongs to a stop with a street.
    tar_.box->setVisible(s && !s->tar.uhsz.trimmed().isEmpty());
}

void qav_mobilposta_edit_window::new_stop()
{
    {
        // Record id 0 asks for a new stop, not an existing one. The braces destroy the dialog,
        // whose logic points into the editor's lists, before the grid is reloaded.
        qav_teltarcimdef_dialog d(*logic_, 0, this);
        if (!d.kileptetes())
            d.exec();
    }
    stops_->reload();
    // Selects the row still current after the reload, or the first one when there is none.
    select_stop(std::max(current_stop(), 0));
}

void qav_mobilposta_edit_window::edit_stop(int at)
{
    if (!logic_->may_edit_stop(at))
        return;
    // The id is kept because the row may not hold. If the dialog changes a postcode and the stop
    // moves from row 2 to row 0, only the id finds it again.
    const int recordid = logic_->teltar[at].recordid;
    {
        qav_teltarcimdef_dialog d(*logic_, recordid, this);
        if (!d.kileptetes())
            d.exec();
    }
    // The same stop again, wherever its postcode put it.
    int again = 0;
    // When no stop carries the id any more, `again` stays 0 and the first row is selected.
    for (int i = 0; i < logic_->teltar.size(); ++i)
        if (logic_->teltar[i].recordid == recordid)
            again = i;
    // Runs whether the dialog was accepted, cancelled or refused to open, and before the reload,
    // so that the grid shows what it leaves behind.
    logic_->after_stop_dialog(again);
    stops_->reload();
    select_stop(again);
}

// Deletes the selected stop; without a selection -1 is passed on and the editor has to cope with
// it.
void qav_mobilposta_edit_window::delete_stop()
{
    const int at = current_stop();
    logic_->delete_stop(at);
    stops_->reload();
    // The stop that moves into the freed row is selected, or the new last one. Of three stops with
    // row 2 deleted, min(2, 1) gives 1; when the only stop goes, min(0, -1) gives -1, meaning no
    // row. The cast is there because std::min needs both values of one type.
    select_stop(std::min(std::max(at, 0), int(logic_->teltar.size()) - 1));
}

void qav_mobilposta_edit_window::new_window(bool stay)
{
    const int at = current_stop();
    // teltar[at] is read below without another range check, so a yes from this call has to imply
    // that `at` is a real row.
    if (!logic_->may_add_windows(stay, at))
        return;
    {
        qav_timedef_mobilposta_dialog d(*logic_, stay, logic_->teltar[at].recordid, this);
        if (!d.kileptetes())
            d.exec();
    }
    refresh();
}

void qav_mobilposta_edit_window::delete_window(bool stay)
{
    panel& p = stay ? tar_ : tel_;
    const QModelIndex at = p.grid->currentIndex();
    const int row = at.isValid() ? at.row() : -1;
    // The line in the grid is turned into an index of the editor's full list through p.places.
    // With no line selected, or one outside it, -1 is handed over.
    logic_->delete_window(stay, row >= 0 && row < p.places.size() ? p.places[row] : -1, current_stop());
    refresh();
    qav_grid_to(p.grid, std::min(std::max(row, 0), int(p.shown.size()) - 1));
}

// Opens the office list in select mode for this provider and category. The boxes are rewritten
// from the editor, and only after take_office() has accepted the choice, so a cancelled or refused
// pick leaves both as they were.
void qav_mobilposta_edit_window::pick_office()
{
    const auto picked = shell::form_registry::instance().call(QStringLiteral("qav_hal_allandohely_list"), this,
                                                              {qav_mode_select, logic_->own_provider(), logic_->category()});
    if (picked && logic_->take_office(picked->toInt())) {
        tb_hely_neve_->setText(logic_->hely_neve);
        tb_hely_azon_->setText(logic_->hely_azon);
    }
}

// Saves through the editor and returns true only when the window closes. Otherwise the focus goes
// to the place the answer names, if it names one handled here, and the window stays open.
bool qav_mobilposta_edit_window::save()
{
    const auto answer = logic_->save();
    if (answer.close) {
        done(QDialog::Accepted);
        return true;
    }
    if (answer.to == qav_mobilposta_edit::route_focus::jaratszam)
        tb_jaratszam_->setFocus();
    else if (answer.to == qav_mobilposta_edit::route_focus::new_stop)
        pb_ujteltar_->setFocus();
    return false;
}

// The close button and Esc both arrive here. A refused question leaves the window open with its
// data; otherwise it ends through done(), the same path as a successful save.
void qav_mobilposta_edit_window::reject()
{
    ui::clear_status();
    if (qav_mobilposta_leave_asked())
        done(QDialog::Rejected);
}

void qav_mobilposta_edit_window::done(int r)
{
    if (!closed_) {
        // Set before close() is called, so that a second call to done() or the destructor finds
        // the work already taken.
        closed_ = true;
        logic_->close();
    }
    QDialog::done(r);
}

bool qav_mobilposta_edit_window::eventFilter(QObject* watched, QEvent* event)
{
    // The click is not swallowed: after the pick the event still goes on to the base class.
    if ((watched == lb_hely_neve_ || watched == lb_hely_azon_) && qav_left_click(event) && !logic_->read_only())
        pick_office();
    return QDialog::eventFilter(watched, event);
}

// --- the stop dialog

qav_teltarcimdef_dialog::qav_teltarcimdef_dialog(qav_mobilposta_edit& editor, int recordid, QWidget* parent)
    : QDialog(parent), logic_(&editor.teltar, &editor.telido, &editor.tarido, editor.database())
{
    // The dialog's logic was given pointers to the editor's three lists, so the editor must
    // outlive this dialog.
    setObjectName(QStringLiteral("qav_mobilposta_teltarcimdef"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Mobilposta település/tartózkodási cím adatainak szerkesztése"));
    kileptetes_ = !logic_.open({QStringLiteral("tmp_teltar"), recordid, QStringLiteral("ew_"), 2000});
    if (kileptetes_)
        return;
    auto* layout = new QVBoxLayout(this);
    auto* address = new QGridLayout();
    lb_irszam_ = qav_pick_label(this, QStringLiteral("Irányítószám *:"), "lb_irszam", this);
    lb_varos_ = qav_pick_label(this, QStringLiteral("Település *:"), "lb_varos", this);
    for (QLabel* l : {lb_irszam_, lb_varos_})
        l->setToolTip(QStringLiteral("Kattintással választható ki az irányítószám"));
    tb_irszam_ = line(this, "tb_irszam", 4, true);
    tb_irszam_->setFixedWidth(tb_irszam_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    tb_varos_ = line(this, "tb_varos", 50, true);
    tb_varos_->setMinimumWidth(260);
    for (QLineEdit* b : {tb_irszam_, tb_varos_})
        qav_picker_box(b, this);
    tb_uhsz_ = line(this, "tb_uhsz", 60);
    // The street box needs the filter for its FocusOut event, which is where the coordinate block
    // is shown or hidden.
    tb_uhsz_->installEventFilter(this);
    address->addWidget(lb_irszam_, 0, 0);
    address->addWidget(tb_irszam_, 0, 1);
    address->addWidget(lb_varos_, 0, 2, Qt::AlignRight);
    address->addWidget(tb_varos_, 0, 3);
    address->addWidget(new QLabel(QStringLiteral("Utca, házszám :"), this), 1, 0);
    address->addWidget(tb_uhsz_, 1, 1, 1, 3);
    address->setColumnStretch(3, 1);
    layout->addLayout(address);
    chk_felvetel_ = new QCheckBox(QStringLiteral("Kézbesítés közben végez-e felvételt?"), this);
    chk_felvetel_->setObjectName(QStringLiteral("chk_felvetel"));
    layout->addWidget(chk_felvetel_);
    // Ticking and typing go at once into the dialog's own record, so ok() finds them there. The
    // coordinate boxes differ: their text is passed on when a box is left, or at OK.
    connect(chk_felvetel_, &QCheckBox::toggled, this, [this](bool on) { logic_.rec.felvetel = on; });
    connect(tb_uhsz_, &QLineEdit::textChanged, this, [this](const QString& t) { logic_.rec.tar.uhsz = t; });

    koord_block_ = qav_make_koord_block(this, this, QStringLiteral("X :"), QStringLiteral("Y :"));
    frm_koord_ = koord_block_.box;
    og_koordtip_ = koord_block_.og;
    for (int i = 0; i < 4; ++i)
        koord_[i] = koord_block_.boxes[i];
    layout->addWidget(frm_koord_);
    // idClicked comes only from a click by the user, not from a button checked by code, so showing
    // the stored type does not run this handler.
    connect(og_koordtip_, &QButtonGroup::idClicked, this, [this](int id) {
        logic_.rec.tar.koordtip = id;
        show_koordtip();
    });

    auto* buttons = new QHBoxLayout();
    auto* pb_ok = qav_button(this, QStringLiteral("OK"), "pb_ok");
    pb_ok->setToolTip(QStringLiteral("Adatok jóváhagyása, rögzítés az átmeneti tárolóba"));
    QPushButton* pb_esc = qav_close_button(this, QStringLiteral("Ablak bezárása mentés nélkül."));
    buttons->addStretch(1);
    buttons->addWidget(pb_ok);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_ok, &QPushButton::clicked, this, [this] { ok(); });
    connect(pb_esc, &QPushButton::clicked, this, &qav_teltarcimdef_dialog::reject);
    show_record();
    resize(std::max(sizeHint().width(), 600), sizeHint().height());
}

// Carries the record into the boxes. The blockers keep the street and the check box from writing
// back into the record being read. setText() also clears the modified flag of the coordinate
// boxes, so ok() treats only later typing as unread input.
void qav_teltarcimdef_dialog::show_record()
{
    const qav_teltar_row& r = logic_.rec;
    tb_irszam_->setText(r.irszam);
    tb_varos_->setText(r.varos);
    {
        QSignalBlocker block(tb_uhsz_);
        tb_uhsz_->setText(r.tar.uhsz);
    }
    {
        QSignalBlocker block(chk_felvetel_);
        chk_felvetel_->setChecked(r.felvetel);
    }
    for (int i = 0; i < 4; ++i)
        koord_[i]->setText(logic_.koord_box(qav_koord_field(i)));
    show_koordtip();
    frm_koord_->setVisible(!r.tar.uhsz.trimmed().isEmpty());
    tb_irszam_->setFocus();
}

void qav_teltarcimdef_dialog::show_koordtip()
{
    qav_show_koordtip(koord_block_, logic_.rec.tar.koordtip);
}

// Asks for a postcode starting from the current one; `by_settlement` is true when the settlement's
// label or box was used. A pick that the logic does not take changes neither box nor focus.
void qav_teltarcimdef_dialog::pick_irszam(bool by_settlement)
{
    if (!logic_.take_irszam(qav_irszam_pick(logic_.rec.id_irszam, by_settlement, this)))
        return;
    tb_irszam_->setText(logic_.rec.irszam);
    tb_varos_->setText(logic_.rec.varos);
    tb_uhsz_->setFocus();
}

// Returns true only when the dialog closes. The modified flag finds coordinates whose box never
// lost the focus, as when OK is triggered from the keyboard.
bool qav_teltarcimdef_dialog::ok()
{
    // What was typed into a box not yet left is judged as if it were left.
    for (int i = 0; i < 4; ++i)
        if (koord_[i]->isModified()) {
            koord_[i]->setModified(false);
            koord_[i]->setText(logic_.koord_left(qav_koord_field(i), koord_[i]->text()));
        }
    const auto answer = logic_.ok();
    if (answer.close) {
        accept();
        return true;
    }
    // Must come before the switch: show_record() moves the focus to the postcode, and the place
    // named in the answer has to win over that.
    if (answer.continued)
        show_record();
    switch (answer.to) {
    case qav_teltarcimdef::focus::irszam: tb_irszam_->setFocus(); break;
    case qav_teltarcimdef::focus::street: tb_uhsz_->setFocus(); break;
    // The answer names only the first box of each coordinate pair: box 0 for the first pair, box 2
    // for the second.
    case qav_teltarcimdef::focus::eov_x: koord_[0]->setFocus(); break;
    case qav_teltarcimdef::focus::wgs_lati: koord_[2]->setFocus(); break;
    case qav_teltarcimdef::focus::none: break;
    }
    return false;
}

// Leaving is up to the logic; when may_close() says no, the dialog stays open with its record.
void qav_teltarcimdef_dialog::reject()
{
    if (logic_.may_close())
        QDialog::reject();
}

bool qav_teltarcimdef_dialog::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == lb_irszam_ || watched == lb_varos_) && qav_left_click(event))
        pick_irszam(watched == lb_varos_);
    // Unlike a label click, a picker event on a read-only box is consumed, so the box does not
    // handle it a second time.
    if ((watched == tb_irszam_ || watched == tb_varos_) && qav_picker_event(event)) {
        pick_irszam(watched == tb_varos_);
        return true;
    }
    if (event->type() == QEvent::FocusOut && !leaving_) {
        // A message may take the focus; the box must not be left a second time meanwhile.
        leaving_ = true;
        // uhsz_left() judges the street as typed, and its answer decides whether coordinates can
        // be entered: they belong to a street address.
        if (watched == tb_uhsz_)
            frm_koord_->setVisible(logic_.uhsz_left(tb_uhsz_->text()));
        for (int i = 0; i < 4; ++i)
            if (watched == koord_[i]) {
                koord_[i]->setModified(false);
                // koord_left() gets the typed text and returns what the box is to show, so the box
                // can end up with a different text from the one typed.
                koord_[i]->setText(logic_.koord_left(qav_koord_field(i), koord_[i]->text()));
            }
        leaving_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

// --- the weekly window dialog

qav_timedef_mobilposta_dialog::qav_timedef_mobilposta_dialog(qav_mobilposta_edit& editor, bool stay, int recordid, QWidget* parent)
    : QDialog(parent), logic_(&editor.teltar, &editor.telido, &editor.tarido)
{
    setObjectName(QStringLiteral("qav_timedef_mobilposta"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Település/Tartózkodás időszak megadása"));
    // `stay` picks the mode and the list together: true gives NewTar with tmp_tarido, false gives
    // NewTel with tmp_telido. The two must match, or a window would land in the wrong panel's
    // list.
    kileptetes_ = !logic_.open({stay ? QStringLiteral("NewTar") : QStringLiteral("NewTel"), recordid,
                                stay ? QStringLiteral("tmp_tarido") : QStringLiteral("tmp_telido")});
    if (kileptetes_)
        return;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout();
    top->addWidget(new QLabel(QStringLiteral("Település:"), this), 0, 0);
    QLineEdit* tb_varos = line(this, "tb_varos", 50, true);
    tb_varos->setText(logic_.varos());
    top->addWidget(tb_varos, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Jelleg:"), this), 1, 0);
    QLineEdit* tb_jelleg = line(this, "tb_jelleg", 20, true);
    tb_jelleg->setText(logic_.jelleg());
    top->addWidget(tb_jelleg, 1, 1);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout();
    middle->addWidget(qav_weekday_group(this, cb_nap_));
    auto* limits = new QGroupBox(QStringLiteral("  Időszak határértékei  "), this);
    auto* grid = new QGridLayout(limits);
    const qav_timedef_times& t = logic_.times;
    // The order start hour, start minute, end hour, end minute is relied on by adjust() and by the
    // fields array below.
    spins_[0] = new qav_two_digit_spin("tb_start_oo", 23, t.start_oo, limits);
    spins_[1] = new qav_two_digit_spin("tb_start_pp", 59, t.start_pp, limits);
    // The end hour goes up to 24 while the start hour stops at 23, so a window may last until
    // 24:00.
    spins_[2] = new qav_two_digit_spin("tb_stop_oo", 24, t.stop_oo, limits);
    spins_[3] = new qav_two_digit_spin("tb_stop_pp", 59, t.stop_pp, limits);
    grid->addWidget(new QLabel(QStringLiteral("óra"), limits), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("perc"), limits), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral(" Kezdete "), limits), 1, 0);
    grid->addWidget(spins_[0], 1, 1);
    grid->addWidget(spins_[1], 1, 2);
    grid->addWidget(new QLabel(QStringLiteral(" Befejezése "), limits), 2, 0);
    grid->addWidget(spins_[2], 2, 1);
    grid->addWidget(spins_[3], 2, 2);
    grid->setRowStretch(3, 1);
    middle->addWidget(limits);
    layout->addLayout(middle);
    const qav_time_field fields[4] = {qav_time_field::start_oo, qav_time_field::start_pp, qav_time_field::stop_oo,
                                      qav_time_field::stop_pp};
    // Connected after the boxes got their first values, so opening the dialog adjusts nothing.
    // Each handler keeps its own copy of the field, since the loop variable and the array are gone
    // when it runs.
    for (int i = 0; i < 4; ++i)
        connect(spins_[i], &QSpinBox::valueChanged, this, [this, f = fields[i]] { adjust(f); });

    auto* buttons = new QHBoxLayout();
    auto* pb_ok = qav_button(this, QStringLiteral("Beállítás"), "pb_ok");
    QPushButton* pb_esc = qav_close_button(this, QStringLiteral("Kilépés"));
    buttons->addStretch(1);
    buttons->addWidget(pb_ok);
    buttons->addWidget(pb_esc);
    layout->addLayout(buttons);
    connect(pb_ok, &QPushButton::clicked, this, [this] { beallitas(); });
    connect(pb_esc, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
}

// Reads the four boxes into the logic's times, lets it correct them with regard to the field just
// changed, and writes the result back.
void qav_timedef_mobilposta_dialog::adjust(qav_time_field changed)
{
    // Each setValue() below can signal a change and call this again. Without the guard, the nested
    // call after the first box would read the other three with their old values and overwrite the
    // corrected times.
    if (adjusting_)
        return;
    adjusting_ = true;
    qav_timedef_times& t = logic_.times;
    t.start_oo = spins_[0]->value();
    t.start_pp = spins_[1]->value();
    t.stop_oo = spins_[2]->value();
    t.stop_pp = spins_[3]->value();
    logic_.adjust(changed);
    spins_[0]->setValue(t.start_oo);
    spins_[1]->setValue(t.start_pp);
    spins_[2]->setValue(t.stop_oo);
    spins_[3]->setValue(t.stop_pp);
    spins_[3]->setEnabled(t.stop_pp_enabled);
    adjusting_ = false;
}

// Hands the ticked days to the logic, which works with the times adjust() has kept current. On a
// refusal the dialog stays open with its entries.
bool qav_timedef_mobilposta_dialog::beallitas()
{
    if (!logic_.beallitas(qav_ticked_days(cb_nap_)))
        return false;
    accept();
    return true;
}

// Makes the editor callable by name through the form registry; this has to run before the first
// call for that name.
void register_mobilposta_forms()
{
    shell::form_registry::instance().add_call(QStringLiteral("qav_hal_mobilposta_edit"), [](QWidget* parent, const QVariantList& args) {
        qav_mobilposta_edit_window w(args, parent);
        // A window that could not start is not run, and the caller gets 0.
        if (w.kileptetes())
            return QVariant(0);
        w.exec();
        // Read after exec(), when done() has already closed the editor, so win_return() must not
        // depend on it being open. The value is packed before the window on the stack is
        // destroyed.
        return QVariant(w.win_return());
    });
}

}  // namespace qaltin::postal
