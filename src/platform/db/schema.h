#pragma once
// The schema catalogue: every table of a database declared once, with the field types,
// widths and decimals of the xBase tables the program keeps (C n, N w.d, F w.d, I, B, Y,
// L, D, T, M), its index tags and the relations between its tables. From it come the SQLite
// DDL, the structure check of an existing table, the field rules on write, and the layouts
// of DBF and fixed-width files.

#include "platform/result.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qaltin::db {

enum class field_type : char {
    character = 'C',
    numeric = 'N',
    floating = 'F',
    integer = 'I',
    double_ = 'B',
    currency = 'Y',
    logical = 'L',
    date = 'D',
    datetime = 'T',
    memo = 'M',
    general = 'G',
};

struct field_def {
    QString name;
    field_type type = field_type::character;
    int width = 0;     // characters for C, digits incl. sign and point for N/F
    int decimals = 0;  // N, F, B, Y
    bool autoinc = false;
    qint64 first_key = 1;  // the first key the autoincrement counter of a new table hands out
    bool nullable = false;

    // The SQLite column type that records the field's xBase type, e.g. "CHAR(30)".
    QString sql_type() const;
    // "C 30", "N 5.1", "I" — the way the catalogue writes it.
    QString type_text() const;
    bool is_text() const { return type == field_type::character || type == field_type::memo; }
    bool is_number() const;
};

struct index_def {
    QString tag;         // the tag name, e.g. "kod"
    QString expression;  // SQL expression list over the fields, e.g. "akod, sik, pol"
};

struct table_def {
    QString name;
    QList<field_def> fields;
    QList<index_def> indexes;

    const field_def* field(const QString& name) const;
    bool has_field(const QString& name) const { return field(name) != nullptr; }
    QStringList field_names() const;
    const field_def* autoinc_field() const;

    // The place of each name field() found, as it was asked for: writers ask for the same
    // names row after row, and a place is taken only while the field there still has the name.
    mutable QHash<QString, qsizetype> places_;
};

// A field of one table that names rows of others: the child's field holds a parent's key.
// A value that names no row by design (NULL, 0 for a number, an empty text, or one of the
// relation's own `none` values) points nowhere; any other value must be the key of a row of
// one of the parents. A relation with several parents belongs to whichever names it (the
// points of a pattern that several antennas share); one with a condition holds only for the
// child rows whose condition field has that value (a notice's substitute names an address
// or an element, as its type says).
struct relation_def {
    struct key_ref {
        QString table;
        QString field;
    };
    QString table;  // the child
    QString field;
    QList<key_ref> parents;
    QString when_field;  // empty: every row of the child
    QString when_value;
    QStringList none;

    // "site.halozatid -> halozat.halozatid", the way the catalogue writes it.
    QString text() const;
};

// Parses a field type such as "C 30", "N 5.1", "N 5", "I", "B 6" into a field.
result<field_def> parse_field_type(const QString& name, const QString& decl);
// Parses the declared SQLite type back into a field (name left empty); nullopt when the
// column was not made from a catalogue.
std::optional<field_def> field_from_sql_type(const QString& sql_type);

// A catalogue: the tables of one database (or one directory of free tables).
class catalogue {
public:
    // Text form, one item a line:
    //   table NAME
    //     FIELD TYPE [WIDTH[.DEC]] [autoinc [FIRST]] [null]
    //     repeat FROM TO STEP TYPE [WIDTH[.DEC]] PATTERN...   (PATTERN uses printf %d / %03d)
    //     tag TAG [EXPRESSION]      (expression defaults to the field of the tag's name)
    //     relation FIELD -> TABLE.KEY [| TABLE.KEY]... [when FIELD = VALUE] [none VALUE...]
    //   # comment
    // A relation names tables and fields of the same catalogue; one that names another is
    // an error of the text.
    static result<catalogue> parse(const QString& text);
    // Reads a catalogue from a file or a Qt resource (":/refdata/schema/work.schema").
    static result<catalogue> load(const QString& path);
    // A catalogue compiled into the program as a Qt resource; one that does not read is a
    // fault of the build.
    static catalogue load_builtin(const QString& path);

    const table_def* table(const QString& name) const;
    const QList<table_def>& tables() const { return tables_; }
    QStringList table_names() const;
    const QList<relation_def>& relations() const { return relations_; }
    // The relations whose child, and those of which one parent, is the table.
    QList<relation_def> relations_of(const QString& table) const;
    QList<relation_def> relations_to(const QString& table) const;

private:
    QList<table_def> tables_;
    QList<relation_def> relations_;
    // The place of each name table() found, as it was asked for: the writers ask for the same
    // few tables for every row.
    mutable QHash<QString, qsizetype> places_;
};

}  // namespace qaltin::db
