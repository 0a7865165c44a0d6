#pragma once
// The mobile-post route editor `qav_hal_mobilposta_edit` without its widgets, on the element
// edit frame (database opened and given back, the route's record copy, the rights, "Teszt", a
// vanished route shown read-only). A route has its operating post office, its route number
// and its stops; a stop its settlement address, an optional stay address and weekly
// settlement and stay windows. Every change is staged in memory (`tmp_teltar`, `tmp_telido`,
// `tmp_tarido`): new stops and addresses get temporary ids from -11 down, stored ones are
// marked by negating their id, and "Mentés" writes the route, its stops, their addresses and
// their windows in one transaction. A failed save writes nothing and leaves the staging as it
// was, so a second "Mentés" saves the same route once.

#include "postal/base/qav_timedef.h"
#include "postal/edit/qav_element_edit.h"
#include "postal/edit/qav_koord.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>

namespace qaltin::postal {

// The `uhsz` of a stop's settlement address: only its postcode carries meaning.
inline const QString qav_mobilposta_telepules = QStringLiteral("MobilPosta_Telepules");

// What a staged stop or address is, beside its id. The ids keep the staging convention (a
// temporary id from -11 down, a marked stored row its negated id); the save decides by the
// state, so that a stored id of 9999 or less is never taken for a temporary one.
enum class qav_stage { none, stored, fresh, marked };

// The lowest temporary id: the stop dialog refuses a stop that would need a lower one.
inline constexpr int qav_lowest_temporary_id = -9999;

// One staged stop (`tmp_teltar`), with its settlement's postcode, county and region and its
// stay address (street empty: none).
struct qav_teltar_row {
    QString irszam, varos, varosresz, megyenev, regionev;
    int id_irszam = 0, id_megye = 0, id_regio = 0;
    bool felvetel = false;
    // The stay address's street, parcel number and coordinates (its id is `id_cim_tar`).
    qav_cim_record tar;
    int id_cim_tel = 0, id_cim_tar = 0, recordid = 0;
    qav_stage stop_state = qav_stage::fresh, tel_state = qav_stage::fresh, tar_state = qav_stage::none;

    bool live() const { return stop_state != qav_stage::marked; }
    // Either of its rows is marked: the stop is not to be edited before the save.
    bool holds_marks() const
    {
        return stop_state == qav_stage::marked || tel_state == qav_stage::marked || tar_state == qav_stage::marked;
    }
};

// `q_make_teltarlist`: the stops of the route with their settlement's postcode, county and
// region and their stay address, by postcode. Answers the number of rows, or -1 when they
// cannot be read (told, naming the table; `rows` empty).
int q_make_teltarlist(const db::database& db, int route_id, QList<qav_teltar_row>& rows);
// `q_make_txxidolist`: the windows of the stops' settlement addresses (`stay` false) or stay
// addresses, by weekday, start hour and start minute. -1 when they cannot be read.
int q_make_txxidolist(const db::database& db, const QList<qav_teltar_row>& stops, bool stay, QList<qav_idokoz_row>& rows);

// A stop whose street was emptied lets go of its stay address: a temporary one with its
// windows; a stored one loses its new windows, its stored ones and the address are marked.
void qav_release_stay_address(qav_teltar_row& stop, QList<qav_idokoz_row>& tarido);

// The next temporary stop id (`stop`) or address id below `counter` that no stop, or no
// address or window, of the staging holds in any state; 0 when it would fall below -9999.
int qav_next_temporary_id(bool stop, int counter, const QList<qav_teltar_row>& teltar, const QList<qav_idokoz_row>& telido,
                          const QList<qav_idokoz_row>& tarido);

// The question before the editor or the stop dialog closes without saving: true on yes.
bool qav_mobilposta_leave_asked();

class qav_mobilposta_edit : public qav_element_edit {
public:
    qav_mobilposta_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // The call (category, mode, id) or none ("Teszt"): the frame's opening, then the route's
    // stops and windows. 1, the frame's refusals, or -15 when the route's rows cannot be read
    // (told; the editor does not open).
    int start(const QVariantList& args);

    // The staging: stops by postcode, the route's settlement and stay windows by day and start.
    QList<qav_teltar_row> teltar;
    QList<qav_idokoz_row> telido, tarido;
    // The operating post office's name and identifier.
    QString hely_neve, hely_azon;

    QString jaratszam() const { return element.value(QStringLiteral("jaratszam")).toString(); }
    void set_jaratszam(const QString& v) { element.insert(QStringLiteral("jaratszam"), v); }
    // The office list's answer: a stored office becomes the operating one. False when nothing
    // changed.
    bool take_office(int id);

    // The rows of `tmp_telido` (`stay` false) or `tmp_tarido` whose address is `id_cim`, as
    // places in that list.
    QList<int> windows_of(bool stay, int id_cim) const;
    QList<qav_idokoz_row>& windows(bool stay) { return stay ? tarido : telido; }

    // "Töröl" of the stop panel on the stop at `at`.
    enum class stop_torol { none, removed, marked, already };
    stop_torol delete_stop(int at);
    // A double-click on the stop at `at`: false (told) when it holds marks.
    bool may_edit_stop(int at) const;
    // After the stop dialog: a stop left without a street lets go of its stay address.
    void after_stop_dialog(int at);
    // "Új..." of a window panel for the stop at `at`: false (told) when no live stop is there.
    bool may_add_windows(bool stay, int at) const;
    // "Töröl" of a window panel on the window at place `window` of its list; deleting a
    // settlement window takes the stay windows of the stop at `at` starting inside it along.
    qav_torol delete_window(bool stay, int window, int at);

    enum class route_focus { none, jaratszam, new_stop };
    struct route_answer {
        bool close = false;
        route_focus to = route_focus::none;
    };
    // "Mentés": the checks in order, then the writes in one transaction.
    route_answer save();

protected:
    void read_own() override;

private:
    // The writes of one save on copies of the staging; false when a step failed (told).
    bool write_all(QVariantMap& route, QList<qav_teltar_row>& stops, QList<qav_idokoz_row>& tel,
                   QList<qav_idokoz_row>& tar) const;
};

// The stop dialog `qav_mobilposta_teltarcimdef` without its widgets, over the editor's
// staging. It writes nothing to the database.
class qav_teltarcimdef {
public:
    // `teltar` nullptr: the stop staging is not open; `db` holds the postcode tables.
    qav_teltarcimdef(QList<qav_teltar_row>* teltar, QList<qav_idokoz_row>* telido, QList<qav_idokoz_row>* tarido,
                     std::optional<db::database> db);
    // (staging name, stop id, prefix, country id), or none ("Teszt"). False (told) when the
    // dialog is not to open.
    bool open(const QVariantList& args);

    QString mode() const { return mode_; }
    qav_teltar_row rec;
    QString koord_box(qav_koord_field f) const { return koord_box_[int(f)]; }
    int last_newrecordid() const { return last_newrecordid_; }
    int last_newcimid() const { return last_newcimid_; }

    // The postcode list's answer: a found postcode other than the present one becomes the
    // stop's settlement. False when nothing changed.
    bool take_irszam(int irszamid);
    // The street box left: the status text it calls for; whether the coordinates show.
    bool uhsz_left(const QString& typed);
    // A coordinate box left: answers what it shows now.
    QString koord_left(qav_koord_field f, const QString& typed);

    enum class focus { none, irszam, street, eov_x, wgs_lati };
    struct ok_answer {
        bool close = false;
        bool continued = false;  // blanked for the next new stop
        focus to = focus::none;
    };
    // "OK": the checks and the write into the staging.
    ok_answer ok();
    // The close button: true when the dialog may close (asked when something is entered).
    bool may_close() const;

private:
    void blank();
    void show_koord();

    QList<qav_teltar_row>* teltar_;
    QList<qav_idokoz_row>* telido_;
    QList<qav_idokoz_row>* tarido_;
    std::optional<db::database> db_;
    QString mode_ = qav_mode_teszt;
    int stop_id_ = 0;
    int last_newrecordid_ = -10, last_newcimid_ = -10;
    QString koord_box_[4];
};

// The weekly window dialog `qav_timedef_mobilposta` without its widgets: the weekdays, one
// start and one stop, and "Beállítás", which appends one window per day to the target list
// after the route-wide clash test and, for stay windows, the containment in a settlement
// window of the same stop and day.
class qav_timedef_mobilposta {
public:
    qav_timedef_mobilposta(const QList<qav_teltar_row>* teltar, QList<qav_idokoz_row>* telido, QList<qav_idokoz_row>* tarido);
    // ("NewTel" or "NewTar", the stop's recordid, the target's name). False (told) when the
    // dialog closes at once.
    bool open(const QVariantList& args);

    bool stay() const { return stay_; }
    QString varos() const { return stop_.varos; }
    QString jelleg() const;
    qav_timedef_times times;
    void adjust(qav_time_field changed) { qav_timedef_adjust(times, changed); }
    // "Beállítás" over the ticked day codes: true when the dialog closes.
    bool beallitas(const QStringList& days);

private:
    // Why the window of `day` cannot be added; empty when it can.
    QString reason(const QString& day) const;

    const QList<qav_teltar_row>* teltar_;
    QList<qav_idokoz_row>* telido_;
    QList<qav_idokoz_row>* tarido_;
    bool stay_ = false;
    qav_teltar_row stop_;
};

}  // namespace qaltin::postal
