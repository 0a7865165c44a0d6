/*
 * Drives the registry's maintenance window, where tab pages edit one in-memory sheet holding the
 * current network, station, vehicle and partner records. store() carries the boxes' contents into
 * the sheet, and refresh() carries the sheet back into the pages built so far. Commands first
 * store what is typed, ask before edits would be lost, and then replace the sheet through read()
 * or rework it in place. Both ways end in settle(), which shows the result and clears the modified
 * flag that the discard question depends on. The network page is built with the window and the
 * others on first use, so code touching a page must either build it or allow for its absence. The
 * last function makes the window and two of its tools available by name in the form registry.
 */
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

#include "geodesy/listitemcode.h"

#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/interrupt.h"
#include "shell/record_frame.h"
#include "shell/user.h"

#include "platform/db/field_rules.h"
#include "platform/ui/codelist_combo.h"
#include "platform/ui/form_host.h"
#include "platform/ui/panels_once.h"
#include "platform/ui/text_label.h"
#include "platform/message.h"
#include "platform/text/text.h"
#include "platform/ui/window_teardown.h"
#include "platform/ui/text_measure.h"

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

// Object names are plain ASCII identifiers, so Latin-1 reading is enough, while captions and tips
// hold accented letters and must be read as UTF-8. The parent widget owns the button.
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

// The boxes, buttons and labels of a part of the window draw their panels and texts once and copy them
// (see ui::draw_panel_once); a code list's own edit is drawn by its box, whose panel it is.
void panels_drawn_once(QWidget* part)
{
    // findChildren() goes down the whole tree but sees just the widgets that exist now. It must
    // therefore run after a part is complete, which is why build_page() calls it again for each
    // page made later.
    for (QLineEdit* e : part->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            ui::draw_panel_once(e);
    for (QLabel* l : part->findChildren<QLabel*>())
        ui::draw_panel_once(l);
    for (QAbstractButton* b : part->findChildren<QAbstractButton*>())
        ui::draw_panel_once(b);
}

}  // namespace

// If the session does not open, the constructor leaves early with no sheet and no pages. The
// registration at the end of the code therefore tests opened() before it shows the window, and
// store() and refresh() check for a null sheet.
qev_adatkarbantarto::qev_adatkarbantarto(QWidget* parent) : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("qev_adatkarbantarto"));
    shell::load_form_environment(oenv_, worker_);
    if (!session_.open(oenv_)) {
        kileptetes_ = true;
        return;
    }
    // Order matters here: the sheet works on the open session, and the cell operations take a
    // reference to the sheet.
    sheet_ = std::make_unique<registry_sheet>(session_);
    cell_ops_ = std::make_unique<cell_operations>(*sheet_);
    setWindowTitle(QStringLiteral("Állomás adatok") + QStringLiteral("     /Dbc: ")
                   + QDir::toNativeSeparators(session_.container_path()) + u'/');
    {
        // Every code-list box of the pages reads its list from the same file as it is made: held
        // open meanwhile, each box reads on the open connection instead of opening the file anew.
        const auto code_lists = geodesy::open_listitemcode(geodesy::code_list_start_dir());
        // The widgets come first, then the sheet is initialised, and settle() shows it. Until
        // settle() has run, the boxes do not reflect the sheet.
        build();
        panels_drawn_once(this);
        sheet_->init();
        settle();
    }
    // The map's stations come from this window's registry and open in this window.
    map_.set_context({session_.db(), oenv_.dir_path(oenv_.tmpdir), [this](qint64 halozatid, qint64 siteid) {
                          // A no to the discard question ends the map's request without even
                          // raising the window. A failed read still brings the window forward, but
                          // leaves the page in front and the cursor where they were.
                          if (!may_discard())
                              return;
                          if (read(halozatid, siteid))
                              show_focus({QStringLiteral("pg_all"), QStringLiteral("allomaskod")});
                          show();
                          raise();
                      }});
}

void qev_adatkarbantarto::tint_pages()
{
    // The page in front is light and the pages behind it grey, as their tabs are (a page behind
    // is hidden: its tint shows only on its tab).
    for (int i = 0; i < pgf_->count(); ++i) {
        // The tabs hold scroll areas, so the page itself is one level down. An area whose page is
        // still to be built gives null here and is passed over; build_page() calls this method
        // again once the page is there.
        auto* area = qobject_cast<QScrollArea*>(pgf_->widget(i));
        QWidget* page = area ? area->widget() : pgf_->widget(i);
        if (!page)
            continue;  // not built yet: tinted when it is
        // Works on a copy of the page's own palette, so the other colour roles stay as they are.
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, i == pgf_->currentIndex() ? QColor(240, 240, 240) : QColor(128, 128, 128));
        page->setPalette(palette);
        // A child widget does not paint its background role by itself, so without this the new
        // colour would not be seen.
        page->setAutoFillBackground(true);
    }
}

void qev_adatkarbantarto::settle()
{
    // The sheet as the boxes show it is the sheet as read or saved, with the current cell's
    // direction table and average.
    cell_ops_->szamit_tmptorony();
    // The derived values are computed before refresh() so that the boxes show them. store() then
    // takes back what the boxes made of the values, for instance trimmed or padded text, and
    // clearing the flag comes last so that such differences do not count as the user's edits.
    cell_ops_->szamit_erpatlag();
    refresh();
    store();
    sheet_->mark_unmodified();
}

qev_adatkarbantarto::~qev_adatkarbantarto()
{
    ui::detach_children(this);
    // A box that loses the cursor while the window is taken apart would run its rule on a
    // sheet that is going: no box speaks any more.
    for (QWidget* w : findChildren<QWidget*>())
        w->blockSignals(true);
    // Nor may the cursor move on to another box while the window goes: a code list's box
    // checks its entry into the sheet when it gets or loses the cursor.
    for (QWidget* w : findChildren<QWidget*>())
        w->setFocusPolicy(Qt::NoFocus);
    // Taking the cursor away by hand while the sheet still exists leaves nothing to react later,
    // when the widgets are destroyed. The signals are already blocked, so no editingFinished
    // handler runs from this.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The grids show rows of the sheet: they let go of them before it goes.
    delete cell_page_;
    // The cell page is deleted outright, while the station page just lets go of the sheet and is
    // destroyed later with the widget tree.
    if (station_page_)
        station_page_->release();
    // The sheet was made on the session, so it goes before the session is closed.
    sheet_.reset();
    session_.close();
}

// Makes a text edit tied to one field of a record. The object name is the field name, and
// apply_visibility() and show_focus() find the box by it, so it must match the keys used there.
// The binder then moves the value in both directions.
QLineEdit* qev_adatkarbantarto::line(record_binder& binder, const QString& field, int length, bool upper)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(field);
    e->setMaxLength(length);
    // The width is measured in wide letters with two to spare and is capped: a field of 6 gets
    // room for 8, and one of 200 gets min(200, 60) + 2 = 62. The cap limits the width alone; the
    // box still takes 200 characters.
    e->setMaximumWidth(ui::remembered_advance(*e, QString(std::min(length, 60) + 2, u'M')));
    binder.text(field, e, upper);
    return e;
}

number_edit* qev_adatkarbantarto::number(record_binder& binder, const QString& field, int places, int decimals)
{
    auto* e = new number_edit(places, decimals, this);
    e->setObjectName(field);
    // The three extra digits leave room beyond the number itself: 6 places with 2 decimals give 6
    // + 2 + 3 = 11 digits. A negative number of decimals counts as none, so it cannot narrow the
    // box.
    e->setMaximumWidth(ui::remembered_advance(*e, QString(places + std::max(decimals, 0) + 3, u'0')));
    binder.number(field, e);
    return e;
}

// The vehicle owner's code box: the typed code is taken as the box is left.
QLineEdit* qev_adatkarbantarto::owner_code_box(const QString& name, QLabel** name_label)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(6);
    // The pattern accepts zero digits as well, so the box may be emptied and left.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), e));
    auto* label = new QLabel(this);
    // The label's name is the part of the box's name before the first underscore plus "_nev": a
    // box named "abc_kod" would get "abc_nev".
    label->setObjectName(name.section(u'_', 0, 0) + QStringLiteral("_nev"));
    *name_label = label;
    // The handler does no lookup of its own. store() notices that the code differs from the
    // sheet's owner and fetches the partner, and refresh() then shows the code and name the sheet
    // ended up with.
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
    // These take positions 0 to 4 of the row and the stretch after them takes position 5. The
    // inserts further down count on this.
    for (auto* b : {pb_new, pb_save, pb_del, pb_esc, pb_print})
        bar_row->addWidget(b);
    bar_row->addStretch();
    connect(pb_new, &QToolButton::clicked, this, &qev_adatkarbantarto::new_sheet);
    // The right button passes no choice, so new_sheet_menu() puts up its menu, whereas the left
    // button goes through new_sheet(), which names the choice itself.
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
        // Both spreadsheet exports are served by the same form, told apart by its first argument,
        // so they are available together.
        area->setEnabled(net->isEnabled());
        sheet->setEnabled(forms.has(QStringLiteral("qev_sitetoexcel")));
        QAction* chosen = menu.exec(QCursor::pos());
        // Storing after the menu has closed puts text still being typed into the records that the
        // arguments below are taken from.
        store();
        const QString pkod = sheet_->ohaltulaj.value(QStringLiteral("partnerkod")).toString();
        const QString hkod = sheet_->ohalozat.value(QStringLiteral("halozatkod")).toString();
        const QString okirat = sheet_->ohalozat.value(QStringLiteral("okiratszam")).toString();
        // A dismissed menu returns null, which matches no action and ends in the bell. The network
        // export gets the trimmed document number with a star, so "AB1" goes as "AB1*". The area
        // export gets both coordinates as whole numbers right-aligned to ten characters, so 245100
        // is preceded by four spaces. The station code is left empty when the network page is in
        // front.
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
    // Checked once, while the bar is built: the report must already be registered by then for the
    // button to be enabled.
    pb_print->setEnabled(shell::form_registry::instance().has(QStringLiteral("qevrep_adatlapnyomtatas")));
    connect(pb_print, &QToolButton::clicked, this, [this] {
        // Text still in the boxes has to be in the sheet before the keys are read. An empty last
        // argument stands for the network page being in front, otherwise it is the station's code.
        store();
        shell::form_registry::instance().open(
            QStringLiteral("qevrep_adatlapnyomtatas"), parentWidget(),
            {sheet_->ohaltulaj.value(QStringLiteral("partnerkod")), sheet_->ohalozat.value(QStringLiteral("halozatkod")),
             sheet_->ohalozat.value(QStringLiteral("okiratszam")),
             network_page() ? QString() : sheet_->osite.value(QStringLiteral("allomaskod")).toString()});
    });
    // Position 5 is where the stretch stands, so the stepping buttons slip in before it and the
    // stretch moves to 6. The map button is later inserted at 6, which puts it after the stepping
    // buttons and still before the stretch.
    bar_row->insertWidget(5, skip_bar());
    // The map is the map subsystem's: until it is installed the button stays disabled.
    auto* pb_mapview = command_button(bar, "pb_mapview", "Térkép", "Térkép", "Térképes megjelenítés bekapcsolása");
    pb_mapview->setEnabled(bool(installed_map_services()));
    connect(pb_mapview, &QToolButton::clicked, this, [this] { start_map(QStringLiteral("Hal")); });
    connect(pb_mapview, &action_button::right_clicked, this, [this] {
        QMenu menu(this);
        // Each entry pairs a caption with the kind that start_map() passes on. A pair with an
        // empty caption becomes a separator.
        const QList<std::pair<QString, QString>> bars{
            {QStringLiteral("Aktuális hálózat kirajzolása a térképre"), QStringLiteral("Hal")},
            {QStringLiteral("Partner összes hálózatának kirajzolása a térképre"), QStringLiteral("Par")},
            {QStringLiteral("Aktuális telephely 50m-es körzete a térképre"), QStringLiteral("Telep")},
            {QString(), QString()},
            {QStringLiteral("Aktuális hálózat kiírása a kml file-ba"), QStringLiteral("HalKml")},
            {QStringLiteral("Partner összes hálózatának kiírása a kml file-ba"), QStringLiteral("ParKml")}};
        // Remembers which kind belongs to which action, so that the action returned by the menu
        // can be turned into the argument of start_map().
        QHash<QAction*, QString> kinds;
        for (const auto& [text, kind] : bars) {
            if (text.isEmpty())
                menu.addSeparator();
            else
                kinds.insert(menu.addAction(text), kind);
        }
        // The stations the open map shows, as a spreadsheet.
        QAction* to_xls = menu.addAction(QStringLiteral("Térképen megjelenő állomások kiírása xls file-ba"));
        // Exporting and closing both need an open map, so both are disabled without one.
        to_xls->setEnabled(map_.mapview());
        menu.addSeparator();
        QAction* close_map = menu.addAction(QStringLiteral("Térkép lezárása"));
        close_map->setEnabled(map_.mapview());
        // Dismissing the menu gives null, which is in none of the branches, so nothing happens.
        QAction* chosen = menu.exec(QCursor::pos());
        if (chosen == close_map)
            map_.close_map();
        else if (chosen == to_xls && map_.selection())
            (void)map_.selection()->dbc_export_to_excel();  // it tells what it wrote or why not
        else if (kinds.contains(chosen))
            start_map(kinds.value(chosen));
    });
    bar_row->insertWidget(6, pb_mapview);
    root->addWidget(bar);
    root->addWidget(info_bar());

    pgf_ = new QTabWidget(this);
    pgf_->setObjectName(QStringLiteral("pgf"));
    // The tint is drawn on the tabs, which are seen whichever page is in front: the tab of the
    // page in front light, the tabs of the pages behind it grey.
    pgf_->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { background: rgb(128, 128, 128); padding: 4px 10px; }"
                                                 "QTabBar::tab:selected { background: rgb(240, 240, 240); }"));
    // The network page is the first screen; the others are built when first shown.
    for (const auto& [name, caption] : {std::pair{"pg_hal", "Hálózat"}, std::pair{"pg_all", "Állomás"},
                                        std::pair{"pg_cella", "Cella / Sugárzási jellemzők"}, std::pair{"pg_jarmu", "Jármű"}}) {
        // The order of this list fixes the tab indices, so it has to agree with network_tab,
        // station_tab, cell_tab and vehicle_tab, by which the rest of the code addresses the
        // pages.
        auto* area = new QScrollArea(this);
        area->setObjectName(QString::fromLatin1(name));
        area->setWidgetResizable(true);
        // Before a tab is added, count() is the index it is about to get, so the test picks out
        // the network page. The other areas stay without a widget, and that is what page_built()
        // and build_page() read as "not built yet".
        if (pgf_->count() == network_tab)
            area->setWidget(make_network_page());
        pgf_->addTab(area, QString::fromUtf8(caption));
    }
    // Whatever the cursor was in is in the sheet before another page shows it.
    connect(pgf_, &QTabWidget::tabBarClicked, this, [this](int) { store(); });
    // A page coming to the front shows what the service (perhaps just typed) offers.
    connect(pgf_, &QTabWidget::currentChanged, this, [this](int index) {
        // The page must exist before the rest can act on it. store() comes before
        // apply_visibility() because visibility is decided from the service codes in the sheet.
        // The signal is connected after the tabs are added, since adding the first tab already
        // changes the current index.
        build_page(index);
        store();
        tint_pages();
        apply_visibility();
    });
    // No change of page has been signalled yet, so the first tint has to be asked for.
    tint_pages();
    root->addWidget(pgf_);
    resize(1180, 640);
}




void qev_adatkarbantarto::quick_table_edit(const quick_table& table, const QString& caption)
{
    // The right to modify is checked before the discard question, so a user without it is not
    // asked about edits for nothing.
    if (!shell::check_modify_right(worker_) || !may_discard())
        return;
    QDialog window(this, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    window.setObjectName(table.table + QStringLiteral("_gyorsmodositas"));
    window.setWindowTitle(QStringLiteral("Adatbázis egy táblájának módosítása"));
    auto* box = new QVBoxLayout(&window);
    box->addWidget(new QLabel(caption, &window));
    auto* grid = new QTableView(&window);
    grid->setObjectName(QStringLiteral("grd_") + table.table);
    // The grid is the model's parent and itself belongs to the dialog, so both go when the dialog
    // leaves scope. The ids needed afterwards are therefore read before the end of this method.
    auto* model = new quick_table_model(session_, table, grid);
    grid->setModel(model);
    // A cell takes what its field can hold, as it is typed.
    grid->setItemDelegate(new field_delegate(model->def().fields, grid));
    // Any table other than "site" is treated as the network table, here and when the chosen row is
    // turned into a target below.
    const QVariantMap& shown = table.table == u"site" ? sheet_->osite : sheet_->ohalozat;
    // A negative row means that the record on the sheet is not in the grid, for example a new one
    // without an id; the grid then opens with no row set.
    const int start = model->row_of(shown.value(table.key).toLongLong());
    if (start >= 0)
        grid->setCurrentIndex(model->index(start, 0));
    box->addWidget(grid);
    // The dialog takes 95 percent of this window's size in each direction: 1000 by 600 gives 950
    // by 570.
    if (QWidget* host = window.parentWidget())
        window.resize(host->size() * 0.95);
    // A driver, when set, works on the grid in place of the modal dialog. What follows is the same
    // in both cases.
    if (quick_edit_driver_)
        quick_edit_driver_(*grid);
    else
        window.exec();
    // The window shows the row the grid was left on.
    const qint64 chosen = grid->currentIndex().isValid() ? model->id_at(grid->currentIndex().row()) : 0;
    // With no row chosen a default target is read, so the sheet is read again after the table was
    // edited. With a row chosen, the lookup may find no target, and then the sheet stays as it is.
    std::optional<sheet_target> t = sheet_target{};
    if (chosen > 0)
        t = table.table == u"site" ? chosen_station(*sheet_, chosen) : chosen_network(*sheet_, chosen);
    if (t)
        read(t->halozatid, t->siteid);
}


// Asking for the tariff builds the station page if need be, with the side effects of build_page().
tariff_container& qev_adatkarbantarto::tariff()
{
    return station().tariff();
}

// Never gives a missing page: it is built first when necessary. make_cell_page() has to set
// cell_page_, because it is dereferenced right after. Code that must not cause a build tests
// cell_page_ itself, as store() does.
cell_page& qev_adatkarbantarto::cells()
{
    build_page(cell_tab);
    return *cell_page_;
}

station_page& qev_adatkarbantarto::station()
{
    build_page(station_tab);
    return *station_page_;
}

bool qev_adatkarbantarto::page_built(int index) const
{
    const auto* area = qobject_cast<const QScrollArea*>(pgf_->widget(index));
    return area && area->widget();
}

// Builds a page once: a tab whose area already holds a widget returns at once, so the method may
// be called freely. It stores, loads and shows as it goes, yet leaves the modified flag as it
// found it.
void qev_adatkarbantarto::build_page(int index)
{
    auto* area = qobject_cast<QScrollArea*>(pgf_->widget(index));
    if (!area || area->widget())
        return;
    // What the pages built already hold is in the sheet before the new one shows it.
    store();
    // Taken after the store above, so that edits typed on the existing pages are counted, and
    // before the new page can add differences of its own.
    const bool was_modified = sheet_->modified();
    // The page's code-list boxes read their lists on one connection, as the first page's do.
    const auto code_lists = geodesy::open_listitemcode(geodesy::code_list_start_dir());
    // Whatever is neither the station nor the cell tab gets the vehicle page. The network tab does
    // not come this far, because build() has already filled its area. The scroll area takes
    // ownership of the page.
    area->setWidget(index == station_tab ? make_station_page() : index == cell_tab ? make_cell_page() : make_vehicle_page());
    panels_drawn_once(area->widget());
    load_page(index);
    apply_visibility();
    tint_pages();
    // The values its boxes give back are the sheet's own: a sheet as read or saved stays so.
    store();
    // Loading and storing the new boxes may alter the form of a value without the user typing
    // anything. The flag is cleared just when it was clear before, so real edits are still asked
    // about.
    if (!was_modified)
        sheet_->mark_unmodified();
}

QWidget* qev_adatkarbantarto::make_station_page()
{
    // The pointer is kept beside the returned widget because station(), store() and load_page()
    // work through it.
    station_page_ = new station_page(*this);
    return station_page_;
}


// Works from the service codes in the sheet, not from the boxes, so call store() first when a box
// may hold a newer code. It finds widgets by name and skips those that do not exist, which lets it
// run while pages are still unbuilt.
void qev_adatkarbantarto::apply_visibility()
{
    // What the pages offer follows the service; hidden fields keep their values.
    const service_groups g = groups_of(sheet_->ohalozat.value(QStringLiteral("szolgalat")).toString(),
                                       sheet_->ohalozat.value(QStringLiteral("alszolgalat")).toString());
    if (cell_page_)
        cell_page_->set_broadcast_layout(g.vis_bc);
    // The window's widgets by name, looked through once: a name that only one widget bears is
    // that widget; another is found as ever.
    QHash<QString, QWidget*> named;
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty())
            continue;
        // A null entry marks a name borne by several widgets, and a third bearer leaves it null.
        // Qt itself causes such cases: the viewports of the scroll areas share one internal name.
        if (const auto it = named.find(name); it != named.end())
            it.value() = nullptr;
        else
            named.insert(name, w);
    }
    const auto find = [&](const QString& name) {
        // Three outcomes: a name not in the table gives null, a unique one gives its widget, and a
        // shared one falls back on findChild(), which makes the choice among the bearers.
        const auto it = named.constFind(name);
        return it == named.constEnd() ? nullptr : it.value() ? it.value() : findChild<QWidget*>(name);
    };
    // A field's label goes with it, in whichever form holds it.
    QHash<QWidget*, QWidget*> labels;
    for (QFormLayout* form : findChildren<QFormLayout*>())
        for (int row = 0; row < form->rowCount(); ++row) {
            // A row may lack one of its sides, or hold a layout where the widget would be. Such
            // rows get no pair, and their label is left alone.
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            if (field && field->widget() && label && label->widget())
                labels.insert(field->widget(), label->widget());
        }
    // The maps are applied one after another, so if a name occurs in more than one, the last map
    // decides.
    for (const auto& controls : {network_page_controls(g), station_page_controls(g), cell_page_controls(g)})
        for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
            QWidget* w = find(it.key());
            if (!w)
                continue;
            w->setVisible(it.value());
            if (QWidget* label = labels.value(w))
                label->setVisible(it.value());
        }
    if (auto* label = findChild<QLabel*>(QStringLiteral("lb_kerelemdate")))
        label->setText(kerelemdate_caption(g));
    const vehicle_page_state v = vehicle_page(g);
    // The page is missing until the vehicle tab is built. build_page() calls this method after
    // making it, so the state is applied then.
    if (QWidget* page = findChild<QWidget*>(QStringLiteral("pg_jarmu_lap")))
        page->setEnabled(v.enabled);
    for (const auto& [name, shown] : {std::pair{"cont_tulaj", v.owner}, std::pair{"cont_ship", v.ship}, std::pair{"cont_aero", v.aircraft}})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name)))
            w->setVisible(shown);
}

// Collects into the sheet what every built page holds at this moment, including entries the cursor
// has not left yet. Commands call it first, because clicking a button or pressing a key need not
// make a box finish its editing. Without a sheet, as when the session did not open, it does
// nothing.
void qev_adatkarbantarto::store()
{
    if (!sheet_)
        return;
    // An editor still open in a grid gives its text to the row first.
    if (cell_page_)
        cell_page_->store();
    if (station_page_)
        station_page_->store();
    // A code list with the cursor still in it gives its code as on leaving.
    if (auto* combo = qobject_cast<ui::listitemcode_combobox*>(QApplication::focusWidget()); combo && isAncestorOf(combo))
        combo->valid();
    // Comes after the focused code list has settled its entry above, so that the binders pick up
    // the checked code.
    net_binder_.store(sheet_->ohalozat);
    // Period boxes are kept without their punctuation: "12.31" is stored as "1231", and "__.__" as
    // an empty string. load_page() does the padding in the other direction.
    for (QLineEdit* e : period_boxes_)
        sheet_->ohalozat.insert(e->objectName(), e->text().remove(u'.').remove(u'_').trimmed());
    site_binder_.store(sheet_->osite);
    vehicle_binder_.store(sheet_->ojarmu);
    // A partner code typed but not yet left counts as left.
    if (vehicle_owner_code_) {
        // A lookup is made only when the code differs from the owner already in the sheet, so
        // repeated calls cost nothing. An empty box changes nothing: the sheet keeps its owner,
        // and the next refresh shows the code again.
        const QString typed = vehicle_owner_code_->text().trimmed();
        if (!typed.isEmpty() && typed != sheet_->ojarmutulaj.value(QStringLiteral("partnerkod")).toString())
            vehicle_owner_by_code(*sheet_, typed);
    }
    // A role code typed but not yet left counts as left.
    for (const role_row& r : role_rows_) {
        // The same rule for each role on the network page: an empty or unchanged code leaves the
        // role's partner record alone.
        const QString typed = r.code->text().trimmed();
        if (!typed.isEmpty() && typed != record_of(*sheet_, r.role).value(QStringLiteral("partnerkod")).toString())
            role_by_code(*sheet_, r.role, typed);
    }
}

void qev_adatkarbantarto::refresh()
{
    if (!sheet_)
        return;
    // The test is needed because load_page() uses the pages' pointers without checking them.
    for (int i = 0; i < pgf_->count(); ++i)
        if (page_built(i))
            load_page(i);
    // The search boxes above the tabs belong to no page, so they are filled separately. Visibility
    // comes last, since the service may have changed with the sheet.
    fill_info_bar();
    apply_visibility();
}

// Shows one page from the sheet. The page must be built: the station, cell and vehicle branches
// use their widgets unchecked, and refresh() and build_page() see to that.
void qev_adatkarbantarto::load_page(int index)
{
    if (index == station_tab) {
        site_binder_.load(sheet_->osite);
        station_page_->load();
    } else if (index == cell_tab) {
        cell_page_->refresh();
    } else if (index == vehicle_tab) {
        vehicle_binder_.load(sheet_->ojarmu);
        vehicle_owner_code_->setText(sheet_->ojarmutulaj.value(QStringLiteral("partnerkod")).toString());
        vehicle_owner_name_->setText(text::rtrim(sheet_->ojarmutulaj.value(QStringLiteral("nev")).toString()));
    } else if (index == network_tab) {
        net_binder_.load(sheet_->ohalozat);
        // Periods are brought to exactly four characters: "61" is followed by two blanks, and
        // anything longer is cut after the fourth.
        for (QLineEdit* e : period_boxes_)
            e->setText(sheet_->ohalozat.value(e->objectName()).toString().leftJustified(4, u' ').left(4));
        for (const role_row& r : role_rows_) {
            const QVariantMap& p = record_of(*sheet_, r.role);
            r.code->setText(p.value(QStringLiteral("partnerkod")).toString());
            r.name->setText(text::rtrim(p.value(QStringLiteral("nev")).toString()));
            // Puts the cursor at the start so that a name longer than its box shows its beginning
            // instead of its end.
            r.name->setCursorPosition(0);
            r.town->setText(text::rtrim(p.value(QStringLiteral("tel_varos")).toString()));
            // Not every role has an id box. Where there is one, the id comes from the network
            // record, under the field that info_of() names for the role.
            if (r.id)
                r.id->setText(sheet_->ohalozat.value(QString::fromLatin1(info_of(r.role).id_field)).toString());
        }
        clerk_name_->setText(text::rtrim(sheet_->ohalugyintezo.value(QStringLiteral("nev")).toString()));
        clerk_phone_->setText(text::rtrim(sheet_->ohalugyintezo.value(QStringLiteral("telefon")).toString()));
        clerk_id_->setText(sheet_->ohalozat.value(QStringLiteral("pid_ugyintezo")).toString());
    }
}

void qev_adatkarbantarto::show_focus(const save_focus& focus)
{
    // Bringing the page forward triggers the page change handler, which builds a page not shown
    // before. The search for the control must therefore come after this loop, as the control may
    // not exist until then.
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
    // A successful save makes the present state the new starting point. After a failed one just
    // the boxes are refreshed and the modified flag is not cleared, so the user is still asked
    // before the edits go.
    if (r.saved)
        settle();
    else
        refresh();
    // Comes after the boxes are refilled. The save names the control to go to, and that may bring
    // another page to the front.
    if (r.focus)
        show_focus(*r.focus);
}

// Returns false when the user chooses to keep the unsaved edits, and closeEvent() then refuses the
// close. Without a sheet there is nothing to lose and no question is put.
bool qev_adatkarbantarto::closewindow()
{
    if (sheet_) {
        store();
        if (sheet_->modified()
            && ui::message(shell::unsaved_edits_question(), ui::msg_question_no, QStringLiteral("Figyelem"))
                   != ui::id_yes)
            return false;
    }
    // Set before close(), so that closeEvent() lets the event through instead of asking a second
    // time.
    closing_ = true;
    close();
    return true;
}

void qev_adatkarbantarto::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same path as the exit button, question included. A focused child that uses
    // the key itself keeps it from arriving here.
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
        // Reached when the close came from outside the command bar and the user kept the edits. A
        // window that never opened passes the test above and closes without a question.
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
        // The step is copied because the table row is gone by the time the button is clicked.
        // Negative steps go back, so "<<" calls leptetes(-10).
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
    // length limits the number of characters typed, and right stands for right alignment, used for
    // the two numeric codes.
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
        e->setStatusTip(name == u"info_hkod" ? QStringLiteral("Hálózat azonosítására/keresésére szolgáló szám max. 6 karakteres")
                                             : QString::fromUtf8(b.tooltip));
        if (b.right)
            e->setAlignment(Qt::AlignRight);
        // The two numeric codes accept digits alone, up to the box's length: the pattern becomes
        // \d{0,6} for info_pkod and \d{0,4} for info_akod. Zero digits are allowed, so the boxes
        // can be emptied.
        if (name == u"info_pkod" || name == u"info_akod")
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(b.length)), e));
        // Long boxes are capped at thirty characters plus one: info_pkod gets min(6, 30) + 1 = 7
        // digits of width and info_allomasnev min(40, 30) + 1 = 31. This is a minimum, so the row
        // may stretch them.
        e->setMinimumWidth(ui::remembered_advance(*e, QString(std::min(b.length, 30) + 1, u'0')));
        row->addWidget(new ui::text_label(QString::fromUtf8(b.label), bar));
        row->addWidget(e);
        // A text set from the sheet (a box left on a page, a record read) shows its start,
        // however long it is; what the user types stays where it is typed.
        connect(e, &QLineEdit::textChanged, e, [e] {
            if (!e->hasFocus())
                e->setCursorPosition(0);
        });
        // The names are the keys by which fill_info_bar() and info_left() find the boxes, so a
        // name changed in the table above has to be changed in both.
        info_.insert(name, e);
        connect(e, &QLineEdit::editingFinished, this, [this, name] { info_left(name); });
    }
    row->addStretch();
    return bar;
}

// Shows the current sheet's keys, replacing whatever was typed. Setting a text from code does not
// raise editingFinished, so filling the boxes starts no search.
void qev_adatkarbantarto::fill_info_bar()
{
    const auto set = [this](const char* box, const QVariant& v) {
        // The pointer is used unchecked, so the names passed in must be those that info_bar()
        // created.
        QLineEdit* e = info_.value(QString::fromLatin1(box));
        e->setText(v.toString());
    };
    set("info_pkod", sheet_->ohaltulaj.value(QStringLiteral("partnerkod")));
    set("info_hkod", sheet_->ohalozat.value(QStringLiteral("halozatkod")));
    set("info_okiratszam", sheet_->ohalozat.value(QStringLiteral("okiratszam")));
    set("info_akod", sheet_->osite.value(QStringLiteral("allomaskod")));
    set("info_allomasnev", sheet_->osite.value(QStringLiteral("allomasnev")));
}

bool qev_adatkarbantarto::network_page() const
{
    // Index 0 is the network tab, the first one added by build(). The pointer test gives false for
    // a window without tabs.
    return pgf_ && pgf_->currentIndex() == 0;
}

// To be called before anything replaces the sheet; true means go ahead. A yes does not touch the
// sheet or its modified flag, so the edits are still there if the read that follows fails.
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
    // Reached after a successful read only, so that a failed one cannot mark the user's edits as
    // unmodified.
    settle();
    return true;
}

void qev_adatkarbantarto::leptetes(int n)
{
    if (n == 0 || !may_discard())
        return;
    // The namespace is spelled out because inside the class the plain name means this method. The
    // page in front decides whether the step goes by networks or by stations.
    const step_result r = registry::leptetes(*sheet_, network_page(), n);
    if (r.failed || !read(r.target.halozatid, r.target.siteid))
        return;
    // The message waits until the new record is on screen, and a failed step or read shows none
    // from here.
    if (!r.status.isEmpty())
        ui::status(r.status, 2000);
}

// Runs when a search box is left or Enter is pressed in it, so one entry may arrive twice. Once
// the search has put the found record on the sheet, the comparison below stops the second round if
// the texts agree.
void qev_adatkarbantarto::info_left(const QString& box)
{
    QLineEdit* e = info_.value(box);
    // Copied at the start, because the boxes are refilled further down, which would replace the
    // typed text.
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
    // The user keeps the sheet, so the typed search text has to give way to the sheet's own keys.
    if (!may_discard()) {
        fill_info_bar();
        return;
    }
    // Each search is narrowed by the boxes before it: the network code by the partner code, the
    // document number by both, and the station code by all three. The partner code and the station
    // name are searched on their own.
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
            // With the first row preselected, pressing OK at once answers 0. One row is added per
            // match, so the row number is also the index in the list of matches.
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
    // Comes after the boxes are refilled, so that the text the search wants in its box replaces
    // the one just put there.
    if (r.box)
        e->setText(*r.box);
}

void qev_adatkarbantarto::new_sheet()
{
    // The texts are compared word for word in new_sheet_menu(), so they must stay identical to the
    // captions there.
    new_sheet_menu(network_page() ? QStringLiteral("Új, üres hálózat adatlap") : QStringLiteral("Új, üres állomás adatlap"));
}

void qev_adatkarbantarto::new_sheet_menu(const QString& choice)
{
    store();
    // Positive ids on both records mean that the sheet comes from the database. settle() marks a
    // fresh sheet as unmodified, so may_discard() would stay silent about one left untouched; this
    // test is what notices it.
    const bool stored = sheet_->ohalozat.value(QStringLiteral("halozatid")).toLongLong() > 0
                        && sheet_->osite.value(QStringLiteral("siteid")).toLongLong() > 0;
    if (!stored
        && ui::message(QStringLiteral("Korábban már kértél üres adatlapot, amit még nem mentettél el!") + crlf
                           + QStringLiteral("Biztosan újat kérsz?"),
                       ui::msg_question, QStringLiteral("Figyelem"))
               != ui::id_yes)
        return;
    QString chosen = choice;
    // With a choice passed in, no menu appears. Otherwise the page in front decides which set of
    // captions is offered, and an empty caption makes a separator.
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
            // The last entry copies from existing records. Duplicating a network with its stations
            // needs both ids, while the counter station needs just the station's id.
            if (t == texts.last())
                a->setEnabled(network_page() ? stored : sheet_->osite.value(QStringLiteral("siteid")).toLongLong() > 0);
        }
        QAction* picked = menu.exec(QCursor::pos());
        if (!picked) {
            ui::status(QStringLiteral("Nem tudom mit is kellene tennem! Szólj a fejlesztőnek, mert valamit elgépelhetett!"), 2000, true);
            return;
        }
        // The caption itself is the key to the branches below. A changed wording must be changed
        // in the menu, in new_sheet() and in the comparison together.
        chosen = picked->text();
    }
    // A copy written at once reads the copy; the other choices replace the sheet on screen.
    if (chosen != u"Hálózat és a hozzá tartozó állomások duplikálása" && !may_discard())
        return;
    const QDate today = QDate::currentDate();
    if (chosen == u"Új, üres hálózat adatlap") {
        // The two dates are set before settle(), so they belong to the blank sheet and do not
        // count as edits. The second is 365 days on, not a calendar year: 1 March 2023 gives 29
        // February 2024.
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
        // The watch has to live through the whole copy, as the callback refers to it to learn
        // whether the user has interrupted.
        shell::interrupt_watch watch;
        // The sheet is settled only if something was copied. The cursor goes to the network code
        // in either case.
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
        // If no counter station can be made, the method ends here, and neither settling nor moving
        // the cursor takes place.
        if (!dup_site_ellenall_in_memory(*sheet_))
            return;
        settle();
        show_focus({QStringLiteral("pg_all"), QStringLiteral("allomaskod")});
    }
}

// Lets the user pick a network or station from a search table and returns its id, or 0 for no
// choice. A negative start means beginning at the record now on the sheet; zero or more is taken
// as the id to begin at.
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
    // Both ways answer with a row of the table, not with an id, and zero or less means that
    // nothing was picked. A chooser, when set, takes the place of the search window.
    const qint64 row = choice_chooser_ ? choice_chooser_(*table, shown)
                                       : xfind_choose(table->db, table->table, para, table->captions,
                                                      choice_row_of(*table, key, shown), this);
    // The id has to be read from the row before the table is closed on the next line.
    const qint64 chosen = row > 0 ? choice_value(*table, row, key) : 0;
    xf_dbc_close(*table);
    return chosen;
}

qint64 qev_adatkarbantarto::choose_in_list(const QString& mode, qint64 ellen_sid)
{
    const bool network = mode == QStringLiteral("Hal");
    // A set chooser goes through choose_id() instead of the registered list. The counter station's
    // id is used as the start only for stations and only when positive; otherwise -1 makes the
    // current record the start.
    if (choice_chooser_)
        return choose_id(network, !network && ellen_sid > 0 ? ellen_sid : -1);
    const QVariant chosen = shell::form_registry::instance()
                                .call(QStringLiteral("qev_halozatsite_valasztolista"), this,
                                      picklists::halozatsite_call::of(*sheet_, mode, ellen_sid).args())
                                .value_or(QVariant(0));
    // A call without an answer counts as 0, and negative answers are raised to 0, so callers need
    // to test just for a positive id.
    return std::max<qint64>(0, chosen.toLongLong());
}

// Works like choose_in_list() but always calls its own registered list, whether or not a chooser
// is set. The result is again an id or 0.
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
        // The chosen id is first turned into a network and station pair. If none is found, the
        // sheet stays as it is, but the cursor still goes to the page's code box below.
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
    // The map is started from the ids in the sheet, so pending entries are stored first; a partner
    // code just typed can still change the sheet.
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
    // False tells the caller that no list was shown, either because the preselection failed or
    // because it found no rows.
    if (!rows || *rows == 0)
        return false;
    // The tick list is the registry's pick-list window, opened by name. The user may tick
    // rows and close it; no operation takes the ticks, so nothing is deleted here.
    const auto shown = shell::form_registry::instance().call(QStringLiteral("qev_premarker"), this, {tmpdir, delpreselect_table});
    (void)shown;  // the list answers its ticks, which no operation uses
    return true;
}

// Opens the editor at the current station. It returns null when the editor cannot open; otherwise
// the pointer is for use alone, since the editor deletes itself when closed.
QWidget* qev_adatkarbantarto::open_tabular_editor()
{
    store();
    auto* editor = new picklists::qev_quickedit(oenv_, worker_, sheet_->osite.value(QStringLiteral("siteid")).toLongLong(), parentWidget());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (!editor->opened()) {
        // The editor is never shown in this case, so deletion on close would not come about and
        // has to be asked for.
        editor->deleteLater();
        return nullptr;
    }
    // The editor's parent is this window's parent, so it may outlive this window. The guarded
    // pointer turns null when that happens, and the callback then does nothing.
    QPointer<qev_adatkarbantarto> self(this);
    editor->set_on_close([self](bool changed) {
        if (!self || !changed)
            return;
        // The ids are taken when the editor closes, not when it opened, since the user may have
        // moved to another record meanwhile. That record is read again to show the editor's
        // changes, unless the user keeps unsaved edits.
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
    // The page in front decides what is deleted. The answer names the record to show next; without
    // one nothing is read and the sheet stays on screen.
    const std::optional<sheet_target> next =
        network_page() ? delete_network(*sheet_, worker_) : delete_station(*sheet_, worker_);
    if (next)
        read(next->halozatid, next->siteid);
}

void register_registry_forms()
{
    // The tabular editor opens beside the registry window it is called from.
    shell::form_registry::instance().add(QStringLiteral("qev_quickedit"), [](QWidget* parent, const QVariantList&) {
        // The tool needs an open registry window as its parent. With any other parent the cast
        // gives null and the call does nothing.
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
        // A window whose session did not open is never shown, so it is deleted here instead of on
        // closing.
        if (!w->opened()) {
            w->deleteLater();
            return;
        }
        ui::show_form(w);
        // No close box on the title: the window closes through its command bar. The system
        // menu's place shows the program's icon.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
                // These flags leave out the close button hint. The loop stops at the nearest
                // enclosing subwindow, and a window outside any such frame keeps the flags set by
                // its constructor.
                sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowMinMaxButtonsHint);
                break;
            }
    });
}

}  // namespace qaltin::station::registry
