#pragma once
// The VHF/UHF maintenance window's logic, without a widget: the tables open under "uny",
// the ten memory records with their `bak_` copies, the nine orders, the stepping, the
// caption and the key-change state that enables the pages, and the map's events. The form
// (forms/furh.h) binds its controls to the records and calls these operations.

#include "oldreg/records.h"

#include "maps/map_caller.h"
#include "shell/environment.h"
#include "shell/user.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace qaltin::oldreg {

// The result codes of `leptetes`.
inline constexpr int leptetes_done = 4101;
inline constexpr int leptetes_unknown = 4100;

// Which pages and controls the key-change state leaves usable.
struct urh_enabled {
    bool pg_par = true, pg_hal = true, pg_all = true, pg_tor = true;
    // The order combo, step bar, filter, online-search box and the new, delete and print buttons.
    bool browsing = true;
};

class urh_karbantarto : public maps::map_caller {
public:
    // The environment and user of the run (load_form_environment); the tables are not open yet.
    urh_karbantarto(const shell::radiokornyezet& env, const shell::dolgozo& user);
    ~urh_karbantarto() override;
    urh_karbantarto(const urh_karbantarto&) = delete;
    urh_karbantarto& operator=(const urh_karbantarto&) = delete;

    // Opens the six work areas under "uny" through the routine library; false after its
    // message (then `kileptetes` is set and what was opened is closed again).
    bool database_open();
    // Positions by the opening parameters (none, or "ALL_EHSZA" and a station key) and reads.
    void position(const QVariantList& args);
    void database_read();
    // Applies an order code (anything unknown counts as "ALL_EHSZA") and selects its table,
    // which stays on its row; `force` applies it also when it is the code in force.
    void database_relation(const QString& code, bool force = false);
    // The order code of the combo's item number (1 … 9).
    static QString cbo_puidx_to_relation(int item);
    int leptetes(const QString& step_code, int step);
    // Puts a table standing past its end or before its start onto its last or first row.
    QString bof_or_eof(const QString& alias = QString());
    // Closes the tables and selects the work area that was current at the opening.
    void close();

    // Set when a change was left half done (some of its tables written, the others not, and
    // the written ones not put back); the operation that ran it then calls
    // reopen_after_half_done.
    bool change_left_half_done = false;
    // After a change left half done: closes the tables and opens them again, which puts the
    // files back as they were before the change when every one of them can be written, and
    // shows the stored records of the station row `row` (the one shown when the operation
    // began; the first station when it is gone) (a sheet typed over stays as typed, its
    // filter is off). When they do not open again the window says so and stands without
    // tables (`kileptetes`; the form closes): it never shows rows the files will not hold.
    void reopen_after_half_done(int row);

    // The window caption: "URH adatok" before the first refresh, then by the station's key.
    QString caption() const;
    urh_enabled enabled() const;
    void set_refreshed() { refreshed_ = true; }

    // Whether the records on screen differ from their stored state; and the question before
    // dropping them: true when there are none or the user lets them go.
    bool modified() const;
    bool may_drop_edits() const;

    // The pick list of an order code: asks `valasztolista`, then makes the chosen record
    // current in that order and reads it. Refused while a key change is pending. False when
    // nothing was chosen (the window's order is put back in force).
    bool pick(const QString& order_code, const QString& table_alias);
    std::function<int(const QString& order_code)> valasztolista;
    // Called after every read that shows other records (the form redraws its controls).
    std::function<void()> on_refresh;

    // "New": after the question before dropping edits, the ten records at their defaults and
    // the tower box clear (a new station has no tower until it is ticked); the tables and their
    // pointers stay. False when the user kept the edits.
    bool new_sheet();

    // The filter button's right click: the filter of `szuroalias` off, both properties empty.
    void filter_off();

    // The map's events: "Friss rajz!" on "REFRESH_AFTER"; every event answered true.
    bool vaneventinterface() const override { return true; }
    QVariant eventinterface(const QString& ob, const QString& eventid, double para3 = 0, double para4 = 0,
                            double para5 = 0) override;
    const shell::radiokornyezet* oenv() const override { return &env_; }

    const shell::radiokornyezet& env() const { return env_; }
    const shell::dolgozo& user() const { return user_; }
    void set_user(const shell::dolgozo& user) { user_ = user; }
    // A work area of the window's set ("par", "hal", "all", "fr", "tor", "csatnev").
    work_area* area(const char* suffix) const;

    QString dir_urhdbf;
    QString dir_refdbf;
    bool kileptetes = false;
    QString kodvaltas;
    QString akt_relation;
    double akt_frekvencia = 161.1;
    int akt_frekvencia_rec = 1;
    QString szurofeltetel;
    QString szuroalias;
    // The window's "OnLine keresés" box: true an online search, false a key change.
    bool nyomkov = true;
    // "Állomáshoz csatlakozó toronyadat": the tower shown belongs to the station.
    bool cb_toronycsatolas = false;

    urhpartner oupar, bak_oupar;
    urhhalozat ouhal, bak_ouhal;
    urhallomas ouall, bak_ouall;
    urhtorony outor, bak_outor;
    urhallomasfreki ouallfr, bak_ouallfr;

private:
    void read_records();
    // The four group steps: to the next or previous row whose group differs.
    void group_step(work_area& a, const QStringList& fields, int step);
    QString old_select_;
    bool refreshed_ = false;
    shell::radiokornyezet env_;
    shell::dolgozo user_;
};

// A text field of a record as the table stores it: padded with blanks to its width.
QString stored_text(const old_record& record, const QString& field);
// The text without its trailing blanks.
QString rtrimmed(const QString& text);

}  // namespace qaltin::oldreg
