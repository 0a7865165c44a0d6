#include "platform/db/engine_text.h"

#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::db;

namespace {

// A word of the engine's or its driver's English in a text meant for a box.
bool has_english(const QString& text)
{
    static const QRegularExpression words(
        QStringLiteral(R"(\b(database|locked|unable|readonly|disk i/o|malformed|constraint|failed|no such|column|table|)"
                       R"(memory|attempt|statement|fetch|error|denied)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return words.match(text).hasMatch();
}

}  // namespace

// The engine's messages are told in Hungarian in their place, the names they give kept; its
// English words (and the driver's after them) are nowhere in the text.
TEST(EngineText, TheEnginesMessagesAreToldInHungarianInTheirPlace)
{
    struct c {
        const char* original;
        const char* hungarian;
    };
    const c cases[] = {
        {"database is locked Unable to fetch row", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
        {"database table is locked: site", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
        {"database or disk is full Unable to execute statement", "A lemez vagy az adatbázis megtelt, az adat nem írható ki."},
        {"string or blob too big", "Az érték túl nagy, az adatbázis nem tárolhatja."},
        {"attempt to write a readonly database Unable to commit transaction", "Az adatbázis csak olvasható, nem írható."},
        {"file is not a database", "A fájl nem adatbázis, vagy sérült."},
        {"database disk image is malformed Unable to fetch row", "Az adatbázis fájl sérült."},
        {"malformed database schema (site_idx) Unable to execute statement", "Az adatbázis fájl sérült."},
        {"disk I/O error Unable to execute statement", "Lemezhiba: az adatbázis fájlja nem olvasható vagy nem írható."},
        {"UNIQUE constraint failed: partner.partnerkod, partner.nev Unable to execute statement",
         "Ilyen kulcsú sor már van az adatbázisban, az adat nem írható."},
        {"NOT NULL constraint failed: site.siteid Unable to execute statement", "Egy kötelező mező üres, az adat nem írható (site.siteid)."},
        {"FOREIGN KEY constraint failed Unable to execute statement", "Az adat egy nem létező sorra hivatkozik, ezért nem írható."},
        {"CHECK constraint failed: ar_pozitiv", "Az adat megsérti az adatbázis egy szabályát, ezért nem írható."},
        {"no such table: halozat Unable to execute statement", "Az adatbázisból hiányzik a(z) halozat tábla."},
        {"no such column: h.nev Unable to execute statement", "Az adatbázis táblájából hiányzik a(z) h.nev mező."},
        {"table site has no column named eovx Unable to execute statement", "Az adatbázis táblájából hiányzik a(z) eovx mező."},
        {"unable to open database file Error opening database", "Az adatbázis fájl nem nyitható meg."},
        {"out of memory", "Nincs elég memória az adatbázis műveletéhez."},
        {"disk is full", "A lemez megtelt, az adat nem írható ki."},
        {"No space left on device", "A lemez megtelt, az adat nem írható ki."},
        {"database schema is locked: main", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
        {"access permission denied", "Nincs jogosultság az adatbázis eléréséhez."},
        {"Parameter count mismatch", "Az adatbázis nem hajtotta végre a kért műveletet."},
        {"Unable to execute multiple statements at a time", "Az adatbázis nem hajtotta végre a kért műveletet."},
        {"Unable to fetch row", "Az adatbázis nem hajtotta végre a kért műveletet."},
    };
    for (const c& x : cases) {
        const QString original = QString::fromUtf8(x.original);
        const QString hungarian = QString::fromUtf8(x.hungarian);
        EXPECT_EQ(engine_text(original), hungarian) << x.original;
        EXPECT_EQ(engine_cause(original), hungarian) << x.original;
        const QString said = with_engine_cause("A(z) site tábla nem írható: " + original + "\r\nA mentés nem történt meg.");
        EXPECT_EQ(said, "A(z) site tábla nem írható: " + hungarian + "\r\nA mentés nem történt meg.") << x.original;
        EXPECT_FALSE(has_english(said)) << said.toStdString();
    }
    // Words of no known cause: the import's box gets a Hungarian sentence, the words the log.
    EXPECT_EQ(engine_text(QStringLiteral("near \"FROM\": syntax error")), QStringLiteral("Az adatbázis nem hajtotta végre a kért műveletet."));
    EXPECT_TRUE(engine_text(QString()).isEmpty());
    EXPECT_TRUE(engine_cause(QStringLiteral("Nincs mit menteni.")).isEmpty());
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
        "A(z) oszlop.dbf állomány nem olvasható: a column of its own",
    };
    for (const char* m : messages)
        EXPECT_EQ(with_engine_cause(QString::fromUtf8(m)), QString::fromUtf8(m)) << m;
}

// A box's text keeps the program's own words where they stand; the engine's are told in
// Hungarian once, however often the text passes through.
TEST(EngineText, TheProgramsWordsStandAndTheCauseIsToldOnce)
{
    const char* locked = "Az adatbázist egy másik program használja (zárolja); később próbálja újra.";
    const struct {
        const char* message;
        QString said;
    } cases[] = {
        {"Nem készült fájl!\r\nA(z) site tábla nem olvasható: Adatbázis-hiba: database is locked",
         QString::fromUtf8("Nem készült fájl!\r\nA(z) site tábla nem olvasható: Adatbázis-hiba: ") + QString::fromUtf8(locked)},
        {"Nem készült fájl!\nelső\r\ndatabase is locked", QString::fromUtf8("Nem készült fájl!\nelső\r\n") + QString::fromUtf8(locked)},
        // Said already, the engine's words in brackets after it: they go, the sentence stays once.
        {"A(z) x.xml állomány adatai nem kerültek az adatbázisba:\r\nAz adatbázist egy másik program használja (zárolja); később "
         "próbálja újra. (database is locked)",
         QString::fromUtf8("A(z) x.xml állomány adatai nem kerültek az adatbázisba:\r\n") + QString::fromUtf8(locked)},
        // A message of the program's own schema (a trigger's), passed on by the driver: the
        // driver's words go.
        {"A(z) site tábla nem írható: a lemez megtelt Unable to execute statement",
         QString::fromUtf8("A(z) site tábla nem írható: a lemez megtelt")},
        {"Adatbázis-hiba: Unable to fetch row", QString::fromUtf8("Adatbázis-hiba: Az adatbázis nem hajtotta végre a kért műveletet.")},
        // Two of the engine's messages in one text: each in its place.
        {"Első: database is locked\r\nMásodik: disk I/O error Unable to fetch row",
         QString::fromUtf8("Első: ") + QString::fromUtf8(locked)
             + QString::fromUtf8("\r\nMásodik: Lemezhiba: az adatbázis fájlja nem olvasható vagy nem írható.")},
        {"Nincs mit menteni.", QString::fromUtf8("Nincs mit menteni.")},
    };
    for (const auto& c : cases) {
        const QString once = with_engine_cause(QString::fromUtf8(c.message));
        EXPECT_EQ(once, c.said) << c.message;
        EXPECT_EQ(with_engine_cause(once), once) << c.message;
    }
}

// Statements that really fail: the box shows the engine's fault in Hungarian, with the
// program's words before it, and no English word of the engine or its driver.
TEST(EngineText, AFailedStatementsBoxIsInHungarianAlone)
{
    qaltin::testing::temp_dir dir;
    auto db = database::open(QDir(dir.path()).filePath(QStringLiteral("t.db")));
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE partner (kod TEXT NOT NULL UNIQUE, ar INTEGER CHECK (ar >= 0))")));
    ASSERT_TRUE(db->exec(QStringLiteral("INSERT INTO partner VALUES ('1', 1)")));
    const struct {
        const char* statement;
        const char* hungarian;
    } cases[] = {
        {"INSERT INTO partner VALUES ('1', 2)", "Ilyen kulcsú sor már van az adatbázisban, az adat nem írható."},
        {"INSERT INTO partner VALUES (NULL, 2)", "Egy kötelező mező üres, az adat nem írható (partner.kod)."},
        {"INSERT INTO partner VALUES ('2', -1)", "Az adat megsérti az adatbázis egy szabályát, ezért nem írható."},
        {"SELECT * FROM halozat", "Az adatbázisból hiányzik a(z) halozat tábla."},
        {"SELECT nev FROM partner", "Az adatbázis táblájából hiányzik a(z) nev mező."},
        {"INSERT INTO partner (kod, nev) VALUES ('3', 'x')", "Az adatbázis táblájából hiányzik a(z) nev mező."},
    };
    ui::message_recorder rec;
    for (const auto& c : cases) {
        const auto q = db->exec(QString::fromLatin1(c.statement));
        ASSERT_FALSE(q.ok()) << c.statement;
        rec.clear();
        ui::message(QStringLiteral("A(z) partner tábla nem írható: ") + q.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        ASSERT_EQ(rec.messages().size(), 1);
        const QString said = rec.messages()[0].text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("A(z) partner tábla nem írható: "))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.hungarian))) << c.statement << '\n' << said.toStdString();
        EXPECT_FALSE(has_english(said)) << said.toStdString();
    }
}
