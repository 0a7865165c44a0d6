#include "platform/xls/compound_file.h"

#include "platform/xls/bytes.h"

#include <QtGlobal>

namespace qaltin::xls {

namespace {

constexpr int sector_size = 512;
constexpr int ids_per_sector = sector_size / 4;
constexpr int header_difat_entries = 109;
constexpr int directory_entry_size = 128;
constexpr int mini_stream_cutoff = 4096;

constexpr quint32 difat_sector = 0xFFFFFFFC;
constexpr quint32 fat_sector = 0xFFFFFFFD;
constexpr quint32 end_of_chain = 0xFFFFFFFE;
constexpr quint32 free_sector = 0xFFFFFFFF;
constexpr quint32 no_stream = 0xFFFFFFFF;

int sectors_for(qint64 bytes)
{
    return int((bytes + sector_size - 1) / sector_size);
}

enum class entry_type : quint8 { unused = 0, stream = 2, root = 5 };

void put_directory_entry(byte_writer& out, const QString& name, entry_type type, quint32 child,
                         quint32 start, quint32 size)
{
    const int begin = out.size();
    if (type != entry_type::unused) {
        for (QChar c : name)
            out.u16(c.unicode());
        out.u16(0);
    }
    out.zeros(64 - (out.size() - begin));
    out.u16(type == entry_type::unused ? 0 : quint16((name.size() + 1) * 2));
    out.u8(quint8(type));
    out.u8(type == entry_type::unused ? 0 : 1);  // black: a one-entry tree is trivially balanced
    out.u32(no_stream);                           // left sibling
    out.u32(no_stream);                           // right sibling
    out.u32(child);
    out.zeros(16 + 4 + 8 + 8);  // class id, state bits, creation and modification times
    out.u32(type == entry_type::unused ? 0 : start);
    out.u32(size);
    out.u32(0);  // high half of the size, always zero in 512-byte sector files
    Q_ASSERT(out.size() - begin == directory_entry_size);
}

}  // namespace

QByteArray compound_file(const QString& stream_name, QByteArray stream)
{
    Q_ASSERT(stream_name.size() <= 31);
    if (stream.size() < mini_stream_cutoff)
        stream.append(QByteArray(mini_stream_cutoff - stream.size(), '\0'));

    // Sectors in file order: the stream, one directory sector, the FAT, the DIFAT. The FAT
    // describes itself too, so its size is found by iterating to a fixed point.
    const int stream_sectors = sectors_for(stream.size());
    const int directory = stream_sectors;
    int fat_count = 1;
    int difat_count = 0;
    for (;;) {
        const int total = stream_sectors + 1 + fat_count + difat_count;
        const int need_fat = (total + ids_per_sector - 1) / ids_per_sector;
        const int need_difat = need_fat > header_difat_entries
                                   ? (need_fat - header_difat_entries + ids_per_sector - 2) / (ids_per_sector - 1)
                                   : 0;
        if (need_fat == fat_count && need_difat == difat_count)
            break;
        fat_count = need_fat;
        difat_count = need_difat;
    }
    const int first_fat = directory + 1;
    const int first_difat = first_fat + fat_count;

    byte_writer out;
    out.reserve(sector_size * (1 + stream_sectors + 1 + fat_count + difat_count));

    // Header.
    out.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    out.zeros(16);         // class id
    out.u16(0x003E);       // minor version
    out.u16(0x0003);       // major version: 512-byte sectors
    out.u16(0xFFFE);       // little-endian
    out.u16(9);            // sector size 2^9
    out.u16(6);            // mini sector size 2^6
    out.zeros(6);
    out.u32(0);            // directory sectors: not counted in version 3
    out.u32(quint32(fat_count));
    out.u32(quint32(directory));
    out.u32(0);            // transaction signature
    out.u32(mini_stream_cutoff);
    out.u32(end_of_chain); // no mini FAT
    out.u32(0);
    out.u32(difat_count ? quint32(first_difat) : end_of_chain);
    out.u32(quint32(difat_count));
    for (int i = 0; i < header_difat_entries; ++i)
        out.u32(i < fat_count ? quint32(first_fat + i) : free_sector);

    // The stream, padded to whole sectors.
    out.raw(stream);
    out.zeros(stream_sectors * sector_size - int(stream.size()));

    // Directory: the root storage with the stream as its only child, then unused entries.
    put_directory_entry(out, QStringLiteral("Root Entry"), entry_type::root, 1, end_of_chain, 0);
    put_directory_entry(out, stream_name, entry_type::stream, no_stream, 0, quint32(stream.size()));
    for (int i = 2; i < sector_size / directory_entry_size; ++i) {
        const int begin = out.size();
        out.zeros(68);
        out.u32(no_stream);
        out.u32(no_stream);
        out.u32(no_stream);
        out.zeros(directory_entry_size - (out.size() - begin));
    }

    // FAT.
    for (int i = 0; i < stream_sectors; ++i)
        out.u32(i + 1 < stream_sectors ? quint32(i + 1) : end_of_chain);
    out.u32(end_of_chain);  // the directory
    for (int i = 0; i < fat_count; ++i)
        out.u32(fat_sector);
    for (int i = 0; i < difat_count; ++i)
        out.u32(difat_sector);
    const int used = stream_sectors + 1 + fat_count + difat_count;
    for (int i = used; i < fat_count * ids_per_sector; ++i)
        out.u32(free_sector);

    // DIFAT: the FAT sectors the header has no room for, 127 a sector plus the next link.
    for (int d = 0; d < difat_count; ++d) {
        for (int i = 0; i < ids_per_sector - 1; ++i) {
            const int fat = header_difat_entries + d * (ids_per_sector - 1) + i;
            out.u32(fat < fat_count ? quint32(first_fat + fat) : free_sector);
        }
        out.u32(d + 1 < difat_count ? quint32(first_difat + d + 1) : end_of_chain);
    }
    return out.take();
}

}  // namespace qaltin::xls
