#pragma once
// The memory records of the old registries' tables: one row's fields under their own names,
// with defaults, a read from a work area's current row, a write by the table's key (the row
// found is overwritten, else a row is appended) and a comparison. `urhallomasfreki` holds
// every frequency row of one VHF/UHF station as a list and brings the table in line with it.
//
// The alias of a read or write is a work-area name or number; omitted, the selected work area.
// An alias of any other type is refused with a message and -1, nothing read or written. The
// records set no change markers: the caller puts the date and marker in before it writes.

#include "oldreg/table_transaction.h"
#include "shell/qumrutin.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace qaltin::oldreg {

using alias_arg = shell::qum_arg;

class old_record {
public:
    virtual ~old_record() = default;

    const QString& table() const { return table_; }
    QVariant value(const QString& field) const { return values_.value(field); }
    void set(const QString& field, const QVariant& v) { values_.insert(field, v); }

    void set_default();
    // 1, the current row in the properties (the defaults at the table's end for the VHF/UHF
    // records, blanks for the microwave ones); -1 for an alias of a wrong type.
    int read_from_dbf(const alias_arg& alias = {});
    // 1, the properties in the row of the record's key (a new row when none has it); -1 for an
    // alias of a wrong type; 0 when the write failed (its message shown).
    int write_to_dbf(table_transaction& tx, const alias_arg& alias = {});
    // The properties in the area's current row (a new one at its end): for a change of the
    // key itself, whose row the caller has positioned.
    outcome write_here(table_transaction& tx, work_area& area) const;
    bool osszehasonlitas(const old_record& other) const;

protected:
    old_record(QString table, QString key_tag, bool vhf);
    // The fields that the comparison looks at; empty: all.
    QStringList compared_;

private:
    QString table_;
    QString key_tag_;
    bool vhf_;
    QVariantMap values_;
};

// The work area an alias names; nullptr with `wrong_type` set for an alias of another type.
work_area* resolve_alias(const alias_arg& alias, bool& wrong_type);

class urhpartner : public old_record {
public:
    urhpartner();
};
class urhhalozat : public old_record {
public:
    urhhalozat();
};
class urhallomas : public old_record {
public:
    urhallomas();
};
class urhtorony : public old_record {
public:
    urhtorony();
};
class mikropartner : public old_record {
public:
    mikropartner();
};
class mikrohalozat : public old_record {
public:
    mikrohalozat();
};
class mikroallomas : public old_record {
public:
    mikroallomas();
};
class mikroantenna : public old_record {
public:
    mikroantenna();
};
class mikroberendezes : public old_record {
public:
    mikroberendezes();
};

class urhfrekvencia : public old_record {
public:
    urhfrekvencia();
};

// A frequency as an integer of 10⁻⁵ MHz, the precision the tables keep.
qint64 frequency_units(double mhz);

class urhallomasfreki {
public:
    qint64 allomasid = 0;
    int fr_darab = 0;
    QList<urhfrekvencia> fr;  // fr_darab objects
    QString lista;

    void set_default();
    // The station's rows of the frequency work area; -1 for an alias of a wrong type.
    int read_from_dbf(const alias_arg& alias, qint64 station);
    // Brings the station's rows in line with the list: rows not listed (or listed with the
    // marker 3) are marked today/3 and deleted, listed pairs overwritten or appended.
    // 1 done, -1 an alias of a wrong type, 0 a write failed: its message shown, or, when
    // `why` is given, its reason put there for the caller's own message.
    int write_to_dbf(table_transaction& tx, const alias_arg& alias, qint64 station, QString* why = nullptr);
    bool osszehasonlitas(const urhallomasfreki& other) const;
};

// The next id of a new VHF/UHF station: the highest `allomasid` of the station table, deleted
// rows included, plus 1, so that no new station takes over a removed one's rows.
qint64 next_allomasid(const work_area& stations);

}  // namespace qaltin::oldreg
