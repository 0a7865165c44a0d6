#pragma once
// The station registry window: one network with one of its stations on four pages
// ("Hálózat", "Állomás", "Cella / Sugárzási jellemzők", "Jármű"), the command bar above
// them. The window only shows and edits the registry sheet; the sheet reads and saves.
//
// The network page is built with the window; each page behind it when it first comes to the
// front, or when a caller asks for it (cells(), station(), tariff(), a save or rule that shows a
// box of it): a control of a page not yet built is not among the window's children. A page
// built later shows the sheet as it is then, and a sheet without edits stays without them when
// the new page's boxes give their values back; until then the sheet keeps them as read.

#include "station/registry/network_batch.h"
#include "station/registry/network_table.h"
#include "station/registry/registry_map.h"
#include "station/registry/registry_roles.h"
#include "station/registry/registry_sheet.h"
#include "station/registers/forms/register_frame_ui.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QFormLayout;
class QGridLayout;
class QTabWidget;
class QTableView;

namespace qaltin::station::registry {

class sheet_rows_model;
class sheet_grid;
class cell_operations;
class cell_page;
class station_page;
class tariff_container;

class qev_adatkarbantarto : public QWidget {
    Q_OBJECT
public:
    explicit qev_adatkarbantarto(QWidget* parent = nullptr);
    ~qev_adatkarbantarto() override;

    // False when the registry or its tables could not be opened: the window then closes.
    bool opened() const { return !kileptetes_; }
    registry_sheet& sheet() { return *sheet_; }
    shell::dolgozo& worker() { return worker_; }

    // `adatmentes`: takes what is typed and runs the save chain.
    void adatmentes();
    // `closewindow`: closes, after asking when the sheet holds unsaved changes; false
    // when the user keeps the window.
    bool closewindow();
    // Shows the sheet again.
    void refresh();
    // Takes the typed values into the sheet (the control with the cursor included).
    void store();
    // The stepping bar: n positions back or forward.
    void leptetes(int n);
    // The command bar: a new empty sheet; the new-sheet menu's choice by its text; delete.
    void new_sheet();
    void new_sheet_menu(const QString& choice = QString());
    void torles();
    // The delete button's right click: the pre-selection tick list; the map button.
    bool del_rightclick_main();
    void start_map(const QString& kind);
    // True when the page in front is the network page.
    bool network_page() const;
    // The network (or station) choice of the code labels: the choice table in the search
    // window, then the chosen sheet.
    void choose(bool network);
    // The same choice without reading it, starting on the row of `start` (the sheet's own
    // when -1): the chosen id, 0 without a choice.
    qint64 choose_id(bool network, qint64 start = -1);
    // The network ("Hal") or counter-station ("Eall", starting on `ellen_sid` when the link is
    // resolved) from the joined list of owners, networks and stations; the tests' stand-in for
    // the search window answers instead when one is set. The chosen id, 0 without a choice.
    qint64 choose_in_list(const QString& mode, qint64 ellen_sid = 0);
    // A counter-station from the older list of the network's (or the owner's) stations.
    qint64 choose_counter_station_old();
    // Stands in for the search window (tests): answers the chosen row of the choice table.
    void set_choice_chooser(std::function<qint64(const struct choice_table&, qint64 shown)> chooser)
    {
        choice_chooser_ = std::move(chooser);
    }
    // The clerk from the sender's employees: the list, or a stand-in that answers its row.
    void pick_clerk();
    void set_clerk_chooser(std::function<int(const QList<employee_row>&)> chooser) { clerk_chooser_ = std::move(chooser); }
    // "Hálózat adatok módosítása táblázatban" (and the station page's "Site adatok módosítása
    // táblázatban"): the table as one grid, then the row it was left on; a driver stands in
    // for the user (tests).
    void quick_table_edit(const quick_table& table = network_quick_table(),
                          const QString& caption = QStringLiteral("Qelmo3 hálózat tábla gyors módosítása"));
    void set_quick_edit_driver(std::function<void(QTableView&)> driver) { quick_edit_driver_ = std::move(driver); }
    // "Adatok módosítása táblázatban !ÓVATOSAN!": the tabular editor beside the window, from
    // the station on screen. What it wrote is read again here when it closes (after a
    // question when the sheet holds unsaved edits), so that a later save does not overwrite it.
    QWidget* open_tabular_editor();
    // The cell page (its stand-ins for the tests), the station page (its own file) and the
    // station page's tariff container, each built first when it is not yet.
    cell_page& cells();
    station_page& station();
    tariff_container& tariff();
    // The network's batch operations on the stored tables, each followed by a reload:
    // "Frekvenciapár tömeges módosítása" from the sheet's frequency row, "Új frekvencia
    // tömeges megadása" and "Hálózatok egybefűzése".
    void frekvenciavaltas_main(int frequency_index);
    void frekvencia_batch_ins_main();
    void halozat_osszefuzes();
    // Reads the network and station of these ids (the tests' way to a given sheet).
    void read_for_test(qint64 halozatid, qint64 siteid) { read(halozatid, siteid); }
    // The window's map: its selection and the map's events.
    registry_map_link& map_link() { return map_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QWidget* make_network_page();
    void add_network_details(QFormLayout* more, QWidget* page);
    QWidget* make_station_page();
    QWidget* make_cell_page();  // cell_page.cpp builds it
    QWidget* make_vehicle_page();
    QLineEdit* line(record_binder& binder, const QString& field, int length, bool upper = false);
    number_edit* number(record_binder& binder, const QString& field, int places, int decimals);
    QLineEdit* owner_code_box(const QString& name, QLabel** name_label);
    void show_focus(const save_focus& focus);
    void settle();
    // The pages by their place on the tabs.
    enum page_index { network_tab = 0, station_tab, cell_tab, vehicle_tab };
    // Builds the page of this index when it is not built yet, showing the sheet.
    void build_page(int index);
    bool page_built(int index) const;
    // Shows the sheet on one built page (refresh() does it on every built page).
    void load_page(int index);
    // Paints the pages behind grey and the page in front light.
    void tint_pages();
    // Reads a network and station and shows them.
    // The sheet of these ids; false (told) when it could not be read, and the sheet stays.
    bool read(qint64 halozatid, qint64 siteid);
    // False when the sheet holds changes the user does not want to let go.
    bool may_discard();
    QWidget* info_bar();
    QWidget* skip_bar();
    void info_left(const QString& box);
    void fill_info_bar();
    void apply_visibility();
    void network_menu();
    network_batch_hooks batch_hooks();
    void add_cleared_date(QFormLayout* form, QWidget* page, const QString& field, const QString& caption,
                          const QString& label_name, const QString& label_tip, const QString& box_tip);
    void add_role_rows(QGridLayout* grid, QWidget* page);
    // The partner pick list in the order given, from the partner on screen; 0 without a choice.
    qint64 choose_partner(const QString& order, const QVariantMap& current, const QVariantMap& preset);
    // The four-bar menu of a partner reference; false when it changed nothing.
    bool partner_menu(qint64 id, const std::function<void()>& pick, const std::function<void(qint64)>& take,
                      const std::function<void()>& unlink);
    void pick_role(partner_role role, const QString& order);
    void role_menu(partner_role role);
    void pick_vehicle_owner(const QString& order);
    void vehicle_owner_menu();

    shell::radiokornyezet oenv_;
    shell::dolgozo worker_;
    registry_session session_{QStringLiteral("fu_")};
    std::unique_ptr<registry_sheet> sheet_;
    bool kileptetes_ = false;
    bool closing_ = false;

    QTabWidget* pgf_ = nullptr;
    record_binder net_binder_, site_binder_, vehicle_binder_;
    struct role_row {
        partner_role role;
        QLineEdit* id = nullptr;
        QLineEdit* code = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* town = nullptr;
    };
    QList<role_row> role_rows_;
    QLineEdit* clerk_id_ = nullptr;
    QLineEdit* clerk_name_ = nullptr;
    QLineEdit* clerk_phone_ = nullptr;
    std::function<int(const QList<employee_row>&)> clerk_chooser_;
    std::function<void(QTableView&)> quick_edit_driver_;
    QLabel* vehicle_owner_name_ = nullptr;
    QLineEdit* vehicle_owner_code_ = nullptr;
    QHash<QString, QLineEdit*> info_;
    QList<QLineEdit*> period_boxes_;
    std::function<qint64(const struct choice_table&, qint64)> choice_chooser_;
    registry_map_link map_{QStringLiteral("fu_")};
    // The merge object, made at the first merge and kept for the window's lifetime.
    std::unique_ptr<halo_osszefuzo_kozos> hof_procedure_;
    // The current cell's direction table and average, kept whether the cell page is built or not.
    std::unique_ptr<cell_operations> cell_ops_;
    cell_page* cell_page_ = nullptr;
    station_page* station_page_ = nullptr;
    // The station page works on the window's sheet, bindings and info bar.
    friend class station_page;
};

// Registers the window with the form registry under "qev_adatkarbantarto".
void register_registry_forms();

}  // namespace qaltin::station::registry
