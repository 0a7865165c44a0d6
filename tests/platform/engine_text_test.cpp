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
