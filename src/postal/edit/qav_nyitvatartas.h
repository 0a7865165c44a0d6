#pragma once
// The weekly periods of an address as the element edit windows, the closure-notice editor and
// the postal XML export hold them: the reader `q_qav_nyitvatartas_fulllist`, which writes
// nothing, and what "Töröl" does to a row by its state. A row's `idokozid` is its state: above
// 0 a stored period, 0 a new one, below 0 a stored one marked for deletion. New rows, marks and
// undone marks stay in the rows until the element is saved.

#include "postal/base/qav_timedef.h"
#include "postal/edit/qav_edit_texts.h"
#include "postal/edit/qav_koord.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qaltin::postal {

// The periods of the address `id_cim` whose day has a `hetnap` row, with its name and exchange
// name, by day code, opening hour and opening minute (the order the windows call "idorend").
// Address 0 has none. Answers the number of rows, or -1 when they cannot be read; `rows` holds
// them (empty after a failure), and `why` (when given) the reason of the failure. The caller
// keeps the rows as its period cursor.
int q_qav_nyitvatartas_fulllist(const db::database& db, int id_cim, QList<qav_idokoz_row>& rows, QString* why = nullptr);
// The same on the postal database of a data directory.
int q_qav_nyitvatartas_fulllist(const QString& data_dir, int id_cim, QList<qav_idokoz_row>& rows);

enum class qav_period_state { stored, fresh, marked };
qav_period_state qav_period_state_of(const qav_idokoz_row& row);

// "Töröl" on the row at `at`: a new row is removed, a stored one marked after the question, a
// marked one unmarked unless it overlaps a stored or new row of its day; an empty grid rings.
enum class qav_torol { none, removed, declined, marked, unmarked, refused };
qav_torol qav_nyitvatartas_torol(QList<qav_idokoz_row>& rows, int at, const qav_edit_texts& texts);

// Rows that will be stored: stored and new ones.
int qav_live_periods(const QList<qav_idokoz_row>& rows);

// The stored address `cimid` (nothing when it is not there or cannot be read).
std::optional<qav_cim_record> qav_read_cim(const db::database& db, int cimid);
// An address's and a period's fields as a write takes them (without their keys).
QVariantMap qav_cim_values(const qav_cim_record& c);
QVariantMap qav_idokoz_values(const qav_idokoz_row& r);

}  // namespace qaltin::postal
