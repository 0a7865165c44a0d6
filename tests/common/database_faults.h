#pragma once
// What keeps a database file from being opened or changed, made for the tests of the
// databases' opening paths: another program's lock on it (one no reader gets past, or a
// writer's that readers get past), a read-only directory, a damaged file. Each case is
// undone when its object goes.

#include "common/test_support.h"

#include "platform/message.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qaltin::testing {

enum class db_fault_case {
    locked,        // another program holds the exclusive lock: no one reads
    write_locked,  // another program is writing: readers read, no one else writes
    read_only,     // the directory of the file is read-only
    damaged,       // the file's bytes are no database
};

inline const char* db_fault_name(db_fault_case c)
{
    switch (c) {
    case db_fault_case::locked: return "locked";
    case db_fault_case::write_locked: return "write_locked";
    case db_fault_case::read_only: return "read_only";
    case db_fault_case::damaged: return "damaged";
    }
    return "?";
}

// What a file needs before a fault is put on it: nothing, a repair of a missing table, an
// upgrade from an older version.
enum class db_state { whole, table_missing, older_version };

inline const char* db_state_name(db_state s)
{
    return s == db_state::whole ? "whole" : s == db_state::table_missing ? "table_missing" : "older";
}

// Another program's connection holding the file's lock until it goes; its transaction
// changes nothing.
class other_program_lock {
public:
    other_program_lock(const QString& path, bool exclusive)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        held_ = sqlite3_exec(db_, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~other_program_lock()
    {
        if (held_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    other_program_lock(const other_program_lock&) = delete;
    other_program_lock& operator=(const other_program_lock&) = delete;
    bool held() const { return held_; }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// A directory and its file that cannot be written while the object lives: for root, whom
// file modes do not stop, the directory mounted over itself read-only; for anyone else the
// write modes of both taken away.
class read_only_dir {
public:
    read_only_dir(const QString& dir, const QString& file) : at_(QFile::encodeName(dir)), file_(QFile::encodeName(file))
    {
        if (::geteuid() == 0) {
            bound_ = ::mount(at_.constData(), at_.constData(), nullptr, MS_BIND, nullptr) == 0;
            made_ = bound_ && ::mount(nullptr, at_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            made_ = ::chmod(file_.constData(), 0444) == 0 && ::chmod(at_.constData(), 0555) == 0;
        }
        if (!made_)
            why_ = std::string("the directory cannot be made read-only: ") + std::strerror(errno);
    }
    ~read_only_dir()
    {
        if (bound_)
            ::umount(at_.constData());
        else if (made_)
            ::chmod(at_.constData(), 0755), ::chmod(file_.constData(), 0644);
    }
    read_only_dir(const read_only_dir&) = delete;
    read_only_dir& operator=(const read_only_dir&) = delete;
    bool made() const { return made_; }
    const std::string& why() const { return why_; }

private:
    QByteArray at_, file_;
    bool bound_ = false;
    bool made_ = false;
    std::string why_;
};

// The lock or the read-only directory of a fault case on a file, for as long as the object
// lives; nothing for a damaged file (its bytes are the fault).
class db_fault_on {
public:
    db_fault_on(db_fault_case c, const QString& file)
    {
        if (c == db_fault_case::locked || c == db_fault_case::write_locked) {
            lock_.emplace(file, c == db_fault_case::locked);
            if (!lock_->held())
                why_ = "the other program took no lock";
        } else if (c == db_fault_case::read_only) {
            dir_.emplace(QFileInfo(file).absolutePath(), file);
            why_ = dir_->why();
        }
    }
    // Empty when the fault is in place.
    const std::string& why() const { return why_; }

private:
    std::optional<other_program_lock> lock_;
    std::optional<read_only_dir> dir_;
    std::string why_;
};

// Words of the database engine's own English texts, which no box may show.
inline bool has_engine_english(const QString& text)
{
    for (const char* w : {"database", "locked", "Unable", "readonly", "disk I/O", "busy", "malformed", "attempt to"})
        if (text.contains(QLatin1String(w)))
            return true;
    return false;
}

// The boxes shown for a fault case: one box, naming the file after `says`; "sérült"
// (damaged) only for a damaged file; none of the engine's English words.
inline void expect_one_box_naming(const ui::message_recorder& rec, db_fault_case c, const char* says, const QString& file)
{
    QStringList said;
    for (const auto& m : rec.messages())
        said << m.text;
    const QString all = said.join(u'\n');
    EXPECT_EQ(said.size(), 1) << all.toStdString();  // no upgrade question, no second box
    EXPECT_TRUE(all.contains(QString::fromUtf8(says) + QDir::toNativeSeparators(file))) << all.toStdString();
    EXPECT_EQ(all.contains(QStringLiteral("sérült")), c == db_fault_case::damaged) << all.toStdString();
    EXPECT_FALSE(has_engine_english(all)) << all.toStdString();
}

}  // namespace qaltin::testing
