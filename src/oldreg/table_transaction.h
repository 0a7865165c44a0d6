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

private:
    result<dbf::table_change*> change_of(table_image& image);
    void drop();

    std::vector<std::unique_ptr<dbf::table_change>> changes_;
    QList<std::shared_ptr<table_image>> touched_;
};

}  // namespace qaltin::oldreg
