/*
 * Keeps a weekly table of time periods in which the periods of one day do not meet. While times
 * are typed, qav_timedef_adjust moves the opposite end to keep start and stop in order.
 * qav_timedef_beallitas then checks the period again and, for each chosen day, asks
 * chk_idoszak_in_table before add_idoszak_to_table inserts the row in its sorted place. The
 * insertion does no checking of its own, so that order matters.
 */
#include "postal/base/qav_timedef.h"

#include "platform/message.h"

#include <tuple>

namespace qaltin::postal {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Compares hours first and minutes only on equal hours: 9:50 is before 10:05, and equal times are
// not before each other.
bool before(int oo1, int pp1, int oo2, int pp2)
{
    return std::tie(oo1, pp1) < std::tie(oo2, pp2);
}

}  // namespace

const QList<qav_weekday>& qav_weekdays()
{
    static const QList<qav_weekday> days = {
        {QStringLiteral("1"), QStringLiteral("Hétfő"), QStringLiteral("hétfőnél")},
        {QStringLiteral("2"), QStringLiteral("Kedd"), QStringLiteral("keddnél")},
        {QStringLiteral("3"), QStringLiteral("Szerda"), QStringLiteral("szerdánál")},
        {QStringLiteral("4"), QStringLiteral("Csütörtök"), QStringLiteral("csütörtöknél")},
        {QStringLiteral("5"), QStringLiteral("Péntek"), QStringLiteral("pénteknél")},
        {QStringLiteral("6"), QStringLiteral("Szombat"), QStringLiteral("szombatnál")},
        {QStringLiteral("7"), QStringLiteral("Vasárnap"), QStringLiteral("vasárnapnál")},
    };
    return days;
}

bool qav_start_before_stop(const qav_timedef_times& t)
{
    return before(t.start_oo, t.start_pp, t.stop_oo, t.stop_pp);
}

// Only the end that was not edited is moved, and only when the order is broken.
void qav_timedef_adjust(qav_timedef_times& t, qav_time_field changed)
{
    switch (changed) {
    case qav_time_field::start_oo:
    case qav_time_field::start_pp:
        if (!qav_start_before_stop(t)) {
            if (t.start_oo < 23) {
                // The stop minute is kept, as a later hour is enough: start 14:30 with stop 14:10
                // gives stop 15:10. From hour 23 on there is no later hour to use, hence 23:59.
                t.stop_oo = t.start_oo + 1;
            } else {
                t.stop_oo = 23;
                t.stop_pp = 59;
            }
            // The stop hour moved below 24: its minute can be typed again.
            t.stop_pp_enabled = true;
        }
        break;
    case qav_time_field::stop_oo:
    case qav_time_field::stop_pp:
        if (!qav_start_before_stop(t)) {
            if (t.stop_oo > 1) {
                // The mirror case: stop 8:15 with start 9:40 gives start 7:40. For a stop hour of
                // 1 or 0 the start goes to 0:00.
                t.start_oo = t.stop_oo - 1;
            } else {
                t.start_oo = 0;
                t.start_pp = 0;
            }
        }
        if (changed == qav_time_field::stop_oo) {
            // Hour 24 stands only for the end of the day, so its minute is forced to 0 and locked;
            // any other stop hour unlocks it.
            t.stop_pp_enabled = t.stop_oo != 24;
            if (t.stop_oo == 24)
                t.stop_pp = 0;
        }
        break;
    }
}

// True when the period is free on that day. Rows of other days and rows with a negative `idokozid`
// are passed over. Touching ends count as a clash: beside 8:00-10:00 a period starting at 10:00 is
// refused, one starting at 10:01 fits.
bool chk_idoszak_in_table(const QList<qav_idokoz_row>& rows, const qav_timedef_times& t, const QString& day)
{
    for (const qav_idokoz_row& r : rows) {
        if (r.kod_hetnap != day || r.idokozid < 0)
            continue;
        const bool after_it = before(r.stop_oo, r.stop_pp, t.start_oo, t.start_pp);
        const bool before_it = before(t.stop_oo, t.stop_pp, r.start_oo, r.start_pp);
        if (!after_it && !before_it)
            return false;
    }
    return true;
}

int add_idoszak_to_table(QList<qav_idokoz_row>& rows, const qav_timedef_times& t, const QString& day)
{
    qav_idokoz_row row;
    for (const qav_weekday& d : qav_weekdays())
        if (d.code == day)
            row.nap = d.nap;
    row.kod_hetnap = day;
    row.start_oo = t.start_oo;
    row.start_pp = t.start_pp;
    row.stop_oo = t.stop_oo;
    row.stop_pp = t.stop_pp;
    // Rows are ordered by day code, then start time. With Monday 8:00, Monday 14:00 and Wednesday
    // 9:00 present, a Monday 10:00 row goes to index 1, which is also the value returned.
    const auto key = [](const qav_idokoz_row& r) { return std::make_tuple(r.kod_hetnap, r.start_oo, r.start_pp); };
    for (int i = 0; i < rows.size(); ++i)
        if (key(rows[i]) > key(row)) {
            rows.insert(i, row);
            return i;
        }
    rows.append(row);
    return int(rows.size()) - 1;
}

// False means that nothing was tried: no day chosen, start not before stop, or no table. True does
// not promise that every day was added, since clashing days are skipped.
bool qav_timedef_beallitas(QList<qav_idokoz_row>* rows, const qav_timedef_times& t, const QStringList& days, int* current)
{
    const QString title = QStringLiteral("Adatbeviteli hiba");
    if (days.isEmpty()) {
        ui::message(QStringLiteral("Legalább egy napot ki kell jelöni, amelyhez az időszak tartozik!"), ui::msg_warning, title);
        return false;
    }
    if (!qav_start_before_stop(t)) {
        ui::message(QStringLiteral("Nem megfelelő a megadott időszak!") + crlf
                        + QStringLiteral("A kezdő időpontnak meg kell előznie a befejező pillanatot."),
                    ui::msg_info, title);
        return false;
    }
    if (!rows)
        return false;
    // Days are taken in week order, whatever the order in `days`. Each new row therefore lands
    // behind those just added, and `current` ends up at the last one.
    for (const qav_weekday& d : qav_weekdays()) {
        if (!days.contains(d.code))
            continue;
        if (chk_idoszak_in_table(*rows, t, d.code)) {
            const int at = add_idoszak_to_table(*rows, t, d.code);
            if (current)
                *current = at;
            continue;
        }
        const bool last = d.code == u"7";
        const int answer = ui::message(QStringLiteral("Nem jó az időtartomány a %1, mert ütközik korábban rögzített adattal. "
                                                      "Nem lehet elmenteni ezt a tartományt ehhez a naphoz.")
                                               .arg(d.in_message)
                                           + crlf + (last ? QString() : QStringLiteral("Folytassam a következő kijelölt nappal?")),
                                       ui::msg_question, QStringLiteral("Merre tovább?"));
        // Stopping here keeps the rows already added for earlier days. After Sunday there is no
        // next day, so the answer is not considered.
        if (last || answer != ui::id_yes)
            return true;
    }
    return true;
}

}  // namespace qaltin::postal
