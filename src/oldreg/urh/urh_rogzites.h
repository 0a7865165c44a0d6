#pragma once
// The VHF/UHF window's save: the three verifications, the plain save of what changed and the
// three key changes (partner code, licence key, station key) carried into the dependent
// tables by copy or move with their collision options. Every branch that writes is one
// journaled change over the directory and needs the save right; the questions are asked
// before anything is written, and a failed write drops the whole change with a message.

#include <QString>

#include <functional>

namespace qaltin::oldreg {

class urh_karbantarto;
class table_transaction;
class old_record;

// The key-change variables: the save sets their defaults, a dialog shows them and writes the
// user's choice back only on "Változások rögzítése".
struct key_change_vars {
    int vreturn = 0;  // 1 apply, -1 restore the stored record, 0 go back to editing
    int vossz = 0;
    int vakt = 0;
    int vdup = 1;
    int hkut = 1;  // licence collision: 1 next free code, 2 the copied data replace, 3 the target stays
    int akut = 1;  // station collision, the same options
};

enum class key_change_kind { partner, licence, station };

// Opens the dialog of the kind (conf_pa, conf_en or conf_al) with the new and the old key.
using key_change_dialog = std::function<void(key_change_kind, const QString& new_key, const QString& old_key, key_change_vars&)>;

// The page in front when the save runs: it decides the order the window is positioned by.
enum class urh_front { partner, licence, station };

// The save button. Refuses without the save right before any question and writes nothing.
void rogzites(urh_karbantarto& w, const key_change_dialog& dialog, urh_front front);

// -2 the user stopped the save, -1 mandatory data missing, 0 nothing to write, 1 overwrite
// the stored row of the key, 2 append.
int verify_par(urh_karbantarto& w);
int verify_hal(urh_karbantarto& w);
int verify_all(urh_karbantarto& w);

// Asks whether the window's data overwrite the stored row `text` names: 1 yes, 0 no (that
// part is not saved), -2 the whole save stops.
int ask_existing(const QString& text);
// The overwrite question after `head` (the stored key) for the "Hálózat" or "Állomás" window.
QString overwrite_question(const QString& head, const QString& window);

// The next unused code from `code` on (`width` characters, right-aligned, `last` the last
// tried); empty when every one is used. An empty code is tried as it is.
QString free_code(const QString& code, const std::function<bool(const QString& code)>& used, int width = 3, int last = 999);
// The same from the codes in use under a key beginning, read once per change.
class used_codes;
QString free_code(const QString& code, const used_codes& used, int last = 999);

// Copies (masol 1) or moves a licence with its stations, their frequency rows and towers to
// another licence key within the change `tx`. False after a failed write (`failed` tells why),
// and before any write when the window's user has no save right. `next_station_id`, when
// given, is the id the next station written takes, carried by a caller that copies licence
// after licence in one change (0: read from the table, the highest id there and one), and
// left at the id after the last one given.
bool copy_halozat(urh_karbantarto& w, table_transaction& tx, const QString& oek, const QString& ohk, const QString& oesz,
                  const QString& nek, const QString& nhk, const QString& nesz, int masol, int hkutkor, int akutkor,
                  QString& failed, qint64* next_station_id = nullptr);

// The station key as the `ehsza` tag joins it.
QString station_key_of(const old_record& station);

}  // namespace qaltin::oldreg
