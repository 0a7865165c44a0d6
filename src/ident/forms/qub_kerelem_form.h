#pragma once
// The request form `qub_kerelem`: one identifier request with its partner, officer and
// representative (chosen from lists or entered through their forms), the grid of the
// identifiers it asks for, its sheet and its XML file.

#include "ident/forms/qub_frame.h"
#include "ident/qub_kerelem.h"

#include <functional>

class QMenu;
class QTableView;

namespace qaltin::ui {
class listitemcode_combobox;
}

namespace qaltin::ident {

class azon_model;

class qub_kerelem_form : public qub_window {
    Q_OBJECT
public:
    explicit qub_kerelem_form(QWidget* parent);
    kerelem_register& requests() { return static_cast<kerelem_register&>(rules()); }
    void refresh() override;
    void store() override;
    bool modified() override;
    // Room larger than 800 × 600: 95 % of its width and 80 % of its height.
    QSize sizeHint() const override;

    // The labels' choices and shortcut menus (the items enabled as the record allows).
    void choose_partner();
    void choose_person(person_role role);
    QMenu* partner_menu();
    QMenu* person_menu(person_role role);
    // "Új" under the grid: a row dated today + 15 days.
    void azonosito_add();
    // "Export -> Xml": the request as stored, into the file the user names.
    void xml_mainctrl();
    // The sheet of the request in the print preview.
    void nyomtatas();
    // The description templates for the grid's row, as a shortcut menu; nullptr when the
    // cell takes no template.
    QMenu* template_menu(int row);
    // Names the XML file (the file dialog; tests put their own here). Empty: none chosen.
    std::function<QString()> choose_xml_file;

protected:
    void settled() override;

private:
    void take_called_partner(qint64 key);
    void take_called_person(person_role role, qint64 key);

    QLineEdit *partner_id_ = nullptr, *partner_nev_ = nullptr, *partner_adoszam_ = nullptr, *partner_varos_ = nullptr;
    QLineEdit *u_id_ = nullptr, *u_nev_ = nullptr, *u_tel_ = nullptr;
    QLineEdit *k_id_ = nullptr, *k_nev_ = nullptr, *k_tel_ = nullptr;
    ui::listitemcode_combobox* tipus_ = nullptr;
    QTableView* grid_ = nullptr;
    azon_model* model_ = nullptr;
    QMenu* partner_menu_ = nullptr;
    QMenu* person_menus_[2] = {nullptr, nullptr};
    QMenu* templates_ = nullptr;
    // What the save would store of the request as last read, made or saved.
    QList<azon_row> shown_rows_;
    QVariantMap shown_links_;
};

qint64 open_qub_kerelem(QWidget* parent);

}  // namespace qaltin::ident
