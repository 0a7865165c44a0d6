#pragma once
// Moving around the registry window: stepping in the order of partners, their networks and
// their stations; the searches of the info bar; deleting the network or the station on
// screen. Each answers the network and station to read next; the window reads them.

#include "station/registry/registry_sheet.h"

#include <functional>
#include <optional>

namespace qaltin::station::registry {

struct sheet_target {
    qint64 halozatid = 0;
    qint64 siteid = 0;
};

struct step_result {
    sheet_target target;
    QString status;  // transient text, empty when none
    // The order could not be read (told, naming the table): there is nothing to read.
    bool failed = false;
};

// `leptetes`: n positions (negative: back) from the sheet on screen, on the network page by
// networks, on the station pages by stations. A sheet that is not stored starts from the
// first network.
step_result leptetes(const registry_sheet& sheet, bool network_page, int n);

// What a search of the info bar decided: the sheet to read (nullopt: nothing to read), the
// text that goes back into the box (nullopt: the box keeps what was typed). A search whose
// tables cannot be read says so, naming the table, and reads nothing.
struct search_result {
    std::optional<sheet_target> read;
    std::optional<QString> box;
};
// The five boxes: partner code, network code, document number, station code, station name.
// codes: what the other boxes hold (partner code, network code, document number).
search_result info_pkod(const registry_sheet& sheet, const QString& typed);
search_result info_hkod(const registry_sheet& sheet, const QString& pkod, const QString& typed);
search_result info_okiratszam(const registry_sheet& sheet, const QString& pkod, const QString& hkod, const QString& typed);
search_result info_akod(const registry_sheet& sheet, const QString& pkod, const QString& hkod, const QString& okirat,
                        const QString& typed);
// A row of the station-name list.
struct name_match {
    QString partnerkod, halozatkod, okiratszam, allomaskod, allomasnev, varos;
    qint64 siteid = 0;
};
// choose: shows the matches (ordered by name and codes) and answers the index the user
// closed the list on, -1 for none.
search_result info_allomasnev(const registry_sheet& sheet, const QString& pattern,
                              const std::function<int(const QList<name_match>&)>& choose);
// Whether a wildcard pattern ("*" any run, "?" one character) matches a name as a whole,
// case not counting; trailing blanks of both do not count.
bool name_pattern_matches(const QString& pattern, const QString& name);

// The delete button: the network with all its stations (network page) or the station on
// screen, after the question, in one transaction; nullopt when nothing was deleted.
std::optional<sheet_target> delete_network(registry_sheet& sheet, const shell::dolgozo& worker);
std::optional<sheet_target> delete_station(registry_sheet& sheet, const shell::dolgozo& worker);

}  // namespace qaltin::station::registry
