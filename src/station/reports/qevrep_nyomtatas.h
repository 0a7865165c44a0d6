#pragma once
// The datasheet printing run of the station registry: selects the stations that match four
// code patterns into a report database of its own, builds the texts the sheets print and
// prints the network, station, antenna, equipment, safety-distance, UMTS-fee and station-list
// sheets as one job (preview, printer or PDF file); or the single antenna or equipment sheet
// of a register.

#include "platform/report/layout.h"
#include "shell/environment.h"
#include "shell/user.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qaltin::db {
class database;
}

namespace qaltin::station {

class registry_session;
class report_database;

// One row of the selection `tmprep_reportid`.
struct report_station {
    QString partnerkod, halozatkod, okiratszam, allomaskod;
    qint64 halozatid = 0, siteid = 0, berid = 0;
};

class qevrep_nyomtatas {
public:
    // Init: the environment and user of the running program, or the default setup and every
    // right when it runs alone.
    qevrep_nyomtatas();
    ~qevrep_nyomtatas();
    qevrep_nyomtatas(const qevrep_nyomtatas&) = delete;
    qevrep_nyomtatas& operator=(const qevrep_nyomtatas&) = delete;

    QString partnerkod, halozatkod, okiratszam, allomaskod;
    bool cb_sqlszurofeltetel = true;
    bool cb_halozat = true, cb_site = true, cb_frekvencia = true, cb_antenna = true, cb_berendezes = true;
    bool cb_euadatlap = false, cb_umtsdij = false, cb_sitelist = false, cb_uiglap = false;
    bool cb_reppreview = false;
    QString printernev;
    QString muvelet;
    qint64 antennaid = -1;
    qint64 berendezesid = -1;
    // When set, the sheets are written into this PDF file instead of going to a printer; a
    // file there already is replaced only after the question, unless it is `pdf_confirmed`
    // (the name just chosen in a dialog that asked).
    QString pdf_file;
    QString pdf_confirmed;

    shell::radiokornyezet oenv;
    shell::dolgozo worker;

    void nyomtatas();

    // What the last call printed, for the caller that wants to know.
    const report::document& document() const { return doc_; }
    const QList<report_station>& selection() const { return selection_; }
    bool printed() const { return printed_; }
    bool interrupted() const { return interrupted_; }
    // The read or write that stopped the last run, naming its table; empty when none did.
    const QString& failure() const { return failure_; }

private:
    bool database_open();
    void database_close();
    bool select_stations();
    bool run_sheets();
    void network_sheet(const report_station& s);
    void station_sheet(const report_station& s);
    void antenna_sheets(const QList<qint64>& antids);
    void equipment_sheets(const QList<qint64>& berids);
    bool safety_sheet();
    void umts_sheet();
    void station_list();
    void antenna_egyediadatlap();
    void berendezes_egyediadatlap();
    // The guard, the opening and the output of a single datasheet around make.
    void single_sheet(qint64 id, const QString& no_record, const std::function<void()>& make);
    void output();
    // The end of every run: the databases closed, the status cleared, and the word that the
    // user stopped it.
    void finish();
    static void reset_megszakitas();

    const db::database& reg() const;
    // The reads and writes of a run. The first one that fails is kept in failure_ and every
    // later one is skipped, so the run stops with its message and prints nothing.
    QList<QVariantMap> rows_of(const db::database& db, const QString& sql, const QVariantList& binds = {});
    std::optional<QVariantMap> row_of(const db::database& db, const QString& sql, const QVariantList& binds = {});
    [[nodiscard]] bool write(const db::database& db, const QString& sql, const QVariantList& binds = {});
    // True, after its message, when a read or write stopped the run.
    bool report_failure() const;
    QString equipment_text(qint64 berid);
    void put_station_codes(QVariantMap& row, const report_station& s);

    std::unique_ptr<registry_session> session_;
    std::unique_ptr<report_database> report_db_;
    QList<report_station> selection_;
    report::document doc_;
    bool printed_ = false;
    bool interrupted_ = false;
    QString failure_;
};

}  // namespace qaltin::station
