#pragma once
// Interrupting long jobs. While a job runs it holds an `interrupt_watch`: every key press
// goes to the handler `esc_repvez`, which asks whether to stop; a yes sets the job's flag
// and the program-wide `megszakitas` to 1. The job tests `interrupted()` between its steps
// (which also lets the pending key presses through) and stops once it answers true. The
// keys reach the handler through the installed interaction (platform/message.h).

#include "platform/message.h"

#include <memory>

namespace qaltin::shell {

class interrupt_watch {
public:
    // Sets the job's flag and `megszakitas` to 0 and routes every key press to the handler;
    // the handler of an enclosing job is put back when this one ends.
    interrupt_watch();
    ~interrupt_watch();
    interrupt_watch(const interrupt_watch&) = delete;
    interrupt_watch& operator=(const interrupt_watch&) = delete;

    // Handles the pending events (a key press asks its question), then answers whether
    // the user chose to stop.
    bool interrupted();
    // The job's own flag (`int_repvez` of the print loop): 1 once the user chose to stop.
    int flag() const { return flag_; }

private:
    friend void esc_repvez();
    int flag_ = 0;
    interrupt_watch* outer_ = nullptr;
    std::unique_ptr<ui::interaction::key_watch> keys_;
};

// The key handler: asks "Megszakítsam a folyamatban lévő műveletet?"; yes sets the running
// job's flag and `megszakitas` to 1, no shows "Teszem a dolgom tovább!". Keys pressed while
// it asks do not ask again.
void esc_repvez();
void dosesc_repvez();

}  // namespace qaltin::shell
