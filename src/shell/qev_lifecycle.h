#pragma once
// The lifecycle of a database container that ships as a template: created from the template
// on first use, repaired from it when tables, fields or tags are missing, opened shared under
// an alias prefix, version-tested and, after the user agrees, upgraded into a fresh template
// copy. The station registry, the identifier database and the postal database run the same
// steps with their own names, codes, texts and rules (a dbc_family each): the first two
// renumber their keys in an upgrade, the postal one keeps them and takes its reference
// tables from the template.
//
// The upgrade never puts the user's data at risk: the rows are copied into the fresh copy in
// one transaction, the backup is written next, and only then does the fresh file replace the
// live one (by a rename). A run stopped anywhere before the rename leaves the old database as
// it was.

#include "shell/environment.h"

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace qaltin::shell {

// A key whose old and new values are recorded when its rows are copied.
struct dbc_key {
    QString table;
    QString field;
};

// A reference renumbered after the copy; looked up under the table it points to, and 0 when
// the row it pointed to is not there any more.
struct dbc_reference {
    QString table;
    QString field;
    QString target;
    bool positive_only = false;  // values of 0 and below stay as they are
    QString above_version;       // only when the old version is above this one
};

// The texts a family shows where its wording differs; an empty text takes the engine's own.
struct dbc_texts {
    QString question;               // the upgrade question
    QString declined;               // after the upgrade was declined
    QString repair_failed;          // the structure could not be restored
    QString tables_failed;          // a table could not be opened
    QString template_missing;       // the template could not be had
    QString version_table_missing;  // shown when the version table is not open (the database is
                                    // then closed); empty: no message, the database stays open
};

struct dbc_family {
    QString name;        // container name, e.g. "qorqev"
    QString schema;      // catalogue resource
    QString rows;        // resource folder with the template's rows, one TABLE.csv a table
    QString radiokornyezet::*datadir = nullptr;
    QString radiokornyezet::*refdir = nullptr;
    QString radiokornyezet::*version = nullptr;  // the structure version the program needs
    QString version_table;
    QString version_field;
    int code_create = 0;
    int code_repair = 0;
    int code_tables = 0;
    int code_version_table = 0;  // 0: a missing version table means no test
    int code_version = 0;
    int success = 0;
    int code_already_open = 0;  // answered for a container that is open already; 0: opened again
    QString declined_last_line;
    dbc_texts texts;
    int question_timeout_ms = 25000;  // the upgrade question is taken as No after it
    // An upgrade copies every key unchanged (no cross-reference, no renumbering); each copied
    // table's counter then hands out one above the larger of the template's next key and the
    // largest key copied.
    bool keep_keys = false;
    // A text field of the fresh copy's version table that names the reference tables
    // ("name.dbf", separated by commas or blanks) whose rows an upgrade takes from the
    // template. When set, the version table itself keeps the template's row as well.
    QString reference_list_field;
    QList<dbc_key> keys;
    QList<dbc_reference> references;
    // Field changes between versions, on the old row's values before the insert.
    std::function<void(const QString& table, const QString& old_version, const QVariantMap& old_row,
                       QVariantMap& values)>
        migrate;
    // Defaults and fix-ups of the converted copy, inside the copy's transaction.
    std::function<outcome(const db::database& fresh, const QString& old_version)> finish;
    // Runs after the version table itself had to be restored from the template.
    std::function<outcome(const db::database& db)> after_version_table_restored;
};

// A family whose catalogue and template rows are the resources named after it, in the
// environment's data and reference directories, its structure version in `version_field` of
// `version_table`. Its answers start from `codes`: creating, repairing and opening the tables
// are codes + 1 … 3, the version table codes + 4 and the version (the success) codes + 5.
dbc_family dbc_family_named(const QString& name, QString radiokornyezet::*datadir, QString radiokornyezet::*refdir,
                            QString radiokornyezet::*version, const QString& version_table, const QString& version_field, int codes);

// The rows of a database of an earlier version, as the conversion reads them.
class dbc_old_source {
public:
    virtual ~dbc_old_source() = default;
    virtual bool has_table(const QString& table) const = 0;
    // Rows in stored order, deleted rows left out; field names in lower case.
    virtual outcome each_row(const QString& table, const std::function<outcome(const QVariantMap&)>& fn) const = 0;
};

// Compares structure versions part by part ("4.7.9" < "4.8.1" < "4.10.0"); "0" is below all.
int compare_versions(const QString& a, const QString& b);

// The table names of a reference list such as "orszag.dbf, megye.dbf", in lower case and
// without the extension; a name matches only as a whole ("orszag" is not "zonadef_orszag").
QStringList dbc_reference_tables(const QString& list);

// The open routine: the family's success code or the negative code of the failed step.
int dbc_open(const dbc_family& family, const radiokornyezet& env, const QString& prefix);

// The relation routine: makes the family's open container current, clears the relations of
// its tables under the prefix (there is no named relation set) and answers `code`.
int dbc_relation(const dbc_family& family, const QString& prefix, int code);

// Copies every row of the old database into the fresh copy open under new_prefix, records
// the keys in the cross-reference table of the work directory and renumbers the references.
// 1 on success; -1 when the cross-reference table cannot be made; -2 when the copy failed
// (the fresh copy is then left as the template made it).
int dbc_convert(const dbc_family& family, const radiokornyezet& new_env, const QString& new_prefix,
                const dbc_old_source& old, const QString& old_version);

// The same between two open containers of the family: the old one is the container of
// old_env's data directory, its tables open under old_prefix.
int dbc_convert_containers(const dbc_family& family, const radiokornyezet& new_env, const QString& new_prefix,
                           const radiokornyezet& old_env, const QString& old_prefix);

// The container file of the family in the environment's data directory.
QString dbc_file(const dbc_family& family, const radiokornyezet& env);

// The template container in the environment's template directory, generated from the
// catalogue and the template rows when it is missing; empty when it cannot be had.
QString dbc_template(const dbc_family& family, const radiokornyezet& env);

// The structure of the family's catalogue.
result<db::catalogue> dbc_catalogue(const dbc_family& family);

}  // namespace qaltin::shell
