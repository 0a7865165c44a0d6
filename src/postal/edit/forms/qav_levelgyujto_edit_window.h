#pragma once
// The letter-box window: the frame's window with the emptying post office above the address.
// A click on the office's label picks a permanent service point of the letter box's provider
// from their list; a right click opens the menu that also creates a point in the provider's
// network (opening the point window on top), shows the linked one, or unlinks it.

#include "postal/edit/forms/qav_element_edit_window.h"
#include "postal/edit/qav_levelgyujto_edit.h"

class QAction;
class QMenu;

namespace qaltin::postal {

class qav_levelgyujto_edit_window : public qav_element_edit_window {
public:
    // args: (category, "NewRec", header id), (category, "ModRec", letter box id) or none.
    explicit qav_levelgyujto_edit_window(const QVariantList& args, QWidget* parent = nullptr);
    qav_levelgyujto_edit& lb() { return static_cast<qav_levelgyujto_edit&>(logic()); }

    // The office menu's four bars, in their order.
    QMenu* office_menu();
    void pick_office();
    void create_office();
    void view_office();
    void unlink_office();

protected:
    void show_record() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A point window's or the list's answer taken as the office.
    void take(const std::optional<QVariant>& answer);

    QLabel* lb_hely_neve_ = nullptr;
    QLineEdit* tb_hely_neve_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* view_ = nullptr;
};

}  // namespace qaltin::postal
