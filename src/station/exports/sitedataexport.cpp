/*
 * Gathers rows from the active registry directories into one work table, then writes them as
 * workbooks or as a KML file. The constructor loads the directory list and takes the first filters
 * from its arguments; the grid's actions change only the copy in memory until dsrc_save_dbf stores
 * it. leval_main checks the filters, sends each combination through row_of and hands the filled
 * table to output, which derives the distinct stations from it. The lists of written files and
 * replaced characters are emptied when a run starts, so they describe the last run only.
 */
#include "station/exports/sitedataexport.h"

#include "station/exports/station_rows.h"
#include "station/registers/register_frame.h"

#include "maps/kml_writer.h"

#include "geodesy/foldrajzipont.h"
#include "shell/app_context.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace qaltin::station {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString list_table = QStringLiteral("qev_sitedataexport_datasrc");
const QString title_problem = QStringLiteral("Probléma");
const QString title_info = QStringLiteral("Információ");
const QString title_attention = QStringLiteral("Figyelem");

// The first eight columns are named again in telep_schema and in output's SELECT DISTINCT, so a
// change to them must be made in all three places. row_of can give savszel a null value, so that
// column needs its null mark.
const QString result_schema = QStringLiteral(
    "table xlsoktabla\n"
    "  parkod C 6\n  halkod C 6\n  okiratszam C 20\n  allkod C 4\n  allomasnev C 30\n  cim C 60\n"
    "  eovx I\n  eovy I\n  koor_hossz N 13.8\n  koor_szel N 13.8\n"
    "  freq_tx N 12.6 null\n  freq_rx N 12.6 null\n  savszel N 12.2 null\n  bertipus C 30\n"
    "  pado N 7.2 null\n  rxlevel N 7.2 null\n  anttipus C 30\n  antg N 6.2 null\n  hant N 5.1 null\n"
    "  azimut N 6.2 null\n  elevacio N 6.2 null\n  polar C 2\n  eirp N 6.2 null\n  oktav I\n"
    "  dij_all C 2\n  dij_ber C 2\n  vp_allkod C 4\n  vp_allnev C 30\n"
    "  halid I\n  allid I\n  berid I\n  antid I\n  vp_allid I\n");
const QString telep_schema = QStringLiteral(
    "table xlsoktabla_telep\n"
    "  parkod C 6\n  halkod C 6\n  okiratszam C 20\n  allkod C 4\n  allomasnev C 30\n  cim C 60\n"
    "  eovx I\n  eovy I\n");
const QString list_schema = QStringLiteral("table qev_sitedataexport_datasrc\n  aktiv L\n  konyvtar C 250\n");

// A directory as the list keeps it: its case as typed, '/' separators, a closing '/'.
QString directory_text(const QString& dir)
{
    // The closing '/' lets the duplicate checks compare plain texts: "C:/adat" and "C:/adat/" both
    // become "C:/adat/". Empty input stays empty instead of turning into the root "/", and the
    // callers take it as no directory.
    QString d = QDir::fromNativeSeparators(dir.trimmed());
    if (!d.isEmpty() && !d.endsWith(u'/'))
        d += u'/';
    return d;
}

QString access_line(const QString& dir)
{
    return QStringLiteral("Kérem ellenőrizze a jogosultságát a '") + dir +
           QStringLiteral("' könyvtárban, illetve a lemezen lévő szabad tárhely mennyiségét!");
}

// The list of an earlier run cannot be read or written.
int list_not_opened(const QString& dir)
{
    ui::message(QStringLiteral("Sikeretelen nyitási kísérlet! Az előző beállításokat tartalmazó táblát nem lehetett "
                               "megnyitni!") +
                    crlf + QStringLiteral("Kérem ellenőrizze a jogosultságát a '") + dir +
                    QStringLiteral("' könyvtárban, vagy azt, hogy használja-e más alkalmazás ugyanazt a táblát!"),
                ui::msg_warning, title_problem);
    // Loading and saving share this code; the message is already shown, so they just pass the
    // value on.
    return -222;
}

}  // namespace

// The count leaves out the header row. 65,534 rows stay in one file under the given name, and so
// do 0 rows; 65,535 rows become two files of 65,000 and 535.
QList<xls_split> split_xls_files(const QString& xlsfilename, qint64 rows)
{
    if (rows < qev_sitedataexport::rows_before_split)
        return {{xlsfilename, 0, rows}};
    const QFileInfo fi(xlsfilename);
    QList<xls_split> files;
    for (qint64 first = 0, n = 1; first < rows; first += qev_sitedataexport::rows_per_file, ++n) {
        // "_0" is a fixed prefix, not padding: 130,001 rows give _01 and _02 with 65,000 rows each
        // and _03 with one, and a tenth file would end in _010.
        const QString name = fi.completeBaseName() + QStringLiteral("_0") + QString::number(n) +
                             (fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix());
        files.append({QDir(fi.path()).filePath(name), first, std::min<qint64>(qev_sitedataexport::rows_per_file, rows - first)});
    }
    return files;
}

QString telep_file_name(const QString& xlsfilename)
{
    // Cuts the last four characters whatever they are, so lista.xls gives lista_telep.xls. The
    // minimum keeps the cut within a shorter name, as chopped() must not be asked for more than
    // the text holds.
    const QFileInfo fi(xlsfilename);
    return QDir(fi.path()).filePath(fi.fileName().chopped(std::min<qsizetype>(4, fi.fileName().size())) +
                                    QStringLiteral("_telep.xls"));
}

qev_sitedataexport::qev_sitedataexport(const QVariantList& args)
{
    // Must come first: the default file names and the list's place are built from the directories
    // loaded here.
    shell::load_form_environment(oenv, worker);
    const QString work = oenv.dir_path(oenv.tmpdir);
    xlsfilename = QDir(work).filePath(QStringLiteral("sitetoxls.xls"));
    kmlfilename = QDir(work).filePath(QStringLiteral("sitetokml.kml"));
    const QString kind = args.value(0).toString();
    // Tells a missing argument from an empty one: an empty text replaces the pattern, while a
    // missing or non-text argument leaves it as it was.
    const auto text_arg = [&](int i) -> std::optional<QString> {
        if (i < args.size() && args[i].typeId() == QMetaType::QString)
            return args[i].toString();
        return std::nullopt;
    };
    if (kind == u"halozat") {
        selpara_pkod = text_arg(1).value_or(selpara_pkod);
        selpara_hkod = text_arg(2).value_or(selpara_hkod);
        selpara_iratszam = text_arg(3).value_or(selpara_iratszam);
    } else if (kind == u"korzet") {
        cb_terulet = true;
        // A missing or unreadable coordinate becomes 0, which filters_usable later refuses because
        // the area filter is on.
        selpara_eovx = text_arg(1).value_or(QString()).trimmed().toDouble();
        selpara_eovy = text_arg(2).value_or(QString()).trimmed().toDouble();
    }
    kilepes = dsrc_open_dbf() < 0 ? -1 : 0;
}

// When the work tables cannot be opened the answer is a default database, so callers test
// is_open() before using it.
db::database qev_sitedataexport::work_db() const
{
    auto db = work_tables(oenv.dir_path(oenv.tmpdir));
    return db ? *db : db::database();
}

QString qev_sitedataexport::list_path() const
{
    return oenv.dir_path(oenv.tmpdir);
}

// Success gives the number of rows, at least 1, because the setup's own directory is added when
// absent. The negative codes tell the failing step: -102 creating the table, -222 opening or
// reading it, -202 adding the own directory to a new table, -223 adding it to an old one.
int qev_sitedataexport::dsrc_open_dbf()
{
    datasrc.clear();
    const db::database db = work_db();
    const db::table_def def = work_table(list_schema);
    const QString own = directory_text(oenv.dir_path(oenv.qev_datadir));
    // Stays false when the database is not open, so that case skips the creation and ends at the
    // failed query below with -222. The flag also picks the message and code if the insert fails.
    const bool created = db.is_open() && !db.table_exists(list_table);
    if (created && !db.create_table(def)) {
        ui::message(QStringLiteral("Sikertelen volt az adatbázis könyvtárak listájához tartozó tábla létrehozása!") + crlf +
                        access_line(list_path()),
                    ui::msg_warning, title_problem);
        return -102;
    }
    // Saving inserts the rows in list order, so reading by rowid gives the user's order back.
    auto q = db.is_open() ? db.exec(QStringLiteral("SELECT aktiv, konyvtar FROM %1 ORDER BY rowid").arg(list_table))
                          : result<QSqlQuery>::failure(QString());
    if (!q) {
        return list_not_opened(list_path());
    }
    bool has_own = false;
    while (q->next()) {
        const datasrc_row r{q->value(0).toBool(), q->value(1).toString()};
        // Case is ignored here, so the setup's directory stored with other capitals is not added a
        // second time.
        has_own |= r.konyvtar.trimmed().compare(own, Qt::CaseInsensitive) == 0;
        datasrc.append(r);
    }
    // A list read in part would be saved back without the rest.
    if (q->lastError().isValid()) {
        datasrc.clear();
        return list_not_opened(list_path());
    }
    if (!has_own) {
        // The row goes into the table at once and then into the copy, so both agree even if the
        // user never saves.
        if (!db.insert(def, {{QStringLiteral("aktiv"), true}, {QStringLiteral("konyvtar"), own}})) {
            ui::message((created ? QStringLiteral("Sikeretelen írási kísérlet a frissen létrehozott a könyvtár táblába!")
                                 : QStringLiteral("Sikeretelen írási kísérlet a képernyőhöz tartozó könyvtár táblába!")) +
                            crlf + access_line(list_path()),
                        ui::msg_warning, title_problem);
            return created ? -202 : -223;
        }
        datasrc.append({true, own});
    }
    return int(datasrc.size());
}

// Replaces the stored list by emptying the table and inserting every row of the copy in one
// transaction. Answers the number of rows, -222 when the table cannot be opened or created, or -1
// when a step in between fails.
int qev_sitedataexport::dsrc_save_dbf()
{
    const db::database db = work_db();
    const db::table_def def = work_table(list_schema);
    if (!db.is_open() || (!db.table_exists(list_table) && !db.create_table(def))) {
        return list_not_opened(list_path());
    }
    // The list is written whole or not at all.
    db::transaction tx(db);
    // Holds the first error; once it is set, the remaining inserts and the commit are skipped.
    QString why;
    if (!tx.active())
        why = tx.error();
    else if (const auto emptied = db.exec(QStringLiteral("DELETE FROM %1").arg(list_table)); !emptied)
        why = emptied.error();
    for (const datasrc_row& r : std::as_const(datasrc)) {
        if (!why.isEmpty())
            break;
        if (const auto in = db.insert(def, {{QStringLiteral("aktiv"), r.aktiv}, {QStringLiteral("konyvtar"), r.konyvtar}}); !in)
            why = in.error();
    }
    if (why.isEmpty() && !tx.commit())
        why = tx.error();
    if (!why.isEmpty()) {
        ui::message(QStringLiteral("Sikertelen mentési kísérlet a lista mentése során!  Megszakad a futás.") + crlf + why,
                    ui::msg_warning, title_problem);
        return -1;
    }
    return int(datasrc.size());
}

// Changes only the copy in memory. An empty directory is refused silently and a duplicate with a
// message; a new one is ticked from the start.
bool qev_sitedataexport::add_source(const QString& dir)
{
    const QString d = directory_text(dir);
    if (d.isEmpty())
        return false;
    for (const datasrc_row& r : std::as_const(datasrc)) {
        if (r.konyvtar == d) {
            ui::message(QStringLiteral("A kiválasztott könyvtár már szerepel a listában, ismételt megadása nem lehetséges!"),
                        ui::msg_warning, title_info);
            return false;
        }
    }
    datasrc.append({true, d});
    return true;
}

bool qev_sitedataexport::set_source(int row, const QString& dir)
{
    const QString d = directory_text(dir);
    if (d.isEmpty() || row < 0 || row >= datasrc.size())
        return false;
    if (datasrc.size() > 1) {
        for (int i = 0; i < datasrc.size(); ++i) {
            // The row being edited is left out of the comparison, so giving it its present
            // directory again is accepted. The tick of the row is not touched.
            if (i != row && datasrc[i].konyvtar == d) {
                ui::message(QStringLiteral("A kiválasztott elérési útvonal már szerepel a táblában, ismételten nem adható meg!"),
                            ui::msg_warning, title_info);
                return false;
            }
        }
    }
    datasrc[row].konyvtar = d;
    return true;
}

bool qev_sitedataexport::remove_source(int row)
{
    if (row < 0 || row >= datasrc.size())
        return false;
    // The last row cannot go, because leval_main refuses an empty list with -3.
    if (datasrc.size() < 2) {
        ui::message(QStringLiteral("Legalább egy sornak lennie kell a táblázatban, így ez most nem törölhető.") + crlf +
                        QStringLiteral("Törlés helyett a szerkesztést alkalmazza, amennyiben már nincs szüksége erre az "
                                       "elérési útvonalra."),
                    ui::msg_info, title_info);
        return false;
    }
    if (ui::message(QStringLiteral("Biztosan törlődjön az alábbi elérési útvonal a keresések közül?") + crlf +
                        datasrc[row].konyvtar,
                    ui::msg_question_no, QStringLiteral("Megerősítés")) != ui::id_yes)
        return false;
    datasrc.removeAt(row);
    return true;
}

// Looks only at ticked filters and reports the first one that fails. The conditions state what
// must hold and are then negated, so a NaN fails them too. Both frequencies must be above 0
// because row_of reads a missing frequency as 0, and a band starting there would let such rows in.
bool qev_sitedataexport::filters_usable()
{
    QString why;
    if (cb_terulet && !(selpara_eovx > 0 && selpara_eovy > 400000 && selpara_sugar > 0))
        why = QStringLiteral("A terület szűrőhöz 0-nál nagyobb EOV X, 400000-nél nagyobb EOV Y és 0-nál nagyobb sugár "
                             "kell!");
    else if (cb_frekvencia && !(selpara_fr_tol > 0 && selpara_fr_ig > 0))
        why = QStringLiteral("A frekvencia szűrőhöz a sáv mindkét végének 0-nál nagyobbnak kell lennie!");
    else if (cb_txchspace && !(selpara_txchsp_tol >= 0 && selpara_txchsp_ig >= 0 && selpara_txchsp_tol <= selpara_txchsp_ig))
        why = QStringLiteral("Az adó sávszélesség tartományának végei nem negatívak, és az alsó nem nagyobb a felsőnél!");
    if (why.isEmpty())
        return true;
    ui::message(why + crlf + QStringLiteral("Kérem javítsa a bekapcsolt szűrő értékeit, vagy kapcsolja ki a szűrőt!"),
                ui::msg_warning, title_attention);
    return false;
}

// Codes -1 to -4 come from the checks, before any table is touched; -90 means no work table, -91 a
// failed insert, and -92 to -94 come from output.
int qev_sitedataexport::leval_main()
{
    // Emptied before the checks, so that a refused run does not go on naming the files of an
    // earlier one.
    written_.clear();
    replaced_.clear();
    // The bandwidth filter alone does not count as a condition: it only narrows what a pattern,
    // the area or the frequency band selects.
    if (text::rtrim(selpara_pkod).isEmpty() && text::rtrim(selpara_hkod).isEmpty() &&
        text::rtrim(selpara_iratszam).isEmpty() && !cb_terulet && !cb_frekvencia) {
        ui::status(QStringLiteral("Legalább egy szűrőfeltételt meg kell adni!"), 2000, true);
        return -1;
    }
    if (!filters_usable())
        return -2;
    if (datasrc.isEmpty()) {
        ui::message(QStringLiteral("Nincs megadva a leválogatás alapját adó adatforrás helye!") + crlf +
                        QStringLiteral("Legalább egy sornak lennie kell a táblázatban."),
                    ui::msg_warning, title_info);
        return -3;
    }
    if (std::none_of(datasrc.begin(), datasrc.end(), [](const datasrc_row& r) { return r.aktiv; })) {
        ui::message(QStringLiteral("Nincs kijelölve egyetlen adatforrás hely sem!") + crlf +
                        QStringLiteral("Legalább egy sort ki kell jelölni a táblázatban."),
                    ui::msg_warning, title_info);
        return -4;
    }
    const db::table_def def = work_table(result_schema);
    const std::optional<db::database> work = new_result_table(oenv.dir_path(oenv.tmpdir), def);
    if (!work)
        return -90;
    const export_patterns patterns{selpara_pkod, selpara_hkod, selpara_iratszam, QString()};
    const double r = selpara_sugar;
    const double band_lo = selpara_fr_tol, band_hi = selpara_fr_ig;
    // The form's limits are a thousandth of the registry's unit: the default upper end of 300 is
    // compared as 300,000, and a bandwidth of 25,000 is written out as 25.
    const double bw_lo = selpara_txchsp_tol * 1000, bw_hi = selpara_txchsp_ig * 1000;
    // Decides on one combination: nullopt leaves it out, a map becomes a row. The ticked filters
    // must all pass, and their limits are inclusive: a centre of 250,000 with a radius of 1,000
    // keeps EOV X from 249,000 to 251,000.
    const auto row_of = [&](const export_combination& c) -> std::optional<QVariantMap> {
        if (cb_terulet && !(c.eovx >= selpara_eovx - r && c.eovx <= selpara_eovx + r && c.eovy >= selpara_eovy - r &&
                            c.eovy <= selpara_eovy + r))
            return std::nullopt;
        // One of the two frequencies inside the band is enough to keep the row.
        const double afr = c.afr.toDouble(), vfr = c.vfr.toDouble();
        if (cb_frekvencia && !((afr >= band_lo && afr <= band_hi) || (vfr >= band_lo && vfr <= band_hi)))
            return std::nullopt;
        // A missing or zero transmit bandwidth falls back on the receive one. With tx 0 and rx
        // 12,500 the filter sees 12,500 and savszel gets 12.5; with tx null the filter sees the
        // same, but savszel stays null.
        const double bw = c.txsavsz.toDouble() != 0 ? c.txsavsz.toDouble() : c.rxsavsz.toDouble();
        if (cb_txchspace && !(bw >= bw_lo && bw <= bw_hi))
            return std::nullopt;
        // Stays 0 and 0 when the coordinates are outside the range tested below or the conversion
        // gives nothing; the row is still kept.
        QVariant lon = 0.0, lat = 0.0;
        if (c.eovx > 10000 && c.eovy > 400000) {
            if (const auto wgs = geodesy::foldrajzipont::eov_to_wgs(c.eovx, c.eovy, 120)) {
                lon = wgs->lambda;
                lat = wgs->fi;
            }
        }
        // The inserts below must follow this call, since inserting into the map replaces a value
        // already held under the same key.
        QVariantMap row = export_row(c, QStringLiteral("allomasnev"), false);
        row.insert(QStringLiteral("koor_hossz"), lon);
        row.insert(QStringLiteral("koor_szel"), lat);
        row.insert(QStringLiteral("savszel"), c.txsavsz.isNull() ? QVariant() : QVariant(bw / 1000.0));
        return row;
    };
    const QString saved_datadir = oenv.qev_datadir;
    qint64 rows = 0;
    bool failed = false;
    for (const datasrc_row& src : std::as_const(datasrc)) {
        if (!src.aktiv || failed)
            continue;
        const QString dir = directory_text(src.konyvtar);
        // A directory without the registry container is passed over silently, one that has it but
        // does not open gets a message; neither stops the run.
        if (!QFileInfo::exists(db::container_path(dir, QStringLiteral("qorqev"))))
            continue;
        ui::status(dir + QStringLiteral("qorqev.dbc adatbázis leválogatása ...."), 0);
        // The session takes its directory from the environment, so the field is switched just for
        // the opening. It is put back before the result is tested, so no path out of the loop
        // leaves another directory in it.
        oenv.qev_datadir = dir;
        // A new session each turn, gone at the end of it, before the next directory is opened. The
        // work table outlives them and collects the rows of all the directories.
        registry_session session(QStringLiteral("tmpsrc_"));
        const bool opened = session.open(oenv);
        oenv.qev_datadir = saved_datadir;
        if (!opened) {
            ui::message(QStringLiteral("Sikertelen adatbázis nyitási kísérlet a ") + dir + QStringLiteral(" elérési útvonalon!"),
                        ui::msg_warning, title_problem);
            continue;
        }
        failed = !insert_combinations(*work, def, session.db(), patterns, row_of, rows);
    }
    ui::clear_status();
    if (failed)
        return -91;
    return output(*work, rows);
}

// Expects xlsoktabla to be filled already. Success answers the number of selected rows for both
// formats, not the number of stations.
int qev_sitedataexport::output(const db::database& work, qint64 rows)
{
    const db::table_def def = work_table(result_schema);
    const db::table_def telep = work_table(telep_schema);
    // A station with three frequencies has three rows in xlsoktabla but one here. The ORDER BY
    // settles the order of insertion, which the KML query reads back by rowid.
    const QString telep_sql = QStringLiteral("INSERT INTO xlsoktabla_telep SELECT DISTINCT parkod, halkod, okiratszam, allkod, "
                                             "allomasnev, cim, eovx, eovy FROM xlsoktabla ORDER BY parkod, halkod, allkod");
    // Both formats need this table, so it is made before the format is looked at. A failure is
    // only kept here: it ends the KML branch with -92 and the Excel branch with -93.
    outcome telep_made = recreate_table(work, telep);
    if (telep_made) {
        if (auto q = work.exec(telep_sql); !q)
            telep_made = outcome::failure(db::statement_error(work, telep_sql, q.error()));
    }
    if (export_tipus == 2) {
        if (!telep_made) {
            ui::message(QStringLiteral("Sikertelen leválogatás, nem lehet a kml generálni!") + crlf + telep_made.error(),
                        ui::msg_warning, title_info);
            return -92;
        }
        const QString sql = QStringLiteral("SELECT allomasnev, cim, eovx, eovy FROM xlsoktabla_telep ORDER BY rowid");
        QList<maps::kml_station> stations;
        auto q = work.exec(sql);
        // next() answers false both at the end and on an error, so lastError() must be asked after
        // the loop.
        while (q && q->next())
            stations.append({q->value(0).toString(), q->value(1).toString(), q->value(2).toDouble(), q->value(3).toDouble()});
        // Stations read only in part would make a file that looks whole: none is written.
        if (!q || q->lastError().isValid()) {
            const QString error = q ? QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text()) : q.error();
            ui::message(QStringLiteral("Sikertelen leválogatás, nem lehet a kml generálni!") + crlf +
                            db::statement_error(work, sql, error),
                        ui::msg_warning, title_info);
            return -92;
        }
        const int made = maps::ge_make_kml_from_dbf(kmlfilename, stations, QStringLiteral("SiteOnly"));
        if (made < 0)
            return -94;  // the writer has said why
        // Only an answer of 1 puts the file among the written ones; 0 still ends the run as a
        // success, without a file to name.
        if (made == 1)
            written_.append(kmlfilename);
        return int(rows);
    }
    ui::status(QStringLiteral("Összesen ") + QString::number(rows) +
                   QStringLiteral(" db rekord került leválogatásra, és fut az xls formátum kiírása...."),
               0);
    QList<xls_split> files = split_xls_files(xlsfilename, rows);
    // A run that stops takes back the files it wrote: only a whole export stays.
    const auto fail = [&](const QString& error) {
        // A path enters written_ only after its sheet has succeeded, so this removes the finished
        // sheets of the present run; earlier entries were cleared when the run began.
        for (const QString& f : std::as_const(written_))
            QFile::remove(f);
        written_.clear();
        replaced_.clear();
        ui::clear_status();
        ui::message(error, ui::msg_warning, title_attention);
        return -93;
    };
    if (!telep_made)
        return fail(QStringLiteral("Nem tudtam létrehozni az átmeneti táblát az Excel formátum generálásához!") + crlf +
                    telep_made.error());
    for (const xls_split& f : files) {
        // An Excel 5 sheet holds 16,384 rows: a file of more (the header row included) is
        // written as Excel 97, which holds them all, rather than cut or refused.
        const xls::format kind = f.count + 1 <= xls::max_rows_biff5 ? xls::format::biff5 : xls::format::biff8;
        // Writes the slice of count rows starting at first. With the header, 16,383 rows make
        // exactly 16,384 and still go out as Excel 5; one row more makes the file Excel 97.
        if (outcome ok = write_table_sheet(work, def, f.path, kind, replaced_, f.first, f.count); !ok)
            return fail(ok.error());
        written_.append(f.path);
    }
    const QString telep_path = telep_file_name(xlsfilename);
    // Written last, so a failure here also takes back the sheets finished above.
    if (outcome ok = write_table_sheet(work, telep, telep_path, xls::format::biff5, replaced_); !ok)
        return fail(ok.error());
    written_.append(telep_path);
    ui::clear_status();
    return int(rows);
}

}  // namespace qaltin::station
