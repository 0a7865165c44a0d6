/*
 * Fills the derived columns of the terrain-profile tables: for each head it loads the samples
 * sharing its code, computes figures and writes them back by rowid, in one transaction. The CCIR
 * pass covers the heads first, then the Okumura pass follows for those it accepted. The first
 * failed read or write is remembered, turns later ones into no-ops and ends the run before its
 * commit. An interruption is looked for between heads and still commits the work done so far.
 */
#include "geodesy/terrain/profile_statistics.h"

#include "geodesy/terrain/effective_height.h"
#include "geodesy/terrain/run_context.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/text/text.h"
#include "platform/message.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qaltin::geodesy::terrain {

namespace {

QString tables_missing() { return QStringLiteral("Nem találom a METSZETH vagy a METSZET állományokat"); }

struct head {
    qint64 rowid = 0;
    QString kod;
    double okirany = 0, oktav = 0, lepeskoz = 0, freki = 0, aantmag = 0, vantmag = 0;
};

struct sample {
    qint64 rowid = 0;
    double tav = 0, tfmag = 0, felmag = 0;
    int fed = 0;
};

// Whether a sample's terrain counts for the effective height: the window depends on the
// profile's length.
bool counts_for_heff(double oktav, double tav)
{
    // A 5 km profile counts samples from 1 km on, a 10 km one from 2 km, and a 20 km one only
    // those from 3 to 15 km, both ends included.
    if (oktav < 1000)
        return true;
    if (oktav < 6000)
        return tav >= 1000;
    if (oktav < 12000)
        return tav >= 2000;
    return tav >= 3000 && tav <= 15000;
}

class statistics_run {
public:
    // The caller has to make sure that the catalogue holds both tables, and the catalogue must
    // outlive the run, which keeps references into it.
    statistics_run(db::database db, const db::catalogue& schema)
        : db_(std::move(db)), heads_def_(*schema.table(QStringLiteral("metszeth"))),
          samples_def_(*schema.table(QStringLiteral("metszet")))
    {
    }

    // The first read or write that failed, naming its table; every later one is skipped, and
    // the run ends without its commit.
    const QString& error() const { return error_; }

    std::vector<head> heads() const
    {
        std::vector<head> h;
        result<QSqlQuery> q = db_.exec(QStringLiteral(
            "SELECT rowid, kod, okirany, oktav, lepeskoz, freki, aantmag, vantmag FROM metszeth ORDER BY kod, rowid"));
        while (q && q->next())
            h.push_back({q->value(0).toLongLong(), q->value(1).toString(), q->value(2).toDouble(), q->value(3).toDouble(),
                         q->value(4).toDouble(), q->value(5).toDouble(), q->value(6).toDouble(),
                         q->value(7).toDouble()});
        if (read_failed(q, QStringLiteral("metszeth")))
            h.clear();
        return h;
    }

    std::vector<sample> samples(const head& h) const
    {
        std::vector<sample> s;
        if (!error_.isEmpty())
            return s;
        result<QSqlQuery> q = db_.exec(
            QStringLiteral("SELECT rowid, tav, tfmag, felmag, fed FROM metszet WHERE kod = ? ORDER BY tav, rowid"),
            {h.kod});
        while (q && q->next())
            s.push_back({q->value(0).toLongLong(), q->value(1).toDouble(), q->value(2).toDouble(),
                         q->value(3).toDouble(), q->value(4).toInt()});
        if (read_failed(q, QStringLiteral("metszet")))
            s.clear();
        return s;
    }

    void write_sample(qint64 rowid, std::initializer_list<std::pair<const char*, double>> values) const
    {
        write(samples_def_, rowid, values);
    }
    void write_head(qint64 rowid, std::initializer_list<std::pair<const char*, double>> values) const
    {
        write(heads_def_, rowid, values);
    }

    // The CCIR pass of one head: Fresnel clearance and Δh on each sample, heff on the head.
    void ccir(const head& h) const
    {
        const std::vector<sample> s = samples(h);
        std::vector<section_sample> profile;
        for (const sample& x : s)
            profile.push_back({x.tav, x.tfmag, x.felmag, x.fed});
        const ccir_section_figures f = ccir_section(profile, h.oktav, h.freki, h.aantmag, h.vantmag);
        // Results come one per sample from the front, so k pairs the two lists. They end at the
        // first height of 0 or less from the third sample on; rows beyond keep their former
        // values.
        for (size_t k = 0; k < f.samples.size(); ++k)
            write_sample(s[k].rowid, {{"atlatas", f.samples[k].atlatas}, {"cdh", f.samples[k].cdh}});
        write_head(h.rowid, {{"heff", f.heff}});
    }

    // The Okumura pass of one head: window heights, Δh, land-cover constant and slope.
    void okumura(const head& h) const
    {
        const std::vector<sample> s = samples(h);
        // With samples at whole steps, index i stands for the distance (i − 1) · lepeskoz: 10000 m
        // at 100 m gives n = 102 and the indexes 1 to 101.
        const int n = static_cast<int>(std::trunc(h.oktav / h.lepeskoz)) + 2;
        // h(1) … h(n−1) in distance order, 0 past the last sample.
        std::vector<double> height(size_t(std::max(n, 1)), 0.0);
        std::vector<int> fed(size_t(std::max(n, 1)), 0);
        for (int i = 1; i < n && size_t(i - 1) < s.size(); ++i) {
            height[size_t(i)] = s[size_t(i - 1)].tfmag;
            fed[size_t(i)] = s[size_t(i - 1)].fed;
        }
        // Window sizes in whole samples (a step that does not divide them is cut).
        const auto samples_in = [&](double metres) { return std::max(1, static_cast<int>(metres / h.lepeskoz)); };
        // At a 100 m step these are 10, 20, 30 and 100 samples; the minimum of 1 keeps the
        // division by d3 valid at coarse steps.
        const int d1 = samples_in(1000), d2 = samples_in(2000), d3 = samples_in(3000), d10 = samples_in(10000);
        const int w = h.freki < 700 ? d10 : d3;
        land_cover_mean cover(w);
        // Entries past the last sample are 0, so this test also keeps s[i − 1] inside the list.
        for (int i = 1; i < n && height[size_t(i)] > 0; ++i) {
            const sample& cur = s[size_t(i - 1)];
            // The window start moves outward with distance: at a 100 m step the sample at 5000 m
            // (i = 51) looks at indexes 20 to 51, the one at 15000 m (i = 151) at 51 to 151.
            int j = cur.tav < 1000 ? 1 : cur.tav < 3000 ? d1 : cur.tav < 8000 ? d2 : cur.tav < 13000 ? d3 : i - d10;
            j = std::clamp(j, 1, i);
            const terrain_window_figures window = terrain_window(height, j, i);
            const double fedconst = cover.add(fed, i);
            double teta = 0;
            // Sets the last 3 km against the 3 km that begin 10 km back: at a 100 m step, i = 101
            // compares indexes 71–101 with 1–31. Requiring i > d10 keeps the lowest index at 1;
            // nearer samples get 0.
            if (i > d10) {
                double hn = 0, hm = 0;
                for (int k = i - d3; k <= i; ++k)
                    hn += height[size_t(k)];
                for (int k = i - d10; k <= i - d10 + d3; ++k)
                    hm += height[size_t(k)];
                teta = (hn / d3 - hm / d3) / 10;
            }
            write_sample(cur.rowid, {{"jhmax", window.highest},
                                     {"jhmin", window.lowest},
                                     {"hatlag", window.mean},
                                     {"jdh", window.dh},
                                     {"fedconst", fedconst},
                                     {"jteta", teta}});
        }
    }

private:
    // A read that failed, at its start or at a later step, is kept as the run's error.
    bool read_failed(const result<QSqlQuery>& q, const QString& table) const
    {
        // next() answers false both at the end of the rows and on an error; lastError tells the
        // two apart.
        const QString why = !q ? q.error() : q->lastError().isValid() ? q->lastError().text() : QString();
        if (why.isEmpty())
            return false;
        if (error_.isEmpty())
            error_ = QStringLiteral("A(z) %1 tábla nem olvasható: %2").arg(table, why);
        return true;
    }

    void write(const db::table_def& def, qint64 rowid, std::initializer_list<std::pair<const char*, double>> values) const
    {
        if (!error_.isEmpty())
            return;
        QVariantMap row;
        for (const auto& [name, value] : values)
            row.insert(QLatin1String(name), clamp_to_field(*def.field(QLatin1String(name)), value));
        if (auto r = db_.update(def, row, QStringLiteral("rowid = ?"), {rowid}); !r)
            error_ = QStringLiteral("A(z) %1 táblába nem írható: %2").arg(def.name, r.error());
    }

    db::database db_;
    mutable QString error_;
    const db::table_def& heads_def_;
    const db::table_def& samples_def_;
};

}  // namespace

double clamp_to_field(const db::field_def& f, double v)
{
    // Width 5 with 1 decimal leaves 3 integer digits, so the range is −99.9 to 999.9, the minus
    // sign taking one digit's place. Rounding comes first: 999.96 becomes 1000.0, then 999.9.
    const int int_digits = f.width - (f.decimals > 0 ? f.decimals + 1 : 0);
    const double unit = std::pow(10.0, -f.decimals);
    const double high = std::pow(10.0, int_digits) - unit;
    const double low = -(std::pow(10.0, int_digits - 1) - unit);
    return std::clamp(text::round_to(v, f.decimals), low, high);
}

ccir_section_figures ccir_section(const std::vector<section_sample>& s, double oktav, double freki, double aantmag,
                                  double vantmag)
{
    ccir_section_figures out;
    if (s.empty()) {
        out.heff = aantmag;
        return out;
    }
    // A frequency in MHz gives the wavelength in metres: 300 MHz is 1 m. profile_statistics lets
    // only heads from 30 MHz up get here, so the divisor is not zero.
    const double lambda = 300 / freki;
    const double hs = aantmag + s[0].tfmag;
    const double d1 = s[0].tav;
    // The first two samples have none between them and the station to obstruct the path, so they
    // get fixed values; they also stay out of the heff mean.
    for (size_t k = 0; k < std::min<size_t>(2, s.size()); ++k)
        out.samples.push_back({99.9, 50});
    double highest = 10.0, lowest = 5000.0, sum = 0;
    int count = 0;
    for (size_t k = 2; k < s.size() && s[k].tfmag > 0; ++k) {
        const double hv = vantmag + s[k].tfmag;
        const double dm = s[k].tav;
        double clear = 99.9;
        if (dm > d1) {
            const double g = (hv - hs) / (dm - d1);
            for (size_t j = 1; j < k; ++j) {
                const double d = s[j].tav;
                const double r = std::sqrt(lambda * d * (dm - d) / dm);
                // Samples at a repeated distance have no Fresnel zone to measure.
                if (!(r > 0))
                    continue;
                clear = std::min(clear, (g * d + hs - s[j].tfmag) / r);
            }
        }
        clear = std::max(clear, -99.0);
        // Below 20 km Δh stays 50. From there it is 0.8 of the spread of heights beyond 10 km,
        // collected up to 50 km and unchanged after that: heights from 200 to 300 m give 80.
        double dh = 50;
        if (dm < 20000) {
            if (dm > 10000) {
                highest = std::max(highest, s[k].tfmag);
                lowest = std::min(lowest, s[k].tfmag);
            }
        } else {
            if (dm <= 50000) {
                highest = std::max(highest, s[k].tfmag);
                lowest = std::min(lowest, s[k].tfmag);
            }
            dh = 0.8 * (highest - lowest);
        }
        out.samples.push_back({clear, dh});
        if (counts_for_heff(oktav, dm)) {
            sum += s[k].tfmag - s[k].felmag;
            ++count;
        }
    }
    // An antenna of 30 m on ground of 200 m over a mean of 150 m gives 80; unlike in
    // heff_one_direction, a negative result is kept.
    out.heff = count > 0 ? hs - sum / count : aantmag;
    return out;
}

// Both ends are included and `from` must not exceed `to`. Heights 120, 180 and 150 give 180, 120,
// a mean of 150 and a Δh of 48.
terrain_window_figures terrain_window(const std::vector<double>& heights, int from, int to)
{
    double sum = 0, highest = 10.0, lowest = 5000.0;
    for (int k = from; k <= to; ++k) {
        sum += heights[size_t(k)];
        highest = std::max(highest, heights[size_t(k)]);
        lowest = std::min(lowest, heights[size_t(k)]);
    }
    return {highest, lowest, sum / (to - from + 1), 0.8 * (highest - lowest)};
}

double land_cover_mean::add(const std::vector<int>& fed, int i)
{
    // The sum carries over between calls, so i must run 1, 2, 3 … without a gap. With a window of
    // 3, i = 5 adds index 5 and drops index 2; until the window is full the divisor is i.
    weights_ += foszt(fed[size_t(i)]);
    if (i > window_)
        weights_ -= foszt(fed[size_t(i - window_)]);
    return i > window_ ? weights_ / window_ : weights_ / i;
}

int foszt(int fed)
{
    // The highest threshold reached decides, so 5120 (4096 + 1024) gives 7 and a value below 1024
    // gives 1.
    if (fed >= 16384)
        return 10;
    if (fed >= 8192)
        return 9;
    if (fed >= 4096)
        return 7;
    if (fed >= 2048)
        return 5;
    if (fed >= 1024)
        return 2;
    return 1;
}

profile_statistics_result profile_statistics(const QString& workdir, const std::function<bool()>& interrupted)
{
    const std::function<bool()> stop = interrupted ? interrupted : std::function<bool()>(megszakitas_set);
    profile_statistics_result answer;
    // Loaded at the first call and kept, so the references held by statistics_run stay valid; a
    // failed load is kept too.
    static const result<db::catalogue> schema = db::catalogue::load(QStringLiteral(":/refdata/schema/work.schema"));
    result<db::database> db = open_directory_tables(workdir);
    if (!schema || !schema->table(QStringLiteral("metszeth")) || !schema->table(QStringLiteral("metszet")) || !db ||
        !db->table_exists(QStringLiteral("metszeth")) || !db->table_exists(QStringLiteral("metszet")) || stop()) {
        answer.error = tables_missing();
        ui::status(answer.error, 2000);
        return answer;
    }
    db::transaction tx(*db);
    const statistics_run run(*db, *schema);
    // A failed read or write stops the run; the rollback leaves every row as it was.
    const auto failed = [&] {
        if (run.error().isEmpty())
            return false;
        ui::clear_status();
        answer.error = QStringLiteral("A terepmetszet-statisztika nem menthető: %1").arg(run.error());
        ui::status(answer.error, 2000);
        return true;
    };
    const std::vector<head> heads = run.heads();
    if (failed())
        return answer;
    const auto direction = [](const head& h) { return whole_number_text(h.okirany, 3); };

    std::vector<const head*> usable;
    for (const head& h : heads) {
        if (stop()) {
            answer.interrupted = true;
            break;
        }
        ui::status(direction(h) + QStringLiteral(" irányban CCIR heff számítása"), 0);
        // A head without a usable frequency or step has no statistics; the others still get theirs.
        if (h.freki < 30 || !(h.lepeskoz > 0)) {
            if (h.freki < 30)
                ui::status(QStringLiteral("Rossz a megadott frekvencia, kisebb 30 MHz-nél!!!"), 3000, true);
            // Both values are divisors later on. The head is left out of both passes, while `ok`
            // can still become true.
            answer.failed_heads.append(h.kod);
            continue;
        }
        run.ccir(h);
        if (failed())
            return answer;
        usable.push_back(&h);
    }
    for (const head* h : usable) {
        if (answer.interrupted || stop()) {
            answer.interrupted = true;
            break;
        }
        ui::status(direction(*h) + QStringLiteral(" irányban japán dh számítása"), 0);
        run.okumura(*h);
        if (failed())
            return answer;
    }
    ui::clear_status();
    // An interrupted run is committed too and answers `ok` together with `interrupted`, so a
    // caller has to look at both.
    if (!tx.commit()) {
        answer.error = QStringLiteral("A terepmetszet-statisztika nem menthető: %1").arg(tx.error());
        ui::status(answer.error, 2000);
        return answer;
    }
    answer.ok = true;
    return answer;
}

profile_statistics_result profile_statistics()
{
    return profile_statistics(work_dir());
}

}  // namespace qaltin::geodesy::terrain
