#pragma once
// The VHF/UHF maintenance window `urh_karbantarto` (form `furh`): five pages over the
// window's memory records, the order combo, the online-search box, the step bar and the
// delete and exit buttons. The logic is urh_karbantarto; the form binds and wires.

#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/urh_page_fields.h"

#include <QList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

namespace qaltin::maps {
class map_handle;
}

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qaltin::oldreg {

class furh : public QWidget {
    Q_OBJECT
public:
    // args: none, or "ALL_EHSZA" and a station key.
    explicit furh(QWidget* parent = nullptr, const QVariantList& args = {});
    ~furh() override;
    // False when the tables could not be opened: the window is not shown.
    bool opened() const { return opened_; }
    urh_karbantarto& logic() { return *w_; }
    // Redraws every field from the records and enables the controls by the key-change state.
    void refresh();
    // The page's table field editors by their names, for the tests and the caption clicks.
    QLineEdit* field(const QString& name) const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct binding;
    QWidget* partner_page();
    QWidget* licence_page();
    QWidget* first_station_page();
    QWidget* station_page(int which);
    QWidget* tower_page();
    QWidget* command_bar();
    // The heading and the column header of the table rows among a page's fields.
    struct page_table {
        const char* title;
        const char* columns;
    };
    // A field's box bound to its record property, and its caption (none: nullptr).
    QLineEdit* bound_box(QWidget* page, old_record& record, const field_entry& s, bool with_caption, QLabel** caption);
    // Lays out the fields of a page in columns of caption and editor.
    void add_fields(QWidget* page, old_record& record, const QList<field_entry>& entries, int columns,
                    const page_table& table = {});
    // A step button of a page's bar.
    struct page_step {
        const char* name;
        const char* caption;
        const char* tip;
        const char* status;
        const char* code;
        int step;
    };
    QWidget* record_page(const char* name, old_record& record, const QList<field_entry>& entries, int columns,
                         const QList<page_step>& steps, const page_table& table = {});
    void commit_focused();
    // After a change left half done whose tables did not open again: the window closes
    // without asking about the sheet. True when it did.
    bool closed_without_tables();
    // The caption clicks of the first station page: "eov", "tfmag", "heff1" … "heff3", "antenna".
    void caption_action(const QString& action);
    void first_station_extras(QWidget* page);
    void left(binding& b);
    void show_all();
    void step(const QString& code, int n);
    // The filter dialog over the active page's table.
    void filter();
    // Opens the older map, or redraws it while it is open.
    void open_map();

    std::unique_ptr<urh_karbantarto> w_;
    QList<binding*> bindings_;
    QTabWidget* pgf_ = nullptr;
public:
    // The open older map window, for the tests; nullptr before the first click.
    maps::map_handle* map_window() const { return wmap_.get(); }

private:
    QComboBox* cbo_puidx_ = nullptr;
    QPushButton* pb_szuro_ = nullptr;
    std::unique_ptr<maps::map_handle> wmap_;
    QCheckBox* cb_nyomkov_ = nullptr;
    QCheckBox* cb_toronycsatolas_ = nullptr;
    QCheckBox* besugarzo_ = nullptr;
    QPlainTextEdit* frequencies_ = nullptr;
    QLineEdit* atlag_heff_ = nullptr;
    QLineEdit* atlag_erp_ = nullptr;
    QList<QWidget*> browsing_;
    QList<QLabel*> shown_values_;
    bool opened_ = false;
    bool busy_ = false;
    bool closed_ = false;
};

// The menu's opener of "urh_karbantarto".
void open_urh_karbantarto(QWidget* parent, const QVariantList& args);

}  // namespace qaltin::oldreg
