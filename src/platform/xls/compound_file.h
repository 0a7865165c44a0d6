#pragma once
// The OLE2 compound file that carries a workbook: 512-byte sectors, one FAT (with DIFAT
// sectors when the FAT outgrows the header), a directory of the root storage and one
// stream. A stream under 4096 bytes would belong in the mini stream; the stream is padded
// with zero bytes to 4096 instead, which readers take as trailing space after the last
// record.

#include <QByteArray>
#include <QString>

namespace qaltin::xls {

// The whole file holding stream under the name stream_name (at most 31 characters).
QByteArray compound_file(const QString& stream_name, QByteArray stream);

}  // namespace qaltin::xls
