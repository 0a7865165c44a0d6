#pragma once
// A map directory of an earlier system: real xBase layer files (konth.dbf, kont.dbf, …), a
// legacy vector map container vmap.dbc and a picture catalogue mappich.dbf, without the
// program's tables.db / vmap.db. They are read once into the program's files, each source
// file in its own transaction; the source files are only read.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qaltin::maps::layers {

// What an import wrote: the tables it filled, in order.
struct import_report {
    QStringList tables;
};

// The layer files of `mapdir` into its tables.db and the tables of vmap.dbc into vmap.db,
// each whose table is not there yet; the picture catalogue of `mappicdir` likewise. A file
// that cannot be read stops the import with a text naming it; what was imported before stays.
result<import_report> import_earlier_map_dirs(const QString& mapdir, const QString& mappicdir);

// The settlements of the earlier system's city.dbf in `mapdir` (whatever its case), in file
// order without the deleted records, as rows of the `city` table (only the fields the file
// has); nullopt when there is no such file. The file is only read.
result<std::optional<QList<QVariantMap>>> earlier_cities(const QString& mapdir);

}  // namespace qaltin::maps::layers
