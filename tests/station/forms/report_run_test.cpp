// The printing run over a small registry: the selection by code patterns, the sheets of a
// full run in one PDF (read back with pdftotext), the single datasheets, the guards, the
// report database of each run (and its folder or table that cannot be made) and the printing
// dialog.

#include "station/reports/datasheet_print.h"
#include "station/reports/forms/qevrep_adatlapnyomtatas.h"
#include "station/reports/qevrep_nyomtatas.h"
#include "station/reports/report_database.h"

#include "common/damaged_table.h"
#include "common/test_support.h"
#include "report_test_env.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qev_database.h"
#include "station/registers/register_frame.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"
#include "platform/report/output.h"
#include "platform/ui/widget_interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// Each test gets a new fixture object and so its own filled registry. What one test damages,
// deletes or updates is never seen by the next.
class ReportRun : public qaltin::testing::report_env {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because fill_registry opens its session on ctx.radioenv.
        report_env::SetUp();
        // A failed ASSERT inside fill_registry leaves only that function, but googletest then
        // counts SetUp as failed and does not run the test's body.
        fill_registry();
    }

    // Two partners, two networks (the second one's code holds a "%"), three stations with
    // cells, frequencies, effective heights and a link, two antennas and an equipment type.
    void fill_registry()
    {
        registry_session session(QStringLiteral("fx_"));
        ASSERT_TRUE(session.open(ctx.radioenv));
        const db::database& db = session.db();
        sql(db, QStringLiteral("INSERT INTO partner (partnerid, partnerkod, nev, tel_varos) VALUES "
                               "(1, '0001', 'Alfa Távközlési Kft.', 'Győr'), (2, '0002', 'Béta Rádió Zrt.', 'Pécs')"));
        sql(db, QStringLiteral("INSERT INTO partnerdolgozo (dolgozoid, partnerid, nev) VALUES (5, 2, 'Kovács Éva')"));
        // Network 3 names owner 99, who has no partner row, so the selection's join drops it
        // together with its station C1. Clerk 5 of network 1 is the employee entered above, who
        // belongs to partner 2, the network's pid_bekuldo.
        sql(db, QStringLiteral("INSERT INTO halozat (halozatid, pid_tulaj, pid_uzemelteto, pid_fizeto, pid_bekuldo, "
                               "pid_ugyintezo, halozatkod, okiratszam, szolgalat) VALUES "
                               "(1, 1, 1, 1, 2, 5, 'HAL-A', 'OK-1', '2'), (2, 2, 0, 0, 0, 0, 'HAL%B', 'OK-2', '1'), "
                               "(3, 99, 0, 0, 0, 0, 'ARVA', 'OK-3', '2')"));
        // Stations A1 and A2 share equipment 1, yet the full run expects a single equipment sheet.
        // B1 and C1 have berid 0, which matches no equipment row.
        sql(db, QStringLiteral("INSERT INTO site (siteid, halozatid, allomaskod, allomasnev, varos, berid) VALUES "
                               "(1, 1, 'A1', 'Kékestető', 'Gyöngyös', 1), (2, 1, 'A2', 'Dobogókő', 'Pilisszentkereszt', 1), "
                               "(3, 2, 'B1', 'Tokaj', 'Tokaj', 0), (4, 3, 'C1', 'Árva', 'Sehol', 0)"));
        // Twenty directions 18 degrees apart, 0 to 342, with heights 100 to 119. The full run
        // looks for the start of this row as "Irány| 0| 18|".
        for (int i = 0; i < 20; ++i)
            sql(db, QStringLiteral("INSERT INTO siteheff (siteid, irany, heff) VALUES (1, ?, ?)"), {i * 18, 100 + i});
        // The second link points to station -1, which does not exist. The sheet has to cope with
        // it while still naming station 2 as "Dobogókő, Pilisszentkereszt".
        sql(db, QStringLiteral("INSERT INTO sitekapcsolat (siteid, ellensiteid) VALUES (1, 2), (1, -1)"));
        // The Yagi uses pattern 11 in both slots, so its sheet must show one row naming both. The
        // dipole has only a vertical pattern, and its horizontal id 0 matches no pattern.
        sql(db, QStringLiteral("INSERT INTO antenna (antid, nev, tipus, rel_dbd, irkarid_hor, irkarid_ver) VALUES "
                               "(1, 'Yagi', 'Y-7', 1, 11, 11), (2, 'Dipól', 'D-1', 0, 0, 12)"));
        for (int i = 0; i < 4; ++i)
            sql(db, QStringLiteral("INSERT INTO antennairkar (irkarid, irany, csill) VALUES (11, ?, ?)"), {i * 90, i * 3});
        sql(db, QStringLiteral("INSERT INTO antennairkar (irkarid, irany, csill) VALUES (12, 0, 0)"));
        // The three cells cover the different inputs of the safety sheet: one with an antenna, one
        // with antid 0 and an erp of -100, and one whose antenna has a pattern in the vertical
        // slot alone.
        sql(db, QStringLiteral("INSERT INTO cella (cellaid, siteid, antid, cellanev, erp, azimut) VALUES "
                               "(1, 1, 1, 'Cella-K', 20, 350), (2, 2, 0, 'Vevő-D', -100, 0), (3, 3, 2, 'Cella-T', 10, 0)"));
        // Rows 3 to 5 all belong to cell 3 and test the choice of the fee table by vfr: 1904.9 and
        // 1965.1 must be in it, while 1904.89, only 0.01 lower, must not.
        sql(db, QStringLiteral("INSERT INTO frekvencia (frid, cellaid, afr, vfr, txsavsz, rxsavsz) VALUES "
                               "(1, 1, 450.0, 460.0, 25000, 0), (2, 2, 460.0, 450.0, 25000, 0), "
                               "(3, 3, 2110.0, 1904.9, 5000000, 0), (4, 3, 2120.0, 1904.89, 5000000, 0), "
                               "(5, 3, 2130.0, 1965.1, 5000000, 0)"));
        // The channel has the same afr, vfr and txsavsz as frequency 1, which is how CSAT-77 can
        // come up on a printed sheet.
        sql(db, QStringLiteral("INSERT INTO csatornanev (csatnev, afr, vfr, txsavsz) VALUES ('CSAT-77', 450.0, 460.0, 25000)"));
        // Both filter ids are 21. The full run relies on this when it expects no separate heading
        // for the receive filter.
        sql(db, QStringLiteral("INSERT INTO berendezes (berid, tipus, nev, antid, szuroid_tx, szuroid_rx) VALUES "
                               "(1, 'TRX-9', 'Adóvevő', 1, 21, 21)"));
        // Five filter points from -25000 to 25000 in steps of 12500, with attenuations 41, 20.5,
        // 0, 20.5 and 41. The sheet's row "Rel.fr.| -25000| -12500|" starts from the first two.
        for (int i = -2; i <= 2; ++i)
            sql(db, QStringLiteral("INSERT INTO berszurokar (szuroid, deltahz, csill) VALUES (21, ?, ?)"),
                {i * 12500, std::abs(i) * 20.5});
        session.close();
    }

    // Needs pdftotext on the machine, so tests that call it check for the program first and skip
    // without it. The page breaks stay in the answer as form feeds, one at the end of each page.
    QString pdf_text(const QString& pdf)
    {
        QByteArray out;
        // The last argument "-" sends the text to standard output, where run_program collects it
        // in out. This is an EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
                                               &out),
                  0);
        return QString::fromUtf8(out);
    }

    // A run of the sheets named by the flags into a PDF; answers the PDF's path.
    QString run_to_pdf(qevrep_nyomtatas& run, const QString& name)
    {
        // Sets the target and the kind of job before starting. The caller sets its flags and
        // patterns earlier, since nyomtatas() does all the work in one call and leaves its results
        // in the run object.
        run.pdf_file = dir.file(name);
        run.muvelet = QStringLiteral("Adatlap");
        run.nyomtatas();
        return run.pdf_file;
    }

    // The text of a run of the station sheets alone, as pdftotext reads it.
    QString station_sheets_text()
    {
        qevrep_nyomtatas run;
        only(run, false);
        run.cb_site = true;
        const QString pdf = run_to_pdf(run, QStringLiteral("stations.pdf"));
        // The last recorded message is added to the failure text to show why the run stopped. The
        // emptiness check is needed because last() must not be called on an empty list.
        EXPECT_TRUE(run.printed()) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
        return pdf_text(pdf);
    }

    // Turns off the four sheets that are on in a new run and sets the list as asked. The safety,
    // fee and preview flags are not touched, so a caller that wants one sets it after this call.
    static void only(qevrep_nyomtatas& run, bool sitelist)
    {
        run.cb_halozat = run.cb_site = run.cb_antenna = run.cb_berendezes = false;
        run.cb_sitelist = sitelist;
    }

};

// Keeps the order of the selection, so comparing with an expected list checks the order of the
// stations as well as which ones were chosen.
QStringList station_codes(const qevrep_nyomtatas& run)
{
    QStringList codes;
    for (const report_station& s : run.selection())
        codes.append(s.allomaskod);
    return codes;
}

}  // namespace

// Runs the station list once for each set of patterns and compares the chosen codes. Only the
// selection and the messages are checked, not the PDF, so the cases can share one file name.
TEST_F(ReportRun, CodePatternsSelectWholeCodesWithTheirCase)
{
    // A field left as {} sets no limit, as the first case shows by finding every station whose
    // network has an existing owner.
    struct pattern_case {
        QString partnerkod, halozatkod, okiratszam, allomaskod;
        QStringList expected;
    };
    // A pattern is matched from the start of the code and may be shorter: "HAL%" finds "HAL%B". If
    // "%" were a wildcard, it would also find HAL-A and so A1 and A2. With "?1" for the station,
    // A1 and B1 remain and A2 drops out. Spaces at the end are ignored, as in "OK-2   ".
    const QList<pattern_case> cases{
        {{}, {}, {}, {}, {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}},  // not the orphan network
        {QStringLiteral("0001"), {}, {}, {}, {QStringLiteral("A1"), QStringLiteral("A2")}},
        {QStringLiteral("000?"), {}, {}, QStringLiteral("?1"), {QStringLiteral("A1"), QStringLiteral("B1")}},
        {{}, QStringLiteral("HAL%"), {}, {}, {QStringLiteral("B1")}},  // "%" is a plain character
        {{}, QStringLiteral("HAL_"), {}, {}, {}},
        {{}, QStringLiteral("hal"), {}, {}, {}},  // letter case counts
        {{}, {}, QStringLiteral("OK-2   "), {}, {QStringLiteral("B1")}},
        {{}, QStringLiteral("*'; DROP TABLE site; --"), {}, {}, {}},
    };
    for (const pattern_case& c : cases) {
        // Without this, the "no station" message of an earlier case would still be on record and
        // spoil the check of a later one.
        rec.clear();
        qevrep_nyomtatas run;
        only(run, true);
        run.partnerkod = c.partnerkod;
        run.halozatkod = c.halozatkod;
        run.okiratszam = c.okiratszam;
        run.allomaskod = c.allomaskod;
        run_to_pdf(run, QStringLiteral("list.pdf"));
        EXPECT_EQ(station_codes(run), c.expected) << c.halozatkod.toStdString();
        // Checks both directions: the message must come when nothing was selected and must not
        // come when something was.
        EXPECT_EQ(rec.saw(QStringLiteral("Egyetlen állomás sem tartozik a megadott paraméterekhez!")), c.expected.isEmpty());
    }
    // An unlimited run after the quoted DROP TABLE pattern must still find three stations, which
    // shows the pattern was taken as text and never run as SQL.
    qevrep_nyomtatas again;
    only(again, true);
    run_to_pdf(again, QStringLiteral("again.pdf"));
    EXPECT_EQ(again.selection().size(), 3) << "the registry is untouched";
}

// Makes all sheet types in one job, then checks the result twice: first the list of sheets held in
// the document, then the text read back from the PDF.
TEST_F(ReportRun, FullRunIsOnePdfWithEverySheet)
{
    if (!qaltin::testing::have_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    qevrep_nyomtatas run;
    // Only these three have to be set, because the network, station, antenna and equipment sheets
    // are on in a new run.
    run.cb_euadatlap = run.cb_umtsdij = run.cb_sitelist = true;
    const QString pdf = run_to_pdf(run, QStringLiteral("full.pdf"));
    ASSERT_TRUE(run.printed()) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
    QStringList layouts;
    // The layout names tell the order and number of the sheets without reading the PDF. Both
    // antennas come on one qevrep_antenna sheet, and the second network's station uses
    // qevrep_site_bc.
    for (const report::sheet& s : run.document().sheets)
        layouts.append(s.lay.name);
    // One network sheet per network, then its stations; safety, fee and list in that order.
    EXPECT_EQ(layouts, (QStringList{"qevrep_halozat", "qevrep_site", "qevrep_site", "qevrep_halozat", "qevrep_site_bc",
                                    "qevrep_antenna", "qevrep_berendezes", "qevrep_egeszsegugyitavolsag",
                                    "qevrep_umtsdijtabla", "qevrep_sitelist"}));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Elkészült:33%")));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Elkészült:100%")));

    const QString text = pdf_text(pdf);
    // simplified() turns form feeds into spaces too, so flat serves only for finding phrases. The
    // checks that depend on page breaks below must use text.
    const QString flat = text.simplified();  // the layout's column spacing is not kept exactly
    for (const char* expected :
         {"Hálózat és okirat adatlap", "HAL-A", "OK-1", "Alfa Távközlési Kft.", "Üzemeltető", "Beküldő", "Kovács Éva",
          "Kékestető", "Irány| 0| 18|", "Ellensid.", "Dobogókő, Pilisszentkereszt", "CSAT-77", "Műsorszóró állomás adatlap",
          "Antenna adatlap", "Vízszintes, Függőleges", "Berendezés adatlap", "TRX-9", "Rel.fr.| -25000| -12500|",
          "Vevőre nincs értelmezve eü távolság.", "Antenna karakterisztika nincs megadva.", "Min.Táv",
          "UMTS díj összesítő táblázat", "1904.900000", "1965.100000", "Gyors állomás lista"})
        EXPECT_TRUE(flat.contains(QString::fromUtf8(expected).simplified())) << expected;
    // Cuts out the part from the fee table's heading to the next page break. The absence of
    // 1904.89 can be tested only there, since the same frequency belongs to cell 3 and may stand
    // on other sheets.
    const QString fee_table = text.section(QStringLiteral("UMTS díj összesítő táblázat"), 1).section(u'\f', 0, 0);
    EXPECT_TRUE(fee_table.contains(QStringLiteral("1904.900000")));
    EXPECT_FALSE(fee_table.contains(QStringLiteral("1904.890000")));
    // Equipment 1 has filter 21 in both directions, so a receive filter heading would mean the
    // same curve was printed twice.
    EXPECT_FALSE(text.contains(QStringLiteral("Vevő szűrőkarakterisztika"))) << "the receive filter is the transmit filter";
    // Page numbers run on through the whole job.
    const int pages = int(text.count(u'\f'));
    // Ten sheets were expected above and each takes at least one page. Finding the number of the
    // last page then shows that the count does not start again at each sheet.
    ASSERT_GE(pages, 10);
    EXPECT_TRUE(text.contains(QString::number(pages) + QStringLiteral(". oldal")));
    EXPECT_TRUE(text.contains(QStringLiteral("1. oldal")));

    // Nothing of the run is left in the work directory.
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/tmp/qevreport")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// The station sheet prints a cell's antenna height with the three decimals the registry
// keeps, never cut to one.
TEST_F(ReportRun, TheStationSheetPrintsTheAntennaHeightWithEveryDecimal)
{
    if (!qaltin::testing::have_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    {
        // The inner block ends the session before the run starts, so the new heights are written
        // and the registry is let go by the time the sheets read it.
        registry_session session(QStringLiteral("fx_"));
        ASSERT_TRUE(session.open(ctx.radioenv));
        sql(session.db(), QStringLiteral("UPDATE cella SET hant = ? WHERE cellaid = ?"), {35.125, 1});
        sql(session.db(), QStringLiteral("UPDATE cella SET hant = ? WHERE cellaid = ?"), {28.5, 2});
        session.close();
    }
    const QString text = station_sheets_text();
    // The spaces on both sides make this the whole number: neither 135.125 nor 35.1250 would pass.
    // The second value, 28.5, shows that missing decimals are filled up with zeros.
    EXPECT_TRUE(text.contains(QStringLiteral(" 35.125 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" 28.500 "))) << text.toStdString();
}

// A station's mean effective height: the markers of a new station (-1000) and of one without
// heights (-999) are printed as no value, a height with its two decimals.
TEST_F(ReportRun, TheStationSheetSaysWhenThereIsNoMeanEffectiveHeight)
{
    if (!qaltin::testing::have_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    {
        registry_session session(QStringLiteral("fx_"));
        ASSERT_TRUE(session.open(ctx.radioenv));
        // One station for each case: 1 gets the marker of a new station, 2 that of a station
        // without heights, and 3 a real height.
        const std::pair<int, double> heights[] = {{1, -1000}, {2, -999}, {3, 47.25}};
        for (const auto& [siteid, heff] : heights)
            sql(session.db(), QStringLiteral("UPDATE site SET heffatlag = ? WHERE siteid = ?"), {heff, siteid});
        session.close();
    }
    const QString text = station_sheets_text().simplified();
    // Exactly two, for stations 1 and 2. The text was simplified first because the spacing that
    // pdftotext leaves between label and value is not fixed.
    EXPECT_EQ(text.count(QStringLiteral("Átlagos heff [m]: n.a.")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Átlagos heff [m]: 47.25"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("-1000"))) << text.toStdString();
    // Heights have two decimals, so the marker would appear in this form if it were printed as a
    // number.
    EXPECT_FALSE(text.contains(QStringLiteral("-999.00"))) << text.toStdString();
}

// Damages one table at a time in the registry file, runs the print, checks the single message and
// repairs the file before the next case. The final run shows that a failure leaves nothing behind
// that would stop a later one.
TEST_F(ReportRun, ATableThatCannotBeReadStopsTheRunWithItsNameAndPrintsNothing)
{
    // The selection's join, a station sheet's rows, and the patterns only the antenna sheets
    // read, in a full run and in the single antenna sheet.
    const struct {
        const char* table;
        bool single_antenna;
    } cases[] = {{"partner", false}, {"cella", false}, {"antennairkar", false}, {"antennairkar", true}};
    const QString registry = db::container_path(ctx.radioenv.qev_datadir, QStringLiteral("qorqev"));
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table);
        // Connections that are still open could go on using what they had read from the whole
        // file. Closing them makes the run open the damaged file afresh.
        shell::dbc_workspace::instance().close_all();
        qaltin::testing::damaged_table damaged;
        damaged.damage(registry, table);
        // A fatal failure inside damage() leaves only that function, so it has to be asked for
        // here. Otherwise the case would go on with a whole table.
        ASSERT_FALSE(HasFatalFailure());
        rec.clear();
        qevrep_nyomtatas run;
        // All sheets are on, so the full run also gets as far as the antenna patterns, which no
        // earlier sheet reads.
        run.cb_euadatlap = run.cb_umtsdij = run.cb_sitelist = true;
        if (c.single_antenna) {
            run.antennaid = 1;
            run.pdf_file = dir.file(QStringLiteral("antenna.pdf"));
            run.muvelet = QStringLiteral("Antenna");
            run.nyomtatas();
        } else {
            run_to_pdf(run, QStringLiteral("damaged.pdf"));
        }
        EXPECT_FALSE(run.printed());
        EXPECT_FALSE(QFileInfo::exists(run.pdf_file));
        // One failure must give one message, not one for each sheet that could not be made. If
        // there are more, value(1) shows the second, and it gives an empty message when there is
        // none.
        ASSERT_EQ(rec.messages().size(), 1) << rec.messages().value(1).text.toStdString();
        const QString said = rec.messages()[0].text;
        // The engine's cause in Hungarian stands in the place of its words, in the line of the
        // failed read.
        EXPECT_TRUE(said.startsWith(QStringLiteral("Az adatlapok nyomtatása megszakadt, nem készült nyomtatás!\r\n"
                                                   "A(z) %1 tábla nem olvasható: Adatbázis-hiba: Az adatbázis fájl sérült.")
                                        .arg(table)))
            << said.toStdString();
        for (const char* english : {"malformed", "database", "Unable"})
            EXPECT_FALSE(said.contains(QLatin1String(english))) << said.toStdString();
        // failure() holds only the line about the table, without the opening sentence that the
        // message box puts before it.
        EXPECT_TRUE(run.failure().startsWith(QStringLiteral("A(z) %1 tábla nem olvasható: ").arg(table))) << said.toStdString();
        // Closed again before the repair, so that no connection keeps anything of the damaged file
        // when the next case or the last run opens it.
        shell::dbc_workspace::instance().close_all();
        damaged.repair();
    }
    // Whole again, the same run prints.
    qevrep_nyomtatas again;
    run_to_pdf(again, QStringLiteral("again.pdf"));
    EXPECT_TRUE(again.printed()) << rec.messages().value(rec.messages().size() - 1).text.toStdString();
    EXPECT_TRUE(again.failure().isEmpty());
}

// The registry file taken away while the program runs: the run says the file is gone, by
// its name, prints nothing and lays no empty registry down; it does not say that no station
// matched.
TEST_F(ReportRun, ARegistryFileGoneSinceItWasOpenedIsToldAndNotMadeAgain)
{
    const QString registry = db::container_path(ctx.radioenv.qev_datadir, QStringLiteral("qorqev"));
    // On systems that let an open file be deleted, a connection left open would still read it and
    // the run would notice nothing. The expected message also shows that the program remembers
    // having opened the file after its connections are closed.
    shell::dbc_workspace::instance().close_all();
    ASSERT_TRUE(QFile::remove(registry));
    rec.clear();
    qevrep_nyomtatas run;
    only(run, true);
    run_to_pdf(run, QStringLiteral("gone.pdf"));
    EXPECT_FALSE(run.printed());
    EXPECT_FALSE(QFileInfo::exists(run.pdf_file));
    // SQLite by default creates a missing file when it is opened, which would leave an empty
    // registry in place of the lost one.
    EXPECT_FALSE(QFileInfo::exists(registry)) << "an empty registry was laid down";
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatbázis fájl eltűnt, amióta a program megnyitotta: ") + QDir::toNativeSeparators(registry)))
        << (rec.messages().isEmpty() ? std::string("no box") : rec.messages().last().text.toStdString());
    EXPECT_FALSE(rec.saw(QStringLiteral("Egyetlen állomás sem tartozik a megadott paraméterekhez!")));
}

// Two databases made under the same base folder must not share a directory or see each other's
// tables, so runs at the same time cannot mix their selections.
TEST_F(ReportRun, EveryRunHasItsOwnReportDatabase)
{
    const QString base = dir.path() + QStringLiteral("/tmp/qevreport/");
    auto a = report_database::create(base);
    auto b = report_database::create(base);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->dir(), b->dir());
    ASSERT_TRUE(a->create_table(QStringLiteral("tmprep_reportid"), QStringLiteral("siteid INTEGER")));
    EXPECT_FALSE(b->db().table_exists(QStringLiteral("tmprep_reportid")));
    // The path is copied first, because a no longer exists after reset(). Destroying the object is
    // what removes its folder.
    const QString gone = a->dir();
    a.reset();
    EXPECT_FALSE(QDir(gone).exists());
}

// The report database's folder under a file's name, and a table of it that another program's
// lock keeps from being made: each says why in Hungarian, under the program's own words.
TEST_F(ReportRun, AReportFolderOrTableThatCannotBeMadeSaysWhy)
{
    // An ordinary file stands where a folder is needed, so no directory can be made beneath it,
    // whatever rights the user has.
    const QString blocked = dir.file(QStringLiteral("nem_konyvtar"));
    ASSERT_TRUE(qaltin::testing::write_file(blocked, "x"));
    rec.clear();
    EXPECT_EQ(report_database::create(blocked + QStringLiteral("/qevreport/")), nullptr);
    ASSERT_EQ(rec.messages().size(), 1);
    // Only the beginning and the end of the message are compared. The path between them depends on
    // the test's folder.
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Nem tudtam létrehozni az átmeti leválogatásokat tartalmazó\r\n")))
        << rec.messages()[0].text.toStdString();
    EXPECT_TRUE(rec.messages()[0].text.endsWith(QStringLiteral("könyvtár bejegyzést, ezért kilépek!\r\n"
                                                               "Az útvonal egyik tagja nem könyvtár.")))
        << rec.messages()[0].text.toStdString();

    auto run_db = report_database::create(dir.path() + QStringLiteral("/tmp/qevreport/"));
    ASSERT_TRUE(run_db);
    // With no waiting time, the locked table fails at once instead of holding the test up until
    // the timeout runs out.
    ASSERT_TRUE(run_db->db().set_busy_timeout(0));
    {
        // Another program's connection holds the file's write lock.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_program"));
        other.setDatabaseName(db::container_path(run_db->dir(), QStringLiteral("qevreport")));
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const outcome made = run_db->create_table(QStringLiteral("tmprep_halpid"), QStringLiteral("halozatid INTEGER"));
        ASSERT_FALSE(made.ok());
        EXPECT_TRUE(made.error().contains(QStringLiteral("Az adatbázist egy másik program használja (zárolja)"))) << made.error().toStdString();
        EXPECT_FALSE(made.error().contains(QLatin1String("locked"))) << made.error().toStdString();
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        // The query is dropped before its connection is closed, and the connection object after
        // it. Qt requires that nothing uses a connection any more when removeDatabase() is called,
        // and that is also why the block ends first.
        lock = QSqlQuery();
        other.close();
        other = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other_program"));
    // Let go, the same table is made.
    EXPECT_TRUE(run_db->create_table(QStringLiteral("tmprep_halpid"), QStringLiteral("halozatid INTEGER")).ok());
}

// Covers the refusals that come before any sheet is made, then the single sheets. Each refusal
// must give its own message and leave no file.
TEST_F(ReportRun, GuardsAndSingleDatasheets)
{
    qevrep_nyomtatas none;
    only(none, false);
    run_to_pdf(none, QStringLiteral("none.pdf"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nincs megadva, hogy milyen adatlapot kell nyomtatni!\r\n"
                                                     "Kérem, hogy legalább egy négyzet legyen bekapcsolva!"));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem!"));
    EXPECT_FALSE(QFile::exists(none.pdf_file));

    rec.clear();
    // Zero and a negative number both count as no record chosen. Each call gives exactly one
    // message, so the two can be told apart by their place in the list.
    print_antenna_datasheet(0, false);
    print_equipment_datasheet(-1, false);
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages()[0].text.endsWith(QStringLiteral("Kérlek, hogy először állj a megfelelő antennára!")));
    EXPECT_TRUE(rec.messages()[1].text.endsWith(QStringLiteral("Kérlek, hogy először állj a megfelelő berendezésre!")));

    // Both ids are set in both rounds and the sheet flags keep their starting values, so muvelet
    // alone decides which sheet is made.
    for (const auto& [muvelet, layout] : {std::pair{"Antenna", "qevrep_antenna"}, std::pair{"Berendezes", "qevrep_berendezes"}}) {
        qevrep_nyomtatas single;
        single.muvelet = QString::fromLatin1(muvelet);
        single.antennaid = 1;
        single.berendezesid = 1;
        single.pdf_file = dir.file(QString::fromLatin1(muvelet) + QStringLiteral(".pdf"));
        single.nyomtatas();
        // An ASSERT, because the next line reads the first sheet and must not do so on an empty
        // list.
        ASSERT_EQ(single.document().sheets.size(), 1);
        EXPECT_EQ(single.document().sheets[0].lay.name, QString::fromLatin1(layout));
        EXPECT_TRUE(single.printed());
        EXPECT_TRUE(QFile::exists(single.pdf_file));
    }
    // The antenna sheet: one row per pattern, both slots of pattern 11 on it (8 + 16).
    qevrep_nyomtatas ant;
    ant.muvelet = QStringLiteral("Antenna");
    ant.antennaid = 1;
    ant.pdf_file = dir.file(QStringLiteral("ant.pdf"));
    ant.nyomtatas();
    ASSERT_EQ(ant.document().sheets[0].rows.size(), 1);
    EXPECT_EQ(ant.document().sheets[0].rows[0].value(QStringLiteral("slots")).toString(), QStringLiteral("Vízszintes, Függőleges"));
}

// Uses the same missing printer twice: a real print must fail with a message, while a preview must
// succeed because it does not need the printer.
TEST_F(ReportRun, PrintingWithoutAPrinterSaysSoAndPreviewDoesNotBlock)
{
    qevrep_nyomtatas run;
    only(run, true);
    // The spaces around the name must be gone from the message, which shows that the name is
    // trimmed before the search.
    run.printernev = QStringLiteral("  Nincs-Ilyen-Nyomtató  ");
    run.muvelet = QStringLiteral("Adatlap");
    run.nyomtatas();
    EXPECT_FALSE(run.printed());
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem található a nyomtató: Nincs-Ilyen-Nyomtató")));

    qevrep_nyomtatas preview;
    only(preview, true);
    preview.cb_reppreview = true;
    preview.printernev = QStringLiteral("Nincs-Ilyen-Nyomtató");
    bool shown = false;
    // Looks until the preview is up, however long a busy machine takes to show it.
    QTimer look;
    look.setInterval(50);
    // The check runs inside the preview's own event loop, as nyomtatas() does not return before
    // the window is closed. Any modal window is closed, even one with a wrong title, so an
    // unexpected box fails the test instead of hanging it.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = w->windowTitle() == QStringLiteral("Nyomtatási kép");
            w->close();
        }
    });
    // Has to start before nyomtatas(), since nothing after that call runs while the preview is up.
    look.start();
    preview.nyomtatas();
    look.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(preview.printed());
}

// Follows the values from the dialog to the run: what it starts with, how its codes become
// patterns, how preview affects the printer field, and how it refuses an empty choice.
TEST_F(ReportRun, DialogStartValuesFiltersAndGuard)
{
    qevrep_adatlapnyomtatas menu;
    const adatlap_settings s = menu.settings();
    EXPECT_EQ(s.partnerkod, QString());
    EXPECT_EQ(s.halozatkod, QStringLiteral("*"));
    EXPECT_EQ(s.okiratszam, QStringLiteral("*"));
    EXPECT_EQ(s.allomaskod, QString());
    EXPECT_TRUE(s.cb_halozat && s.cb_site && s.cb_antenna && s.cb_berendezes);
    EXPECT_FALSE(s.cb_euadatlap || s.cb_umtsdij || s.cb_sitelist || s.cb_reppreview);

    qevrep_adatlapnyomtatas from_registry(nullptr, {QStringLiteral("0001"), QStringLiteral("HAL-A "), QStringLiteral("OK-1"), QString()});
    qevrep_nyomtatas run;
    // Each code is trimmed and gets a "*" at its end, so "HAL-A " becomes "HAL-A*". An empty
    // station code becomes "*" alone and sets no limit.
    apply_settings(from_registry.settings(), run);
    EXPECT_EQ(run.partnerkod, QStringLiteral("0001*"));
    EXPECT_EQ(run.halozatkod, QStringLiteral("HAL-A*"));
    EXPECT_EQ(run.okiratszam, QStringLiteral("OK-1*"));
    EXPECT_EQ(run.allomaskod, QStringLiteral("*"));
    EXPECT_EQ(run.muvelet, QStringLiteral("Adatlap"));
    EXPECT_FALSE(run.cb_uiglap);

    auto* preview = from_registry.findChild<QCheckBox*>(QStringLiteral("cb_reppreview"));
    preview->setChecked(true);
    EXPECT_FALSE(from_registry.findChild<QLineEdit*>(QStringLiteral("printernev"))->isEnabled());
    preview->setChecked(false);
    EXPECT_TRUE(from_registry.findChild<QLineEdit*>(QStringLiteral("printernev"))->isEnabled());

    // The other three sheets are off from the start, so clearing these four leaves nothing to
    // print. The expected wording differs from that of the run's own guard, which shows that the
    // dialog stops before a run is started.
    for (const char* box : {"cb_halozat", "cb_site", "cb_antenna", "cb_berendezes"})
        from_registry.findChild<QCheckBox*>(QString::fromLatin1(box))->setChecked(false);
    EXPECT_FALSE(from_registry.print());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Nincs megadva, hogy milyen adatlapot szeretnél nyomtatni!\r\n"
                                                     "Kérlek, hogy legalább egy négyzet legyen bekapcsolva!"));
}

// A key pressed while a single datasheet is made asks whether to stop; yes prints nothing
// and says so, and the next sheet starts with the flag cleared.
TEST_F(ReportRun, SingleDatasheetsStopOnTheInterruptKey)
{
    QWidget target;
    for (const char* muvelet : {"Antenna", "Berendezes"}) {
        rec.clear();
        ctx.megszakitas = 1;  // left over from an earlier job
        qevrep_nyomtatas stopped;
        stopped.muvelet = QString::fromLatin1(muvelet);
        stopped.antennaid = stopped.berendezesid = 1;
        stopped.pdf_file = dir.file(QStringLiteral("stopped.pdf"));
        rec.answer_next(ui::id_yes);
        // The event waits in the queue until the run itself handles events, so the key arrives
        // while the sheet is being made. Qt takes ownership of a posted event and deletes it, so
        // it must come from new.
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        stopped.nyomtatas();
        EXPECT_TRUE(stopped.interrupted()) << muvelet;
        EXPECT_FALSE(stopped.printed()) << muvelet;
        EXPECT_FALSE(QFile::exists(stopped.pdf_file)) << muvelet;
        // The "yes" sets the flag and the run leaves it set. The next run therefore starts with 1
        // and must clear it itself, which the 0 below proves.
        EXPECT_EQ(ctx.megszakitas, 1) << muvelet;
        EXPECT_TRUE(rec.saw(QStringLiteral("Billentyű leütés történt.\r\nMegszakítsam a folyamatban lévő műveletet?")));
        ASSERT_FALSE(rec.statuses().isEmpty());
        EXPECT_EQ(rec.statuses().last(), QStringLiteral("Nyomtatás megszakítva!")) << muvelet;

        // Drops the closing status of the stopped run, which would otherwise make the last check
        // of this round fail.
        rec.clear();
        qevrep_nyomtatas next;
        next.muvelet = QString::fromLatin1(muvelet);
        next.antennaid = next.berendezesid = 1;
        next.pdf_file = dir.file(QString::fromLatin1(muvelet) + QStringLiteral("_next.pdf"));
        next.nyomtatas();
        EXPECT_EQ(ctx.megszakitas, 0) << muvelet;
        EXPECT_TRUE(next.printed()) << muvelet;
        EXPECT_FALSE(rec.statuses().contains(QStringLiteral("Nyomtatás megszakítva!"))) << muvelet;
    }
}

// A PDF file there already is replaced only after the question, "Nem" preselected, unless
// its name was chosen just now in a dialog that asked: "Nem" leaves the file as it was and
// the status says nothing was written; a written file is named in the closing message.
TEST_F(ReportRun, APdfThereAlreadyIsReplacedOnlyAfterTheQuestion)
{
    struct case_ {
        const char* name;
        int answer;       // to the question; 0: none may come
        bool confirmed;   // the name just chosen in a dialog that asked
        bool replaced;
    };
    const case_ cases[] = {
        {"Nem keeps it", ui::id_no, false, false},
        {"Igen replaces it", ui::id_yes, false, true},
        {"a name chosen just now", 0, true, true},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.file(QStringLiteral("ant.pdf"));
        // Written anew for each case, because the case answered with "Igen" leaves a PDF under
        // this name.
        ASSERT_TRUE(qaltin::testing::write_file(pdf, "régi"));
        rec.clear();
        if (c.answer)
            rec.answer_next(c.answer);
        qevrep_nyomtatas run;
        run.muvelet = QStringLiteral("Antenna");
        run.antennaid = 1;
        run.pdf_file = pdf;
        // The confirmation holds the path that was chosen, not just a yes. In the other cases it
        // is empty and the question must come.
        run.pdf_confirmed = c.confirmed ? pdf : QString();
        run.nyomtatas();
        const QString path = QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath());
        QList<ui::message_request> said = rec.messages();
        if (!c.confirmed) {
            ASSERT_FALSE(said.isEmpty());
            EXPECT_EQ(said[0].code, ui::msg_question_no);
            EXPECT_TRUE(said[0].text.contains(path)) << said[0].text.toStdString();
            // With the question taken off, the rest of the list can be checked the same way in
            // every case: one closing message after a replacement, none otherwise.
            said.removeFirst();
        }
        EXPECT_EQ(run.printed(), c.replaced);
        if (c.replaced) {
            // Every PDF starts with this mark, so the old text has really been replaced and not
            // merely reported as such.
            EXPECT_TRUE(qaltin::testing::read_file(pdf).startsWith("%PDF"));
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].text.startsWith(QStringLiteral("A PDF állomány elkészült.")) && said[0].text.contains(path))
                << said[0].text.toStdString();
        } else {
            EXPECT_EQ(qaltin::testing::read_file(pdf), QByteArray("régi"));
            EXPECT_TRUE(said.isEmpty());
            EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A PDF állomány nem készült el.")));
        }
    }
}

// Values that a sheet had to shorten are named to the user when the run ends, not only
// logged; a run without them says nothing more.
TEST_F(ReportRun, ShortenedValuesAreNamedAtTheEndOfTheRun)
{
    for (bool shortened : {true, false}) {
        rec.clear();
        const report::output_handler program = report::set_output_handler(
            [shortened](const report::document&, report::output_kind, const QString&) {
                if (shortened)
                    report::note_shortened({QStringLiteral("qevrep_sitelist, 1. oldal, Antenna: Yagi / Y-7")});
                return outcome();
            });
        qevrep_nyomtatas run;
        only(run, true);
        run.muvelet = QStringLiteral("Adatlap");
        run.nyomtatas();
        // Put back before the checks, so the real output is in place again however they turn out.
        report::set_output_handler(program);
        EXPECT_TRUE(run.printed());
        EXPECT_EQ(rec.saw(QStringLiteral("qevrep_sitelist, 1. oldal, Antenna: Yagi / Y-7")), shortened);
        EXPECT_EQ(rec.saw(QStringLiteral("rövidítve kerültek a lapra")), shortened);
    }
}

// What the making of the sheets said ("Egészségügyi távolságok nyomtatása...") is off the
// screen when the sheets go out to the preview or the printer.
TEST_F(ReportRun, TheRunsNotesLeaveTheScreenBeforeTheSheetsGoOut)
{
    ui::set_status_handler(nullptr);  // the status window of the program, not the recorder
    // Starts as true so that the test also fails if the handler is never called and nothing was
    // looked at.
    bool note_shown = true;
    const report::output_handler program =
        report::set_output_handler([&note_shown](const report::document&, report::output_kind, const QString&) {
            // Looks at the moment the sheets are handed over, because a check after the run would
            // not show whether the note was still up during the output.
            note_shown = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(ui::status_window_name) && w->isVisible())
                    note_shown = true;
            return outcome();
        });
    qevrep_nyomtatas run;
    only(run, false);
    // The safety sheet alone is enough, as it is the one whose making puts up the note.
    run.cb_euadatlap = true;
    run.muvelet = QStringLiteral("Adatlap");
    run.nyomtatas();
    // The handler holds a reference to the local note_shown, so it must not stay installed after
    // this test returns.
    report::set_output_handler(program);
    EXPECT_TRUE(run.printed());
    EXPECT_FALSE(note_shown);
}
