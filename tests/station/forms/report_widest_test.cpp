// A full printing run over a registry whose fields hold the widest values they allow: every
// sheet is drawn without a cell whose text does not fit (the tests refuse such a print), and
// the PDF read back with pdftotext holds every value whole and every word unjoined.

#include "station/reports/qevrep_nyomtatas.h"

#include "report_test_env.h"
#include "station/registers/register_frame.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

namespace {

// Text of exactly n characters: words as names have them, or one unbroken code.
QString words(int n, const QString& first = QStringLiteral("Árvíztűrő"))
{
    // Words are added from the list in turn until the text is at least n long, then it is cut to
    // exactly n, even when the cut falls inside a word. A first word longer than n is cut as well.
    QString s = first;
    const QStringList more{QStringLiteral("tükörfúrógép"), QStringLiteral("Kft."), QStringLiteral("Győr-Moson"),
                           QStringLiteral("Sopron"), QStringLiteral("ÉLMÉNYFÜRDŐ"), QStringLiteral("Hőerőmű")};
    for (int i = 0; s.size() < n; ++i)
        s += u' ' + more[i % more.size()];
    s.truncate(n);
    // A cut can fall just after a space or a hyphen. A closing space would be lost when the PDF
    // text is simplified, so the last character becomes X and the length stays n. For example
    // words(30, "Gyártó") is cut after "Győr-" and ends in "GyőrX".
    while (s.endsWith(u' ') || s.endsWith(u'-'))
        s[s.size() - 1] = u'X';
    return s;
}

// Gives a text without spaces, so it offers no word boundary to wrap at: the digits 0 to 9 follow
// the prefix in rotation, and code("P", 6) is "P01234". A prefix already n long or longer comes
// back whole, not cut.
QString code(const QString& prefix, int n)
{
    QString s = prefix;
    for (int i = 0; s.size() < n; ++i)
        s += QChar(u'0' + (i % 10));
    return s;
}

// The members below are both written to the registry by fill() and looked for in the PDF, so a
// width changed here changes the data and the expectation together.
class ReportWidest : public qaltin::testing::report_env {
protected:
    void SetUp() override
    {
        // The base must come first, because fill() opens the registry through ctx.radioenv. A
        // fatal failure in here keeps the test body from running, although an ASSERT inside sql()
        // leaves only sql() itself and the later statements of fill() are still tried.
        report_env::SetUp();
        fill();
    }

    const QString partner_name = words(30, QStringLiteral("Tulajdonos"));
    const QString partner_code = code(QStringLiteral("P"), 6);
    const QString network = code(QStringLiteral("HALOZAT-"), 31);
    const QString licence = code(QStringLiteral("OKIRAT/"), 20);
    const QString station_name = words(50, QStringLiteral("Kékestető"));
    const QString town = words(32, QStringLiteral("Hódmezővásárhely"));
    const QString cell_name = code(QStringLiteral("CELLA-"), 31);
    const QString antenna_name = words(30, QStringLiteral("Antenna"));
    const QString antenna_type = code(QStringLiteral("TIPUS-"), 30);
    const QString equipment_type = code(QStringLiteral("BER-"), 30);
    const QString equipment_name = words(30, QStringLiteral("Adóvevő"));
    const QString channel = code(QStringLiteral("CSAT-"), 30);
    const QString programme = words(63, QStringLiteral("Műsor"));

    // One broadcast network with one station of two cells (a receive-only one at -100.00
    // dBW and one at the top of the field with a 37-point pattern), the frequencies at the
    // top of their field, one of them in the UMTS band, and an equipment type with two
    // 15-point filter curves.
    void fill()
    {
        registry_session session(QStringLiteral("fx_"));
        ASSERT_TRUE(session.open(ctx.radioenv));
        const db::database& db = session.db();
        // Partner 1 fills every partner role of the network below, and is the site's pid_telephely
        // and the programmes' pid_prg too, so a single wide name reaches all of those places.
        sql(db, QStringLiteral("INSERT INTO partner (partnerid, partnerkod, nev, adoszam, tel_ir, tel_varos, tel_utca, "
                               "tel_hazszam, telefon, email) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {partner_code, partner_name, code(QStringLiteral("1"), 17), code(QStringLiteral("H-"), 16), town,
             words(30, QStringLiteral("Utca")), code(QStringLiteral("H"), 20), code(QStringLiteral("+36-"), 50),
             QString(code(QStringLiteral("nev@"), 40) + QStringLiteral(".example.hu"))});
        // Employee 5 belongs to partner 1 and is the one the network names in pid_ugyintezo.
        sql(db, QStringLiteral("INSERT INTO partnerdolgozo (dolgozoid, partnerid, nev, nev_elotag, telefon, email) "
                               "VALUES (5, 1, ?, 'dr.', ?, ?)"),
            {words(60, QStringLiteral("Ügyintéző")), code(QStringLiteral("+36-"), 50), code(QStringLiteral("u@"), 50)});
        sql(db, QStringLiteral("INSERT INTO halozat (halozatid, pid_tulaj, pid_uzemelteto, pid_fizeto, pid_bekuldo, "
                               "pid_tervezo, pid_ugyintezo, halozatkod, okiratszam, szolgalat, alszolgalat, okirattipus, "
                               "koncszam, projektnev, tervszam, kerelemszam, kerelemdate, jogerodate, ervdate, uzemidotol, "
                               "uzemidoig, hivojel) VALUES (1, 1, 1, 1, 1, 1, 5, ?, ?, '1', ?, ?, ?, ?, ?, ?, "
                               "'2026-12-31', '2026-12-31', '2026-12-31', '0000', '2400', ?)"),
            {network, licence, code(QStringLiteral("A"), 10), code(QStringLiteral("T"), 10), code(QStringLiteral("K"), 50),
             words(60, QStringLiteral("Projekt")), code(QStringLiteral("TSZ"), 40), code(QStringLiteral("KSZ"), 40),
             code(QStringLiteral("HJ"), 10)});
        // The site points at equipment 1, whose row is only inserted further down. The keys
        // written here must stay in step with the later inserts.
        sql(db, QStringLiteral("INSERT INTO site (siteid, halozatid, allomaskod, allomasnev, varos, utca, hazszam, orszag, "
                               "eovx, eovy, tfmag, heffatlag, berid, pid_telephely) "
                               "VALUES (1, 1, 'ZZZZ', ?, ?, ?, ?, 'HUNG', 9999999.99, 9999999.99, 9999, 999999.99, 1, 1)"),
            {station_name, town, words(30, QStringLiteral("Utca")), code(QStringLiteral("H"), 20)});
        // One row for each ten degrees from 0 to 350, each at -9999.99. The sheet is expected to
        // show it as -10000, so rounding makes the number one digit longer before the decimal
        // point than the stored value.
        for (int i = 0; i < 36; ++i)
            sql(db, QStringLiteral("INSERT INTO siteheff (siteid, irany, heff) VALUES (1, ?, -9999.99)"), {i * 10});
        // The antenna ties its two patterns by number: 11 is the horizontal one and 12 the
        // vertical one, both filled just below.
        sql(db, QStringLiteral("INSERT INTO antenna (antid, nev, tipus, varians, gyarto, antjellege, iranyitott, polar, "
                               "nyereseg, rel_dbd, nysz_hor, nysz_ver, elevacio, frek_min, frek_max, ehviszony, vakod_hor, "
                               "vakod_ver, irkarid_hor, irkarid_ver) VALUES (1, ?, ?, ?, ?, ?, 'ND', 'VH', -99.99, 1, "
                               "999.99, 999.99, -99.99, 99999.99999, 99999.99999, -99.99, ?, ?, 11, 12)"),
            {antenna_name, antenna_type, words(30, QStringLiteral("Variáns")), words(30, QStringLiteral("Gyártó")),
             code(QStringLiteral("J"), 10), code(QStringLiteral("VH"), 10), code(QStringLiteral("VV"), 10)});
        // The 37 directions run from 0 to 36 * 9.7 = 349.2, so they stay within one turn and most
        // of them need a decimal.
        for (int i = 0; i < 37; ++i)
            sql(db, QStringLiteral("INSERT INTO antennairkar (irkarid, irany, csill) VALUES (11, ?, -99.9)"), {i * 9.7});
        sql(db, QStringLiteral("INSERT INTO antennairkar (irkarid, irany, csill) VALUES (12, 999.9, 999.9)"));
        // Both cells use antenna 1 and differ in erp. The second name swaps the last digit of the
        // first for Z, which keeps all 31 characters and still tells the two apart.
        sql(db, QStringLiteral("INSERT INTO cella (cellaid, siteid, antid, cellanev, hant, azimut, polar, erp) VALUES "
                               "(1, 1, 1, ?, 999.9, 359.99, 'VH', -100.00), (2, 1, 1, ?, 999.9, 359.99, 'VH', 9999.99)"),
            {cell_name, QString(cell_name.chopped(1) + u'Z')});
        // Each cell gets one frequency with the same number as the cell. The bandwidths have ten
        // digits, more than a 32-bit integer can hold.
        sql(db, QStringLiteral("INSERT INTO frekvencia (frid, cellaid, afr, vfr, txsavsz, rxsavsz) VALUES "
                               "(1, 1, 99999.999999, 99999.999999, 9999999999, 9999999999), "
                               "(2, 2, 99999.999999, 1965.1, 9999999999, 9999999999)"));
        sql(db, QStringLiteral("INSERT INTO frekvencia_bc (frid, prg_nev, pid_prg) VALUES (1, ?, 1), (2, ?, 1)"),
            {programme, programme});
        // The channel name carries no key to a frequency. Its afr, vfr and txsavsz equal those of
        // frequency 1, while frequency 2 has another vfr. All three values must be kept equal for
        // the name to belong to frequency 1.
        sql(db, QStringLiteral("INSERT INTO csatornanev (csatnev, afr, vfr, txsavsz) VALUES (?, 99999.999999, "
                               "99999.999999, 9999999999)"),
            {channel});
        // Equipment 1 is the one the site refers to. It has antenna 1 of its own and names the
        // filter curves 21 and 22, which the loop below fills.
        sql(db, QStringLiteral("INSERT INTO berendezes (berid, tipus, nev, azonosito, modellnev, gyarto, rendeltetes, frsav, "
                               "modtipusa, analog, frtartomany_min, frtartomany_max, txadasmod, txsavszkhz, rxsavszkhz, "
                               "pado_max, pado_default, atvsebesseg, rxvedelem, rxzajtenyezo, reclev_ber106, reclev_ber103, "
                               "reclev_min, radregokiratszam, antid, szuroid_tx, szuroid_rx) VALUES (1, ?, ?, ?, ?, ?, ?, ?, "
                               "?, 'D', 99999.99, 99999.99, ?, 99999999.99, 99999999.99, -99.9, -99.9, ?, -99.9, -99.99, "
                               "-9999.9, -9999.9, -9999.9, ?, 1, 21, 22)"),
            {equipment_type, equipment_name, code(QStringLiteral("AZ"), 30), words(30, QStringLiteral("Modell")),
             words(50, QStringLiteral("Gyártó")), code(QStringLiteral("R"), 10), code(QStringLiteral("F"), 10),
             code(QStringLiteral("M"), 10), code(QStringLiteral("TX"), 9), code(QStringLiteral("S"), 6),
             code(QStringLiteral("RR/"), 31)});
        // The offsets run evenly from -7 * 142857142 = -999999994 to 999999994, with 0 in the
        // middle. That is nine digits and a sign at both ends, and the product still fits an int.
        for (int szuro : {21, 22})
            for (int i = 0; i < 15; ++i)
                sql(db, QStringLiteral("INSERT INTO berszurokar (szuroid, deltahz, csill) VALUES (?, ?, -99.99)"),
                    {szuro, (i - 7) * 142857142});
        // The session that wrote the rows ends here, before the test body starts its printing run.
        session.close();
    }

    // Runs pdftotext with the given switches and "-" as its output file, so the text comes back on
    // standard output. The exit code is checked with EXPECT because an ASSERT cannot be used in a
    // function that returns a value; after a failure the caller goes on with whatever text was
    // read.
    QString pdf_text(const QString& pdf, const QStringList& mode)
    {
        QByteArray out;
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("pdftotext"), mode + QStringList{pdf, QStringLiteral("-")}, &out), 0);
        return QString::fromUtf8(out);
    }
};

}  // namespace

TEST_F(ReportWidest, EverySheetShowsEveryValueWhole)
{
    // The tool is looked for before anything is printed, so a skipped test has not tried the
    // sheets' cell widths either.
    if (!qaltin::testing::have_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The options, muvelet and the target file are all set before nyomtatas() is called. The seven
    // sheets counted below belong to these three ticks together with the rows of fill(), so a
    // change to either may change that number.
    qevrep_nyomtatas run;
    run.cb_euadatlap = run.cb_umtsdij = run.cb_sitelist = true;
    run.muvelet = QStringLiteral("Adatlap");
    run.pdf_file = dir.file(QStringLiteral("widest.pdf"));
    run.nyomtatas();
    // The tests refuse a print with a cell that does not fit: the message names the cells.
    ASSERT_TRUE(run.printed()) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
    ASSERT_EQ(run.document().sheets.size(), 7);

    // Texts as drawn, a wrapped cell's lines one after the other.
    const QString text = pdf_text(run.pdf_file, {QStringLiteral("-raw")}).simplified();
    // Besides the members, the list holds numbers as the sheets format them: frequency 1965.1
    // appears with six decimals, the gain carries the unit chosen by rel_dbd, and pairs are joined
    // by a slash. The last text is the one expected for the receive-only cell.
    for (const QString& value :
         {partner_name, partner_code, network, licence, station_name, town, cell_name, antenna_name, antenna_type,
          equipment_type, equipment_name, channel, programme, QStringLiteral("99999.999999"), QStringLiteral("-100.00"),
          QStringLiteral("9999999999 / 9999999999"), QStringLiteral("9999999.99 / 9999999.99"), QStringLiteral("359.99"), QStringLiteral("999.99 / 999.99"),
          QStringLiteral("99999.99999 - 99999.99999"), QStringLiteral("-99.99 dBd"), QStringLiteral("99999999.99 / 99999999.99"),
          QStringLiteral("-9999.9 / -9999.9 / -9999.9"), QStringLiteral("1965.100000"), QStringLiteral("Átlagos heff [m]:"),
          QStringLiteral("heff|-10000|"), QStringLiteral("Vevőre nincs értelmezve eü távolság.")})
        EXPECT_TRUE(text.contains(value.simplified())) << value.toStdString();
    // U+FB00 is the single character for a joined ff. Drawn that way, "heff" would come back from
    // the PDF as a different text and could not be searched for.
    EXPECT_FALSE(text.contains(QChar(0xFB00))) << "no ligature stands for ff";
}
