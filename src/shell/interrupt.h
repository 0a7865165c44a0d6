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
    // When a key press asks its question: at once, or when the job calls ask() — for a job
    // that holds a database transaction between its steps and may not keep other programs
    // waiting while the user reads the question.
    enum class asking { at_once, when_job_asks };
    // Sets the job's flag and `megszakitas` to 0 and routes every key press to the handler;
    // the handler of an enclosing job is put back when this one ends.
    explicit interrupt_watch(asking when = asking::at_once);
    ~interrupt_watch();
    interrupt_watch(const interrupt_watch&) = delete;
    interrupt_watch& operator=(const interrupt_watch&) = delete;

    // Handles the pending events (a key press asks its question), then answers whether
    // the user chose to stop.
    bool interrupted();
    // With asking::when_job_asks: handles the pending events and answers whether a key was
    // pressed whose question has not been asked yet.
    bool key_pressed();
    // Asks the question of a pressed key now; answers whether the user chose to stop.
    bool ask();
    // The job's own flag (`int_repvez` of the print loop): 1 once the user chose to stop.
    int flag() const { return flag_; }

private:
    friend void esc_repvez();
    int flag_ = 0;
    bool pressed_ = false;
    interrupt_watch* outer_ = nullptr;
    std::unique_ptr<ui::interaction::key_watch> keys_;
};

// The key handler: asks "Megszakítsam a folyamatban lévő műveletet?"; yes sets the running
// job's flag and `megszakitas` to 1, no shows "Teszem a dolgom tovább!". Keys pressed while
// it asks do not ask again.
void esc_repvez();
void dosesc_repvez();

}  // namespace qaltin::shell
