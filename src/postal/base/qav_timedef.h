#pragma once
// The opening-hours interval dialog's rules over the caller's interval rows of one address:
// the coupling of the four time fields, the overlap test of one day (touching intervals
// overlap, rows marked for deletion are ignored) and the insert that keeps the rows ordered
// by day, start hour and start minute. Nothing here touches the database.

#include <QList>
#include <QString>

namespace qaltin::postal {

// One row of an interval work table (`ew_nyitvatartas` and its like). `idokozid` above 0 is
// a stored row, 0 a new one, below 0 a stored row marked for deletion.
struct qav_idokoz_row {
    QString nap;
    int start_oo = 0, start_pp = 0, stop_oo = 0, stop_pp = 0;
    QString nap_xml;
    QString kod_hetnap;
    int id_cim = 0;
    int idokozid = 0;
};

// A weekday of the dialog: its code "1" (Monday) to "7", its box's caption (also the `nap`
// a new row gets) and the form of its name in the messages.
struct qav_weekday {
    QString code;
    QString nap;
    QString in_message;
};
const QList<qav_weekday>& qav_weekdays();

// The dialog's four time fields and whether the stop minute can be typed.
struct qav_timedef_times {
    int start_oo = 8, start_pp = 0, stop_oo = 17, stop_pp = 0;
    bool stop_pp_enabled = true;
};
enum class qav_time_field { start_oo, start_pp, stop_oo, stop_pp };

// The coupling after `changed` was left or stepped.
void qav_timedef_adjust(qav_timedef_times& t, qav_time_field changed);
bool qav_start_before_stop(const qav_timedef_times& t);

// `chk_idoszak_in_table`: true when the interval overlaps no row of the day.
bool chk_idoszak_in_table(const QList<qav_idokoz_row>& rows, const qav_timedef_times& t, const QString& day);
// `add_idoszak_to_table`: the day's new row put before the first row of a greater key (an
// equal key stays ahead); answers the new row's place.
int add_idoszak_to_table(QList<qav_idokoz_row>& rows, const qav_timedef_times& t, const QString& day);

// "Beállítás" over the ticked day codes: the checks, then each day from Monday on, asking
// whether to go on after an overlap. `rows` nullptr: the work table is not open. Answers
// whether the dialog closes; `current` becomes the place of the last row written (-1: none).
bool qav_timedef_beallitas(QList<qav_idokoz_row>* rows, const qav_timedef_times& t, const QStringList& days,
                           int* current = nullptr);

}  // namespace qaltin::postal
