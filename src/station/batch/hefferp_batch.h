#pragma once
// The batch calculations over the networks whose partner code, network code and document
// number match three code patterns: the average ERP of every cell from its antenna's
// horizontal pattern, the ground height and the twelve-direction effective heights of every
// station from the terrain model, the link length and antenna azimuth of fixed stations; and
// the check of cells without antenna and antennas without pattern. What the run has to say
// goes into one result text. One press of the button is one transaction: a failed write
// leaves the registry as it was.

#include "geodesy/geo_types.h"
#include "geodesy/terrain/dtm_vez.h"
#include "shell/environment.h"
#include "shell/user.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace qaltin::station {

class registry_session;

// The terrain model as the calculations ask it; by default the procedure `dtm_vez` on the
// model of the running setup (types 1 and 11).
struct hefferp_terrain {
    std::function<geodesy::terrain::dtm_vez_result(geodesy::eov_point)> point;
    std::function<geodesy::terrain::dtm_vez_result(geodesy::eov_point, double direction)> heff;
};

class qev_calc_kot_hefferp {
public:
    // The opening arguments: partner code, network code, document number, each a text or
    // left out. A missing partner code becomes the setup's own partner code; the network
    // code and the document number get a closing "*".
    explicit qev_calc_kot_hefferp(const QVariantList& args = {});
    ~qev_calc_kot_hefferp();
    qev_calc_kot_hefferp(const qev_calc_kot_hefferp&) = delete;
    qev_calc_kot_hefferp& operator=(const qev_calc_kot_hefferp&) = delete;

    QString get_ekod = QStringLiteral("*");
    QString get_hkod = QStringLiteral("*");
    QString get_okiratszam = QStringLiteral("*");
    bool cb_calc_erp = true;
    bool cb_calc_tfmag = true;
    bool cb_calc_heff = true;
    bool cb_calc_antir = false;
    bool cb_kozpont = true;
    bool cb_modrec = false;
    QString szoveg = QStringLiteral("Futási eredmények kijelzése");

    shell::radiokornyezet oenv;
    shell::dolgozo worker;
    // Where the terrain model is read; tests point it at a model of their own.
    geodesy::terrain::dtm_vez_options dtm_options;
    // Stands in for the terrain model when set (tests).
    hefferp_terrain terrain;

    // "Számítás": the ticked calculations in the order 1, 2, 3, 4.
    void szamitasok();
    // "Antenna ellenőrzés".
    void check_antenna();

    // The average ERP in W of a cell of the given ERP (dBW) over the attenuations (dB) of
    // its horizontal pattern; -999.99 for an ERP below -99 dBW.
    static double calc_erp(double erp, const QList<double>& csill);

private:
    struct cell_row;
    struct station_row;
    bool database_open();
    void database_close();
    void add(const QString& line);
    void add_empty();
    void heading(const QString& pkod, const QString& hkod, const QString& okirat, bool indent);
    QList<cell_row> cell_rows() const;
    QList<station_row> station_rows() const;
    // Calculation 1 and the antenna check share the walk; false when no row was selected.
    bool cell_walk(bool write);
    void close_cell_walk(int count);
    bool calc_tfmag();
    bool calc_heff();
    bool calc_antir();
    bool station_skipped(const station_row& s, bool central_only) const;
    bool write(const QString& statement, const QVariantList& binds);
    geodesy::terrain::dtm_vez_result ask_point(geodesy::eov_point p) const;
    geodesy::terrain::dtm_vez_result ask_heff(geodesy::eov_point p, double direction) const;

    std::unique_ptr<registry_session> session_;
    QString last_heading_;
    bool heading_seen_ = false;
    QString write_error_;
    // The first read that failed: it stops the run as a failed write does (the read answers
    // no row from then on).
    mutable QString read_error_;
    void unread(const QString& error) const;
    bool failed() const;
};

}  // namespace qaltin::station
