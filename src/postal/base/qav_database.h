#pragma once
// The postal database `quva_qav`: made from its template in the setup's postal directory,
// repaired from it, opened shared under an alias prefix, version-tested and, after the user
// agrees, upgraded into a fresh template copy that keeps every key, takes the reference
// tables from the template and leaves a backup of the old files. The wizard's precheck
// reports what it found.

#include "shell/environment.h"
#include "shell/qev_lifecycle.h"

#include "platform/db/schema.h"

#include <QString>

namespace qaltin::postal {

const shell::dbc_family& qav_family();

// The catalogue's declaration of a postal table; nullptr for a table it does not know.
const db::table_def* qav_table_def(const QString& table);

// The reference database of the XML import (`qavxmlimpref` with its tag table `qavxmlimptag`)
// in the postal template directory, laid down from its catalogue and rows when missing, as
// the postal template is; its path, or empty when it cannot be had. The postal open lays it
// down beside the template.
QString qav_xmlimpref_template(const shell::radiokornyezet& env);

// The container file of the environment's postal directory.
QString qav_dbc_file(const shell::radiokornyezet& env);
bool qav_dbc_is_open(const shell::radiokornyezet& env);
// Makes the postal database current and closes it with every table opened from it.
void qav_dbc_close(const shell::radiokornyezet& env);

// The entry point of the postal windows. Without an environment the default setup is loaded;
// empty postal directories get their defaults (with a message, and stored). 0 when the
// database is open already; otherwise what qav_dbc_open answers. The relation is not used.
int dbc_qav_open(shell::radiokornyezet* env, const QString& prefix = QString(), const QString& relation = QString());

// 10501 when the database was open already (it becomes current); 10505 when it is open,
// complete, shared under the prefix and current; -10501 (create), -10502 (repair), -10503
// (tables), -10504 (no version table), -10505 (version: declined, newer, failed upgrade).
int qav_dbc_open(const shell::radiokornyezet& env, const QString& prefix);

// Copies the old database open under old_prefix into the fresh copy open under new_prefix,
// keys unchanged; 1, or -1 when the copy failed.
int qav_dbc_new_struktura_konverzio(const shell::radiokornyezet& new_env, const QString& new_prefix,
                                    const shell::radiokornyezet& old_env, const QString& old_prefix);

// 0 open already; 1210 created from the template; 1213 the version differed and the open
// (with its upgrade question) succeeded; 1214 current; -1211 the database cannot be opened;
// -1212 its version table cannot be read; or the negative answer of dbc_qav_open. The
// database is closed afterwards. The prefix is not used: the check runs under "chk_".
int dbc_qav_precheck_version(shell::radiokornyezet* env, const QString& prefix = QString());

}  // namespace qaltin::postal
