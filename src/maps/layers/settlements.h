#pragma once
// The settlements of a map directory as the program keeps them: the `city` table of its
// tables.db, each row with its postcode (`city_irsz`). The coverage statistics count the
// population of the settlements that have one.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qaltin::maps::layers {

// Gives a `city` table of `mapdir` made before settlements had a postcode its field
// `city_irsz`, filled from where its rows came from: the earlier system's city.dbf of the
// directory when it has one, the shipped settlements otherwise; a row is matched by its id
// and name, and one matching none stays without. All in one transaction: on failure the
// table stays as it was. A directory without the table, or whose table has the field, is
// left alone. Answers whether the table changed.
result<bool> give_city_postcodes(const QString& mapdir);

// The settlements of `mapdir` in table order, each with `city_id`, `city_irsz`, `city_nev`,
// `city_fo`, `city_ex` and `city_ey`. An earlier system's map files are taken over first and
// an older table gets its postcodes, as when a map opens; shipped data are not laid down. A
// directory without the table, or one that cannot be read, answers a text naming it (or
// naming what could not be taken over); a table in place is read even when another earlier
// file could not be taken over.
result<QList<QVariantMap>> read_settlements(const QString& mapdir);

}  // namespace qaltin::maps::layers
