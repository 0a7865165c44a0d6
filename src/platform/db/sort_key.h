#pragma once
// The sort key of a grid over a work table: an ordered list of parts, each turning one
// field into a text of fixed width, whose texts joined give a row's key text. One builder
// for every grid that sorts by header clicks; each grid gives its limits, its cut rule and
// its texts. The key text also comes as an SQL expression, so that an index on it orders
// the rows without reading them.

#include "platform/db/schema.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <variant>

namespace qaltin::db {

struct sort_part {
    field_def field;
    int width = 0;
};

// A key change that is not made: its message, icon code and title. When keeps_key is set
// the message is only told and the key stays as it was (a list then builds its order on it
// again, ascending).
struct key_refusal {
    QString text;
    int code = 48;
    QString title = QStringLiteral("Figyelem");
    bool keeps_key = false;
};

// The limits and texts of one grid's keys.
struct sort_key_rules {
    int max_length = 118;      // a key text is at most this long
    int full_above = 110;      // a key longer than this takes no more parts
    int char_cut = 118;        // a character part that does not fit is cut to char_cut - length
    QString full_text = QStringLiteral("A rendezési logika elérte a maximális hosszát, újabb mezőt nem lehet hozzáadni.");
    int full_code = 64;
    QString full_title = QStringLiteral("Tájékoztatás");
    bool full_keeps_key = true;
    bool last_removal_keeps_key = true;  // taking out the only part tells why and keeps the key
};

// The rules of the postal lists.
const sort_key_rules& postal_sort_rules();

// The part of `field` for a key that is `current_length` characters long: its width, or why
// it is not made. `field` nullptr: a field whose type cannot be told; `known_kind` false: a
// field of a type the grid cannot put into a key.
std::variant<sort_part, key_refusal> sort_key_part(const field_def* field, int current_length,
                                                   const sort_key_rules& rules, bool known_kind = true);

int sort_key_length(const QList<sort_part>& key);
// The part of the named field (the whole name counts, not a beginning of it); -1 when none.
int sort_key_find(const QList<sort_part>& key, const QString& field);

// The key after a header click on `field`: alone ("New", add false), or added last to the key
// and taken out when it is already a part ("Add", add true).
std::variant<QList<sort_part>, key_refusal> sort_key_change(const QList<sort_part>& key, const field_def* field,
                                                            bool add, const sort_key_rules& rules);

// The SQL expression of a part's text and of the key text (fields quoted).
QString sort_part_sql(const sort_part& part);
QString sort_key_sql(const QList<sort_part>& key);

// A search pattern over key texts: "*" any run of characters, "?" any one character,
// everything else literally; the whole key text must match.
class key_pattern {
public:
    key_pattern(const QString& pattern, bool case_sensitive);
    bool matches(const QString& key_text) const { return rx_.match(key_text).hasMatch(); }

private:
    QRegularExpression rx_;
};

}  // namespace qaltin::db
