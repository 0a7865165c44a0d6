#pragma once
// The effective-height editor `qev_siteheff` without its widgets: one station's effective
// heights, one per direction, in the work table `tmpscxsiteheff` of the work directory.
// Heights are typed, pre-filled for 12 or 36 fixed directions, lowered by a fixed amount, or
// computed from the terrain model for the station's EOV position; OK hands the heights back
// in ascending direction with their mean, Cancel hands back nothing.
//
// The table never stands empty: while it holds no direction it holds the row -1 / -1, which
// the first direction added overwrites. Every change of the table is one transaction: a
// write that fails leaves the list as it was and says so.

#include "station/registry/registry_sheet.h"

#include "geodesy/geo_types.h"
#include "geodesy/terrain/dtm_vez.h"
#include "platform/db/database.h"
#include "platform/result.h"
#include "shell/environment.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qaltin::station {

// The answers of the editor.
inline constexpr double heff_none = -999;        // OK with no height left
inline constexpr double heff_cancelled = -2002;  // closed without OK
// A row holds a value above this height (and at a direction of 0 or more).
inline constexpr double heff_no_value = -999;

// The one call kind the editor serves.
inline const QString heff_call_kind = QStringLiteral("WinUrhKar");

// The caller's EOV position as the terrain calculation may use it: x 0 … 400000, y 400000 …
// 990000, bounds included.
bool heff_eov_in_range(geodesy::eov_point p);

// The mean of the heights of the rows holding a value, rounded to 2 decimals; 0 for none.
double heff_mean(const QList<registry::heff_row>& rows);
bool heff_holds_value(const registry::heff_row& row);

// The directions from 0 below 360 by the step: 30 gives 0, 30, … 330.
QList<int> fixed_directions(int step);

// The inputs of the terrain calculation ("DTM számítás alapján").
struct heff_terrain_input {
    double szakaszhossz = 15000;  // section length, m: 10000 … 25000
    double lepeskoz = 500;        // sample step, m: 100 … 2000
    int iranykoz = 30;            // direction spacing, degrees: 5 … 360
    bool negativertek = true;     // negative heights allowed
};

// The arguments of the terrain routine's effective-height fan for the station and inputs.
QVariantList heff_terrain_arguments(geodesy::eov_point p, const heff_terrain_input& in);

class qev_siteheff {
public:
    struct row {
        qint64 rid = 0;
        int irany = -1;
        double heff = -1;
    };
    enum class calculation { refused, interrupted, failed, merged };

    // Loading: the environment from the running program's, the work table created anew with
    // the empty-list row. When it cannot be made, kileptetes() is set.
    qev_siteheff();
    explicit qev_siteheff(const shell::radiokornyezet& env);

    bool kileptetes() const { return kileptetes_; }
    QString whivas_uzemmod() const { return whivas_uzemmod_; }
    bool has_caller() const { return caller_.has_value(); }

    // Start: with "WinUrhKar" the caller's heights are loaded (repeated directions stay
    // repeated) and its position kept for the terrain calculation. Any other text warns
    // and leaves the list empty; a call kind that is not text loads nothing and says nothing.
    // A load that fails leaves the editor unusable (kileptetes()).
    void start(const QVariant& call_kind, const QList<registry::heff_row>& a_siteheff, geodesy::eov_point caller);

    // The rows in the table's order (direction, then as added); a failure naming the work
    // table when it cannot be read.
    result<QList<row>> rows() const;
    // The mean shown in `heffatlag`, as last computed.
    double heffatlag() const { return heffatlag_; }
    // `heffatlag_calcul`: recomputes and answers the mean; a table that cannot be read is
    // told, and the mean stays as it was.
    double heffatlag_calcul();

    // "Hozzáad": the typed direction's row takes the height, else a row is added.
    bool add(int irany, double heff);
    // `fill_nirany`: every missing direction of the step gets a row of 0 m; rows at other
    // directions stay. A step below 1 is refused with its message.
    bool fill_nirany(int step);
    // "Eltolás": the amount is taken from every height holding a value; answers the count
    // changed (after the message "…darab heff érték módosítva."), nullopt when the write failed.
    std::optional<int> shift(int amount);
    // A height typed into the grid.
    bool set_heff(qint64 rid, double heff);
    // "Számít": the caller's position through the terrain model; see calculation.
    calculation dtmszamit(const heff_terrain_input& in);

    // OK: the heights holding a value in ascending direction and their mean (-999 for none);
    // 0 and no heights when the call kind was not served. The work table is released.
    struct ok_answer {
        double win_return = heff_none;
        QList<registry::heff_row> a_siteheff;
        // The table could not be read (told): nothing is handed back, and the editor stays.
        bool failed = false;
    };
    ok_answer ok();
    // Cancel: -2002.
    double cancel();

    // Where the terrain model and its work table `tmpheff` are read; the work directory
    // defaults to the editor's. Tests point it at a model of their own.
    geodesy::terrain::dtm_vez_options dtm_options;
    // Stands in for the terrain routine when set (tests).
    std::function<geodesy::terrain::dtm_vez_result(const QVariantList&, const geodesy::terrain::dtm_vez_options&)> terrain;

    // The table, for a test that spoils its writes.
    const db::database& work() const { return work_; }
    QString work_dir() const { return work_dir_; }

private:
    void open(const shell::radiokornyezet& env);
    // Runs the change in one transaction; false (the list as it was, the message shown) when
    // a write failed.
    bool change(const std::function<bool()>& writes);
    // Inside a change: the row of the direction takes the height, else the empty-list row
    // is overwritten, else a row is appended.
    bool put(int irany, double heff, bool replace_same_direction);
    bool insert(int irany, double heff);
    bool update(qint64 rid, const QVariantMap& values);
    // Keeps the reason of a failed write for the message.
    template <class R>
    bool noted(const R& r);
    // The row of the direction, nullopt for none; a read that failed is noted as a write's
    // failure is, and answers a failure.
    result<std::optional<qint64>> rid_of(int irany);
    bool merge_tmpheff();

    db::database work_;
    QString work_dir_;
    bool kileptetes_ = false;
    QString whivas_uzemmod_ = QStringLiteral("NORMAL");
    std::optional<geodesy::eov_point> caller_;
    double heffatlag_ = 0;
    QString write_error_;
};

}  // namespace qaltin::station
