#pragma once
// The price zones of a provider: the list's pieces (one query, ordered by name, rebuilt after
// each save), the fixed home zone "Magyarország" that a provider without zones gets when its
// list opens (zone and country in one transaction), the delete routine that refuses while a
// product's zone price uses the zone, and the edit window's name, member countries and save
// (zone row and member rows in one transaction, kept countries keeping their rows).

#include "postal/base/qav_list.h"
#include "postal/base/qav_member_group.h"

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>

#include <optional>

namespace qaltin::postal {

// The list `qav_ar_zonadef_list`; its query's bind is the provider id.
qav_list_def qav_ar_zonadef_list_def();

// What the list needs before it opens: the price tables, the provider (its `cegnev`,
// trailing blanks cut) and the provider's fixed zone. Nothing when the list is not to open
// (said in a message).
std::optional<QString> qav_ar_zonadef_list_prepare(const shell::radiokornyezet& env, int cegid);

// Gives a provider without any zone its fixed zone: a copy of the template zone (the row
// whose id is the Hungary country id, when it is itself a fixed zone) or a plain
// "Magyarország", with Hungary as its one country. True when it was made, false when the
// provider has zones; a failure (nothing written) when a read or a write failed.
result<bool> qav_ar_zonadef_make_fixed(const db::database& db, int cegid, int hungary);

// The list's query on its own: the number of the provider's zones written into the work
// table, or -1 when the table was not made.
int q_qav_ar_zonadef_fulllist(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid);

// Deletes the zone and its member countries unless a zone price uses it: 1, -1 (no id), -2
// (no database), -3 (tables), -4 (in use, the products told), or -5 when the delete failed
// (nothing deleted). The database stays open or closed in the program as it was.
int c_del_ar_zonadef(const QString& data_dir, int zonadefid);

// One row of the member list: the country's name and id (0: empty row).
struct qav_ar_zonadef_member {
    QString orszagnev;
    int orszagid = 0;
    bool operator==(const qav_ar_zonadef_member&) const = default;
};

// The edit window `qav_ar_zonadef_edit` without its widgets, over its own connection.
class qav_ar_zonadef_edit_logic : public qav_member_group_logic<qav_ar_zonadef_member, &qav_ar_zonadef_member::orszagid> {
public:
    qav_ar_zonadef_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // id: the provider of "NewRec", the zone of "ModRec".
    bool open(const QString& mode, int id) override;

    // A zone of "ModRec" that is not in the table any more: shown empty, never saved.
    bool read_only() const override { return read_only_; }
    QString zonadefnev;
    QString& group_name() override { return zonadefnev; }

    // The status text of leaving the name box (empty: none).
    static QString name_left(const QString& text);
    static constexpr int name_width = 50;

private:
    std::optional<qav_ar_zonadef_member> member(int orszagid) const override;
    QString name_problem(const QString& name) const override;
    QVariantMap new_row() const override;
    void tell_failed(const QString& table, const QString& why) const override;
    bool may_save() const override;

    bool read_only_ = false;
};

}  // namespace qaltin::postal
