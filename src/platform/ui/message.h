#pragma once
// Every message the program shows goes through message(): the codes are the platform's
// (icon + buttons added up), the answer is the button's number. Tests install a handler
// that records the messages and answers them, so that no test ever waits on a dialog.

#include <QList>
#include <QString>

#include <functional>

namespace qaltin::ui {

// Buttons
inline constexpr int mb_ok = 0;
inline constexpr int mb_yes_no = 4;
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
// Answers
inline constexpr int id_ok = 1;
inline constexpr int id_yes = 6;
inline constexpr int id_no = 7;
inline constexpr int id_timeout = -1;

struct message_request {
    QString text;
    int code = msg_info;
    QString title;
    int timeout_ms = 0;  // 0: no timeout
};

// Shows a message box and answers the pressed button (id_ok, id_yes, id_no), or
// id_timeout when a timed box closed by itself.
int message(const QString& text, int code = msg_info, const QString& title = QString(),
            int timeout_ms = 0);

// Transient status window: non-blocking, closes after timeout_ms (0: at the next status
// or when cleared); wait = true keeps the caller until it closes.
void status(const QString& text, int timeout_ms = 2000, bool bell = false, bool wait = false);
void clear_status();

using message_handler = std::function<int(const message_request&)>;
using status_handler = std::function<void(const QString& text, int timeout_ms, bool bell)>;
// nullptr restores the real dialogs.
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
    const QList<message_request>& messages() const { return messages_; }
    const QStringList& statuses() const { return statuses_; }
    bool saw(const QString& text_part) const;
    void clear() { messages_.clear(); statuses_.clear(); }

private:
    QList<message_request> messages_;
    QStringList statuses_;
    QList<int> answers_;
    int fallback_;
};

}  // namespace qaltin::ui
