#pragma once
// The partner register window `qev_partner`: modeless from the menu, modal with "NEWCEG" or
// "MODCEG" + partner id from the station registry (answering the saved id, 0 without a save).
// Its rules and data work are partner_register's; the window only wires its controls.

#include "station/registers/partner_logic.h"
#include "station/registers/register_frame_ui.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QDialog>

#include <memory>

class QSqlTableModel;
class QTableView;
class QTabWidget;

namespace qaltin::station {

class qev_partner : public QDialog {
    Q_OBJECT
public:
    qev_partner(QWidget* parent, const QVariant& mode = {}, const QVariant& id = {});
    ~qev_partner() override;

    // False when the registry or the work table could not be opened (the window then
    // closes at once).
    bool opened() const { return !kileptetes_; }
    qint64 win_return() const { return win_return_; }
    call_mode whivas_uzemmod() const { return mode_; }
    partner_register& logic() { return *logic_; }
    shell::dolgozo& worker() { return worker_; }
    // The pick list the caption searches open (the registry's partner pick list by default).
    void set_pick_list(pick_list list) { pick_ = std::move(list); }

    void adatmentes();
    void torles();
    void leptetes(int step);
    void uj_adatlap();
    qint64 uj_dolgozo();
    // The grid's delete mark on a row.
    void mark_employee_deleted(int row);
    void closewindow();
    // Shows the record and the employees again.
    void refresh();

protected:
    void reject() override;

private:
    void build();
    QWidget* build_page(const QList<QStringList>& rows);
    QLineEdit* line(const QString& field, int length, bool upper = false, const QString& tooltip = QString());
    void field_left(const QString& field);
    void search_by(const QString& field);
    bool database_open();
    void database_close();

    shell::radiokornyezet oenv_;
    shell::dolgozo worker_;
    registry_session session_{QStringLiteral("pk_")};
    std::unique_ptr<partner_register> logic_;
    call_mode mode_ = call_mode::normal;
    qint64 win_return_ = 0;
    bool kileptetes_ = false;
    bool closed_ = false;
    pick_list pick_;

    register_bars bars_{};
    record_binder binder_;
    QTabWidget* pages_ = nullptr;
    QTableView* grid_ = nullptr;
    QSqlTableModel* model_ = nullptr;
};

// The modal calls of the station registry: "NEWCEG" or "MODCEG" with a partner id; the
// saved partner's id, 0 when the window was left without saving.
qint64 qev_partner_modal(QWidget* parent, const QString& mode, qint64 partnerid);

}  // namespace qaltin::station
