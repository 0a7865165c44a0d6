#pragma once
// The identifier database `azongazd`: the same lifecycle as the station registry, with its
// own directories, version row and step codes.

#include "shell/environment.h"
#include "shell/qev_lifecycle.h"

#include <QString>

namespace qaltin::shell {

// The structure version of `azongazd` that this program needs.
inline const QString qub_program_version = QStringLiteral("1.0.0");

const dbc_family& qub_family();

// 8505 on success; -8501 (create), -8502 (repair), -8503 (tables), -8504 (no version table),
// -8505 (version, upgrade).
int qub_dbc_open(const radiokornyezet& env, const QString& prefix);
// Makes `azongazd` current and clears its relations; 8321.
int qub_dbc_relation(const QString& prefix, const QString& relation);
int qub_dbc_new_struktura_konverzio(const radiokornyezet& new_env, const QString& new_prefix,
                                    const radiokornyezet& old_env, const QString& old_prefix);

}  // namespace qaltin::shell
