#pragma once
// The microwave registry's DBF exchange: the authority's five files (engfile, halfile,
// allfile, antfile, berfile .dbf) merged into the five microwave tables, and written for one
// partner from their templates, with the stations' geographic coordinates.
//
// The import is one journaled change of the table layer and needs the save right; a field of a
// row that the file has no column for keeps its stored value. The export writes each file
// under a temporary name and gives the five their names only when the whole set is written:
// a failure at any file, the last one too, leaves every file of the directory as it was.

#include "platform/db/schema.h"
#include "shell/environment.h"
#include "shell/user.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace qaltin::oldreg {

enum class mikro_file { eng, hal, all, ant, ber };

struct mikro_import_settings {
    QString qordir;    // of the exchange files
    QString mikrodir;  // of the microwave tables
    bool fixed_names = true;        // the files by their fixed names, else chosen one by one
    bool generate_networks = true;  // a missing network row made from its station
    bool override_codes = false;    // every record on the codes and document number below
    QString fill_pkod = QStringLiteral("8499");
    QString fill_hkod = QStringLiteral("  1");
    QString fill_okiratszam = QStringLiteral("E01/2002");
    bool renumber = false;  // station codes 1, 2, 3 … in file order
    // The chosen file of a kind when the names are not fixed: nullopt stops the run (Cancel),
    // an empty text skips the file (None).
    std::function<std::optional<QString>(mikro_file)> choose;
};

struct mikro_import_result {
    bool committed = false;
    std::array<int, 5> stored{};
};

mikro_import_result mikro_import(const mikro_import_settings& settings, const shell::radiokornyezet& env,
                                 const shell::dolgozo& worker);

struct mikro_export_request {
    QString qordir;
    QString mikrodir;
    QString partner;          // a partner code, taken by its number ("12" is "  12")
    QString network_pattern;  // empty: every network; "*" any run, "?" one character
};

struct mikro_export_result {
    bool written = false;
    QStringList files;
};

mikro_export_result mikro_export(const mikro_export_request& request, const shell::radiokornyezet& env);

// A code box's value as the tables store codes: its number right-aligned in `width`
// characters ("7" → "   7", a text that is no number → "   0"); empty stays empty.
QString mikro_code(const QString& typed, int width);
// The four-digit year of a document number's last two digits: 51–99 → 19yy, else 20yy;
// a year of four digits after the slash is taken whole; empty when they are no digits.
QString mikro_year(const QString& document);
// The year of a document number the import composes from a file's year: its last two
// digits, as the exchange has always written them, unless mikro_year would read those back
// as another year (a year before 1951 or after 2050, written whole): then all four, so that
// no digit of the year is lost. A number written whole that its field cannot hold is then
// refused by the field's write, never cut.
QString mikro_document_year(const QString& year);
// A composed document number (number, "/", two-digit year) as the registry row holds it:
// the stored number of the same document with its year written whole ("E01/2002" for
// "E01/02") is kept, so that a number exported and imported again comes back with every
// digit; anything else gives the composed number.
QString mikro_document_as_stored(const QString& composed, const QString& stored);
// The document number before its last "/", trimmed.
QString mikro_number_part(const QString& document);

// The templates of the five files (refdata/schema/mikro_exchange.schema).
const db::catalogue& mikro_exchange_catalogue();

}  // namespace qaltin::oldreg
