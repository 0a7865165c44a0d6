// A file read by offset gives the same bytes whether it was read whole (a small one) or mapped
// (a large one), at its ends and past them, and an empty or missing file is told truly.

#include "platform/dbf/mapped_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qaltin;
using qaltin::dbf::mapped_file;

namespace {

QByteArray pattern(qint64 size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST(MappedFile, SmallAndLargeFilesGiveTheirBytesAtEveryOffset)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Either side of the size below which a file is read whole, and one of a single byte.
    for (const qint64 size : {qint64(1), qint64(424), qint64(64 * 1024 - 1), qint64(64 * 1024), qint64(200 * 1024 + 3)}) {
        SCOPED_TRACE(size);
        const QByteArray bytes = pattern(size);
        const QString path = dir.filePath(QStringLiteral("t%1.dbf").arg(size));
        write_file(path, bytes);
        auto m = mapped_file::open(path);
        ASSERT_TRUE(m) << m.error().toStdString();
        const mapped_file& f = **m;
        ASSERT_EQ(f.size(), size);
        ASSERT_NE(f.mapped_bytes(), nullptr);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(f.mapped_bytes()), size), bytes);
        // The first view still holds after later ones.
        const QByteArrayView head = f.view(0, 32);
        EXPECT_EQ(f.view(size - 1, 1).toByteArray(), bytes.right(1));
        EXPECT_EQ(f.view(size / 2, 100).toByteArray(), bytes.mid(size / 2, 100));
        const qint64 tail = qMax<qint64>(0, size - 5);
        EXPECT_EQ(f.view(tail, 100).toByteArray(), bytes.mid(tail));  // fewer at the end
        EXPECT_EQ(head.toByteArray(), bytes.left(32));
        EXPECT_TRUE(f.view(size, 1).isEmpty());
        EXPECT_TRUE(f.view(-1, 10).isEmpty());
        EXPECT_TRUE(f.view(0, 0).isEmpty());
    }
}

TEST(MappedFile, ASmallFileKeepsTheBytesItWasOpenedWith)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kicsi.dbf"));
    const QByteArray bytes = pattern(1000);
    write_file(path, bytes);
    auto m = mapped_file::open(path);
    ASSERT_TRUE(m);
    // Cut short after the opening: the reader keeps its 1000 bytes, no fault on reading them.
    write_file(path, QByteArray("x"));
    EXPECT_EQ((*m)->size(), 1000);
    EXPECT_EQ((*m)->view(900, 100).toByteArray(), bytes.right(100));
}

TEST(MappedFile, EmptyAndMissingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("ures.dbf"));
    write_file(empty, {});
    auto m = mapped_file::open(empty);
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)->size(), 0);
    EXPECT_TRUE((*m)->view(0, 10).isEmpty());

    auto missing = mapped_file::open(dir.filePath(QStringLiteral("nincs.dbf")));
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().isEmpty());

    // A directory under a table's name is no file of no bytes.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("konyvtar.dbf")));
    auto directory = mapped_file::open(dir.filePath(QStringLiteral("konyvtar.dbf")));
    ASSERT_FALSE(directory);
    EXPECT_FALSE(directory.error().isEmpty());
}

}  // namespace
