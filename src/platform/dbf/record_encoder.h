#pragma once
// One field's value into a record's bytes, through the catalogue's field rules: shared by the
// writer of whole tables and the in-place editor, so that both refuse the same values.

#include "platform/dbf/layout.h"
#include "platform/dbf/memo.h"
#include "platform/result.h"

#include <QVariant>

#include <functional>

namespace qaltin::dbf {

struct record_encoder {
    dbf::layout& layout;  // autoincrement counters move as values are written
    int code_page = 1250;
    memo_writer* memo = nullptr;  // nullptr: memo fields are refused
    // The error text of a failure, from what went wrong (the record is named by the caller).
    std::function<QString(const QString&)> fail_text;
    bool memo_failed = false;  // the memo file could not be written: the table's writing is over

    // Writes field `i` of the layout into `rec` (the record's bytes, deleted flag first).
    outcome encode(int i, const QVariant& value, char* rec);
};

}  // namespace qaltin::dbf
