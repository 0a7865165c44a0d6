#pragma once
// Every message, question and status text of the program goes through message() and
// status(): the codes are the platform's (icon + buttons added up), the answer is the
// button's number. How they reach a person is an `interaction` installed at start: the
// program installs the widget one (platform/ui), a batch run the log, tests the recorder,
// so that no logic needs a widget and no test ever waits on a dialog. The bell and the
// interrupt key of long jobs go the same way.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace qaltin::ui {

// Buttons
inline constexpr int mb_ok = 0;
inline constexpr int mb_yes_no_cancel = 3;
inline constexpr int mb_yes_no = 4;
// Default button: the second one (No of Yes and No); the first one without it
inline constexpr int mb_default_second = 256;
// Icons
inline constexpr int mb_icon_stop = 16;
inline constexpr int mb_icon_question = 32;
inline constexpr int mb_icon_warning = 48;
inline constexpr int mb_icon_info = 64;
// The codes the program uses
inline constexpr int msg_warning = mb_icon_warning + mb_ok;      // 48
inline constexpr int msg_info = mb_icon_info + mb_ok;            // 64
inline constexpr int msg_question = mb_icon_question + mb_yes_no;  // 36
inline constexpr int msg_stop = mb_icon_stop + mb_ok;            // 16
inline constexpr int msg_question_no = msg_question + mb_default_second;  // 292: No preselected
// Answers
inline constexpr int id_ok = 1;
inline constexpr int id_cancel = 2;
inline constexpr int id_yes = 6;
inline constexpr int id_no = 7;
inline constexpr int id_timeout = -1;

struct message_request {
    QString text;
    int code = msg_info;
    QString title;
    int timeout_ms = 0;  // 0: no timeout
};

// The installed way of reaching the user.
class interaction {
public:
    virtual ~interaction() = default;
    // Shows the message and answers the pressed button, id_timeout when a timed box closed
    // by itself.
    virtual int message(const message_request& request) = 0;
    virtual void status(const QString& text, int timeout_ms, bool bell, bool wait) = 0;
    virtual void clear_status() {}
    virtual void bell() {}
    // An interruptible job begins: until the answer is destroyed, a key press meant for the
    // job calls on_key (the innermost job's, when jobs nest). nullptr: no keys to watch.
    class key_watch {
    public:
        virtual ~key_watch() = default;
    };
    virtual std::unique_ptr<key_watch> watch_keys(std::function<void()> on_key) { return nullptr; }
    // Between the steps of a job: lets pending input through (a key press calls on_key).
    virtual void poll();
};

// Writes every message and status text to the log and answers at once: OK for a message,
// `question_answer` for a question (id_timeout for a timed one). The interaction of a run
// without a window, and the one in force until another is installed.
class log_interaction : public interaction {
public:
    explicit log_interaction(int question_answer = id_no) : question_answer_(question_answer) {}
    int message(const message_request& request) override;
    void status(const QString& text, int timeout_ms, bool bell, bool wait) override;

private:
    int question_answer_;
};

// Installs the interaction (nullptr: the log); the caller keeps it alive while installed.
void set_interaction(interaction* installed);
interaction& current_interaction();

// Shows a message box and answers the pressed button (id_ok, id_yes, id_no), or
// id_timeout when a timed box closed by itself.
int message(const QString& text, int code = msg_info, const QString& title = QString(),
            int timeout_ms = 0);

// Transient status window: non-blocking, closes after timeout_ms (0: at the next status
// or when cleared); wait = true keeps the caller until it closes.
void status(const QString& text, int timeout_ms = 2000, bool bell = false, bool wait = false);
void clear_status();
void bell();

// While it lives, messages that only inform (a box with its OK button alone) are not shown
// but kept, and answered OK at once; they are shown in their order when it ends or at
// show(). For work that must not wait on a person, e.g. while a write transaction holds the
// lock other programs wait for: what it had to say is said when the lock is let go. A
// question is never kept (its answer is needed at once): ask before such work. Holds nest;
// the outer one shows what the inner ones kept.
class held_messages {
public:
    held_messages();
    ~held_messages();
    held_messages(const held_messages&) = delete;
    held_messages& operator=(const held_messages&) = delete;
    // Shows what was kept so far and keeps holding the later ones.
    void show();

private:
    friend int message(const QString&, int, const QString&, int);
    QList<message_request> kept_;
    held_messages* outer_;
};

using message_handler = std::function<int(const message_request&)>;
using status_handler = std::function<void(const QString& text, int timeout_ms, bool bell)>;
// Handlers take precedence over the installed interaction; nullptr removes them.
void set_message_handler(message_handler handler);
void set_status_handler(status_handler handler);

// Installs handlers for its lifetime: records every message and status text, and answers
// messages from a queue of answers (or with `fallback` once the queue is empty).
class message_recorder {
public:
    explicit message_recorder(int fallback = id_ok);
    ~message_recorder();
    message_recorder(const message_recorder&) = delete;
    message_recorder& operator=(const message_recorder&) = delete;

    void answer_next(int answer) { answers_.append(answer); }
    // Called with each message before it is answered: what a person could do meanwhile
    // (nullptr: nothing).
    void while_shown(std::function<void(const message_request&)> meanwhile) { meanwhile_ = std::move(meanwhile); }
    const QList<message_request>& messages() const { return messages_; }
    const QStringList& statuses() const { return statuses_; }
    bool saw(const QString& text_part) const;
    void clear() { messages_.clear(); statuses_.clear(); }

private:
    QList<message_request> messages_;
    QStringList statuses_;
    QList<int> answers_;
    int fallback_;
    std::function<void(const message_request&)> meanwhile_;
};

}  // namespace qaltin::ui
