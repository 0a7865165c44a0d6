// What a run that writes files says around them: the question before an existing file is
// replaced (No preselected, not asked again for the name the save dialog has just
// confirmed), and the message that names each written file by its whole path.

#include "platform/written_files.h"

#include "platform/message.h"

#include "common/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qaltin;

// Calls may_replace and tell_written while a message_recorder takes the place of the user, then
// checks what was returned and what would have been shown. Each case and each block makes its own
// recorder, so the first recorded message belongs to the call just made. The first test needs real
// files on disk, because whether a target exists decides if a question comes; the second passes
// names without creating the files.
TEST(written_files, asks_before_an_existing_file_is_replaced_unless_the_save_dialog_did)
{
    const qaltin::testing::temp_dir dir;
    const QString old_file = dir.file(QStringLiteral("régi.xls"));
    const QString other_old = dir.file(QStringLiteral("régi_telep.xls"));
    const QString fresh = dir.file(QStringLiteral("új.xls"));
    ASSERT_TRUE(qaltin::testing::write_file(old_file, "x"));
    ASSERT_TRUE(qaltin::testing::write_file(other_old, "y"));
    struct replace_case {
        const char* name;
        QStringList targets;
        QString confirmed;
        int answer;  // 0: no question is expected
        bool goes_on;
        QStringList named;  // the files the question names
    };
    const replace_case cases[] = {
        {"none exists", {fresh}, QString(), 0, true, {}},
        {"an empty name", {QString(), fresh}, QString(), 0, true, {}},
        {"the save dialog confirmed it", {old_file}, old_file, 0, true, {}},
        {"no keeps it", {old_file, fresh}, QString(), ui::id_no, false, {old_file}},
        {"yes replaces it", {old_file}, QString(), ui::id_yes, true, {old_file}},
        {"confirmed one, asked for the other", {old_file, other_old}, old_file, ui::id_no, false, {other_old}},
        {"both named once", {old_file, other_old, old_file}, QString(), ui::id_yes, true, {old_file, other_old}},
    };
    for (const replace_case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::message_recorder rec(ui::id_ok);
        // Zero means that no question is expected, so no answer is queued for those cases.
        if (c.answer)
            rec.answer_next(c.answer);
        EXPECT_EQ(ui::may_replace(c.targets, c.confirmed), c.goes_on);
        if (!c.answer) {
            EXPECT_TRUE(rec.messages().isEmpty());
            continue;
        }
        // The ASSERT stops the test when nothing was asked, since the next line takes the first
        // message.
        ASSERT_EQ(rec.messages().size(), 1);
        const ui::message_request& q = rec.messages()[0];
        EXPECT_EQ(q.code, ui::msg_question_no) << "No is preselected";
        for (const QString& f : c.named)
            EXPECT_TRUE(q.text.contains(QDir::toNativeSeparators(f))) << q.text.toStdString();
        // The fresh file does not exist, so nothing of it can be lost and it stays out of the
        // question even when it is among the targets, as in the case answered with No.
        EXPECT_FALSE(q.text.contains(QDir::toNativeSeparators(fresh)));
        // The count catches a file listed twice: the last case passes three targets, two of them
        // the same, and .xls must then occur exactly twice.
        EXPECT_EQ(q.text.count(QStringLiteral(".xls")), c.named.size()) << q.text.toStdString();
    }
}

TEST(written_files, the_finished_run_names_every_file_with_its_path_or_that_it_wrote_none)
{
    const QString relative = QStringLiteral("ki.xls");
    // Built from the current directory, so the expectation holds wherever the test is started.
    const QString whole = QDir::toNativeSeparators(QDir::current().absoluteFilePath(relative));
    {
        ui::message_recorder rec;
        ui::tell_written(QStringLiteral("Az export"), {relative, QStringLiteral("/tmp/b/ki_telep.xls")}, QStringLiteral("Sorok: 3"));
        ASSERT_EQ(rec.messages().size(), 1);
        const QString text = rec.messages()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Az export elkészült.\r\nA kiírt fájlok:\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(whole)) << "a relative name is shown with its directory";
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QStringLiteral("/tmp/b/ki_telep.xls"))));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nSorok: 3")));
        EXPECT_EQ(rec.messages()[0].code, ui::msg_info);
    }
    {
        ui::message_recorder rec;
        // With no files and no closing text the whole message is compared, so a leftover list
        // heading or a trailing line break would fail.
        ui::tell_written(QStringLiteral("Az export"), {});
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Az export elkészült.\r\nNem íródott ki fájl."));
    }
}
