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
#include "shell/record_frame.h"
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

namespace {

const QString crlf = QStringLiteral("\r\n");

action_button* command_button(QWidget* parent, const char* name, const char* icon_text, const char* tooltip,
                              const char* status)
{
    auto* b = new action_button(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(icon_text));
    b->setToolTip(QString::fromUtf8(tooltip));
    b->setStatusTip(QString::fromUtf8(status));
    b->setMinimumSize(36, 30);
    return b;
}

}  // namespace

qev_adatkarbantarto::qev_adatkarbantarto(QWidget* parent) : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("qev_adatkarbantarto"));
    shell::load_form_environment(oenv_, worker_);
    if (!session_.open(oenv_)) {
        kileptetes_ = true;
        return;
    }
    sheet_ = std::make_unique<registry_sheet>(session_);
    setWindowTitle(QStringLiteral("Állomás adatok") + QStringLiteral("     /Dbc: ")
                   + QDir::toNativeSeparators(session_.container_path()) + u'/');
    build();
    sheet_->init();
    settle();
}

void qev_adatkarbantarto::settle()
{
    // The sheet as the boxes show it is the sheet as read or saved.
    cell_page_->loaded();
    refresh();
    store();
    sheet_->mark_unmodified();
}

qev_adatkarbantarto::~qev_adatkarbantarto()
{
    // The grids show rows of the sheet: they let go of them before it goes.
    delete cell_page_;
    if (station_page_)
        station_page_->release();
    sheet_.reset();
    session_.close();
}

QLineEdit* qev_adatkarbantarto::line(record_binder& binder, const QString& field, int length, bool upper)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    e->setMaxLength(length);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(std::min(length, 60) + 2, u'M')));
    binder.text(field, e, upper);
    return e;
}

number_edit* qev_adatkarbantarto::number(record_binder& binder, const QString& field, int places, int decimals)
{
    auto* e = new number_edit(places, decimals, this);
    e->setObjectName(field);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(places + std::max(decimals, 0) + 3, u'0')));
    binder.number(field, e);
    return e;
}

// The vehicle owner's code box: the typed code is taken as the box is left.
QLineEdit* qev_adatkarbantarto::owner_code_box(const QString& name, QLabel** name_label)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(6);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), e));
    auto* label = new QLabel(this);
    label->setObjectName(name.section(u'_', 0, 0) + QStringLiteral("_nev"));
    *name_label = label;
    connect(e, &QLineEdit::editingFinished, this, [this] {
        store();
        refresh();
    });
    return e;
}

void qev_adatkarbantarto::build()
{
    auto* root = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pbg_file"));
    auto* bar_row = new QHBoxLayout(bar);
    bar_row->setContentsMargins(0, 0, 0, 0);
    auto* pb_new = command_button(bar, "pb_new", "Új", "Bal- új adatlap ,  Jobb- azonosítók törlése, régi adatok maradnak",
                                  "Új, üres azonosítójú hálózat vagy állomás adatlapot helyez a képernyőre");
    auto* pb_save = command_button(bar, "pb_save", "Mentés", "Mentés / Export",
                                   "Bal- Képernyő adatainak mentése lemezre , Jobb- Qelmo3 adatok exportja.");
    auto* pb_del = command_button(bar, "pb_del", "Törlés", "Adatok törlése", "Adatlap törlése beállítások után");
    auto* pb_esc = command_button(bar, "pb_esc", "Kilépés", "Kilépés az ablakból", "Kilépés a karbantartóból mentés nélkül");
    auto* pb_print = command_button(bar, "pb_print", "Nyomtatás", "Nyomtatás", "Bal gomb- Nyomtatás leválogatás");
    for (auto* b : {pb_new, pb_save, pb_del, pb_esc, pb_print})
        bar_row->addWidget(b);
    bar_row->addStretch();
    connect(pb_new, &QToolButton::clicked, this, &qev_adatkarbantarto::new_sheet);
    connect(pb_new, &action_button::right_clicked, this, [this] { new_sheet_menu(); });
    connect(pb_save, &QToolButton::clicked, this, &qev_adatkarbantarto::adatmentes);
    connect(pb_save, &action_button::right_clicked, this, [this] {
        // The exports open by name; one not built yet is shown disabled.
        QMenu menu(this);
        const auto& forms = shell::form_registry::instance();
        QAction* xml = menu.addAction(QStringLiteral("XML export"));
        QAction* net = menu.addAction(QStringLiteral("Hálózat állomásainak adatai -> xls"));
        QAction* area = menu.addAction(QStringLiteral("Körzet állomásainak adatai -> xls"));
        QAction* sheet = menu.addAction(QStringLiteral("Állomás adatok konvertálása Excel táblába"));
        xml->setEnabled(forms.has(QStringLiteral("qev_xmladatcsere2")));
        net->setEnabled(forms.has(QStringLiteral("qev_sitedataexport")));
        area->setEnabled(net->isEnabled());
        sheet->setEnabled(forms.has(QStringLiteral("qev_sitetoexcel")));
        QAction* chosen = menu.exec(QCursor::pos());
        store();
        const QString pkod = sheet_->ohaltulaj.value(QStringLiteral("partnerkod")).toString();
        const QString hkod = sheet_->ohalozat.value(QStringLiteral("halozatkod")).toString();
        const QString okirat = sheet_->ohalozat.value(QStringLiteral("okiratszam")).toString();
        if (chosen == xml)
            forms.open(QStringLiteral("qev_xmladatcsere2"), parentWidget(), {pkod, hkod, okirat});
        else if (chosen == net)
            forms.open(QStringLiteral("qev_sitedataexport"), parentWidget(),
                       {QStringLiteral("halozat"), pkod, hkod, QString(text::rtrim(okirat) + u'*')});
        else if (chosen == sheet)
            forms.open(QStringLiteral("qev_sitetoexcel"), parentWidget(),
                       {pkod, hkod, okirat, network_page() ? QString() : sheet_->osite.value(QStringLiteral("allomaskod")).toString()});
        else if (chosen == area)
            forms.open(QStringLiteral("qev_sitedataexport"), parentWidget(),
                       {QStringLiteral("korzet"), QString::number(sheet_->osite.value(QStringLiteral("eovx")).toLongLong()).rightJustified(10),
                        QString::number(sheet_->osite.value(QStringLiteral("eovy")).toLongLong()).rightJustified(10)});
        else
            ui::bell();
    });
    connect(pb_del, &QToolButton::clicked, this, &qev_adatkarbantarto::torles);
    connect(pb_del, &action_button::right_clicked, this, [this] { del_rightclick_main(); });
    connect(pb_esc, &QToolButton::clicked, this, [this] { closewindow(); });
    pb_print->setEnabled(shell::form_registry::instance().has(QStringLiteral("qevrep_adatlapnyomtatas")));
    connect(pb_print, &QToolButton::clicked, this, [this] {
        store();
        shell::form_registry::instance().open(
            QStringLiteral("qevrep_adatlapnyomtatas"), parentWidget(),
            {sheet_->ohaltulaj.value(QStringLiteral("partnerkod")), sheet_->ohalozat.value(QStringLiteral("halozatkod")),
             sheet_->ohalozat.value(QStringLiteral("okiratszam")),
             network_page() ? QString() : sheet_->osite.value(QStringLiteral("allomaskod")).toString()});
    });
    bar_row->insertWidget(5, skip_bar());
    // The map is the map subsystem's: until it is installed the button stays disabled.
    auto* pb_mapview = command_button(bar, "pb_mapview", "Térkép", "Térkép", "Térképes megjelenítés bekapcsolása");
    pb_mapview->setEnabled(bool(installed_map_services()));
    connect(pb_mapview, &QToolButton::clicked, this, [this] { start_map(QStringLiteral("Hal")); });
    connect(pb_mapview, &action_button::right_clicked, this, [this] {
        QMenu menu(this);
        const QList<std::pair<QString, QString>> bars{
            {QStringLiteral("Aktuális hálózat kirajzolása a térképre"), QStringLiteral("Hal")},
            {QStringLiteral("Partner összes hálózatának kirajzolása a térképre"), QStringLiteral("Par")},
            {QStringLiteral("Aktuális telephely 50m-es körzete a térképre"), QStringLiteral("Telep")},
            {QString(), QString()},
            {QStringLiteral("Aktuális hálózat kiírása a kml file-ba"), QStringLiteral("HalKml")},
            {QStringLiteral("Partner összes hálózatának kiírása a kml file-ba"), QStringLiteral("ParKml")},
            {QString(), QString()}};
        QHash<QAction*, QString> kinds;
        for (const auto& [text, kind] : bars) {
            if (text.isEmpty())
                menu.addSeparator();
            else
                kinds.insert(menu.addAction(text), kind);
        }
        QAction* close_map = menu.addAction(QStringLiteral("Térkép lezárása"));
        close_map->setEnabled(map_.mapview());
        QAction* chosen = menu.exec(QCursor::pos());
        if (chosen == close_map)
            map_.close_map();
        else if (kinds.contains(chosen))
            start_map(kinds.value(chosen));
    });
    bar_row->insertWidget(6, pb_mapview);
    root->addWidget(bar);
    root->addWidget(info_bar());

    pgf_ = new QTabWidget(this);
    pgf_->setObjectName(QStringLiteral("pgf"));
    const auto scrolled = [this](QWidget* page, const QString& name) {
        auto* area = new QScrollArea(this);
        area->setObjectName(name);
        area->setWidgetResizable(true);
        area->setWidget(page);
        return area;
    };
    pgf_->addTab(scrolled(make_network_page(), QStringLiteral("pg_hal")), QStringLiteral("Hálózat"));
    pgf_->addTab(scrolled(make_station_page(), QStringLiteral("pg_all")), QStringLiteral("Állomás"));
    pgf_->addTab(scrolled(make_cell_page(), QStringLiteral("pg_cella")), QStringLiteral("Cella / Sugárzási jellemzők"));
    pgf_->addTab(scrolled(make_vehicle_page(), QStringLiteral("pg_jarmu")), QStringLiteral("Jármű"));
    // Whatever the cursor was in is in the sheet before another page shows it.
    connect(pgf_, &QTabWidget::tabBarClicked, this, [this](int) { store(); });
    // A page coming to the front shows what the service (perhaps just typed) offers.
    connect(pgf_, &QTabWidget::currentChanged, this, [this](int) {
        store();
        apply_visibility();
    });
    root->addWidget(pgf_);
    resize(1180, 640);
}

QWidget* qev_adatkarbantarto::make_network_page()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);
    auto* roles = new QGroupBox(QStringLiteral("Partnerek"), page);
    roles->setObjectName(QStringLiteral("cont_partnerek"));
    auto* role_grid = new QGridLayout(roles);
    outer->addWidget(roles);
    outer->addStretch(1);
    auto* form = new QFormLayout;
    auto* more = new QFormLayout;
    // The rows keep their height; what is left over stays below them.
    for (QFormLayout* f : {form, more}) {
        auto* column = new QVBoxLayout;
        column->addLayout(f);
        column->addStretch(1);
        columns->addLayout(column, 1);
    }
    auto* lb_halozatkod = new clickable_label(QStringLiteral("Hálózatkód: "), page);
    lb_halozatkod->setObjectName(QStringLiteral("lb_halozatkod"));
    lb_halozatkod->setCursor(Qt::PointingHandCursor);
    lb_halozatkod->setToolTip(QStringLiteral("Bal- hálózat keresés, választás,  Jobb- hálózat menü"));
    connect(lb_halozatkod, &clickable_label::clicked, this, [this] { choose(true); });
    connect(lb_halozatkod, &clickable_label::right_clicked, this, [this] { network_menu(); });
    auto* kod = line(net_binder_, QStringLiteral("halozatkod"), 31);
    kod->setToolTip(QStringLiteral("Hálózatkód"));
    kod->setStatusTip(QStringLiteral("Hálózat azonosítására szolgáló szám max. 6 karakteres, vezető 0-val"));
    connect(kod, &QLineEdit::editingFinished, this, [this, kod] { info_.value(QStringLiteral("info_hkod"))->setText(kod->text()); });
    form->addRow(lb_halozatkod, kod);
    auto* okirat = line(net_binder_, QStringLiteral("okiratszam"), 20, true);
    okirat->setToolTip(QStringLiteral("Okiratszám"));
    okirat->setStatusTip(QStringLiteral("Hatóságnál nyilvántartott okiratszám"));
    connect(okirat, &QLineEdit::textEdited, okirat, [okirat](const QString& t) {
        const int at = okirat->cursorPosition();
        okirat->setText(t.toUpper());
        okirat->setCursorPosition(at);
    });
    connect(okirat, &QLineEdit::editingFinished, this,
            [this, okirat] { info_.value(QStringLiteral("info_okiratszam"))->setText(okirat->text()); });
    form->addRow(QStringLiteral("Okiratszám: "), okirat);
    add_role_rows(role_grid, roles);
    const auto tip = [](QWidget* w, const char* text) {
        w->setToolTip(QString::fromUtf8(text));
        return w;
    };
    // The five code lists; the record's field takes the chosen code.
    static const field_row code_rows[] = {
        {"szolgalat", "Szolgálat: ", field_kind::code, 0, 0, "Szolgálat, legördülő listából választható", "Szolgálat"},
        {"alszolgalat", "Alszolgálat: ", field_kind::code, 0, 1, "Alszolgálat legördülő listából választható", "Alszolgálat"},
        {"haldijkat", "Hálózat díjkat.: ", field_kind::code, 0, 2, "Hálózat díjkategóriája", "Hálózat díjkategóriája"},
        {"felh_tip", "Felhasz.típusa: ", field_kind::code, 0, 3, "Felhasználás típusa, jellege, célja", "Használat célja"},
        {"okirattipus", "Okirat típusa: ", field_kind::code, 0, 4, "Az okirat típusa legördülő listából választható",
         "Okirat típusa, jellege"}};
    const QStringList tags{QStringLiteral("Szolgalat"), QStringLiteral("AlSzolgalat"), QStringLiteral("HalDijKat"),
                           QStringLiteral("HalFelhTip"), QStringLiteral("OkiratTipus")};
    for (const field_row& r : code_rows) {
        QWidget* w = add_field_row(form, page, net_binder_, &sheet_->ohalozat, r, tags);
        if (QLatin1String(r.field) == QLatin1String("szolgalat"))
            if (auto* combo = qobject_cast<ui::listitemcode_combobox*>(w)) {
                // The service takes list entries only: the pages' groups rest on its codes.
                combo->set_closed_list(true);
                // A chosen service shows its fields at once.
                connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
                    store();
                    apply_visibility();
                });
            }
    }
    form->addRow(QStringLiteral("Kérelem száma:"), tip(line(net_binder_, QStringLiteral("kerelemszam"), 40), "Küldő iratszáma"));
    auto* kerelem = new QLineEdit(page);
    kerelem->setObjectName(QStringLiteral("kerelemdate"));
    kerelem->setToolTip(QStringLiteral("Kelt vagy BC-ben az érv.idő kezdete (éééé.hh.nn)"));
    kerelem->setMaximumWidth(kerelem->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00.MM")));
    net_binder_.date(QStringLiteral("kerelemdate"), kerelem);
    auto* lb_kerelem = new clickable_label(QStringLiteral("Kérelem dátuma:"), page);
    lb_kerelem->setObjectName(QStringLiteral("lb_kerelemdate"));
    lb_kerelem->setToolTip(QStringLiteral("Bal- Mai dátum beírása"));
    connect(lb_kerelem, &clickable_label::clicked, this, [this] {
        store();
        sheet_->ohalozat.insert(QStringLiteral("kerelemdate"), QDate::currentDate());
        refresh();
    });
    form->addRow(lb_kerelem, kerelem);
    auto* erv = new QLineEdit(page);
    erv->setObjectName(QStringLiteral("ervdate"));
    erv->setToolTip(QStringLiteral("Érvényesség dátuma  (éééé.hh.nn)"));
    erv->setMaximumWidth(kerelem->maximumWidth());
    net_binder_.date(QStringLiteral("ervdate"), erv);
    form->addRow(QStringLiteral("Érvényességi idő vége: "), erv);
    add_cleared_date(form, page, QStringLiteral("meghosszdate"), QStringLiteral("Meghossz. dátuma: "), QStringLiteral("lblMeghosszdate"),
                     QStringLiteral("Jobb- törli a meghosszabbítás dátumát a mezőből"),
                     QStringLiteral("A Hatóság által elvégzett meghosszabbítás dátuma"));
    more->addRow(QStringLiteral("Konc.szám: "), tip(line(net_binder_, QStringLiteral("koncszam"), 50), "Koncessziós szám"));
    auto* projekt = line(net_binder_, QStringLiteral("projektnev"), 60);
    projekt->setStatusTip(QStringLiteral("Projekt név járulékos információk közlésére"));
    more->addRow(QStringLiteral("Projektnév: "), tip(projekt, "Projekt neve"));
    more->addRow(QStringLiteral("Terv száma: "), tip(line(net_binder_, QStringLiteral("tervszam"), 40), "Terv száma"));
    add_cleared_date(more, page, QStringLiteral("jogerodate"), QStringLiteral("Jogerősítés dátuma: "), QStringLiteral("lblJogerodate"),
                     QStringLiteral("Jobb- törli a jogerősítés dátumát a mezőből"), QStringLiteral("Jogerősítés dátuma"));
    // The yearly period: month and day through the mask 99.99, stored without the point.
    auto* period = new QHBoxLayout;
    for (const auto& [field, suffix, tooltip] : {std::tuple{"uzemidotol", "-tól", "Időszakos üzem kezdete"},
                                                std::tuple{"uzemidoig", "-ig", "Időszakos üzem vége"}}) {
        QLineEdit* e = period_box(page, QString::fromLatin1(field));
        e->setToolTip(QString::fromUtf8(tooltip));
        period_boxes_.append(e);
        period->addWidget(e);
        period->addWidget(new QLabel(QString::fromUtf8(suffix), page));
    }
    period->addStretch();
    more->addRow(QStringLiteral("Időszakos üzem: "), period);
    for (const auto& [field, caption, tooltip] : {std::tuple{"dijszor_e", "Eng.díjszorzó: ", "Engedély díjszorzó"},
                                                 std::tuple{"dijszor_k", "Kij.díjszorzó: ", "Kijelölés díjszorzó"}}) {
        auto* e = number(net_binder_, QString::fromLatin1(field), 3, 0);
        e->setToolTip(QString::fromUtf8(tooltip));
        connect(e, &number_edit::left_box, this, [e] {
            if (!fee_multiplier_valid(e->value())) {
                ui::status(QStringLiteral("Helytelen érték!"), 2000);
                e->setFocus();
            }
        });
        more->addRow(QString::fromUtf8(caption), e);
    }
    auto* szinkron = new QCheckBox(QStringLiteral("Szinkron rendszer"), page);
    szinkron->setObjectName(QStringLiteral("szinkron"));
    net_binder_.check(QStringLiteral("szinkron"), szinkron);
    more->addRow(QString(), szinkron);
    more->addRow(QStringLiteral("Csatornaszám: "), tip(number(net_binder_, QStringLiteral("csatszam"), 5, 0), "Csatornaszám"));
    more->addRow(QStringLiteral("Mozgáskörzet: "), tip(line(net_binder_, QStringLiteral("mozgkorzet"), 30), "Mozgáskörzet szövegesen"));
    more->addRow(QStringLiteral("Mozg.ter.: "), tip(number(net_binder_, QStringLiteral("mozgter"), 7, 0), "Mozgáskörzet területe"));
    more->addRow(QStringLiteral("Vez.csat.: "), tip(line(net_binder_, QStringLiteral("vezcsat"), 1), "Vezetékes csatlakozás"));
    more->addRow(QStringLiteral("Hívómű: "), tip(line(net_binder_, QStringLiteral("hivomutip"), 1), "Hívómű"));
    more->addRow(QStringLiteral("Hívójel: "), tip(line(net_binder_, QStringLiteral("hivojel"), 10), "Hívójel"));
    more->addRow(QStringLiteral("BC SFN ID:"), tip(line(net_binder_, QStringLiteral("bc_netsfnid"), 200), "Egyfrekvenciás SFN Id"));
    more->addRow(QStringLiteral("DVB-T Network Id (NID):"),
                 tip(line(net_binder_, QStringLiteral("dvbt_networkid"), 6), "DVB-T kisugárzott hálózat azonosító"));
    auto* mari = new QGroupBox(page);
    mari->setObjectName(QStringLiteral("cont_mari"));
    auto* mari_form = new QFormLayout(mari);
    mari_form->addRow(QStringLiteral("Műholdas elszámoló: "), line(net_binder_, QStringLiteral("sat_elszamolo"), 15));
    mari_form->addRow(QStringLiteral("INMARSAT elszámoló: "), line(net_binder_, QStringLiteral("sat_elszamolo_inm"), 15));
    more->addRow(mari);
    auto* appid = number(net_binder_, QStringLiteral("qorappid"), 7, 0);
    appid->setToolTip(QStringLiteral("QEV kód (AppId)"));
    more->addRow(QStringLiteral("QUVA QEV kód:"), appid);
    more->addRow(QStringLiteral("Rendelés száma: "),
                 tip(line(net_binder_, QStringLiteral("rendelesszam"), 100), "Rendelés száma, amely a számlán is megjelenik."));
    auto* relacio = new QPushButton(QStringLiteral("Relációs info ..."), page);
    relacio->setObjectName(QStringLiteral("pb_relacioinfo"));
    connect(relacio, &QPushButton::clicked, this, [this] {
        store();
        ui::message(relation_info(sheet_->ohalozat), 0, QStringLiteral("Relációs azonosítók"));
    });
    more->addRow(QString(), relacio);
    for (const auto& [field, caption, tooltip] : {std::tuple{"appmegj", "Kérelem megjegyzés:", "Kérele megjegyzés"},
                                                 std::tuple{"licmegj", "Engedély megjegyzés:", "Engedély megjegyzés"}}) {
        auto* memo = new QPlainTextEdit(page);
        memo->setObjectName(QString::fromLatin1(field));
        memo->setToolTip(QString::fromUtf8(tooltip));
        memo->setMaximumHeight(70);
        net_binder_.memo(QString::fromLatin1(field), memo);
        form->addRow(QString::fromUtf8(caption), memo);
    }
    return page;
}

void qev_adatkarbantarto::add_role_rows(QGridLayout* grid, QWidget* page)
{
    struct role_layout {
        partner_role role;
        const char *caption, *code_label, *code_name, *name_label, *stem, *code_tip, *name_tip, *town_tip;
    };
    const role_layout layouts[] = {
        {partner_role::owner, nullptr, "Partnerkód: ", "ohaltulaj_pkod", "Partner neve: ", "ohaltulaj", "Partnerkód", "Engedélyes neve",
         "Engedélyes városa"},
        {partner_role::operator_, "Üzemeltető: ", "P.kód: ", "ohaluzemelteto_partnerkod", "Név: ", "ohaluzemelteto", "Üzemeltető kódja",
         "Üzemeltető neve", "Üzemeltető város"},
        {partner_role::payer, "Fizető: ", "P.kód: ", "ohalfizeto_partnerkod", "Név: ", "ohalfizeto", "Fizető kód", "Fizető neve",
         "Fizető város"},
        {partner_role::sender, "Beküldő: ", "P.kód: ", "ohalbekuldo_partnerkod", "Név: ", "ohalbekuldo", "Beküldő kód", "Beküldő neve",
         "Beküldő város"},
        {partner_role::designer, "Tervező: ", "P.kód: ", "ohaltervezo_partnerkod", "Név: ", "ohaltervezo", "Tervező kód", "Tervező neve ",
         "Tervező város"}};
    for (const role_layout& sp : layouts) {
        role_row r;
        r.role = sp.role;
        const QString stem = QString::fromLatin1(sp.stem);
        const int line_no = int(role_rows_.size());
        grid->addWidget(new QLabel(sp.caption ? QString::fromUtf8(sp.caption) : QStringLiteral("Tulajdonos: "), page), line_no, 0);
        if (sp.caption) {
            r.id = new QLineEdit(page);
            r.id->setObjectName(QString::fromLatin1(info_of(sp.role).id_field));
            r.id->setReadOnly(true);
            r.id->setMaximumWidth(r.id->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
            grid->addWidget(r.id, line_no, 1);
        }
        auto* code_label = new clickable_label(QString::fromUtf8(sp.code_label), page);
        code_label->setObjectName(sp.role == partner_role::owner ? QStringLiteral("lb_partnerkod") : QStringLiteral("lb_") + stem + QStringLiteral("_pkod"));
        code_label->setCursor(Qt::PointingHandCursor);
        r.code = new QLineEdit(page);
        r.code->setObjectName(QString::fromLatin1(sp.code_name));
        r.code->setMaxLength(6);
        r.code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), r.code));
        r.code->setToolTip(QString::fromUtf8(sp.code_tip));
        r.code->setMaximumWidth(r.code->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
        auto* name_label = new clickable_label(QString::fromUtf8(sp.name_label), page);
        name_label->setObjectName(QStringLiteral("lb_") + stem + QStringLiteral("_nev"));
        name_label->setCursor(Qt::PointingHandCursor);
        // The names and towns are shown only: a typed name would never be stored.
        r.name = new QLineEdit(page);
        r.name->setObjectName(stem + QStringLiteral("_nev"));
        r.name->setReadOnly(true);
        r.name->setToolTip(QString::fromUtf8(sp.name_tip));
        r.town = new QLineEdit(page);
        r.town->setObjectName(stem + QStringLiteral("_tel_varos"));
        r.town->setReadOnly(true);
        r.town->setToolTip(QString::fromUtf8(sp.town_tip));
        r.town->setMaximumWidth(r.town->fontMetrics().horizontalAdvance(QString(18, u'M')));
        grid->addWidget(code_label, line_no, 2);
        grid->addWidget(r.code, line_no, 3);
        grid->addWidget(name_label, line_no, 4);
        grid->addWidget(r.name, line_no, 5);
        grid->addWidget(new QLabel(QStringLiteral("Város: "), page), line_no, 6);
        grid->addWidget(r.town, line_no, 7);
        const partner_role role = sp.role;
        QLineEdit* code = r.code;
        connect(code, &QLineEdit::editingFinished, this, [this, role, code] {
            if (!partner_code_typed(code, record_of(*sheet_, role).value(QStringLiteral("partnerkod")).toString()))
                return;
            store();
            refresh();
        });
        connect(code_label, &clickable_label::clicked, this, [this, role] { pick_role(role, QStringLiteral("partnerkod")); });
        connect(name_label, &clickable_label::clicked, this, [this, role] { pick_role(role, QStringLiteral("nev")); });
        connect(code_label, &clickable_label::right_clicked, this, [this, role] { role_menu(role); });
        role_rows_.append(r);
    }
    // The clerk, one of the sender's employees.
    const int clerk_line = int(role_rows_.size());
    grid->setColumnStretch(5, 1);
    clerk_id_ = new QLineEdit(page);
    clerk_id_->setObjectName(QStringLiteral("pid_ugyintezo"));
    clerk_id_->setReadOnly(true);
    clerk_id_->setMaximumWidth(clerk_id_->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    auto* clerk_label = new clickable_label(QStringLiteral("Név: "), page);
    clerk_label->setObjectName(QStringLiteral("lb_ohalugyintezo_nev"));
    clerk_label->setCursor(Qt::PointingHandCursor);
    clerk_label->setToolTip(QStringLiteral("Bal- kiválasztás, csatolás,  ; Jobb- csatolás törlése"));
    clerk_name_ = new QLineEdit(page);
    clerk_name_->setObjectName(QStringLiteral("ohalugyintezo_nev"));
    clerk_name_->setReadOnly(true);
    clerk_name_->setToolTip(QStringLiteral("Ügyintéző neve"));
    clerk_name_->setStatusTip(QStringLiteral("Ügyintéző neve a Hatóság nyilvántartásában"));
    clerk_phone_ = new QLineEdit(page);
    clerk_phone_->setObjectName(QStringLiteral("ohalugyintezo_telefon"));
    clerk_phone_->setReadOnly(true);
    clerk_phone_->setToolTip(QStringLiteral("Ügyintéző telefonszáma"));
    grid->addWidget(new QLabel(QStringLiteral("Ügyintéző: "), page), clerk_line, 0);
    grid->addWidget(clerk_id_, clerk_line, 1);
    grid->addWidget(clerk_label, clerk_line, 4);
    grid->addWidget(clerk_name_, clerk_line, 5);
    grid->addWidget(new QLabel(QStringLiteral("Tel.: "), page), clerk_line, 6);
    grid->addWidget(clerk_phone_, clerk_line, 7);
    connect(clerk_label, &clickable_label::clicked, this, [this] { pick_clerk(); });
    connect(clerk_label, &clickable_label::right_clicked, this, [this] {
        store();
        if (unlink_clerk(*sheet_))
            refresh();
        clerk_name_->setFocus();
    });
}

qint64 qev_adatkarbantarto::choose_partner(const QString& order, const QVariantMap& current, const QVariantMap& preset)
{
    pick_request request = session_.pick_in(QStringLiteral("partner"), QStringLiteral("partnerid"), order);
    request.search = current.value(order).toString();
    request.shown = {QStringLiteral("partnerkod"), QStringLiteral("nev")};
    request.roles = preset;
    const qint64 chosen = partner_pick_list() ? partner_pick_list()(request) : 0;
    if (chosen <= 0)
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    return chosen;
}

bool qev_adatkarbantarto::partner_menu(qint64 id, const std::function<void()>& pick, const std::function<void(qint64)>& take,
                                       const std::function<void()>& unlink)
{
    QMenu menu(this);
    QAction* pick_bar = menu.addAction(QStringLiteral("Partner kiválasztása listából"));
    QAction* fresh = menu.addAction(QStringLiteral("Új partner rögzítése"));
    QAction* view = menu.addAction(QStringLiteral("Partner adat megtekintése"));
    QAction* unlink_bar = menu.addAction(QStringLiteral("Partner kapcsolat bontása"));
    view->setEnabled(id >= 1);
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == pick_bar) {
        pick();
        return false;
    }
    if (chosen == fresh || chosen == view) {
        qev_partner partner(this, chosen == fresh ? QStringLiteral("NEWCEG") : QStringLiteral("MODCEG"), id);
        if (const qint64 answered = run_modal(partner); answered > 0) {
            take(answered);
            // An edited partner is read again wherever the sheet holds it.
            if (chosen == view)
                refresh_partner(*sheet_, answered);
        }
    } else if (chosen == unlink_bar) {
        unlink();
    } else {
        return false;
    }
    return true;
}

void qev_adatkarbantarto::pick_role(partner_role role, const QString& order)
{
    store();
    if (const qint64 chosen = choose_partner(order, record_of(*sheet_, role), role_preset(*sheet_, role)); chosen > 0) {
        set_role(*sheet_, role, chosen);
        refresh();
    }
}

void qev_adatkarbantarto::role_menu(partner_role role)
{
    store();
    const qint64 id = sheet_->ohalozat.value(QString::fromLatin1(info_of(role).id_field)).toLongLong();
    if (partner_menu(
            id, [this, role] { pick_role(role, QStringLiteral("partnerkod")); },
            [this, role](qint64 answered) { set_role(*sheet_, role, answered); }, [this, role] { unlink_role(*sheet_, role); }))
        refresh();
}

void qev_adatkarbantarto::pick_clerk()
{
    store();
    const auto read = sender_employees(*sheet_);
    if (!read) {
        tell_read_failure(read.error());
        return;
    }
    const QList<employee_row>& rows = *read;
    if (rows.isEmpty()) {
        ui::message(QStringLiteral("Nincs a beküldő céghez rögzítve dolgozó, nincs miből választani."), ui::msg_info);
        return;
    }
    int row = -1;
    if (clerk_chooser_) {
        row = clerk_chooser_(rows);
    } else {
        picklists::qev_partnerdolgozo_valasztolista list(rows, this);
        list.exec();
        row = list.answer() - 1;
    }
    if (row >= 0 && row < rows.size()) {
        set_clerk(*sheet_, rows[row].dolgozoid);
        refresh();
    } else {
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    }
    clerk_name_->setFocus();
}


void qev_adatkarbantarto::pick_vehicle_owner(const QString& order)
{
    store();
    // No role preset: every partner may own the vehicle.
    if (const qint64 chosen = choose_partner(order, sheet_->ojarmutulaj, session_.blank(QStringLiteral("partner"))); chosen > 0) {
        set_vehicle_owner(*sheet_, chosen);
        refresh();
    }
    vehicle_owner_code_->setFocus();
}

void qev_adatkarbantarto::vehicle_owner_menu()
{
    store();
    const qint64 id = sheet_->ojarmu.value(QStringLiteral("pid_tulaj")).toLongLong();
    partner_menu(
        id, [this] { pick_vehicle_owner(QStringLiteral("partnerkod")); }, [this](qint64 answered) { set_vehicle_owner(*sheet_, answered); },
        [this] { set_vehicle_owner(*sheet_, 0); });
    // With or without a choice the owner shows again and the code box has the cursor.
    refresh();
    vehicle_owner_code_->setFocus();
}

void qev_adatkarbantarto::quick_table_edit(const quick_table& table, const QString& caption)
{
    if (!shell::check_modify_right(worker_) || !may_discard())
        return;
    QDialog window(this, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    window.setObjectName(table.table + QStringLiteral("_gyorsmodositas"));
    window.setWindowTitle(QStringLiteral("Adatbázis egy táblájának módosítása"));
    auto* box = new QVBoxLayout(&window);
    box->addWidget(new QLabel(caption, &window));
    auto* grid = new QTableView(&window);
    grid->setObjectName(QStringLiteral("grd_") + table.table);
    auto* model = new quick_table_model(session_, table, grid);
    grid->setModel(model);
    // A cell takes what its field can hold, as it is typed.
    grid->setItemDelegate(new field_delegate(model->def().fields, grid));
    const QVariantMap& shown = table.table == u"site" ? sheet_->osite : sheet_->ohalozat;
    const int start = model->row_of(shown.value(table.key).toLongLong());
    if (start >= 0)
        grid->setCurrentIndex(model->index(start, 0));
    box->addWidget(grid);
    if (QWidget* host = window.parentWidget())
        window.resize(host->size() * 0.95);
    if (quick_edit_driver_)
        quick_edit_driver_(*grid);
    else
        window.exec();
    // The window shows the row the grid was left on.
    const qint64 chosen = grid->currentIndex().isValid() ? model->id_at(grid->currentIndex().row()) : 0;
    std::optional<sheet_target> t = sheet_target{};
    if (chosen > 0)
        t = table.table == u"site" ? chosen_station(*sheet_, chosen) : chosen_network(*sheet_, chosen);
    if (t)
        read(t->halozatid, t->siteid);
}

// A date shown only, which the right click on its label clears (the only way to change it).
void qev_adatkarbantarto::add_cleared_date(QFormLayout* form, QWidget* page, const QString& field, const QString& caption,
                                           const QString& label_name, const QString& label_tip, const QString& box_tip)
{
    auto* box = new QLineEdit(page);
    box->setObjectName(field);
    box->setEnabled(false);
    box->setToolTip(box_tip);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00.MM")));
    net_binder_.date(field, box);
    auto* label = new clickable_label(caption, page);
    label->setObjectName(label_name);
    label->setToolTip(label_tip);
    connect(label, &clickable_label::right_clicked, this, [this, box, field] {
        store();
        sheet_->ohalozat.insert(field, QVariant());
        box->clear();
    });
    form->addRow(label, box);
}

void qev_adatkarbantarto::network_menu()
{
    store();
    const bool saved = sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong() > 0
                       && sheet_->osite.value(QStringLiteral("siteid")).toLongLong() > 0;
    const auto& forms = shell::form_registry::instance();
    QMenu menu(this);
    QAction* empty = menu.addAction(QStringLiteral("Új, üres hálózat adatlap"));
    QAction* dup_sheet = menu.addAction(QStringLiteral("Hálózat adatlap duplikálása állomás adatlap nélkül"));
    menu.addSeparator();
    QAction* dup_all = menu.addAction(QStringLiteral("Hálózat és a hozzá tartozó állomások duplikálása"));
    QAction* table = menu.addAction(QStringLiteral("Hálózat adatok módosítása táblázatban"));
    QAction* batch = menu.addAction(QStringLiteral("Kötegelt heff és ERP számítások"));
    menu.addSeparator();
    QAction* xls = menu.addAction(QStringLiteral("Hálózat adatok exportálása XLS táblába"));
    QAction* merge = menu.addAction(QStringLiteral("Hálózatok egybefűzése"));
    QAction* fee = menu.addAction(QStringLiteral("Frek.díj számítás"));
    dup_all->setEnabled(saved);
    fee->setEnabled(saved);
    // The windows of the batch tools open by name; one not built yet stays greyed.
    table->setEnabled(saved);
    batch->setEnabled(saved && forms.has(QStringLiteral("qev_calc_kot_hefferp")));
    xls->setEnabled(saved && forms.has(QStringLiteral("qev_sitedataexport")));
    merge->setEnabled(saved && forms.has(QStringLiteral("halozat_osszefuzes")));
    QAction* chosen = menu.exec(QCursor::pos());
    const QString pkod = sheet_->ohaltulaj.value(QStringLiteral("partnerkod")).toString();
    const QString hkod = text::rtrim(sheet_->ohalozat.value(QStringLiteral("halozatkod")).toString());
    const QString okirat = text::rtrim(sheet_->ohalozat.value(QStringLiteral("okiratszam")).toString());
    if (chosen == empty || chosen == dup_sheet || chosen == dup_all)
        new_sheet_menu(chosen->text());
    else if (chosen == table)
        quick_table_edit();
    else if (chosen == batch && may_discard()) {
        // The calculations write the registry under the sheet: it is read again afterwards.
        forms.call(QStringLiteral("qev_calc_kot_hefferp"), this, {pkod, hkod, QString(okirat + u'*')});
        read(sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong(), sheet_->osite.value(QStringLiteral("siteid")).toLongLong());
    }
    else if (chosen == xls)
        forms.call(QStringLiteral("qev_sitedataexport"), this,
                   {QStringLiteral("halozat"), pkod, QString(hkod + u'*'), QString(okirat + u'*')});
    else if (chosen == merge)
        forms.call(QStringLiteral("halozat_osszefuzes"), this, {});
    else if (chosen == fee)  // the estimate computes nothing and answers true
        rules::qev_frekdij_2012becsles(QStringLiteral("HalId"), sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong());
}

tariff_container& qev_adatkarbantarto::tariff()
{
    return station_page_->tariff();
}

QWidget* qev_adatkarbantarto::make_station_page()
{
    station_page_ = new station_page(*this);
    return station_page_;
}

QWidget* qev_adatkarbantarto::make_vehicle_page()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pg_jarmu_lap"));
    page->setMaximumWidth(820);  // the boxes keep a readable width
    auto* box = new QVBoxLayout(page);
    const auto group = [&](const char* name, const char* title) {
        auto* g = new QGroupBox(QString::fromUtf8(title), page);
        g->setObjectName(QString::fromLatin1(name));
        box->addWidget(g);
        return new QFormLayout(g);
    };
    QFormLayout* owner = group("cont_tulaj", "  Tulajdonos adatai  ");
    auto* owner_row = new QHBoxLayout;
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
    vehicle_binder_.read_only(QStringLiteral("pid_tulaj"), vehicle_pid);
    vehicle_pid->setMaximumWidth(vehicle_pid->fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    owner->insertRow(0, QStringLiteral("Pid :"), vehicle_pid);
    const QStringList vehicle_lists{QStringLiteral("ShCorrespCat"), QStringLiteral("ShShipType"), QStringLiteral("ShShipClass")};
    const auto rows = [&](QFormLayout* into, std::initializer_list<field_row> list) {
        for (const field_row& r : list) {
            QWidget* w = add_field_row(into, page, vehicle_binder_, &sheet_->ojarmu, r, vehicle_lists);
            if (auto* combo = qobject_cast<ui::listitemcode_combobox*>(w))
                combo->set_closed_list(true);  // list entries only
        }
    };
    QFormLayout* aero = group("cont_aero", "  Légi jármű adatai  ");
    rows(aero, {{"ai_nat", "Regisztrációs jel :", field_kind::text, 15, 0, nullptr, nullptr},
                {"ai_call", "Hívónév :", field_kind::text, 15, 0, nullptr, nullptr},
                {"ai_type", "Típus :", field_kind::text, 30, 0, nullptr, nullptr},
                {"ai_comment", "Megjegyzés :", field_kind::memo, 510, 0, nullptr, nullptr}});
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
    QList<QCheckBox*> uses;
    for (const auto& [field, caption] : {std::pair{"sh_prof_maritime", "Professzionális tengeri"}, std::pair{"sh_prof_inland", "Professzionális belföldi"},
                                         std::pair{"sh_pleasure_maritime", "Kedvtelési célú tengeri"},
                                         std::pair{"sh_pleasure_inland", "Kedvtelési célú belföldi"}}) {
        auto* c = new QCheckBox(QString::fromUtf8(caption), use);
        c->setObjectName(QString::fromLatin1(field));
        vehicle_binder_.check(QString::fromLatin1(field), c);
        use_box->addWidget(c);
        uses.append(c);
    }
    for (QCheckBox* c : uses)
        connect(c, &QCheckBox::toggled, this, [uses] {
            int ticked = 0;
            for (QCheckBox* u : uses)
                ticked += u->isChecked() ? 1 : 0;
            if (ticked > 1)
                ui::status(QStringLiteral("FIGYELEM! Legfeljebb egy jelleg lehet megjelölve, ezért kérem módosítsa a megadott értékeket!"),
                           3000, true);
        });
    ship->addRow(use);
    auto* beacons = new QGroupBox(QStringLiteral("  EPIRB eszközök darabszáma  "), page);
    beacons->setObjectName(QStringLiteral("cont_epirb"));
    auto* beacon_form = new QFormLayout(beacons);
    add_field_row(beacon_form, page, vehicle_binder_, &sheet_->ojarmu, {"sh_beacon_no", "Összesen : [db]", field_kind::number, 4, 0, nullptr, nullptr});
    beacon_form->addRow(new QLabel(QStringLiteral("Sávonkénti bontásban :"), beacons));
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
    box->addStretch();
    return page;
}

void qev_adatkarbantarto::apply_visibility()
{
    // What the pages offer follows the service; hidden fields keep their values.
    const service_groups g = groups_of(sheet_->ohalozat.value(QStringLiteral("szolgalat")).toString(),
                                       sheet_->ohalozat.value(QStringLiteral("alszolgalat")).toString());
    cell_page_->set_broadcast_layout(g.vis_bc);
    for (const auto& controls : {network_page_controls(g), station_page_controls(g), cell_page_controls(g)})
        for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
            QWidget* w = findChild<QWidget*>(it.key());
            if (!w)
                continue;
            w->setVisible(it.value());
            // Its label goes with it, in whichever form holds it.
            for (QFormLayout* form : findChildren<QFormLayout*>())
                if (QWidget* label = form->labelForField(w))
                    label->setVisible(it.value());
        }
    if (auto* label = findChild<QLabel*>(QStringLiteral("lb_kerelemdate")))
        label->setText(kerelemdate_caption(g));
    const vehicle_page_state v = vehicle_page(g);
    if (QWidget* page = findChild<QWidget*>(QStringLiteral("pg_jarmu_lap")))
        page->setEnabled(v.enabled);
    for (const auto& [name, shown] : {std::pair{"cont_tulaj", v.owner}, std::pair{"cont_ship", v.ship}, std::pair{"cont_aero", v.aircraft}})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name)))
            w->setVisible(shown);
}

void qev_adatkarbantarto::store()
{
    if (!sheet_)
        return;
    // An editor still open in a grid gives its text to the row first.
    cell_page_->store();
    if (station_page_)
        station_page_->store();
    // A code list with the cursor still in it gives its code as on leaving.
    if (auto* combo = qobject_cast<ui::listitemcode_combobox*>(QApplication::focusWidget()); combo && isAncestorOf(combo))
        combo->valid();
    net_binder_.store(sheet_->ohalozat);
    for (QLineEdit* e : period_boxes_)
        sheet_->ohalozat.insert(e->objectName(), e->text().remove(u'.').remove(u'_').trimmed());
    site_binder_.store(sheet_->osite);
    vehicle_binder_.store(sheet_->ojarmu);
    // A partner code typed but not yet left counts as left.
    if (vehicle_owner_code_) {
        const QString typed = vehicle_owner_code_->text().trimmed();
        if (!typed.isEmpty() && typed != sheet_->ojarmutulaj.value(QStringLiteral("partnerkod")).toString())
            vehicle_owner_by_code(*sheet_, typed);
    }
    // A role code typed but not yet left counts as left.
    for (const role_row& r : role_rows_) {
        const QString typed = r.code->text().trimmed();
        if (!typed.isEmpty() && typed != record_of(*sheet_, r.role).value(QStringLiteral("partnerkod")).toString())
            role_by_code(*sheet_, r.role, typed);
    }
}

void qev_adatkarbantarto::refresh()
{
    if (!sheet_)
        return;
    net_binder_.load(sheet_->ohalozat);
    for (QLineEdit* e : period_boxes_)
        e->setText(sheet_->ohalozat.value(e->objectName()).toString().leftJustified(4, u' ').left(4));
    site_binder_.load(sheet_->osite);
    vehicle_binder_.load(sheet_->ojarmu);
    for (const role_row& r : role_rows_) {
        const QVariantMap& p = record_of(*sheet_, r.role);
        r.code->setText(p.value(QStringLiteral("partnerkod")).toString());
        r.name->setText(text::rtrim(p.value(QStringLiteral("nev")).toString()));
        r.name->setCursorPosition(0);
        r.town->setText(text::rtrim(p.value(QStringLiteral("tel_varos")).toString()));
        if (r.id)
            r.id->setText(sheet_->ohalozat.value(QString::fromLatin1(info_of(r.role).id_field)).toString());
    }
    if (clerk_name_) {
        clerk_name_->setText(text::rtrim(sheet_->ohalugyintezo.value(QStringLiteral("nev")).toString()));
        clerk_phone_->setText(text::rtrim(sheet_->ohalugyintezo.value(QStringLiteral("telefon")).toString()));
        clerk_id_->setText(sheet_->ohalozat.value(QStringLiteral("pid_ugyintezo")).toString());
    }
    vehicle_owner_code_->setText(sheet_->ojarmutulaj.value(QStringLiteral("partnerkod")).toString());
    vehicle_owner_name_->setText(text::rtrim(sheet_->ojarmutulaj.value(QStringLiteral("nev")).toString()));
    cell_page_->refresh();
    if (station_page_)
        station_page_->load();
    fill_info_bar();
    apply_visibility();
}

void qev_adatkarbantarto::show_focus(const save_focus& focus)
{
    for (int i = 0; i < pgf_->count(); ++i)
        if (pgf_->widget(i)->objectName() == focus.page)
            pgf_->setCurrentIndex(i);
    if (QWidget* w = findChild<QWidget*>(focus.control))
        w->setFocus();
}

void qev_adatkarbantarto::adatmentes()
{
    store();
    const save_result r = sheet_->adatmentes(worker_);
    if (r.saved)
        settle();
    else
        refresh();
    if (r.focus)
        show_focus(*r.focus);
}

bool qev_adatkarbantarto::closewindow()
{
    if (sheet_) {
        store();
        if (sheet_->modified()
            && ui::message(shell::unsaved_edits_question(), ui::msg_question_no, QStringLiteral("Figyelem"))
                   != ui::id_yes)
            return false;
    }
    closing_ = true;
    close();
    return true;
}

void qev_adatkarbantarto::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closewindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void qev_adatkarbantarto::closeEvent(QCloseEvent* event)
{
    // Only the command bar closes the window, and only after its question.
    if (!closing_ && opened() && !closewindow()) {
        event->ignore();
        return;
    }
    event->accept();
}

QWidget* qev_adatkarbantarto::skip_bar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pbgr_skip"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 0, 0);
    struct button {
        const char *name, *caption, *tooltip, *status;
        int step;
    };
    for (const button& b : {button{"pb_idx_10", "<<", "Vissza 10 rekord", "Beállított index szerint 10-et visszalép", -10},
                            button{"pb_idx_1", "<", "Előző rekord", "Beállított index szerint előzre lép", -1},
                            button{"pb_idx1", ">", "Következő rekord", "Beállított index szerint a következőre lép", 1},
                            button{"pb_idx10", ">>", "Előre 10 rekord", "Beállított index szerint 10-et előre lép", 10}}) {
        auto* w = command_button(bar, b.name, b.caption, b.tooltip, b.status);
        const int step = b.step;
        connect(w, &QToolButton::clicked, this, [this, step] { leptetes(step); });
        row->addWidget(w);
    }
    return bar;
}

QWidget* qev_adatkarbantarto::info_bar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("info_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    struct box {
        const char *name, *label, *tooltip;
        int length;
        bool right;
    };
    for (const box& b : {box{"info_pkod", "Infó: P.kód: ", "Partnerkód infó/keresés", 6, true},
                         box{"info_hkod", "H.kód:", "Hálózatkód infó/keresés", 31, false},
                         box{"info_okiratszam", "Irat: ", "Okiratszám", 20, false},
                         box{"info_akod", "Á.kód: ", "Állomáskód", 4, true},
                         box{"info_allomasnev", "Neve: ", "Állomás neve", 40, false}}) {
        auto* e = new QLineEdit(bar);
        const QString name = QString::fromLatin1(b.name);
        e->setObjectName(name);
        e->setMaxLength(b.length);
        e->setToolTip(QString::fromUtf8(b.tooltip));
        if (b.right)
            e->setAlignment(Qt::AlignRight);
        if (name == u"info_pkod" || name == u"info_akod")
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(b.length)), e));
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(std::min(b.length, 30) + 1, u'0')));
        row->addWidget(new QLabel(QString::fromUtf8(b.label), bar));
        row->addWidget(e);
        info_.insert(name, e);
        connect(e, &QLineEdit::editingFinished, this, [this, name] { info_left(name); });
    }
    row->addStretch();
    return bar;
}

void qev_adatkarbantarto::fill_info_bar()
{
    const auto set = [this](const char* box, const QVariant& v) {
        QLineEdit* e = info_.value(QString::fromLatin1(box));
        e->setText(v.toString());
        e->setCursorPosition(0);  // a long name shows its beginning
    };
    set("info_pkod", sheet_->ohaltulaj.value(QStringLiteral("partnerkod")));
    set("info_hkod", sheet_->ohalozat.value(QStringLiteral("halozatkod")));
    set("info_okiratszam", sheet_->ohalozat.value(QStringLiteral("okiratszam")));
    set("info_akod", sheet_->osite.value(QStringLiteral("allomaskod")));
    set("info_allomasnev", sheet_->osite.value(QStringLiteral("allomasnev")));
}

bool qev_adatkarbantarto::network_page() const
{
    return pgf_ && pgf_->currentIndex() == 0;
}

bool qev_adatkarbantarto::may_discard()
{
    store();
    if (!sheet_->modified())
        return true;
    if (ui::message(shell::unsaved_edits_question(), ui::msg_question_no, QStringLiteral("Figyelem"))
        == ui::id_yes)
        return true;
    // The user keeps the sheet: the boxes show its values again.
    refresh();
    return false;
}

bool qev_adatkarbantarto::read(qint64 halozatid, qint64 siteid)
{
    // A sheet that could not be read stays on screen as it was, edits and all (told).
    if (!sheet_->database_read(halozatid, siteid))
        return false;
    settle();
    return true;
}

void qev_adatkarbantarto::leptetes(int n)
{
    if (n == 0 || !may_discard())
        return;
    const step_result r = registry::leptetes(*sheet_, network_page(), n);
    if (r.failed || !read(r.target.halozatid, r.target.siteid))
        return;
    if (!r.status.isEmpty())
        ui::status(r.status, 2000);
}

void qev_adatkarbantarto::info_left(const QString& box)
{
    QLineEdit* e = info_.value(box);
    const QString typed = e->text();
    const auto text = [this](const char* name) { return info_.value(QString::fromLatin1(name))->text(); };
    // Nothing typed, or what the sheet shows already: no search.
    const QHash<QString, QString> shown{{QStringLiteral("info_pkod"), sheet_->ohaltulaj.value(QStringLiteral("partnerkod")).toString()},
                                        {QStringLiteral("info_hkod"), sheet_->ohalozat.value(QStringLiteral("halozatkod")).toString()},
                                        {QStringLiteral("info_okiratszam"), sheet_->ohalozat.value(QStringLiteral("okiratszam")).toString()},
                                        {QStringLiteral("info_akod"), sheet_->osite.value(QStringLiteral("allomaskod")).toString()},
                                        {QStringLiteral("info_allomasnev"), sheet_->osite.value(QStringLiteral("allomasnev")).toString()}};
    if (typed.trimmed().isEmpty() || typed == shown.value(box))
        return;
    if (!may_discard()) {
        fill_info_bar();
        return;
    }
    search_result r;
    if (box == u"info_pkod")
        r = info_pkod(*sheet_, typed);
    else if (box == u"info_hkod")
        r = info_hkod(*sheet_, text("info_pkod"), typed);
    else if (box == u"info_okiratszam")
        r = info_okiratszam(*sheet_, text("info_pkod"), text("info_hkod"), typed);
    else if (box == u"info_akod")
        r = info_akod(*sheet_, text("info_pkod"), text("info_hkod"), text("info_okiratszam"), typed);
    else
        r = info_allomasnev(*sheet_, typed, [this](const QList<name_match>& matches) {
            QDialog list(this);
            list.setWindowTitle(QStringLiteral("Adatbázis egy táblájának módosítása"));
            auto* box_layout = new QVBoxLayout(&list);
            box_layout->addWidget(new QLabel(QStringLiteral("Szűrőnek megfelelő névvel rendelkező állomások"), &list));
            auto* rows = new QListWidget(&list);
            rows->setObjectName(QStringLiteral("lst_allomasnev"));
            for (const name_match& m : matches)
                rows->addItem(m.allomasnev + QStringLiteral("   ") + m.partnerkod + u'/' + m.halozatkod + u'/' + m.okiratszam + u'/'
                              + m.allomaskod + QStringLiteral("   ") + m.varos);
            rows->setCurrentRow(0);
            box_layout->addWidget(rows);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &list);
            connect(buttons, &QDialogButtonBox::accepted, &list, &QDialog::accept);
            connect(rows, &QListWidget::itemDoubleClicked, &list, &QDialog::accept);
            box_layout->addWidget(buttons);
            list.exec();
            return rows->currentRow();
        });
    if (r.read)
        read(r.read->halozatid, r.read->siteid);
    else
        fill_info_bar();
    if (r.box)
        e->setText(*r.box);
}

void qev_adatkarbantarto::new_sheet()
{
    new_sheet_menu(network_page() ? QStringLiteral("Új, üres hálózat adatlap") : QStringLiteral("Új, üres állomás adatlap"));
}

void qev_adatkarbantarto::new_sheet_menu(const QString& choice)
{
    store();
    const bool stored = sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong() > 0
                        && sheet_->osite.value(QStringLiteral("siteid")).toLongLong() > 0;
    if (!stored
        && ui::message(QStringLiteral("Korábban már kértél üres adatlapot, amit még nem mentettél el!") + crlf
                           + QStringLiteral("Biztosan újat kérsz?"),
                       ui::msg_question, QStringLiteral("Figyelem"))
               != ui::id_yes)
        return;
    QString chosen = choice;
    if (chosen.isEmpty()) {
        QMenu menu(this);
        const QStringList texts = network_page()
                                      ? QStringList{QStringLiteral("Új, üres hálózat adatlap"),
                                                    QStringLiteral("Hálózat adatlap duplikálása állomás adatlap nélkül"), QString(),
                                                    QStringLiteral("Hálózat és a hozzá tartozó állomások duplikálása")}
                                      : QStringList{QStringLiteral("Új, üres állomás adatlap"),
                                                    QStringLiteral("Új állomás adatlap az előző alapján."), QString(),
                                                    QStringLiteral("Új állomás adatlap, mint az aktuális ellenállomása")};
        for (const QString& t : texts) {
            if (t.isEmpty()) {
                menu.addSeparator();
                continue;
            }
            QAction* a = menu.addAction(t);
            if (t == texts.last())
                a->setEnabled(network_page() ? stored : sheet_->osite.value(QStringLiteral("siteid")).toLongLong() > 0);
        }
        QAction* picked = menu.exec(QCursor::pos());
        if (!picked) {
            ui::status(QStringLiteral("Nem tudom mit is kellene tennem! Szólj a fejlesztőnek, mert valamit elgépelhetett!"), 2000, true);
            return;
        }
        chosen = picked->text();
    }
    // A copy written at once reads the copy; the other choices replace the sheet on screen.
    if (chosen != u"Hálózat és a hozzá tartozó állomások duplikálása" && !may_discard())
        return;
    const QDate today = QDate::currentDate();
    if (chosen == u"Új, üres hálózat adatlap") {
        sheet_->get_newemptyobject(QStringLiteral("ALL"));
        sheet_->ohalozat.insert(QStringLiteral("kerelemdate"), today);
        sheet_->ohalozat.insert(QStringLiteral("ervdate"), today.addDays(365));
        settle();
        show_focus({QStringLiteral("pg_hal"), QStringLiteral("halozatkod")});
    } else if (chosen == u"Hálózat adatlap duplikálása állomás adatlap nélkül") {
        dup_network_sheet(*sheet_);
        settle();
        show_focus({QStringLiteral("pg_hal"), QStringLiteral("halozatkod")});
    } else if (chosen == u"Hálózat és a hozzá tartozó állomások duplikálása") {
        if (!may_discard())
            return;
        shell::interrupt_watch watch;
        if (halozat_duplikalas(*sheet_, worker_, [&watch] { return watch.interrupted(); }).copied)
            settle();
        show_focus({QStringLiteral("pg_hal"), QStringLiteral("halozatkod")});
    } else if (chosen == u"Új, üres állomás adatlap") {
        sheet_->get_newemptyobject(QStringLiteral("NEWSITE"));
        settle();
        show_focus({QStringLiteral("pg_all"), QStringLiteral("allomaskod")});
    } else if (chosen == u"Új állomás adatlap az előző alapján.") {
        dup_site_in_memory(*sheet_);
        settle();
        show_focus({QStringLiteral("pg_all"), QStringLiteral("allomaskod")});
    } else if (chosen == u"Új állomás adatlap, mint az aktuális ellenállomása") {
        if (!dup_site_ellenall_in_memory(*sheet_))
            return;
        settle();
        show_focus({QStringLiteral("pg_all"), QStringLiteral("allomaskod")});
    }
}

qint64 qev_adatkarbantarto::choose_id(bool network, qint64 start)
{
    const QString tmpdir = oenv_.dir_path(oenv_.tmpdir);
    auto table = network ? xf_select_halozat(*sheet_, tmpdir) : xf_select_site(*sheet_, tmpdir);
    if (!table)
        return 0;
    const QString key = network ? QStringLiteral("halozatid") : QStringLiteral("siteid");
    xfind_para para;
    para.xf_path = para.xf_tmpdir = tmpdir;
    para.xfw_title = network ? QStringLiteral("Hálózat keresés, választás") : QStringLiteral("Állomás keresés, választás");
    para.xfw_jellege = xfind_kereso;
    para.xfw_windowtype = 1;
    para.forras_dbfnevelo = session_.prefix();
    para.xfgr_maxcolumnwidth = 150;
    const qint64 shown = start >= 0 ? start : (network ? sheet_->ohalozat : sheet_->osite).value(key).toLongLong();
    const qint64 row = choice_chooser_ ? choice_chooser_(*table, shown)
                                       : xfind_choose(table->db, table->table, para, table->captions,
                                                      choice_row_of(*table, key, shown), this);
    const qint64 chosen = row > 0 ? choice_value(*table, row, key) : 0;
    xf_dbc_close(*table);
    return chosen;
}

qint64 qev_adatkarbantarto::choose_in_list(const QString& mode, qint64 ellen_sid)
{
    const bool network = mode == QStringLiteral("Hal");
    if (choice_chooser_)
        return choose_id(network, !network && ellen_sid > 0 ? ellen_sid : -1);
    const QVariant chosen = shell::form_registry::instance()
                                .call(QStringLiteral("qev_halozatsite_valasztolista"), this,
                                      picklists::halozatsite_call::of(*sheet_, mode, ellen_sid).args())
                                .value_or(QVariant(0));
    return std::max<qint64>(0, chosen.toLongLong());
}

qint64 qev_adatkarbantarto::choose_counter_station_old()
{
    const QVariant chosen = shell::form_registry::instance()
                                .call(QStringLiteral("qev_sitekapcsolat_valasztolista"), this,
                                      picklists::halozatsite_call::of(*sheet_, QStringLiteral("Eall")).args())
                                .value_or(QVariant(0));
    return std::max<qint64>(0, chosen.toLongLong());
}

void qev_adatkarbantarto::choose(bool network)
{
    if (!may_discard())
        return;
    if (const qint64 chosen = choose_id(network); chosen > 0) {
        if (const auto t = network ? chosen_network(*sheet_, chosen) : chosen_station(*sheet_, chosen))
            read(t->halozatid, t->siteid);
    } else {
        ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    }
    show_focus(network ? save_focus{QStringLiteral("pg_hal"), QStringLiteral("halozatkod")}
                       : save_focus{QStringLiteral("pg_all"), QStringLiteral("allomaskod")});
}

void qev_adatkarbantarto::start_map(const QString& kind)
{
    store();
    map_.xt_terkepinditas(kind, {sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong(),
                                 sheet_->ohalozat.value(QStringLiteral("pid_tulaj")).toLongLong(),
                                 sheet_->osite.value(QStringLiteral("siteid")).toLongLong()});
}

bool qev_adatkarbantarto::del_rightclick_main()
{
    store();
    const QString tmpdir = oenv_.dir_path(oenv_.tmpdir);
    const auto rows = del_fill_preselect(*sheet_, tmpdir, network_page());
    if (!rows || *rows == 0)
        return false;
    // The tick list is the registry's pick-list window; it opens by name and answers the
    // ticked rows, which go with the delete button's own delete after one question.
    const bool networks = network_page();
    const auto shown = shell::form_registry::instance().call(QStringLiteral("qev_premarker"), this, {tmpdir, delpreselect_table});
    if (!shown)
        return false;
    QList<qint64> ids;
    for (const QVariant& row : shown->toList())
        ids << row.toMap().value(networks ? QStringLiteral("halozatid") : QStringLiteral("siteid")).toLongLong();
    if (ids.isEmpty() || !may_discard())
        return true;
    const qint64 shown_network = sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong();
    const qint64 shown_station = sheet_->osite.value(QStringLiteral("siteid")).toLongLong();
    if (const auto next = delete_preselected(*sheet_, worker_, networks, ids)) {
        // The sheet on screen stays unless it went with the others.
        if (ids.contains(networks ? shown_network : shown_station))
            read(next->halozatid, next->siteid);
        else
            read(shown_network, shown_station);
    }
    return true;
}

QWidget* qev_adatkarbantarto::open_tabular_editor()
{
    store();
    auto* editor = new picklists::qev_quickedit(oenv_, worker_, sheet_->osite.value(QStringLiteral("siteid")).toLongLong(), parentWidget());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (!editor->opened()) {
        editor->deleteLater();
        return nullptr;
    }
    QPointer<qev_adatkarbantarto> self(this);
    editor->set_on_close([self](bool changed) {
        if (!self || !changed)
            return;
        const qint64 halozatid = self->sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong();
        const qint64 siteid = self->sheet_->osite.value(QStringLiteral("siteid")).toLongLong();
        if (self->may_discard())
            self->read(halozatid, siteid);
    });
    ui::show_form(editor);
    return editor;
}

void qev_adatkarbantarto::torles()
{
    store();
    const std::optional<sheet_target> next =
        network_page() ? delete_network(*sheet_, worker_) : delete_station(*sheet_, worker_);
    if (next)
        read(next->halozatid, next->siteid);
}

void register_registry_forms()
{
    // The tabular editor opens beside the registry window it is called from.
    shell::form_registry::instance().add(QStringLiteral("qev_quickedit"), [](QWidget* parent, const QVariantList&) {
        if (auto* w = qobject_cast<qev_adatkarbantarto*>(parent))
            w->open_tabular_editor();
    });
    // The network merge is the window's own, from its network menu.
    shell::form_registry::instance().add(QStringLiteral("halozat_osszefuzes"), [](QWidget* parent, const QVariantList&) {
        if (auto* w = qobject_cast<qev_adatkarbantarto*>(parent))
            w->halozat_osszefuzes();
    });
    shell::form_registry::instance().add(QStringLiteral("qev_adatkarbantarto"), [](QWidget* parent, const QVariantList&) {
        auto* w = new qev_adatkarbantarto(parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (!w->opened()) {
            w->deleteLater();
            return;
        }
        ui::show_form(w);
        // No close box on the title: the window closes through its command bar.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
                sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
                break;
            }
    });
}

}  // namespace qaltin::station::registry
