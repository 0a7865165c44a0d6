// A database file laid down from an image of its bytes (database::create_file_from_image):
// the bytes under a name of their own first, then the file's name, as a built file takes it;
// a failure leaves no file and no draft, and a file another program made meanwhile is kept.

#include "platform/db/database.h"
#include "platform/file_sync.h"

#include "common/test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qaltin::db;
using qaltin::outcome;

namespace {

// The bytes of a small database built by create_file: one table, one row.
QByteArray built_image(const qaltin::testing::temp_dir& dir)
{
    const QString path = dir.file(QStringLiteral("built.db"));
    const auto made = database::create_file(path, [](const database& db) {
        if (!db.exec(QStringLiteral("CREATE TABLE t (nev TEXT, szam REAL)")))
            return outcome::failure(db.last_error());
        return db.exec(QStringLiteral("INSERT INTO t VALUES ('első', 1.3333333)")) ? outcome() : outcome::failure(db.last_error());
    });
    EXPECT_TRUE(made.ok()) << made.error().toStdString();
    database::close_all();
    return qaltin::testing::read_file(path);
}

// The other program of the test: it makes the file under its name just before the draft
// would take it.
QString taken_path;
const QByteArray theirs("the other program's file");
void take_the_name(const QString& changed)
{
    if (changed == new_file_path(taken_path) && QFileInfo(changed).size() > 0 && !QFileInfo::exists(taken_path))
        qaltin::testing::write_file(taken_path, theirs);
}

}  // namespace

TEST(database_image, a_file_laid_down_from_an_image_holds_its_bytes)
{
    qaltin::testing::temp_dir dir;
    const QByteArray image = built_image(dir);
    ASSERT_FALSE(image.isEmpty());
    for (const auto flush : {database::flush::once, database::flush::never}) {
        const QString path = dir.file(flush == database::flush::once ? QStringLiteral("once.db") : QStringLiteral("never.db"));
        // What a killed start left under the draft's name goes first.
        ASSERT_TRUE(qaltin::testing::write_file(new_file_path(path), QByteArray("half a file from a killed start")));
        const auto made = database::create_file_from_image(path, image, flush);
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        EXPECT_EQ(*made, database::new_file::made);
        EXPECT_EQ(qaltin::testing::read_file(path), image);
        EXPECT_FALSE(QFileInfo::exists(new_file_path(path)));
        auto db = database::open(path, database::mode::existing);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        auto q = db->exec(QStringLiteral("SELECT nev, szam FROM t"));
        ASSERT_TRUE(q && q->next());
        EXPECT_EQ(q->value(0).toString(), QStringLiteral("első"));
        EXPECT_EQ(q->value(1).toDouble(), 1.3333333);
        EXPECT_TRUE(db->exec(QStringLiteral("INSERT INTO t VALUES ('második', 2)")).ok());
    }
    database::close_all();
}

TEST(database_image, an_image_that_cannot_be_laid_down_leaves_nothing)
{
    qaltin::testing::temp_dir dir;
    const QByteArray image = built_image(dir);
    struct failing {
        const char* name;
        QString path;
        QByteArray bytes;
        const char* error;
    };
    const failing cases[] = {
        {"bytes that are no database", dir.file(QStringLiteral("x.db")), QByteArray(4096, 'x'), "A minta nem adatbázis."},
        {"a cut image", dir.file(QStringLiteral("y.db")), image.left(100), "A minta nem adatbázis."},
        {"a directory that is not there", dir.file(QStringLiteral("nincs/x.db")), image, "nincs"},
    };
    for (const failing& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = database::create_file_from_image(c.path, c.bytes);
        ASSERT_FALSE(made.ok());
        EXPECT_TRUE(made.error().contains(QString::fromUtf8(c.error))) << made.error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.path));
        EXPECT_FALSE(QFileInfo::exists(new_file_path(c.path)));
    }
}

// A file another program made while this one wrote the draft is left as it is.
TEST(database_image, a_file_made_meanwhile_elsewhere_is_kept)
{
    qaltin::testing::temp_dir dir;
    const QByteArray image = built_image(dir);
    taken_path = dir.file(QStringLiteral("x.db"));
    qaltin::platform::set_file_change_path_observer(&take_the_name);
    const auto made = database::create_file_from_image(taken_path, image);
    qaltin::platform::set_file_change_path_observer(nullptr);
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    EXPECT_EQ(*made, database::new_file::made_elsewhere);
    EXPECT_EQ(qaltin::testing::read_file(taken_path), theirs);
    EXPECT_FALSE(QFileInfo::exists(new_file_path(taken_path)));
}
