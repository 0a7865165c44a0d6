#pragma once
// The routine library's one entry point: `qumrutin` takes an operation code and up to four
// arguments and hands them to the routine of the operation's family — the station registry
// (QEV), the identifier database (QUB), the old registries' free tables (URH_DBF, MIKRO_DBF),
// the sibling applications' databases (BER, QIBLOZ, FOUGY, JARMU, KONYV, QUpla, QYV) and the
// date formatter. Success is a positive code, failure a negative one; "DateToHunChar"
// answers a text.
//
// The routines of the families that live in the areas above the shell are registered by
// those areas (qum_register): the old registries and the sibling applications.

#include "shell/environment.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <variant>

namespace qaltin::siblings {
class kornyezet;
}  // namespace qaltin::siblings

namespace qaltin::shell {

// An argument: nothing, a text, an environment object (this program's or a sibling
// application's), a date or a number.
using qum_arg = std::variant<std::monostate, QString, const radiokornyezet*, const siblings::kornyezet*, QDate, double>;

// The code (int) or, for "DateToHunChar", the text.
QVariant qumrutin(const QString& operation, const qum_arg& p2 = {}, const qum_arg& p3 = {}, const qum_arg& p4 = {},
                  const qum_arg& p5 = {});

struct qum_family_routines {
    // p2 as the dispatcher defaulted it: an environment object for the families of this
    // program's environment class, the directory text for the old registries, otherwise as given.
    std::function<int(const qum_arg& p2, const QString& prefix)> open;
    std::function<int(const QString& prefix)> close;
    // Empty for a family without relations.
    std::function<int(const QString& prefix, const QString& relation)> relation;
};

// Replaces a family's routines ("URH_DBF", "MIKRO_DBF", "BER_DBC", "QIBLOZ_DBC", "FOUGY_DBC",
// "JARMU_DBC", "KONYV_DBC", "QUpla_DBC", "QYV_DBC").
void qum_register(const QString& family, qum_family_routines routines);
// Puts back the routines the shell starts with.
void qum_reset_routines();

// The routine environment of the old registries' open routines while one runs: a copy of the
// running environment, or the default directories when no main program runs.
const radiokornyezet* qum_rutin_oenv();

// "2024. március  5": the year, the Hungarian month name and the day right-aligned in two
// characters; empty for an empty date.
QString qum_DateToHunChar(const QDate& date);

// "05-mar-1998" → 5 March 1998; an empty date for an empty text, an unknown month or no such day.
QDate qum_Char_nnhhheeee_to_Date(const QString& text);

}  // namespace qaltin::shell
