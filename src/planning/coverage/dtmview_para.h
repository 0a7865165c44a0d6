#pragma once
// `dtmview_para`: the settings of a terrain-profile drawing and the profiles it draws. Each
// object keeps a pair of profile tables of its own in the work directory (heads and
// samples, named with the object's name stem), fills them with one profile between two
// points read from the terrain model or with the sections of a saved coverage calculation
// (a `.meh` head file with its `.me` sample file), and removes them with the drawings'
// bitmaps. Drawing and printing happen elsewhere.

#include "platform/db/database.h"
#include "shell/environment.h"

#include <QString>

#include <optional>

namespace qaltin::planning::coverage {

// Answers of the single-profile operations.
inline constexpr int profile_made = 40;
inline constexpr int profile_head_not_saved = -42;

class dtmview_para {
public:
    dtmview_para();
    ~dtmview_para();
    dtmview_para(const dtmview_para&) = delete;
    dtmview_para& operator=(const dtmview_para&) = delete;

    bool cb_projektnev = true;
    bool cb_fedettseg = true;
    bool cb_egysegesszelsoertek = true;
    bool cb_kpvposszekot = false;
    bool cb_fresnelzona = false;
    double fstenyezo = 1.3333333;
    int abratipus = 1;
    int abramod = 1;
    int peldanyszam = 1;
    QString printernev;
    bool cb_reppreview = false;
    QString projektnev = QStringLiteral("Default projektnév");
    int adatforras = 3;
    double e_kpeovx = 245800;
    double e_kpeovy = 646000;
    double e_kphant = 20;
    double e_vpeovx = 248000;
    double e_vpeovy = 656000;
    double e_vphant = 15;
    double e_frekvencia = 450;
    double e_lepeskoz = 50;
    double fb_iranystart = 0;
    double fb_iranystop = 355;
    double fb_iranykoz = 10;
    double szelsoertek_hmin = 0;
    double szelsoertek_hmax = 1200;
    double szelsoertek_tavmin = 200;
    double szelsoertek_tavmax = 1000;
    // The name stem of this object's profile tables: eight characters drawn from the clock.
    QString dtmprofilx_sys3;
    bool cb_withppcalcultable = true;
    std::optional<shell::radiokornyezet> oenv;
    QString fb_filename;
    double fb_lepeskoz = 200;

    // A copy of the running program's environment when there is one, else the default setup.
    void Init();
    QString work_dir() const;
    // The names of this object's two tables in the work directory's file.
    QString head_table_name() const { return QStringLiteral("dtmprofilh_") + dtmprofilx_sys3; }
    QString sample_table_name() const { return QStringLiteral("dtmprofilt_") + dtmprofilx_sys3; }
    // The work directory's connection while the tables are open.
    const std::optional<db::database>& profile_database() const { return db_; }

    bool create_dtmprofilx();
    // Deletes the tables and the drawings they name (only files inside the work directory).
    bool close_dtmprofilx();
    int make_kpvpmetszet();
    int ppc_adatellenorzes();
    int ppc_dtmmetszetx_fill_dtmprofilx();
    bool fbmeh_to_dtmprofilx();

private:
    std::optional<db::database> db_;
    bool own_aliases_ = false;
};

}  // namespace qaltin::planning::coverage
