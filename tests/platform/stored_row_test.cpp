#include "platform/db/database.h"

#include "common/test_support.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin::db;

namespace {

field_def field(const char* name, field_type type, int width = 0, int decimals = 0)
{
    field_def f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    return f;
}

// Every type of field, after the key.
table_def every_type(const QString& name)
{
    table_def t;
    t.name = name;
    field_def key = field("id", field_type::integer);
    key.autoinc = true;
    t.fields = {key,
                field("c", field_type::character, 10),
                field("m", field_type::memo),
                field("n", field_type::numeric, 5),
                field("nd", field_type::numeric, 12, 4),
                field("f", field_type::floating, 10, 2),
                field("i", field_type::integer),
                field("b", field_type::double_, 0, 2),
                field("y", field_type::currency),
                field("l", field_type::logical),
                field("d", field_type::date),
                field("t", field_type::datetime),
                field("g", field_type::general)};
    return t;
}

// Two values alike as a read gives them: the same type, both null or neither, the same value.
void expect_same(const QVariant& worked_out, const QVariant& read, const std::string& where)
{
    EXPECT_EQ(worked_out.typeId(), read.typeId()) << where;
    EXPECT_EQ(worked_out.isNull(), read.isNull()) << where;
    if (read.typeId() == QMetaType::Double) {
        const double a = worked_out.toDouble(), b = read.toDouble();
        EXPECT_TRUE((a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b))) << where << ": " << a << " " << b;
    } else if (read.typeId() == QMetaType::QString) {
        EXPECT_EQ(worked_out.toString(), read.toString()) << where;
        EXPECT_EQ(worked_out.toString().isNull(), read.toString().isNull()) << where;
    } else {
        EXPECT_EQ(worked_out, read) << where;
    }
}

}  // namespace

// The row an insert hands back is the row a read of it answers, value for value and type for
// type: for every type of field with blank, common and awkward values (worked out without a
// read), and for tables where one column was declared otherwise than its field says (a text
// field in a numeric column, a number in a text column, an integer in a real one), where the
// engine converts on its own.
TEST(database, an_inserted_row_handed_back_is_the_row_a_read_gives)
{
    qaltin::testing::temp_dir dir;
    auto db = database::open(dir.file(QStringLiteral("x.db")));
    ASSERT_TRUE(db);
    const QString lone_surrogate = QString(QChar(0xd800)) + u'x';
    const QList<QVariantList> rows = {
        // Blank: nothing given.
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant()},
        // Null and empty texts, zeros.
        {QVariant(), QString(), QString(""), qlonglong(0), 0.0, 0.0, 0, 0.0, 0.0, false, QString(), QString(), QByteArray()},
        {QVariant(), QString(""), QString(), 0, -0.0, -0.0, -0.0, -0.0, -0.0, 0, QVariant(), QVariant(), QVariant()},
        // Common values.
        {QVariant(), QStringLiteral("Ördögh"), QStringLiteral("hosszú\r\nszöveg"), 42, 3.14159, 2.5, 7, 1.0 / 3, 12.34567, true,
         QDate(2026, 4, 1), QDateTime(QDate(2026, 4, 2), QTime(23, 59, 59)), QByteArray("\x00\x01\xff", 3)},
        // Whole numbers as reals, numbers as texts, blanks kept in front and cut behind.
        {QVariant(), QStringLiteral("  12"), QStringLiteral(" 1e5 "), QStringLiteral("12"), 5.0, 5.0, 5.0, 2.0, 3.0,
         QStringLiteral("igaz"), QStringLiteral("2026.04.01"), QStringLiteral("2026-04-02T10:00:00"), QByteArray("x")},
        {QVariant(), QStringLiteral("ends   "), lone_surrogate, -7, -1.25, 1e6, -2147483648.0, 1e300, -0.5, QStringLiteral("F"),
         QVariant(), QVariant(), QByteArray(1, '\0')},
        {QVariant(), QStringLiteral("1."), QStringLiteral(".5"), 99999, 1234567.1234, 1234567.12, 2147483647, 123456789.25, 0.0001, 1,
         QVariant(), QVariant(), QVariant()},
        // A key given.
        {qlonglong(500), QStringLiteral("+3"), QStringLiteral("-"), 1, 0.00005, 0.005, 1, 0.005, 0.00005, 0, QVariant(), QVariant(),
         QVariant()},
        // Null values of a kind: each kind bound as a null is.
        {QVariant(), QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()),
         QVariant(QMetaType::fromType<qlonglong>()), QVariant(QMetaType::fromType<double>()), QVariant(QMetaType::fromType<double>()),
         QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<double>()), QVariant(QMetaType::fromType<double>()),
         QVariant(QMetaType::fromType<bool>()), QVariant(QMetaType::fromType<QDate>()), QVariant(QMetaType::fromType<QDateTime>()),
         QVariant(QMetaType::fromType<QByteArray>())},
        // Last, what is read: an empty blob.
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QByteArray("")},
    };
    const auto check = [&](const table_def& def, bool worked_out) {
        int kept = -1;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QVariantList stored;
            auto id = db->insert_row(def, rows[r], stored);
            const std::string where = def.name.toStdString() + " row " + std::to_string(r);
            ASSERT_TRUE(id) << where << ": " << id.error().toStdString();
            // Worked out, the row needs no statement of its own.
            if (worked_out && r == 1)
                kept = db->kept_statement_count();
            if (worked_out && r > 1 && r + 1 < rows.size()) {
                EXPECT_EQ(db->kept_statement_count(), kept) << where;
            }
            QVariantList read;
            ASSERT_TRUE(db->read(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(def.name), {*id}, [&](const row_view& v) {
                for (int i = 0; i < v.count(); ++i)
                    read.append(v.value(i));
            }));
            ASSERT_EQ(stored.size(), def.fields.size()) << where;
            ASSERT_EQ(read.size(), def.fields.size()) << where;
            for (qsizetype i = 0; i < read.size(); ++i)
                expect_same(stored[i], read[i], where + " " + def.fields[i].name.toStdString());
        }
    };
    const table_def own = every_type(QStringLiteral("own"));
    ASSERT_TRUE(db->create_table(own));
    check(own, true);
    // One column declared otherwise in each table.
    const char* const declared[] = {"", "NUMERIC", "INTEGER", "TEXT", "CHAR(3)", "INTEGER", "REAL", "TEXT", "BLOB", "", "TEXT", "INTEGER", "TEXT"};
    for (int odd = 1; odd < own.fields.size(); ++odd) {
        const table_def def = every_type(QStringLiteral("odd_%1").arg(odd));
        QStringList cols{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
        for (int i = 1; i < def.fields.size(); ++i)
            cols << def.fields[i].name + u' ' + (i == odd ? QString::fromLatin1(declared[i]) : def.fields[i].sql_type());
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(def.name, cols.join(u", "))));
        check(def, false);
    }
}
