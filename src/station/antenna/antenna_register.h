#pragma once
// The antenna register without its widgets: the antenna type on screen as an in-memory
// record with its five pattern slots, the pattern work table `tmpscxantirkar` that holds the
// points of every pattern the record names, the point editor, the slot menu, and the save,
// delete (re-pointing every user of the antenna) and stepping of `qev_antenna`. A save
// writes the row and its patterns in one transaction; a temporary pattern id never reaches
// the database, and a work table that missed a write is never saved from.

#include "station/registers/register_frame.h"

#include "shell/user.h"

#include <QList>
#include <QVariantMap>

#include <array>

namespace qaltin::station {

// The five pattern slots in their fixed order.
enum antenna_slot : int { slot_vahor = 0, slot_vaver = 1, slot_hor = 2, slot_ver = 3, slot_cross = 4 };
inline constexpr int antenna_slot_count = 5;

struct slot_info {
    QString field;    // irkarid_...
    QString code;     // the slot menu's code
    QString label;    // the slot label's caption
    QString title;    // the caption of the slot's polar diagram
    qint64 temp_id;   // the id of a pattern that lives only in the work table
    int rgb;          // the row colour (0xRRGGBB)
    int left, top;    // where the slot's polar diagram opens
};
const std::array<slot_info, antenna_slot_count>& antenna_slots();

// Work rows that are being discarded carry this id, which no slot uses.
inline constexpr qint64 discarded_pattern_id = -10000;

struct antenna_point {
    qint64 rid = 0;  // the work row
    double irany = 0;
    double csill = 0;
    qint64 irkarid = 0;
    int rgbhatter = 0;
};

inline const QString msg_no_right_modify =
    QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!");

// A number typed by the user (a comma counts as the decimal point); nullopt when the text
// is not a number.
std::optional<double> parse_number(const QString& text);

// The tables whose rows name an antenna by `antid` (cells, coordination records, equipment
// types' default antenna, …) with the number of rows naming antid; a count that cannot be
// read is a failure.
result<QList<std::pair<QString, qint64>>> antenna_users(const db::database& db, qint64 antid);
result<qint64> antenna_user_count(const db::database& db, qint64 antid);
// Inside the caller's transaction: the antenna's row, with the patterns that no other
// antenna names (as an equipment type's filter curves go with it).
bool delete_antenna(const db::database& db, qint64 antid);
// Inside the caller's transaction: every user of `from` is made to name `to`, then `from`
// is deleted as delete_antenna deletes it; false (the reason in db.last_error()) on failure.
bool repoint_and_delete_antenna(const db::database& db, qint64 from, qint64 to);

class antenna_register : public register_rules {
public:
    explicit antenna_register(registry_session& session);

    // Creates the pattern work table; false with the message shown.
    bool create_work_table(const shell::radiokornyezet& env) override;
    void set_pick_list(pick_list list) { pick_ = std::move(list); }
    registry_session& session() { return session_; }
    const db::database& work() const { return work_; }

    bool read(qint64 antid) override;
    bool read_last() override;
    // A blank record with no patterns.
    void new_record() override;
    // The shown record as the model of a new one: no key, no type, and the patterns it
    // edits become patterns of its own, so the model keeps its points. False (told) when the
    // work table did not take the copy.
    bool copy_record();
    // False after a write of the work table failed, until the record is read again whole:
    // a save then refuses.
    bool work_complete() const { return work_state_.complete(); }

    qint64 key() const override { return oantenna.value(QStringLiteral("antid")).toLongLong(); }
    qint64 slot_id(int slot) const;
    void set_slot_id(int slot, qint64 id);

    // Points of one pattern in increasing direction; every work row in all_points. A work
    // table that cannot be read is a failure naming it (the grid then shows no point, and
    // says why).
    result<QList<antenna_point>> points(qint64 irkarid) const;
    result<QList<antenna_point>> all_points() const;
    // The work row to show first for a view (1 to 5): the lowest direction of its pattern;
    // 0 for none, and for a pattern that cannot be read.
    qint64 first_row_of_view(int view) const;

    // The point editor, view 1 to 5: false (with its message) when refused.
    bool set_point(int view, const QString& irany_text, const QString& csill_text, bool symmetric);
    // A grid edit of a point's attenuation; false (with the message) when refused.
    bool edit_attenuation(qint64 rid, const QString& csill_text);

    // The slot menu; false when nothing was chosen, or (told) when the work table did not
    // take the change.
    bool assign_pattern(int slot);  // "Új karakterisztika hozzárendelése"
    bool import_pattern(int slot);  // "Új karakterisztika importálás"
    bool clear_slot(int slot);      // "Jelenlegi karakterisztika törlése"
    // The horizontal slot takes the vertical's pattern (slot_hor) or the reverse (slot_ver).
    bool same_as_other_plane(int slot);
    bool other_plane_available(int slot) const;

    // The pattern readers: the slot takes its temporary id with these rows; the rows of the
    // slot's previous pattern leave the work table unless another slot holds it. False
    // (told) when the work table did not take them.
    bool replace_with_rows(int slot, const QList<std::pair<double, double>>& rows);
    // Adds rows to the slot's temporary pattern (a second block of one plane).
    bool add_rows(int slot, const QList<std::pair<double, double>>& rows);

    // False when refused or failed; the focus field then names where to go.
    bool save(const shell::dolgozo& worker, QString* focus_field = nullptr);
    bool remove(const shell::dolgozo& worker) override;
    void step(int step) override;
    // The record's fields that a save checks before writing; shows the message and names
    // the field to go to.
    static bool check_record(const QVariantMap& record, QString* focus_field);

    QVariantMap oantenna;

private:
    qint64 pick_antenna(const QString& search) const;
    // The pattern id of the slot's plane of an antenna the user picks; nullopt for no choice.
    std::optional<qint64> chosen_pattern(int slot) const;
    // The work-table steps: false when the work table did not take them (told, and the table
    // is incomplete).
    bool load_stored(qint64 stored_id, qint64 as_id, int colour);
    bool release(qint64 previous);
    bool upsert(qint64 irkarid, double irany, double csill, int colour);
    // The reads a save depends on.
    result<QList<antenna_point>> read_pattern(qint64 irkarid) const;
    result<bool> has_rows(qint64 irkarid) const;
    // How many antennas other than antid name the pattern in a slot.
    result<int> sharing_count(qint64 irkarid, qint64 antid) const;
    result<bool> differs_from_stored(qint64 irkarid) const;
    // Inside the save's transaction: the stored points of the pattern become the work table's.
    outcome sync_pattern(qint64 stored_id) const;

    registry_session& session_;
    db::database work_;
    pick_list pick_;
    work_table_state work_state_;
};

}  // namespace qaltin::station
