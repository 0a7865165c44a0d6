/*
 * Computes a site's terrain height, effective antenna heights and ERPs, and mirrors them in a
 * one-row work table. The constructor opens the antenna store and the work directory, loads the
 * inputs into `in`, writes the starting row and looks for the station's antenna. The calculations
 * then read `in` and the antenna fields, change row_ and call flush(), so row_ is the master and
 * tmptor its copy. erp12() needs an antenna from the constructor or from choose_antenna(), and
 * memo() hands over whatever row_ holds at that moment, calculated or not.
 */
#include "oldreg/urh/urh_tor_data.h"

#include "oldreg/urh/urh_erp.h"
#include "oldreg/work_areas.h"

#include "geodesy/terrain/work_tables.h"
#include "platform/db/schema.h"
#include "platform/message.h"

#include <QDir>

#include <cmath>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");

db::field_def field(const QString& name, db::field_type t, int width, int decimals)
{
    db::field_def f;
    f.name = name;
    f.type = t;
    f.width = width;
    f.decimals = decimals;
    return f;
}

// Built once, on the first call. The same definition creates the table, gives row_ its keys and
// names the columns of the INSERT in flush(), so a field added here reaches all three.
const db::table_def& tmptor_table()
{
    static const db::table_def def = [] {
        db::table_def d;
        d.name = QStringLiteral("tmptor");
        const auto n = [&](const QString& name, int w, int dec) { d.fields.append(field(name, db::field_type::numeric, w, dec)); };
        n(QStringLiteral("tfmag"), 4, 0);
        n(QStringLiteral("antmag"), 5, 1);
        for (int k = 1; k <= 3; ++k) {
            n(QStringLiteral("foir%1").arg(k), 3, 0);
            n(QStringLiteral("foheff%1").arg(k), 3, 0);
            n(QStringLiteral("foerp%1").arg(k), 5, 1);
        }
        for (int k = 1; k <= 5; ++k) {
            n(QStringLiteral("szir%1").arg(k), 3, 0);
            n(QStringLiteral("szheff%1").arg(k), 3, 0);
            n(QStringLiteral("szerp%1").arg(k), 5, 1);
        }
        for (int i = 1; i <= 12; ++i) {
            n(QStringLiteral("heff%1").arg(i), 3, 0);
            n(QStringLiteral("erp%1").arg(i), 5, 1);
        }
        n(QStringLiteral("elevacio"), 5, 1);
        return d;
    }();
    return def;
}

// To one decimal, halves away from zero: 7.25 becomes 72.5, then 73, then 7.3.
double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

// Marks all twenty ERP fields as having no value; 0 would not do, being a possible ERP. It changes
// row_ only, so the caller has to flush.
void clear_erps(QVariantMap& row)
{
    for (int i = 1; i <= 12; ++i)
        row[QStringLiteral("erp%1").arg(i)] = -99.9;
    for (int k = 1; k <= 3; ++k)
        row[QStringLiteral("foerp%1").arg(k)] = -99.9;
    for (int k = 1; k <= 5; ++k)
        row[QStringLiteral("szerp%1").arg(k)] = -99.9;
}

}  // namespace

tor_data::tor_data(const QString& muvelet, const shell::radiokornyezet& env, const urhallomas* station, urhtorony* tower,
                   const QString& station_alias)
    : muvelet_(muvelet), station_(station), tower_(tower)
{
    terrain.dtmdir = env.dir_path(env.dtmdir);
    terrain.refdir = env.dir_path(env.refdir);
    terrain.workdir = env.dir_path(env.tmpdir);
    auto opened = geodesy::antenna_store::open(terrain.refdir);
    if (!opened.store) {
        ui::status(QStringLiteral("Nincs antenna adatbázis!"), 2000, true);
        kilepes = true;
        return;
    }
    store_ = *opened.store;
    auto work = geodesy::terrain::open_directory_tables(terrain.workdir);
    if (!work || !geodesy::terrain::recreate_table(*work, tmptor_table())) {
        ui::status(QStringLiteral("Nem tudtam átmeneti file-t generálni!"));
        kilepes = true;
        return;
    }
    work_ = *work;
    // Gives each column a key in row_: set() refuses names that are not there, and flush() would
    // bind an empty value for a missing one.
    for (const db::field_def& f : tmptor_table().fields)
        row_.insert(f.name, 0.0);
    clear_erps(row_);

    // The inputs from the station record or the current row of the station table.
    const auto input = [&](const char* f) -> double {
        // The record in memory is preferred to the table, so edits not yet saved count. In the
        // other mode the alias is looked up at each call, and a table that is not open gives 0.
        if (muvelet_ == u"GEN_FROM_OUALL" && station_)
            return station_->value(QString::fromLatin1(f)).toDouble();
        work_area* a = workspace::instance().find(station_alias);
        return a ? a->value(QString::fromLatin1(f)).toDouble() : 0.0;
    };
    QString anttip;
    if (muvelet_ == u"GEN_FROM_OUALL" && station_) {
        anttip = station_->value(QStringLiteral("anttip")).toString();
    } else if (muvelet_ == u"GEN_FROM_DATABASE" && workspace::instance().find(station_alias)) {
        anttip = workspace::instance().find(station_alias)->value(QStringLiteral("anttip")).toString();
    } else {
        kilepes = true;
        return;
    }
    // Copied once: a later change of the station record does not reach the calculations unless
    // `in` is set too.
    in.eovx = input("eovx");
    in.eovy = input("eovy");
    in.antmag = input("antmag");
    for (int k = 0; k < 3; ++k) {
        in.foir[k] = input(QStringLiteral("foir%1").arg(k + 1).toLatin1().constData());
        in.foheff[k] = input(QStringLiteral("foheff%1").arg(k + 1).toLatin1().constData());
        in.foerp[k] = input(QStringLiteral("foerp%1").arg(k + 1).toLatin1().constData());
    }
    // An attached tower's directions are where its rows start from, so that "Memo" without a
    // calculation keeps them.
    if (tower_ && tower_->value(QStringLiteral("allomasid")).toDouble() > 0) {
        for (int i = 1; i <= 12; ++i) {
            row_[QStringLiteral("heff%1").arg(i)] = tower_->value(QStringLiteral("heff%1").arg(i)).toDouble();
            row_[QStringLiteral("erp%1").arg(i)] = tower_->value(QStringLiteral("erp%1").arg(i)).toDouble();
        }
    }
    flush();

    // The antenna whose type begins with the station's type as stored (12 characters).
    const QString wanted = anttip.leftJustified(12, u' ');
    // Padding keeps a short type from matching a longer one: "K75" is searched as "K75" and nine
    // spaces, so "K751" does not begin with it. The fixed order, with rowid last, makes the same
    // antenna win each time when several match.
    auto q = store_->database().exec(QStringLiteral("SELECT akod, sik, pol, anttipus FROM antenna ORDER BY akod, sik, pol, rowid"));
    while (q && q->next()) {
        // A blank type would be searched as twelve spaces, so it is kept from matching anything.
        if (!anttip.trimmed().isEmpty() && q->value(3).toString().startsWith(wanted)) {
            akod = q->value(0).toString();
            sik = q->value(1).toString();
            pol = q->value(2).toString();
            anttipus = q->value(3).toString();
            break;
        }
    }
    // Without an antenna the window still opens: the heights do not need one, and erp12() refuses
    // until one is chosen.
    ui::status(akod.isEmpty() ? QStringLiteral("Nem beazonosítható antenna!") : QStringLiteral("Ha igaz, akkor megtaláltam!"));
}

// An unknown field name is ignored. A known one is written to the table at once, with the rest of
// the row.
void tor_data::set(const QString& f, const QVariant& v)
{
    if (!row_.contains(f))
        return;
    row_[f] = v;
    flush();
}

// Replaces the whole row by a DELETE and an INSERT. The names, the marks and the bound values
// follow the order of the table definition, so they must be built together. A failure is only
// reported; row_ keeps its values and the next flush tries again.
void tor_data::flush()
{
    if (!work_)
        return;
    const db::table_def& def = tmptor_table();
    QStringList names;
    QVariantList values;
    for (const db::field_def& f : def.fields) {
        names.append(f.name);
        values.append(row_.value(f.name));
    }
    QStringList marks(names.size(), QStringLiteral("?"));
    // The && matters: if the DELETE fails nothing is inserted, so tmptor does not get a second
    // row.
    const bool ok = work_->exec(QStringLiteral("DELETE FROM tmptor")).ok()
        && work_->exec(QStringLiteral("INSERT INTO tmptor (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), values).ok();
    if (!ok)
        ui::status(QStringLiteral("A torony munkatábláját (tmptor) nem tudtam írni: ") + work_->last_error());
}

// The terrain model leaves its fan of directions in the table tmpheff, and the heights are read
// back from there into heff1 … heff12. The coordinate limits themselves are accepted. On each
// early return row_ stays as it was, so earlier heights survive a failed or interrupted run.
void tor_data::heff12()
{
    if (in.eovx < 10000 || in.eovx > 400000 || in.eovy < 400000 || in.eovy > 999000) {
        ui::message(QStringLiteral("Rossz koordináták lettek megadva!"), ui::msg_warning, QStringLiteral("Rádió Üzenet"));
        return;
    }
    const auto r = geodesy::terrain::dtm_vez(
        {geodesy::terrain::dtm_type::heff_fan, in.eovx, in.eovy, 15000.0, 200.0, 0.0, 330.0, 30.0, in.antmag, QStringLiteral("CCIR")}, terrain);
    // An interruption is the user's choice, not an error, so it gets no error text.
    if (r.dtmret.status == u"MEGSZAKIT") {
        ui::clear_status();
        return;
    }
    if (!r.ok) {
        ui::status(QStringLiteral("Számítási hiba ") + r.dtmret.status, 2000, true);
        return;
    }
    auto work = geodesy::terrain::open_directory_tables(terrain.workdir);
    auto q = work ? work->exec(QStringLiteral("SELECT mhadotfmag, heffektiv FROM tmpheff ORDER BY rowid")) : result<QSqlQuery>::failure(QStringLiteral("tmpheff"));
    if (!q) {
        ui::status(QStringLiteral("Számítási hiba ") + QStringLiteral("a tmpheff munkatábla nem olvasható."), 2000, true);
        return;
    }
    int i = 0;
    // The rows come in the order they were written, the first being direction 0. With fewer than
    // twelve rows the remaining directions keep their former heights; rows beyond the twelfth are
    // ignored.
    while (q->next() && i < 12) {
        if (i == 0)
            row_[QStringLiteral("tfmag")] = std::round(q->value(0).toDouble());
        const double h = q->value(1).toDouble();
        // The counter steps before it names the field, so the first row goes to heff1. Heights are
        // whole and not negative: 37.6 is stored as 38, -4.2 as 0.
        row_[QStringLiteral("heff%1").arg(++i)] = h > 0 ? std::round(h) : 0.0;
    }
    flush();
    ui::status(QStringLiteral("Számítás befejezve."), 2000, true);
}

// The ERPs are cleared before anything is checked, so no path can leave values of an earlier
// antenna beside a warning.
void tor_data::erp12()
{
    clear_erps(row_);
    if (akod.isEmpty() || !store_) {
        flush();
        ui::message(QStringLiteral("Nem beazonosítható antenna!") + crlf + QStringLiteral("Válasszon antennát a \"Típus...\" gombbal!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    main_directions d;
    for (int k = 0; k < 3; ++k) {
        d.erp[k] = in.foerp[k];
        d.azimuth[k] = in.foir[k];
        // The small margin lets a value that equals erp_none but for floating-point noise count as
        // none; its field then stays at -99.9.
        if (in.foerp[k] > erp_none + 1e-9)
            row_[QStringLiteral("foerp%1").arg(k + 1)] = in.foerp[k];
    }
    for (int j = 1; j <= 12; ++j) {
        // Direction j looks toward 30 * (j - 1) degrees: 1 is 0, 4 is 90, 12 is 330.
        const double e = erp_toward(*store_, akod, pol, d, 30.0 * (j - 1), sik);
        // A missing pattern makes the whole result void, so the main-direction ERPs copied above
        // are cleared again as well.
        if (e == erp_no_antenna_type) {
            clear_erps(row_);
            flush();
            ui::message(anttipus.trimmed() + QStringLiteral(" antenna iránykarakterisztikája nincs rögzítve,") + crlf
                            + QStringLiteral("az ERP nem számítható!"),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return;
        }
        // Rounded to the one decimal the column holds. A direction without ERP gets the marker
        // itself, unrounded.
        row_[QStringLiteral("erp%1").arg(j)] = e > erp_none + 1e-9 ? round1(e) : erp_none;
    }
    flush();
}

void tor_data::site_height()
{
    const auto r = geodesy::terrain::dtm_pont({in.eovx, in.eovy}, terrain);
    if (!r.ok) {
        // The height shown stays: a failed read gives no height.
        ui::status(r.dtmret.status);
        return;
    }
    set(QStringLiteral("tfmag"), double(r.dtmret.magassag));
}

// n counts from 1 but the arrays from 0: n = 2 reads in.foir[1] and fills foir2 and foheff2. The
// direction is stored even when the calculation fails, while foheff then keeps its former value.
void tor_data::main_heff(int n)
{
    if (n < 1 || n > 3)
        return;
    row_[QStringLiteral("foir%1").arg(n)] = in.foir[n - 1];
    const auto r = geodesy::terrain::dtm_heff({in.eovx, in.eovy}, 15000, 200, in.foir[n - 1], in.antmag, terrain);
    if (!r.ok) {
        flush();
        ui::message(r.dtmret.status, ui::msg_warning, QStringLiteral("DTM hiba"));
        return;
    }
    // On success the status text carries the height as a number.
    row_[QStringLiteral("foheff%1").arg(n)] = r.dtmret.status.trimmed().toDouble();
    flush();
}

// Both sides pass through aksp_key(), so they are compared in the same form. If nothing matches,
// the former antenna stays. The ERPs are not recalculated here; erp12() has to be called for the
// new pattern.
bool tor_data::choose_antenna(const QString& key)
{
    if (store_ && !key.trimmed().isEmpty()) {
        auto q = store_->database().exec(QStringLiteral("SELECT akod, sik, pol, anttipus FROM antenna ORDER BY akod, sik, pol, rowid"));
        while (q && q->next()) {
            if (geodesy::aksp_key(q->value(0).toString(), q->value(1).toString(), q->value(2).toString()) == geodesy::aksp_key(key.left(geodesy::antenna_code_width), key.mid(geodesy::antenna_code_width, 1), key.mid(geodesy::antenna_code_width + 1, 1))) {
                akod = q->value(0).toString();
                sik = q->value(1).toString();
                pol = q->value(2).toString();
                anttipus = q->value(3).toString();
                return true;
            }
        }
    }
    ui::status(QStringLiteral("Nem történt választás!"), 2000, true);
    return false;
}

void tor_data::memo()
{
    if (muvelet_ != u"GEN_FROM_OUALL" || !tower_ || !station_)
        return;
    // The station's id ties the tower to it. A later tor_data takes its starting heights and ERPs
    // from the tower record only when this id is above 0.
    tower_->set(QStringLiteral("allomasid"), station_->value(QStringLiteral("allomasid")).toDouble());
    for (int i = 1; i <= 12; ++i) {
        tower_->set(QStringLiteral("ir%1").arg(i), 30.0 * (i - 1));
        tower_->set(QStringLiteral("heff%1").arg(i), row_.value(QStringLiteral("heff%1").arg(i)).toDouble());
        tower_->set(QStringLiteral("erp%1").arg(i), row_.value(QStringLiteral("erp%1").arg(i)).toDouble());
    }
}

}  // namespace qaltin::oldreg
