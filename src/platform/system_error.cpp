#include "platform/system_error.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace qaltin::platform {

bool disk_full_error(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

QString system_error_text(int error)
{
    if (error == 0)
        return QStringLiteral("A rendszer nem adta meg a hiba okát.");
    const char* sentence = nullptr;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        sentence = "A lemez megtelt, az adat nem írható ki.";
        break;
    case EFBIG:
        sentence = "A fájl elérte a legnagyobb megengedett méretét, az adat nem írható ki.";
        break;
    case EACCES:
    case EPERM:
        sentence = "Nincs jogosultság a fájl vagy a könyvtár írásához, olvasásához.";
        break;
    case EROFS:
        sentence = "A lemez csak olvasható, nem írható.";
        break;
    case ENOENT:
        sentence = "A fájl vagy a könyvtár nem létezik.";
        break;
    case EISDIR:
        sentence = "A megadott név egy könyvtáré, nem fájlé.";
        break;
    case ENOTDIR:
        sentence = "Az útvonal egyik tagja nem könyvtár.";
        break;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        sentence = "A fájlt egy másik program használja (zárolja); később próbálja újra.";
        break;
    case EIO:
        sentence = "A lemez írása vagy olvasása nem sikerült (lemezhiba).";
        break;
    case EMFILE:
    case ENFILE:
        sentence = "Túl sok fájl van nyitva, újabb nem nyitható meg.";
        break;
    case ENAMETOOLONG:
        sentence = "A fájl neve vagy útvonala túl hosszú.";
        break;
    default:
        break;
    }
    if (sentence == nullptr)
        return QStringLiteral("Rendszerhiba (%1. kód): %2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    return QString::fromUtf8(sentence);
}

QString file_error_text(const QFileDevice& file)
{
    const int error = errno;
    if (!file.fileName().isEmpty() && QFileInfo(file.fileName()).isDir())
        return system_error_text(EISDIR);
    // A write cut short (a full disk, a file at its size limit) leaves no error on the file,
    // only the system's code of the call that failed; without a code the file's own words
    // would be English, so the sentence of no reason stands in their place.
    return system_error_text(error);
}

}  // namespace qaltin::platform
