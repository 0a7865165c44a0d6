// The system's failures in Hungarian from their codes: each common cause its own sentence
// without the system's English words, a code of no common cause said with its number, a lost
// code said as such, and never the bare "Unknown error".

#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

using namespace qaltin::platform;

TEST(system_error, each_code_is_told_in_hungarian)
{
    const struct {
        int code;
        const char* begins;
    } cases[] = {
        {ENOSPC, "A lemez megtelt, az adat nem írható ki."},
        {EDQUOT, "A lemez megtelt, az adat nem írható ki."},
        {EFBIG, "A fájl elérte a legnagyobb megengedett méretét"},
        {EACCES, "Nincs jogosultság"},
        {EPERM, "Nincs jogosultság"},
        {EROFS, "A lemez csak olvasható"},
        {ENOENT, "A fájl vagy a könyvtár nem létezik."},
        {EBUSY, "A fájlt egy másik program használja (zárolja)"},
        {EIO, "A lemez írása vagy olvasása nem sikerült (lemezhiba)."},
        {EMFILE, "Túl sok fájl van nyitva"},
        {ENAMETOOLONG, "A fájl neve vagy útvonala túl hosszú."},
        {EXDEV, "Rendszerhiba (18. kód): "},
        {0, "A rendszer nem adta meg a hiba okát."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString text = system_error_text(c.code);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.begins))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("Unknown error"))) << text.toStdString();
        // The system's English words only where no sentence of its own says the cause.
        EXPECT_EQ(text.contains(QString::fromLocal8Bit(std::strerror(c.code))), c.code == EXDEV) << text.toStdString();
    }
    EXPECT_TRUE(disk_full_error(ENOSPC) && disk_full_error(EDQUOT));
    EXPECT_FALSE(disk_full_error(EFBIG) || disk_full_error(EACCES) || disk_full_error(0));
}
