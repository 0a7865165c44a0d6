#pragma once
// The microwave registry window's logic, without a widget: the five registry tables and the
// channel names open under "mny", the five memory records with their `bak_` copies, the seven
// orders, the stepping, the search by pick list, the new sheet, the restore of a pending key
// change and the code boxes of the pages (mikro_pages.h). The form (forms/fmikro.h) binds
// its boxes to the records and calls these operations.

#include "oldreg/records.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QString>

#include <functional>

namespace qaltin::oldreg {

class work_area;

class mikro_karbantarto {
public:
    mikro_karbantarto(const shell::radiokornyezet& env, const shell::dolgozo& user);
    mikro_karbantarto(const mikro_karbantarto&) = delete;
    mikro_karbantarto& operator=(const mikro_karbantarto&) = delete;

    // Opens the tables under "mny" in station-key order on the first station; false after the
    // warning (then `kileptetes` is set and what was opened is closed again).
    bool database_open();
    // The five records and their copies from the current rows, and the channel name.
    void database_read();
    // Puts an order code in force (anything unknown counts as "ALL_EHA", "OFF" clears the
    // relations) and selects its driving table, which stays on its row.
    void database_relation(const QString& code);
    // The order code of the combo's item number (1 … 7).
    static QString cbo_puidx_to_relation(int item);
    // Steps `count` rows in the order a stepping code names and shows what it reached; a
    // pointer never stays past either end. False when the user kept the unsaved sheet.
    bool leptetes(const QString& step_code, int count);
    // The order combo's choice: put in force after the question on unsaved edits.
    bool set_order(const QString& code);
    // Button "?": the pick list in the order; false without a choice ("Nem történt választás!").
    bool kereses(const QString& code);
    // A record pick of a page caption ("MIKRO_PAR_EKOD" …): refused while a key change is
    // pending ("Sajnálom!"); false without a choice.
    bool pick(const QString& list_code);
    // A type pick ("MIKRO_BERTIPUS", "MIKRO_ANTTIPUS"): the chosen type into its record and its
    // name into the station; the order returns to "ALL_EHA". False without a choice.
    bool type_pick(const QString& list_code);
    // New sheet: empty records, empty copies, no pending key change.
    bool uj_adatlap();
    // Drops a pending key change and reads the stored record of the level again.
    void kulcsrecall();
    // Closes the tables and selects the work area that was current at the opening.
    void close();

    // Set when a change was left half done (some of its tables written, the others not, and
    // the written ones not put back); the operation that ran it then calls
    // reopen_after_half_done.
    bool change_left_half_done = false;
    // After a change left half done: closes the tables and opens them again, which puts the
    // files back as they were before the change when every one of them can be written, and
    // shows the stored records of the station row `row` (the one shown when the operation
    // began; the first station when it is gone) (a sheet typed over stays as typed). When
    // they do not open again the window says so and stands without tables (`kileptetes`; the
    // form closes): it never shows rows the files will not hold.
    void reopen_after_half_done(int row);

    // Whether the sheet differs from its copies or a key change is pending; and the question
    // before dropping it: true when there is nothing to drop or the user lets it go (the
    // pending key change then goes with it).
    bool modified() const;
    bool may_drop_edits();

    // A work area of the window's set ("par", "hal", "all", "ant", "ber", "csatnev").
    work_area* area(const char* suffix) const;
    const shell::radiokornyezet& env() const { return env_; }
    const shell::dolgozo& user() const { return user_; }
    void set_user(const shell::dolgozo& user) { user_ = user; }

    // Asks the pick list `urh_valasztolista` with an order code; a record number or -1.
    std::function<int(const QString& order_code)> valasztolista;
    // Called after every read that shows other records (the form redraws its boxes).
    std::function<void()> on_refresh;

    QString dir_mikrodbf;
    bool kileptetes = false;
    QString kodvaltas;
    QString akt_relation;
    // The window's "OnLine keresés" box: true a code box searches, false it edits the key.
    bool nyomkov = true;
    // The channel name of the shown station's frequency pair (not stored).
    QString csatnev;

    mikropartner ompar, bak_ompar;
    mikrohalozat omhal, bak_omhal;
    mikroallomas omall, bak_omall;
    mikroantenna omant, bak_omant;
    mikroberendezes omber, bak_omber;

private:
    void refresh();
    // The pick list asked and its row made current in `order`, read and shown.
    bool chosen(const QString& list_code, const QString& order);
    QString old_select_;
    shell::radiokornyezet env_;
    shell::dolgozo user_;
};

// The driving table's suffix of an order code ("par", "hal", "all").
QString mikro_driving_suffix(const QString& code);

}  // namespace qaltin::oldreg
