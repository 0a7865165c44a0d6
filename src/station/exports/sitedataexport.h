#pragma once
// The station data export: the stations of one or more registry directories (the data
// sources, a list kept from run to run in the work directory), chosen by code patterns, a
// square area around a point, a frequency band and a transmit-bandwidth range, written as
// Excel 5 sheets of one row per station, cell and frequency (split into files of 65,000
// rows from 65,535 rows on) with a sheet of the distinct stations, or as a KML file of the
// distinct stations. A ticked filter whose values cannot be applied is refused, not dropped.

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qaltin::station {

struct datasrc_row {
    bool aktiv = true;
    QString konyvtar;
    bool operator==(const datasrc_row&) const = default;
};

// The names of the files of a result of `rows` rows written under `xlsfilename`: one file,
// or from 65,535 rows on files of 65,000 rows named stem + "_0" + n; then the file of the
// distinct stations, stem + "_telep.xls".
struct xls_split {
    QString path;
    qint64 first = 0, count = 0;
};
QList<xls_split> split_xls_files(const QString& xlsfilename, qint64 rows);
QString telep_file_name(const QString& xlsfilename);

class qev_sitedataexport {
public:
    // args: "halozat" with the partner code, network code and document number patterns;
    // "korzet" with the EOV x and y of the area's centre as texts; anything else: no filter.
    explicit qev_sitedataexport(const QVariantList& args = {});

    static constexpr int rows_per_file = 65000;
    static constexpr int rows_before_split = 65535;

    QString selpara_pkod, selpara_hkod, selpara_iratszam;
    bool cb_terulet = false;
    double selpara_eovx = 0, selpara_eovy = 0, selpara_sugar = 1000;
    bool cb_frekvencia = false;
    double selpara_fr_tol = 0, selpara_fr_ig = 0;
    bool cb_txchspace = false;
    double selpara_txchsp_tol = 0, selpara_txchsp_ig = 300;
    int export_tipus = 1;  // 1 Excel 5, 2 KML
    QString xlsfilename, kmlfilename;
    // The form's work copy of the data sources.
    QList<datasrc_row> datasrc;
    // 0, or the negative code with which the form closes as soon as it opens.
    int kilepes = 0;

    shell::radiokornyezet oenv;
    shell::dolgozo worker;

    // Loads the data sources into the work copy, adding the setup's registry directory when
    // the list lacks it; a negative code when the list cannot be read or written.
    int dsrc_open_dbf();
    // Writes the work copy back into the list; the number of rows, or a negative code.
    int dsrc_save_dbf();

    // The grid's actions: a new directory (double click), another directory for a row
    // ("..."), and the removal of a row ("X", after the question). False when nothing changed.
    bool add_source(const QString& dir);
    bool set_source(int row, const QString& dir);
    bool remove_source(int row);

    // "Leválogatás": the run. Answers the number of rows selected, or a negative code.
    int leval_main();
    // The files the last run wrote.
    const QStringList& written() const { return written_; }
    // The characters its Excel 5 files keep as '?' (code page 1250 lacks them), each once.
    const QString& replaced() const { return replaced_; }

private:
    db::database work_db() const;
    QString list_path() const;
    bool filters_usable();
    int output(const db::database& work, qint64 rows);

    QStringList written_;
    QString replaced_;
};

}  // namespace qaltin::station
