#pragma once
// `qupla_fbterv_inputpara`: the input of a base-station coverage calculation (the base
// station, the mobile station and the calculation settings), filled from a cell or a
// station of the station registry, exchanged with the head record of the terrain-section
// tables, and recorded in the planning input database `bse` of the saved-calculations
// directory. The same object runs the terrain-section work (sections.cpp).

#include "platform/db/database.h"
#include "platform/result.h"
#include "shell/environment.h"
#include "shell/user.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qaltin::planning::coverage {

struct okumura_tables;
struct curve_row;

// A head record of the section tables: one value per head field, named as the fields.
using head_record = QVariantMap;

// The environment a planning object works in: a copy of the running program's when there
// is one, else the default setup.
shell::radiokornyezet planning_environment();

// The name of a saved calculation made from a station name: the characters a file name
// cannot hold (and a path separator) become '_', so the file stays in its directory;
// "default" for an empty name.
QString meh_file_stem(const QString& station_name);

class qupla_fbterv_inputpara {
public:
    qupla_fbterv_inputpara();

    // --- base station
    QString fb_nev = QStringLiteral("Bázis neve");
    QString fb_cim_varos = QStringLiteral("Bázis település");
    QString fb_cim_utca = QStringLiteral("Bázis utca");
    QString fb_cim_hazszam = QStringLiteral("Bázis házszám");
    double fb_eovx = 245800;
    double fb_eovy = 646000;
    double fb_antmag = 20;
    double fb_pant = 6;
    qint64 fb_antid = 0;
    QString fb_antkod = QStringLiteral("  0");
    double fb_antazimut = 0;
    // --- mobile station
    QString ml_nev = QStringLiteral("Mobil");
    double ml_eovx = 0;
    double ml_eovy = 0;
    double ml_antmag = 1.5;
    double fb_freki_tx = 462;
    double fb_freki_rx = 452;
    // --- calculation settings
    double calc_sugar = 90000;
    double calc_lepeskoz = 200;
    double calc_irany_start = 0;
    double calc_irany_stop = 355;
    double calc_irany_lepeskoz = 10;
    double calc_fstenyezo = 1.33333;
    QString fb_projekt_jellege = QStringLiteral("13");
    QString fb_projekt_nev = QStringLiteral("Projekt neve");
    double fb_antelevacio = 0.0;
    bool make_terepmetszet = true;
    bool make_terepcalcul = true;
    bool make_besugcalcul = true;
    bool make_zavarcalcul = true;
    QString meh_filenev = QStringLiteral("fb.meh");
    qint64 id_projektid = 0;
    qint64 id_allomasid = 0;
    qint64 id_fbcalcpid = 0;
    qint64 id_cella = 0;
    QString id_forrasdbcname;
    QString id_forrastipus;
    // The class's own environment, made by Init.
    std::optional<shell::radiokornyezet> oenv;
    // The running program's user, or every right when the class runs alone: a row of the
    // input database is written only with its save right (bit 1 or 2 of `jog`).
    shell::dolgozo worker;
    QString id_forrasdbfnevelo;
    // The last rows written to the input database, field name → value.
    std::optional<QVariantMap> obse_input;
    std::optional<QVariantMap> obse_site;
    std::optional<QVariantMap> obse_cella;
    // Slots for further tables of the input database; no operation fills them.
    std::optional<QVariantMap> obse_tereph, obse_terepp, obse_eirph;
    double besugmodszer = 0;
    double besugpara_okumura_dhtav = 10000;
    double besugpara_okumura_fedtav = 1600;
    double besugpara_okumura_dhkor_atlatashe = 0.6;
    bool besugpara_okumura_vhantg = true;

    // A copy of the running program's environment when there is one, else the default setup.
    void Init();
    // The directories of the own environment (absolute, '/' separators).
    QString work_dir() const;
    QString meh_dir() const;
    QString ref_dir() const;

    // --- the head exchange
    void fill_from_proh_memvar(const head_record& head);
    // Outwards `freki` is the higher of the two frequencies; the dialog's direction and
    // switch values are set only when the record holds a number `kezdir`.
    void fill_to_proh_memvar(head_record& head) const;

    // --- filling from the station registry. The registry's tables are those of the
    // connection given (the container the caller opened under the alias prefix). A read
    // that fails is the answer's error, and the object is then as it was.
    outcome fill_from_qorqev_cella(const db::database& qorqev, const QString& dbcname, const QString& prefix,
                                   qint64 cellaid);
    outcome fill_from_qorqev_site(const db::database& qorqev, const QString& dbcname, const QString& prefix,
                                  qint64 siteid);
    // The same with the container that holds the prefix's `cella` table open.
    outcome fill_from_qorqev_cella(const QString& dbcname, const QString& prefix, qint64 cellaid);
    outcome fill_from_qorqev_site(const QString& dbcname, const QString& prefix, qint64 siteid);

    // The positioned rows of the registry (an empty map for a row that is missing).
    struct qorqev_rows {
        QVariantMap site, cella, antenna, frekvencia;
    };
    void property_from_qorqev(const QString& dbcname, const QString& prefix, const QString& source_kind,
                              const qorqev_rows& rows);

    // --- the planning input database
    bool bsedbc_open();
    bool bsedbc_copyfromref();
    bool bsedbc_close();
    // "NEWINPUT": records a new calculation input (true or false); any other operation −1.
    QVariant main_bsecalcul(const QString& operation, const QVariant& = {}, const QVariant& = {},
                            const QVariant& = {});
    bool bse_createnewinput();
    bool bse_createnewsite();
    bool bse_createnewcella();
    bool dtm_makemetszet() { return true; }
    bool bse_is_open() const { return bse_.has_value(); }

    // --- the terrain-section tables and their figures (sections.cpp)
    bool use_metszetx_alias_prox();
    bool metszetx_open_prox() { return use_metszetx_alias_prox(); }
    bool create_metszeth(const QString& dir);
    bool create_metszet(const QString& dir);
    bool metxdbf_to_metszetxdbf(const head_record& head);
    bool metszetx_szamitasok();
    static int metszetx_fedinfosulyozo(int fed);
    // Lets go of `proh` and `pro` where this object opened them.
    void close_prox();
    // The connection of the work directory's tables while `proh` and `pro` are open.
    const std::optional<db::database>& prox_database() const { return prox_db_; }
    // --- the Okumura field strength (okumura.cpp)
    // The whole pass over the open or opened section tables; closes them. False when it
    // was refused (a frequency from 1500 MHz, a reference table missing), failed or was
    // interrupted: the sections then keep their earlier values.
    bool okumura_maincalcul();
    enum class pass_answer { done, failed, interrupted };
    // The base values and corrections of every sample; expects the section tables open.
    pass_answer oku_fill_jb0();
    // The curves of the height classes around heff: below (curve A) and above (curve B).
    std::pair<std::vector<curve_row>, std::vector<curve_row>> oku_jb0_to_heab(const okumura_tables& tables,
                                                                            double heff) const;
    double oku_get_fedkorrekcio(int variant, double fedconst, double freki) const;
    bool oku_fill_jkalfa() { return true; }

    // Asked before each section; by default the interrupt flag `megszakitas`.
    std::function<bool()> interrupted;

private:
    bool interrupt_requested() const;
    bool append_bse_row(const QString& table, const QVariantMap& values, const QString& key,
                        std::optional<QVariantMap>& record, const QString& failure);
    outcome fill_from_qorqev(const db::database& qorqev, const QString& dbcname, const QString& prefix,
                             const QString& source_kind, const QString& first_table, qint64 id);

    std::optional<db::database> bse_;
    std::optional<db::database> prox_db_;
    bool own_proh_ = false;
    bool own_pro_ = false;
};

}  // namespace qaltin::planning::coverage
