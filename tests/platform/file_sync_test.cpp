// The flushes of a file written by rename: an open file's buffered bytes reach the file, a
// directory is flushed, and what cannot be flushed says which file or directory it was; a
// directory made with its reason when it cannot be, and a copy that takes its name whole.

#include "platform/file_sync.h"

#include "common/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace qaltin::platform {
namespace {

TEST(file_sync, an_open_file_reaches_the_disk_with_what_qt_still_buffers)
{
    testing::temp_dir dir;
    QFile f(dir.file(QStringLiteral("adat.part")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write("0123456789"), 10);
    const outcome synced = sync_file(f);
    ASSERT_TRUE(synced.ok()) << synced.error().toStdString();
    EXPECT_EQ(QFileInfo(f.fileName()).size(), 10);  // read from the file, not from Qt's buffer
    f.close();
    EXPECT_TRUE(sync_file(f.fileName()).ok());
    EXPECT_TRUE(sync_directory(dir.path()).ok());
    EXPECT_TRUE(sync_directory_of(f.fileName()).ok());
}

TEST(file_sync, what_cannot_be_flushed_is_named)
{
    testing::temp_dir dir;
    const QString file = dir.file(QStringLiteral("adat"));
    ASSERT_TRUE(testing::write_file(file, "x"));
    const QString missing = dir.file(QStringLiteral("nincs"));
    QFile closed(file);
    struct {
        const char* what;
        outcome got;
        QString named;
        QString text;
    } cases[] = {
        {"a missing file", sync_file(missing), missing, QStringLiteral("A fájl nem írható ki a lemezre:")},
        {"a file that is not open", sync_file(closed), file, QStringLiteral("A fájl nincs nyitva, nem írható ki a lemezre:")},
        {"a missing directory", sync_directory(missing), missing, QStringLiteral("A könyvtár nem írható ki a lemezre:")},
        {"a file as a directory", sync_directory(file), file, QStringLiteral("A könyvtár nem írható ki a lemezre:")},
        {"the directory of a file in none", sync_directory_of(missing + QStringLiteral("/adat")), missing,
         QStringLiteral("A könyvtár nem írható ki a lemezre:")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.got.ok());
        EXPECT_TRUE(c.got.error().startsWith(c.text + u' ' + QDir::toNativeSeparators(c.named))) << c.got.error().toStdString();
    }
}

TEST(file_sync, a_directory_that_cannot_be_made_says_why)
{
    testing::temp_dir dir;
    ASSERT_TRUE(testing::write_file(dir.file(QStringLiteral("fajl")), "x"));
    // Made with every missing one above it; one that stands already is no failure.
    const QString deep = dir.file(QStringLiteral("a/b/c"));
    ASSERT_TRUE(make_path(deep).ok());
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(make_path(deep).ok());
    const struct {
        const char* what;
        QString path;
        const char* reason;
    } cases[] = {
        {"no path", QString(), "Nincs megadva a könyvtár."},
        {"a blank path", QStringLiteral("  "), "Nincs megadva a könyvtár."},
        {"a file under the name", dir.file(QStringLiteral("fajl")), "Az útvonal egyik tagja nem könyvtár."},
        {"a file in the path", dir.file(QStringLiteral("fajl/tmp")), "Az útvonal egyik tagja nem könyvtár."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const outcome made = make_path(c.path);
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.error(), QString::fromUtf8(c.reason));
    }
    EXPECT_EQ(testing::read_file(dir.file(QStringLiteral("fajl"))), QByteArray("x"));
}

TEST(file_sync, a_copy_stands_under_its_name_whole_or_not_at_all)
{
    testing::temp_dir dir;
    const QString from = dir.file(QStringLiteral("minta.db")), to = dir.file(QStringLiteral("bse.db"));
    ASSERT_TRUE(testing::write_file(from, "uj tartalom"));
    ASSERT_TRUE(testing::write_file(to, "regi"));
    // An older file of the name gives way, and nothing is left beside the copy.
    const copy_result copied = copy_whole(from, to);
    ASSERT_TRUE(bool(copied)) << copied.why.toStdString();
    EXPECT_EQ(testing::read_file(to), QByteArray("uj tartalom"));
    EXPECT_FALSE(QFileInfo::exists(to + QStringLiteral(".part")));

    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("konyvtar/benne")));
    const struct {
        const char* what;
        QString from, to;
        copy_step step;
        const char* reason;
    } cases[] = {
        {"a missing source", dir.file(QStringLiteral("nincs.db")), to, copy_step::copy, "A fájl vagy a könyvtár nem létezik."},
        {"a source that is a directory", dir.file(QStringLiteral("konyvtar")), to, copy_step::copy,
         "A megadott név egy könyvtáré, nem fájlé."},
        {"a target in no directory", from, dir.file(QStringLiteral("nincs/bse.db")), copy_step::copy,
         "A fájl vagy a könyvtár nem létezik."},
        {"a target name held by a directory", from, dir.file(QStringLiteral("konyvtar")), copy_step::rename,
         "A megadott név egy könyvtáré, nem fájlé."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const copy_result failed = copy_whole(c.from, c.to);
        ASSERT_FALSE(bool(failed));
        EXPECT_EQ(failed.failed, c.step);
        EXPECT_EQ(failed.why, QString::fromUtf8(c.reason));
        EXPECT_FALSE(QFileInfo::exists(c.to + QStringLiteral(".part")));
    }
    // The failures left the copy made before as it was.
    EXPECT_EQ(testing::read_file(to), QByteArray("uj tartalom"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("konyvtar/benne"))).isDir());
}

}  // namespace
}  // namespace qaltin::platform
