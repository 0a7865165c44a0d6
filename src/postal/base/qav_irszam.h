#pragma once
// The postcodes: the postcode list's pieces for the list window (browse and edit, or pick one
// postcode for an element's address), the edit window's twelve save steps against the
// reference settlement names, and the maintenance grid's rules, which save through the same
// steps and refuse to delete a postcode that anything still points to.

#include "postal/base/qav_list.h"

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace qaltin::postal {

// The postcode rows with the names of their county, the county's region and their country
// (missing ones empty), as the lists of postcodes read them: the joins after FROM, the six
// shown columns' source, and the six shown columns.
QString qav_irszam_joins();
QString qav_irszam_named_columns();
QList<qav_list_column> qav_irszam_shown_columns();

// The postcode list `qav_irszam_list`. Its arguments after the mode: the current postcode id
// and the order ("varos": by settlement), both for "Select" only.
qav_list_def qav_irszam_list_def();

// The record object `oirszam`: one field per column of `irszam`.
struct qav_irszam_record {
    int irszamid = 0;
    QString irszam, varos, varosresz;
    int id_megye = 0;
    int id_orszag = 0;
};

// The edit window `qav_irszam_edit` without its widgets; it holds the postal database's file
// open from open() until close().
class qav_irszam_edit_logic {
public:
    qav_irszam_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);
    ~qav_irszam_edit_logic();
    qav_irszam_edit_logic(const qav_irszam_edit_logic&) = delete;
    qav_irszam_edit_logic& operator=(const qav_irszam_edit_logic&) = delete;

    // Loads the postcode (id below 1: a new one). False when the window is not to open.
    bool open(int id);
    void close();

    QString caption() const { return caption_; }
    QString mode() const { return mode_; }
    // The postcode went before it could be loaded: the first row is shown and never saved.
    bool read_only() const { return read_only_; }
    int win_return() const { return win_return_; }
    // (`megyenev`, `megyeid`) of every county by name.
    const QList<QPair<QString, int>>& amegyelist() const { return amegyelist_; }

    qav_irszam_record oirszam;

    enum class focus { none, postcode, settlement, county };
    struct save_answer {
        bool saved = false;
        focus to = focus::none;
    };
    // `adatmentes`.
    save_answer adatmentes();

    // The status texts of leaving the postcode and the settlement boxes (empty: none).
    static QString postcode_left(const QString& text);
    static QString settlement_left(const QString& text);

private:
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    std::optional<db::database> db_;
    QString mode_ = QStringLiteral("NewRec");
    QString caption_;
    int whivas_id_ = 0;
    bool read_only_ = false;
    bool alias_held_ = false;
    int win_return_ = 0;
    QList<QPair<QString, int>> amegyelist_;
};

// The save steps of a postcode over an open postal database: the rights, the postcode, the
// settlement against the reference names, the county, the duplicate and the write. `whivas_id`
// 0 inserts; the record's country becomes Hungary's. Every refusal tells its message.
qav_irszam_edit_logic::save_answer qav_irszam_save(const db::database& db, const shell::radiokornyezet& env,
                                                   const shell::dolgozo& worker, qav_irszam_record& rec,
                                                   int whivas_id);

// One row of the maintenance grid `qav_irszam_edit2`: the postcode with the names its county,
// region and country ids reach.
struct qav_irszam_grid_row {
    qav_irszam_record rec;
    QString megyenev, regionev, orszagnev;
    int id_regio = 0;
};

// The maintenance grid `qav_irszam_edit2` without its widgets, on the postal database file.
class qav_irszam_edit2_logic {
public:
    qav_irszam_edit2_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);
    // False when the database cannot be opened (said in a message).
    bool open();
    // Every postcode by postcode, with its names.
    QList<qav_irszam_grid_row> rows() const;
    // A changed or new row (irszamid 0) through the edit window's save steps.
    bool save(qav_irszam_record& rec);
    // Deletes the postcode unless an address, a settlement group, an outer area or a served
    // area uses it (then says which).
    bool remove(int irszamid);

private:
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    std::optional<db::database> db_;
};

}  // namespace qaltin::postal
