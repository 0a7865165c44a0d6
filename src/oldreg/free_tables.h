#pragma once
// The old VHF/UHF and microwave registries' free tables: the sets of five tables and the
// shared channel-name table, made from their templates when missing, opened under an alias
// prefix, ordered and related by the relation codes, and closed. The routine library
// reaches them through "URH_DBF_*" and "MIKRO_DBF_*" (register_routines).

#include "platform/db/schema.h"
#include "shell/environment.h"
#include "shell/qumrutin.h"

#include <QDate>
#include <QString>

namespace qaltin::oldreg {

enum class registry { urh, mikro };

// The catalogue of the eleven tables.
const db::catalogue& oldreg_catalogue();

// The set's directory as the routines take it: trimmed, '/' separators, a closing '/'.
QString set_dir(const QString& dir);

// Opens the set of `dir` under the prefix: 3060 (2060), 3061 when the channel-name table had
// to be made first, a step's negative code after its message.
int urh_dbf_open(const QString& dir, const QString& prefix, const shell::radiokornyezet& env);
int mikro_dbf_open(const QString& dir, const QString& prefix, const shell::radiokornyezet& env);
// 3101 (2101) done, 3100 (2100) code not programmed, -3101 (-2101) a table of the set is not open.
int urh_dbf_relation(const QString& prefix, const QString& code);
int mikro_dbf_relation(const QString& prefix, const QString& code);
void urh_dbf_relation_off(const QString& prefix);
void mikro_dbf_relation_off(const QString& prefix);
int urh_dbf_close(const QString& prefix);
int mikro_dbf_close(const QString& prefix);

// "05-mar-1998" → 5 March 1998; an empty date for an empty text, an unknown month or no such day.
using shell::qum_Char_nnhhheeee_to_Date;  // kept by the routine library, shared with the station registry

// Puts the routines above into the routine library.
void register_routines();

}  // namespace qaltin::oldreg
