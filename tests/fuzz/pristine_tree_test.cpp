// The tree a registry fuzz target lays down once comes back whole before every input, whatever
// the input did to it: a file rewritten at once with bytes of the same length, cut, grown,
// removed, replaced by a directory or by another file of the same bytes and time; files and
// directories an input added go. A file it did not touch is neither read nor written.

#include "pristine_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

using qaltin::fuzz::pristine_tree;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry under `root`, directories marked, with the bytes of each file.
QStringList listing(const QString& root)
{
    QStringList out;
    const QDir top(root);
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
            const QString rel = top.relativeFilePath(f.filePath());
            if (f.isDir() && !f.isSymLink()) {
                out << rel + u'/';
                walk(f.filePath());
            } else {
                out << rel + u'=' + QString::fromLatin1(read(f.filePath()).toHex());
            }
        }
    };
    walk(root);
    return out;
}

struct tree_case {
    const char* what;
    std::function<void(const QString& root)> input;
};

class pristine_tree_test : public ::testing::TestWithParam<tree_case> {};

}  // namespace

TEST_P(pristine_tree_test, comes_back_whole)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/set/sub")) && QDir().mkpath(root + QStringLiteral("/in")));
    write(root + QStringLiteral("/set/urhpar.dbf"), QByteArray("0123456789"));
    write(root + QStringLiteral("/set/sub/minta.dbf"), QByteArray("minta"));
    write(root + QStringLiteral("/empty.txt"), QByteArray());
    const pristine_tree tree(root);
    const QStringList laid = listing(root);

    // Twice: an input right after the tree was put back, and one after that.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GetParam().input(root);
        tree.restore();
        EXPECT_EQ(listing(root), laid);
    }
}

INSTANTIATE_TEST_SUITE_P(
    inputs, pristine_tree_test,
    ::testing::Values(
        tree_case{"rewritten_same_length", [](const QString& r) { write(r + QStringLiteral("/set/urhpar.dbf"), "abcdefghij"); }},
        tree_case{"cut", [](const QString& r) { write(r + QStringLiteral("/set/urhpar.dbf"), "0123"); }},
        tree_case{"grown", [](const QString& r) { write(r + QStringLiteral("/set/urhpar.dbf"), "0123456789ABC"); }},
        tree_case{"empty_file_filled", [](const QString& r) { write(r + QStringLiteral("/empty.txt"), "x"); }},
        tree_case{"removed", [](const QString& r) { ASSERT_TRUE(QFile::remove(r + QStringLiteral("/set/urhpar.dbf"))); }},
        tree_case{"directory_removed", [](const QString& r) { ASSERT_TRUE(QDir(r + QStringLiteral("/set")).removeRecursively()); }},
        tree_case{"file_replaced_by_directory",
                  [](const QString& r) {
                      ASSERT_TRUE(QFile::remove(r + QStringLiteral("/set/urhpar.dbf")));
                      ASSERT_TRUE(QDir().mkpath(r + QStringLiteral("/set/urhpar.dbf/inner")));
                  }},
        tree_case{"directory_replaced_by_file",
                  [](const QString& r) {
                      ASSERT_TRUE(QDir(r + QStringLiteral("/set/sub")).removeRecursively());
                      write(r + QStringLiteral("/set/sub"), "file");
                  }},
        tree_case{"files_and_directories_added",
                  [](const QString& r) {
                      write(r + QStringLiteral("/in/upa.dat"), "new");
                      write(r + QStringLiteral("/set/urhpar.cdx"), "index");
                      ASSERT_TRUE(QDir().mkpath(r + QStringLiteral("/out/1/2")));
                      write(r + QStringLiteral("/out/1/2/x"), "deep");
                      ASSERT_TRUE(QFile::link(r + QStringLiteral("/set"), r + QStringLiteral("/in/link")));
                  }},
        // Another file in its place with its length, and even its time copied over: its inode
        // tells it apart.
        tree_case{"replaced_by_a_file_of_the_same_time",
                  [](const QString& r) {
                      const QString path = r + QStringLiteral("/set/urhpar.dbf");
                      struct stat before {};
                      ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
                      write(path + QStringLiteral(".new"), "ABCDEFGHIJ");
                      const timespec times[2] = {before.st_atim, before.st_mtim};
                      ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path + QStringLiteral(".new")).constData(), times, 0), 0);
                      ASSERT_EQ(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()), 0);
                  }},
        tree_case{"untouched", [](const QString&) {}}),
    [](const ::testing::TestParamInfo<tree_case>& info) { return std::string(info.param.what); });

TEST(pristine_tree_untouched, a_file_no_input_changed_is_not_written_again)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.filePath(QStringLiteral("root"));
    ASSERT_TRUE(QDir().mkpath(root));
    write(root + QStringLiteral("/a.dbf"), "aaaa");
    write(root + QStringLiteral("/b.dbf"), "bbbb");
    const pristine_tree tree(root);
    struct stat a_before {}, b_before {};
    ASSERT_EQ(::stat(QFile::encodeName(root + QStringLiteral("/a.dbf")).constData(), &a_before), 0);
    ASSERT_EQ(::stat(QFile::encodeName(root + QStringLiteral("/b.dbf")).constData(), &b_before), 0);
    // The file system's clock moves on first (it counts in ticks): a write now would show.
    const QByteArray probe = QFile::encodeName(tmp.filePath(QStringLiteral("probe")));
    struct stat p {};
    for (int i = 0; i < 1000000; ++i) {
        write(tmp.filePath(QStringLiteral("probe")), QByteArray::number(i));
        ASSERT_EQ(::stat(probe.constData(), &p), 0);
        if (p.st_ctim.tv_sec != a_before.st_ctim.tv_sec || p.st_ctim.tv_nsec != a_before.st_ctim.tv_nsec)
            break;
    }
    ASSERT_FALSE(p.st_ctim.tv_sec == a_before.st_ctim.tv_sec && p.st_ctim.tv_nsec == a_before.st_ctim.tv_nsec);
    write(root + QStringLiteral("/b.dbf"), "BBBB");
    tree.restore();
    struct stat a_after {}, b_after {};
    ASSERT_EQ(::stat(QFile::encodeName(root + QStringLiteral("/a.dbf")).constData(), &a_after), 0);
    ASSERT_EQ(::stat(QFile::encodeName(root + QStringLiteral("/b.dbf")).constData(), &b_after), 0);
    // The untouched table keeps its change time: it was neither written nor stamped again.
    EXPECT_EQ(a_after.st_ctim.tv_sec, a_before.st_ctim.tv_sec);
    EXPECT_EQ(a_after.st_ctim.tv_nsec, a_before.st_ctim.tv_nsec);
    EXPECT_EQ(read(root + QStringLiteral("/b.dbf")), QByteArray("bbbb"));
}
