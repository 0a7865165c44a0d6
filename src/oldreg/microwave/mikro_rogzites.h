#pragma once
// The microwave window's save and delete: the three sheet checks, the plain save of the
// changed sheets and types, and the delete scopes with their row-deleting routines. Every
// branch that writes is one journaled change over the microwave directory and needs the save
// right; the questions are asked before anything is written, and a failed write drops the
// whole change with a message naming what failed.

#include "oldreg/urh/urh_rogzites.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace qaltin::oldreg {

class mikro_karbantarto;
class table_transaction;
class work_area;
class old_record;

// The keys as the tags `ekod`, `eh` and `eha` join them (codes in their widths 4, 3 and 4).
QString mikro_partner_key(const old_record& r);
QString mikro_network_key(const old_record& r);
QString mikro_station_key(const old_record& r);

// -2 the user stopped the save, -1 mandatory data missing, 0 nothing to write, 1 overwrite
// the stored row of the key, 2 append.
int mikro_verify_par(mikro_karbantarto& w);
int mikro_verify_hal(mikro_karbantarto& w);
int mikro_verify_all(mikro_karbantarto& w);

// The save button (`adatmentes`) without a pending key change; `page` is the page in front
// (1 partner, 2 network, any other a station page) and decides the order shown afterwards.
// A pending station key change ("VA_EHA") asks `dialog` (conf_al) and writes the station
// under its new key. Refuses without the save right before any question and writes nothing.
void mikro_adatmentes(mikro_karbantarto& w, int page, const key_change_dialog& dialog = {});

// The next unused station code from `code` on (four characters, right-aligned, "9999" the
// last tried); empty when every one is used.
QString mikro_free_station_code(const QString& code, const std::function<bool(const QString& code)>& used);
// The same from the station codes in use under a network, read once per change.
QString mikro_free_station_code(const QString& code, const used_codes& used);

// The scopes of `mikro_confirm_del`: 0 cancelled, 1 the partner's networks, 2 the network,
// 3 the station, 4 equipment, 5 antenna (the last two delete nothing).
inline constexpr int mikro_scope_partner = 1;
inline constexpr int mikro_scope_network = 2;
inline constexpr int mikro_scope_station = 3;

// The scope dialog's text about where the window stands.
QString mikro_confirm_del_text(const mikro_karbantarto& w);

// The row-deleting routines and the network copy within one change. A blank key deletes
// nothing. A failed write stops them (failed() then tells why) and the change is dropped.
class mikro_row_ops {
public:
    mikro_row_ops(mikro_karbantarto& w, table_transaction& tx) : w_(w), tx_(tx) {}
    int del_allomas(const QString& station_key);
    int del_halozat(const QString& network_key);
    // Also the partner's stations whose network row is missing go.
    int del_parhalozatok(const QString& partner_code);
    // Copies (masol 1) or moves a network with its stations to another partner and network
    // code; collisions by `hkut` and `akut` (1 next free code, 2 the carried row overwrites,
    // 3 the row there stays). When no free code is left the row already there stays and so
    // does the row under the old key. False after a failed write.
    // The current row of `mnyhal` or `mnypar` deleted (a network or partner moved away).
    bool del_network_row();
    bool del_partner_row();
    bool copy_halozat(const QString& oek, const QString& ohk, const QString& nek, const QString& nhk, int masol, int hkut, int akut);
    const QString& failed() const { return failed_; }

private:
    // Every write of the operations comes through these two: without the window user's save
    // right they refuse, failed() says so, and nothing is written.
    bool permitted();
    bool remove_current(const char* suffix);
    bool write_row(work_area& a, const QVariantList& row);
    mikro_karbantarto& w_;
    table_transaction& tx_;
    QString failed_;
};

// The delete button (`torles`): restores a pending key change; otherwise, with the save
// right, asks the scope (`confirm` answers 0 … 5), removes it as one change, tells what it
// removed and steps on in station order. Without the right it refuses and changes nothing.
void mikro_torles(mikro_karbantarto& w, const std::function<int()>& confirm);

}  // namespace qaltin::oldreg
