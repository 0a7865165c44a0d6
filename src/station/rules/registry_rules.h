#pragma once
// The station registry's data rules: antenna polarisation codes, the fee-category
// combinations a service allows, the Budapest-area hint of a frequency-usage code, the
// typical duplex partner of a frequency, the bandwidth of an emission designator and the
// accent-free coordination name. Plain functions of their arguments: the registry window,
// the antenna register and the exchange runs call them.

#include "station/exchange/exchange_files.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qaltin::station::rules {

// ---- polarisation

// The exchange modes of the polarisation rule report into the run's event log, which
// also keeps the run's warning and error counters.
using exchange_report = exchange::exchange_log_sink;

// The nine polarisation codes, in the order the message lists them.
const QStringList& polar_codes();
// An empty or blank code is acceptable; otherwise the trimmed code must be one of the
// nine, exactly (a lower-case "h" is not).
bool polar_acceptable(const QString& code);

// What a bad code is reported with in the station's exchange modes.
struct polar_location {
    QString allomaskod;
    QString cellanev;
    QString antenna_nev;
    QString antenna_tipus;
};

struct antpolar_context {
    // Mode "w", place "C": the `polar` column of the cell work table in its current order;
    // null when that table is not open.
    const QStringList* cell_polars = nullptr;
    // Modes "x" and "X": names of the object on hand and the run's log.
    polar_location where;
    exchange_report* report = nullptr;
};

struct antpolar_result {
    bool ok = true;     // modes "i" and "w": the code (or every cell's code) is acceptable
    QString code;       // modes "x", "X" and others: the code to store or write
    int bad_row = -1;   // mode "w", place "C": the first cell row with a bad code
};

// `qev_check_antpolar`. mode: "i" field check, "w" before a save, "x" import, "X" export
// (compared exactly); place: "C" cell, "A" antenna. Modes "i" and "w" show the invalid-code
// message; "x" and "X" never refuse: "F" becomes "V" with a warning, any other bad code is
// kept with an error, both logged with the object's location.
antpolar_result qev_check_antpolar(const QString& code, const QString& mode, const QString& place,
                                   const antpolar_context& context = {});

// ---- fee categories, Budapest area, duplex pairs, bandwidths, names

// `qev_check_costcode`: true when the network's, station's and equipment's fee categories
// go together for the network's service and sub-service.
bool qev_check_costcode(const QString& szolgalat, const QString& alszolgalat, const QString& haldijkat,
                        const QString& alldijkat, const QString& berdijkat);

// `qev_check_bpkornyezet`: advice on a usage code (1..6) from the station's distance to the
// centre of Budapest, or an empty text.
QString qev_check_bpkornyezet(double eovx, double eovy, double afr, double vfr, int frhj);

// `get_tip_freqpair`: the typical duplex partner of a frequency in MHz (the frequency
// itself outside every band). Bands are compared in whole hertz, both ends included.
double get_tip_freqpair(double mhz);

// `adasmod_to_savszelesseg`: kHz of an emission designator; 0 for an empty one, -1 when it
// does not begin with a digit, -2 when it has neither M nor K in its first four characters.
double adasmod_to_savszelesseg(const QString& designator);

// `ekezetes_to_ekezetlen`: one character without its accent.
QChar ekezetes_to_ekezetlen(QChar c);
// `qev_ekezetmentesito`: the coordination name: accents removed, upper case, every
// character that is no letter or digit of the registry's code page an underscore.
QString qev_ekezetmentesito(const QString& text);

// `qev_frhaszjelleg_to_string`: "Kiz.", "Mego.", "Közös", the Budapest forms, or "????".
QString qev_frhaszjelleg_to_string(int frhj);

// `qev_frekdij_2012becsles`: the fee estimate computes nothing.
bool qev_frekdij_2012becsles(const QString& mode, qint64 halozatid);

// `qevrep_halozat_chk_uacim_szamla` / `_iroda` on a `partner` row: the billing (office)
// address equals the seat.
bool qevrep_halozat_chk_uacim_szamla(const QVariantMap& partner);
bool qevrep_halozat_chk_uacim_iroda(const QVariantMap& partner);

}  // namespace qaltin::station::rules
