#pragma once
// The code-page mark of a DBF header (byte 29, the language driver id): which code page a
// table's texts are written in, and the tool that records another mark without touching the
// data.

#include "platform/result.h"

#include <QString>

#include <optional>

namespace qaltin::dbf {

// The code page a mark stands for; 0 for no mark (0x00) and for marks the program does not know.
int code_page_for_mark(quint8 mark);
// The mark written for a code page (the Visual FoxPro marks); nullopt when the page has none
// (ISO-8859-2, for one, has no mark: such files are read with the caller naming the page).
std::optional<quint8> mark_for_code_page(int code_page);

struct code_page_mark {
    quint8 mark = 0;
    int code_page = 0;  // 0 when the file records no mark or one the program does not know
};

// Reads the mark of a DBF file's header, checking that the file is a DBF table.
result<code_page_mark> read_code_page_mark(const QString& path);
// Records the mark of code_page (0: no mark) in the header of a DBF file; the records are not
// touched. Refuses a code page that has no mark and a file that is not a DBF table.
outcome set_code_page_mark(const QString& path, int code_page);

}  // namespace qaltin::dbf
