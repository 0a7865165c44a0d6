#pragma once
// The exchange window: the import page (file or file list, registry directory), the export
// page (version, action, declarations, file splitting, the networks by code patterns or by
// ticks in the selection grid, the sender of requests) and the conversion page of the older
// registries.

#include "station/exchange/export_control.h"
#include "station/exchange/export_selection.h"
#include "station/exchange/import_control.h"
#include "station/exchange/qelmo2_import.h"
#include "station/registers/register_frame.h"
#include "station/registry/registry_roles.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QGroupBox;

namespace qaltin::station::exchange {

class qev_xmladatcsere2 : public QWidget {
    Q_OBJECT
public:
    explicit qev_xmladatcsere2(QWidget* parent = nullptr, const QVariantList& args = {});
    ~qev_xmladatcsere2() override;
    // False when the registry or the selection table could not be prepared (said already).
    bool opened() const { return opened_; }

    const export_selection& selection() const { return selection_; }
    // What the export run gets from the controls.
    export_request request() const;
    // Runs the export of the page and shows what it says.
    export_run export_xml();
    // Runs the import of the page; the comma option shows what the run left it at.
    import_run import_xml();

    QTabWidget* pgf = nullptr;
    QRadioButton* rb_single = nullptr;
    QRadioButton* rb_multi = nullptr;
    QLineEdit* xmlfile = nullptr;
    QLineEdit* qevurhdir = nullptr;
    QPlainTextEdit* xmlfile_multi = nullptr;
    QLabel* lb_xmlfile = nullptr;
    QLabel* lb_qevurhdir = nullptr;
    QLabel* lb_xmlfile_multi = nullptr;
    QPushButton* pb_import_xml = nullptr;
    QCheckBox* cb_tizedesvesszo = nullptr;
    QComboBox* cl_xmlverzio = nullptr;
    QComboBox* cl_xmlactiontype = nullptr;
    QLabel* lb_xmlactiontype = nullptr;
    QCheckBox* cb_fellebbjog = nullptr;
    QCheckBox* cb_csatvaltkolt = nullptr;
    QCheckBox* cb_mikrohalperlink = nullptr;
    QCheckBox* cb_veznulvag_sitekod = nullptr;
    QCheckBox* cb_veznulvag_ellensitekod = nullptr;
    QCheckBox* cb_fileper_halo = nullptr;
    QCheckBox* cb_fileper_size = nullptr;
    QSpinBox* sp_size = nullptr;
    QRadioButton* rb_sql = nullptr;
    QRadioButton* rb_tabla = nullptr;
    QTabWidget* pgf_feltetel = nullptr;
    QLineEdit* partnerkod = nullptr;
    QLineEdit* halozatkod = nullptr;
    QLineEdit* okiratszam = nullptr;
    QTableWidget* tabla = nullptr;
    QLabel* lb_tabla_sorrend = nullptr;
    QPushButton* pb_export_xml = nullptr;
    QGroupBox* cont_bekuldo = nullptr;
    QLineEdit* bekuldo_cegnev = nullptr;
    QLineEdit* bekuldo_dolgozo = nullptr;
    QLineEdit* levelszam = nullptr;
    // The conversion page `pg_old`; its pattern boxes are `partnerkod`, `halozatkod` and
    // `okiratszam` of that page.
    QRadioButton* rb_qelmo2_urh = nullptr;
    QRadioButton* rb_qelmo2_mikro = nullptr;
    QLineEdit* qelmo2_urhdir = nullptr;
    QLineEdit* qelmo2_mikrodir = nullptr;
    QLabel* lb_qelmo2_urhdir = nullptr;
    QLabel* lb_qelmo2_mikrodir = nullptr;
    QLineEdit* qev_datadir = nullptr;
    QLineEdit* old_partnerkod = nullptr;
    QLineEdit* old_halozatkod = nullptr;
    QLineEdit* old_okiratszam = nullptr;
    QLineEdit* partnerkod_new = nullptr;
    QCheckBox* cb_calcul_txcsill = nullptr;
    QCheckBox* cb_elevecio_leneg = nullptr;
    QCheckBox* cb_irkar_toronyerp = nullptr;
    QPushButton* pb_import_qelmo2 = nullptr;
    // What the conversion run gets from the page; runs it and shows what it says.
    qelmo2_request conversion_request() const;
    qelmo2_run import_qelmo2();
    QPushButton* pb_viewtxt = nullptr;
    QPushButton* pb_esc = nullptr;

    // The contact pick list: answers the 1-based row chosen, 0 or less for none (the list
    // window `qev_partnerdolgozo_valasztolista` without one).
    void set_contact_chooser(std::function<int(const QList<registry::employee_row>&)> chooser)
    {
        contact_chooser_ = std::move(chooser);
    }

    // A header's mouse-down of the grid (the column's field).
    void header_mousedown(int column, int button, int shift);
    // `sync_sqlpho_tabla` from the pattern fields.
    void sync_patterns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    shell::radiokornyezet oenv_;
    shell::dolgozo worker_;
    export_selection selection_;
    QVariantMap obekuldo_ceg_, obekuldo_dolgozo_;
    std::function<int(const QList<registry::employee_row>&)> contact_chooser_;
    bool opened_ = false;
    bool filling_ = false;

    QWidget* import_page();
    QWidget* export_page();
    QWidget* conversion_page();
    void fill_grid();
    void apply_input_mode();
    void apply_version();
    void apply_action();
    void choose_company();
    void choose_contact();
    void clear_company();
    void choose_xmlfile();
    void choose_qevurhdir();
    void append_files();
    void apply_qelmo2_kind();
    // The directory picker of a box of the conversion page: the choice with a closing
    // separator, lower-cased for an old registry's box.
    void choose_old_dir(QLineEdit* box, QLabel* label, const QString& title,
                        const QString& accept = QStringLiteral("Qelmo2 adatbázis"), bool lower = true);
    // Leaving an old registry's box: a closing separator, and a status when it holds no stations.
    void check_old_dir(QLineEdit* box, const QString& table, const QString& missing);
};

// `getfiles`: the files the user picks among those matching mask, by their full paths joined
// by CR LF; empty when none was picked.
QString getfiles(QWidget* parent, const QString& mask);

void register_exchange_forms();

}  // namespace qaltin::station::exchange
