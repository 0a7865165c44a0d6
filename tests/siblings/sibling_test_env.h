#pragma once
// A start directory of its own for the sibling tests, with a clean workspace of open
// containers, aliases and connections afterwards.

#include "common/test_support.h"

#include "shell/dbctable.h"

#include "platform/db/alias_registry.h"
#include "platform/db/database.h"

#include <QVariant>

namespace qaltin::testing {

struct sibling_start_dir {
    temp_dir dir;

    ~sibling_start_dir() { reset_workspace(); }
    static void reset_workspace()
    {
        shell::dbc_workspace::instance().close_all();
        db::alias_registry::instance().close_all();
        db::database::close_all();
    }
    QString tables() const { return db::directory_tables_path(dir.path()); }
    // The first value of a query on the start directory's tables.
    QVariant value(const QString& sql, const QVariantList& binds = {}) const { return value_in(tables(), sql, binds); }
    static QVariant value_in(const QString& file, const QString& sql, const QVariantList& binds = {})
    {
        auto db = db::database::open(file, db::database::mode::existing);
        if (!db)
            return QVariant();
        auto q = db->exec(sql, binds);
        return q && q->next() ? q->value(0) : QVariant();
    }
};

}  // namespace qaltin::testing
