#pragma once
// A small VHF/UHF registry for the tests: the set made by its opener in a temporary start
// directory, its tables filled with rows as an earlier system would have left them.

#include "shell/environment.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qaltin::testing {

struct urh_rows {
    QList<QVariantMap> par, hal, all, fr, tor;
};

// Codes are given as numbers and stored right-aligned, as the registry keeps them.
QVariantMap urh_partner(int pekod, const QString& nev1);
QVariantMap urh_licence(int eekod, int ehkod, const QString& eeszam);
QVariantMap urh_station(int aekod, int ahkod, const QString& aeszam, int aakod, qint64 allomasid);
QVariantMap urh_frequency(qint64 allomasid, double afr, double vfr);
QVariantMap urh_tower(qint64 allomasid);

// Makes the set of `urhdir` (the channel-name table in the environment's reference directory),
// writes the rows into its tables and closes it again.
void make_urh_set(const shell::radiokornyezet& env, const QString& urhdir, const urh_rows& rows);

// Writes the rows into the (empty) table of the file, e.g. the channel names of
// `csatornanev.dbf` in the reference directory.
void put_table_rows(const QString& path, const QList<QVariantMap>& rows);
// A microwave registry: partners, networks, stations, antenna and equipment types.
struct mikro_rows {
    QList<QVariantMap> par, hal, all, ant, ber;
    QList<QVariantMap> csatnev;  // the channel names of the reference directory
};
QVariantMap mikro_partner(int ekod, const QString& nev);
QVariantMap mikro_network(int ekod, int hkod, const QString& eszam);
QVariantMap mikro_station(int ekod, int hkod, int akod, double afr, double vfr);
// Makes the set of `mikrodir` (the channel names in the reference directory) with the rows.
void make_mikro_set(const shell::radiokornyezet& env, const QString& mikrodir, const mikro_rows& rows);

// The stored rows of a table as "field=value ..." of the named fields, "*" after a deleted one.
QStringList stored_rows(const QString& path, const QStringList& fields);

}  // namespace qaltin::testing
