#pragma once
// Link pairing of a fixed-service (microwave) network: every station paired with the counter
// station of its first link, so that the export can write one application per link. The
// pairs come back as a list in the order they were made; a pair whose counter end is 0 is a
// station without a link. A counter station known only by its codes (a link whose counter id
// is 0 or below) makes a complete pair of its own, (station, -1), and is never matched
// against another pair.

#include "platform/db/database.h"

#include <QList>
#include <QString>

namespace qaltin::station {

struct link_pair {
    qint64 siteid = 0;
    qint64 ellensiteid = 0;  // the counter station; 0 without one, -1 known only by its codes
    bool complete() const { return siteid != 0 && ellensiteid != 0; }
    bool operator==(const link_pair&) const = default;
};

struct link_pairing {
    // 1 or more: the number of complete pairs; 0: none (the list is empty); -1 the registry's
    // tables are not open under the prefix; -2 no network with the id; -3 not the fixed
    // service; -4 a network code longer than 25 characters; -5 the network has no station;
    // -6 a station id twice (message); -8 a counter station already in a complete pair
    // (message). With -6 and -8 the list holds the pairs made so far.
    int result = 0;
    QList<link_pair> alinkpair;
};

inline const QString msg_pairing_title = QStringLiteral("Nagy a gond!");
inline const QString msg_pairing_duplicate = QStringLiteral("Az állomás id duplán került rögzítésre??? Gyanús. Szerintem.");
inline const QString msg_pairing_two_links = QStringLiteral("Az állomáshoz két kapcsolat is tartozik!  Szerintem.");

// The network of the id, from the registry tables open under the alias prefix.
link_pairing qev_mikrohalobonto(const QString& prefix, qint64 halozatid);

// The network of the id, from the tables of this registry under their own names, however
// the registry was opened.
link_pairing qev_mikrohalobonto(const db::database& registry, qint64 halozatid);

}  // namespace qaltin::station
