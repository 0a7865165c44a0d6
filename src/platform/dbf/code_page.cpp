#include "platform/dbf/code_page.h"

#include "platform/dbf/layout.h"
#include "platform/system_error.h"

#include <QFile>

namespace qaltin::dbf {

namespace {

struct mark_entry {
    quint8 mark;
    int code_page;
};

// The language-driver ids of the FoxPro and dBase headers. The first entry of a code page
// is the mark the program writes for it (the FoxPro marks).
constexpr mark_entry marks[] = {
    {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x64, 852},   {0x65, 866},   {0x66, 865},
    {0x67, 861},   {0x68, 895},   {0x69, 620},   {0x6A, 737},   {0x6B, 857},   {0x78, 950},   {0x79, 949},
    {0x7A, 936},   {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},  {0x96, 10007}, {0x97, 10029},
    {0x98, 10006}, {0xC8, 1250},  {0xC9, 1251},  {0xCA, 1254},  {0xCB, 1253},
    // dBase language drivers that name a country as well as a code page.
    {0x08, 865},   {0x09, 437},   {0x0A, 850},   {0x0B, 437},   {0x0D, 437},   {0x0E, 850},   {0x0F, 437},
    {0x10, 850},   {0x11, 437},   {0x12, 850},   {0x13, 932},   {0x14, 850},   {0x15, 437},   {0x16, 850},
    {0x17, 865},   {0x18, 437},   {0x19, 437},   {0x1A, 850},   {0x1B, 437},   {0x1C, 863},   {0x1D, 850},
    {0x1F, 852},   {0x22, 852},   {0x23, 852},   {0x24, 860},   {0x25, 850},   {0x26, 866},   {0x37, 850},
    {0x40, 852},   {0x4D, 936},   {0x4E, 949},   {0x4F, 950},   {0x50, 874},   {0x57, 1252},  {0x58, 1252},
    {0x59, 1252},
};

constexpr int mark_offset = 29;

}  // namespace

int code_page_for_mark(quint8 mark)
{
    for (const auto& e : marks)
        if (e.mark == mark)
            return e.code_page;
    return 0;
}

std::optional<quint8> mark_for_code_page(int code_page)
{
    for (const auto& e : marks)
        if (e.code_page == code_page)
            return e.mark;
    return std::nullopt;
}

result<code_page_mark> read_code_page_mark(const QString& path)
{
    using R = result<code_page_mark>;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return R::failure(QStringLiteral("A(z) „%1” DBF állomány nem nyitható meg: %2").arg(path, platform::file_error_text(f)));
    // The whole header is checked, so that a file that merely starts like a table is refused.
    const QByteArray head = f.read(65535);
    auto l = parse_header(head, f.size(), path);
    if (!l)
        return R::failure(l.error());
    return code_page_mark{l->code_page_mark, code_page_for_mark(l->code_page_mark)};
}

outcome set_code_page_mark(const QString& path, int code_page)
{
    std::optional<quint8> mark = code_page == 0 ? std::optional<quint8>(0) : mark_for_code_page(code_page);
    if (!mark)
        return outcome::failure(QStringLiteral("A(z) %1 kódlapnak nincs DBF kódlapjele.").arg(code_page));
    auto current = read_code_page_mark(path);
    if (!current)
        return outcome::failure(current.error());
    if (current->mark == *mark)
        return {};
    // One byte of the header changes; a single-byte write cannot be left half done, and the
    // records are not touched.
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return outcome::failure(QStringLiteral("A(z) „%1” DBF állomány nem írható: %2").arg(path, platform::file_error_text(f)));
    const char byte = char(*mark);
    if (!f.seek(mark_offset) || f.write(&byte, 1) != 1 || !f.flush())
        return outcome::failure(QStringLiteral("A(z) „%1” DBF állomány nem írható: %2").arg(path, platform::file_error_text(f)));
    return {};
}

}  // namespace qaltin::dbf
