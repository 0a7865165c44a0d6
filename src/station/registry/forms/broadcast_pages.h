#pragma once
// The cell page's broadcast sub-pages `pgf_bc` ("Általános", "Koordináció", "Hatósági
// szerződés"): the broadcast frequency of the current cell with its technical,
// coordination and programme data and its programme provider. Every box edits the current
// frequency row; the pages only wire their boxes to the broadcast operations.

#include "station/registry/broadcast_data.h"
#include "station/registers/forms/register_frame_ui.h"

#include <QTabWidget>

#include <functional>

class QToolButton;

namespace qaltin::station::registry {

// What the sub-pages need from the window: the partner pick list and the partner menu it
// shares with the network's roles, and the cell page shown again after a new frequency.
struct broadcast_hooks {
    std::function<qint64(const QString& order, const QVariantMap& current, const QVariantMap& preset)> choose_partner;
    std::function<bool(qint64 id, const std::function<void()>& pick, const std::function<void(qint64)>& take,
                       const std::function<void()>& unlink)>
        partner_menu;
    std::function<void()> frequency_added;
    // The transmit frequency was typed: the direction table's distances follow it.
    std::function<void()> frequency_edited;
};

class broadcast_pages : public QTabWidget {
    Q_OBJECT
public:
    broadcast_pages(registry_sheet& sheet, broadcast_hooks hooks, QWidget* parent = nullptr);

    // Shows the current frequency; the button while there is none.
    void refresh();
    // Takes what is typed into the current frequency.
    void store();
    // "Frekvencia felvitel...".
    void new_frequency();
    // The provider's labels: the pick list in code or name order, and the menu.
    void pick_provider(const QString& order);
    void provider_menu();

private:
    QWidget* make_general();
    QWidget* make_coordination();
    QWidget* make_contract();
    QLineEdit* text_box(QWidget* page, const char* field, int length, const char* status, const char* tooltip = nullptr);
    number_edit* number_box(QWidget* page, const char* field, int places, int decimals, const char* status = "");
    QWidget* code_box(QWidget* page, const char* field, const char* list, int rows, const char* status, const char* tooltip = nullptr);
    void watch(QLineEdit* box);
    void airtime_left(number_edit* box, bool end);
    void provider_left();
    void paint_tabs();

    registry_sheet& sheet_;
    broadcast_hooks hooks_;
    record_binder binder_;
    QList<QWidget*> boxes_;  // enterable while there is a current frequency
    number_edit* mido_from_ = nullptr;
    number_edit* mido_to_ = nullptr;
    QLineEdit* provider_code_ = nullptr;
    QLineEdit* provider_name_ = nullptr;
    QToolButton* new_button_ = nullptr;
    bool loading_ = false;
};

}  // namespace qaltin::station::registry
