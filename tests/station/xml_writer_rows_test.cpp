// The export's records read as maps of the same rows did: missing fields, NULLs, names given
// twice, no row at all and keys that name nothing.

#include "station/exchange/xml_writer_rows.h"

#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

namespace qaltin::station::exchange::writer_rows {
namespace {

class records_read : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto opened = db::database::open(dir.filePath(QStringLiteral("r.db")));
        ASSERT_TRUE(opened.ok());
        db = *opened;
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (id INTEGER, nev CHAR(20), ertek NUMERIC, jel INTEGER)")));
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (1, 'Győr', 2.5, 1), (2, NULL, NULL, 0)")));
    }
    QTemporaryDir dir;
    db::database db;
};

TEST_F(records_read, fields_read_as_in_a_map_of_the_row)
{
    const char* queries[] = {"SELECT * FROM t ORDER BY id", "SELECT id, nev AS ertek, ertek FROM t ORDER BY id",
                             "SELECT id, ertek AS nev, nev FROM t ORDER BY id"};
    for (const char* sql : queries) {
        SCOPED_TRACE(sql);
        const QList<QVariantMap> maps = *rows(db, QStringLiteral("t"), QString::fromLatin1(sql));
        const QList<record> recs = *records(db, QStringLiteral("t"), QString::fromLatin1(sql));
        ASSERT_EQ(maps.size(), 2);
        ASSERT_EQ(recs.size(), maps.size());
        for (int i = 0; i < maps.size(); ++i)
            for (const char* f : {"id", "nev", "ertek", "jel", "nincs"}) {
                SCOPED_TRACE(f);
                EXPECT_EQ(txt(recs[i], f), txt(maps[i], f));
                EXPECT_EQ(num(recs[i], f), num(maps[i], f));
                EXPECT_EQ(key(recs[i], f), key(maps[i], f));
                EXPECT_EQ(flag(recs[i], f), flag(maps[i], f));
                EXPECT_EQ(recs[i].value(QString::fromLatin1(f)).isValid(), maps[i].value(QString::fromLatin1(f)).isValid());
            }
    }
}

// A record keeps its empty texts and NULLs as shared values: each still reads as the read
// itself gives it, an empty text never as NULL nor the other way round, in copies too.
TEST_F(records_read, every_value_reads_as_the_read_gives_it)
{
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO t VALUES (3, '', 0, NULL), (4, ' ', -1.25, 7)")));
    const QString sql = QStringLiteral("SELECT rowid AS _rowid, * FROM t ORDER BY id");
    QList<QVariantList> given;
    QStringList names;
    ASSERT_TRUE(db.read(sql, {}, [&](const db::row_view& q) {
                      names = q.names();
                      QVariantList values;
                      for (int i = 0; i < q.count(); ++i)
                          values << q.value(i);
                      given << values;
                  }).ok());
    const QList<record> read = *records(db, QStringLiteral("t"), sql);
    ASSERT_EQ(read.size(), 4);
    ASSERT_EQ(given.size(), 4);
    for (int i = 0; i < read.size(); ++i) {
        const record copy = read[i];
        for (int c = 0; c < names.size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(i).arg(names[c]).toStdString());
            for (const record* r : {&read[i], &copy}) {
                const QVariant& v = r->value(names[c]);
                EXPECT_EQ(v.typeId(), given[i][c].typeId());
                EXPECT_EQ(v.isNull(), given[i][c].isNull());
                EXPECT_EQ(v, given[i][c]);
            }
        }
    }
    EXPECT_TRUE(read[1].value("nev").isNull());
    EXPECT_FALSE(read[2].value("nev").isNull());
    EXPECT_EQ(read[2].value("nev").typeId(), QMetaType::QString);
}

TEST_F(records_read, no_row_is_an_empty_record)
{
    EXPECT_TRUE(first_record(db, QStringLiteral("t"), QStringLiteral("SELECT * FROM t WHERE id = ?"), {9})->isEmpty());
    EXPECT_TRUE(keyed_record(db, QStringLiteral("t"), QStringLiteral("id"), 0)->isEmpty());
    EXPECT_TRUE(keyed_record(db, QStringLiteral("t"), QStringLiteral("id"), 9)->isEmpty());
    const record r = *keyed_record(db, QStringLiteral("t"), QStringLiteral("id"), 1);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(txt(r, "nev"), QStringLiteral("Győr"));
    EXPECT_EQ(txt(record(), "nev"), QString());
    EXPECT_EQ(num(record(), "ertek"), 0.0);
}

// Field names are found again by the text they hold, not where it lies, and a statement
// whose columns change is read by its new columns.
TEST_F(records_read, a_reused_name_buffer_and_changed_columns_read_anew)
{
    const QString sql = QStringLiteral("SELECT * FROM t ORDER BY id");
    const record r = records(db, QStringLiteral("t"), sql)->value(0);
    char name[8] = "nev";
    EXPECT_EQ(txt(r, name), QStringLiteral("Győr"));
    std::strcpy(name, "ertek");
    EXPECT_EQ(num(r, name), 2.5);
    std::strcpy(name, "id");
    EXPECT_EQ(key(r, name), 1);

    ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN uj CHAR(5) DEFAULT 'x'")));
    const record again = records(db, QStringLiteral("t"), sql)->value(0);
    EXPECT_EQ(txt(again, "uj"), QStringLiteral("x"));
    EXPECT_EQ(txt(again, "nev"), QStringLiteral("Győr"));
    EXPECT_FALSE(r.value("uj").isValid());
}

// Groups keep to the order of their ordering field whatever order the rows came in, as an
// "ORDER BY" on that field would have given them.
TEST_F(records_read, groups_follow_their_ordering_field)
{
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE g (csoport INTEGER, sorrend INTEGER, nev CHAR(5))")));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO g VALUES (1, 30, 'c'), (2, 5, 'x'), (1, 10, 'a'), (2, 1, 'w'), (1, 20, 'b')")));
    const auto groups = grouped(*records(db, QStringLiteral("g"), QStringLiteral("SELECT * FROM g")), "csoport", "sorrend");
    ASSERT_EQ(groups.size(), 2);
    QStringList first, second;
    for (const record& r : groups.value(1))
        first << txt(r, "nev");
    for (const record& r : groups.value(2))
        second << txt(r, "nev");
    EXPECT_EQ(first, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(second, QStringList({QStringLiteral("w"), QStringLiteral("x")}));
}

// A read that fails answers its error with the table named, never an empty row in its place:
// a table gone (renamed by another program) and one that fails in the middle of its rows.
// A register's row that could not be read is read again the next time it is asked for.
TEST_F(records_read, a_failed_read_names_its_table_and_is_not_kept)
{
    const auto expect_failed = [](const auto& read, const char* why) {
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().startsWith(read_failed(QStringLiteral("t"), QString()))) << read.error().toStdString();
        EXPECT_TRUE(read.error().contains(QLatin1String(why))) << read.error().toStdString();
    };
    keyed_rows known(db, QStringLiteral("t"), QStringLiteral("id"));
    ASSERT_TRUE(db.exec(QStringLiteral("ALTER TABLE t RENAME TO t_old")));
    const QString sql = QStringLiteral("SELECT * FROM t ORDER BY id");
    expect_failed(rows(db, QStringLiteral("t"), sql), "no such table");
    expect_failed(row(db, QStringLiteral("t"), sql), "no such table");
    expect_failed(records(db, QStringLiteral("t"), sql), "no such table");
    expect_failed(first_record(db, QStringLiteral("t"), sql), "no such table");
    expect_failed(keyed(db, QStringLiteral("t"), QStringLiteral("id"), 1), "no such table");
    expect_failed(keyed_record(db, QStringLiteral("t"), QStringLiteral("id"), 1), "no such table");
    expect_failed(known.get(1), "no such table");

    // The second row fails as it is read: the first one read is no answer either.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE VIEW t AS SELECT id, nev, ertek, "
                                       "CASE WHEN id = 2 THEN abs(-9223372036854775807 - 1) ELSE jel END AS jel FROM t_old")));
    expect_failed(rows(db, QStringLiteral("t"), sql), "integer overflow");
    expect_failed(records(db, QStringLiteral("t"), sql), "integer overflow");
    const auto first = first_record(db, QStringLiteral("t"), QStringLiteral("SELECT * FROM t ORDER BY id LIMIT 1"));
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    EXPECT_EQ(txt(*first, "nev"), QStringLiteral("Győr"));

    // The row is read again now that it can be.
    const auto again = known.get(1);
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    EXPECT_EQ(txt(*again, "nev"), QStringLiteral("Győr"));

    // A guard keeps the first failure and answers empty values after it.
    read_guard guard;
    EXPECT_EQ(guard.take(records(db, QStringLiteral("t"), QStringLiteral("SELECT * FROM t ORDER BY id LIMIT 1"))).size(), 1);
    EXPECT_FALSE(guard.failed());
    EXPECT_TRUE(guard.take(records(db, QStringLiteral("t"), sql)).isEmpty());
    EXPECT_TRUE(guard.take(keyed(db, QStringLiteral("nincs"), QStringLiteral("id"), 1)).isEmpty());
    ASSERT_TRUE(guard.failed());
    EXPECT_TRUE(guard.error().contains(QLatin1String("integer overflow"))) << guard.error().toStdString();
}

}  // namespace
}  // namespace qaltin::station::exchange::writer_rows
