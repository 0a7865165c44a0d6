#pragma once
// One change of the old registries' tables (a save, a deletion, a key change, a copy, an
// import): rows written and deleted through their work areas land together at commit() or
// not at all. The images the work areas share show the change at once; when it is dropped
// or its commit fails they are read again from the files, which it left as they were.
//
// The tables of one directory change as one journaled change (platform/dbf/table_change.h);
// the channel-name table of the reference directory, when it takes part, is its own.

#include "oldreg/work_areas.h"

#include "platform/dbf/table_change.h"

#include <QList>
#include <QVariantList>

#include <memory>
#include <vector>

namespace qaltin::oldreg {

// The first line of a failed change's message, e.g. "A mentés": "… nem sikerült, " and what
// stayed as it was (`nothing_done`), or for a change left half done that it was.
QString failed_change_text(const QString& what, bool half_done,
                           const QString& nothing_done = QStringLiteral("az adatbázisba semmi nem íródott."));

class table_transaction {
public:
    table_transaction() = default;
    ~table_transaction();
    table_transaction(const table_transaction&) = delete;
    table_transaction& operator=(const table_transaction&) = delete;

    // The values (one a field, in file order) into the area's current row, or into a new row
    // when it stands at its end; the area then stands on that row.
    outcome write(work_area& area, const QVariantList& values);
    // Marks the area's current row deleted; the area moves to its end.
    outcome remove(work_area& area);
    outcome commit();
    // After a failed commit: some table was left changed (a roll-back that could not put every
    // file back, or a directory committed before another failed); the error says which and
    // what the next opening does. False when nothing was written.
    bool half_done() const { return half_done_; }
    // The closing line of a failed commit's message: `unchanged` when nothing was written,
    // else that the change was left half done.
    QString what_stayed(const QString& unchanged) const;

private:
    result<dbf::table_change*> change_of(table_image& image);
    void drop();

    std::vector<std::unique_ptr<dbf::table_change>> changes_;
    QList<std::shared_ptr<table_image>> touched_;
    bool half_done_ = false;
};

}  // namespace qaltin::oldreg
