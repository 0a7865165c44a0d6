#pragma once
// The database engine's own words in Hungarian. SQLite and Qt SQL report in English; a box
// that shows such a failure says its common cause in Hungarian before them (another program holds
// the file, the disk or the database is full, a value too big, a read-only file, a file that
// is no database) and keeps the original text after it for support.

#include <QString>

namespace qaltin::db {

// The Hungarian sentence of the common cause that a message holding an engine's text names,
// or empty when it names none of them.
QString engine_cause(const QString& text);

// The Hungarian cause of an engine's text followed by the text itself in brackets; a text of
// no known cause is given after "Adatbázis hiba:". Empty for an empty text.
QString engine_text(const QString& original);

// A message that may hold an engine's text, with the cause's sentence on a line of its own
// before the line that holds the engine's words (unless the message says it already): the
// program's own first line stays first. Every message box passes its text through it.
QString with_engine_cause(const QString& message);

}  // namespace qaltin::db
