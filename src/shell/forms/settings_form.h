#pragma once
// The settings form `qelmo_ini` (form object `form_radioini`): the data directories of the
// running setup. "Ment + Beállít" stores the setup and makes it the running one,
// "Beállít" only makes it the running one, "Kilépés" (or Esc) changes nothing.

#include "shell/environment.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QStatusBar;

namespace qaltin::shell {

class form_radioini : public QDialog {
    Q_OBJECT
public:
    explicit form_radioini(QWidget* parent = nullptr);
    ~form_radioini() override;

    // The form's own copy of the environment; the boxes write into it as they are edited.
    const radiokornyezet& oenv() const { return oenv_; }

    // The folder picker behind the labels: answers the chosen folder, or an empty text
    // when the user cancels. `start` is where it opens, `field` the box's index.
    using directory_picker = std::function<QString(QWidget* parent, const QString& start, int field)>;
    void set_directory_picker(directory_picker picker) { picker_ = std::move(picker); }

    // A click on the label of a box.
    void pick_directory(int field);

    // The buttons.
    void save_and_apply();
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leave_box(int field);
    // Completes and checks every box; false (with the message, focus on the box) when one
    // cannot be used.
    bool check_boxes();
    // Makes the edited setup the running one; false when its directories cannot be made.
    bool apply_running();
    QString default_pick(QWidget* parent, const QString& start, int field) const;

    radiokornyezet oenv_;
    std::array<QLabel*, 12> labels_{};
    std::array<QLineEdit*, 12> boxes_{};
    QStatusBar* status_ = nullptr;
    directory_picker picker_;
};

// Opens the form modally (the menu bar "Környezeti változók...").
void open_qelmo_ini(QWidget* parent);

}  // namespace qaltin::shell
