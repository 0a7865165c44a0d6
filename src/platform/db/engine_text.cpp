#include "platform/db/engine_text.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>

#include <sqlite3.h>

#include <array>

namespace qaltin::db {

namespace {

struct cause {
    const char* english;    // the engine's message, as a pattern (letter case does not count)
    const char* hungarian;  // %1: the name the message gives (a table, a field), where it gives one
};

// The engine's own messages, the more particular before the general ones ("database table is
// locked" before "database is locked"), each with the names it may give after it. Every box's
// text passes through these, so each names the database: a system's "Read-only file system"
// or "Device or resource busy" under a file that is no database is not a database's fault and
// is left as the program said it.
const char* const name = R"(("?[\w.$]+"?))";
// The database driver's own words (%D in a pattern).
const char* const driver_phrases =
    "unable to (?:fetch row|execute statement|execute multiple statements at a time|bind parameters|begin transaction|"
    "commit transaction|rollback transaction|reset statement)|parameter count mismatch";
const std::array<cause, 21> causes = {{
    {"database or disk is full", "A lemez vagy az adatbázis megtelt, az adat nem írható ki."},
    {"disk is full", "A lemez megtelt, az adat nem írható ki."},
    {"no space left on device|no space left", "A lemez megtelt, az adat nem írható ki."},
    {"string or blob too big", "Az érték túl nagy, az adatbázis nem tárolhatja."},
    {"(?:attempt to write a )?readonly database", "Az adatbázis csak olvasható, nem írható."},
    {"(?:file is )?(?:encrypted or is )?not a database", "A fájl nem adatbázis, vagy sérült."},
    {"(?:database )?disk image is malformed|malformed database schema(?: \\([^)\\r\\n]*\\))?", "Az adatbázis fájl sérült."},
    {"database table is locked(?:: %N)?", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
    {"database schema is locked(?:: %N)?", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
    {"database is locked", "Az adatbázist egy másik program használja (zárolja); később próbálja újra."},
    {"disk i/o error", "Lemezhiba: az adatbázis fájlja nem olvasható vagy nem írható."},
    {"unique constraint failed(?:: %N(?:, [\\w.$\"]+)*)?",
     "Ilyen kulcsú sor már van az adatbázisban, az adat nem írható."},
    {"not null constraint failed(?:: %N)?", "Egy kötelező mező üres, az adat nem írható (%1)."},
    {"foreign key constraint failed", "Az adat egy nem létező sorra hivatkozik, ezért nem írható."},
    {"(?:check )?constraint failed(?:: %N)?", "Az adat megsérti az adatbázis egy szabályát, ezért nem írható."},
    {"no such table: %N", "Az adatbázisból hiányzik a(z) %1 tábla."},
    {"(?:table %N has )?no (?:such )?column(?: named)?:? %N", "Az adatbázis táblájából hiányzik a(z) %1 mező."},
    {"unable to open database file", "Az adatbázis fájl nem nyitható meg."},
    {"out of memory", "Nincs elég memória az adatbázis műveletéhez."},
    {"access permission denied|authorization denied", "Nincs jogosultság az adatbázis eléréséhez."},
    // The words of the database driver alone, without the engine's own message before them.
    {"%D", "Az adatbázis nem hajtotta végre a kért műveletet."},
}};

const QList<QRegularExpression>& patterns()
{
    static const QList<QRegularExpression> list = [] {
        // The database driver's words after the engine's message ("database is locked Unable to
        // fetch row"): they belong to it.
        const QString driver_words = QStringLiteral("(?:\\s+(?:") + QLatin1String(driver_phrases)
                                     + QStringLiteral("|error opening database|error closing database|no query))?");
        QList<QRegularExpression> out;
        for (const cause& c : causes) {
            QString p = QString::fromUtf8(c.english);
            p.replace(QLatin1String("%N"), QLatin1String(name));
            p.replace(QLatin1String("%D"), QLatin1String(driver_phrases));
            out.append(QRegularExpression(QStringLiteral("(?:") + p + QStringLiteral(")") + driver_words,
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption));
        }
        return out;
    }();
    return list;
}

// The Hungarian sentence of a match of cause i, with the name the engine's words gave (the
// last one given: "table t has no column named c" names the field).
QString sentence_of(size_t i, const QRegularExpressionMatch& m)
{
    QString given;
    for (int g = m.lastCapturedIndex(); g > 0 && given.isEmpty(); --g)
        given = m.captured(g);
    given.remove(u'"');
    QString s = QString::fromUtf8(causes[i].hungarian);
    if (s.contains(QLatin1String("%1")))
        s = given.isEmpty() ? s.remove(QStringLiteral(" (%1)")).remove(QStringLiteral(" a(z) %1")) : s.arg(given);
    return s;
}

// The first of the engine's messages that the text holds: its cause's sentence, where its
// words begin and how long they run.
struct found_cause {
    QString sentence;
    qsizetype at = -1;
    qsizetype length = 0;
    bool driver_alone = false;  // the driver's words with no message of the engine's known before them
};

// Words that each cause's pattern cannot match without (either of them, where two): a text
// that holds none of a cause's is not run through its pattern. Most texts a box shows hold no
// engine's message at all, and the patterns are many.
const std::array<std::array<const char*, 2>, 21> needed_words = {{
    {"full"}, {"full"}, {"no space left"}, {"too big"}, {"readonly database"}, {"not a database"}, {"malformed"},
    {"table is locked"}, {"schema is locked"}, {"is locked"}, {"disk i/o error"}, {"unique constraint"},
    {"not null constraint"}, {"foreign key constraint"}, {"constraint failed"}, {"no such table"}, {"column"},
    {"unable to open database file"}, {"out of memory"}, {"denied"}, {"unable to", "parameter count mismatch"},
}};
static_assert(needed_words.size() == causes.size());

bool may_hold(const QString& text, size_t cause)
{
    for (const char* word : needed_words[cause])
        if (word && text.contains(QLatin1StringView(word), Qt::CaseInsensitive))
            return true;
    return false;
}

found_cause find_cause(const QString& text)
{
    found_cause first;
    for (size_t i = 0; i < causes.size(); ++i) {
        if (!may_hold(text, i))
            continue;
        const QRegularExpressionMatch m = patterns()[qsizetype(i)].match(text);
        if (m.hasMatch() && (first.at < 0 || m.capturedStart() < first.at))
            first = {sentence_of(i, m), m.capturedStart(), m.capturedLength(), i + 1 == causes.size()};
    }
    return first;
}

void log_engine_words(const QString& original)
{
    qWarning().noquote() << QStringLiteral("(SQLite: %1)").arg(original.simplified());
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
    const QString said = with_engine_cause(text);
    if (said != text)
        return said;
    log_engine_words(text);
    return QStringLiteral("Az adatbázis nem hajtotta végre a kért műveletet.");
}

QString with_engine_cause(const QString& message)
{
    QString out = message;
    for (found_cause c = find_cause(out); !c.sentence.isEmpty(); c = find_cause(out)) {
        qsizetype at = c.at;
        qsizetype end = c.at + c.length;
        // The driver's words after a message it passes on (a trigger's own, "a lemez megtelt
        // Unable to execute statement"): that message says it, they go.
        if (c.driver_alone && at > 1 && out.at(at - 1) == u' ' && out.at(at - 2) != u':' && out.at(at - 2) != u'\n') {
            out = out.left(at - 1) + out.mid(end);
            continue;
        }
        // In brackets after the sentence it is the cause of, the engine's words go with their
        // brackets ("… próbálja újra. (database is locked)").
        if (at > 0 && out.at(at - 1) == u'(' && end < out.size() && out.at(end) == u')') {
            --at;
            ++end;
            const QString before = out.left(at).trimmed();
            if (before.endsWith(c.sentence)) {
                out = before + out.mid(end);
                continue;
            }
        }
        out = out.left(at) + c.sentence + out.mid(end);
    }
    if (out != message)
        log_engine_words(message);
    return out;
}

}  // namespace qaltin::db
