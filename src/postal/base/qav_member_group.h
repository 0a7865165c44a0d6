#pragma once
// A provider's named group of members (a settlement group's postcodes, a price zone's
// countries) in its edit window: the mode, the member list that the pick list fills, and the
// save that writes the group row and its member rows in one transaction, the rows of the
// members that stay keeping their ids.

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qaltin::postal {

// The postal database of the environment on a connection of the caller's own, when its file
// and the named tables are there.
std::optional<db::database> qav_open_tables(const shell::radiokornyezet& env, const QStringList& tables);

// The same for a window about to open: a work area `alias` in use (none when empty), a
// missing database and missing tables are told ("… nem létezik a " + `what`) and give nothing.
std::optional<db::database> qav_open_tables_checked(const shell::radiokornyezet& env, const QString& alias,
                                                    const QStringList& tables, const QString& what);

// Inserts a row of a postal table through the catalogue's field rules; its key.
result<qint64> qav_insert_row(const db::database& db, const QString& table, const QVariantMap& values);

// True when the worker may change the database; otherwise said.
bool qav_may_modify(const shell::dolgozo& worker);

// What tells one kind of group from the other: its tables, fields and texts.
struct qav_member_group_kind {
    QString table;        // the group rows
    QString key_field;    // their id
    QString name_field;   // their name, unique within a provider
    QString link_table;   // the member rows
    QString link_owner;   // their group id
    QString link_member;  // their member id
    QString no_members;   // no member chosen
    QString same_name;    // the provider has a group of that name
    QString gone;         // the group of "ModRec" went meanwhile
    QString saved;        // the status after the save
    bool empty_row = false;  // the member list keeps one empty row
};

class qav_member_group_core {
public:
    virtual ~qav_member_group_core() = default;

    // mode "NewRec" (id: the provider), "ModRec" (id: the group) or "Teszt". False when the
    // window is not to open (said in a message).
    virtual bool open(const QString& mode, int id) = 0;

    QString mode() const { return mode_; }
    int cegid() const { return cegid_; }
    int win_return() const { return win_return_; }
    // A group shown that may not be saved.
    virtual bool read_only() const { return false; }

    // The name box's text, the pick list's ids and answer, for the window.
    virtual QString& group_name() = 0;
    virtual QList<int> aparaaktiv() const = 0;
    virtual void take_members(int result, const QList<int>& ids) = 0;

    enum class focus { none, name, members };
    struct save_answer {
        bool saved = false;
        bool close = false;
        focus to = focus::none;
    };
    // `adatmentes`: the name is stored trimmed.
    save_answer adatmentes();

protected:
    qav_member_group_core(const shell::radiokornyezet& env, const shell::dolgozo& worker, qav_member_group_kind kind);

    // The mode ("NewRec": id is the provider, "ModRec": the group, anything else "Teszt").
    void start(const QString& mode, int id);
    // The member ids to store: the positive ones, each once, in the list's order.
    virtual QList<int> wanted() const = 0;
    // The status text of a name that may not be saved (trimmed; empty: it may).
    virtual QString name_problem(const QString& name) const = 0;
    // The fields of a new group row beside the provider and the name.
    virtual QVariantMap new_row() const { return {}; }
    // A save that failed in `table`; nothing was written.
    virtual void tell_failed(const QString& table, const QString& why) const = 0;
    // Before the rights are asked: false when the save is refused (said).
    virtual bool may_save() const { return true; }

    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    std::optional<db::database> db_;
    qav_member_group_kind kind_;
    QString mode_ = QStringLiteral("Teszt");
    int whivas_id_ = 0;
    int cegid_ = 0;
    int win_return_ = 0;
};

// The member list of `Member` rows whose id is `Id` (0: an empty row).
template <class Member, int Member::*Id>
class qav_member_group_logic : public qav_member_group_core {
public:
    QList<Member> alist;

    // The ids to hand to the pick list (one element at least).
    QList<int> aparaaktiv() const override
    {
        QList<int> ids;
        for (const Member& m : alist)
            ids << m.*Id;
        if (ids.isEmpty())
            ids << 0;
        return ids;
    }
    // The pick list's answer: a result below 1 changes nothing; otherwise the found members
    // of the positive ids, in their order.
    void take_members(int result, const QList<int>& ids) override
    {
        if (result < 1 || !db_)
            return;
        alist.clear();
        for (int id : ids)
            if (id > 0)
                if (auto m = member(id))
                    alist << *m;
        keep_empty_row();
    }

protected:
    using qav_member_group_core::qav_member_group_core;

    virtual std::optional<Member> member(int id) const = 0;

    void keep_empty_row()
    {
        if (kind_.empty_row && alist.isEmpty())
            alist << Member{};
    }
    QList<int> wanted() const override
    {
        QList<int> ids;
        for (const Member& m : alist)
            if (m.*Id > 0 && !ids.contains(m.*Id))
                ids << m.*Id;
        return ids;
    }
};

}  // namespace qaltin::postal
