#pragma once
// The edit window of a provider's named group of members (a settlement group, a price zone):
// the name box, the member list, "Lista módosítása" that runs the pick list, "Mentés" and the
// close button that asks before leaving unsaved.

#include "postal/base/qav_member_group.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qaltin::postal {

// The captions, names and sizes of one kind of group window.
struct qav_member_group_window_look {
    QString object_name;
    QString title;
    QString name_box;    // the name box's object name
    int name_length = 50;
    QString name_label;
    QString list_name;   // the member list's object name
    QStringList headers; // the member list's columns
    bool stretch_first = false;
    QString close_question;
    // The status text of leaving the name box (empty: none).
    QString (*name_left)(const QString& text) = nullptr;
};

class qav_member_group_window : public QDialog {
public:
    bool kileptetes() const { return kileptetes_; }
    int win_return() const { return logic_->win_return(); }
    QTableWidget* members() const { return lst_; }
    // "Lista módosítása": the pick list run (a test puts its own answer here).
    void lista_modositasa();
    std::function<int(QList<int>& ids)> pick;
    // "Mentés"; the window closes after a save.
    bool save();

protected:
    using make_logic = std::unique_ptr<qav_member_group_core> (*)(const shell::radiokornyezet&, const shell::dolgozo&);
    // The logic is made over the form environment and opened in `mode`; the derived window
    // sets `pick`, fills the list and gives the size.
    qav_member_group_window(make_logic make, const QString& mode, int id, const qav_member_group_window_look& look,
                            QWidget* parent);

    template <class Logic>
    static std::unique_ptr<qav_member_group_core> logic_of(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    {
        return std::make_unique<Logic>(env, worker);
    }

    qav_member_group_core& core() { return *logic_; }
    // The member list shown again from the logic's rows.
    virtual void fill() = 0;

    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTableWidget* lst_ = nullptr;

private:
    std::unique_ptr<qav_member_group_core> logic_;
    qav_member_group_window_look look_;
    QLineEdit* tb_nev_ = nullptr;
    QPushButton* pb_lista_ = nullptr;
    bool kileptetes_ = false;
};

// Runs the edit window `Window` modal; the saved group's id, or 0.
template <class Window>
int qav_member_group_run(const QString& mode, int id, QWidget* parent)
{
    Window w(mode, id, parent);
    if (w.kileptetes())
        return 0;
    w.exec();
    return w.win_return();
}

}  // namespace qaltin::postal
