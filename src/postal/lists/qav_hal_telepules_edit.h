#pragma once
// The served-area group editor `qav_hal_telepules_edit` without its widgets: one group of a
// network's served areas, given by postcodes or by settlement groups (with support points in
// category '1'), or nationwide in category '3'. A save checks the rights, the inputs, the
// no-mixing rule and the overlaps with the network's other groups of the same service, in
// that order, and then rewrites the group in one transaction: a failed write leaves the old
// group as it was.

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace qaltin::postal {

struct qav_area_service {
    QString szolgnev;
    int id = 0;
};
struct qav_area_irszam {
    QString irszam, varos, varosresz, megyenev, regionev;
    int id = 0;
    bool operator==(const qav_area_irszam&) const = default;
};
struct qav_area_telcsop {
    QString telcsopnev;
    int id = 0;
    bool operator==(const qav_area_telcsop&) const = default;
};
struct qav_area_tampont {
    QString hely_neve, jaratszam, varos;
    int id = 0;
    bool operator==(const qav_area_tampont&) const = default;
};

enum class qav_area_mode { none, irszam, telcsop };

class qav_hal_telepules_edit_logic {
public:
    qav_hal_telepules_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // (category, mode, id): "NewRec" with a network id, "ModRec" with a row id; anything
    // else is "Teszt" in category '1'. -11, -12 or -13 (said) when the window is not to
    // open, else 1.
    int open(const QString& category, const QString& mode, int id);

    QString category() const { return category_; }
    QString mode() const { return mode_; }
    QString caption() const;
    // "ModRec" found no row of the id: the window only shows, it saves nothing.
    bool read_only() const { return read_only_; }
    int halozatid() const { return halozatid_; }
    int csopazon() const { return csopazon_; }
    int win_return() const { return win_return_; }

    // The services of the category; `service` is an entry number from 1, 0 for none.
    QList<qav_area_service> services;
    int service = 0;
    // The lists; an empty list holds one entry with no id.
    QList<qav_area_irszam> irszamok;
    QList<qav_area_telcsop> telcsoportok;
    QList<qav_area_tampont> tampontok;
    bool orszagos = false;

    qav_area_mode list_mode() const { return list_mode_; }
    // The option group: a switch away from a filled list warns (information) and keeps both.
    void set_list_mode(qav_area_mode mode);

    // The members of the first settlement group of the name; a failure naming the table when
    // it cannot be read.
    result<QList<qav_area_irszam>> members_of(const QString& telcsopnev) const;

    // The ids handed to the pickers (one element at least).
    QList<int> irszam_ids() const;
    QList<int> telcsop_ids() const;
    QList<int> tampont_ids() const;
    // The pickers' answers: postcodes below 1 change nothing; settlement groups and support
    // points -1 change nothing, 0 empties; N replaces by the ids that still exist, in order.
    // A table that cannot be read is told and changes nothing (false).
    bool take_irszam(int result, const QList<int>& ids);
    bool take_telcsop(int result, const QList<int>& ids);
    bool take_tampont(int result, const QList<int>& ids);

    enum class focus { none, service, mode, irszam, telcsop };
    struct save_answer {
        bool saved = false;
        bool close = false;
        focus to = focus::none;
    };
    // "Mentés": the checks, then the writes; in "NewRec" the further-data question.
    save_answer adatmentes();
    // The checks alone, in their order: true when every one passed (a refusal is said).
    bool checks(focus* to = nullptr);

private:
    result<std::optional<qav_area_irszam>> irszam_entry(int id) const;
    // A read of the opening that failed: told, and the window cannot save.
    void unreadable(const QString& error);
    bool not_taken(const QString& error) const;
    void load_group(int id);
    // The condition on the rows of the network and service outside this group (alias o).
    QString others() const;
    QVariantList others_binds() const;
    int service_id() const;
    bool write();

    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    std::optional<db::database> db_;
    QString category_ = QStringLiteral("1");
    QString mode_ = QStringLiteral("Teszt");
    int whivas_id_ = 0;
    int halozatid_ = 0;
    int csopazon_ = 0;
    bool read_only_ = false;
    int win_return_ = 0;
    qav_area_mode list_mode_ = qav_area_mode::none;
};

}  // namespace qaltin::postal
