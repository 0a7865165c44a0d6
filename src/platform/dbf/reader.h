#pragma once
// Reads a DBF table record by record, straight from the mapped file: record i is found in
// constant time from the header, so a caller can read a large table point by point.
//
// Values come back as the catalogue types read them (field_rules.h from_stored): C and M as
// QString (right-trimmed C), N/F as double (decimals) or qlonglong, I as qlonglong, B and Y
// as double, L as bool, D as QDate, T as QDateTime, G and binary C/M as QByteArray. A blank
// date is a null QVariant; a nullable field holding null is a null QVariant.

#include "platform/dbf/layout.h"
#include "platform/dbf/mapped_file.h"
#include "platform/dbf/memo.h"
#include "platform/result.h"

#include <QByteArrayView>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <memory>

namespace qaltin::dbf {

struct read_options {
    int code_page = 0;              // the code page of the texts; 0: by the file's mark
    int unmarked_code_page = 1250;  // the code page of files that record no mark
};

struct record {
    bool deleted = false;
    QVariantList values;  // one a visible field, in file order
};

class reader {
public:
    static result<std::unique_ptr<reader>> open(const QString& path, const read_options& options = {});
    ~reader();

    const QString& path() const { return path_; }
    const dbf::layout& layout() const { return layout_; }
    const QList<field>& fields() const { return layout_.fields; }
    int code_page() const { return code_page_; }
    quint32 record_count() const { return layout_.record_count; }
    QString memo_path() const;
    // The table file's bytes when it was small enough to be read whole at opening, empty when
    // it is mapped (see mapped_file): shared, for a caller that keeps what it read from.
    const QByteArray& bytes_read_whole() const { return file_->bytes_read_whole(); }

    // Records are numbered from 0 here; error texts number them from 1, as the user sees them.
    bool deleted(quint32 index) const;
    result<QVariant> value(quint32 index, int field) const;
    result<record> read(quint32 index) const;
    // The bytes of a record (the deleted flag first); for point reads of fixed-width tiles.
    // Without a memory mapping the view holds only until the next read.
    QByteArrayView raw(quint32 index) const;
    // The bytes of one field of a record, not decoded.
    QByteArrayView raw(quint32 index, int field) const;
    // The bytes of a memo field's memo, not decoded.
    result<QByteArray> memo_bytes(quint32 index, int field) const;

private:
    reader() = default;
    QString value_error(quint32 index, int field, const QString& what) const;
    // The value of a field's bytes into `out`; the error text, empty when it was read.
    QString decode(quint32 index, int field, QByteArrayView bytes, bool null_flag, QVariant& out) const;
    result<QByteArray> memo_of(quint32 index, int field, QByteArrayView pointer) const;

    QString path_;
    dbf::layout layout_;
    int code_page_ = 1250;
    const std::array<char16_t, 256>* text_table_ = nullptr;  // single-byte pages
    std::unique_ptr<mapped_file> file_;
    std::unique_ptr<memo_reader> memo_;
};

}  // namespace qaltin::dbf
