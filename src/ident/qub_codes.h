#pragma once
// The code lists of the identifier requests and the rules of the identifier grid, without
// widgets: code ↔ label of the type and kind cells, the type number a label begins with,
// the short-code patterns, and what leaving a type, BRS or range cell does to its row. A
// rule answers the message it raised (with its title and code); the row is changed in place.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace qaltin::ident {

// One row of a code array: the label, the item code, the filter (szurotag).
struct code_row {
    QString label;
    QString code;
    QString filter;
};

// The five code arrays, each in label order as the code-list table gives it.
struct qub_codes {
    QList<code_row> a_azonositotipus;
    QList<code_row> a_szolgfajta;
    QList<code_row> a_korzetszam;
    QList<code_row> a_rovidkod;
    QStringList a_szolgleir;  // the description templates
    QList<code_row> a_kerelemtipus;  // the request types, for the sheet

    // The lists of the code-list table of the directory (the running program's start
    // directory when empty); a list that cannot be read is empty.
    static qub_codes read(const QString& start_dir = QString());
};

// The label a stored code shows: the first equal item code's label, "???" when none.
QString code_to_label(const QList<code_row>& rows, const QString& code);
// The code of a label, compared without regard to case over `width` characters (0: whole);
// empty when none.
QString label_to_code(const QList<code_row>& rows, const QString& label, int width = 0);
// The number a label begins with (leading blanks skipped), 0 when it begins with no digit.
int leading_number(const QString& label);
// Whether a short code matches a pattern: "?" any one character, "*" any run.
bool short_code_matches(const QString& pattern, const QString& digits);

// The shown label of an unknown stored code.
inline const QString unknown_label = QStringLiteral("???");
// How many characters of the type label the grid keeps.
inline constexpr int type_label_width = 30;

// One row of the identifier grid (the private work table's row): labels, not codes.
struct azon_row {
    QString tipus;       // type label
    qint64 brs = 0;
    qint64 start = 0;
    qint64 stop = 0;
    QString szolgfajta;  // kind label
    QString szolgleir;
    QDate tervdatum;
    QString elozmirat;
    qint64 azonid = 0;   // 0 for a row not yet stored
    bool marked = false; // marked for removal at the next save
    // The codes as stored: a code no list holds shows "???" and is written back as it was
    // while the cell still shows "???".
    QString stored_tipus;
    QString stored_szolgfajta;
    bool operator==(const azon_row&) const = default;
};

// A message a rule raised.
struct rule_message {
    QString text;
    QString title;
    int code = 0;
};

// The grid's rules on the code arrays.
class grid_rules {
public:
    explicit grid_rules(const qub_codes& codes) : codes_(codes) {}

    int type_number(const azon_row& row) const { return leading_number(row.tipus); }
    // Type 1 clears the description, type 2 zeroes the range; a kind of the other type is
    // cleared with the description and the BRS.
    void type_left(azon_row& row) const;
    // The BRS against the area numbers (type 1) or the short-code patterns (type 2).
    std::optional<rule_message> brs_left(azon_row& row) const;
    // The range: the side left takes the other's value when stop is below start.
    static void start_left(azon_row& row);
    static void stop_left(azon_row& row);
    // Whether the cells of the range and of the description take input.
    bool range_editable(const azon_row& row) const { return type_number(row) == 1; }
    bool description_editable(const azon_row& row) const;
    // A new row: dated today + 15 days.
    static azon_row new_row(const QDate& today);
    // The codes of a row as stored: labels turned into codes, "???" kept as stored.
    QString type_code(const azon_row& row) const;
    QString kind_code(const azon_row& row) const;

private:
    const qub_codes& codes_;
    std::optional<code_row> kind_of_code(const QString& code) const;
};

}  // namespace qaltin::ident
