#pragma once
// The database registry `WinDbcUse`: which window holds which database container open.
// A container is opened by the first window that registers it and closed when the last
// one lets go of it. The rows live in one program-wide array `awindbcuse` that every
// instance shares; the run's instance is `owindbcuse()`.
//
// The routines answer codes: a row number (from 1) on success, a negative code on failure.
// An argument that is "not a text" is a null QString; an empty text is a text.

#include "platform/db/database.h"

#include <QString>

#include <memory>
#include <optional>

namespace qaltin::shell {

class windbcuse {
public:
    // `Init`: joins the program-wide array, creating it with 99 empty rows when it does not
    // exist yet.
    windbcuse();

    int awdu_maxrow_access() const;
    void awdu_maxrow_assign(int rows);
    static constexpr int awdu_maxcol = 5;
    static constexpr int awdu_col_winname = 1;
    static constexpr int awdu_col_dbcfullname = 2;
    static constexpr int awdu_col_dbcjustpath = 3;
    static constexpr int awdu_col_dbcjustfname = 4;
    static constexpr int awdu_col_dbcname = 5;

    // The text of a cell (rows and columns from 1); empty outside the array.
    QString cell(int row, int column) const;

    // The row of the pair, registering it in the first free row (the array grows by 100
    // rows when none is free); -101 / -102 for a window name / path that is not a text.
    int reg_winname_dbcname(const QString& window_name, const QString& container_path);
    // Registers the window for the container and opens the container when no window holds
    // it yet. -111, -112, -113 bad arguments; -114 no container at the path; -119 it did
    // not open.
    int dbc_open(const QString& window_name, const QString& container_path, const QString& alias_prefix);
    // Frees the pair's row and closes the container when it was the last. -121, -122 bad
    // arguments; -123 the pair is not registered.
    int dbc_close(const QString& window_name, const QString& container_path);

    // The open connection of a registered container (absolute path as registered).
    std::optional<db::database> database(const QString& container_path) const;

    // Lets go of every container and starts over with 99 empty rows (the end of a run).
    void reset();

    // The path as the registry keeps it: trimmed, '/' separators, absolute against the
    // start directory.
    static QString absolute_path(const QString& container_path);
    // The storage file of a container path: NAME.dbc is kept as NAME.db.
    static QString storage_file(const QString& container_path);

    struct registry;

private:
    std::shared_ptr<registry> rows_;
};

// The run's registry, `owindbcuse`.
windbcuse& owindbcuse();

}  // namespace qaltin::shell
