#include "platform/message.h"

#include "platform/db/engine_text.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <utility>

namespace qaltin::ui {

namespace {

message_handler& current_message_handler()
{
    static message_handler h;
    return h;
}

status_handler& current_status_handler()
{
    static status_handler h;
    return h;
}

interaction*& installed()
{
    static interaction* i = nullptr;
    return i;
}

held_messages*& innermost_hold()
{
    static held_messages* h = nullptr;
    return h;
}

int shown(const message_request& req)
{
    if (auto& h = current_message_handler())
        return h(req);
    return current_interaction().message(req);
}

}  // namespace

void interaction::poll()
{
    QCoreApplication::processEvents();
}

int log_interaction::message(const message_request& request)
{
    qInfo().noquote() << (request.title.isEmpty() ? QString() : request.title + QStringLiteral(": ")) + request.text;
    if ((request.code & 0x0F) != mb_yes_no)
        return id_ok;
    return request.timeout_ms > 0 ? id_timeout : question_answer_;
}

void log_interaction::status(const QString& text, int, bool, bool)
{
    qInfo().noquote() << text;
}

void set_interaction(interaction* i)
{
    installed() = i;
}

interaction& current_interaction()
{
    static log_interaction log;
    interaction* i = installed();
    return i ? *i : log;
}

int message(const QString& text, int code, const QString& title, int timeout_ms)
{
    // A box never shows the database engine's English words: whatever failed statement a
    // caller passes on is told in Hungarian in their place, the words going to the log.
    const message_request req{db::with_engine_cause(text), code, title, timeout_ms};
    // A box whose only button is OK has nothing to ask: it can wait.
    if (held_messages* hold = innermost_hold(); hold && (code & 0x0F) == mb_ok) {
        hold->kept_.append(req);
        return id_ok;
    }
    return shown(req);
}

held_messages::held_messages() : outer_(innermost_hold())
{
    innermost_hold() = this;
}

held_messages::~held_messages()
{
    innermost_hold() = outer_;
    if (outer_) {
        outer_->kept_ += kept_;
        return;
    }
    show();
}

void held_messages::show()
{
    // A box said again and again while the work went on (a warning for each network of a
    // file) is shown once, where it was said first, with how many times it was said: a
    // person reads it once instead of pressing OK for each.
    const QList<message_request> kept = std::exchange(kept_, {});
    QList<message_request> once;
    QList<int> times;
    for (const message_request& req : kept) {
        const auto same = [&](const message_request& r) {
            return r.text == req.text && r.code == req.code && r.title == req.title && r.timeout_ms == req.timeout_ms;
        };
        if (const auto it = std::find_if(once.begin(), once.end(), same); it != once.end()) {
            ++times[it - once.begin()];
            continue;
        }
        once.append(req);
        times.append(1);
    }
    for (qsizetype i = 0; i < once.size(); ++i) {
        message_request req = once[i];
        if (times[i] > 1)
            req.text += QStringLiteral("\n\nEz az üzenet a művelet alatt %1 alkalommal fordult elő.").arg(times[i]);
        (void)shown(req);  // OK is the only answer such a box has
    }
}

void status(const QString& text, int timeout_ms, bool bell, bool wait)
{
    if (auto& h = current_status_handler()) {
        h(text, timeout_ms, bell);
        return;
    }
    current_interaction().status(text, timeout_ms, bell, wait);
}

void clear_status()
{
    if (current_status_handler())
        return;
    current_interaction().clear_status();
}

void bell()
{
    current_interaction().bell();
}

void set_message_handler(message_handler handler)
{
    current_message_handler() = std::move(handler);
}

void set_status_handler(status_handler handler)
{
    current_status_handler() = std::move(handler);
}

message_recorder::message_recorder(int fallback) : fallback_(fallback)
{
    set_message_handler([this](const message_request& req) {
        messages_.append(req);
        if (meanwhile_)
            meanwhile_(req);
        return answers_.isEmpty() ? fallback_ : answers_.takeFirst();
    });
    set_status_handler([this](const QString& text, int, bool) { statuses_.append(text); });
}

message_recorder::~message_recorder()
{
    set_message_handler(nullptr);
    set_status_handler(nullptr);
}

bool message_recorder::saw(const QString& text_part) const
{
    for (const auto& m : messages_)
        if (m.text.contains(text_part))
            return true;
    for (const auto& s : statuses_)
        if (s.contains(text_part))
            return true;
    return false;
}

}  // namespace qaltin::ui
