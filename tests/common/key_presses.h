#pragma once
// An interaction for the stop key of a long run: a key arrives at the given poll, every
// message is answered OK (a message_recorder installed after it answers instead).

#include "platform/message.h"

#include <functional>
#include <memory>

namespace qaltin::testing {

class key_presses : public ui::interaction {
public:
    class watch : public key_watch {
    public:
        watch(key_presses& owner, std::function<void()> on_key) : owner_(owner) { owner_.current_ = std::move(on_key); }
        ~watch() override { owner_.current_ = nullptr; }

    private:
        key_presses& owner_;
    };
    int message(const ui::message_request&) override { return ui::id_ok; }
    void status(const QString&, int, bool, bool) override {}
    std::unique_ptr<key_watch> watch_keys(std::function<void()> on_key) override
    {
        return std::make_unique<watch>(*this, std::move(on_key));
    }
    void poll() override
    {
        if (++polls == key_on_poll && current_)
            current_();
    }
    // Whether a run's stop handler is still installed.
    bool watching() const { return bool(current_); }
    int polls = 0;
    int key_on_poll = -1;

private:
    std::function<void()> current_;
};

}  // namespace qaltin::testing
