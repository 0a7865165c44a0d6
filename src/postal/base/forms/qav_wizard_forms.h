#pragma once
// The postal wizard window `f_qav_wizard`: the groups that apply to the default provider,
// stacked from the top, each button opening its list through the form registry (a list not
// yet registered leaves its button disabled) beside its coloured counter. It counts again on
// the first activation after a list closed; its close button (and Esc) switches it off.

#include "postal/base/qav_wizard.h"

#include <QDialog>
#include <QHash>

#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

class QCloseEvent;

namespace qaltin::postal {

class qav_wizard_window : public QDialog {
public:
    explicit qav_wizard_window(QWidget* parent = nullptr);
    bool kileptetes() const { return kileptetes_; }
    qav_wizard_logic& logic() { return *logic_; }
    QGroupBox* group(const QString& name) const { return groups_.value(name); }
    QLineEdit* counter(const QString& key) const { return counters_.value(key); }
    QPushButton* close_button() const { return pb_esc_; }
    // The counters and the groups again from the logic's state.
    void redraw();
    // Counts again when a postal list has closed since the last count.
    void recount_if_asked();
    // The size the window opens at: its widest group beside the scroll bar, 600 high.
    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<qav_wizard_logic> logic_;
    QWidget* area_ = nullptr;
    QSize opening_size_;
    QHash<QString, QGroupBox*> groups_;
    QHash<QString, QLineEdit*> counters_;
    QPushButton* pb_esc_ = nullptr;
    bool kileptetes_ = false;
};

// Opens the wizard non-modal unless it is open already; the window, or nullptr when it did
// not open.
qav_wizard_window* qav_wizard_show(QWidget* parent);

void register_wizard_forms();

}  // namespace qaltin::postal
