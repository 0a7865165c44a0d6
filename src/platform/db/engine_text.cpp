#include "platform/db/engine_text.h"

#include <array>

namespace qaltin::db {

namespace {

struct cause {
    const char* english;  // a part of the engine's text, in lower case
    const char* hungarian;
};

// The more particular texts before the general ones ("database table is locked" before
// "locked").
constexpr std::array<cause, 11> causes = {{
    {"database or disk is full", "A lemez vagy az adatbázis megtelt, az adat nem írható ki."},
    {"disk is full", "A lemez megtelt, az adat nem írható ki."},
    {"no space left", "A lemez megtelt, az adat nem írható ki."},
    {"string or blob too big", "Az érték túl nagy, az adatbázis nem tárolhatja."},
    {"too big", "Az érték túl nagy, az adatbázis nem tárolhatja."},
    {"readonly database", "Az adatbázis csak olvasható, nem írható."},
    {"read-only", "Az adatbázis csak olvasható, nem írható."},
    {"not a database", "A fájl nem adatbázis, vagy sérült."},
    {"malformed", "Az adatbázis fájl sérült."},
    {"locked", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
    {"busy", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
}};

}  // namespace

QString engine_cause(const QString& text)
{
    const QString lower = text.toLower();
    for (const cause& c : causes)
        if (lower.contains(QLatin1String(c.english)))
            return QString::fromUtf8(c.hungarian);
    if (lower.contains(QLatin1String("unable to open database")))
        return QStringLiteral("Az adatbázis fájl nem nyitható meg.");
    return {};
}

QString engine_text(const QString& original)
{
    const QString text = original.simplified();
    if (text.isEmpty())
        return {};
    if (const QString c = engine_cause(text); !c.isEmpty())
        return c + QStringLiteral(" (") + text + u')';
    return QStringLiteral("Adatbázis hiba: ") + text;
}

QString with_engine_cause(const QString& message)
{
    const QString c = engine_cause(message);
    return c.isEmpty() || message.startsWith(c) ? message : c + QStringLiteral("\r\n") + message;
}

}  // namespace qaltin::db
