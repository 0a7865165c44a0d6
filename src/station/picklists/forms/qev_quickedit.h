#pragma once
// The tabular editor window: seven registry tables in grids on three pages, kept in step
// by the editor's rules; an edited cell is written at once (or refused with the stored
// value shown again). Modeless, beside the registry window.

#include "station/picklists/quickedit.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace qaltin::station::picklists {

class quickedit_grid;

class qev_quickedit : public QWidget {
    Q_OBJECT
public:
    // Opens the registry's tables itself; `opened()` is false when it could not.
    qev_quickedit(const shell::radiokornyezet& env, const shell::dolgozo& worker, qint64 siteid, QWidget* parent = nullptr);
    ~qev_quickedit() override;

    bool opened() const { return editor_ != nullptr; }
    quickedit& editor() { return *editor_; }
    QTableView* grid(const QString& table) const;
    // Called when the window closes, with whether anything was written.
    void set_on_close(std::function<void(bool)> on_close) { on_close_ = std::move(on_close); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moved(const QString& table, int row);
    void show_keys();

    registry_session session_{QStringLiteral("qe_")};
    std::unique_ptr<quickedit> editor_;
    QHash<QString, quickedit_grid*> models_;
    QHash<QString, QTableView*> views_;
    QHash<QString, QLineEdit*> boxes_;
    QTabWidget* pgf_ = nullptr;
    QCheckBox* noleave_ = nullptr;
    std::function<void(bool)> on_close_;
    bool positioning_ = false;
};

}  // namespace qaltin::station::picklists
