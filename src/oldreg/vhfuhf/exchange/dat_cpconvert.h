#pragma once
// The code-page tool of the exchange files: upa.dat, uen.dat and ual.dat of a directory
// converted in place from one code page to another with the full code-page tables, in blocks
// of 1024 bytes. Each converted copy is written beside its original and takes the original's
// name only when it is whole; a failure keeps the original and names the file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qaltin::oldreg {

struct dat_cpconvert_request {
    QString dir;
    bool upa = true, uen = true, ual = true;
    int current = 1250;
    int wanted = 852;
};

// Every byte from one single-byte code page to the other; a character the new page lacks
// becomes "?".
QByteArray convert_code_page(QByteArrayView bytes, int from, int to);

// Converts the chosen files and ends with the closing message; answers the files converted.
QStringList dat_cpconvert(const dat_cpconvert_request& request);

}  // namespace qaltin::oldreg
