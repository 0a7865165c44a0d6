/*
 * Builds the antenna register's window and connects its controls to an antenna_register, which
 * holds the record and the pattern work table. Data moves in two directions: store() takes the
 * controls into the record, and refresh() loads the record back and refills the point grid and the
 * open diagrams. Handlers that act on the record therefore store first, let the register do the
 * work, and refresh afterwards. The selected view, 1 to 5, decides which pattern slot the point
 * editor writes to. The tool menu leads to file imports, table editing and the removal of unused
 * antennas.
 */
#include "station/antenna/forms/antenna_form.h"

#include "platform/ui/field_delegate.h"

#include "station/registers/forms/pattern_curve_editor.h"
#include "station/rules/registry_rules.h"

#include "station/reports/datasheet_print.h"

#include "station/antenna/forms/antenna_table_edit.h"
#include "station/antenna/pattern_files.h"
#include "station/antenna/forms/polar_diagram.h"
#include "station/antenna/forms/selcopy_antenna.h"

#include "shell/form_registry.h"
#include "platform/message.h"
#include "platform/ui/form_host.h"

#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/text/text.h"
#include "platform/ui/window_teardown.h"

namespace qaltin::station {

namespace {

const QString caption_base = QStringLiteral("Antenna adatok nyilvántartása");

using kind = field_kind;

// The order here is the order on screen, and build_fields() starts the second column at
// `ehviszony`, so moving a row across that entry also moves it to the other column. The name is
// not listed, because its box is built by hand with a clickable label.
const field_row field_rows[] = {
    {"antid", "Ant.id: ", kind::read_only, 0, 0, "", ""},
    {"tipus", "Típus: ", kind::text, 30, 0, "Névhez tartozó típus megjelölés.  Figyelem: QorRef elnevezést csak a QOR használhatja",
     "Névhez tartozó típusjelzés"},
    {"varians", "Variáns: ", kind::text, 25, 0, "", ""},
    {"gyarto", "Gyártó: ", kind::text, 30, 0, "", ""},
    {"iranyitott", "Irányított: ", kind::upper, 2, 0, "Antenna irányítottság jellege. D vagy ND", "ND- körsugárzó,  D- irányított"},
    {"polar", "Polarizáció: ", kind::upper, 2, 0, "Antenna polarizáció lehetséges értékei: H, V, D, L, M, CL, CR, SL, SR",
     "H-Horizontális , V-Vertikális"},
    {"nysz_hor", "Nyílásszög hor.: ", kind::number, 3, 2, "Irányított antenna 3dB-es nyílásszöge a vízszintes síkban. [fok]",
     "3dB-es nyílásszöge a vízszintes síkban. [fok]"},
    {"nysz_ver", "ver.: ", kind::number, 3, 2, "Antenna 3dB-es nyílásszöge a függőleges síkban. [fok]",
     "3dB-es nyílásszöge a függőleges síkban. [fok]"},
    {"elevacio", "Eleváció: ", kind::number, 6, -1, "Antenna iránykarakterisztika emelkedése alapszerelésben. [fok]", "[fok]"},
    {"nyereseg", "Nyereség: ", kind::number, 3, 2, "Antenna nyereség [dB]  az izotróp vagy a dipol antennához viszonyítva",
     "Nyereség [dB]"},
    {"rel_dbd", "Dipolhoz képest", kind::check, 0, 0, "Bekapcsolt, ha a nyereség a dipol antennához képest van megadva",
     "Nyereség viszonyítási alapja"},
    {"frek_min", "Frek.tartomány: ", kind::number, 5, 5, "Működési tartomány alsó frekvencia határa [MHz]",
     "Alsó frekvencia határ [MHz]"},
    {"frek_max", "-", kind::number, 5, 5, "Működési tartomány felső frekvencia határa [MHz]", "Felső frekvencia határa [MHz]"},
    {"ehviszony", "EH-viszony: ", kind::number, 6, -1, "Előre-Hátra viszony [dB]", "Előre-Hátra viszony [dB]"},
    {"vakod_hor", "Bécsi kód hor.: ", kind::upper, 7, 0, "Vízszintes síkra vonatkozó bécsi kód.", "Vízszintes bécsi kód"},
    {"vakod_ver", "Bécsi kód ver.: ", kind::upper, 7, 0, "Függőleges síkra vonatkozó bécsi kód.", "Függőleges bécsi kód."},
    {"qorantid", "QOR kód: ", kind::read_only, 0, 0, "", ""},
    {"antjellege", "Sugárzó jellege: ", kind::code, 0, 0, "Antenna jellegének megadása", "Ant. jellege"},
    {"siktukor", "Síktükör antenna", kind::check, 0, 0, "Bekapcsolt, ha a síktükör antenna", "Síktükör antenna esetén bekapcsolt"},
    {"megjegyzes", "Megjegyzés: ", kind::memo, 0, 0, "Antennához kapcsolódó megjegyzés", "Megjegyzés"},
};

const field_row broadcast_rows[] = {
    {"azimod_from", "Főirány módosíthatóság: -tól", kind::number, 3, 2, "Főirány módosíthatóságának minimuma a vízszintes síkban.",
     "[fok]"},
    {"azimod_to", "-ig", kind::number, 3, 2, "Főirány módosíthatóságának maximuma a vízszintes síkban.", "[fok]"},
    {"emeletszam", "Ant.rendszer emeleteinek száma:", kind::number, 2, 0, "Antenna rendszer emeleteinek száma", "[db]"},
};

// Red is taken from the lowest byte and blue from the third, the reverse of QColor's own 0xRRGGBB
// order. For example 0x0080FF gives red 255, green 128, blue 0.
QColor platform_colour(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace

qev_antenna::qev_antenna(QWidget* parent, const QVariant& mode, const QVariant& id)
    : register_window(parent, QStringLiteral("qev_antenna"), QStringLiteral("ak_"))
{
    // The register must exist before the next line, which hands out the address of its record; the
    // bound controls and lambdas keep using that object for the window's life.
    logic_ = std::make_unique<antenna_register>(session_);
    bind_record(&logic_->oantenna);
    tick_ = [this](const db::database& list, bool del) { return run_selcopy_antenna(this, list, del); };
    choose_file_ = [this](const ui::file_request& request) { return ui::choose_file(this, request); };
    open_registry(*logic_, mode, QStringLiteral("NEWANT"), QStringLiteral("MODANT"));
    caption_ = caption_base;
    // The database path is added to the caption only outside stepping mode, and before the modal
    // looks below append their own text to caption_.
    if (!kileptetes_)
        caption_ += QStringLiteral("   /Dbc: ") + session_.db().path() + QStringLiteral("/");
    setWindowTitle(caption_);
    build();
    // In stepping mode the constructor ends here, with the controls built but no record read and
    // no view chosen.
    if (kileptetes_)
        return;
    // A blank record comes first in all the remaining modes, so a modify call with a missing or
    // non-positive key still shows a valid empty sheet.
    logic_->new_record();
    if (mode_ == call_mode::new_record) {
        apply_modal_look(this, bars_, caption_ + QStringLiteral("   Új felvitel!!!"));
    } else if (mode_ == call_mode::modify) {
        apply_modal_look(this, bars_, caption_ + QStringLiteral("   Szerkesztés, megtekintés!!!"));
        // A key no row holds leaves the new record; the read tells a table it cannot read.
        if (const qint64 key = call_key(id); key > 0)
            logic_->read(key);
    } else {
        logic_->read_last();
    }
    // View 3 is slot index 2, the horizontal pattern. set_view() already refreshes the controls,
    // so it has to follow the reading of the record.
    set_view(3);
    show_fresh();
}

void qev_antenna::nyomtatas(bool preview)
{
    if (datasheet_ready(QStringLiteral("antenna")))
        print_antenna_datasheet(logic_->key(), preview);
}

qev_antenna::~qev_antenna()
{
    // Members such as logic_ are destroyed before the QWidget base deletes its remaining children,
    // so the children are dealt with here, while the members they refer to still exist.
    ui::detach_children(this);
    database_close();
}

void qev_antenna::database_close()
{
    // The diagrams were given the register's work database, so they go before the base class
    // closes its side. Deleting an empty entry does nothing.
    for (auto& d : diagrams_)
        delete d.data();
    register_window::database_close();
}

void qev_antenna::build()
{
    auto* root = new QVBoxLayout(this);
    add_bars(root, {QStringLiteral("Nyomtatás"), QString(),
                    {QString(), QStringLiteral("Beállított index szerint előzre lép"), QString(),
                     QStringLiteral("Beállított index szerint a következőre lép"), QString()}})
        ->addStretch();
    connect(bars_.uj, &QToolButton::clicked, this, [this] { uj_adatlap(false); });
    // The two mouse buttons share one handler: a left click starts an empty sheet, a right click
    // copies the shown one. The print button works alike, with the right click giving the preview.
    connect(bars_.uj, &action_button::right_clicked, this, [this] { uj_adatlap(true); });
    connect(bars_.nyomtat, &QToolButton::clicked, this, [this] { nyomtatas(false); });
    connect(bars_.nyomtat, &action_button::right_clicked, this, [this] { nyomtatas(true); });

    auto* body = new QHBoxLayout;
    body->addWidget(build_fields());
    body->addWidget(build_patterns());
    root->addLayout(body);
}

QWidget* qev_antenna::build_fields()
{
    auto* page = new QWidget(this);
    auto* cols = new QHBoxLayout(page);
    auto* form = new QFormLayout;
    cols->addLayout(form);
    auto* nev_label = new clickable_label(QStringLiteral("Név: "), page);
    nev_label->setObjectName(QStringLiteral("lb_nev"));
    auto* nev = new QLineEdit(page);
    nev->setObjectName(QStringLiteral("nev"));
    nev->setMaxLength(30);
    nev->setStatusTip(QStringLiteral("Antenna név"));
    // Bound by hand because the name is not in field_rows; the limit of 30 characters above is
    // likewise set here and not by a table row.
    binder_.text(QStringLiteral("nev"), nev);
    connect(nev_label, &clickable_label::clicked, this, &qev_antenna::search_by_name);
    form->addRow(nev_label, nev);

    // Adds one table row to a column and binds it to the record. The casts below rely on
    // add_field_row() returning a QPlainTextEdit for a memo row and a QLineEdit for `polar`, so
    // changing the kind of either row in the table would make them invalid.
    auto add = [&](const field_row& r, QFormLayout* into, QWidget* owner) {
        QWidget* w = add_field_row(into, owner, binder_, &logic_->oantenna, r, {QStringLiteral("AntAntJellege")},
                                   &session_.def(QStringLiteral("antenna")));
        if (r.k == kind::memo)
            static_cast<QPlainTextEdit*>(w)->setMaximumHeight(70);
        if (QLatin1String(r.field) == QLatin1String("polar")) {
            auto* e = static_cast<QLineEdit*>(w);
            connect(e, &QLineEdit::editingFinished, this, [this, e] {
                field_rule([e] {
                    // A refused polarisation code sends the focus back to the box; the typed text
                    // is left for the user to correct.
                    if (!rules::qev_check_antpolar(e->text(), QStringLiteral("i"), QString()).ok)
                        e->setFocus();
                });
            });
        }
    };
    // Two columns of fields, so that the window fits a 1366×768 screen: from the front to
    // back ratio on, the second.
    auto* second = new QFormLayout;
    cols->addLayout(second);
    QFormLayout* into = form;
    for (const field_row& r : field_rows) {
        // The switch happens before the row is added, so `ehviszony` itself is the first field of
        // the second column, and the broadcast group ends up below the last of them.
        if (QLatin1String(r.field) == QLatin1String("ehviszony"))
            into = second;
        add(r, into, page);
    }
    auto* bc = new QGroupBox(QStringLiteral("  BC sugárzó  "), page);
    bc->setObjectName(QStringLiteral("gb_bc"));
    bc->setStatusTip(QStringLiteral("Műsorszóró, rövidhullámú rendszerek antennáinak egyéb jellemzői"));
    bc->setToolTip(QStringLiteral("BC antennák jellemzői"));
    auto* bcf = new QFormLayout(bc);
    for (const field_row& r : broadcast_rows)
        add(r, bcf, bc);
    second->addRow(bc);
    return page;
}

QWidget* qev_antenna::build_patterns()
{
    auto* page = new QWidget(this);
    auto* vl = new QVBoxLayout(page);
    auto* slots = new QFormLayout;
    auto* view_box = new QWidget(page);
    view_box->setObjectName(QStringLiteral("rb_view"));
    // One row for each pattern slot: a label, a read-only id box and a view button. The loop index
    // is captured by value, so each handler keeps its own slot; view numbers are the index plus
    // one.
    for (int s = 0; s < antenna_slot_count; ++s) {
        const slot_info& info = antenna_slots()[s];
        auto* label = new clickable_label(info.label, page);
        label->setObjectName(QStringLiteral("lb_") + info.field);
        connect(label, &clickable_label::clicked, this, [this, s] { toggle_diagram(s); });
        connect(label, &clickable_label::right_clicked, this, [this, s] { slot_menu(s); });
        auto* box = new QLineEdit(page);
        box->setObjectName(info.field);
        binder_.read_only(info.field, box);
        slot_boxes_[s] = box;
        auto* rb = new QRadioButton(QStringLiteral("---->"), view_box);
        rb->setObjectName(QStringLiteral("rb_view_%1").arg(s + 1));
        // clicked is emitted for user clicks and not for setChecked(), so set_view() can check the
        // buttons without calling itself again.
        connect(rb, &QRadioButton::clicked, this, [this, s] {
            // Has to come before set_view(), which ends in refresh() and so reloads the controls
            // from the record.
            commit_typed();
            set_view(s + 1);
        });
        view_buttons_[s] = rb;
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(rb);
        slots->addRow(label, row);
    }
    vl->addLayout(slots);

    curve_editor_setup setup;
    setup.grid_name = QStringLiteral("gr_irkar");
    setup.headers = {QStringLiteral("Irány"), QStringLiteral("Csill [dB]"), QStringLiteral("Ir.kar. id")};
    // Directions cannot be changed in the grid, in line with the handler below, which takes only
    // column 1. A point gets another direction through the editor boxes.
    setup.value_editable = false;
    setup.fit_columns = true;
    setup.value = {QStringLiteral("get_irany"), QStringLiteral("Irány: "), 3, 1, QStringLiteral("Irány direkt megadása [fok]"),
                   QStringLiteral("Direkt irány [fok]")};
    setup.attenuation = {QStringLiteral("get_csill"), QStringLiteral("Csill.: "), 3, 1,
                         QStringLiteral("Adott irányba a fősugárzási irányhoz viszonyított csillapítás [dB]"),
                         QStringLiteral("Csillapítás [dB]")};
    setup.symmetric_text = QStringLiteral("Szimmetrikus 0-180 tengelyre");
    setup.set_before_symmetric = false;
    // The third column, the pattern id, has no field behind it and so gets an empty name.
    setup.fields = ui::column_fields(&logic_->session().def(QStringLiteral("antennairkar")),
                                     {QStringLiteral("irany"), QStringLiteral("csill"), QString()});
    curves_ = new pattern_curve_editor(setup, page);
    connect(curves_, &pattern_curve_editor::point_edited, this,
            [this](qint64 rid, int column, const QString&, const QString& attenuation) {
                // Only the attenuation of a point is edited in the grid.
                if (column != 1)
                    return;
                logic_->edit_attenuation(rid, attenuation);
                // Runs after a refused edit too, so that the cell returns to the attenuation the
                // work table holds.
                fill_grid();
            });
    connect(curves_, &pattern_curve_editor::set_clicked, this, &qev_antenna::beallitas);
    vl->addWidget(curves_);

    auto* tools = new QPushButton(QStringLiteral("Egyéb szerkesztések..."), page);
    tools->setObjectName(QStringLiteral("pb_szerkeszto"));
    tools->setStatusTip(QStringLiteral("Bal- Egyéb szerkesztési funkciók menüje"));
    tools->setToolTip(QStringLiteral("Bal- Egyéb szerkesztési funkciók menüje"));
    connect(tools, &QPushButton::clicked, this, &qev_antenna::import_vezerlo);
    vl->addWidget(tools);
    return page;
}

// Call this before anything that reads the record or ends in refresh(); otherwise text typed since
// the last store is overwritten by the old values.
void qev_antenna::store()
{
    binder_.store(logic_->oantenna);
}

void qev_antenna::refresh()
{
    binder_.load(logic_->oantenna);
    fill_grid();
}

void qev_antenna::fill_grid()
{
    QList<curve_row> rows;
    // Takes the points of all the slots, not just those of the chosen view; the row colours tell
    // the patterns apart, and the view only decides which row is shown first.
    const auto points = logic_->all_points();
    // The grid stays empty, and says why.
    if (!points)
        ui::message(points.error(), ui::msg_warning, QStringLiteral("Figyelem"));
    for (const antenna_point& p : points ? *points : QList<antenna_point>())
        rows.append({p.rid, QString::number(p.irany, 'f', 1), QString::number(p.csill, 'f', 1), QString::number(p.irkarid),
                     platform_colour(p.rgbhatter)});
    curves_->show_rows(rows, logic_->first_row_of_view(view_));
    // The open diagrams follow their slots.
    for (int s = 0; s < antenna_slot_count; ++s)
        if (diagrams_[s]) {
            // The id is set again each time because a slot may have changed pattern since the
            // diagram opened, for instance from a stored id to a temporary one.
            diagrams_[s]->set_irkarid(logic_->slot_id(s));
            diagrams_[s]->refresh();
        }
}

// Takes a view from 1 to 5, where view 3 stands for slot index 2. The chosen button gets its
// slot's colour and the others grey, and the closing refresh() makes the grid start at that slot's
// pattern.
void qev_antenna::set_view(int view)
{
    view_ = view;
    for (int s = 0; s < antenna_slot_count; ++s) {
        QRadioButton* rb = view_buttons_[s];
        rb->setChecked(s + 1 == view);
        const QColor c = s + 1 == view ? platform_colour(antenna_slots()[s].rgb) : QColor(192, 192, 192);
        rb->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
    }
    refresh();
}

void qev_antenna::beallitas()
{
    // Needed because a successful set_point() is followed by refresh(), which would otherwise drop
    // field changes not yet in the record.
    store();
    if (logic_->set_point(view_, curves_->value_box()->text(), curves_->attenuation_box()->text(), curves_->symmetric()))
        refresh();
    // The focus returns to the direction box whether or not the point was taken, so points can be
    // typed in a row; after a refusal the typed numbers stay in their boxes.
    curves_->value_box()->setFocus();
}

void qev_antenna::toggle_diagram(int slot)
{
    commit_typed();
    if (diagrams_[slot]) {
        diagrams_[slot]->close();
        // close() on a WA_DeleteOnClose widget only schedules its deletion. Deleting at once
        // empties the slot's entry now, so that the next click opens a new diagram; Qt drops the
        // pending deletion with the object.
        delete diagrams_[slot].data();
        return;
    }
    const slot_info& info = antenna_slots()[slot];
    // The diagram gets the work table's name and database and not the stored patterns, so it draws
    // points that have been edited but not yet saved.
    auto* d = new qupla_grafview_antdiagram(QStringLiteral("tmpscxantirkar"), logic_->slot_id(slot), info.title, info.left,
                                            info.top, logic_->work(), this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    diagrams_[slot] = d;
    // Beside the register, so that the labels that toggle it stay in sight.
    ui::show_form(d, {.at = QPoint(info.left, info.top), .beside = this, .scrolls = false});
}

void qev_antenna::slot_menu(int slot)
{
    // The slot operations work on the record, and the refresh() at the end reloads the controls
    // from it.
    store();
    QMenu menu(this);
    QAction* assign = menu.addAction(QStringLiteral("Új karakterisztika hozzárendelése"));
    QAction* copy = menu.addAction(QStringLiteral("Új karakterisztika importálás"));
    QAction* clear = menu.addAction(QStringLiteral("Jelenlegi karakterisztika törlése"));
    menu.addSeparator();
    // Stays null for the slots other than horizontal and vertical. A dismissed menu returns before
    // the comparisons, so a null choice can never match it.
    QAction* same = nullptr;
    if (slot == slot_hor || slot == slot_ver) {
        same = menu.addAction(slot == slot_hor ? QStringLiteral("Ua., mint a függ.karakterisztika")
                                               : QStringLiteral("Ua., mint a vízsz.karakterisztika"));
        same->setStatusTip(slot == slot_hor
                               ? QStringLiteral("Már rögzített függőleges iránykarakterisztika hozzárendelése a vízszintes síkhoz is")
                               : QStringLiteral("Már rögzített vízszintes iránykarakterisztika hozzárendelése a függőleges síkhoz is"));
        // Asked while the menu is being built, so the entry is enabled according to the record
        // just stored.
        same->setEnabled(logic_->other_plane_available(slot));
    }
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    if (chosen == assign)
        logic_->assign_pattern(slot);
    else if (chosen == copy)
        logic_->import_pattern(slot);
    else if (chosen == clear)
        logic_->clear_slot(slot);
    else if (chosen == same)
        logic_->same_as_other_plane(slot);
    // Runs whatever the operation returned, since one that failed midway may already have changed
    // the work table, and the grid should show what is there.
    refresh();
}

void qev_antenna::search_by_name()
{
    // The search text is built from the record, so a name typed a moment ago must reach it first.
    // The text is the name followed directly by the type.
    store();
    pick_request req = session_.pick_in(QStringLiteral("antenna"), QStringLiteral("antid"), QStringLiteral("nev"));
    req.search = field_text(logic_->oantenna, QStringLiteral("nev")) + logic_->oantenna.value(QStringLiteral("tipus")).toString();
    req.shown = {QStringLiteral("nev"), QStringLiteral("tipus")};
    read_picked(generic_pick_list(), req);
}

void qev_antenna::adatmentes()
{
    store();
    QString focus;
    if (!logic_->save(worker_, &focus)) {
        // The controls are reloaded before the focus is set, so the focus move is the last step
        // and lands on a field that already shows the record's value.
        refresh();
        focus_control(focus);
        return;
    }
    after_save();
}

void qev_antenna::uj_adatlap(bool copy)
{
    // The copy takes what the sheet shows; a new empty sheet drops it after the question.
    if (!copy && !may_discard())
        return;
    // Matters for the copy, which is made from the record: without it, values typed but not stored
    // would be missing from the new sheet.
    store();
    if (copy)
        logic_->copy_record();
    else
        logic_->new_record();
    show_fresh();
    // A copy keeps its name but loses its type, so the user goes on at the type; an empty sheet
    // starts at the name.
    focus_control(copy ? QStringLiteral("tipus") : QStringLiteral("nev"));
}

// ---- the tool menu

bool qev_antenna::may_write()
{
    // Asked by the tools that work on the session's database: the old table import, the database
    // import, the cleanup and the table edit. The msi and txt readers are handed only the register
    // and do not ask.
    return shell::check_modify_right(worker_);
}

void qev_antenna::import_vezerlo()
{
    store();
    QMenu menu(this);
    QAction* msi = menu.addAction(QStringLiteral("Kathrein *.msi file"));
    QAction* old = menu.addAction(QStringLiteral("Régi antenna adatbázis"));
    QAction* txt = menu.addAction(QStringLiteral("Aktuális ant.-hoz karakterisztika *.txt"));
    QAction* copy = menu.addAction(QStringLiteral("Qelmo3 antenna adatbázis"));
    menu.addAction(QStringLiteral("QOR referencia antenna adatbázis"))->setEnabled(false);
    menu.addSeparator();
    // The composite pattern of two antennas, built in its own dialog into the horizontal slot.
    QAction* sum = menu.addAction(QStringLiteral("Antenna karakterisztika összegzés"));
    // The dialog is called by its registered name, so the entry is enabled only when a form of
    // that name is registered.
    sum->setEnabled(shell::form_registry::instance().has(QStringLiteral("qev_antenna_szummakar")));
    menu.addSeparator();
    QAction* edit = menu.addAction(QStringLiteral("Adatok táblázatos szerkesztése !!!"));
    edit->setStatusTip(QStringLiteral("Adatok közvetlen szerkesztése ELLENŐRZÉS NÉLKÜL!!!"));
    QAction* edit_all = menu.addAction(QStringLiteral("Adatok táblázatos szerkesztése, törölt adatok is !!!"));
    edit_all->setStatusTip(
        QStringLiteral("Adatok közvetlen szerkesztése a logikailag törölt adatokkal együtt, DE ELLENŐRZÉS NÉLKÜL!!!"));
    QAction* cleanup = menu.addAction(QStringLiteral("Nem használt antennák törlése ..."));
    cleanup->setStatusTip(QStringLiteral("Felkínálja a nem használt antennákat logikai törlésre."));
    QAction* chosen = menu.exec(QCursor::pos());
    // A dismissed menu gives null, which equals none of the actions compared below, so nothing
    // runs.
    if (chosen == msi)
        tool_msi();
    else if (chosen == old)
        tool_old_tables();
    else if (chosen == txt)
        tool_txt();
    else if (chosen == copy)
        tool_copy();
    else if (chosen == edit || chosen == edit_all)
        tool_table_edit(chosen == edit_all);
    else if (chosen == cleanup)
        tool_cleanup();
    else if (chosen == sum)
        shell::form_registry::instance().call(QStringLiteral("qev_antenna_szummakar"), this);
}

// Shared ending of the msi and txt readers. A negative count is an error code; zero or more is a
// number of rows read and is reported in a message.
void qev_antenna::after_pattern_read(int count)
{
    if (count < 0) {
        // Rows the work table took before it failed are shown as they are; a save refuses them.
        if (count == pattern_work_table_failed)
            refresh();
        ui::status(QStringLiteral("Hiba miatt nem történt beolvasás!"));
        return;
    }
    // The grid is filled before the message appears, so the new points are already on screen
    // behind it.
    refresh();
    ui::message(pattern_import_message(count), ui::msg_info, QStringLiteral("Információ"));
}

void qev_antenna::tool_msi()
{
    // An unset chooser and a cancelled dialog both give an empty path, which ends the tool without
    // a message.
    const QString path = choose_file_ ? choose_file_({QStringLiteral("msi"), QStringLiteral("Beolvasandó:"), QStringLiteral("Import")}) : QString();
    if (path.isEmpty())
        return;
    after_pattern_read(import_msi(*logic_, path));
}

void qev_antenna::tool_txt()
{
    store();
    const QString path = choose_file_ ? choose_file_({QStringLiteral("txt"), QStringLiteral("TXT kar.file:"), QStringLiteral("Import")}) : QString();
    if (path.isEmpty())
        return;
    after_pattern_read(import_txt_kar(*logic_, path));
}

void qev_antenna::tool_old_tables()
{
    if (!may_write())
        return;
    const old_import_result r = import_regiantennadbf(session_, oenv_);
    // With no source opened there is no log to show; otherwise the import's log is displayed, and
    // a log that cannot be read is skipped.
    if (!r.opened)
        return;
    QFile f(r.log_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QDialog view(this);
    view.setWindowTitle(QStringLiteral("event_import_regiantennadbf.txt"));
    auto* text = new QPlainTextEdit(&view);
    text->setObjectName(QStringLiteral("ed_log"));
    text->setReadOnly(true);
    // The bytes are decoded explicitly from code page 1250; reading them as UTF-8 would garble the
    // accented letters.
    text->setPlainText(qaltin::text::decode(f.readAll(), 1250));
    auto* l = new QVBoxLayout(&view);
    l->addWidget(text);
    view.resize(700, 400);
    view.exec();
}

void qev_antenna::tool_copy()
{
    if (!may_write())
        return;
    const QString path = choose_file_ ? choose_file_({QStringLiteral("dbc"), QStringLiteral("Adatbázis:"), QStringLiteral("Nyitás"),
                                                      QStringLiteral("Antenna adatokat tartalmazó adatbázis kiválasztása")})
                                      : QString();
    if (path.isEmpty())
        return;
    // tick_ is the callback set in the constructor; it opens the selection list over this window
    // so that the user can mark rows.
    import_qelmo3_antennadbf(session_, oenv_, path, tick_);
}

void qev_antenna::tool_cleanup()
{
    if (!may_write())
        return;
    delete_notusedantenna(session_, oenv_, tick_);
}

void qev_antenna::tool_table_edit(bool with_deleted)
{
    Q_UNUSED(with_deleted);  // a deleted row is gone from the table: both bars show the same rows
    if (!may_write())
        return;
    antenna_table_edit(this, session_);
    // The table edit writes to the database directly, so the shown antenna is read again to pick
    // up changes. A sheet without a key, such as a new one, has no row to read and stays as it is.
    const qint64 id = logic_->key();
    if (id > 0)
        logic_->read(id);
    show_fresh();
}

// Collects the captions from the same two tables that build the window, so a caption changed there
// changes here as well; the name has to be added separately.
QHash<QString, QString> antenna_field_captions()
{
    QHash<QString, QString> captions = field_captions_of({field_rows, broadcast_rows});
    captions.insert(QStringLiteral("nev"), QStringLiteral("Név"));  // the name box above the pages
    return captions;
}

}  // namespace qaltin::station
