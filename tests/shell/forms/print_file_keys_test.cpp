// Plot files sent to a printer port: a key pressed while the pieces go asks whether to stop.

#include "print_file_support.h"

#include "shell/app_context.h"

#include "common/test_support.h"
#include "platform/message.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;
using qaltin::testing::read_file;
using qaltin::testing::write_file;

// The copy runs once for each answer to the stop question, with a fresh directory, context and
// recorder, so the Yes run leaves nothing behind for the No run.
TEST(print_file, key_press_stops_before_the_next_piece)
{
    for (const int answer : {ui::id_yes, ui::id_no}) {
        qaltin::testing::temp_dir dir;
        app_context ctx;
        const QByteArray data = bytes(1200);
        ASSERT_TRUE(write_file(dir.file(QStringLiteral("plot.plt")), data));
        QWidget target;
        ui::message_recorder rec(answer);
        // The key is pressed while the first piece is reported.
        QStringList statuses;
        // Posting only at the first status gives exactly one key press and so one question. The
        // event is queued, not delivered here, so the copy has to process events between pieces to
        // notice it. The queue owns the event, which is why it is made with new.
        ui::set_status_handler([&](const QString& text, int, bool) {
            statuses << text;
            if (statuses.size() == 1)
                QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        EXPECT_TRUE(copy_prn(dir.file(QStringLiteral("plot.plt")), file_port(dir.file(QStringLiteral("port")))));
        ASSERT_EQ(rec.messages().size(), 1);
        if (answer == ui::id_yes) {
            // The first piece is 500 of 1200 bytes, or 41.67 %, which the status rounds to 42 %.
            EXPECT_EQ(read_file(dir.file(QStringLiteral("port"))), data.left(500));  // what was sent stays sent
            EXPECT_EQ(ctx.megszakitas, 1);
            EXPECT_EQ(statuses, QStringList{"Kinyomtatva:  42 %"});
        } else {
            EXPECT_EQ(read_file(dir.file(QStringLiteral("port"))), data);
            EXPECT_EQ(ctx.megszakitas, 0);
            EXPECT_TRUE(statuses.contains(QStringLiteral("Teszem a dolgom tovább!")));
            EXPECT_EQ(statuses.last(), QStringLiteral("Nyomtatás vége."));
        }
    }
}
