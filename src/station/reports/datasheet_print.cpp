/*
 * Prints one antenna or equipment sheet by filling a `qevrep_nyomtatas` run with a single record's
 * id and starting it.
 */
#include "station/reports/datasheet_print.h"

#include "station/reports/qevrep_nyomtatas.h"

namespace qaltin::station {

namespace {

// The kind of sheet that is not printed gets -1 as its id.
void print_single(const QString& muvelet, qint64 antid, qint64 berid, bool preview)
{
    qevrep_nyomtatas run;
    run.cb_reppreview = preview;
    run.cb_sqlszurofeltetel = false;
    run.muvelet = muvelet;
    run.antennaid = antid;
    run.berendezesid = berid;
    run.nyomtatas();
}

}  // namespace

void print_antenna_datasheet(qint64 antid, bool preview)
{
    print_single(QStringLiteral("Antenna"), antid, -1, preview);
}

void print_equipment_datasheet(qint64 berid, bool preview)
{
    print_single(QStringLiteral("Berendezes"), -1, berid, preview);
}

}  // namespace qaltin::station
