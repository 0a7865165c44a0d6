/*
 * Works out a station's loss totals and its ERP toward one azimuth. The totals are derived by
 * comparing the station on screen with its backup copy, so bak_ouall has to hold the stored
 * values. For an azimuth, erpcalcul reads the main directions, opens the antenna store, resolves
 * the pattern code and leaves the decibel arithmetic to erp_toward. Failures travel in the same
 * double as the result, so a caller must test for the erp_ constants before using it as dBW.
 */
#include "oldreg/urh/urh_erp.h"

#include "oldreg/urh/urh_karbantarto.h"

#include "platform/message.h"

#include <QDir>

#include <cmath>

namespace qaltin::oldreg {

namespace {

const QString crlf = QStringLiteral("\r\n");

double num(const old_record& r, const char* field)
{
    return r.value(QString::fromLatin1(field)).toDouble();
}

// The antenna gain counts against the losses, so the sum can be negative: 1 + 2 + 1 - 9 gives -5,
// a net gain.
double itemised(const old_record& r)
{
    return num(r, "dszcsill") + num(r, "sszcsill") + num(r, "antkcsill") - num(r, "antg");
}

// Decibels are turned into linear power before adding, so 10 and 10 give about 13.01, not 20.
double power_sum(double a, double b)
{
    return 10.0 * std::log10(std::pow(10.0, a / 10.0) + std::pow(10.0, b / 10.0));
}

}  // namespace

void erpszamito(urh_karbantarto& w)
{
    urhallomas& a = w.ouall;
    if (num(a, "pado") < -99) {
        for (const char* f : {"foerp1", "foerp2", "foerp3"})
            a.set(QString::fromLatin1(f), erp_none);
        a.set(QStringLiteral("aagcsill"), 0.0);
        return;
    }
    // The rest comes from the backup, not from the screen, so repeated calls do not pile it up.
    // With a stored total of 5 over itemised 2 the rest is 3; itemised losses of 4 on screen then
    // give a total of 7, and a power of 20 gives foerp1 = 13.
    const double stored = itemised(w.bak_ouall);
    const double rest_tx = num(w.bak_ouall, "aagcsill") - stored;
    const double rest_rx = num(w.bak_ouall, "vagcsill") - stored;
    const double sum = itemised(a);
    a.set(QStringLiteral("aagcsill"), sum + rest_tx);
    a.set(QStringLiteral("vagcsill"), sum + rest_rx);
    a.set(QStringLiteral("foerp1"), num(a, "pado") - (sum + rest_tx));
}

QString pattern_polarisation(const QString& antpol)
{
    static const QStringList horizontal_or_vertical = {"0", "H", "h", "V", "v"};
    return horizontal_or_vertical.contains(antpol.trimmed()) ? QStringLiteral("0") : QStringLiteral("1");
}

main_directions main_directions_of(const urhallomas& station)
{
    main_directions d;
    for (int k = 0; k < 3; ++k) {
        d.erp[k] = num(station, QStringLiteral("foerp%1").arg(k + 1).toLatin1().constData());
        d.azimuth[k] = num(station, QStringLiteral("foir%1").arg(k + 1).toLatin1().constData());
    }
    return d;
}

double erp_toward(const geodesy::antenna_store& store, const QString& akod, const QString& pol, const main_directions& d,
                  double pirany, const QString& sik)
{
    double result = erp_none;
    bool any = false;
    // ok can only turn false here, so one test after several lookups covers them all.
    const auto gain = [&](double main, double wanted, bool& ok) {
        const geodesy::gain_answer g = geodesy::ant_getantg(store, akod, sik, pol, main, wanted);
        ok = ok && g.found;
        return g.db;
    };
    for (int k = 0; k < 3; ++k) {
        // The small margin keeps a stored -99.9 with rounding noise from passing as a used
        // direction.
        if (!(d.erp[k] > erp_none + 1e-9))
            continue;
        bool ok = true;
        // The composite gain toward this direction: only the used directions' antennas radiate.
        double composite = 0;
        // The first gain is taken as it is, because a start value of 0 dB would itself add power
        // to the sum.
        bool first = true;
        for (int j = 0; j < 3; ++j) {
            if (!(d.erp[j] > erp_none + 1e-9))
                continue;
            const double g = gain(d.azimuth[j], d.azimuth[k], ok);
            composite = first ? g : power_sum(composite, g);
            first = false;
        }
        // Taking the composite gain off the ERP leaves the power fed to the antenna, and the gain
        // toward pirany is then added. With one direction of ERP 20, gain 0 at its centre and -3
        // toward pirany, this gives 17.
        const double contribution = d.erp[k] - composite + gain(d.azimuth[k], pirany, ok);
        if (!ok)
            return erp_no_antenna_type;
        result = any ? power_sum(result, contribution) : contribution;
        any = true;
    }
    return result;
}

QString antenna_code_of_type(const geodesy::antenna_store& store, const QString& anttip, const QString& pol)
{
    const QString wanted = anttip.trimmed();
    if (wanted.isEmpty())
        return QString();
    // The query narrows by polarisation only; the type is compared in the loop, so the first match
    // in code order wins.
    auto q = store.database().exec(QStringLiteral("SELECT akod, anttipus FROM antenna WHERE pol = ? ORDER BY akod, sik, pol, rowid"), {pol});
    while (q && q->next())
        if (q->value(1).toString().trimmed().startsWith(wanted))
            return q->value(0).toString();
    return QString();
}

double erpcalcul(urh_karbantarto& w, double pirany)
{
    const main_directions d = main_directions_of(w.ouall);
    bool used = false;
    for (double e : d.erp)
        used = used || e > erp_none + 1e-9;
    auto opened = geodesy::antenna_store::open(w.dir_refdbf);
    if (!opened.store) {
        const QString path = QDir::toNativeSeparators(QDir(w.dir_refdbf).filePath(QStringLiteral("antenna.dbf")));
        ui::message(path + QStringLiteral(" file nem létezik!") + crlf + QStringLiteral("Nincs antenna adatbázis!"), ui::msg_warning,
                    QStringLiteral("Gond"));
        return erp_no_antenna_table;
    }
    const QString pol = pattern_polarisation(w.ouhal.value(QStringLiteral("antpol")).toString());
    const QString anttip = w.ouall.value(QStringLiteral("anttip")).toString().trimmed();
    const QString akod = antenna_code_of_type(*opened.store, anttip, pol);
    if (akod.isEmpty()) {
        ui::message(anttip + QStringLiteral(" név nem szerepel az adatbázisban ") + crlf
                        + QStringLiteral("vagy nincs ilyen polarizációs karakterisztika rögzítve!"),
                    ui::msg_warning, QStringLiteral("Üzenet"));
        return erp_no_antenna_type;
    }
    // Tested only after the store and the type, so their messages appear even for a station
    // without a used direction.
    if (!used)
        return erp_none;
    const double erp = erp_toward(*opened.store, akod, pol, d, pirany);
    if (erp == erp_no_antenna_type)
        ui::message(anttip + QStringLiteral(" antenna vízszintes síkú iránykarakterisztikája nincs rögzítve,") + crlf
                        + QStringLiteral("az ERP nem számítható!"),
                    ui::msg_warning, QStringLiteral("Üzenet"));
    return erp;
}

}  // namespace qaltin::oldreg
