#pragma once
// The transmit and receive filter curves of the equipment type on screen, edited in the work
// table `tmpberszurokar`: points set directly (with their mirror about the centre
// frequency), curves of other types taken over (shared) or copied, curves detached. New
// curves live under the temporary ids -1 (transmit) and -2 (receive) until the save gives
// them ids from the counter SZUROID. A work table that missed a write is not saved from
// until the curves are loaded again.

#include "station/registers/register_frame.h"

#include "shell/environment.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>

namespace qaltin::station {

enum class curve_dir { tx = 1, rx = 2 };

struct curve_ids {
    qint64 tx = 0;
    qint64 rx = 0;
    qint64& of(curve_dir d) { return d == curve_dir::tx ? tx : rx; }
    qint64 of(curve_dir d) const { return d == curve_dir::tx ? tx : rx; }
};

struct curve_point {
    qint64 rid = 0;  // the work row
    qint64 deltahz = 0;
    double csill = 0;
    qint64 szuroid = 0;
    int rgbhatter = 0;
    bool marked = false;  // the delete mark: the point goes at the save unless taken back
};

// Row colours: white for the transmit curve, light cyan for the receive curve.
int curve_colour(curve_dir d);

class filter_curves {
public:
    // Creates the empty work table; a failure answers why it cannot be made.
    outcome create(const shell::radiokornyezet& env);
    bool is_open() const { return work_.is_open(); }

    // Every work-table step answers false when the work table did not take it (told; the
    // table is then incomplete and a save refuses it until the next load or clear).
    // The work table holds exactly the stored points of the two curves.
    bool load(const db::database& store, curve_ids ids);
    bool clear();
    bool complete() const { return state_.complete(); }
    // Before a save: true when the work table is complete, otherwise told.
    bool ready_for_save(const QString& what) const { return state_.ready_for_save(what); }

    // Sets one point of the direction (and its mirror when asked and the offset is not 0);
    // an empty direction gets its temporary id first.
    bool set_point(curve_dir d, qint64 deltahz, double csill, bool mirror, curve_ids& ids);
    // Takes over (share) or copies the chosen curve of another type for the direction;
    // false (with the message) when that type has no such curve or no point of it.
    bool take_over(const db::database& store, curve_dir d, qint64 chosen_id, bool share, curve_ids& ids);
    // The direction has no curve any more; its stored points stay.
    bool detach(curve_dir d, curve_ids& ids);

    // Live points of a curve in increasing offset, as the grid shows them; a work table
    // that cannot be read is a failure naming it (the grid then shows none, and says why).
    result<QList<curve_point>> points(qint64 szuroid) const;
    // A grid edit of one work row, the offset and the attenuation; a refusal (the reason
    // answered) leaves the row as it was.
    outcome edit_point(qint64 rid, qint64 deltahz, double csill);
    // Puts the delete mark on the point or takes it back; a marked point counts as absent
    // for everything but the grid that shows it.
    bool mark_point(qint64 rid);

    // How many equipment types other than berid name the curve.
    static result<int> sharing_count(const db::database& store, qint64 szuroid, qint64 berid);
    // True when the work table's points of the curve are not the stored ones.
    result<bool> differs_from_stored(const db::database& store, qint64 szuroid) const;

    struct store_result {
        bool ok = false;
        curve_ids ids;  // the ids the row now names
    };
    // Runs inside the caller's transaction: temporary ids become counter ids (written into
    // the equipment row), the stored points follow the work table. Messages are shown here.
    store_result store(const db::database& store, const QString& counter_alias, qint64 berid, curve_ids ids) const;
    // After the save landed: the work rows take the new ids; false (told) when they did
    // not, and the caller loads the saved curves again.
    bool apply_ids(curve_ids before, curve_ids after);

private:
    bool remove_curve(qint64 szuroid);
    bool upsert(qint64 szuroid, qint64 deltahz, double csill, int colour);
    bool copy_stored(const db::database& store, qint64 from_id, qint64 to_id, int colour);
    // All points of a curve in the work table, marked ones too; the read a save depends on.
    result<QList<curve_point>> read_curve(qint64 szuroid) const;
    outcome sync(const db::database& store, qint64 stored_id, qint64 work_id) const;

    db::database work_;
    work_table_state state_{QStringLiteral("tmpberszurokar")};
};

}  // namespace qaltin::station
