#pragma once
// A change made in place in the DBF tables of one directory, landing whole or not at all:
// records overwritten, appended and marked deleted or not, staged in memory until commit().
// Commit writes the journal (journal.h) and flushes it, moves each changed table's index file
// aside and clears the header's index flag (the index no longer matches the rows; an xBase
// peer rebuilds it from them), writes the records and the header's record count and date,
// flushes the tables and removes the journal. A failure on the way puts the files back.
//
// Before the journal is written every table of the change is opened for writing and its index
// file checked (it opens for writing and its aside name is free): a table that another program
// holds or that is read-only refuses the whole change, with its name and the reason, before a
// byte of any table changes. When a later write fails and the roll-back cannot put every file
// back, the journal stays and the next opening of the directory finishes the roll-back; the
// error then says so (half_done_text()).
//
// A table keeps its dialect, code-page mark, fields and every byte that is not changed. Values
// go through the field rules as the writer checks them (record_encoder.h), in the code page
// of the table's mark (1250 for a table without one).

#include "platform/dbf/layout.h"
#include "platform/result.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace qaltin::dbf {

// The closing line of a failed change's error when no table was changed (refused, or rolled
// back whole); a caller that says in its own words what stayed may leave it off.
inline constexpr char nothing_changed_text[] = "Egyik tábla sem változott.";

// The header of a table that may be changed in place: a DBF header whose records fit the
// file. The error names the file.
result<layout> editable_header(const QByteArray& head, qint64 file_size, const QString& path);

class table_change {
public:
    explicit table_change(QString dir);
    ~table_change();
    table_change(const table_change&) = delete;
    table_change& operator=(const table_change&) = delete;

    const QString& dir() const { return dir_; }
    // Records are numbered from 0, appended ones after those of the file.
    outcome overwrite(const QString& table_path, quint32 index, const QVariantList& values);
    result<quint32> append(const QString& table_path, const QVariantList& values, bool deleted = false);
    outcome set_deleted(const QString& table_path, quint32 index, bool deleted);
    bool empty() const { return tables_.isEmpty(); }
    // Writes what is staged; afterwards the change is empty again.
    outcome commit();
    // How the last commit ended: written whole, refused before a byte was written, rolled back
    // whole after a failed write, or left half done for the next opening to put back.
    enum class ending { written, refused, rolled_back, half_done };
    ending last_ending() const { return ending_; }

private:
    struct staged;
    result<staged*> table(const QString& table_path);
    result<QByteArray> current(staged& t, quint32 index);
    outcome encode(staged& t, quint32 index, const QVariantList& values, QByteArray& rec);
    void store(staged& t, quint32 index, const QByteArray& rec);
    // A record of the table as it stands in the change, edited and kept.
    outcome change_record(const QString& table_path, quint32 index, const std::function<outcome(staged&, QByteArray&)>& edit);

    QString dir_;
    QList<std::shared_ptr<staged>> tables_;
    ending ending_ = ending::written;
};

}  // namespace qaltin::dbf
