// The message interface of the base layer: what reaches the installed interaction, and the
// log's answers for a run without a window.

#include "platform/message.h"

#include <gtest/gtest.h>

namespace qaltin::ui {
namespace {

// Records what reaches it and answers as it is told.
class fake_interaction : public interaction {
public:
    int message(const message_request& r) override
    {
        requests.append(r);
        return answer;
    }
    void status(const QString& text, int, bool bell, bool) override { statuses.append(text + (bell ? u"!" : u"")); }
    void bell() override { ++bells; }
    QList<message_request> requests;
    QStringList statuses;
    int answer = id_yes;
    int bells = 0;
};

TEST(message_interface, goes_to_the_installed_interaction_unless_a_handler_takes_it)
{
    fake_interaction fake;
    set_interaction(&fake);
    EXPECT_EQ(message(QStringLiteral("Törölhetem?"), msg_question, QStringLiteral("Kérdés"), 3000), id_yes);
    ASSERT_EQ(fake.requests.size(), 1);
    EXPECT_EQ(fake.requests[0].code, 36);
    EXPECT_EQ(fake.requests[0].title, QStringLiteral("Kérdés"));
    EXPECT_EQ(fake.requests[0].timeout_ms, 3000);
    status(QStringLiteral("Kész"), 2000, true);
    bell();
    EXPECT_EQ(fake.statuses, QStringList{QStringLiteral("Kész!")});
    EXPECT_EQ(fake.bells, 1);
    {
        message_recorder rec(id_no);
        EXPECT_EQ(message(QStringLiteral("Másik?"), msg_question), id_no);
        EXPECT_TRUE(rec.saw(QStringLiteral("Másik?")));
    }
    EXPECT_EQ(fake.requests.size(), 1);
    set_interaction(nullptr);
    EXPECT_NE(&current_interaction(), &fake);
}

TEST(message_interface, the_log_answers_at_once)
{
    struct answer_case {
        int code;
        int timeout_ms;
        int question_answer;
        int expected;
    };
    for (const answer_case& c : {answer_case{msg_info, 0, id_no, id_ok}, answer_case{msg_warning, 5000, id_no, id_ok},
                                 answer_case{msg_stop, 0, id_yes, id_ok}, answer_case{msg_question, 0, id_no, id_no},
                                 answer_case{msg_question, 0, id_yes, id_yes},
                                 answer_case{msg_question, 5000, id_yes, id_timeout}}) {
        log_interaction log(c.question_answer);
        EXPECT_EQ(log.message({QStringLiteral("Szöveg"), c.code, QStringLiteral("Cím"), c.timeout_ms}), c.expected)
            << c.code << " " << c.timeout_ms;
    }
    // Nothing installed: the log answers, no window opens in a run without one.
    set_interaction(nullptr);
    EXPECT_EQ(message(QStringLiteral("Megszakítsam?"), msg_question), id_no);
}

// Boxes that only inform wait while a hold lives and come in their order when it ends (the
// outer hold shows what an inner one kept); a question is asked at once. The recorder lets a
// test act while a box is shown.
TEST(message_interface, a_hold_keeps_the_boxes_that_only_inform_until_it_ends)
{
    message_recorder rec(id_yes);
    QStringList order;
    rec.while_shown([&](const message_request& r) { order.append(r.text); });
    {
        held_messages outer;
        EXPECT_EQ(message(QStringLiteral("első"), msg_warning), id_ok);
        {
            held_messages inner;
            EXPECT_EQ(message(QStringLiteral("második"), msg_stop, QStringLiteral("Hiba"), 5000), id_ok);
            EXPECT_EQ(message(QStringLiteral("Folytassam?"), msg_question), id_yes);
        }
        EXPECT_EQ(order, QStringList{QStringLiteral("Folytassam?")});
        EXPECT_EQ(message(QStringLiteral("harmadik"), msg_info), id_ok);
        outer.show();
        EXPECT_EQ(order, (QStringList{QStringLiteral("Folytassam?"), QStringLiteral("első"), QStringLiteral("második"), QStringLiteral("harmadik")}));
        EXPECT_EQ(message(QStringLiteral("negyedik"), msg_info), id_ok);
        EXPECT_EQ(order.size(), 4);
    }
    EXPECT_EQ(order.last(), QStringLiteral("negyedik"));
    ASSERT_EQ(rec.messages().size(), 5);
    EXPECT_EQ(rec.messages()[2].title, QStringLiteral("Hiba"));  // kept as it was asked for
    EXPECT_EQ(rec.messages()[2].code, msg_stop);
    EXPECT_EQ(rec.messages()[2].timeout_ms, 5000);
    // Without a hold every box is shown at once.
    EXPECT_EQ(message(QStringLiteral("ötödik"), msg_info), id_yes);
    EXPECT_EQ(order.last(), QStringLiteral("ötödik"));
}

// A box said again and again under a hold (a warning for each network of a file) comes once,
// where it was said first, with how many times it was said; boxes that differ in any way come
// each in its order.
TEST(message_interface, a_hold_shows_a_box_said_again_and_again_once_with_its_count)
{
    message_recorder rec;
    QList<message_request> shown_boxes;
    rec.while_shown([&](const message_request& r) { shown_boxes.append(r); });
    const QString again = QStringLiteral("Már korábban beolvasásra került ugyanezzel a kóddal jelzett hálózat!");
    {
        held_messages hold;
        for (int network = 0; network < 1203; ++network) {
            EXPECT_EQ(message(again, msg_warning, QStringLiteral("Figyelem!!!")), id_ok);
            if (network == 1)
                EXPECT_EQ(message(QStringLiteral("A név levágva."), msg_warning, QStringLiteral("Figyelem!!!")), id_ok);
        }
        EXPECT_EQ(message(again, msg_info, QStringLiteral("Figyelem!!!")), id_ok);  // another icon
        EXPECT_EQ(message(again, msg_warning, QStringLiteral("Figyelem")), id_ok);  // another title
        EXPECT_TRUE(shown_boxes.isEmpty());
    }
    ASSERT_EQ(shown_boxes.size(), 4);
    EXPECT_EQ(shown_boxes[0].text, again + QStringLiteral("\n\nEz az üzenet a művelet alatt 1203 alkalommal fordult elő."));
    EXPECT_EQ(shown_boxes[0].code, msg_warning);
    EXPECT_EQ(shown_boxes[0].title, QStringLiteral("Figyelem!!!"));
    EXPECT_EQ(shown_boxes[1].text, QStringLiteral("A név levágva."));
    EXPECT_EQ(shown_boxes[2].text, again);
    EXPECT_EQ(shown_boxes[2].code, msg_info);
    EXPECT_EQ(shown_boxes[3].text, again);
    EXPECT_EQ(shown_boxes[3].title, QStringLiteral("Figyelem"));
}

}  // namespace
}  // namespace qaltin::ui
