// The settlements of a map directory with their postcodes: the shipped seats carry theirs,
// and a settlement table of an earlier version gains the field, filled from where its rows
// came from, its rows and other fields kept.

#include "common/qstring_print.h"
#include "common/test_support.h"
#include "maps/layers/legacy_import.h"
#include "maps/layers/map_data.h"
#include "maps/layers/settlements.h"
#include "maps/layers/shipped_map.h"
#include "platform/db/statement_error.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps::layers;

namespace {

// The directory lives only as long as `tmp`, so the caller has to keep that object until it is
// done with the path.
QString fresh_dir(const QTemporaryDir& tmp)
{
    const QString dir = tmp.path() + QStringLiteral("/terkep");
    EXPECT_TRUE(QDir().mkpath(dir));
    return dir;
}

// Each settlement's name and postcode ("" for none), in table order.
QStringList postcodes(const QString& dir)
{
    // A helper that returns a value cannot use the ASSERT macros, so a failed open is recorded
    // with EXPECT and an empty list goes back.
    result<db::database> db = db::database::open(db::directory_tables_path(dir), db::database::mode::existing);
    EXPECT_TRUE(db);
    if (!db)
        return {};
    // COALESCE turns a null postcode into an empty text, so a missing and a blank one both read as
    // "Saját=". The rowid order lets the caller compare whole lists.
    result<QList<QVariantList>> rows =
        db::read_all(*db, QStringLiteral("SELECT city_nev, COALESCE(city_irsz, '') FROM city ORDER BY rowid"));
    EXPECT_TRUE(rows) << rows.error().toStdString();
    QStringList out;
    // If the query failed, the loop runs over an empty list instead of reading a result that is
    // not there.
    for (const QVariantList& r : rows ? *rows : QList<QVariantList>{})
        out << r[0].toString().trimmed() + u'=' + r[1].toString().trimmed();
    return out;
}

// The settlement table as the program made it before settlements had a postcode.
db::table_def older_city_table()
{
    // A copy of today's catalogue entry with one field taken out, so the two definitions differ in
    // `city_irsz` alone and the catalogue itself is not changed.
    db::table_def def = *mapdbf_catalogue().table(QStringLiteral("city"));
    def.fields.removeIf([](const db::field_def& f) { return f.name == u"city_irsz"; });
    return def;
}

// An earlier system's city.dbf with postcodes.
void write_earlier_city_dbf(const QString& dir, const QList<QVariantList>& rows)
{
    // Values in `rows` must follow the order of the fields below: id, postcode, name, population.
    // The file name is in capitals here, while the failure test further down writes it in small
    // letters.
    db::table_def def;
    def.name = QStringLiteral("city");
    for (const auto& [n, decl] : std::initializer_list<std::pair<const char*, const char*>>{
             {"city_id", "N 6"}, {"city_irsz", "C 10"}, {"city_nev", "C 40"}, {"city_fo", "N 8"}})
        def.fields << *db::parse_field_type(QString::fromLatin1(n), QString::fromLatin1(decl));
    ASSERT_TRUE(dbf::write_table(dir + QStringLiteral("/CITY.DBF"), def, rows));
}

}  // namespace

TEST(map_settlements, the_shipped_seats_carry_their_postcodes)
{
    QTemporaryDir tmp;
    const QString dir = fresh_dir(tmp);
    ASSERT_TRUE(lay_down_shipped_map(dir));
    result<QList<QVariantMap>> rows = read_settlements(dir);
    ASSERT_TRUE(rows) << rows.error().toStdString();
    ASSERT_EQ(rows->size(), 19);
    // The pattern is anchored at both ends and bars a leading zero, so an empty postcode fails it
    // too.
    const QRegularExpression four_digits(QStringLiteral("^[1-9][0-9]{3}$"));
    for (const QVariantMap& r : *rows)
        EXPECT_TRUE(four_digits.match(r.value(QStringLiteral("city_irsz")).toString()).hasMatch())
            << r.value(QStringLiteral("city_nev")).toString().toStdString();
    // The capital is expected as the first row, which is also where the older tables below put it.
    const QVariantMap& capital = rows->first();
    EXPECT_EQ(capital.value(QStringLiteral("city_nev")).toString(), QStringLiteral("Budapest"));
    EXPECT_EQ(capital.value(QStringLiteral("city_irsz")).toString(), QStringLiteral("1011"));
    EXPECT_EQ(capital.value(QStringLiteral("city_fo")).toLongLong(), 1685000);
    // `city_ex` is the northing and `city_ey` the easting, as in the 239000 / 650000 of the next
    // test's Budapest row.
    EXPECT_GT(capital.value(QStringLiteral("city_ex")).toDouble(), 200000);
    EXPECT_TRUE(postcodes(dir).contains(QStringLiteral("Nyíregyháza=4400")));
}

TEST(map_settlements, an_older_table_gains_the_postcodes_of_where_its_rows_came_from)
{
    // The same three rows are upgraded twice, and only the presence of an earlier city.dbf
    // differs. Győr tells the sources apart: 9000 from the shipped data, 9021 from the file. With
    // the file there, Budapest stays blank because the file has no such row, so the shipped 1011
    // is not used to fill the gap.
    struct source_case {
        const char* what;
        bool earlier_file;  // an earlier system's city.dbf, imported before postcodes were kept
        QStringList expected;
    };
    const source_case cases[] = {
        {"a program készlete", false, {QStringLiteral("Budapest=1011"), QStringLiteral("Győr=9000"), QStringLiteral("Saját=")}},
        {"a korábbi rendszer city.dbf-je", true,
         {QStringLiteral("Budapest="), QStringLiteral("Győr=9021"), QStringLiteral("Saját=")}},
    };
    for (const source_case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QString dir = fresh_dir(tmp);
        // The row with id 98 has no partner in the table. It must not be added, which the count of
        // three rows checks later.
        if (c.earlier_file)
            write_earlier_city_dbf(dir, {{6, QStringLiteral("9021"), QStringLiteral("Győr"), 129000},
                                         {98, QStringLiteral("9999"), QStringLiteral("Máshol"), 10}});
        {
            // The block ends the life of this database object before `prepare_map_dirs` works on
            // the same directory.
            db::database db = *db::database::open(db::directory_tables_path(dir));
            const db::table_def older = older_city_table();
            ASSERT_TRUE(db.create_table(older));
            // The capital's population was changed by hand; a settlement of the user's own.
            for (const QVariantMap& row : QList<QVariantMap>{
                     {{"city_id", 1}, {"city_nev", "Budapest"}, {"city_fo", 1700000}, {"city_ex", 239000}, {"city_ey", 650000}},
                     {{"city_id", 6}, {"city_nev", "Győr"}, {"city_fo", 129000}, {"city_ex", 260000}, {"city_ey", 544000}},
                     {{"city_id", 99}, {"city_nev", "Saját"}, {"city_fo", 5}, {"city_ex", 200000}, {"city_ey", 600000}}})
                ASSERT_TRUE(db.insert(older, row));
        }
        // The recorder has to exist before the call, since messages raised during the preparation
        // are what this test looks at for trouble.
        ui::message_recorder rec;
        prepare_map_dirs(dir, QString());
        EXPECT_TRUE(rec.messages().isEmpty()) << (rec.messages().isEmpty() ? QString() : rec.messages()[0].text).toStdString();
        EXPECT_EQ(postcodes(dir), c.expected);
        result<QList<QVariantMap>> rows = read_settlements(dir);
        ASSERT_TRUE(rows) << rows.error().toStdString();
        ASSERT_EQ(rows->size(), 3);
        // The shipped population is 1685000, so the 1700000 entered by hand shows that filling the
        // postcodes did not overwrite the rest of the row.
        EXPECT_EQ((*rows)[0].value(QStringLiteral("city_fo")).toLongLong(), 1700000);
        EXPECT_EQ((*rows)[2].value(QStringLiteral("city_ey")).toDouble(), 600000);
        // Once the table has the field, nothing is filled again.
        result<bool> again = give_city_postcodes(dir);
        // The outer check asks whether the call succeeded, the inner value whether it filled
        // anything. A second run succeeds and reports false.
        ASSERT_TRUE(again);
        EXPECT_FALSE(*again);
    }
}

TEST(map_settlements, a_table_that_cannot_get_its_postcodes_stays_as_it_was)
{
    QTemporaryDir tmp;
    const QString dir = fresh_dir(tmp);
    // The file is present but unreadable. The shipped data could supply a postcode for Budapest,
    // yet the call must fail and name the file instead of falling back on them.
    ASSERT_TRUE(qaltin::testing::write_file(dir + QStringLiteral("/city.dbf"), QByteArray("not a table")));
    db::database db = *db::database::open(db::directory_tables_path(dir));
    const db::table_def older = older_city_table();
    ASSERT_TRUE(db.create_table(older));
    ASSERT_TRUE(db.insert(older, {{"city_id", 1}, {"city_nev", "Budapest"}}));
    result<bool> given = give_city_postcodes(dir);
    ASSERT_FALSE(given);
    EXPECT_TRUE(given.error().contains(QStringLiteral("city.dbf"))) << given.error().toStdString();
    // Neither the new column nor a lost row may be left behind by the failed attempt: the table
    // still has its old shape and its single row.
    EXPECT_FALSE(db.has_column(QStringLiteral("city"), QStringLiteral("city_irsz")));
    EXPECT_EQ(db.row_count(QStringLiteral("city")), 1);
    // The count does not read a table it could not bring up to date.
    result<QList<QVariantMap>> rows = read_settlements(dir);
    ASSERT_FALSE(rows);
    EXPECT_TRUE(rows.error().contains(QStringLiteral("city.dbf"))) << rows.error().toStdString();

    // A current table is read even though another earlier file cannot be taken over.
    QTemporaryDir other;
    const QString current = fresh_dir(other);
    ASSERT_TRUE(lay_down_shipped_map(current));
    // The damaged file goes in after the shipped map is laid down, so the settlement table already
    // has its postcode field. The import fails, but `read_settlements` still returns the 19
    // shipped rows.
    ASSERT_TRUE(qaltin::testing::write_file(current + QStringLiteral("/ukont.dbf"), QByteArray("not a table")));
    ASSERT_FALSE(import_earlier_map_dirs(current, QString()));
    rows = read_settlements(current);
    ASSERT_TRUE(rows) << rows.error().toStdString();
    EXPECT_EQ(rows->size(), 19);
}
