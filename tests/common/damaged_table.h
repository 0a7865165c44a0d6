#pragma once
// A table the engine can no longer read in full, as a bad disk sector or another program's
// broken write leaves it. Rows of no use to anyone are put before the table's own rows, so
// that its first page holds only them; every later page of rows is then overwritten in the
// file. Opening the database, its structure check and a read of the first row still
// succeed; a read of the table's own rows fails. No connection to the file may be open, or
// the engine would go on reading the pages from its cache.

#include "platform/db/database.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <utility>

namespace qaltin::testing {

class damaged_table {
public:
    // Damages the table; check HasFatalFailure() after it.
    void damage(const QString& file, const QString& table)
    {
        file_ = file;
        QList<qint64> pages;
        qint64 page_size = 0;
        {
            auto db = db::database::open(file_, db::database::mode::existing);
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            const QString t = db::quote_identifier(table);
            // Keys below every key of the table: the first rows in storage order.
            auto lowest = db->exec(QStringLiteral("SELECT min(coalesce(min(rowid), 0), 0) FROM %1").arg(t));
            ASSERT_TRUE(lowest.ok() && lowest->next()) << lowest.error().toStdString();
            auto filler = db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                                  "INSERT INTO %1 (rowid) SELECT ? - i FROM n")
                                       .arg(t),
                                   {lowest->value(0).toLongLong()});
            ASSERT_TRUE(filler.ok()) << filler.error().toStdString();
            auto size = db->exec(QStringLiteral("PRAGMA page_size"));
            ASSERT_TRUE(size.ok() && size->next());
            page_size = size->value(0).toLongLong();
            // The leaves of the table's tree in key order; the first one stays.
            auto leaves = db->exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"),
                                   {table});
            ASSERT_TRUE(leaves.ok()) << leaves.error().toStdString();
            while (leaves->next())
                pages.append(leaves->value(0).toLongLong());
            ASSERT_GE(pages.size(), 2) << table.toStdString();
            pages.removeFirst();
        }
        ASSERT_EQ(db::database::open_connection_count(), 0) << "the file is still open";
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (qint64 page : pages) {
            const qint64 offset = (page - 1) * page_size;
            ASSERT_TRUE(f.seek(offset));
            kept_.append({offset, f.read(page_size)});
            ASSERT_EQ(kept_.last().second.size(), page_size);
            // No page of a tree begins with this type byte.
            ASSERT_TRUE(f.seek(offset));
            ASSERT_EQ(f.write(QByteArray(int(page_size), '\xff')), page_size);
        }
    }
    // The pages as they were (no connection may be open then either); the rows put before
    // the table's own stay.
    void repair()
    {
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        for (const auto& [offset, bytes] : std::as_const(kept_)) {
            ASSERT_TRUE(f.seek(offset));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        kept_.clear();
    }

private:
    QString file_;
    QList<std::pair<qint64, QByteArray>> kept_;
};

}  // namespace qaltin::testing
