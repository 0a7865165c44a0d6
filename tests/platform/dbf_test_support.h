#pragma once
// Tables and independent readers shared by the DBF codec tests.

#include "platform/db/schema.h"
#include "platform/dbf/layout.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

#include <optional>

namespace qaltin::testing::dbf_check {

// A field of a catalogue table from its catalogue type ("C 20", "N 10.2", "I").
db::field_def def(const char* name, const char* decl, bool nullable = false, bool autoinc = false);

// A table with every field type the dialect can write — nullable and autoincrement fields in
// Visual FoxPro — and its rows: accented texts, a memo, blanks, nulls and a deleted record.
struct sample {
    db::table_def table;
    QList<QVariantList> rows;
    QList<bool> deleted;
};
sample all_types(qaltin::dbf::dialect kind, bool with_autoinc = true);

// The fields of a legacy database container's table, as earlier versions of the program
// wrote them.
QList<qaltin::dbf::field> container_fields();
// One object of such a table: its id, parent, type and name, and its property memo.
QVariantList container_record(int id, int parent, const char* type, const QString& name, const QByteArray& props = {});
struct container_row {
    int id;
    int parent;
    const char* type;
    const char* name;  // UTF-8
    QByteArray props = {};
    bool deleted = false;
};
// Writes a container table (and its memo) of these objects.
void write_container(const QString& path, const QList<container_row>& rows);

// What a value written into a field reads back as: the catalogue's mapping, except that a
// nullable field keeps its null and an autoincrement field takes its counter.
QVariant expected(const db::field_def& f, const QVariant& given, int row);

// A record as an outside reader shows it: texts as they are, numbers as text, dates
// "yyyy-MM-dd", times "yyyy-MM-ddTHH:mm:ss", logicals "T"/"F", nullopt for null.
struct checked_row {
    bool deleted = false;
    QMap<QString, std::optional<QString>> values;  // lower-case field names
};
struct checker_output {
    QList<checked_row> rows;
    QString error;  // the checker's own output when it failed
};

QString python_with_dbf();  // the system python with python3-dbf, empty when missing
checker_output read_with_python_dbf(const QString& path);
checker_output read_with_pgdbf(const QString& path, const QString& memo_path, int code_page);  // skips deleted
checker_output read_with_perl_xbase(const QString& path, int code_page);
checker_output read_with_dbview(const QString& path, const db::table_def& table, int code_page);

struct compare_rules {
    bool skips_deleted = false;   // the reader leaves deleted records out
    bool knows_nulls = true;      // the reader tells a null from a blank
    bool reads_memos = true;
};
// Checks each row of the sample against the reader's; failures are gtest failures.
void compare(const sample& s, const checker_output& got, const compare_rules& rules, const char* checker);

}  // namespace qaltin::testing::dbf_check
