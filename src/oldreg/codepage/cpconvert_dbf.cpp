/*
 * Reads and changes the code page mark in a DBF header, refusing with a message where it can. Both
 * functions trim the path, pass silently over a missing file, and then refuse a table that the
 * workspace holds open. Only the mark is set here; this code converts no text in the records.
 */
#include "oldreg/codepage/cpconvert_dbf.h"

#include "oldreg/work_areas.h"

#include "platform/dbf/code_page.h"
#include "platform/message.h"

#include <QFileInfo>

namespace qaltin::oldreg {

namespace {

void not_opened(const QString& why = QString())
{
    QString text = QStringLiteral("Nem tudtam megnyitni a kért file-t!!!");
    if (!why.isEmpty())
        text += QStringLiteral("\r\n") + why;
    ui::message(text, ui::msg_warning, QStringLiteral("Figyelem!"));
}

// Asks by path, so a table counts as held under whatever alias it is open.
bool held_open(const QString& path)
{
    return workspace::instance().image_of(path) != nullptr;
}

}  // namespace

int recorded_code_page(const QString& path_text)
{
    const QString path = path_text.trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    if (held_open(path)) {
        not_opened(QStringLiteral("A táblát a program egy ablaka használja."));
        return 0;
    }
    const result<dbf::code_page_mark> mark = dbf::read_code_page_mark(path);
    if (!mark) {
        not_opened(mark.error());
        return 0;
    }
    return mark->code_page;
}

bool record_code_page(const QString& path_text, int code_page, const shell::dolgozo& worker)
{
    const QString path = path_text.trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    // Asked before the file is looked at further, so a user without the right learns nothing about
    // its state.
    if (!shell::check_modify_right(worker))
        return false;
    if (held_open(path)) {
        not_opened(QStringLiteral("A táblát a program egy ablaka használja, a kódlapja nem változott."));
        return false;
    }
    // Code page 0 skips this test and goes straight to the header; any other number needs a DBF
    // mark of its own.
    if (code_page != 0 && !dbf::mark_for_code_page(code_page)) {
        ui::message(QStringLiteral("A(z) %1 kódlap nem jelölhető DBF táblában: a tábla kódlapja nem változott.").arg(code_page),
                    ui::msg_warning, QStringLiteral("Figyelem!"));
        return false;
    }
    if (const outcome o = dbf::set_code_page_mark(path, code_page); !o) {
        not_opened(o.error() + QStringLiteral("\r\nA tábla kódlapja nem változott."));
        return false;
    }
    ui::status(QStringLiteral("Konvertáló program lefutott"), 2000, true);
    return true;
}

}  // namespace qaltin::oldreg
