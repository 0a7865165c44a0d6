// The terrain-section tables of a coverage calculation (`metszeth` under `proh`, `metszet`
// under `pro`, in the work directory): their opening with the upgrade of the older head
// layout, their rebuilding from the terrain model's raw sections (`meth`, `met`) and the
// three passes of section figures (CCIR effective height and clearance, the Okumura terrain
// statistics with land cover, the path angle).

#include "planning/coverage/input_para.h"
#include "planning/coverage/sections.h"

#include "geodesy/terrain/effective_height.h"
#include "geodesy/terrain/profile_statistics.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/db/alias_registry.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>

#include <cmath>
#include <numbers>

namespace qaltin::planning::coverage {

namespace terrain = geodesy::terrain;

namespace {

// These two strings are the keys under which the alias registry tracks the head and sample tables.
// The open checks, the opening and close_prox have to use the same ones, or an alias would stay
// open.
const QString proh = QStringLiteral("proh");
const QString pro = QStringLiteral("pro");

QString open_failed(const QString& dir, const char* file)
{
    return QStringLiteral("Sikertelen file nyitási kísérlet!") + u'\n'
           + QDir::toNativeSeparators(QDir(dir).filePath(QLatin1String(file)));
}

// A null or missing value becomes an empty string, so a caller can test for blank without a
// separate null check.
QString text_of(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString direction_text(double okirany) { return terrain::whole_number_text(okirany, 3); }

// One head as the passes read it.
struct section_head {
    // The row's own key in metszeth. Figures are written back through it, so an update hits
    // exactly the row that was read, whatever its kod holds.
    qint64 rowid = 0;
    QString kod;
    double okirany = 0, oktav = 0, freki = 0, aantmag = 0, vantmag = 0, lepeskoz = 0;
};

// Pairs a sample with the rowid it came from. The calculations take only the inner sample, so
// results find their way back by position in the vector returned by samples().
struct stored_sample {
    qint64 rowid = 0;
    terrain::section_sample s;
};

// The reads and writes of one run over the section tables: the first failure is kept, and
// every later step is skipped, so the run ends without its commit.
class section_run {
public:
    // Only a reference is kept, so the database handle has to outlive the run. In
    // metszetx_szamitasok it is the one in prox_db_, which is why close_prox comes after the last
    // read or write there.
    explicit section_run(const db::database& db) : db_(db) {}
    const QString& error() const { return error_; }

    // A failed read records the error and returns an empty list, so the loops over the heads
    // simply do not run and the error is reported at the end.
    std::vector<section_head> heads()
    {
        std::vector<section_head> out;
        auto rows = db::read_all(db_, QStringLiteral("SELECT rowid, kod, okirany, oktav, freki, aantmag, vantmag, "
                                                     "lepeskoz FROM metszeth ORDER BY rowid"));
        if (!rows) {
            fail(rows.error());
            return out;
        }
        for (const QVariantList& r : *rows)
            out.push_back({r[0].toLongLong(), r[1].toString(), r[2].toDouble(), r[3].toDouble(), r[4].toDouble(),
                           r[5].toDouble(), r[6].toDouble(), r[7].toDouble()});
        return out;
    }

    // Sorted by distance from the start of the section, with equal distances in stored order. The
    // calculations rely on this: index 0 is the starting point, and positions stand for steps
    // along the path.
    std::vector<stored_sample> samples(const section_head& h)
    {
        std::vector<stored_sample> out;
        if (!error_.isEmpty())
            return out;
        auto rows = db::read_all(db_,
                                 QStringLiteral("SELECT rowid, tav, tfmag, felmag, fed FROM metszet WHERE kod = ? "
                                                "ORDER BY tav, rowid"),
                                 {h.kod});
        if (!rows) {
            fail(rows.error());
            return out;
        }
        for (const QVariantList& r : *rows)
            out.push_back({r[0].toLongLong(), {r[1].toDouble(), r[2].toDouble(), r[3].toDouble(), r[4].toInt()}});
        return out;
    }

    // Only the named columns are updated. The three passes can therefore fill different columns of
    // the same row without disturbing each other.
    void write_sample(qint64 rowid, std::initializer_list<std::pair<const char*, double>> values)
    {
        write(sample_table(), rowid, values);
    }
    void write_head(qint64 rowid, std::initializer_list<std::pair<const char*, double>> values)
    {
        write(head_table(), rowid, values);
    }

    // Later errors are dropped, because the first one is the cause and the rest would mostly
    // follow from it.
    void fail(const QString& why)
    {
        if (error_.isEmpty())
            error_ = why;
    }

private:
    // Each value is fitted to its column's definition before the update. The column lookup is
    // dereferenced unchecked, so a name passed here must exist in the table definition; a misspelt
    // one is not reported as an error.
    void write(const db::table_def& def, qint64 rowid, std::initializer_list<std::pair<const char*, double>> values)
    {
        if (!error_.isEmpty())
            return;
        QVariantMap row;
        for (const auto& [name, value] : values)
            row.insert(QLatin1String(name), terrain::clamp_to_field(*def.field(QLatin1String(name)), value));
        if (auto r = db_.update(def, row, QStringLiteral("rowid = ?"), {rowid}); !r)
            fail(QStringLiteral("A(z) %1 táblába nem írható: %2").arg(def.name, r.error()));
    }

    const db::database& db_;
    QString error_;
};

// Pass 1 of one section: clearance and CCIR Δh of the samples, effective height of the head.
void ccir_pass(section_run& run, const section_head& h)
{
    const std::vector<stored_sample> s = run.samples(h);
    std::vector<terrain::section_sample> profile;
    for (const stored_sample& x : s)
        profile.push_back(x.s);
    const terrain::ccir_section_figures f = terrain::ccir_section(profile, h.oktav, h.freki, h.aantmag, h.vantmag);
    for (size_t k = 0; k < f.samples.size(); ++k)
        run.write_sample(s[k].rowid, {{"atlatas", f.samples[k].atlatas}, {"cdh", f.samples[k].cdh}});
    run.write_head(h.rowid, {{"heff", f.heff}});
}

}  // namespace

// The catalogue is loaded at the first call and lives until the program ends, so the returned
// reference stays valid and may be kept by callers. The head's definition comes from the coverage
// schema, the samples' from the work schema.
const db::table_def& head_table()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/coverage.schema"));
    return *cat.table(QStringLiteral("metszeth"));
}

const db::table_def& sample_table()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/work.schema"));
    return *cat.table(QStringLiteral("metszet"));
}

double earth_bulge(double tav, double oktav, double k) { return tav * (oktav - tav) / k / 12756000.0; }

// Returns the 1-based index of the first sample in the window that ends at sample i, which lies t
// metres out; d is the full window length and s the step. The farther out, the longer the window.
// With d = 10000 and s = 500, t = 5000 reaches back 4 samples, 9000 reaches back 6, 13000 reaches
// back 16, and beyond 15000 the full 20.
int okumura_window_start(int i, double t, double d, double s)
{
    // Whole steps in 1000 m. Between 1 and 3 km the window starts at a fixed place near that
    // distance instead of moving with i: a step of 100 gives 10 and a start at 9, a step of 500
    // gives 2 and a start at 2.
    const int d1 = static_cast<int>(1000 / s);
    int j = 0;
    if (t < 1000)
        j = 1;
    else if (t < 3000)
        j = d1 > 2 ? d1 - 1 : d1;
    else if (t > 1.5 * d)
        j = i - static_cast<int>(d / s);
    else if (t > 1.2 * d)
        j = i - static_cast<int>(0.8 * d / s);
    else if (t > 0.8 * d)
        j = i - static_cast<int>(0.3 * d / s);
    else
        j = i - static_cast<int>(0.2 * d / s);
    // Keeps the window inside the samples and never empty. A step above 1000 m makes d1 zero, for
    // example, and index 0 holds no sample.
    return std::clamp(j, 1, i);
}

// Element k of the result belongs to samples[k]. The result may be shorter than the input, because
// it ends at the first sample without a positive height; callers must loop over the result's
// length. A step that is zero, negative or not a number gives an empty result.
std::vector<okumura_terrain> okumura_terrain_pass(const std::vector<terrain::section_sample>& samples, double oktav,
                                                  double s, double dhtav, double fedtav)
{
    std::vector<okumura_terrain> out;
    if (!(s > 0))
        return out;
    // One more than the number of points, counting both ends: 10000 m in steps of 500 gives 20 + 2
    // = 22, so i runs from 1 to 21. Samples beyond that count are left out.
    const int n = static_cast<int>(oktav / s) + 2;
    // h(1 … n−1) and f(1 … n−1) in distance order, 0 where there is no sample; h(n) is 0.
    std::vector<double> h(size_t(std::max(n, 1)) + 1, 0.0);
    std::vector<int> f(h.size(), 0);
    for (int i = 1; i < n && size_t(i - 1) < samples.size(); ++i) {
        h[size_t(i)] = samples[size_t(i - 1)].tfmag;
        f[size_t(i)] = samples[size_t(i - 1)].fed;
    }
    // Distances turned into whole numbers of steps, rounded down. With a step of 500, d3 is 6 and
    // d10 is 20.
    const int d3 = static_cast<int>(3000 / s), d10 = static_cast<int>(10000 / s);
    // The land-cover averaging length in samples. An averaging distance shorter than one step
    // would give 0, so at least one sample is used.
    int w = static_cast<int>(fedtav / s);
    if (w == 0)
        w = 1;
    // One averaging object serves the whole section and is handed each index once, in rising
    // order. Keep it outside the loop, and do not skip or reorder the calls.
    terrain::land_cover_mean cover(w);
    // A height of 0 marks missing terrain, and nothing past such a gap is calculated. The same
    // test protects samples[i - 1], since h is positive only where a sample was copied in.
    for (int i = 1; i < n && h[size_t(i)] > 0; ++i) {
        const double t = samples[size_t(i - 1)].tav;
        const int j = okumura_window_start(i, t, dhtav, s);
        const terrain::terrain_window_figures win = terrain::terrain_window(h, j, i);
        okumura_terrain o;
        o.jhmax = win.highest;
        o.jhmin = win.lowest;
        o.hatlag = win.mean;
        o.jdh = win.dh;
        o.fedconst = cover.add(f, i);
        // The slope needs a full 10 km behind the sample; nearer samples keep the structure's own
        // jteta. The condition also keeps the lowest index, i - d10, at 1 or more.
        if (i > d10) {
            double hn = 0, hm = 0;
            for (int k = i - d3; k <= i; ++k)
                hn += h[size_t(k)];
            for (int k = i - d10; k <= i - d10 + d3; ++k)
                hm += h[size_t(k)];
            // Mean height of the last 3 km minus that of the 3 km starting 10 km back, divided by
            // 10, so roughly metres per kilometre. With a step of 500 and i = 21, samples 15 to 21
            // are set against 1 to 7; means of 300 and 250 give 5. Both sums hold d3 + 1 samples
            // because the loops include both ends.
            o.jteta = (hn / (d3 + 1) - hm / (d3 + 1)) / 10;
        }
        out.push_back(o);
    }
    return out;
}

// Angles in degrees, positive when the transmitting antenna is higher than the receiving one.
// Element k belongs to samples[k], and as in the Okumura pass the list stops at the first gap in
// the terrain. Since tfmag already holds the earth bulge, curvature is not added again.
std::vector<double> path_angles(const std::vector<terrain::section_sample>& samples, double aantmag, double vantmag)
{
    std::vector<double> out;
    if (samples.empty())
        return out;
    const double ha = samples[0].tfmag + aantmag;
    // The first sample is the foot of the mast, whose distance would be the divisor, so it gets a
    // fixed near-vertical angle instead of a calculated one.
    out.push_back(89);
    // For ha = 250, a receiving antenna of 10, terrain at 140 and a distance of 10000, the ratio
    // is 100 / 10000 and the angle about 0.57 degrees.
    for (size_t k = 1; k < samples.size() && samples[k].tfmag > 0 && samples[k].tav > 0; ++k)
        out.push_back(std::atan((ha - vantmag - samples[k].tfmag) / samples[k].tav) * 180 / std::numbers::pi);
    return out;
}

// ---------------------------------------------------------------- opening and creating

bool qupla_fbterv_inputpara::create_metszeth(const QString& dir)
{
    auto db = terrain::open_directory_tables(dir);
    outcome made = db ? terrain::recreate_table(*db, head_table()) : outcome::failure(db.error());
    if (!made) {
        ui::message(QStringLiteral("Sikertelen metszeth.dbf tábla létrehozás!") + u'\n' + made.error(), ui::msg_stop,
                    QStringLiteral("Gond"));
        return false;
    }
    return true;
}

bool qupla_fbterv_inputpara::create_metszet(const QString& dir)
{
    auto db = terrain::open_directory_tables(dir);
    return db && terrain::recreate_table(*db, sample_table());
}

// Closes only the aliases this object opened, so tables that were already open elsewhere stay
// open. It also drops the database handle: references taken from prox_db_ are invalid afterwards,
// and a transaction on it must have ended before.
void qupla_fbterv_inputpara::close_prox()
{
    db::alias_registry& aliases = db::alias_registry::instance();
    if (own_proh_)
        aliases.close(proh);
    if (own_pro_)
        aliases.close(pro);
    own_proh_ = own_pro_ = false;
    prox_db_.reset();
}

// On success prox_db_ is set, and the caller has to call close_prox when done. On failure a
// message has been shown. An alias that is already open is used as it stands and not marked as
// owned.
bool qupla_fbterv_inputpara::use_metszetx_alias_prox()
{
    db::alias_registry& aliases = db::alias_registry::instance();
    const QString dir = work_dir();
    // Both tables must be open: one of them alone is not enough to work on.
    if (aliases.is_open(proh) && aliases.is_open(pro) && prox_db_)
        return true;
    auto db = terrain::open_directory_tables(dir);
    if (!db) {
        ui::message(open_failed(dir, "metszeth.dbf"), ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    if (!aliases.is_open(proh)) {
        if (!db->table_exists(QStringLiteral("metszeth")) && !create_metszeth(dir))
            return false;
        // The freki_rx column tells the layouts apart: a head table without it is the older one
        // and is converted before use.
        if (!db->has_column(QStringLiteral("metszeth"), QStringLiteral("freki_rx"))) {
            // The start-up lays the table down empty in its older layout: only a table that
            // holds the user's calculations is worth telling about (one that cannot be
            // counted is taken to hold some).
            if (db->row_count(QStringLiteral("metszeth")) != 0)
                ui::message(QStringLiteral("A Te régi verziós számítási táblád átkonvertálom az új formára a bill. után"),
                            ui::msg_info, QStringLiteral("Verzió váltás"));
            // The older table is kept under its old name; the new one takes its rows.
            db::transaction tx(*db);
            // Each step runs only if the previous one succeeded, and the commit comes last, so a
            // failure part-way does not commit a half-converted table.
            outcome r = tx.active() ? outcome() : outcome::failure(db->last_error());
            // A table left from an earlier conversion would occupy the name needed by the rename
            // below.
            if (r && db->table_exists(QStringLiteral("metszeth_old")))
                r = db->drop_table(QStringLiteral("metszeth_old"));
            if (r)
                r = db->rename_table(QStringLiteral("metszeth"), QStringLiteral("metszeth_old"));
            if (r)
                r = db->create_table(head_table());
            if (r)
                r = db->copy_rows(QStringLiteral("metszeth_old"), QStringLiteral("metszeth"));
            if (r && !tx.commit())
                r = outcome::failure(tx.error());
            if (!r) {
                ui::message(QStringLiteral("Sikertelen metszeth.dbf tábla létrehozás!") + u'\n' + r.error(), ui::msg_stop,
                            QStringLiteral("Gond"));
                return false;
            }
        }
        if (outcome tags = db->create_missing_tags(head_table()); !tags) {
            ui::message(open_failed(dir, "metszeth.dbf") + u'\n' + tags.error(), ui::msg_warning, QStringLiteral("Gond"));
            return false;
        }
        aliases.open(proh);
        own_proh_ = true;
    }
    if (!aliases.is_open(pro)) {
        const bool have = db->table_exists(QStringLiteral("metszet")) || create_metszet(dir);
        outcome tags = have ? db->create_missing_tags(sample_table()) : outcome::failure(QString());
        if (!tags) {
            ui::message(open_failed(dir, "metszet.dbf"), ui::msg_warning, QStringLiteral("Gond"));
            // The head alias may have been opened just above. Closing it here avoids leaving one
            // table open without the other.
            close_prox();
            return false;
        }
        aliases.open(pro);
        own_pro_ = true;
    }
    prox_db_ = *db;
    return true;
}

int qupla_fbterv_inputpara::metszetx_fedinfosulyozo(int fed) { return terrain::foszt(fed); }

// ---------------------------------------------------------------- rebuilding the sections

bool qupla_fbterv_inputpara::metxdbf_to_metszetxdbf(const head_record& head)
{
    const QString dir = work_dir();
    auto raw = terrain::open_directory_tables(dir);
    if (!raw || !raw->table_exists(QStringLiteral("meth")) || !raw->table_exists(QStringLiteral("met"))
        || interrupt_requested()) {
        ui::status(QStringLiteral("Nem találom a METH vagy a MET állományokat"), 2000);
        return false;
    }
    // A missing value reads as 0 and is refused here, before either table is touched, because
    // earth_bulge divides by k. The negated comparison also catches a value that is not a number.
    const double k = head.value(QStringLiteral("fstenyezo")).toDouble();
    if (!(k > 0)) {
        ui::message(QStringLiteral("A földsugár-tényező (k) nem pozitív szám, a terepmetszetek nem készülnek el!"),
                    ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    ui::status(QStringLiteral("Dolgozom ..."), 0);
    auto meth = db::read_all(*raw, QStringLiteral("SELECT mhkod, mhkpeovx, mhkpeovy, mhoktav, mhirany, mhlepkoz "
                                                  "FROM meth ORDER BY rowid"));
    // If reading meth failed, its error is passed on in met, so the single check below covers both
    // reads.
    auto met = meth ? db::read_all(*raw, QStringLiteral("SELECT mkod, mtav, mfed, mmag FROM met ORDER BY rowid"))
                    : result<QList<QVariantList>>::failure(meth.error());
    if (!met) {
        ui::clear_status();
        ui::message(met.error(), ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    if (!use_metszetx_alias_prox()) {
        ui::clear_status();
        return false;
    }
    const db::database& db = *prox_db_;
    const db::table_def& hdef = head_table();
    const db::table_def& sdef = sample_table();
    QString error;
    QStringList without_samples;
    // Position in met, shared by all sections and never moved back. Each section takes the run of
    // samples that starts here, which makes one pass enough but requires met to be grouped in the
    // order of meth.
    qsizetype m = 0;
    {
        // The inner block ends the transaction before close_prox drops the database handle it
        // works on.
        db::transaction tx(db);
        outcome o = tx.active() ? outcome() : outcome::failure(db.last_error());
        if (o)
            if (auto emptied = db.change(QStringLiteral("DELETE FROM metszeth")); !emptied)
                o = outcome::failure(emptied.error());
        if (o)
            if (auto emptied = db.change(QStringLiteral("DELETE FROM metszet")); !emptied)
                o = outcome::failure(emptied.error());
        for (const QVariantList& mh : *meth) {
            if (!o)
                break;
            if (interrupt_requested()) {
                o = outcome::failure(QStringLiteral("A terepmetszetek beolvasása megszakítva, a metszettáblák nem változtak."));
                break;
            }
            const QString mhkod = mh[0].toString();
            // mhkod stays as read, for the exact comparison with the samples' codes. The stored
            // code is built from its number by profile_code, for head and samples alike, so that
            // the later lookup by kod finds them.
            const QString kod = terrain::profile_code(mhkod.trimmed().toInt());
            const double oktav = mh[3].toDouble();
            QVariantMap row;
            // Copied first, so that the section's own values below overwrite whatever head holds
            // under the same names.
            for (const db::field_def& f : hdef.fields)
                if (head.contains(f.name))
                    row.insert(f.name, head.value(f.name));
            row[QStringLiteral("kod")] = kod;
            row[QStringLiteral("kpeovx")] = qRound64(mh[1].toDouble());
            row[QStringLiteral("kpeovy")] = qRound64(mh[2].toDouble());
            row[QStringLiteral("oktav")] = oktav;
            row[QStringLiteral("okirany")] = mh[4].toDouble();
            row[QStringLiteral("lepeskoz")] = mh[5].toDouble();
            for (const char* zero : {"heff", "jkvantmag", "ckvantmag", "agazi", "vgazi"})
                row[QLatin1String(zero)] = 0;
            row[QStringLiteral("erp")] = head.value(QStringLiteral("pant")).toDouble();
            for (const char* code : {"aantkod", "vantkod"})
                if (text_of(head.value(QLatin1String(code))).trimmed().isEmpty())
                    row[QLatin1String(code)] = QStringLiteral("  0");
            if (auto added = db.insert(hdef, row); !added) {
                o = outcome::failure(QStringLiteral("A(z) metszeth táblába nem írható: %1").arg(added.error()));
                break;
            }
            const qsizetype first = m;
            // With sections 1, 2 and samples coded 2, 1, 1, section 1 finds a 2 and takes nothing,
            // section 2 takes that one, and two samples remain. The check after the loop then
            // refuses the import. A code repeated in meth ends the same way, its second section
            // finding no samples.
            for (; m < met->size() && (*met)[m][0].toString() == mhkod; ++m) {
                const QVariantList& s = (*met)[m];
                const double tav = s[1].toDouble();
                const double mmag = s[3].toDouble();
                const double felmag = earth_bulge(tav, oktav, k);
                QVariantMap sample;
                sample[QStringLiteral("kod")] = terrain::profile_code(s[0].toString().trimmed().toInt());
                sample[QStringLiteral("tav")] = tav;
                sample[QStringLiteral("felmag")] = felmag;
                // A raw height of zero or less is stored as exactly 0, without the bulge. Adding
                // it would turn a missing height into a small positive one, and the passes would
                // no longer stop there.
                sample[QStringLiteral("tfmag")] = mmag > 0 ? mmag + felmag : 0.0;
                sample[QStringLiteral("fed")] = s[2].toInt();
                // The remaining columns are result columns. Samples after a terrain gap, which the
                // Okumura and angle passes never write, therefore keep 0 there.
                for (const db::field_def& f : sdef.fields)
                    if (!sample.contains(f.name))
                        sample.insert(f.name, 0);
                if (auto added = db.insert(sdef, sample); !added) {
                    o = outcome::failure(QStringLiteral("A(z) metszet táblába nem írható: %1").arg(added.error()));
                    break;
                }
            }
            // Only noted when nothing failed: after a failed insert the section would also look
            // empty, and the real error must stay.
            if (o && m == first)
                without_samples.append(kod.trimmed());
        }
        // Samples that do not follow their sections in order would be lost without a word.
        if (o && (!without_samples.isEmpty() || m < met->size()))
            o = outcome::failure(QStringLiteral("A MET állomány mintái nem a METH metszeteinek sorrendjében követik "
                                                "egymást (minta nélküli metszet: %1; fel nem dolgozott minta: %2 db), "
                                                "a metszettáblák nem változtak.")
                                     .arg(without_samples.isEmpty() ? QStringLiteral("nincs") : without_samples.join(u", "))
                                     .arg(met->size() - m));
        if (o && !tx.commit())
            o = outcome::failure(QStringLiteral("A metszettáblák nem menthetők: %1").arg(tx.error()));
        if (!o)
            error = o.error();
    }
    close_prox();
    ui::clear_status();
    if (!error.isEmpty()) {
        ui::message(error, ui::msg_warning, QStringLiteral("Gond"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- section figures

bool qupla_fbterv_inputpara::metszetx_szamitasok()
{
    if (!use_metszetx_alias_prox())
        return false;
    const db::database& db = *prox_db_;
    section_run run(db);
    bool stopped = false;
    QString refusal;
    {
        db::transaction tx(db);
        if (!tx.active())
            run.fail(db.last_error());
        const std::vector<section_head> heads = run.heads();
        // Pass 1: CCIR effective height and clearance.
        for (const section_head& h : heads) {
            // The assignment inside the condition is intended: it remembers the interruption, so
            // the later passes and the commit are skipped even if the request is no longer
            // reported.
            if (!run.error().isEmpty() || (stopped = interrupt_requested()))
                break;
            ui::status(direction_text(h.okirany) + QStringLiteral(" irányban CCIR heff számítása"), 0);
            // One section below 30 MHz refuses the whole run, including sections already
            // calculated, since the commit is skipped.
            if (h.freki < 30) {
                refusal = QStringLiteral("Rossz a megadott frekvencia, kisebb 30 MHz-nél!!!");
                break;
            }
            ccir_pass(run, h);
        }
        // Pass 2: Okumura terrain statistics and land cover.
        for (const section_head& h : heads) {
            if (!refusal.isEmpty() || !run.error().isEmpty() || stopped || (stopped = interrupt_requested()))
                break;
            ui::status(direction_text(h.okirany) + QStringLiteral(" irányban japán dh számítása"), 0);
            const std::vector<stored_sample> s = run.samples(h);
            std::vector<terrain::section_sample> profile;
            for (const stored_sample& x : s)
                profile.push_back(x.s);
            // A head whose lepeskoz is 0 yields no figures here, and its samples keep what they
            // had in these columns.
            const std::vector<okumura_terrain> figures = okumura_terrain_pass(
                profile, h.oktav, h.lepeskoz, besugpara_okumura_dhtav, besugpara_okumura_fedtav);
            for (size_t i = 0; i < figures.size(); ++i) {
                const okumura_terrain& o = figures[i];
                run.write_sample(s[i].rowid, {{"jhmax", o.jhmax},
                                              {"jhmin", o.jhmin},
                                              {"hatlag", o.hatlag},
                                              {"jdh", o.jdh},
                                              {"fedconst", o.fedconst},
                                              {"jteta", o.jteta}});
            }
        }
        // Pass 3: the path angle.
        for (const section_head& h : heads) {
            if (!refusal.isEmpty() || !run.error().isEmpty() || stopped || (stopped = interrupt_requested()))
                break;
            ui::status(QStringLiteral("Alfa szög számítása ") + direction_text(h.okirany) + QStringLiteral(" irányban."),
                       0);
            const std::vector<stored_sample> s = run.samples(h);
            std::vector<terrain::section_sample> profile;
            for (const stored_sample& x : s)
                profile.push_back(x.s);
            const std::vector<double> alfa = path_angles(profile, h.aantmag, h.vantmag);
            for (size_t i = 0; i < alfa.size(); ++i)
                run.write_sample(s[i].rowid, {{"alfa", alfa[i]}});
        }
        // A refused frequency, an interruption or a failed write leaves every figure as it was.
        if (refusal.isEmpty() && !stopped && run.error().isEmpty() && !tx.commit())
            run.fail(tx.error());
    }
    close_prox();
    ui::clear_status();
    // At most one outcome is reported, with a refused frequency first, then an error, then an
    // interruption.
    if (!refusal.isEmpty()) {
        ui::status(refusal, 0, true, true);
        return false;
    }
    if (!run.error().isEmpty()) {
        ui::message(QStringLiteral("A terepmetszetek jellemzői nem menthetők: %1").arg(run.error()), ui::msg_warning,
                    QStringLiteral("Gond"));
        return false;
    }
    if (stopped) {
        ui::status(QStringLiteral("A terepmetszetek számítása megszakítva, a metszettáblák nem változtak."), 2000);
        return false;
    }
    return true;
}

}  // namespace qaltin::planning::coverage
