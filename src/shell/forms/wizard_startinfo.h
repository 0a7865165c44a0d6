#pragma once
// The start-up question `qav_wizard_startinfo`: whether the postal wizard should be shown.

#include <QDialog>

namespace qaltin::shell {

class wizard_startinfo : public QDialog {
    Q_OBJECT
public:
    explicit wizard_startinfo(QWidget* parent = nullptr);
    // 1: the user asks for the wizard, -1: declines it, 0: closed without a choice.
    int win_return() const { return win_return_; }

protected:
    void reject() override;  // no close box and no Esc: only the two buttons leave

private:
    int win_return_ = 0;
};

// Asks the question modally, shown once `parent` is on the screen, and answers its
// `win_return`.
int qav_wizard_startinfo(QWidget* parent);

}  // namespace qaltin::shell
