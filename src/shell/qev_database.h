#pragma once
// The station-registry database `qorqev`: its open routine (create from the template, repair,
// open shared under a prefix, version test and upgrade), its relation routine and its
// conversion from an earlier structure version.

#include "shell/environment.h"
#include "shell/qev_lifecycle.h"

#include <QString>

namespace qaltin::shell {

// The structure version of `qorqev` that this program needs.
inline const QString qev_program_version = QStringLiteral("6.2.9");

const dbc_family& qev_family();

// 2504 on success; -2501 (create), -2502 (repair), -2503 (tables), -2504 (version, upgrade).
int qev_dbc_open(const radiokornyezet& env, const QString& prefix);
// Makes `qorqev` current and clears its relations; 2321.
int qev_dbc_relation(const QString& prefix, const QString& relation);
// Copies the old database open under old_prefix into the fresh copy open under new_prefix;
// 1, or -1 when the cross-reference table cannot be made (-2 when the copy failed).
int qev_dbc_new_struktura_konverzio(const radiokornyezet& new_env, const QString& new_prefix,
                                    const radiokornyezet& old_env, const QString& old_prefix);

}  // namespace qaltin::shell
