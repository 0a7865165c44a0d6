#pragma once
// The report database of one printing run: a directory of its own under the work
// directory's "qevreport" folder with the file of `qevreport` in it, created fresh for the
// run and removed with it, so that two runs never write into each other's tables.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qaltin::station {

class report_database {
public:
    // Makes base_dir when it is missing and the run's directory and database inside it;
    // nullptr after the message when one of them cannot be made.
    static std::unique_ptr<report_database> create(const QString& base_dir);
    ~report_database();

    const db::database& db() const { return db_; }
    QString dir() const { return dir_.path(); }

    // Creates (or empties) a table of the run from its column list; a failure answers the
    // database's reason in Hungarian, for the line under the caller's own message.
    outcome create_table(const QString& table, const QString& columns) const;

private:
    report_database() : dir_(QString()) {}
    explicit report_database(const QString& pattern) : dir_(pattern) {}
    QTemporaryDir dir_;
    db::database db_;
};

}  // namespace qaltin::station
