/*
 * Reads the weekly periods and the address of an element into plain records, turns such records
 * back into column values for a write, and applies a delete request to a period row. The sign of
 * `idokozid` carries the state between these steps: the reader brings in stored keys,
 * qav_nyitvatartas_torol flips the sign or drops the row, and qav_live_periods counts what is not
 * marked. Nothing here changes the database; the rows only record what a later save has to do.
 */
#include "postal/edit/qav_nyitvatartas.h"

#include "postal/base/qav_database.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QFileInfo>

namespace qaltin::postal {

int q_qav_nyitvatartas_fulllist(const db::database& db, int id_cim, QList<qav_idokoz_row>& rows, QString* why)
{
    rows.clear();
    auto q = db.exec(QStringLiteral("SELECT h.nap, i.start_oo, i.start_pp, i.stop_oo, i.stop_pp, h.nap_xml, i.kod_hetnap, "
                                    "i.id_cim, i.idokozid FROM idokoz i JOIN hetnap h ON h.napkod = i.kod_hetnap "
                                    "WHERE i.id_cim = ? ORDER BY i.kod_hetnap, i.start_oo, i.start_pp, i.idokozid"),
                     {id_cim});
    // `rows` was emptied before the query, so a failure cannot leave the periods of another
    // address behind. `why` is written only here and keeps its old content on success.
    if (!q) {
        if (why)
            *why = q.error();
        return -1;
    }
    while (q->next()) {
        qav_idokoz_row r;
        r.nap = text::rtrim_space(q->value(0).toString());
        r.start_oo = q->value(1).toInt();
        r.start_pp = q->value(2).toInt();
        r.stop_oo = q->value(3).toInt();
        r.stop_pp = q->value(4).toInt();
        r.nap_xml = text::rtrim_space(q->value(5).toString());
        r.kod_hetnap = q->value(6).toString();
        r.id_cim = q->value(7).toInt();
        r.idokozid = q->value(8).toInt();
        rows.append(r);
    }
    return int(rows.size());
}

// The database is open only for the length of the call, as the rows hold their own values. A file
// that is missing or cannot be opened answers -1, the same as a failed query.
int q_qav_nyitvatartas_fulllist(const QString& data_dir, int id_cim, QList<qav_idokoz_row>& rows)
{
    rows.clear();
    const QString file = db::container_path(data_dir, qav_family().name);
    if (!QFileInfo::exists(file))
        return -1;
    auto db = db::database::open(file, db::database::mode::existing);
    return db ? q_qav_nyitvatartas_fulllist(*db, id_cim, rows) : -1;
}

qav_period_state qav_period_state_of(const qav_idokoz_row& row)
{
    // For example, 12 is stored, 0 is fresh and -12 is row 12 marked for deletion.
    return row.idokozid > 0 ? qav_period_state::stored : row.idokozid == 0 ? qav_period_state::fresh : qav_period_state::marked;
}

qav_torol qav_nyitvatartas_torol(QList<qav_idokoz_row>& rows, int at, const qav_edit_texts& texts)
{
    // In an empty grid every position is out of range, so this also covers that case.
    if (at < 0 || at >= rows.size()) {
        ui::bell();
        return qav_torol::none;
    }
    qav_idokoz_row& row = rows[at];
    switch (qav_period_state_of(row)) {
    // A new row has no key in the database, so it can go at once, without a question or a mark.
    case qav_period_state::fresh:
        rows.removeAt(at);
        ui::bell();
        return qav_torol::removed;
    case qav_period_state::stored:
        if (ui::message(texts.period_delete_question, ui::msg_question, QStringLiteral("Megerősítés")) != ui::id_yes)
            return qav_torol::declined;
        // The row stays in the list with its key negated, 12 becoming -12, so that the key is
        // still known for the deletion and the mark can be undone.
        row.idokozid = -row.idokozid;
        ui::status(QStringLiteral("Törlésre előjegyeztem az bejegyzést. Mentéskor lesz véglegesítve."), 2000, true);
        return qav_torol::marked;
    case qav_period_state::marked: break;
    }
    // The marked row itself takes no part in the overlap test.
    const qav_timedef_times t{row.start_oo, row.start_pp, row.stop_oo, row.stop_pp};
    // Tested while the key is still negative, and the sign is turned back only after the test
    // passes; a refused row therefore stays marked.
    if (!chk_idoszak_in_table(rows, t, row.kod_hetnap)) {
        ui::message(texts.period_undo_refused, ui::msg_info, QStringLiteral("Gond"));
        return qav_torol::refused;
    }
    row.idokozid = -row.idokozid;
    ui::status(QStringLiteral("Visszavontam a törlés előjegyezését."), 2000, true);
    return qav_torol::unmarked;
}

// Keys 12, 0 and -7 give 2, since only the negative one is left out.
int qav_live_periods(const QList<qav_idokoz_row>& rows)
{
    int n = 0;
    for (const qav_idokoz_row& r : rows)
        n += r.idokozid >= 0 ? 1 : 0;
    return n;
}

std::optional<qav_cim_record> qav_read_cim(const db::database& db, int cimid)
{
    auto q = db.exec(QStringLiteral("SELECT cimid, id_irszam, varosresz, uhsz, hrsz, koordtip, eov_x, eov_y, wgs_lati, "
                                    "wgs_longi FROM cim WHERE cimid = ?"),
                     {cimid});
    if (!q || !q->next())
        return std::nullopt;
    // The fields are read by position, so a change to the SELECT's column list must be followed
    // here.
    qav_cim_record c;
    c.cimid = q->value(0).toInt();
    c.id_irszam = q->value(1).toInt();
    c.varosresz = text::rtrim_space(q->value(2).toString());
    c.uhsz = text::rtrim_space(q->value(3).toString());
    c.hrsz = text::rtrim_space(q->value(4).toString());
    c.koordtip = q->value(5).toInt();
    c.eov_x = q->value(6).toDouble();
    c.eov_y = q->value(7).toDouble();
    c.wgs_lati = q->value(8).toDouble();
    c.wgs_longi = q->value(9).toDouble();
    return c;
}

QVariantMap qav_cim_values(const qav_cim_record& c)
{
    return {{QStringLiteral("id_irszam"), c.id_irszam}, {QStringLiteral("varosresz"), c.varosresz},
            {QStringLiteral("uhsz"), c.uhsz},           {QStringLiteral("hrsz"), c.hrsz},
            {QStringLiteral("koordtip"), c.koordtip},   {QStringLiteral("eov_x"), c.eov_x},
            {QStringLiteral("eov_y"), c.eov_y},         {QStringLiteral("wgs_lati"), c.wgs_lati},
            {QStringLiteral("wgs_longi"), c.wgs_longi}};
}

// The day names `nap` and `nap_xml` are left out because they come from `hetnap` through the join;
// `id_cim` is not included either.
QVariantMap qav_idokoz_values(const qav_idokoz_row& r)
{
    return {{QStringLiteral("kod_hetnap"), r.kod_hetnap}, {QStringLiteral("start_oo"), r.start_oo},
            {QStringLiteral("start_pp"), r.start_pp},     {QStringLiteral("stop_oo"), r.stop_oo},
            {QStringLiteral("stop_pp"), r.stop_pp}};
}

}  // namespace qaltin::postal
