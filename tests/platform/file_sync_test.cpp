// The flushes of a file written by rename: an open file's buffered bytes reach the file, a
// directory is flushed, and what cannot be flushed says which file or directory it was.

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

}  // namespace
}  // namespace qaltin::platform
