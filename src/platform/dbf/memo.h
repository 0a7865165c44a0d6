#pragma once
// Memo files beside a DBF table: FPT (FoxPro, Visual FoxPro; block size in the header,
// each memo a typed, length-prefixed block run) and DBT (dBase III: 512-byte blocks, a memo
// ends at 0x1A; dBase IV: length-prefixed blocks).

#include "platform/dbf/mapped_file.h"
#include "platform/result.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace qaltin::dbf {

enum class memo_kind { fpt, dbt3, dbt4 };

class memo_reader {
public:
    static result<std::unique_ptr<memo_reader>> open(const QString& path, memo_kind kind);
    const QString& path() const { return path_; }
    // The bytes of the memo starting at block; block 0 is an empty memo. The error text says
    // what is wrong with the pointer or the block, without naming the file.
    result<QByteArray> read(quint32 block) const;

private:
    memo_reader() = default;
    QString path_;
    memo_kind kind_ = memo_kind::fpt;
    quint32 block_size_ = 512;
    std::unique_ptr<mapped_file> file_;
};

// Writes a new memo file into a save file; nothing replaces the old file until commit().
class memo_writer {
public:
    memo_writer(const QString& path, memo_kind kind, quint16 block_size = 64);
    bool open();
    // Appends a memo and answers its first block (0 for an empty memo), or an error text.
    result<quint32> append(const QByteArray& data, bool text = true);
    // Writes the header and finishes the temporary file; the rename is commit().
    bool finish();
    bool commit();
    // The last failure of the file in Hungarian, asked right after the call that failed.
    QString error() const;

private:
    memo_kind kind_;
    quint32 block_size_;
    quint32 next_block_ = 0;
    QSaveFile file_;
};

}  // namespace qaltin::dbf
