// The vehicle page of the registry window: the ship or aircraft of a maritime or aeronautical
// network and its owner.

#include "station/registry/forms/qev_adatkarbantarto.h"

#include "station/picklists/forms/partner_lists.h"
#include "station/picklists/forms/qev_quickedit.h"
#include "station/picklists/halozatsite_list.h"

#include "station/registry/forms/cell_page.h"
#include "station/registry/forms/sheet_models.h"
#include "station/registry/forms/station_page.h"
#include "station/registry/forms/station_tariff.h"
#include "station/registry/registry_choice.h"
#include "station/registry/registry_duplication.h"
#include "station/registry/registry_map.h"
#include "station/registry/network_table.h"
#include "station/registry/page_visibility.h"
#include "station/registers/forms/xfind.h"
#include "station/registry/registry_navigation.h"
#include "station/registers/forms/partner_form.h"
#include "station/rules/registry_rules.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/interrupt.h"
#include "shell/user.h"

#include "platform/db/field_rules.h"
#include "platform/ui/codelist_combo.h"
#include "platform/ui/form_host.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QDir>
#include <QFormLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QAbstractTableModel>
#include <QVBoxLayout>

namespace qaltin::station::registry {

// Also serves as the pick action of vehicle_owner_menu(). It needs vehicle_owner_code_, so
// make_vehicle_page() must have run before.
void qev_adatkarbantarto::pick_vehicle_owner(const QString& order)
{
    // What is typed goes into the record before the list opens, because the refresh() after a
    // choice shows the record again.
    store();
    // No role preset: every partner may own the vehicle.
    if (const qint64 chosen = choose_partner(order, sheet_->ojarmutulaj, session_.blank(QStringLiteral("partner"))); chosen > 0) {
        // Reached only with a positive id; on zero or a negative answer the owner stays as it was
        // and nothing is refreshed.
        set_vehicle_owner(*sheet_, chosen);
        refresh();
    }
    // The cursor goes to the code box on both paths, chosen or not.
    vehicle_owner_code_->setFocus();
}

void qev_adatkarbantarto::vehicle_owner_menu()
{
    store();
    // Read after store(), so it is the id the record holds now; a vehicle with no owner gives 0.
    const qint64 id = sheet_->ojarmu.value(QStringLiteral("pid_tulaj")).toLongLong();
    // The callbacks cover three outcomes: picking from the list by partner code, taking the id the
    // menu answers, and clearing, which is setting owner 0. The first stores and refreshes by
    // itself; the other two only change the record and rely on the refresh() below to show it.
    partner_menu(
        id, [this] { pick_vehicle_owner(QStringLiteral("partnerkod")); }, [this](qint64 answered) { set_vehicle_owner(*sheet_, answered); },
        [this] { set_vehicle_owner(*sheet_, 0); });
    // With or without a choice the owner shows again and the code box has the cursor.
    refresh();
    vehicle_owner_code_->setFocus();
}

// Builds the page once and ties its boxes to sheet_->ojarmu through vehicle_binder_; no values are
// loaded here. The aircraft and the ship groups are both made, whatever the network is. The page
// has no parent, so the caller has to take it over. The renaming near the end must follow the
// rows, since it finds each box by its field name in the binder.
QWidget* qev_adatkarbantarto::make_vehicle_page()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pg_jarmu_lap"));
    page->setMaximumWidth(820);  // the boxes keep a readable width
    auto* box = new QVBoxLayout(page);
    // Each call appends a titled group box to the page's column and returns its form layout, so
    // the order of the calls is the order on screen.
    const auto group = [&](const char* name, const char* title) {
        auto* g = new QGroupBox(QString::fromUtf8(title), page);
        g->setObjectName(QString::fromLatin1(name));
        box->addWidget(g);
        return new QFormLayout(g);
    };
    QFormLayout* owner = group("cont_tulaj", "  Tulajdonos adatai  ");
    auto* owner_row = new QHBoxLayout;
    // This call also fills in vehicle_owner_name_, so it must come before the name is added to the
    // row. The object name it is given as an argument is replaced on the next line.
    vehicle_owner_code_ = owner_code_box(QStringLiteral("ojarmutulaj_partnerkod"), &vehicle_owner_name_);
    vehicle_owner_code_->setObjectName(QStringLiteral("cont_tulaj.partnerkod"));
    owner_row->addWidget(vehicle_owner_code_);
    owner_row->addWidget(vehicle_owner_name_, 1);
    auto* lb_code = new clickable_label(QStringLiteral("Partnerkód: "), page);
    lb_code->setObjectName(QStringLiteral("cont_tulaj.lb_partnerkod"));
    lb_code->setCursor(Qt::PointingHandCursor);
    owner->addRow(lb_code, owner_row);
    // The vehicle's owner is chosen like a partner role, from every partner.
    connect(lb_code, &clickable_label::clicked, this, [this] { pick_vehicle_owner(QStringLiteral("partnerkod")); });
    connect(lb_code, &clickable_label::right_clicked, this, [this] { vehicle_owner_menu(); });
    vehicle_owner_name_->setCursor(Qt::PointingHandCursor);
    auto* vehicle_pid = new QLineEdit(page);
    vehicle_pid->setObjectName(QStringLiteral("cont_tulaj.pid_tulaj"));
    // The id is bound as read-only; on this page it changes through set_vehicle_owner(), by the
    // list or the menu, not by typing.
    vehicle_binder_.read_only(QStringLiteral("pid_tulaj"), vehicle_pid);
    vehicle_pid->setMaximumWidth(vehicle_pid->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    // Inserted at row 0, so the id stands above the partner code although it is built after it.
    owner->insertRow(0, QStringLiteral("Pid :"), vehicle_pid);
    // The order matters: the code rows below carry a position in this list as their fifth value, 0
    // for sh_corresp_cat, 1 for sh_ship_type and 2 for sh_ship_class. A list put in front would
    // shift all three.
    const QStringList vehicle_lists{QStringLiteral("ShCorrespCat"), QStringLiteral("ShShipType"), QStringLiteral("ShShipClass")};
    // Adds a run of rows to one group, with every box bound to the vehicle's record. The aircraft
    // and the ship groups share it, and so share one binder, which works because their field names
    // differ.
    const auto rows = [&](QFormLayout* into, std::initializer_list<field_row> list) {
        for (const field_row& r : list) {
            QWidget* w = add_field_row(into, page, vehicle_binder_, &sheet_->ojarmu, r, vehicle_lists);
            // The cast gives null for text, number and memo boxes, so only the code lists are
            // closed to free text.
            if (auto* combo = qobject_cast<ui::listitemcode_combobox*>(w))
                combo->set_closed_list(true);  // list entries only
        }
    };
    QFormLayout* aero = group("cont_aero", "  Légi jármű adatai  ");
    rows(aero, {{"ai_nat", "Regisztrációs jel :", field_kind::text, 15, 0, nullptr, nullptr},
                {"ai_call", "Hívónév :", field_kind::text, 15, 0, nullptr, nullptr},
                {"ai_type", "Típus :", field_kind::text, 30, 0, nullptr, nullptr},
                {"ai_comment", "Megjegyzés :", field_kind::memo, 510, 0, nullptr, nullptr}});
    // The ship's form also takes the two nested groups made further down, so it holds everything
    // about the vessel in one frame.
    QFormLayout* ship = group("cont_ship", "  Vízi jármű adatai  ");
    rows(ship, {{"sh_name", "Hajó neve :", field_kind::text, 30, 0, nullptr, nullptr},
                {"sh_mmsi_dsc", "MMSI kód :", field_kind::text, 10, 0, nullptr, nullptr},
                {"sh_mmsi_group", "MMSI csoport kód :", field_kind::text, 10, 0, nullptr, nullptr},
                {"sh_comment", "Megjegyzés :", field_kind::memo, 510, 0, nullptr, nullptr},
                {"sh_corresp_cat", "Szolgáltatási órák :", field_kind::code, 0, 0, "Szolgáltatási órák, működési időszak kiválasztása",
                 "Szolgáltatási órák, működési időszak kiválasztása"},
                {"sh_call_inland", "Belföldi hívójel :", field_kind::text, 10, 0, nullptr, nullptr},
                {"sh_atis", "ATIS kód :", field_kind::text, 10, 0, nullptr, nullptr},
                {"sh_ship_type", "Típusa, jellege :", field_kind::code, 0, 1, "Jármű típusa, jellege (pl: Úszó munkagép, naszád, halászhajó)",
                 "Jármű típusa, jellege (pl: Úszó munkagép, hadihajó)"},
                {"sh_ship_class", "Osztály :", field_kind::code, 0, 2, nullptr, nullptr},
                {"sh_indiv_class", "Lajtrom /IndivClass:", field_kind::text, 10, 0, nullptr, nullptr},
                {"sh_immat_number", "Beiktatási szám :", field_kind::text, 10, 0, nullptr, nullptr},
                {"sh_width", "Szélesség : [m]", field_kind::number, 3, 2, nullptr, nullptr},
                {"sh_brregton", "Bruttó reg.tonna : [tdw]", field_kind::number, 6, 2, nullptr, nullptr},
                {"sh_passengers", "Utasok száma : [fő]", field_kind::number, 5, 0, nullptr, nullptr},
                {"sh_lifeboats_num", "Mentőcsónakok száma : [db]", field_kind::number, 3, 0, nullptr, nullptr}});
    // The nature of use: at most one of the four, which the page warns about but keeps.
    auto* use = new QGroupBox(QStringLiteral("  Felhasználás jellege  "), page);
    use->setObjectName(QStringLiteral("cont_felhjelleg"));
    auto* use_box = new QVBoxLayout(use);
    // Collected in a first loop and connected in a second, because the handler below copies this
    // list. Connected while it was still growing, the first box would know only itself and miss a
    // second tick.
    QList<QCheckBox*> uses;
    for (const auto& [field, caption] : {std::pair{"sh_prof_maritime", "Professzionális tengeri"}, std::pair{"sh_prof_inland", "Professzionális belföldi"},
                                         std::pair{"sh_pleasure_maritime", "Kedvtelési célú tengeri"},
                                         std::pair{"sh_pleasure_inland", "Kedvtelési célú belföldi"}}) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), use);
        c->setObjectName(QString::fromLatin1(field));
        // The record's field name serves as both the object name and the binder's key.
        vehicle_binder_.check(QString::fromLatin1(field), c);
        use_box->addWidget(c);
        uses.append(c);
    }
    for (QCheckBox* c : uses)
        connect(c, &QCheckBox::toggled, this, [uses] {
            // Counted afresh over all four boxes at each change, so unticking can warn too: going
            // from three ticks to two still gives 2 > 1, while going from two to one is silent. No
            // tick at all is accepted. The ticks themselves are never altered here.
            int ticked = 0;
            for (QCheckBox* u : uses)
                ticked += u->isChecked() ? 1 : 0;
            if (ticked > 1)
                ui::status(QStringLiteral("FIGYELEM! Legfeljebb egy jelleg lehet megjelölve, ezért kérem módosítsa a megadott értékeket!"),
                           3000, true);
        });
    // Added without a caption, so the group spans both columns of the ship's form; the layout also
    // moves it from the page into the ship's group box.
    ship->addRow(use);
    auto* beacons = new QGroupBox(QStringLiteral("  EPIRB eszközök darabszáma  "), page);
    beacons->setObjectName(QStringLiteral("cont_epirb"));
    auto* beacon_form = new QFormLayout(beacons);
    // The total is a field of its own, typed like the others; nothing here adds up the bands below
    // or compares them with it. These rows are added directly, without the code lists, since they
    // are all numbers.
    add_field_row(beacon_form, page, vehicle_binder_, &sheet_->ojarmu, {"sh_beacon_no", "Összesen : [db]", field_kind::number, 4, 0, nullptr, nullptr});
    beacon_form->addRow(new QLabel(QStringLiteral("Sávonkénti bontásban :"), beacons));
    // One row for each band, from sh_beacon_a to sh_beacon_g; the letter in the caption matches
    // the last letter of the field, so the two must be changed together.
    for (const auto& [field, caption] : {std::pair{"sh_beacon_a", "[db]   A   (2182 kHz)"}, std::pair{"sh_beacon_b", "[db]   B   (121.5 MHz)"},
                                         std::pair{"sh_beacon_c", "[db]   C   (243 MHz)"}, std::pair{"sh_beacon_d", "[db]   D   (156.525 MHz)"},
                                         std::pair{"sh_beacon_e", "[db]   E   (406 - 406.1 MHz)"},
                                         std::pair{"sh_beacon_f", "[db]   F   (1645.5 - 1646.5 MHz)"},
                                         std::pair{"sh_beacon_g", "[db]   G   (9200 - 9500 MHz)"}})
        add_field_row(beacon_form, page, vehicle_binder_, &sheet_->ojarmu, {field, caption, field_kind::number, 3, 0, nullptr, nullptr});
    ship->addRow(beacons);
    // The save chain names these boxes when it asks for them.
    for (const auto& [field, name] : {std::pair{"sh_name", "cont_ship.sh_name"}, std::pair{"sh_ship_type", "cont_ship.sh_ship_type"},
                                      std::pair{"ai_nat", "cont_aero.ai_nat"}, std::pair{"ai_call", "cont_aero.ai_call"}})
        if (QWidget* w = vehicle_binder_.control(QString::fromLatin1(field)))
            w->setObjectName(QString::fromLatin1(name));
    // Takes up the spare height below the groups, so they stay together at the top in a tall
    // window.
    box->addStretch();
    return page;
}

}  // namespace qaltin::station::registry
