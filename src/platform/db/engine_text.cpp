#include "platform/db/engine_text.h"

#include <QDir>

#include <sqlite3.h>

#include <array>

namespace qaltin::db {

namespace {

struct cause {
    const char* english;  // a part of the engine's text, in lower case
    const char* hungarian;
};

// The engine's own phrases, the more particular before the general ones ("database table is
// locked" before "database is locked"). Every box's text passes through these, so each names
// the database: a system's "Read-only file system" or "Device or resource busy" under a file
// that is no database is not a database's fault and is left as the program said it.
constexpr std::array<cause, 9> causes = {{
    {"database or disk is full", "A lemez vagy az adatbázis megtelt, az adat nem írható ki."},
    {"disk is full", "A lemez megtelt, az adat nem írható ki."},
    {"no space left", "A lemez megtelt, az adat nem írható ki."},
    {"string or blob too big", "Az érték túl nagy, az adatbázis nem tárolhatja."},
    {"readonly database", "Az adatbázis csak olvasható, nem írható."},
    {"not a database", "A fájl nem adatbázis, vagy sérült."},
    {"disk image is malformed", "Az adatbázis fájl sérült."},
    {"database table is locked", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
    {"database is locked", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
}};

// The Hungarian sentence of the first cause the text names and where its English words
// stand in it; an empty sentence when it names none.
struct found_cause {
    QString sentence;
    qsizetype at = -1;
};

found_cause find_cause(const QString& text)
{
    const QString lower = text.toLower();
    for (const cause& c : causes)
        if (const qsizetype at = lower.indexOf(QLatin1String(c.english)); at >= 0)
            return {QString::fromUtf8(c.hungarian), at};
    if (const qsizetype at = lower.indexOf(QLatin1String("unable to open database")); at >= 0)
        return {QStringLiteral("Az adatbázis fájl nem nyitható meg."), at};
    return {};
}

}  // namespace

file_fault fault_of_code(int code)
{
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return file_fault::none;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return file_fault::locked;
    case SQLITE_READONLY:
        return file_fault::read_only;
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return file_fault::no_access;
    case SQLITE_IOERR:
        return file_fault::disk;
    case SQLITE_FULL:
        return file_fault::disk_full;
    case SQLITE_NOMEM:
        return file_fault::memory;
    default:
        return file_fault::damaged;
    }
}

QString fault_text(file_fault fault, const QString& path)
{
    const char* sentence = nullptr;
    switch (fault) {
    case file_fault::none:
        return {};
    case file_fault::locked:
        sentence = "Az adatbázist egy másik program használja (zárolja), most nem olvasható: %1\nKésőbb próbálja újra.";
        break;
    case file_fault::write_locked:
        sentence = "Az adatbázisba egy másik program ír (zárolja), most nem módosítható: %1\nKésőbb próbálja újra.";
        break;
    case file_fault::read_only:
        sentence = "Az adatbázis csak olvasható, nem módosítható: %1";
        break;
    case file_fault::no_access:
        sentence = "Az adatbázis nem nyitható meg, nincs hozzá jogosultság: %1";
        break;
    case file_fault::disk:
        sentence = "Az adatbázis nem olvasható (lemezhiba): %1";
        break;
    case file_fault::disk_full:
        sentence = "A lemez vagy az adatbázis megtelt, az adatbázis nem írható: %1";
        break;
    case file_fault::memory:
        sentence = "Az adatbázis megnyitásához nincs elég memória: %1";
        break;
    case file_fault::damaged:
        sentence = "Az adatbázis sérült vagy nem adatbázis: %1";
        break;
    case file_fault::unopenable:
        sentence = "Az adatbázis nem nyitható meg: %1";
        break;
    }
    return QString::fromUtf8(sentence).arg(QDir::toNativeSeparators(path));
}

QString engine_cause(const QString& text)
{
    return find_cause(text).sentence;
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
    const found_cause c = find_cause(message);
    if (c.sentence.isEmpty() || message.contains(c.sentence))
        return message;
    // On a line of its own before the line that holds the engine's words: what the program
    // says first stays first.
    const qsizetype line = message.lastIndexOf(u'\n', c.at) + 1;
    return message.left(line) + c.sentence + QStringLiteral("\r\n") + message.mid(line);
}

}  // namespace qaltin::db
