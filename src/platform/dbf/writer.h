#pragma once
// Writes a DBF table (and its memo file) in one of the dialects, record by record. The
// files are written beside the old ones and replace them only on commit(): a writer that
// fails or is dropped leaves the previous table intact.
//
// Values go through the field rules of the catalogue (field_rules.h coerce): a text longer
// than its field, a number too wide for it or a character the code page cannot hold is an
// error naming the record and the field, never cut or replaced silently.

#include "platform/db/schema.h"
#include "platform/dbf/layout.h"
#include "platform/dbf/memo.h"
#include "platform/result.h"

#include <QDate>
#include <QList>
#include <QSaveFile>
#include <QVariantList>

#include <memory>

namespace qaltin::dbf {

struct write_options {
    dialect kind = dialect::visual_foxpro;
    int code_page = 1250;        // the texts' code page; its mark goes into the header
    QString backlink;            // Visual FoxPro: the container the table belongs to
    quint16 memo_block_size = 64;  // FPT memo files; DBT blocks are always 512 bytes
    QDate last_update;           // recorded in the header; today when not set
};

class writer {
public:
    // Layout from a catalogue table: its field order, types, widths, decimals and flags.
    static result<std::unique_ptr<writer>> create(const QString& path, const db::table_def& table,
                                                  const write_options& options = {});
    // Layout from fields as a reader gives them (names, types, flags, autoincrement state).
    static result<std::unique_ptr<writer>> create(const QString& path, const QList<field>& fields,
                                                  const write_options& options = {});
    ~writer();

    const dbf::layout& layout() const { return layout_; }
    QString memo_path() const { return memo_path_; }
    // Appends a record, one value a field in layout order. An autoincrement field given a null
    // value takes the next value; a nullable field given a null value records null.
    outcome append(const QVariantList& values, bool deleted = false);
    // Finishes the header and replaces the table (and memo) file by the new one.
    outcome commit();

private:
    writer() = default;
    outcome encode(int field, const QVariant& value, char* out);
    QString fail_text(const QString& what) const;

    QString path_;
    QString memo_path_;
    dbf::layout layout_;
    int code_page_ = 1250;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<memo_writer> memo_;
    QByteArray record_;
    bool failed_ = false;
};

// Writes a whole table in one go.
outcome write_table(const QString& path, const db::table_def& table, const QList<QVariantList>& rows,
                    const write_options& options = {});

}  // namespace qaltin::dbf
