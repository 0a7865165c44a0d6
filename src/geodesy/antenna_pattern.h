#pragma once
// The antenna pattern store of the reference directory (`antenna` headers and
// `antenna_irkar` points) and the gain lookups over it: the gain of one pattern toward a
// direction, the combined horizontal and vertical gain, and the fixed reference VHF
// receiving antenna. The store is only read; it is created empty when it is missing.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qaltin::geodesy {

// Answers of opening the store.
inline constexpr int antenna_store_opened = 0;
inline constexpr int antenna_store_created = 100;
inline constexpr int antenna_no_templates = -101;
inline constexpr int antenna_copy_failed = -102;
inline constexpr int antenna_header_unreadable = -111;
inline constexpr int antenna_points_unreadable = -112;

inline constexpr int antenna_code_width = 10;

const db::catalogue& reference_catalogue();

// Key of a pattern as its points carry it: the code padded to its width, plane, polarisation.
QString aksp_key(const QString& akod, const QString& sik, const QString& pol);

struct pattern_point {
    double irany = 0;     // degrees from the main beam
    double nyereseg = 0;  // dB, a gain or an attenuation as the header says
};

struct antenna_header {
    qint64 rowid = 0;
    QString akod, sik, pol, anttipus, gyarto, frsav, anev;
    double fo_g = 0;
    int ref_dipol = 0;
    int a_nyereseg = 0;  // 1: the points are attenuations below fo_g
    double ehviszony = 0;
    double nyilasszog = 0;
};

class antenna_store {
public:
    struct opening;
    // open_antenna: the store of the directory, its missing tables created and missing
    // tags rebuilt; an existing table keeps its rows.
    static opening open(const QString& refdir);

    std::optional<antenna_header> header(const QString& akod, const QString& sik, const QString& pol) const;
    // The pattern's points in increasing direction.
    QList<pattern_point> points(const QString& akod, const QString& sik, const QString& pol) const;
    // The `anev` of the first header of the code; empty when there is none.
    QString anev(const QString& akod) const;
    const db::database& database() const { return db_; }

private:
    db::database db_;
};

struct antenna_store::opening {
    std::optional<antenna_store> store;
    int code = antenna_store_opened;  // 0 or 100 when opened, else a negative code
    QString error;                    // the Hungarian text of a failure
    QString error_title;              // "Figyelem" for a message box, empty for a status text
};

// The direction relative to the main beam: 360 - (M - A) when A < M, else A - M.
double relative_direction(double main_azimuth, double wanted_azimuth);

// The pattern's value at direction r: the straight line through the first point at or past
// r and the point before it; past the last point the line through the last two, before the
// second the line through the first two. One point answers its own value, and two points
// of the same direction the later one's. nullopt for a pattern without points.
std::optional<double> pattern_value(const QList<pattern_point>& points, double r);

// A gain, or why there is none: a missing pattern is told apart from a real 0 dB.
struct gain_answer {
    double db = 0;
    bool found = false;
    QString notice;  // the "no pattern" notice when found is false
};

// "ANTG_EIR": gain of the pattern (code, plane, polarisation) toward the wanted azimuth.
gain_answer ant_getantg(const antenna_store& store, const QString& akod, const QString& sik, const QString& pol,
                        double main_azimuth, double wanted_azimuth);
// "ANTG_EIR_FULL": main gain less the horizontal and vertical pattern attenuations toward
// the wanted azimuth and the path's elevation angle.
gain_answer ant_getnyereseg(const antenna_store& store, const QString& akod, const QString& pol,
                            double main_azimuth, double wanted_azimuth, double antenna_elevation,
                            double path_elevation);
// "CCIRURHVEVOANTG_EIR": gain of the reference VHF receiving antenna, 0 to -13 dB.
double ant_getccirurh_vevoantg(double main_azimuth, double wanted_azimuth);

// "MEH_FILL_ANTG": the gains of every section of the section tables of the work directory:
// on each head `agazi` (the base antenna toward the section), `vgazi` (the mobile antenna
// toward the base), `erp` = `pant` + `agazi` and `aantg` = `agazi`; on each sample with
// terrain `galfa`, the base antenna's vertical-plane value at the path angle `alfa` (seen
// from behind where the section lies more than 90 degrees off the main beam), 0 on the
// others. The whole fill lands or nothing of it: a failure is the answer's error, naming
// the table. Stops before the next head when `interrupted` answers true (the heads done
// are kept).
outcome meh_fill_antg(const antenna_store& store, const QString& workdir, const std::function<bool()>& interrupted);

// "MUSORH_FILL_ANTG": the gains of one broadcast coverage head of the work directory's `musorh`
// (the row of `kod`; an empty `kod` takes the table's first row in `kod` order): the main gain
// Gm of `aantkod` (horizontal plane, polarisation `aantpolar`) toward its own main beam `aantir`,
// `erp` = `pant` + Gm, `aantfog` = Gm, `mr_anta_f` = 1, and for each direction d = 0, 10 … 350
// `mr_aa`d (three digits) = Gm less the gain toward d. The row's values land together or not
// at all; no row of that code is a failure.
outcome musorh_fill_antg(const antenna_store& store, const QString& workdir, const QString& kod = QString());

// Answers of the scratch copy.
inline constexpr int tmpant_created = 120;
inline constexpr int tmpant_no_templates = -121;
inline constexpr int tmpant_copy_failed = -122;

// "TMPANT_CREAT": the scratch copy of one pattern in the temporary directory's file: the tables
// `tmpantenna` (the header's layout, one empty row) and `tmpantenna_irkar` (the points' layout,
// tag `irany`), laid down anew (an earlier copy and its rows go). 120, or -121 / -122 after the
// message of the store's making; `error` says why.
int tmpant_creat(const QString& tmpdir, QString* error = nullptr);

// "TMPANT_FILL": the header of the pattern (code, plane, polarisation) over the single row of
// `tmpantenna`, memo included (blank when the store has no such header), and its points in
// increasing direction over the rows of `tmpantenna_irkar` in their order: `irany` and
// `nyereseg` rewritten, rows appended when the copy runs out, the rows left over deleted (all
// of them for a pattern without points). All of it lands or none.
outcome tmpant_fill(const antenna_store& store, const QString& tmpdir, const QString& akod, const QString& sik,
                    const QString& pol);

// The single entry point by operation code. A store given by the caller stays as it is;
// without one the routine opens the store of the running environment's reference directory
// for the call. A store that cannot be opened is a failure (with its message shown), never
// a gain; a missing pattern answers a null value after its notice.
result<QVariant> antenna(const QVariant& operation, const QVariantList& args = {},
                         const antenna_store* open_store = nullptr);

}  // namespace qaltin::geodesy
