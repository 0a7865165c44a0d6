#pragma once
// The settlement groups of a provider: the list's pieces (one query, ordered by name, rebuilt
// after each save), the delete routine that refuses while a served area names the group, the
// edit window's member list and save (group row and link rows in one transaction), and the
// settlement-part editor of one served-area row.

#include "postal/base/qav_list.h"
#include "postal/base/qav_member_group.h"

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace qaltin::postal {

// The list `qav_telcsopdef_list`; its query's bind is the provider id.
qav_list_def qav_telcsopdef_list_def();

// The provider's `cegnev` (trailing blanks cut), or nothing when `ceg` lacks the id (said in
// a message).
std::optional<QString> qav_telcsopdef_provider(const shell::radiokornyezet& env, int cegid);

// The list's query on its own: the number of the provider's groups written into the work
// table, or -1 when the table was not made.
int q_qav_telcsopdef_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid);

// Deletes the group and its link rows unless a served-area row names it: 1, -1 (no id), -2
// (no database), -3 (tables), -4 (in use, the ids told), or -5 when the delete failed.
int c_del_telcsopdef(const QString& data_dir, int telcsopid);

// One row of the member list: settlement, postcode, county and postcode id (0: empty row).
struct qav_telcsop_member {
    QString varos, irszam, megyenev;
    int irszamid = 0;
    bool operator==(const qav_telcsop_member&) const = default;
};

// The edit window `qav_telcsopdef_edit` without its widgets, over its own connection; the
// member list keeps one empty row when the group has no members.
class qav_telcsopdef_edit_logic : public qav_member_group_logic<qav_telcsop_member, &qav_telcsop_member::irszamid> {
public:
    qav_telcsopdef_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    bool open(const QString& mode, int id) override;

    QString telcsopnev;
    QString& group_name() override { return telcsopnev; }

    // The status text of leaving the name box (empty: none).
    static QString name_left(const QString& text);

private:
    std::optional<qav_telcsop_member> member(int irszamid) const override;
    QString name_problem(const QString& name) const override;
    void tell_failed(const QString& table, const QString& why) const override;
};

// The settlement-part editor `qav_hal_telepules_varosresz_edit` of one served-area row.
class qav_hal_telepules_varosresz_logic {
public:
    qav_hal_telepules_varosresz_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);
    // "ModRec" with a positive id loads the row (a vanished one: the smallest id, said);
    // anything else starts empty ("Teszt"). False when the window is not to open.
    bool open(const QString& mode, int id);
    QString mode() const { return mode_; }
    int row_id() const { return row_id_; }
    QString irszam, varos, varosresz;
    int win_return() const { return win_return_; }
    // "Mentés": true when the window is to close.
    bool save();

private:
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    std::optional<db::database> db_;
    QString mode_ = QStringLiteral("Teszt");
    int row_id_ = 0;
    int win_return_ = 0;
};

}  // namespace qaltin::postal
