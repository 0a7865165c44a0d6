#pragma once
// The microwave registry window `mikrokarbantarto` ("Mikrohullámú nyilvántartás"): six pages
// over the window's memory records, the order combo, the step group with the search, the
// file buttons and the online-search box. The logic is mikro_karbantarto; the form binds
// its boxes to the records and wires the buttons.

#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/microwave/mikro_page_fields.h"

#include <QList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace qaltin::oldreg {

class fmikro : public QWidget {
    Q_OBJECT
public:
    explicit fmikro(QWidget* parent = nullptr);
    ~fmikro() override;
    // False when the tables could not be opened: the window is not shown.
    bool opened() const { return opened_; }
    mikro_karbantarto& logic() { return *w_; }
    // A box of a page by its field name and page ("pg_par", "pg_hal", "pg_all1", "pg_all2",
    // "pg_ber", "pg_ant"), for the tests.
    QLineEdit* box(const QString& page, const QString& field) const;
    // Redraws every box from the records.
    void show_all();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    using box_entry = mikro_field;
    struct binding;
    struct step_entry;
    QWidget* command_bar();
    QWidget* page(const char* name, old_record& record, const QList<box_entry>& entries, int columns, const QList<step_entry>& steps,
                  const char* quick_status);
    void left(binding& b);
    void commit_focused();
    // After a change left half done whose tables did not open again: the window closes
    // without asking about the sheet. True when it did.
    bool closed_without_tables();
    void step(const QString& code, int n);
    // A pick list's caption, or a derivation's ("!oktav", "!azimuth", "!tfmag", "!eov", "!v_eov").
    void caption_clicked(const QString& list_code);
    // The shortcut menu of the site coordinates' caption.
    void site_menu(QLabel* caption);
    void quick_modify(const char* table);
    void open_by_name(const QString& form, const QVariantList& args);
    // The print button's right click: one sheet of the active page's record to the printer.
    void quick_print();

    std::unique_ptr<mikro_karbantarto> w_;
    QList<binding*> bindings_;
    QTabWidget* pgf_ = nullptr;
    QComboBox* cbo_puidx_ = nullptr;
    QCheckBox* cb_nyomkov_ = nullptr;
    QComboBox* co_csatornanev_ = nullptr;
    int shown_order_item_ = 4;
    bool opened_ = false;
    bool busy_ = false;
    bool closed_ = false;
};

// The menu's opener of "mikrokarbantarto".
void open_mikrokarbantarto(QWidget* parent, const QVariantList& args);

}  // namespace qaltin::oldreg
