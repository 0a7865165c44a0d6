// Every file of every fuzz target's corpus (the seeds and each input a fuzzer ever found)
// goes through its target again: no crash, and every fault the reader reports carries its
// Hungarian text. The seeds are good files and read without a fault; the damaged inputs the
// fuzzers found ("found-…") or that were made after their findings ("crafted-…") may be
// refused.

#include "targets.h"

#include "common/test_support.h"
#include "platform/message.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

QString corpus_dir(const char* target)
{
    return QDir(QStringLiteral(QALTIN_CORPUS_DIR)).filePath(QString::fromLatin1(target));
}

std::vector<const char*> target_names()
{
    std::vector<const char*> out;
    for (const fuzz::target& t : fuzz::targets())
        out.push_back(t.name);
    return out;
}

class corpus_replay : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(corpus_replay, every_file_is_read_or_refused_with_a_message)
{
    const fuzz::target* t = fuzz::find_target(QString::fromLatin1(GetParam()));
    ASSERT_NE(t, nullptr);
    ui::message_recorder rec(ui::id_yes);
    const QDir dir(corpus_dir(t->name));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no corpus in " << dir.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const fuzz::verdict v = t->run(qaltin::testing::read_file(dir.filePath(name)));
        EXPECT_FALSE(v.silent_refusal);
        for (const QString& text : v.refusals)
            EXPECT_FALSE(text.trimmed().isEmpty());
        if (!name.startsWith(QStringLiteral("found-")) && !name.startsWith(QStringLiteral("crafted-"))) {
            EXPECT_TRUE(v.accepted) << v.refusals.join(u'|').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(targets, corpus_replay,
                         ::testing::ValuesIn(target_names()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(corpus_replay_targets, files_split_at_the_separator_and_join_again)
{
    const QList<QByteArray> files{QByteArray("abc"), QByteArray(), QByteArray("\x00\x01", 2)};
    const QByteArray joined = fuzz::join_files(files);
    EXPECT_EQ(fuzz::split_files(joined), files);
    EXPECT_EQ(fuzz::split_files(QByteArray("egy")), QList<QByteArray>{QByteArray("egy")});
}
