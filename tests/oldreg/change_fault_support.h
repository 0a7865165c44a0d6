#pragma once
// One change of the old registries' tables run under every fault a table that cannot be
// written brings (common/dbf_faults.h), at the second and at the last table it writes: what
// the tables hold afterwards and what the messages say of it.

#include "shell/environment.h"

#include <QString>

#include <functional>

namespace qaltin::testing {

struct change_under_fault {
    std::function<QString()> dir;  // the directory of the tables the change writes, after reset
    std::function<void()> reset;   // lays the registry down afresh and makes ready for the change
    std::function<void()> run;     // the change, writing at least one table
    std::function<void()> reopen;  // the next opening of the directory (puts back a cut-off change)
    QString nothing_written;     // the caller's words that nothing was written
    int answer = 1;              // how the change's questions are answered (ui::id_ok)
};

// Refused at the open and put back whole after a failed write: the files' bytes unchanged, no
// journal, a message naming the table and saying nothing was written. Left half done when the
// roll-back fails too: the message says so (never that nothing was written), the journal
// stays, and the next opening gives every file back its bytes.
void expect_faults_told_truly(const change_under_fault& c);

// The opener and closer of a registry's set (urh_dbf_open and urh_dbf_close, or the microwave
// pair).
using set_opener = int (*)(const QString& dir, const QString& prefix, const shell::radiokornyezet& env);
using set_closer = int (*)(const QString& prefix);
// The next opening of the set in `dir` (the variable, read when it runs), closed again.
std::function<void()> opening_of(const QString& dir, const shell::radiokornyezet& env, set_opener open, set_closer close);
// An empty set laid down in `dir` in place of what was there.
std::function<void()> empty_set_in(const QString& dir, const shell::radiokornyezet& env, set_opener open, set_closer close);

}  // namespace qaltin::testing
