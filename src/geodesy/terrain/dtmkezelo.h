#pragma once
// The terrain-model class `dtmkezelo`: a start point, an end point and a point to read as
// properties; the terrain model read with numeric codes (0 success, negative failure, the
// text in `ret_message`); two-point profiles into its profile tables; the great-circle
// distance and direction between the two points; and the line-of-sight clearance of radio
// links over their profiles.
//
// Every method that reads terrain opens the model at its start and closes it at its end.

#include "geodesy/geo_types.h"
#include "geodesy/terrain/profile.h"
#include "geodesy/terrain/terrain_model.h"
#include "platform/db/database.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace qaltin::geodesy::terrain {

namespace code {
inline constexpr int bad_arguments = -31;   // met_pont_pont called without its arguments
inline constexpr int header_not_saved = -41;
inline constexpr int tables_not_open = -41;
inline constexpr int zavreport_not_open = -51;
}  // namespace code

// The clearance results of a pair too close to profile, and their floor.
inline constexpr double clearance_unset = 99.9;
inline constexpr double clearance_floor = -99.9;

// One sample of the clearance walk: the worst ratio of the line of sight's height over the
// terrain (plus the 4/3-earth bulge, and the clutter for the second) to the first Fresnel
// radius.
struct clearance {
    double ground = clearance_unset;
    double cover = clearance_unset;
};
// h_tx, h_rx: antenna levels at the ends; d_total: path length (m); step: sampling step;
// f_mhz: frequency. The samples at the ends (the first, and those closer than one step to
// the far end) are left out.
clearance line_of_sight(const std::vector<profile_sample>& samples, double h_tx, double h_rx, double d_total,
                        double step, double f_mhz);

class dtmkezelo {
public:
    // Runs Init.
    dtmkezelo();
    ~dtmkezelo();
    dtmkezelo(const dtmkezelo&) = delete;
    dtmkezelo& operator=(const dtmkezelo&) = delete;

    // Directory texts (".\tmp\"), resolved against `start_dir` (the current directory when
    // empty).
    QString tmpdir = QStringLiteral(".\\tmp\\");
    int pont_fedettseg = 0;
    int pont_magassag = 0;
    bool pont_hun = false;
    QString ret_message;
    QString dtmdir = QStringLiteral(".\\dtm\\");
    bool qordtm = false;
    double pont_eovx = 246000, pont_eovy = 646000;
    double kpeovx = 246000, kpeovy = 646000;
    double vpeovx = 250000, vpeovy = 650000;
    int ret_valasz = 0;
    QString refdir = QStringLiteral(".\\refdbf\\");
    double ok_irany = 0;
    double ok_tavolsag = 1000;
    double lepeskoz = 100;
    int kulsoid = 0;
    QString start_dir;

    // Model access: 0 or the codes −1 … −4 with `ret_message` and `ret_valasz` set.
    int dtmopen_start();
    // Closes the model and the profile tables; a profile whose tables cannot be
    // committed sets the failure code.
    void database_close();
    // Reads (pont_eovx, pont_eovy): 0, or a failure code with the values set to 0, 0, false.
    int get_fedmag();
    static int char2byte_to_shortint(uchar lo, uchar hi);

    // One point, with the model opened and closed around it.
    int met_pont_informacio();
    int met_pont_informacio(double x, double y);
    // args: start x, start y, end x, end y, step, optionally the caller's id. The profile
    // goes into freshly created profile tables as profile 1.
    int met_pont_pont(const QVariantList& args);
    // Creates both profile tables afresh; they stay open. 0, or −41 when they cannot be made.
    int cr_dtmmetszetxdbf();

    // Distance and direction from the start to the end point (needs no terrain model);
    // false with `ret_message` when a point lies outside the projection.
    bool calcul_kpxyvpxy_irtav();
    // The point at that distance from the start point along `ok_irany`, into pont_eovx/y.
    bool calcul_kpxyirtav_pxy(double distance);
    // Header and samples of one profile from the start point along `ok_irany` over
    // `ok_tavolsag` at `lepeskoz`; the model and the profile tables must be open.
    int get_metszet_pont_egyirany(int profile_id);

    // The profiles of every link of `ppcalculh` into `ppcalcult`, the stations from
    // `allomas`, all three tables of `tables`.
    int met_ppcalculh(const db::database& tables);
    // The clearance of every pair of the table `zavreport` of `tables`; answers the number
    // of profiles begun, or a failure code when the table or the model is missing.
    int zavreport_atlatas(const db::database& tables);

    void Init();

    // The profile tables' file (tables.db of tmpdir), and the samples of the last profile.
    QString profile_tables_dir() const;
    const std::vector<profile_sample>& last_profile() const { return last_profile_; }

private:
    terrain_dirs dirs() const;
    QString dir_of(const QString& setting) const;
    int fail(int code, const QString& message);
    int developer_warning(int code, const QString& message);
    int set_read(const point_read& r);
    int get_metszet_ok_ppcalcult(const db::database& tables, const db::table_def& ppcalcult, const QVariant& ppcalchid);

    terrain_model model_{front_end::dtmkezelo};
    std::unique_ptr<db::database> profile_db_;
    std::unique_ptr<db::transaction> profile_tx_;
    std::vector<profile_sample> last_profile_;
};

}  // namespace qaltin::geodesy::terrain
