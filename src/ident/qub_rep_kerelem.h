#pragma once
// The request sheet `qub_rep_kerelem`: the stored request with its partner, officer and
// representative, and the table of its identifiers, codes shown as their labels. Read from
// the stored rows: edits not saved are not printed.

#include "ident/qub_codes.h"

#include "platform/db/database.h"
#include "platform/report/layout.h"
#include "platform/result.h"

namespace qaltin::ident {

report::layout qub_rep_kerelem();

// The sheet of the request `kerelemid`; a read that fails names its table.
result<report::document> kerelem_sheet(const db::database& db, qint64 kerelemid, const qub_codes& codes);

}  // namespace qaltin::ident
