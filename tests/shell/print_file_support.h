#pragma once
// The bytes of a plot file and a file as printer port, for the tests of sending plot files.

#include "shell/print_file.h"

#include <QByteArray>
#include <QString>

namespace qaltin::shell {

inline QByteArray bytes(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 7 + 3);  // every byte value, line ends and NULs included
    return b;
}

inline printer_port file_port(const QString& path)
{
    printer_port p;
    p.type = printer_port::kind::file;
    p.target = path;
    return p;
}

}  // namespace qaltin::shell
