#pragma once
// The sources that the antenna register's imports read, each read whole before anything is
// written, so that a damaged file stops an import before it touches the registry:
// - the old reference pattern tables `antenna` and `antenna_irkar`: real xBase files that a
//   user brings into the reference directory, or else the reference directory's own tables;
// - the antenna tables of another registry or planning database: the program's own file, or
//   a container of an earlier version in xBase files with its member tables.
// A source that cannot be read answers a Hungarian error text naming the file.

#include "platform/db/schema.h"
#include "platform/result.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

#include <utility>

namespace qaltin::station {

// (direction, value) pairs of one pattern, in increasing direction.
using pattern_points = QList<std::pair<double, double>>;

struct old_pattern_tables {
    // The rows of `antenna` in the order code, plane, polarisation (then storage order), with
    // the fields the import reads by their names; "aksp" holds the key of the row's points.
    QList<QVariantMap> headers;
    QHash<QString, pattern_points> points; // `antenna_irkar` by its key
    int anttipus_width = 40; // the type name's width, as the event log pads it
};

struct old_tables_reading {
    enum class state { missing, unreadable, read };
    state found = state::missing;
    QString file; // unreadable: the table that could not be read
    QString error; // unreadable: why, naming the file
    old_pattern_tables tables;
};

// Real `antenna.dbf` and `antenna_irkar.dbf` of refdir (names in any case) are read through
// the codec, each by its code-page mark (an unmarked file in the codec's default page). When
// refdir holds only one of them, the tables are missing; when it holds neither, the tables of
// the reference directory's own file are read.
old_tables_reading read_old_pattern_tables(const QString& refdir);

struct registry_antennas {
    QList<QVariantMap> antennas; // sorted by name and type; fields by their long names
    QHash<qint64, pattern_points> patterns; // `antennairkar` by pattern id
};

// The tables `antenna` and `antennairkar` of the database chosen as `NAME.dbc`: the program's
// file `NAME.db` beside it when there is one (or the chosen `.db` itself), else the chosen
// file as a legacy container. antenna_def gives the stored values of the program's file
// their types.
result<registry_antennas> read_registry_antennas(const QString& chosen, const db::table_def& antenna_def);

// A row as the catalogue reads it: stored values become the fields' types; columns the
// table does not declare are left out.
QVariantMap typed_row(const QSqlQuery& q, const db::table_def& def);

} // namespace qaltin::station
