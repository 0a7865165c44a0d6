#pragma once
// The environment objects of the sibling applications: one class, `kornyezet`, whose
// behaviour comes from a descriptor per application (its setup table, alias, kind, fields,
// defaults and copy rules), so the seven applications share one implementation.
//
// A setup table is a free table of the start directory (in its tables.db), opened only for
// the length of one load, save or delete. A named-setup class keeps several setups, one
// row each, at most one flagged as the default; a single-row class keeps one unnamed row.
// Setup names are cut to their field's width before they are looked up or stored, so that a
// name longer than the field finds the row it was saved as.
//
// A save or a deletion of a setup needs the save right (bit 1 or 2 of `jog`) of the object's
// `worker`: the running program's user, or one with every right when the application runs
// alone. Without it nothing of the table changes. Laying a missing table down, or rebuilding
// one of an older structure, when it is opened needs no right: it keeps what was stored.

#include "platform/result.h"
#include "shell/user.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace qaltin::db {
class database;
struct table_def;
}  // namespace qaltin::db

namespace qaltin::siblings {

enum class setup_kind { named, single_row };

// One property of an environment class. Stored properties name their table field.
struct env_property {
    QString name;
    QString field;     // empty: never stored
    char type = 'C';   // 'C' text, 'N' number (whole), 'L' logical
    int width = 0;     // text width or number of digits
    QVariant fallback; // the value set_default gives
};

struct env_class {
    QString name;   // "qibloz_kornyezet"
    QString table;  // setup table "env_qibloz" (the file name less ".dbf")
    QString alias;  // the alias it is open under
    setup_kind kind = setup_kind::named;
    QList<env_property> properties;  // stored ones in the table's order
    bool set_default_at_construction = true;
    QVariantMap declared;  // values at construction that differ from set_default's
    QString mem_requires_text;  // read_from_mem refuses a source whose property is no text
    QStringList mem_skip;       // properties read_from_mem leaves as they are
    QStringList mem_trim;       // texts trimmed while copying
    // The table's structure version: a table whose first row holds an older one is rebuilt.
    QString structure_field;
    QString structure_version;

    const env_property* property(const QString& name) const;
    // The table's structure, made from the stored properties.
    const db::table_def& table_def() const;
};

// The seven classes.
const env_class& konyveles_kornyezet_class();
const env_class& qodrin_kornyezet_class();
const env_class& fougyelet_kornyezet_class();
const env_class& qimbra_kornyezet_class();
const env_class& jarmu_kornyezet_class();
const env_class& qibloz_kornyezet_class();
const env_class& radioberengkornyezet_class();
QList<const env_class*> all_env_classes();

// The supplier's firm name, the setting the classes take as their default.
QString default_firm_name();

class kornyezet {
public:
    explicit kornyezet(const env_class& cls);
    kornyezet(const kornyezet&) = default;
    kornyezet& operator=(const kornyezet&) = default;

    const env_class& cls() const { return *cls_; }

    QVariant value(const QString& property) const { return values_.value(property); }
    QString text(const QString& property) const { return values_.value(property).toString(); }
    int number(const QString& property) const { return values_.value(property).toInt(); }
    bool flag(const QString& property) const { return values_.value(property).toBool(); }
    // Whether the property holds a text (a property of another class, or one set to a
    // number, does not).
    bool is_text(const QString& property) const;
    void set(const QString& property, const QVariant& v) { values_.insert(property, v); }

    // The start directory the setup table lies in and relative directories are resolved
    // against; the current directory unless set.
    QString start_dir;
    // Absolute path of a directory property, '/' separators, no trailing slash.
    QString dir_path(const QString& property) const;
    // Whose right a save or a deletion needs (shell::running_worker() at construction).
    shell::dolgozo worker = shell::running_worker();

    void set_default();
    // "OK", "ERROR_CR_ENVDBF", "ERROR_CO_ENVDBF" or "ERROR_CC_ENVDBF".
    QString open_kornyezetdbf();
    void close_kornyezetdbf();
    // Named-setup classes: "OK", "NemTalalt" or "ErrorInOpen"; single-row classes: "OK" or
    // "ErrorInOpen" (the properties then stay as they were).
    QString inic_load(const QString& name = QString());
    // Stores the object; the message of why it was not stored (the table is then as it was),
    // the rights text without the save right.
    outcome inic_save();
    // On the open table: the row of the key (the number 1: the default row; a text: the
    // setup of that name; nothing: the first row) into the properties; "OK" or "NemTalalt".
    QString read_from_dbf(const QVariant& key = QVariant());
    // On the open table: the object as the row of its setup name (single-row: as row 1); the
    // rights text without the save right.
    outcome write_to_dbf();
    // Deletes the setup of the object's name; without the save right the rights box titled
    // "Bocsi" and nothing deleted.
    void setup_recdel();
    // Copies another instance; false (with the message) when the class refuses the source.
    bool read_from_mem(const kornyezet& source);

    // The error of the last open of the setup table that failed.
    QString last_open_error() const { return last_open_error_; }

private:
    QString setup_file() const;
    QString lookup_name(const QString& name) const;
    void rec_read(const QVariantMap* row);
    QVariantMap to_row() const;
    outcome create_table(const db::database& db);
    outcome rebuild_if_outdated(const db::database& db);
    outcome write_row();

    const env_class* cls_;
    QVariantMap values_;
    std::optional<QString> open_path_;  // the file while the table is open
    QString last_open_error_;
};

// Objects of each class, as constructed.
kornyezet konyveles_kornyezet();
kornyezet qodrin_kornyezet();
kornyezet fougyelet_kornyezet();
kornyezet qimbra_kornyezet();
kornyezet jarmu_kornyezet();
kornyezet qibloz_kornyezet();
kornyezet radioberengkornyezet();

}  // namespace qaltin::siblings
