// The interrupt of long jobs without widgets: the installed interaction hands the key
// presses to the innermost job's handler, which asks and sets the flags.

#include "shell/app_context.h"
#include "shell/interrupt.h"

#include "platform/message.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::shell;

namespace {

// An interaction whose poll is "a key was pressed" while keys_pending > 0.
class key_presses : public ui::interaction {
public:
    class watch : public key_watch {
    public:
        watch(key_presses& owner, std::function<void()> on_key) : owner_(owner), outer_(owner.current_)
        {
            owner_.current_ = std::move(on_key);
            ++owner_.watches;
        }
        ~watch() override { owner_.current_ = outer_; }

    private:
        key_presses& owner_;
        std::function<void()> outer_;
    };
    int message(const ui::message_request&) override { return ui::id_ok; }
    void status(const QString&, int, bool, bool) override {}
    std::unique_ptr<key_watch> watch_keys(std::function<void()> on_key) override
    {
        return std::make_unique<watch>(*this, std::move(on_key));
    }
    void poll() override
    {
        if (keys_pending > 0 && current_) {
            --keys_pending;
            current_();
        }
    }
    int keys_pending = 0;
    int watches = 0;

private:
    std::function<void()> current_;
};

TEST(interrupt_logic, a_key_asks_and_yes_stops_the_innermost_job_only)
{
    app_context ctx;
    key_presses keys;
    ui::set_interaction(&keys);
    ui::message_recorder rec(ui::id_yes);
    {
        interrupt_watch outer;
        {
            interrupt_watch inner;
            EXPECT_FALSE(inner.interrupted());
            keys.keys_pending = 1;
            EXPECT_TRUE(inner.interrupted());
        }
        EXPECT_EQ(outer.flag(), 0);
        EXPECT_EQ(ctx.megszakitas, 1);
    }
    EXPECT_EQ(keys.watches, 2);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question);

    // No: the job goes on and says so.
    rec.answer_next(ui::id_no);
    {
        interrupt_watch job;
        EXPECT_EQ(ctx.megszakitas, 0);
        keys.keys_pending = 1;
        EXPECT_FALSE(job.interrupted());
    }
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Teszem a dolgom tovább!")));
    ui::set_interaction(nullptr);
}

}  // namespace
