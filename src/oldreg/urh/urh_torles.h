#pragma once
// The VHF/UHF window's deletion scopes: a partner's licences, a licence, a station or a tower
// removed with everything on them, each scope one journaled change over the directory (every
// row marked today/3, then deleted). A pending key change is restored instead. Deleting needs
// the save right, as saving does.

#include <QString>

#include <functional>

namespace qaltin::oldreg {

class urh_karbantarto;
class table_transaction;

// The scopes of `urh_confirm_del`: 0 cancelled, 1 the partner's licences, 2 the licence,
// 3 the station, 4 the tower.
inline constexpr int scope_partner = 1;
inline constexpr int scope_licence = 2;
inline constexpr int scope_station = 3;
inline constexpr int scope_tower = 4;

// The dialog's text about where the window stands.
QString urh_confirm_del_text(const urh_karbantarto& w);

// The removals within one change; each switches the relations off first. A failed write
// stops them (failed() then tells why) and the change is dropped; so does a window's user
// without the save right, before anything is written.
class urh_removal {
public:
    urh_removal(urh_karbantarto& w, table_transaction& tx) : w_(w), tx_(tx) {}
    int del_parhalozatok(const QString& pekod);
    // A blank key would match every station: it removes nothing.
    int del_halozat(const QString& licence_key);
    int del_allomas(const QString& station_key);
    int del_torony(qint64 allomasid);
    const QString& failed() const { return failed_; }
    // The current row of the area: today and 3 into its markers, then deleted.
    bool mark_and_remove(const char* suffix, const char* date_field, const char* uid_field);

private:
    void relations_off();
    urh_karbantarto& w_;
    table_transaction& tx_;
    QString failed_;
};

// The delete button: restores a pending key change; otherwise, with the save right, asks the
// scope (`confirm` answers 0 … 4), removes it as one change, tells what it removed and steps
// on to a station. Without the right it refuses and changes nothing.
void torles(urh_karbantarto& w, const std::function<int()>& confirm);
// The scope already chosen; without the save right it refuses (the message titled "Bocsi").
void torles_scope(urh_karbantarto& w, int scope);

// Brings back the stored record of a pending key change and reads it.
void kulcsrecall(urh_karbantarto& w);

}  // namespace qaltin::oldreg
