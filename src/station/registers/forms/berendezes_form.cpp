/*
 * Shows one equipment record on two tabbed pages, with a default antenna box and a grid of filter
 * curve points, and passes the user's actions to berendezes_register. Data goes round in a fixed
 * order: binder_.store copies the controls into logic_->oberendezes, a register method changes the
 * record, and refresh() or binder_.load copies it back. An action that reloads without storing
 * first would lose the text typed since the last store. The antenna box is display only and is
 * changed through its label. shown_ holds the direction whose curve the grid shows, and new points
 * go to that same direction.
 */
#include "station/registers/forms/berendezes_form.h"

#include "platform/ui/field_delegate.h"

#include "station/registers/forms/pattern_curve_editor.h"

#include "station/reports/datasheet_print.h"

#include "platform/message.h"
#include "platform/ui/window_teardown.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qaltin::station {

namespace {

// Serves both as the window title and as the base text that start_call gets together with the
// modification suffix.
const QString caption_base = QStringLiteral("Berendezés adatok szerkesztése");

// A function-local static is built on first use, so another file may install the call during its
// own static initialisation without depending on link order. It starts as an empty std::function,
// which antenna_menu() tests as false.
antenna_register_call& antenna_call()
{
    static antenna_register_call call;
    return call;
}

using kind = field_kind;

// The order matters: the code rows of technical_rows carry 0 to 4 in their fifth column, in step
// with these five entries. For example frsav has 2, which is EqFreqBand counted from zero, and
// atvsebesseg_va has 4, the last one. A new list belongs at the end, otherwise the numbers in the
// rows must move too.
const QStringList code_lists{QStringLiteral("EqpEquipType"), QStringLiteral("EqpEqPurpose"),
                             QStringLiteral("EqFreqBand"), QStringLiteral("BerModTipusa"),
                             QStringLiteral("AtvSebesseg_VA")};

// The page "Műszaki adatok" in order.
const field_row technical_rows[] = {
    {"nev", "Név: ", kind::text, 30, 0, "", ""},
    {"gyarto", "Gyártó: ", kind::text, 50, 0, "", ""},
    {"azonosito", "Azonosító: ", kind::text, 30, 0, "", ""},
    {"modellnev", "Modellnév: ", kind::text, 30, 0, "", ""},
    {"radregokiratszam", "Rád.reg.okiratszám: ", kind::text, 31, 0, "", ""},
    {"typeofphysical", "Fizikai jellege: ", kind::code, 0, 0, "Berendezés fizikai jellege", ""},
    {"rendeltetes", "Ber. rendeltetése: ", kind::code, 0, 1, "Berendezés használat általános célja, rendeltetése.", ""},
    {"frsav", "Fr.sáv megnevezése: ", kind::code, 0, 2, "Üzemi frekvenciasáv megnevezése", "Üzemi frekvenciasáv megnevezése"},
    {"modtipusa", "Moduláció típusa: ", kind::code, 0, 3, "Moduláció típusának kiválasztása", ""},
    {"multiplexmod", "Multiplexelés módja: ", kind::upper, 4, 0, "", ""},
    {"analog", "Analóg/Digitális:", kind::upper, 1, 0, "A- Analóg ; D- Digitális", "Analóg / Digitális"},
    {"frtartomany_min", "Frek.tartomány min.: ", kind::number, 5, 2, "Berendezés hangolási tartomány alsó határértéke [MHz]",
     "Alsó sávhatár [MHz]"},
    {"frtartomany_max", "max.:", kind::number, 5, 2, "Berendezés hangolási tartomány felső határértéke [MHz]",
     "Felső sávhatár [MHz]"},
    {"txsavszkhz", "Tx sávsz., csat.osztás: ", kind::number, 8, 2, "Adási sávszélesség, csatorna osztás  [kHz]", "[kHz]"},
    {"txadasmod", "Adásmód,sávszélesség: ", kind::upper, 9, 0,
     "Adásmód sávszélesség a Rádiószabályzat jelölése szerint  /pl.8K50F3EJN , 3M50F7WDT/", "Adásmód, sávszélesség"},
    {"txteljtipus", "Tx teljesítmény típusa: ", kind::upper, 1, 0, "Teljesítmény típus ITU kódja  /X, Y, vagy Z/",
     "ITU értékek: X, Y, Z"},
    {"txfolyvivo", "Tx folyamatos vivő", kind::check, 0, 0, "", ""},
    {"kffrekvenciakhz", "Tx középfrekvencia: ", kind::number, 10, -1, "Adó oldali középfrekvencia [kHz]", "KF frekvencia [kHz]"},
    {"frekloketkhz", "Max. frekvencia löket: ", kind::number, 7, 2, "Frekvencia löket [kHz]", "Frekvencia löket [kHz]"},
    {"atvsebesseg", "Átviteli sebesség: ", kind::text, 6, 0, "Átviteli sebesség, kapacitás [Mbit/s]  /pl.: 2x34, 2x8/",
     "Átviteli sebesség [Mbit/s]"},
    {"atvsebesseg_va", "Átv. kapacitás kódja: ", kind::code, 0, 4, "Átviteli kapacitás kódja a nemzetközi egyezmények szerint",
     "Átviteli kapacitás kódja a nemzetközi egyezmények szerint"},
    {"pado_max", "Padó max.: ", kind::number, 3, 1,
     "Berendezés lehetséges legnagyobb adóteljesítménye [dBW]. Ha csak vevő, írj ide -99.9", "Legnagyobb Padó [dBW]", "dBW"},
    {"pado_default", "Padó default: ", kind::number, 3, 1,
     "Berendezés általában alkalmazott adóteljesítménye [dBW]. Ha csak vevő, írj ide -99.9", "Alapértelmezett Padó [dBW]", "dBW"},
    {"rxsavszkhz", "Rx sávszélesség: ", kind::number, 8, 2, "Vételi sávszélesség [kHz]", "[kHz]"},
    {"rxvedelem", "Rx védelem: ", kind::number, 2, 1, "Rx azonos csatornás védelem értéke [dB]", "[dB]", "dB"},
    {"rxzajtenyezo", "Rx zajtényező: ", kind::number, 3, 2, "Rx zajtényező [dB]", "[dB]", "dB"},
    {"reclev_ber106", "Rx level BER=10-6: ", kind::number, 4, 1, "BER=10-6 -hoz tartozó vételi érzékenység [dBW]",
     "Érzékenység BER=10-6-nál", "dBW"},
    {"reclev_ber103", "Rx level BER=10-3: ", kind::number, 4, 1, "BER=10-3 -hoz tartozó vételi érzékenység [dBW]",
     "Érzékenység BER=10-3-nál", "dBW"},
    {"reclev_min", "Rx level minimum: ", kind::number, 4, 1, "C/I -hez tartozó vételi érzékenység [dBW]",
     "Érzékenység min. C/I-nél", "dBW"},
    {"megjegyzes", "Megjegyzés: ", kind::memo, 0, 0, "Berendezéshez kapcsolódó tetszőleges megjegyzés", ""},
};

}  // namespace

// Replaces the one call shared by the equipment windows of the process. antenna_menu() looks at it
// afresh each time it opens, so a window that is already on screen notices the change, and
// installing an empty function disables the two entries again.
void set_antenna_register_call(antenna_register_call call)
{
    antenna_call() = std::move(call);
}

// The order of the steps is fixed: the register must exist before its record is bound and before
// build() reads logic_, and the controls must exist before refresh() fills them.
qev_berendezes::qev_berendezes(QWidget* parent, const QVariant& mode, const QVariant& id)
    : register_window(parent, QStringLiteral("qev_berendezes"), QStringLiteral("bk_"))
{
    setWindowTitle(caption_base);
    logic_ = std::make_unique<berendezes_register>(session_);
    // The address of a member of *logic_ is handed over here, so the register object must stay the
    // same one for the life of the window.
    bind_record(&logic_->oberendezes);
    open_registry(*logic_, mode, QStringLiteral("NEWBER"), QStringLiteral("MODBER"));
    build();
    // With kileptetes_ set, the window is built but no record is started and nothing is loaded
    // into the controls.
    if (kileptetes_)
        return;
    start_call(caption_base, QStringLiteral("   Adat módosítás!!!"), id);
    refresh();
}

// Both calls stand in the destructor body because logic_ and the binders are still alive there.
// QWidget deletes the remaining child widgets later, when the members of this class are already
// gone.
qev_berendezes::~qev_berendezes()
{
    ui::detach_children(this);
    database_close();
}

// Adds the bars above the tab widget and wires the buttons that have a second meaning on the right
// mouse button.
void qev_berendezes::build()
{
    auto* root = new QVBoxLayout(this);
    add_bars(root, {QStringLiteral("Adatlap nyomtatás/előnézet"),
                    QStringLiteral("Aktuális berendezésről adtlap.   Bal gomb- Nyomtatás ,  Jobb- Adatlap előnézeti kép"),
                    {QStringLiteral("Beállított index szerint 10-et visszalép"),
                     QStringLiteral("Beállított index szerint előzre lép"),
                     QStringLiteral("Beállított index szerint keresési lista"),
                     QStringLiteral("Beállított index szerint a következőre lép"),
                     QStringLiteral("Beállított index szerint 10-et előre lép")}});
    // The flag is the copy argument: a left click starts an empty sheet, a right click starts one
    // from the record on screen.
    connect(bars_.uj, &QToolButton::clicked, this, [this] { uj_adatlap(false); });
    connect(bars_.uj, &action_button::right_clicked, this, [this] { uj_adatlap(true); });
    // Here the flag is the preview argument, so the left button prints and the right one opens the
    // preview, as the tooltip tells the user.
    connect(bars_.nyomtat, &QToolButton::clicked, this, [this] { nyomtatas(false); });
    connect(bars_.nyomtat, &action_button::right_clicked, this, [this] { nyomtatas(true); });

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pf_lapok"));
    pages->addTab(build_technical_page(), QStringLiteral("Műszaki adatok"));
    pages->addTab(build_filter_page(), QStringLiteral("Szűrő adatok"));
    watch_pages(pages);
    root->addWidget(pages);
}

// Puts Típus and Ber.id in by hand, then turns technical_rows into controls in table order, and
// last adds the antenna box as a third column. A new plain field normally needs just a row in the
// table.
QWidget* qev_berendezes::build_technical_page()
{
    auto* page = new QWidget(this);
    auto* cols = new QHBoxLayout(page);
    // Two columns of fields, so that the page fits a 1366×768 screen: the transmit data
    // from the continuous-carrier tick on go to the second.
    auto* form = new QFormLayout;
    auto* second = new QFormLayout;
    cols->addLayout(form);
    cols->addLayout(second);

    auto* tipus_label = new clickable_label(QStringLiteral("Típus: "), page);
    tipus_label->setObjectName(QStringLiteral("lbl_tipus"));
    auto* tipus = new QLineEdit(page);
    tipus->setObjectName(QStringLiteral("tipus"));
    tipus->setMaxLength(30);
    binder_.text(QStringLiteral("tipus"), tipus);
    // The caption doubles as the search button: a click looks up equipment by the text now in the
    // type box.
    connect(tipus_label, &clickable_label::clicked, this, &qev_berendezes::search_by_type);
    form->addRow(tipus_label, tipus);
    auto* berid = new QLineEdit(page);
    berid->setObjectName(QStringLiteral("berid"));
    // The key is shown through read_only, so the user can see it but not type over it.
    binder_.read_only(QStringLiteral("berid"), berid);
    form->addRow(QStringLiteral("Ber.id: "), berid);

    // Rows go to the layout that into points at. The first 16 rows of the table join Típus and
    // Ber.id in the first column; txfolyvivo moves the pointer, and it and the 13 rows after it
    // land in the second. Reordering the table therefore changes the split.
    QFormLayout* into = form;
    for (const field_row& r : technical_rows) {
        const QString field = QString::fromLatin1(r.field);
        if (field == QStringLiteral("txfolyvivo"))
            into = second;
        // The returned widget's real class depends on r.k, and the static casts below are not
        // checked at run time. They hold as long as number rows yield a number_edit and text,
        // upper and number rows yield a QLineEdit.
        QWidget* w = add_field_row(into, page, binder_, &logic_->oberendezes, r, code_lists,
                                   &session_.def(QStringLiteral("berendezes")));
        if (r.k == kind::number) {
            auto* e = static_cast<number_edit*>(w);
            // The prefix picks the value a right click enters: reclev_min gets -999.9, while
            // pado_max gets -99.9, the figure its tooltip asks for when the equipment is a
            // receiver only. Other number fields get no such value.
            if (field.startsWith(QStringLiteral("reclev_")))
                e->set_right_click_value(-999.9);
            else if (field.startsWith(QStringLiteral("pado_")))
                e->set_right_click_value(-99.9);
        }
        // Text and number boxes run their field's rules when left.
        if (r.k == kind::text || r.k == kind::upper || r.k == kind::number)
            connect(static_cast<QLineEdit*>(w), &QLineEdit::editingFinished, this,
                    [this, field] { field_rule([this, field] { field_left(field); }); });
    }

    auto* box = new QGroupBox(QStringLiteral(" Alapértelmezett antenna "), page);
    auto* af = new QFormLayout(box);
    auto* name_label = new clickable_label(QStringLiteral("Név: "), box);
    name_label->setObjectName(QStringLiteral("lbl_antnev"));
    // Typed text is stored before the list opens, because the refresh() at the end reloads the
    // controls from the record and runs even when nothing was chosen.
    connect(name_label, &clickable_label::clicked, this, [this] {
        binder_.store(logic_->oberendezes);
        pick_request req = session_.pick_in(QStringLiteral("antenna"), QStringLiteral("antid"), QStringLiteral("nev"));
        // Name and type are joined without a separator, in the same order as the two shown
        // columns: name "AB" with type "12" searches for "AB12".
        req.search = logic_->oberantenna.value(QStringLiteral("nev")).toString()
                     + logic_->oberantenna.value(QStringLiteral("tipus")).toString();
        req.shown = {QStringLiteral("nev"), QStringLiteral("tipus")};
        // Only a key above zero changes the antenna; otherwise the present one stays.
        const qint64 chosen = pick_row(generic_pick_list(), req);
        if (chosen > 0)
            logic_->set_antenna(chosen);
        refresh();
    });
    connect(name_label, &clickable_label::right_clicked, this, &qev_berendezes::antenna_menu);
    const std::pair<const char*, const char*> antenna_fields[] = {
        {"nev", "Típus: "}, {"tipus", "Típus: "},          {"varians", "Variáns: "}, {"gyarto", "Gyártó: "},
        {"iranyitott", "Irányított: "}, {"polar", "Polarizáció: "}, {"nyereseg", "Nyereség: "}, {"antid", ""}};
    // These controls belong to antenna_binder_, which refresh() loads from oberantenna. No method
    // here stores them back, so they can't alter the antenna's own record.
    for (const auto& [name, caption] : antenna_fields) {
        auto* e = new QLineEdit(box);
        // The prefix keeps the names apart from the equipment's own controls: the antenna type is
        // "ant_tipus", while the type box of the equipment is "tipus".
        e->setObjectName(QStringLiteral("ant_") + QString::fromLatin1(name));
        antenna_binder_.read_only(QString::fromLatin1(name), e);
        // The name row takes the clickable label made above, which carries the pick list on the
        // left button and the menu on the right one.
        if (QLatin1String(name) == QLatin1String("nev"))
            af->addRow(name_label, e);
        else
            af->addRow(QString::fromUtf8(caption), e);
        // The tick is added straight after the gain row because it tells what that gain is
        // relative to. It is disabled, so it only displays rel_dbd.
        if (QLatin1String(name) == QLatin1String("nyereseg")) {
            auto* dipol = new QCheckBox(QStringLiteral("Dipolhoz képest"), box);
            dipol->setObjectName(QStringLiteral("ant_rel_dbd"));
            dipol->setEnabled(false);
            antenna_binder_.check(QStringLiteral("rel_dbd"), dipol);
            af->addRow(dipol);
        }
    }
    cols->addWidget(box, 0, Qt::AlignTop);
    return page;
}

// Makes one row per direction, with the filter id, its menu label and the button that shows its
// curve, and below them the curve editor shared by both directions.
QWidget* qev_berendezes::build_filter_page()
{
    auto* page = new QWidget(this);
    auto* vl = new QVBoxLayout(page);
    auto* ids = new QFormLayout;
    for (curve_dir d : {curve_dir::tx, curve_dir::rx}) {
        const bool tx = d == curve_dir::tx;
        const QString field = tx ? QStringLiteral("szuroid_tx") : QStringLiteral("szuroid_rx");
        auto* label = new clickable_label(tx ? QStringLiteral("Szűrő id Tx: ") : QStringLiteral("Szűrő id Rx: "), page);
        label->setObjectName(QStringLiteral("lbl_") + field);
        // The handlers capture d by value, since the loop variable is gone by the time the user
        // clicks.
        connect(label, &clickable_label::right_clicked, this, [this, d] { curve_menu(d); });
        auto* e = new QLineEdit(page);
        e->setObjectName(field);
        binder_.read_only(field, e);
        auto* rb = new QRadioButton(QStringLiteral("---->"), page);
        rb->setObjectName(tx ? QStringLiteral("rb_tx") : QStringLiteral("rb_rx"));
        (tx ? rb_tx_ : rb_rx_) = rb;
        // clicked comes from the user's action and not from setChecked(), so show_direction() can
        // tick the button itself without being called again.
        connect(rb, &QRadioButton::clicked, this, [this, d] { show_direction(d); });
        auto* row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(rb);
        ids->addRow(label, row);
    }
    // Matches the initial value of shown_, which is tx; the two must agree, or the first grid
    // would belong to the other button.
    rb_tx_->setChecked(true);
    vl->addLayout(ids);

    curve_editor_setup setup;
    setup.grid_name = QStringLiteral("grd_szuro");
    setup.headers = {QStringLiteral("Frek. eltérés\n[Hz]"), QStringLiteral("Csillapítás\n[dB]"), QStringLiteral("Szűrő Id")};
    // The row header is the delete mark of a point.
    setup.delete_marks = true;
    setup.value = {QStringLiteral("tb_deltahz"), QStringLiteral("Fr.eltérés: "), 10, -1,
                   QStringLiteral("Relatív frekvencia eltérés direkt megadása [Hz]"), QStringLiteral("Frekvencia eltérés [Hz]")};
    setup.attenuation = {QStringLiteral("tb_csill"), QStringLiteral("Csill.: "), 3, 1,
                         QStringLiteral("Adott reletív frekvenciához tartozó csillapítás [dB]"),
                         QStringLiteral("Csillapítás [dB]")};
    setup.symmetric_text = QStringLiteral("Szimmetrikus a középfrekire");
    // The field names stand in the order of the headers, so deltahz describes the first column and
    // csill the second. A change to one list needs the same change to the other.
    setup.fields = ui::column_fields(&logic_->session().def(QStringLiteral("berszurokar")),
                                     {QStringLiteral("deltahz"), QStringLiteral("csill"), QString()});
    curves_ = new pattern_curve_editor(setup, page);
    // The editor reports the point's row key and not its place in the grid, so the mark reaches
    // the right point whatever the order of the rows. Just the grid is refilled, which leaves text
    // typed elsewhere untouched.
    connect(curves_, &pattern_curve_editor::delete_marked, this, [this](qint64 rid) {
        logic_->curves().mark_point(rid);
        fill_grid();
    });
    // The editor's second argument is dropped, because grid_edited() takes both values of the
    // point together.
    connect(curves_, &pattern_curve_editor::point_edited, this,
            [this](qint64 rid, int, const QString& value, const QString& attenuation) { grid_edited(rid, value, attenuation); });
    connect(curves_, &pattern_curve_editor::set_clicked, this, &qev_berendezes::beallitas);
    vl->addWidget(curves_);
    return page;
}

// Overwrites the controls with the register's state: equipment, antenna and curve points. Callers
// that must keep typed text store it first.
void qev_berendezes::refresh()
{
    binder_.load(logic_->oberendezes);
    antenna_binder_.load(logic_->oberantenna);
    fill_grid();
}

// Makes d the current direction, brings the buttons into line with it and refills the grid. It can
// be called from code as well as from a click, hence the setChecked().
void qev_berendezes::show_direction(curve_dir d)
{
    shown_ = d;
    (d == curve_dir::tx ? rb_tx_ : rb_rx_)->setChecked(true);
    const QColor grey(192, 192, 192);
    const QColor own = QColor::fromRgb(QRgb(curve_colour(d)));
    // The direction shown gets its own curve colour and the other one grey; name() turns the
    // colour into style sheet text, so grey 192, 192, 192 becomes "#c0c0c0".
    rb_tx_->setStyleSheet(QStringLiteral("background-color: %1").arg((d == curve_dir::tx ? own : grey).name()));
    rb_rx_->setStyleSheet(QStringLiteral("background-color: %1").arg((d == curve_dir::rx ? own : grey).name()));
    fill_grid();
}

// Rebuilds the whole grid from the register for the filter id of the shown direction. Nothing is
// kept from the old rows, which is why it also serves to undo a refused cell edit.
void qev_berendezes::fill_grid()
{
    QList<curve_row> rows;
    const auto points = logic_->curves().points(logic_->ids().of(shown_));
    // The grid stays empty, and says why.
    if (!points)
        ui::message(points.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    // After a failed read the loop runs over an empty list, so show_rows() still gets called and
    // clears the previous curve. Attenuation is written with two decimals, so 3.5 appears as
    // "3.50".
    for (const curve_point& p : points ? *points : QList<curve_point>())
        rows.append({p.rid, QString::number(p.deltahz), QString::number(p.csill, 'f', 2), QString::number(p.szuroid),
                     QColor::fromRgb(QRgb(p.rgbhatter)), p.marked});
    curves_->show_rows(rows);
}

// Takes both cells of an edited point as text. If either is not a number the register is not
// called at all, and the empty failure text makes the message a single line; a refusal by the
// register adds its reason on a second line.
void qev_berendezes::grid_edited(qint64 rid, const QString& value, const QString& attenuation)
{
    bool ok_off = false, ok_att = false;
    // The offset must be a whole number: "12500" is read, while "12.5" fails and brings up the
    // message.
    const qint64 off = value.trimmed().toLongLong(&ok_off);
    const double att = QString(attenuation.trimmed()).replace(u',', u'.').toDouble(&ok_att);
    const outcome edited = ok_off && ok_att ? logic_->curves().edit_point(rid, off, att) : outcome::failure(QString());
    if (!edited)
        ui::message(QStringLiteral("Hibás frekvencia eltérés vagy csillapítás érték!")
                        + (edited.error().isEmpty() ? QString() : QStringLiteral("\r\n") + edited.error()),
                    ui::msg_warning, QStringLiteral("Figyelem"));
    // Runs after success and failure alike, so the grid again shows the stored points and a
    // rejected text disappears.
    fill_grid();
}

// Hands the two boxes and the symmetry tick to the register as a point of the shown direction. The
// equipment record is stored first because refresh() reloads every bound control.
void qev_berendezes::beallitas()
{
    binder_.store(logic_->oberendezes);
    // Offsets are whole hertz.
    logic_->set_point(shown_, qRound64(curves_->value_box()->value()), curves_->attenuation_box()->value(),
                      curves_->symmetric());
    refresh();
    // Returns to the offset box, so that a series of points can be typed one after another.
    curves_->value_box()->setFocus();
}

// Offers the filter actions for direction d, which may differ from the one the grid shows at the
// moment.
void qev_berendezes::curve_menu(curve_dir d)
{
    binder_.store(logic_->oberendezes);
    QMenu menu(this);
    QAction* share = menu.addAction(QStringLiteral("Új szűrő hozzárendelése"));
    QAction* copy = menu.addAction(QStringLiteral("Új szűrő importálás"));
    QAction* detach = menu.addAction(d == curve_dir::tx ? QStringLiteral("Jelenlegi Tx szűrő karakterisztika törlése")
                                                        : QStringLiteral("Jelenlegi Rx szűrő karakterisztika törlése"));
    QAction* chosen = menu.exec(QCursor::pos());
    // Both entries go to take_over(); its flag is true for assigning a filter and false for
    // importing one.
    if (chosen == share || chosen == copy)
        logic_->take_over(d, chosen == share);
    else if (chosen == detach)
        logic_->detach(d);
    else
        return;
    // Dismissing the menu gives a null action and has already returned above. refresh() shows the
    // changed ids, and show_direction() then turns the grid to the curve that was just changed.
    refresh();
    show_direction(d);
}

void qev_berendezes::antenna_menu()
{
    binder_.store(logic_->oberendezes);
    QMenu menu(this);
    QAction* list = menu.addAction(QStringLiteral("Antenna kiválasztása listából"));
    QAction* add = menu.addAction(QStringLiteral("Új antenna rögzítése"));
    QAction* view = menu.addAction(QStringLiteral("Antenna adat megtekintése"));
    QAction* cut = menu.addAction(QStringLiteral("Antenna kapcsolat bontása"));
    // Read after the store; with no antenna the value converts to 0, which keeps the view entry
    // disabled.
    const qint64 antid = logic_->oberendezes.value(QStringLiteral("antid")).toLongLong();
    // Without an installed call the new and view entries stay grey, so the call further down is
    // never made on an empty std::function, which would throw.
    add->setEnabled(bool(antenna_call()));
    view->setEnabled(bool(antenna_call()) && antid >= 1);
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == list) {
        // Emits the label's own signal, so the pick list code in build_technical_page() runs just
        // as for a click. The lookup goes by object name, and both places must use the same one.
        findChild<clickable_label*>(QStringLiteral("lbl_antnev"))->clicked();
    } else if (chosen == add || chosen == view) {
        // The same call serves both modes. An answer of 0 means that nothing was saved, and the
        // equipment then keeps its present antenna.
        const qint64 got = antenna_call()(this, chosen == add ? QStringLiteral("NEWANT") : QStringLiteral("MODANT"), antid);
        if (got > 0)
            logic_->set_antenna(got);
    } else if (chosen == cut) {
        // Key 0 stands for no antenna.
        logic_->set_antenna(0);
    }
    refresh();
    focus_control(QStringLiteral("tipus"));
}

// Called when a text or number box is left. It always stores, but reloads only after a rule has
// run: txsavszkhz and the sensitivity fields have one, the others return early and spare the
// reload.
void qev_berendezes::field_left(const QString& field)
{
    binder_.store(logic_->oberendezes);
    if (field == QStringLiteral("txsavszkhz"))
        logic_->txsavsz_left();
    else if (sensitivity_fields.contains(field))
        logic_->sensitivity_left(field);
    else
        return;
    binder_.load(logic_->oberendezes);
}

// Stores first so that the search starts from the type as typed, not from the one last loaded.
void qev_berendezes::search_by_type()
{
    binder_.store(logic_->oberendezes);
    pick_request req = session_.pick_in(QStringLiteral("berendezes"), QStringLiteral("berid"), QStringLiteral("tipus"));
    req.search = logic_->oberendezes.value(QStringLiteral("tipus")).toString();
    req.shown = {QStringLiteral("tipus")};
    read_picked(generic_pick_list(), req);
}

// Saves the record on screen. A refused save names the field to correct through focus, shows the
// record as the register left it, and returns without after_save().
void qev_berendezes::adatmentes()
{
    binder_.store(logic_->oberendezes);
    QString focus;
    if (!logic_->save(worker_, &focus)) {
        focus_control(focus);
        refresh();
        return;
    }
    after_save();
}

// Hands over the key and not the record, and does so only if datasheet_ready() agrees.
void qev_berendezes::nyomtatas(bool preview)
{
    if (datasheet_ready(QStringLiteral("berendezés")))
        print_equipment_datasheet(logic_->key(), preview);
}

// Begins a new sheet, empty or as a copy. A copy asks nothing, because the typed text goes on into
// the new record; an empty sheet may be refused at the question, and then nothing has changed yet.
void qev_berendezes::uj_adatlap(bool copy)
{
    // The copy takes what the sheet shows; a new empty sheet drops it after the question.
    if (!copy && !may_discard())
        return;
    binder_.store(logic_->oberendezes);
    if (copy)
        logic_->copy_record();
    else
        logic_->new_record();
    show_fresh();
    focus_control(QStringLiteral("tipus"));
}

// The window lives on the stack, so it closes its database and is destroyed before the caller
// receives the key.
qint64 qev_berendezes_modal(QWidget* parent, const QString& mode, qint64 berid)
{
    qev_berendezes form(parent, mode, berid);
    return run_modal(form);
}

// Builds on the same table as the page, so a caption changed there changes in the pick lists too.
// The type box is made by hand outside the table and has to be added separately.
QHash<QString, QString> berendezes_field_captions()
{
    QHash<QString, QString> captions = field_captions_of({technical_rows});
    captions.insert(QStringLiteral("tipus"), QStringLiteral("Típus"));  // the type box above the pages
    return captions;
}

}  // namespace qaltin::station
