/*
 * Holds one station's heights in a small database table and applies each edit as a unit. open()
 * makes the table with its placeholder row, start() loads the caller's list, and later edits run
 * through change(), which wraps put() and update() in a transaction and reports the reason kept by
 * noted(). After an edit, heffatlag_calcul() refreshes the cached mean that ok() returns. A set
 * caller_ marks a served call; without it there is neither a terrain calculation nor a hand-back
 * of heights. A successful ok() and cancel() release the table, so they come last.
 */
#include "station/dialogs/siteheff_editor.h"

#include "station/registers/register_frame.h"

#include "geodesy/terrain/work_tables.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/interrupt.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace qaltin::station {

namespace {

// Parsed once and then shared. The SQL texts below spell out the same table and column names, so a
// change here has to be made there too.
const db::table_def& work_def()
{
    static const db::table_def def =
        parse_table_def(QStringLiteral("table tmpscxsiteheff\n  irany N 3\n  heff N 7.2\n  tag irany irany\n"));
    return def;
}

const QString title_figyelem = QStringLiteral("Figyelem");

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

}  // namespace

// The two ranges meet only at 400000, so a swapped pair is refused: x 650000 with y 200000 fails
// both tests. A NaN coordinate fails as well.
bool heff_eov_in_range(geodesy::eov_point p)
{
    return p.x >= 0 && p.x <= 400000 && p.y >= 400000 && p.y <= 990000;
}

// The placeholder row -1 / -1 is excluded by its direction, not its height: a height of -1 at
// direction 90 is a real value.
bool heff_holds_value(const registry::heff_row& row)
{
    return row.irany > -1 && row.heff > heff_no_value;
}

// Rows without a value count neither in the sum nor in the divisor: 12, 15 and the placeholder
// give 27 / 2 = 13.5. The 0 for an empty list is for display; ok() answers -999 in that case.
double heff_mean(const QList<registry::heff_row>& rows)
{
    double sum = 0;
    int n = 0;
    for (const registry::heff_row& r : rows)
        if (heff_holds_value(r)) {
            sum += r.heff;
            ++n;
        }
    return n == 0 ? 0 : round2(sum / n);
}

QList<int> fixed_directions(int step)
{
    QList<int> out;
    // A step of 0 would never reach 360 and the loop would not end.
    if (step < 1)
        return out;
    // A step that does not divide 360 leaves a shorter last gap: 100 gives 0, 100, 200 and 300.
    for (int d = 0; d < 360; d += step)
        out.append(d);
    return out;
}

// The terrain routine takes its arguments by position, so order and count must stay as they are.
// The fan ends one spacing short of the full circle: 30 puts 330 and 30 into the list, and 360
// puts 0 and 360.
QVariantList heff_terrain_arguments(geodesy::eov_point p, const heff_terrain_input& in)
{
    return {geodesy::terrain::dtm_type::heff_fan,
            p.x,
            p.y,
            in.szakaszhossz,
            in.lepeskoz,
            0.0,
            double(360 - in.iranykoz),
            double(in.iranykoz),
            0.0,
            QStringLiteral("CCIR"),
            3000.0,
            in.negativertek ? 1 : 0};
}

qev_siteheff::qev_siteheff()
{
    shell::radiokornyezet env;
    shell::dolgozo worker;
    shell::load_form_environment(env, worker);
    open(env);
}

qev_siteheff::qev_siteheff(const shell::radiokornyezet& env)
{
    open(env);
}

// The placeholder is inserted only if the table opened. This insert runs outside change(), so a
// failure shows no message here and is known only by kileptetes_.
void qev_siteheff::open(const shell::radiokornyezet& env)
{
    work_dir_ = env.dir_path(env.tmpdir);
    if (!open_work_table(env, work_def(), work_) || !insert(-1, -1))
        kileptetes_ = true;
}

void qev_siteheff::start(const QVariant& call_kind, const QList<registry::heff_row>& a_siteheff, geodesy::eov_point caller)
{
    if (kileptetes_)
        return;
    if (call_kind.typeId() != QMetaType::QString)
        return;
    // The text is kept even when it is then refused; a call kind that is not text leaves the
    // initial value in place.
    whivas_uzemmod_ = call_kind.toString();
    if (whivas_uzemmod_ != heff_call_kind) {
        ui::message(QStringLiteral("Ismeretlen hívást kapott a heff számító!"), ui::msg_warning, title_figyelem, 25000);
        return;
    }
    // From here on the call counts as served, which ok() and dtmszamit() test through caller_.
    caller_ = caller;
    const bool loaded = change([&] {
        for (const registry::heff_row& h : a_siteheff)
            if (!put(h.irany, h.heff, false))
                return false;
        return true;
    });
    // A list loaded in part must not reach the caller on OK: the editor leaves instead.
    if (!loaded)
        kileptetes_ = true;
    // The window shows the cached mean right after the start, so it has to be computed here, even
    // for an empty list.
    heffatlag_calcul();
}

result<QList<qev_siteheff::row>> qev_siteheff::rows() const
{
    QList<row> out;
    // A table that is not open counts as an empty list, not as a failure.
    if (!work_.is_open())
        return out;
    const auto read = db::read_all(work_, QStringLiteral("SELECT rowid, irany, heff FROM tmpscxsiteheff ORDER BY irany, rowid"));
    if (!read)
        return result<QList<row>>::failure(read.error());
    for (const QVariantList& r : *read)
        out.append({r.value(0).toLongLong(), r.value(1).toInt(), r.value(2).toDouble()});
    return out;
}

// Works from a fresh read of the table, so after a rolled-back change it yields the mean of the
// restored list.
double qev_siteheff::heffatlag_calcul()
{
    const auto all = rows();
    if (!all) {
        ui::message(all.error(), ui::msg_warning, title_figyelem);
        return heffatlag_;
    }
    QList<registry::heff_row> values;
    for (const row& r : *all)
        values.append({r.irany, r.heff});
    heffatlag_ = heff_mean(values);
    return heffatlag_;
}

// The steps run in order and the first that fails stops the rest: begin, the writes, commit. The
// writes should go through the helpers that call noted(), or the message lacks their reason. A
// table that is not open answers false without a message.
bool qev_siteheff::change(const std::function<bool()>& writes)
{
    if (!work_.is_open())
        return false;
    // A reason left from an earlier failure would otherwise be shown for this one.
    write_error_.clear();
    db::transaction tx(work_);
    if (tx.active() && writes() && tx.commit())
        return true;
    // A failed statement has left its own reason; when there is none, the transaction itself
    // failed to begin or commit. The reason is read before the rollback.
    const QString why = write_error_.isEmpty() ? tx.error() : write_error_;
    tx.rollback();
    ui::message(QStringLiteral("Nem sikerült a heff értékek módosítása, a lista változatlan maradt.")
                    + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
                ui::msg_warning, title_figyelem);
    return false;
}

// If a direction is repeated, the row with the lowest row id is found, so a replacing put()
// changes that one and leaves the others alone.
result<std::optional<qint64>> qev_siteheff::rid_of(int irany)
{
    const auto rid = db::read_first(work_, QStringLiteral("SELECT rowid FROM tmpscxsiteheff WHERE irany = ? ORDER BY rowid LIMIT 1"), {irany});
    if (!noted(rid))
        return result<std::optional<qint64>>::failure(rid.error());
    if (!*rid)
        return std::optional<qint64>();
    return std::optional<qint64>((*rid)->value(0).toLongLong());
}

// Success means only that the statement ran; a read that finds no row passes too, and callers have
// to test for the row separately.
template <class R>
bool qev_siteheff::noted(const R& r)
{
    if (!r)
        write_error_ = r.error();
    return bool(r);
}

bool qev_siteheff::insert(int irany, double heff)
{
    return noted(work_.insert(work_def(), {{QStringLiteral("irany"), irany}, {QStringLiteral("heff"), heff}}));
}

bool qev_siteheff::update(qint64 rid, const QVariantMap& values)
{
    return noted(work_.update(work_def(), values, QStringLiteral("rowid = ?"), {rid}));
}

// In a new table, put(30, 12.5) turns the placeholder into 30 / 12.5, and a following put(60, 8)
// appends a row. It relies on the caller's change() for the rollback.
bool qev_siteheff::put(int irany, double heff, bool replace_same_direction)
{
    // Without the answers a direction already there, or the empty-list row, would be added
    // a second time.
    if (replace_same_direction) {
        const auto existing = rid_of(irany);
        if (!existing)
            return false;
        // This tests whether a row was found; whether the read succeeded was settled above.
        if (*existing)
            return update(**existing, {{QStringLiteral("heff"), heff}});
    }
    const auto empty_row =
        db::read_first(work_, QStringLiteral("SELECT rowid FROM tmpscxsiteheff WHERE irany = -1 AND heff = -1 ORDER BY rowid LIMIT 1"));
    if (!noted(empty_row))
        return false;
    if (*empty_row)
        return update((*empty_row)->value(0).toLongLong(), {{QStringLiteral("irany"), irany}, {QStringLiteral("heff"), heff}});
    return insert(irany, heff);
}

bool qev_siteheff::add(int irany, double heff)
{
    const bool done = change([&] { return put(irany, heff, true); });
    heffatlag_calcul();
    return done;
}

bool qev_siteheff::fill_nirany(int step)
{
    if (step < 1) {
        ui::message(QStringLiteral("Az irányköz nem lehet kisebb, mint 1"), ui::msg_warning, title_figyelem);
        return false;
    }
    const bool done = change([&] {
        for (int d : fixed_directions(step)) {
            // Stops on a failed read or write, and passes over a direction already there so that
            // its height is kept. With step 30 and a list holding only 30 / 12, eleven rows of 0
            // are added. rid_of() has already shown the direction to be missing, so put() need not
            // look for it again.
            const auto there = rid_of(d);
            if (!there || (!*there && !put(d, 0, false)))
                return false;
        }
        return true;
    });
    heffatlag_calcul();
    return done;
}

std::optional<int> qev_siteheff::shift(int amount)
{
    int count = 0;
    const bool done = change([&] {
        const auto all = rows();
        if (!noted(all))
            return false;
        for (const row& r : *all) {
            // The placeholder must stay exactly -1 / -1, or put() would no longer recognise it and
            // would leave it beside the real rows.
            if (!heff_holds_value({r.irany, r.heff}))
                continue;
            if (!update(r.rid, {{QStringLiteral("heff"), r.heff - amount}}))
                return false;
            ++count;
        }
        return true;
    });
    heffatlag_calcul();
    if (!done)
        return std::nullopt;
    // Reported only after the commit, so the count stands for stored changes; it may be 0.
    ui::message(QString::number(count) + QStringLiteral("darab heff érték módosítva."), ui::msg_info,
                QStringLiteral("Visszajelzés"));
    return count;
}

// The row id picks the row, so among repeated directions only the edited one changes.
bool qev_siteheff::set_heff(qint64 rid, double heff)
{
    const bool done = change([&] {
        return update(rid, {{QStringLiteral("heff"), heff}});
    });
    heffatlag_calcul();
    return done;
}

qev_siteheff::calculation qev_siteheff::dtmszamit(const heff_terrain_input& in)
{
    // Without a caller there is no position to compute from.
    if (!caller_ || !heff_eov_in_range(*caller_)) {
        ui::message(QStringLiteral("Helytelen Eov koordináták!"), ui::msg_warning, title_figyelem);
        return calculation::refused;
    }
    // Works on a copy, so the default directory and the wrapped stop question do not remain in the
    // public dtm_options.
    geodesy::terrain::dtm_vez_options options = dtm_options;
    if (options.workdir.isEmpty())
        options.workdir = work_dir_;
    // The routine asks whether to stop between its directions; the answer is kept, since the
    // routine clears the program's flag as it starts.
    shell::interrupt_watch watch;
    bool stopped = false;
    // The original question is saved before it is replaced; the new one would otherwise call
    // itself. The replacement refers to locals of this method, so options must not be used after
    // it returns.
    const std::function<bool()> asked = options.interrupted;
    options.interrupted = [&] {
        const bool now = asked ? asked() : watch.interrupted();
        // Once a stop was answered, later answers of false cannot take it back.
        stopped = stopped || now;
        return now;
    };
    const QVariantList args = heff_terrain_arguments(*caller_, in);
    const geodesy::terrain::dtm_vez_result r = terrain ? terrain(args, options) : geodesy::terrain::dtm_vez(args, options);
    // A stop is tested before the routine's own result, so a partly computed fan is not merged
    // even if the routine reports success.
    if (stopped) {
        ui::clear_status();
        return calculation::interrupted;
    }
    if (!r.ok) {
        ui::status(QStringLiteral("Számítási hiba ") + r.dtmret.status, 0);
        ui::bell();
        return calculation::failed;
    }
    ui::status(QStringLiteral("Számítás befejezve."), 0);
    const bool merged = change([&] { return merge_tmpheff(); });
    heffatlag_calcul();
    ui::bell();
    return merged ? calculation::merged : calculation::failed;
}

bool qev_siteheff::merge_tmpheff()
{
    // The directory is chosen by the same rule as in dtmszamit(), so the results are read from
    // where the routine was told to work.
    auto tables = geodesy::terrain::open_directory_tables(dtm_options.workdir.isEmpty() ? work_dir_ : dtm_options.workdir);
    if (!noted(tables))
        return false;
    // Read whole before any is merged: a computation cut short is no computation.
    const auto read = db::read_all(*tables, QStringLiteral("SELECT mhirany, heffektiv FROM tmpheff ORDER BY rowid"));
    if (!noted(read))
        return false;
    QList<std::pair<int, double>> computed;
    for (const QVariantList& r : *read)
        computed.append({int(std::lround(r.value(0).toDouble())), r.value(1).toDouble()});
    for (const auto& [irany, heff] : computed)
        if (!put(irany, heff, true))
            return false;
    return true;
}

qev_siteheff::ok_answer qev_siteheff::ok()
{
    ok_answer answer;
    if (!caller_) {
        // A call kind not served: nobody to hand heights to.
        answer.win_return = 0;
        work_ = db::database();
        return answer;
    }
    // Heights cut short by a failed read must not reach the caller's station.
    const auto all = rows();
    if (!all) {
        ui::message(all.error() + QStringLiteral("\r\n") + QStringLiteral("A heff értékeket nem adtam vissza."), ui::msg_warning,
                    title_figyelem);
        answer.failed = true;
        // The table is kept open here, so the user can press OK again or cancel.
        return answer;
    }
    QList<registry::heff_row> values;
    for (const row& r : *all)
        if (heff_holds_value({r.irany, r.heff}))
            values.append({r.irany, round2(r.heff)});
    // A stable sort keeps repeated directions in the order in which they were added.
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.irany < b.irany; });
    // With nothing to hand back, win_return keeps its initial -999, not the displayed mean of 0.
    if (!values.isEmpty()) {
        answer.a_siteheff = values;
        // The mean comes from the stored heights before the rounding above, as last computed after
        // an edit.
        answer.win_return = heffatlag_;
    }
    work_ = db::database();
    return answer;
}

// Releases the table and with it the edits; the caller's own list was never written to.
double qev_siteheff::cancel()
{
    work_ = db::database();
    return heff_cancelled;
}

}  // namespace qaltin::station
