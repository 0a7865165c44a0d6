/*
 * Checks the user record in three respects: which right values allow modification, how a password
 * text is scrambled, and how the record is written to and read from a table. The storage test
 * builds its own table with the expected fields in a temporary database and follows one row
 * through insert, read, update and a read without a row.
 */
#include "shell/user.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;

TEST(user, rights_test)
{
    struct row { int jog; bool allowed; };
    // The cases fit a bit test in which either 2 or 4 is enough: 63 contains both, while 8, 1 and
    // 0 contain neither.
    for (const row r : {row{63, true}, row{2, true}, row{4, true}, row{8, false}, row{1, false}, row{0, false}}) {
        ui::message_recorder rec;
        dolgozo w;
        w.jog = r.jog;
        EXPECT_EQ(check_modify_right(w), r.allowed) << r.jog;
        EXPECT_EQ(rec.messages().size(), r.allowed ? 0 : 1) << r.jog;
        if (!r.allowed) {
            EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi"));
            EXPECT_EQ(rec.messages()[0].text,
                      QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"));
        }
    }
}

TEST(user, password_scrambling_uses_ten_characters)
{
    dolgozo w;
    // Twelve characters go in and ten come out; K and L have no effect, as the next comparison
    // shows.
    const QString a = w.jelszo_titkosito(QStringLiteral("abcdefghijKL"));
    EXPECT_EQ(a.size(), 10);
    EXPECT_EQ(a, w.jelszo_titkosito(QStringLiteral("abcdefghij")));
    // Short input is filled up with hyphens, so an empty password scrambles like ten of them.
    EXPECT_EQ(w.jelszo_titkosito(QString()), w.jelszo_titkosito(QStringLiteral("----------")));
    // Scrambling twice gives the text back.
    dolgozo unmask;
    unmask.mask = w.mask;
    QString twice;
    // XOR with the same mask character undoes itself, so the mask must hold at least ten
    // characters.
    for (int i = 0; i < 10; ++i)
        twice += QChar(a.at(i).unicode() ^ w.mask.at(i).unicode());
    EXPECT_EQ(twice, QStringLiteral("abcdefghij"));
}

TEST(user, record_methods_work_on_any_table_with_the_fields)
{
    qaltin::testing::temp_dir dir;
    auto db = db::database::open(dir.file(QStringLiteral("u.db")));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE users (csoport TEXT, csopjel TEXT, jelszo TEXT, jog INTEGER, "
                                        "loginname TEXT, nev TEXT, osztaly TEXT, osztjel TEXT, rog_date TEXT, "
                                        "rog_uid INTEGER, rovidnev TEXT, uid INTEGER, userjelleg INTEGER)"))
                    .ok());
    dolgozo w;
    w.nev = QStringLiteral("Kovács Éva");
    w.jog = 6;
    w.uid = 12;
    // Row -1 asks for a new row, and the answer is the id under which it can be read or
    // overwritten.
    const qint64 row = w.write_to_dbf(*db, QStringLiteral("users"), -1);
    ASSERT_GT(row, 0);
    EXPECT_EQ(db->row_count(QStringLiteral("users")), 1);
    dolgozo r;
    r.read_from_dbf(*db, QStringLiteral("users"), row);
    EXPECT_EQ(r.nev, QStringLiteral("Kovács Éva"));
    EXPECT_EQ(r.jog, 6);
    EXPECT_EQ(r.uid, 12);
    // The test never sets this date, so the write itself must have stamped the current day.
    EXPECT_EQ(r.rog_date, QDate::currentDate());
    w.nev = QStringLiteral("Más");
    // An existing id overwrites that row: the same id comes back and the count stays at 1.
    EXPECT_EQ(w.write_to_dbf(*db, QStringLiteral("users"), row), row);
    EXPECT_EQ(db->row_count(QStringLiteral("users")), 1);
    // The record still holds the values of the earlier read, so this also shows that they are
    // cleared and not left standing.
    r.read_from_dbf(*db, QStringLiteral("users"), -1);  // at the table's end: defaults
    EXPECT_EQ(r.nev, QString());
    EXPECT_EQ(r.jog, 0);
}
