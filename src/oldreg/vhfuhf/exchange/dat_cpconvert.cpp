/*
 * Replaces the chosen exchange files of a directory with copies in another code page.
 * dat_cpconvert() checks both code pages before it touches a file, then walks the kinds table and
 * hands each chosen file that it finds and can open to convert_file(). That one reads, converts
 * and writes block by block into a .part file and renames it last. A file that is missing or fails
 * is told to the user and passed over, and the rest still run.
 */
#include "oldreg/vhfuhf/exchange/dat_cpconvert.h"

#include "oldreg/free_tables.h"

#include "platform/dbf/files.h"
#include "platform/file_sync.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace qaltin::oldreg {

namespace {

// Ties a file to its choice: `chosen` points to a bool member of the request, so one loop can test
// each row with request.*k.chosen.
struct dat_kind {
    bool dat_cpconvert_request::*chosen;
    const char* name;
    const char* upper;
    const char* progress;
};

const dat_kind kinds[] = {
    {&dat_cpconvert_request::upa, "upa.dat", "UPA.DAT", "Partner adatok konvertálása ..."},
    {&dat_cpconvert_request::uen, "uen.dat", "UEN.DAT", "Engedély adatok konvertálása ..."},
    {&dat_cpconvert_request::ual, "ual.dat", "UAL.DAT", "Állomás adatok konvertálása ..."},
};

// A block may end anywhere in a line. That works because a single-byte code page has no character
// that spans two bytes.
constexpr qsizetype block_size = 1024;

// The converted copy beside the original, then the original's name for it; the error names
// the file, and the original stands as it was.
outcome convert_file(const QString& path, int from, int to)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return outcome::failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), platform::file_error_text(in)));
    const QString part = path + QStringLiteral(".part");
    QFile out(part);
    // The caller works out the reason before the copy is closed and removed here, so the text
    // still describes the step that failed.
    auto failed = [&](const QString& why) {
        out.close();
        QFile::remove(part);
        return outcome::failure(QStringLiteral("A(z) %1 nem konvertálható, változatlan maradt: %2")
                                    .arg(QDir::toNativeSeparators(path), why));
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failed(platform::file_error_text(out));
    while (!in.atEnd()) {
        const QByteArray block = in.read(block_size);
        // An empty block can also mean a read error, so the error is asked for first; otherwise a
        // shortened copy could take the original's name.
        if (in.error() != QFileDevice::NoError)
            return failed(platform::file_error_text(in));
        const QByteArray converted = convert_code_page(block, from, to);
        platform::file_change_point();
        if (out.write(converted) != converted.size())
            return failed(platform::file_error_text(out));
    }
    in.close();
    // The copy's data goes to the disk before the rename, so that the original's name does not
    // pass to content still on its way there.
    if (const outcome o = platform::sync_file(out); !o)
        return failed(o.error());
    out.close();
    platform::file_change_point();
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
        return failed(QStringLiteral("a kész másolat nem kaphatta meg a nevét"));
    return platform::sync_directory_of(path);
}

}  // namespace

QByteArray convert_code_page(QByteArrayView bytes, int from, int to)
{
    return text::encode(text::decode(bytes.toByteArray(), from), to);
}

QStringList dat_cpconvert(const dat_cpconvert_request& request)
{
    QStringList done;
    const QString dir = set_dir(request.dir);
    for (int cp : {request.current, request.wanted}) {
        if (!text::code_page_supported(cp)) {
            ui::message(QStringLiteral("A(z) %1 kódlapot a program nem ismeri: az állományok nem változtak.").arg(cp),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return done;
        }
    }
    for (const dat_kind& k : kinds) {
        if (!(request.*k.chosen))
            continue;
        const QString path = dbf::find_file_nocase(dir, QString::fromLatin1(k.name));
        if (path.isEmpty()) {
            ui::bell();
            ui::status(QStringLiteral("Adott könyvtárban nincs %1 file!").arg(QLatin1String(k.upper)), 2000);
            continue;
        }
        ui::status(QString::fromUtf8(k.progress), 0);
        if (!QFile(path).open(QIODevice::ReadOnly)) {
            ui::bell();
            ui::status(QStringLiteral("Nem tudtam megnyitni %1 állományt!").arg(QLatin1String(k.upper)), 2000);
            continue;
        }
        if (const outcome o = convert_file(path, request.current, request.wanted); !o) {
            ui::message(o.error(), ui::msg_warning, QStringLiteral("Figyelem"));
            continue;
        }
        done.append(path);
    }
    ui::clear_status();
    ui::bell();
    ui::message(QStringLiteral("Kovertálás befejezve."), ui::mb_ok, QStringLiteral("Vége"));
    return done;
}

}  // namespace qaltin::oldreg
