#pragma once
// Another program at the same registry file, for the tests that show no box of a run keeps
// the file locked while it waits on a person.

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace qaltin::testing {

// Another program's write: takes the file's write lock and lets it go, without waiting for
// a lock that is held. SQLITE_OK, or SQLITE_BUSY while a transaction of this program holds it.
inline int another_program_writes(const QString& file)
{
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 0);
        rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(h);
    return rc;
}

// One statement on a connection of its own, without waiting for a lock that is held.
inline int without_waiting(const QString& file, const char* statement, int open_flags = SQLITE_OPEN_READWRITE)
{
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &h, open_flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 0);
        rc = sqlite3_exec(h, statement, nullptr, nullptr, nullptr);
    }
    sqlite3_close(h);
    return rc;
}

// Another program stores a change: one statement in its own transaction, without waiting
// for a lock that is held.
inline int another_program_stores(const QString& file, const char* statement)
{
    return without_waiting(file, statement);
}

// A writer of this program waits for the readers to go: its pending lock keeps a new reader
// out, so a read that waits for nothing is refused.
inline bool a_writer_waits(const QString& file)
{
    return without_waiting(file, "SELECT count(*) FROM sqlite_master", SQLITE_OPEN_READONLY) == SQLITE_BUSY;
}

// Another program reading the file: a read transaction that holds the file's shared lock
// (a writer may prepare its change meanwhile but not write it into the file) until it is let
// go. With let_go_when_a_writer_waits it lets go by itself, from a thread of its own, as soon
// as a writer of this program waits for it: a reader that ends its read while the writer's
// retries still run.
class another_program_reads {
public:
    explicit another_program_reads(const QString& file) : file_(file)
    {
        state_ = sqlite3_open_v2(QFile::encodeName(file).constData(), &h_, SQLITE_OPEN_READONLY, nullptr);
        if (state_ == SQLITE_OK)
            state_ = sqlite3_exec(h_, "BEGIN", nullptr, nullptr, nullptr);
        // The read itself takes the lock, and keeps it while the transaction is open.
        if (state_ == SQLITE_OK)
            state_ = sqlite3_exec(h_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    ~another_program_reads()
    {
        stop_ = true;
        if (watcher_.joinable())
            watcher_.join();
        let_go();
        sqlite3_close(h_);
    }
    another_program_reads(const another_program_reads&) = delete;
    another_program_reads& operator=(const another_program_reads&) = delete;

    // SQLITE_OK while it holds its read.
    int state() const { return state_; }
    void let_go()
    {
        if (state_ == SQLITE_OK && !let_go_.exchange(true))
            sqlite3_exec(h_, "COMMIT", nullptr, nullptr, nullptr);
    }
    void let_go_when_a_writer_waits()
    {
        watcher_ = std::thread([this] {
            while (!stop_ && !a_writer_waits(file_))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!stop_) {
                saw_a_writer_ = true;
                let_go();
            }
        });
    }
    // The writer it let go for came.
    bool saw_a_writer() const { return saw_a_writer_; }

private:
    QString file_;
    sqlite3* h_ = nullptr;
    int state_ = SQLITE_ERROR;
    std::atomic<bool> let_go_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> saw_a_writer_{false};
    std::thread watcher_;
};

}  // namespace qaltin::testing
