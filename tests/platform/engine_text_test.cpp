#include "platform/db/engine_text.h"

#include <gtest/gtest.h>

using namespace qaltin::db;

// The engine's common causes are said in Hungarian first, its own words kept after them.
TEST(EngineText, CommonCausesAreSaidInHungarianWithTheOriginalKept)
{
    struct c {
        const char* original;
        const char* hungarian;
    };
    const c cases[] = {
        {"database is locked Unable to fetch row", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
        {"database or disk is full", "A lemez vagy az adatbázis megtelt, az adat nem írható ki."},
        {"string or blob too big", "Az érték túl nagy, az adatbázis nem tárolhatja."},
        {"attempt to write a readonly database", "Az adatbázis csak olvasható, nem írható."},
        {"file is not a database", "A fájl nem adatbázis, vagy sérült."},
    };
    for (const c& x : cases) {
        const QString original = QString::fromUtf8(x.original);
        EXPECT_EQ(engine_text(original), QString::fromUtf8(x.hungarian) + " (" + original + ")");
        EXPECT_EQ(with_engine_cause("A(z) site tábla nem írható: " + original),
                  QString::fromUtf8(x.hungarian) + "\r\nA(z) site tábla nem írható: " + original);
    }
    EXPECT_EQ(engine_text("no such column: x"), "Adatbázis hiba: no such column: x");
    EXPECT_EQ(with_engine_cause("A(z) site tábla nem írható: no such column: x"), "A(z) site tábla nem írható: no such column: x");
    EXPECT_TRUE(engine_text(QString()).isEmpty());
}

// Every box passes through the rule: a file's or a device's fault that is no database's keeps
// the program's own words, and is never called a database's.
TEST(EngineText, AFaultOfAFileThatIsNoDatabaseIsLeftAsSaid)
{
    const char* messages[] = {
        "Sikertelen volt a kml file létrehozása!\r\n/mnt/x/a.kml\r\nRead-only file system",
        "A(z) mikroall tábla sorát nem tudtam módosítani: Device or resource busy",
        "A DBF állomány zárolt (locked by another user)",
        "File too big for the floppy",
    };
    for (const char* m : messages)
        EXPECT_EQ(with_engine_cause(QString::fromUtf8(m)), QString::fromUtf8(m)) << m;
}

// A box's text keeps its own first line first: the cause stands on the line before the
// engine's words, and once, however often the text passes through.
TEST(EngineText, TheCauseStandsBeforeTheLineOfTheEngineWordsOnce)
{
    const char* locked = "Az adatbázist egy másik program használja (zárolja); később próbálja újra.";
    const struct {
        const char* message;
        QString said;
    } cases[] = {
        {"Nem készült fájl!\r\nA(z) site tábla nem olvasható: Adatbázis-hiba: database is locked",
         QString::fromUtf8("Nem készült fájl!\r\n") + QString::fromUtf8(locked) + "\r\nA(z) site tábla nem olvasható: Adatbázis-hiba: database is locked"},
        {"Nem készült fájl!\nelső\r\ndatabase is locked",
         QString::fromUtf8("Nem készült fájl!\nelső\r\n") + QString::fromUtf8(locked) + "\r\ndatabase is locked"},
        // Said already, as the import says it: nothing is added.
        {"A(z) x.xml állomány adatai nem kerültek az adatbázisba:\r\nAz adatbázist egy másik program használja (zárolja); később "
         "próbálja újra. (database is locked)",
         QString::fromUtf8("A(z) x.xml állomány adatai nem kerültek az adatbázisba:\r\n") + QString::fromUtf8(locked) + " (database is locked)"},
        {"Nincs mit menteni.", QString::fromUtf8("Nincs mit menteni.")},
    };
    for (const auto& c : cases) {
        const QString once = with_engine_cause(QString::fromUtf8(c.message));
        EXPECT_EQ(once, c.said) << c.message;
        EXPECT_EQ(with_engine_cause(once), once) << c.message;
    }
}
