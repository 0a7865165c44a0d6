#pragma once
// The keys of the old registries' records as the VHF/UHF and the microwave window's save and
// delete use them: a field's text, the codes of a key joined for the user, the exact lookup of
// a key under a tag, the verification of a sheet before it is written, and the answer of a
// key-change dialog.

#include "oldreg/records.h"
#include "oldreg/urh/urh_rogzites.h"
#include "oldreg/work_areas.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>

namespace qaltin::oldreg {

// The field's value as text.
QString field_text(const old_record& r, const char* field);

// The fields' texts joined by `separator`: as stored (padded to their widths) or without their
// trailing blanks.
QString joined_fields(const old_record& r, std::initializer_list<const char*> fields, const QString& separator, bool padded);

// Puts the area on the row whose key under the tag is exactly `key`; at its end when none is.
bool find_exact(work_area& a, const QString& tag_name, const QString& key);

// Whether a row of the key is stored, whatever filter the area has; the area stands on it
// (at its end when none is).
bool stored_key(work_area& a, const QString& tag_name, const QString& key);

// The visible rows whose key under the tag begins with `prefix`, in the tag's order: a range of
// the sorted order found through its index of keys in plain character order.
QList<int> rows_under(work_area& a, const QString& tag_name, const QString& prefix);

// The codes in use under one key beginning (a licence's station codes, a partner's network
// codes): read once per change from the tag's order, kept up to date by the change as it gives
// codes out and lets them go, and asked for the next free code in logarithmic time however
// long the run of used codes is. Codes are numbers right-aligned in `width` characters.
class used_codes {
public:
    used_codes(work_area& a, const QString& tag_name, const QString& prefix, int width);
    used_codes(const QStringList& codes, int width);
    // The first code from `code` on that is not used, right-aligned; empty when every code
    // up to `last` is. An empty code is answered as it is unless a blank code is used.
    QString next_free(const QString& code, int last) const;
    bool used(const QString& code) const;
    void take(const QString& code);
    void release(const QString& code);

private:
    std::optional<int> number_of(const QString& code) const;
    int width_;
    bool blank_used_ = false;
    std::map<int, int> runs_;  // first code of a run of used codes -> its last code
};

// Puts the area on the row of `key` under the tag (its last row when none is), ends a pending
// key change and reads the window's records as stored; the window has set its order first.
template <class Window>
void read_at_key(Window& w, const char* suffix, const QString& tag_name, const QString& key)
{
    work_area* a = w.area(suffix);
    a->set_order(tag_name);
    if (!a->seek(key))
        a->go_bottom();
    w.kodvaltas.clear();
    w.database_read();
}

// What the save knows of one sheet (partner, network/licence, station) before it writes it.
struct sheet_state {
    bool key_blank = false;  // the sheet has no key: nothing to write
    bool unchanged = false;  // the sheet is as it was read
    bool same_key = false;   // its key is the key it was read under
    // Whether a row of its key is stored (asked only for a changed sheet with a key).
    std::function<bool()> stored;
    // Whether the mandatory data are there (said when not); `edited`: the stored row of the
    // sheet's own key is overwritten.
    std::function<bool(bool edited)> mandatory;
    // The question whether the sheet overwrites the stored row of another key.
    std::function<QString()> overwrite_text;
};

// -2 the user stopped the save, -1 mandatory data missing, 0 nothing to write, 1 overwrite
// the stored row of the key, 2 append.
int verify_sheet(const sheet_state& s);

// Asks the key-change dialog of the kind (its keys as the user reads them) unless the record
// had no key so far: such a record is new and applies at once when its `mandatory` data are
// there. -1 a new record without its mandatory data (said), 0 a new record, 1 the dialog asked.
int ask_key_change(key_change_vars& v, key_change_kind kind, const QString& old_key, const QString& new_shown, const QString& old_shown,
                   const key_change_dialog& dialog, const std::function<bool()>& mandatory);

// The key-change dialog's answer: true to apply; -1 shows the stored record of the old key
// again (`restore`, then `restored` in the status window), any other answer goes back to
// editing with the change still pending.
bool key_change_applies(int vreturn, const std::function<void()>& restore, const QString& restored, bool bell = false);

// What the status window says of a code collision: `typed` became `code`, or (an empty
// `code`) no free code was left after it. A network or a station of a key change, a station
// carried with its network.
void tell_network_code(const QString& typed, const QString& code);
void tell_station_code(const QString& typed, const QString& code);
void tell_copied_station_code(const QString& typed, const QString& code);
// A carried network's collision, told in a message: its new code, or the keys `kept` that
// stay as they were.
void tell_copied_network_code(const QString& typed, const QString& code, const QString& kept);

}  // namespace qaltin::oldreg
