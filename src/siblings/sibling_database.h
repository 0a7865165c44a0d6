#pragma once
// The database containers of the sibling applications and of the planning product, on the
// container engine of the shell (create from the template, repair, open under a prefix,
// version test and upgrade with a backup): each family is one descriptor — its container,
// the environment properties it reads, its step codes, texts and relations. The routine
// library reaches them as "BER", "QIBLOZ", "FOUGY", "JARMU", "KONYV", "QUpla" and "QYV"
// (register_routines). Also here: the tracking database's key counter and `dec2hex`.

#include "siblings/environment.h"

#include "shell/qumrutin.h"

#include <QString>

#include <optional>

namespace qaltin::siblings {

// The structure version of the tracking database that this program needs.
inline const QString qibloz_program_version = QStringLiteral("1.0.0");

// F + "_DBC_OPEN" of the family "BER_DBC", "QIBLOZ_DBC", …: the environment is this
// program's for "BER_DBC" and "QUpla_DBC", a sibling environment for the others; without
// one that has the family's directory property as a text, the family's class is loaded
// from its setup table. The success code of the last step, or the negative code of the
// step that failed (the message shown).
int sibling_dbc_open(const QString& family, const shell::qum_arg& env, const QString& prefix);
// F + "_DBC_RELATION": makes the family's container current and clears its relations;
// the family's code, or its negative (with a message) for a name it has no relation of.
int sibling_dbc_relation(const QString& family, const QString& prefix, const QString& relation);

int qibloz_dbc_open(const kornyezet& env, const QString& prefix);

// Registers the seven families with the routine library.
void register_routines();

// The next value of a counter of the tracking database's `lastkeydbf` open under `alias`
// ("UZENETID", "SZOLGID", "GKVEZID", "USER_ID", upper case), taken for `worker`; -1 no table
// open, -2 the counter could not be taken, -10 a name that is no counter, -12 the worker has
// no save right (the counter stays). The message is shown here.
qint64 lastkeydbf_qibloz(const QString& alias, const QString& counter, const shell::dolgozo& worker);

// Upper-case hexadecimal digits of a whole number; a negative number gives "". With a width:
// left-filled with "0" to it, or that many "*" when the digits do not fit.
QString dec2hex(qint64 number, std::optional<int> width = std::nullopt);

}  // namespace qaltin::siblings
