// The import run over small exchange files made here: one file end to end into a new
// network, the run's control (lists, unopenable files, the decimal mark and its question, a
// failure in the middle of a file, the save right), the mapping rules with the exact matches
// (partner by whole name, antenna by name and type or ident, service and class sets, degrees
// and frequencies as numbers), and a round trip of the writer's files through the registry.

#include "station/exchange/exchange_database.h"
#include "station/exchange/exchange_reader.h"
#include "station/exchange/export_control.h"
#include "station/exchange/import_control.h"
#include "station/exchange/import_mapping.h"

#include "event_log_support.h"
#include "other_program.h"
#include "registry_sheet_env.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

QString exchange_file(const QString& body, const QString& version = QStringLiteral("2.61.0"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SPECTRAEXCHANGE version=\"") + version +
           QStringLiteral("\" xmlns=\"http://www.lstelcom.com/Schema/SPECTRAexchange\">\n") + body +
           QStringLiteral("</SPECTRAEXCHANGE>\n");
}

// An element with its leaves, in the order given.
QString el(const QString& name, const QList<std::pair<QString, QString>>& leaves, const QString& inner = QString(),
           const QString& attributes = QString())
{
    // The start tag and each leaf end with a line break, so a leaf begins at column 1 of its own
    // line; the refusal text checked further down names exactly that column. Attributes are passed
    // as ready text and are left out, with their space, when empty.
    QString s = QLatin1Char('<') + name + (attributes.isEmpty() ? QString() : QLatin1Char(' ') + attributes) + QStringLiteral(">\n");
    for (const auto& [k, v] : leaves)
        s += QLatin1Char('<') + k + QLatin1Char('>') + v + QStringLiteral("</") + k + QStringLiteral(">\n");
    return s + inner + QStringLiteral("</") + name + QStringLiteral(">\n");
}

QString frequency(const QString& hz, const QList<std::pair<QString, QString>>& more = {}, const QString& inner = QString())
{
    // The frequency is given in hertz, as the file carries it, while the registry holds megahertz:
    // 450125000 comes back as 450.125. It is a text and not a number so that a test can also pass
    // "abc" or "NaN".
    QList<std::pair<QString, QString>> leaves = more;
    leaves.append({QStringLiteral("EFL_FREQ"), hz});
    return el(QStringLiteral("FREQUENCY"), leaves, inner);
}

// Gives each test a registry under root/data and the steps around an import: file() writes the
// exchange file, import() runs the control over it, and rows() and value() read the result through
// the session's connection to the same registry. What the run said is found in two places, the
// boxes through saw_message() and the log through log_text(). The static builders make the XML
// from the inside out: transmitter or receiver, station, application, and exchange_file() around
// them.
class XmlImport : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("in")));
    }

    QString file(const QString& name, const QString& text)
    {
        const QString path = root + QStringLiteral("in/") + name;
        // EXPECT and not ASSERT: the fatal macros return without a value, which a function that
        // returns a path cannot do. A file that was not written marks the test failed and lets it
        // go on.
        EXPECT_TRUE(qaltin::testing::write_file(path, text.toUtf8()));
        return path;
    }

    import_request request(const QString& path = QString())
    {
        // The worker is copied when the request is made, so a test that changes worker.jog has to
        // do it before calling request() or import(). Without a path the request is the start of a
        // list run: the caller sets rb_xmlfile_multiinput to 2 and puts the paths, parted by CR
        // LF, into xmlfile_multi. Another directory in qevurhdir sends the file into a registry of
        // its own.
        import_request r;
        r.xmlfile = path;
        r.qevurhdir = root + QStringLiteral("data");
        r.env = ctx.radioenv;
        r.worker = worker;
        return r;
    }
    import_run import(const QString& path, bool comma = false)
    {
        import_request r = request(path);
        r.cb_tizedesvesszo = comma;
        return ctrl_import_xmlfile(r);
    }

    QList<QVariantMap> rows(const QString& sql, const QVariantList& binds = {})
    {
        QList<QVariantMap> out;
        auto q = session.db().exec(sql, binds);
        // A statement that fails gives the same empty list as one that finds nothing, so assert
        // the size before indexing into the result.
        while (q && q->next())
            out.append(db::row_map(*q));
        return out;
    }
    QVariant value(const QString& sql, const QVariantList& binds = {})
    {
        // Takes the first field of the first row. QVariantMap keeps its keys sorted, so with
        // several columns that would be the alphabetically first name and not the first one
        // selected; ask for one column. No row gives an invalid QVariant, which reads as 0 or as
        // an empty text.
        const QList<QVariantMap> r = rows(sql, binds);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    QString log_text() const { return read_event_log(root + QStringLiteral("tmp")).value_or(QString()); }
    bool saw_message(const QString& part) const
    {
        // Looks through the boxes recorded since the last rec.clear(). A test with several runs
        // has to clear between them, or a message of an earlier run satisfies the check of a later
        // one.
        for (const auto& m : rec.messages())
            if (m.text.contains(part))
                return true;
        return false;
    }

    // An application of a service with its stations.
    static QString application(const QString& service, const QString& ref, const QString& code, const QString& stations,
                               const QList<std::pair<QString, QString>>& more = {})
    {
        // Without a reference or a network code the element is left out altogether and not written
        // empty, which is how the tests reach the substitutes the import makes up (NoRefNum_2,
        // 999999_2).
        QList<std::pair<QString, QString>> leaves = {{QStringLiteral("SV_SV_ID"), service}};
        if (!ref.isEmpty())
            leaves.append({QStringLiteral("AP_REF_NUMBER"), ref});
        if (!code.isEmpty())
            leaves.append({QStringLiteral("TCC_SAT_NETID"), code});
        leaves.append(more);
        return el(QStringLiteral("APPLICATION"), leaves, stations);
    }
    static QString station(const QString& ident, const QString& inner, const QList<std::pair<QString, QString>>& more = {})
    {
        // The name is made from the ident, so two calls with the same ident give the same code and
        // the same name, which the import takes for one station. A test that needs equal codes
        // under different names has to build the STATION with el() itself. An empty ident leaves
        // the name with a space at its end.
        QList<std::pair<QString, QString>> leaves = {{QStringLiteral("TCS_NAME"), QStringLiteral("Állomás ") + ident},
                                                     {QStringLiteral("TCS_STATION_IDENT"), ident}};
        leaves.append(more);
        return el(QStringLiteral("STATION"), leaves, inner);
    }
    static QString transmitter(const QList<std::pair<QString, QString>>& leaves, const QString& inner = QString(),
                               const QString& attributes = QString())
    {
        return el(QStringLiteral("TRANSMITTER"), leaves, inner, attributes);
    }
    static QString receiver(const QList<std::pair<QString, QString>>& leaves, const QString& inner = QString())
    {
        return el(QStringLiteral("RECEIVER"), leaves, inner);
    }
};

}  // namespace

// ---- the main road

TEST_F(XmlImport, OneFileBecomesANewNetworkWithStationsHeightsCellsAndFrequencies)
{
    // One network with numbers easy to trace. The heights 100, 110 and 120 have the mean 110; the
    // power of 100 W is 10 * log10(100) = 20 in the registry; 450125000 and 460125000 Hz become
    // 450.125 and 460.125 MHz. Both frequencies have Related 1 and both antennas are 30 high, V
    // and at 90 degrees, so transmitter and receiver are to end in one cell and one frequency row.
    const QString st = station(
        QStringLiteral("7"),
        el(QStringLiteral("EFF_HEIGHTS"), {},
           el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "0"}, {"EH_HEIGHT", "100"}}) +
               el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "120"}, {"EH_HEIGHT", "110"}}) +
               el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "240"}, {"EH_HEIGHT", "120"}})) +
            transmitter({{"EQP_EQUIP_NAME", "Adó 1"}, {"EQ_EQUIP_NAME", "Cella A"}, {"ETX_POW", "100"}, {"EAC_AN_H", "30"},
                         {"EAC_AN_POL", "V"}, {"EAC_AN_AZI", "90"}},
                        frequency("450125000", {{"Related", "1"}, {"EFL_USE_TYPE", "3"}})) +
            receiver({{"EQP_EQUIP_NAME", "Vevő 1"}, {"EAC_AN_H", "30"}, {"EAC_AN_POL", "V"}, {"EAC_AN_AZI", "90"}},
                     frequency("460125000", {{"Related", "1"}})),
        {{"SID_LONG_DEG", "19"}, {"SID_LONG_MIN", "3"}, {"SID_LONG_SEC", "0"}, {"SID_LAT_DEG", "47"}, {"SID_LAT_MIN", "30"},
         {"SID_LAT_SEC", "0"}, {"TCS_PER_OP_TIME_BEGIN", "2012-06-15"}});
    const QString path = file(QStringLiteral("a.xml"),
                              exchange_file(application("3", "OK-1", "NET1", st, {{"AP_NAME", "42"}, {"AP_CATEGORY", "R"}})));
    const import_run run = import(path);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.imported, QStringList{path});

    const QList<QVariantMap> nets = rows(QStringLiteral("SELECT * FROM halozat"));
    ASSERT_EQ(nets.size(), 1);
    EXPECT_EQ(nets[0].value("halozatkod").toString(), "NET1");
    EXPECT_EQ(nets[0].value("okiratszam").toString(), "OK-1");
    EXPECT_EQ(nets[0].value("qorappid").toInt(), 42);
    EXPECT_EQ(nets[0].value("rog_uid").toInt(), 100);
    EXPECT_EQ(nets[0].value("dijszor_k").toInt(), 100);
    EXPECT_EQ(nets[0].value("dijszor_e").toInt(), 100);

    const QList<QVariantMap> sites = rows(QStringLiteral("SELECT * FROM site"));
    ASSERT_EQ(sites.size(), 1);
    // Station codes are filled with zeros to four characters, so 7 is 0007, and the start of
    // operation keeps month and day without the year: 2012-06-15 is 0615.
    EXPECT_EQ(sites[0].value("allomaskod").toString(), "0007");
    EXPECT_EQ(sites[0].value("uzemidotol").toString(), "0615");
    EXPECT_EQ(sites[0].value("rog_uid").toInt(), 100);
    // A lower bound is enough to show that 47 degrees 30 minutes north and 19 degrees 3 minutes
    // east were converted at all, as a station without a usable position holds 0 here. The round
    // trip compares positions closely.
    EXPECT_GT(sites[0].value("eovx").toDouble(), 100000);
    EXPECT_GT(sites[0].value("eovy").toDouble(), 400000);
    EXPECT_DOUBLE_EQ(sites[0].value("heffatlag").toDouble(), 110);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM siteheff")).toInt(), 3);

    // The receiver agrees with the transmitter's antenna: it joins its cell.
    const QList<QVariantMap> cells = rows(QStringLiteral("SELECT * FROM cella"));
    ASSERT_EQ(cells.size(), 1);
    EXPECT_DOUBLE_EQ(cells[0].value("erp").toDouble(), 20);
    const QList<QVariantMap> freqs = rows(QStringLiteral("SELECT * FROM frekvencia"));
    ASSERT_EQ(freqs.size(), 1);
    EXPECT_DOUBLE_EQ(freqs[0].value("afr").toDouble(), 450.125);
    EXPECT_DOUBLE_EQ(freqs[0].value("vfr").toDouble(), 460.125);
    EXPECT_EQ(freqs[0].value("frhj").toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM berendezes")).toInt(), 2);  // the receiver's type is registered too

    const QString log = log_text();
    EXPECT_TRUE(log.contains(QStringLiteral("- Application: Ap_Ref_Number:OK-1;   [Hál.kód:NET1]")));
    EXPECT_TRUE(log.contains(QStringLiteral("- Átmenti adatbázis feldolgozásának befejezése")));
    EXPECT_TRUE(rec.statuses().contains(status_import_done));
}

// Keeps the status texts that hold the counter. It must start at 0 / 3 before the first network
// and end at 3 / 3, in order and without repeats, so an update dropped or sent twice changes the
// list. The stations are bare, since the count goes by networks.
TEST_F(XmlImport, TheMappingShowsTheNetworksItHasMappedUnderItsTitle)
{
    // Three networks: each third of them is a new hundredth, so every count is shown once.
    QString apps;
    for (int i = 1; i <= 3; ++i)
        apps += application("3", QStringLiteral("OK-%1").arg(i), QStringLiteral("NET%1").arg(i), station(QStringLiteral("1"), QString()));
    ASSERT_TRUE(import(file(QStringLiteral("three.xml"), exchange_file(apps))).ok);
    QStringList counts;
    for (const QString& s : rec.statuses())
        if (s.contains(QStringLiteral("Feldolgozott hálózatok:"))) {
            EXPECT_TRUE(s.startsWith(status_mapping + QStringLiteral("\r\nKezdés időpontja:"))) << s.toStdString();
            counts.append(s.section(QStringLiteral("\r\n"), -1));
        }
    EXPECT_EQ(counts, (QStringList{QStringLiteral("Feldolgozott hálózatok: 0 / 3"), QStringLiteral("Feldolgozott hálózatok: 1 / 3"),
                                   QStringLiteral("Feldolgozott hálózatok: 2 / 3"), QStringLiteral("Feldolgozott hálózatok: 3 / 3")}));
}

// ---- the run

TEST_F(XmlImport, AListImportsEveryFileItCanOpenAndSkipsTheOneItCannot)
{
    const QString a = file(QStringLiteral("a.xml"), exchange_file(application("3", "A-1", "NA", station("1", QString()))));
    // A name that exists but is no file cannot be opened.
    const QString b = root + QStringLiteral("in/b.xml");
    // A directory under the file's name passes a test for existence and then refuses to be opened,
    // so the run meets the failure while it works through the list. A path that does not exist at
    // all is another case: the next test shows that it ends the run with nothing imported.
    ASSERT_TRUE(QDir().mkpath(b));
    const QString c = file(QStringLiteral("c.xml"), exchange_file(application("3", "C-1", "NC", station("1", QString()))));
    import_request r = request();
    r.rb_xmlfile_multiinput = 2;
    // An empty line, spaces around a path and no line break at the end. Blank lines are to be
    // passed over and the spaces taken off, otherwise the message checked below would not name b
    // as it is written here.
    r.xmlfile_multi = a + QStringLiteral("\r\n\r\n  ") + b + QStringLiteral("  \r\n") + c;  // the last line without CR LF
    const import_run run = ctrl_import_xmlfile(r);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.imported, (QStringList{a, c}));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(okiratszam) FROM halozat")).toString(), "A-1,C-1");
    EXPECT_TRUE(log_text().contains(QStringLiteral("- Sikertelen xml file nyitás!  ") + b));
    EXPECT_TRUE(saw_message(QStringLiteral("Sajnos ") + b + QStringLiteral(" nevű XML file nem nyitható meg!")));
}

TEST_F(XmlImport, ParametersThatNameNoFileStartNothing)
{
    // Three ways to name no file. A single path that does not exist gives one box titled as a
    // parameter error; a list of nothing but blanks ends without a box; a list with a missing path
    // gets the box about a file not found. In each of them ok is false, unlike the run above that
    // skipped a file, and the registry stays empty.
    EXPECT_FALSE(import(root + QStringLiteral("in/none.xml")).ok);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, msg_missing_xml_file);
    EXPECT_EQ(rec.messages()[0].title, "Paraméterezési hiba");

    rec.clear();
    import_request r = request();
    r.rb_xmlfile_multiinput = 2;
    r.xmlfile_multi = QStringLiteral(" \r\n ");
    EXPECT_FALSE(ctrl_import_xmlfile(r).ok);
    EXPECT_TRUE(rec.messages().isEmpty());
    r.xmlfile_multi = root + QStringLiteral("in/none.xml");
    EXPECT_FALSE(ctrl_import_xmlfile(r).ok);
    EXPECT_TRUE(saw_message(QStringLiteral("Nem található az alábbi file:")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat")).toInt(), 0);
}

TEST_F(XmlImport, OnlyAWorkerWithTheSaveRightImports)
{
    const QString a = file(QStringLiteral("a.xml"), exchange_file(application("3", "A-1", "NA", station("1", QString()))));
    // The right is read from the worker in the request: jog 1 is refused with one box, jog 2 goes
    // in. Using the same file both times shows that the refusal came from the right and not from
    // the file.
    worker.jog = 1;
    EXPECT_FALSE(import(a).ok);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, "Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!");
    EXPECT_EQ(rec.messages()[0].title, "Bocsi");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat")).toInt(), 0);
    worker.jog = 2;
    EXPECT_TRUE(import(a).ok);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat")).toInt(), 1);
}

// A failed insert in the middle of the second file: nothing of that file stays, the files
// before and after it are imported.
TEST_F(XmlImport, AFailedStepLeavesNothingOfItsFile)
{
    // RAISE(ABORT) makes the insert fail as a broken constraint would, at one chosen row: the WHEN
    // clause lets the cells of the other two files through. The refused file also brings a
    // network, a station, an equipment type and an antenna, all of which have to disappear with
    // the cell.
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER refuse_cell BEFORE INSERT ON cella WHEN NEW.cellanev = 'ROSSZ' "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Each file gets its own equipment and antenna names from its reference, so rows left behind
    // can be told by file: a leftover of B would show as a third name in the lists below.
    auto with_cell = [](const QString& ref, const QString& cell) {
        return exchange_file(application("3", ref, QStringLiteral("N") + ref,
                                         station("1", transmitter({{"EQP_EQUIP_NAME", "Új adó " + ref}, {"EQ_EQUIP_NAME", cell}, {"EAN_NAME", "Ant " + ref}, {"EAN_TYPE", "T"}},
                                                                  frequency("450000000")))));
    };
    const QString a = file(QStringLiteral("a.xml"), with_cell("A", "jó"));
    const QString b = file(QStringLiteral("b.xml"), with_cell("B", "ROSSZ"));
    const QString c = file(QStringLiteral("c.xml"), with_cell("C", "jó"));
    import_request r = request();
    r.rb_xmlfile_multiinput = 2;
    r.xmlfile_multi = QStringList{a, b, c}.join(QStringLiteral("\r\n"));
    const import_run run = ctrl_import_xmlfile(r);
    // A dropped file is no failure of the run: A and C stay stored although B between them is
    // undone, so ok is true, and the box's line about leaving the reading concerns the one file.
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.imported, (QStringList{a, c}));
    EXPECT_TRUE(saw_message(QStringLiteral("Sikertelen cella rekord mentés!\r\nMost inkább kilépek a beolvasásból!")));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(okiratszam) FROM halozat")).toString(), "A,C");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM site")).toInt(), 2);
    // The equipment and the antenna of the dropped file went with it.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(tipus) FROM berendezes")).toString(), "Új adó A,Új adó C");
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(nev) FROM antenna")).toString(), "Ant A,Ant C");
    EXPECT_TRUE(log_text().contains(QStringLiteral("- Az állomány adatai nem kerültek az adatbázisba: ") + b));
}

// The comma option: with it a file's 12,5 reads as 12.5; a power with the other mark asks.
TEST_F(XmlImport, TheDecimalMarkFollowsTheOptionAndItsQuestion)
{
    // Both the power and the height have a comma. The power, 100,0, is what raises the question,
    // and the height, 12,5, is the value whose reading is checked. Each run that goes through adds
    // another network and cell, so the queries put the newest cell first with ORDER BY cellaid
    // DESC.
    const QString body = exchange_file(application(
        "3", "K-1", "NK", station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"ETX_POW", "100,0"}, {"EAC_AN_H", "12,5"}}))));
    const QString a = file(QStringLiteral("a.xml"), body);

    import_run run = import(a, true);  // the option matches: no question
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT hant FROM cella ORDER BY cellaid DESC")).toDouble(), 12.5);
    EXPECT_TRUE(run.cb_tizedesvesszo);

    // Answering no keeps the option off, and the comma then ends the number: 12,5 is stored as 12.
    // The answer has to be queued before the run, because the question comes up inside it.
    rec.answer_next(ui::id_no);
    run = import(a, false);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, "Figyelem");
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("tizedes vesszőt találtam")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT hant FROM cella ORDER BY cellaid DESC")).toDouble(), 12);
    EXPECT_FALSE(run.cb_tizedesvesszo);

    rec.clear();
    rec.answer_next(ui::id_yes);
    run = import(a, false);
    EXPECT_TRUE(run.cb_tizedesvesszo);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT hant FROM cella ORDER BY cellaid DESC")).toDouble(), 12.5);

    rec.clear();
    // Cancel gives up the file before its mapping starts: the log holds the cancellation but no
    // line that the processing began. The three networks are those of the three runs above, so
    // this one added none; ok is still true.
    rec.answer_next(ui::id_cancel);
    run = import(a, false);
    EXPECT_TRUE(run.ok);
    EXPECT_TRUE(run.imported.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat")).toInt(), 3);
    const QString log = log_text();
    EXPECT_TRUE(log.contains(msg_cancelled_by_user));
    EXPECT_FALSE(log.contains(QStringLiteral("feldolgozásának kezdete")));

    // A point with the option on asks the other question.
    rec.clear();
    // The power alone is rewritten with a point while the height keeps its comma. That the box
    // asks about the point shows which of the two leaves is tested.
    rec.answer_next(ui::id_no);
    import(file(QStringLiteral("p.xml"), QString(body).replace(QStringLiteral("100,0"), QStringLiteral("100.0"))), true);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("tizedes pontot találtam")));
}

// An exchange database whose transmitters cannot be read has no decimal mark to test: the
// file is not mapped, and the message and the log name the table.
TEST_F(XmlImport, UnreadableTransmittersMapNothing)
{
    // The database opened here is new and empty, so it has no transmitter table. The check is
    // called directly, without a run around it: it has to return false, leave the option as it
    // was, and name the table in both the box and the log, the box ending with the line that the
    // import stops.
    auto exchange = db::database::open(root + QStringLiteral("tmp/ures.db"));
    ASSERT_TRUE(exchange.ok()) << exchange.error().toStdString();
    bool comma = false;
    log_recorder log;
    EXPECT_FALSE(xmldbc_tizedesvesszoteszt(*exchange, comma, log));
    EXPECT_FALSE(comma);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("A(z) transmitter tábla nem olvasható: "))) << rec.messages()[0].text.toStdString();
    EXPECT_TRUE(rec.messages()[0].text.endsWith(QStringLiteral("\r\n") + msg_stop_import));
    EXPECT_TRUE(log.text.contains(QStringLiteral("- A(z) transmitter tábla nem olvasható: "))) << log.text.toStdString();
}

// ---- networks and stations

TEST_F(XmlImport, NetworkCodesNumbersSubServicesAndPositions)
{
    // Three networks for three sets of rules. The first has category F and sub-service 720; the
    // second the same sub-service with category R, and neither reference nor code; the third is
    // broadcasting (service 1), also without both. Their stations cover a usable position, a
    // latitude exactly on the limit, one far below it, an empty ident and no position.
    const QString body =
        application("3", "R-1", "N1", station("7", QString(), {{"SID_LONG_DEG", "19"}, {"SID_LAT_DEG", "47"}}),
                    {{"AP_CATEGORY", "F"}, {"SS_SS_ID", "720"}}) +
        application("3", QString(), QString(),
                    // Latitude 44 is not above 44; "5" compared as a text would be.
                    station("", QString(), {{"SID_LONG_DEG", "19"}, {"SID_LAT_DEG", "44"}}) +
                        station("2", QString(), {{"SID_LONG_DEG", "19"}, {"SID_LAT_DEG", "5"}}),
                    {{"AP_CATEGORY", "R"}, {"SS_SS_ID", "720"}}) +
        application("1", QString(), QString(), station("3", QString()));
    ASSERT_TRUE(import(file(QStringLiteral("n.xml"), exchange_file(body))).ok);
    const QList<QVariantMap> nets = rows(QStringLiteral("SELECT * FROM halozat ORDER BY halozatid"));
    ASSERT_EQ(nets.size(), 3);
    // Sub-service 720 is replaced by 529 under category F and kept under R. A missing reference or
    // code is made up from a fixed text and a number, here 2 and 3; the text for the code depends
    // on the service, 999999 for service 3 and 000099 for broadcasting.
    EXPECT_EQ(nets[0].value("alszolgalat").toString(), "529");
    EXPECT_EQ(nets[1].value("alszolgalat").toString(), "720");
    EXPECT_EQ(nets[1].value("okiratszam").toString(), "NoRefNum_2");
    EXPECT_EQ(nets[1].value("halozatkod").toString(), "999999_2");
    EXPECT_EQ(nets[2].value("halozatkod").toString(), "000099_3");
    const QString log = log_text();
    // Two networks come without a code but the warning stands once, for the second; the
    // broadcasting one gets its substitute silently. In the station's line the space that the
    // helper leaves after the name for an empty ident is gone.
    EXPECT_EQ(log.count(QStringLiteral("Figyelem! Üres a hálózatkód!")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Figyelem! Üres a hálózatkód!   Okiratszám= NoRefNum_2")));
    EXPECT_TRUE(log.contains(QStringLiteral("Figyelem! Üres az állomáskód!   Állomásnév= Állomás\r\n")));

    const QList<QVariantMap> sites = rows(QStringLiteral("SELECT * FROM site ORDER BY siteid"));
    ASSERT_EQ(sites.size(), 4);
    EXPECT_EQ(sites[0].value("allomaskod").toString(), "0007");
    EXPECT_GT(sites[0].value("eovx").toDouble(), 0);
    // An empty ident becomes 0000 and the station is stored all the same. A position that is not
    // above the limit is left at 0 and does not refuse the file, and without any heights the mean
    // is -999, which cannot be taken for a real height.
    EXPECT_EQ(sites[1].value("allomaskod").toString(), "0000");
    EXPECT_EQ(sites[1].value("eovx").toDouble(), 0);
    EXPECT_EQ(sites[2].value("eovx").toDouble(), 0);
    EXPECT_EQ(sites[2].value("heffatlag").toDouble(), -999);
    // A broadcasting station's name is its coordination name.
    EXPECT_EQ(sites[3].value("allkoordnev").toString(), "Állomás 3");
}

TEST_F(XmlImport, ReimportingAddsTheNetworksAgainWithTheWarning)
{
    // The first network carries an AP_NAME, 77. The second run finds that number in the registry
    // and warns once, but still adds both networks, so two runs leave four networks and four
    // stations. The lock test further down gets the same warning for another file that shares just
    // this number.
    const QString a = file(QStringLiteral("a.xml"), exchange_file(application("3", "A-1", "NA", station("1", QString()), {{"AP_NAME", "77"}}) +
                                                                   application("3", "A-2", "NB", station("1", QString()))));
    ASSERT_TRUE(import(a).ok);
    EXPECT_TRUE(rec.messages().isEmpty());
    ASSERT_TRUE(import(a).ok);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, "Figyelem!!!");
    EXPECT_TRUE(rec.messages()[0].text.startsWith(QStringLiteral("Már korábban beolvasásra került")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat")).toInt(), 4);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM site")).toInt(), 4);
}

// ---- parties

TEST_F(XmlImport, PartnersAreFoundByCodeOrWholeNameAndGainTheirRoles)
{
    // The stored name starts with the operator's name in the file and goes on after it. A search
    // by beginning would take this partner; the operator must come out as a new one, so the key is
    // kept to compare with.
    const qint64 longer = insert(QStringLiteral("partner"), {{"partnerkod", "000555"}, {"nev", "Kovács Kft. és Társa"}});
    // The attribute AD_TYPE says what kind of address it is, and the leaf AD_SPPLUS_TYPE whose
    // role it has: L owner, O operator, P payer, U submitter. The same letters mean other things
    // in the two places: inside the owner's address an AD_TYPE of U fills the er_tel fields and
    // one of P the sz_tel fields.
    auto address = [](const QString& type, const QList<std::pair<QString, QString>>& leaves, const QString& inner = QString()) {
        return el(QStringLiteral("ADDRESS"), leaves, inner, QStringLiteral("AD_TYPE=\"%1\"").arg(type));
    };
    const QString owner = address("L", {{"AD_SPPLUS_TYPE", "L"}, {"AD_COMPANY", "Első Zrt."}, {"AD_MAN_NUMBER", "123"},
                                        {"AD_PHONE", " 1 "}, {"AD_PHONE2", " 2 "}, {"AD_TAX_ADMIN_NUM", "11111111-1-11"}},
                                  el(QStringLiteral("BILLING_CUSTOMER_DATA"), {{"BIC_BANK_ACCOUNT", "1234"}, {"BIC_HIRE_PURCHASE_FLAG", "1"}}) +
                                      address("U", {{"AD_CITY", "Győr"}, {"AD_STREET", "Fő u."}}) +
                                      address("P", {{"AD_ZIP", "1011"}, {"AD_CITY", "Budapest"}}) + address("X", {{"AD_CITY", "?"}}));
    const QString operator_ = address("L", {{"AD_SPPLUS_TYPE", "O"}, {"AD_COMPANY", "Kovács Kft."}});
    const QString payer = address("L", {{"AD_SPPLUS_TYPE", "P"}, {"AD_COMPANY", "Más név"}, {"AD_MAN_NUMBER", "000123"}});
    const QString submitter = address("L", {{"AD_SPPLUS_TYPE", "U"}, {"AD_COMPANY", "Beküldő Bt."}, {"AD_PHONE2", "99"}});
    const QString contact = address("C", {{"AD_SPPLUS_TYPE", "U"}, {"AD_NAME", "Nagy Éva"}, {"AD_TITLE", "dr."}});
    const QString again = address("C", {{"AD_SPPLUS_TYPE", "U"}, {"AD_NAME", "NAGY ÉVA"}});
    // The payer of the second network has the owner's number with zeros in front and a different
    // name; the submitter is the same; the contact returns in capitals and without a title. Three
    // matches are to be found across the networks: by code, by whole name, and by name in any
    // letter case.
    const QString body = application("3", "P-1", "NP", owner + operator_ + submitter + contact + station("1", QString())) +
                         application("3", "P-2", "NQ", payer + submitter + again + station("1", QString()));
    ASSERT_TRUE(import(file(QStringLiteral("p.xml"), exchange_file(body))).ok);

    const QList<QVariantMap> nets = rows(QStringLiteral("SELECT * FROM halozat ORDER BY halozatid"));
    ASSERT_EQ(nets.size(), 2);
    const QVariantMap first = rows(QStringLiteral("SELECT * FROM partner WHERE partnerid = ?"), {nets[0].value("pid_tulaj")}).value(0);
    // The owner's 123 is stored as 000123, so the payer's 000123 finds it. The payer's other name
    // does not replace the stored one; what the match adds is the role.
    EXPECT_EQ(first.value("partnerkod").toString(), "000123");
    EXPECT_TRUE(first.value("tip_tulajdonos").toBool());
    EXPECT_TRUE(first.value("tip_fizeto").toBool());  // the later network's payer is the same partner
    EXPECT_EQ(nets[1].value("pid_fizeto"), nets[0].value("pid_tulaj"));
    EXPECT_EQ(first.value("nev").toString(), "Első Zrt.");
    // The two phone numbers are trimmed and joined with a semicolon; with just the second one
    // given, as for the submitter, no separator stands in front.
    EXPECT_EQ(first.value("telefon").toString(), "1; 2");
    EXPECT_EQ(first.value("er_tel_varos").toString(), "Győr");
    EXPECT_EQ(first.value("er_tel_utca").toString(), "Fő u.");
    EXPECT_EQ(first.value("sz_tel_ir").toString(), "1011");
    EXPECT_EQ(first.value("sz_tel_varos").toString(), "Budapest");
    EXPECT_EQ(first.value("bank_szla").toString(), "1234");
    EXPECT_TRUE(first.value("reszletfizkedv").toBool());
    // A billing row without a tax number keeps the address's.
    EXPECT_EQ(first.value("adoszam").toString(), "11111111-1-11");
    EXPECT_TRUE(log_text().contains(QStringLiteral("Azonosíthatatlan ad_type=X érkezett!  AddressId:")));

    // A stored name that only begins with the file's name is another partner.
    const qint64 op = nets[0].value("pid_uzemelteto").toLongLong();
    EXPECT_NE(op, longer);
    const QVariantMap oper = rows(QStringLiteral("SELECT * FROM partner WHERE partnerid = ?"), {op}).value(0);
    EXPECT_EQ(oper.value("nev").toString(), "Kovács Kft.");
    EXPECT_EQ(oper.value("partnerkod").toString(), "000000");
    EXPECT_TRUE(oper.value("tip_uzemelteto").toBool());

    // The submitter is found by its whole name the second time; its contact by name in any case.
    EXPECT_EQ(nets[0].value("pid_bekuldo"), nets[1].value("pid_bekuldo"));
    EXPECT_EQ(value(QStringLiteral("SELECT telefon FROM partner WHERE partnerid = ?"), {nets[0].value("pid_bekuldo")}).toString(), "99");
    EXPECT_GT(nets[0].value("pid_ugyintezo").toLongLong(), 0);
    EXPECT_EQ(nets[0].value("pid_ugyintezo"), nets[1].value("pid_ugyintezo"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM partnerdolgozo")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT nev_elotag FROM partnerdolgozo")).toString(), "dr.");
}

TEST_F(XmlImport, OwnersAndOperatorsOfOlderFilesComeFromTheApplication)
{
    // The file says version 1.9.0, and owner and operator stand as leaves of the application
    // itself, AD_ and ADO_, instead of ADDRESS elements. The stored partner matches the owner by
    // number, 42 being 000042. The operator has a name but no number, and that name is not in the
    // registry until the owner's data has been written over the old one, so the owner has to be
    // mapped first.
    const qint64 stored = insert(QStringLiteral("partner"), {{"partnerkod", "000042"}, {"nev", "Régi név"}, {"tel_varos", "Pécs"}});
    const QString body = application("3", "O-1", "NO",
                                     station("1", receiver({{"EQP_EQUIP_NAME", "Vevő"}, {"ERX_MIN_LEVEL", "0"}, {"ERX_MPL", "0.001"}})),
                                     {{"AD_COMPANY", "Új név"}, {"AD_MAN_NUMBER", "42"}, {"AD_CITY", "Győr"},
                                      {"ADO_COMPANY", "Új név"}, {"ADO_CITY", "Szeged"}});
    ASSERT_TRUE(import(file(QStringLiteral("o.xml"), exchange_file(body, QStringLiteral("1.9.0")))).ok);
    const QVariantMap net = rows(QStringLiteral("SELECT * FROM halozat")).value(0);
    EXPECT_EQ(net.value("pid_tulaj").toLongLong(), stored);
    EXPECT_EQ(net.value("pid_uzemelteto").toLongLong(), stored);
    const QVariantMap p = rows(QStringLiteral("SELECT * FROM partner WHERE partnerid = ?"), {stored}).value(0);
    // The owner is refreshed from the file; the operator found by name only gains its role.
    EXPECT_EQ(p.value("nev").toString(), "Új név");
    EXPECT_EQ(p.value("partnerkod").toString(), "000042");
    EXPECT_EQ(p.value("tel_varos").toString(), "Győr");
    EXPECT_TRUE(p.value("tip_tulajdonos").toBool());
    EXPECT_TRUE(p.value("tip_uzemelteto").toBool());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM partner")).toInt(), 1);
    // Levels of older files are watts: none at 0 W, not the logarithm of 0.
    const QVariantMap site = rows(QStringLiteral("SELECT * FROM site")).value(0);
    // 0 W has no logarithm and becomes the mark for no value; 0.001 W is 10 * log10(0.001) = -30
    // dBW. Files of the newer versions carry the same leaves in dBm, so the conversion depends on
    // the version.
    EXPECT_DOUBLE_EQ(site.value("reclev_atlag").toDouble(), -999.99);  // the registry's "none", kept whole
    EXPECT_DOUBLE_EQ(site.value("reclev_min").toDouble(), -30);
}

// ---- cells, equipment and antennas

TEST_F(XmlImport, AReceiverJoinsItsTransmittersCellOnlyWhenTheAntennaAgrees)
{
    // related numbers the pairs: a receive frequency belongs to the transmit frequency with the
    // same number. Station 2 uses 1 again without touching the pair of station 1.
    auto tx = [](const QString& name, const QString& hz, const QString& related) {
        return transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EQ_EQUIP_NAME", name}, {"ETX_POW", "100"}, {"EAC_AN_H", "30"},
                            {"EAC_AN_POL", "V"}, {"EAC_AN_AZI", "90"}},
                           frequency(hz, {{"Related", related}}));
    };
    auto rx = [](const QString& height, const QString& hz, const QString& related) {
        return receiver({{"EQP_EQUIP_NAME", "Vevő"}, {"EAC_AN_H", height}, {"EAC_AN_POL", "V"}, {"EAC_AN_AZI", "90"},
                         {"ERX_TOT_ATT_H44", "2.5"}},
                        frequency(hz, {{"Related", related}}));
    };
    // In station 1 the receiver's antenna agrees with the transmitters' and its frequency has the
    // number of the first, so that cell takes the receiver's data and the second cell stays as it
    // was. In station 2 the numbers match but the heights are 30 and 45; the receiver then gets a
    // cell of its own, without any power.
    const QString body = application("3", "C-1", "NC",
                                     station("1", tx("Első", "450125000", "1") + tx("Második", "450250000", "2") +
                                                      rx("30", "460125000", "1")) +
                                         station("2", tx("Harmadik", "450125000", "1") + rx("45", "460125000", "1")));
    ASSERT_TRUE(import(file(QStringLiteral("c.xml"), exchange_file(body))).ok);
    const QList<QVariantMap> first = rows(QStringLiteral("SELECT * FROM cella WHERE siteid = 1 ORDER BY cellaid"));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].value("cellanev").toString(), "Első");
    EXPECT_DOUBLE_EQ(first[0].value("erp").toDouble(), 20);
    EXPECT_DOUBLE_EQ(first[0].value("rxcsill").toDouble(), 2.5);  // the receiver's values completed it
    EXPECT_DOUBLE_EQ(first[1].value("rxcsill").toDouble(), 0);
    const QList<QVariantMap> second = rows(QStringLiteral("SELECT * FROM cella WHERE siteid = 2 ORDER BY cellaid"));
    ASSERT_EQ(second.size(), 2);
    EXPECT_DOUBLE_EQ(second[1].value("hant").toDouble(), 45);
    EXPECT_DOUBLE_EQ(second[1].value("pado").toDouble(), -999.99);
    EXPECT_DOUBLE_EQ(second[1].value("erp").toDouble(), -999.99);
    EXPECT_DOUBLE_EQ(second[1].value("erpatlag").toDouble(), -999.99);
    // The paired receive frequency sits in the transmitter's row only.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM frekvencia WHERE cellaid = ?"), {second[1].value("cellaid")}).toInt(), 0);
}

// The heights of a transmitter and its receiver agree when they are the same to one decimal:
// the cell keeps the transmitter's height with every decimal, and the receiver joins it as
// when the registry kept one decimal only.
TEST_F(XmlImport, AReceiverJoinsOnTheHeightToOneDecimalAndTheCellKeepsEveryDecimal)
{
    // Both heights are rounded to one decimal before they are compared. 12.345 and 12.36 become
    // 12.3 and 12.4, so they part although they lie 0.015 apart; 12.349 and 12.251 both become
    // 12.3 although 0.098 apart. Cutting off the digits instead would join the third pair and part
    // the fourth.
    const struct {
        const char* tx_height;
        const char* rx_height;
        bool joins;
    } cases[] = {{"12.345", "12.34", true}, {"12.3", "12.345", true}, {"12.345", "12.36", false}, {"12.349", "12.251", true}};
    QString stations;
    // Station i + 1 of the file gets the siteid i + 1, as the registry has no station before; the
    // loop below finds its case by that key. The other antenna fields are left out on both sides,
    // so the height alone decides.
    for (int i = 0; i < int(std::size(cases)); ++i)
        stations += station(QString::number(i + 1),
                            transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"ETX_POW", "100"}, {"EAC_AN_H", cases[i].tx_height}},
                                        frequency("450125000", {{"Related", "1"}})) +
                                receiver({{"EQP_EQUIP_NAME", "Vevő"}, {"EAC_AN_H", cases[i].rx_height}, {"ERX_TOT_ATT_H44", "2.5"}},
                                         frequency("460125000", {{"Related", "1"}})));
    ASSERT_TRUE(import(file(QStringLiteral("h.xml"), exchange_file(application("3", "H-1", "NH", stations)))).ok) << log_text().toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.tx_height) + " / " + c.rx_height);
        const QList<QVariantMap> cells = rows(QStringLiteral("SELECT * FROM cella WHERE siteid = %1 ORDER BY cellaid").arg(i + 1));
        ASSERT_EQ(cells.size(), c.joins ? 1 : 2);
        // Compared exactly: the stored height must be the very number in the file, not the one
        // rounded for the comparison.
        EXPECT_EQ(cells[0].value("hant").toDouble(), QString::fromLatin1(c.tx_height).toDouble());
        EXPECT_DOUBLE_EQ(cells[0].value("rxcsill").toDouble(), c.joins ? 2.5 : 0);
        if (!c.joins) {
            EXPECT_EQ(cells[1].value("hant").toDouble(), QString::fromLatin1(c.rx_height).toDouble());
        }
    }
}

TEST_F(XmlImport, PowersAreDbwAndOnlyMaritimeAndAeronauticalNetworksTakeTheRadiatedPower)
{
    // 10 W is 10 * log10(10) = 10 dBW. The service also goes into the reference, the code and the
    // equipment's name, so the five networks share none of these.
    auto net = [](const QString& service, const QString& power) {
        return application(service, "S-" + service, "N" + service,
                           station("1", transmitter({{"EQP_EQUIP_NAME", "Adó " + service}, {"ETX_POW", power}})));
    };
    ASSERT_TRUE(import(file(QStringLiteral("s.xml"), exchange_file(net("5", "10") + net("8", "10") + net("58", "10") + net("3", "0") +
                                                                  net("4", ""))))
                    .ok);
    const QList<QVariantMap> cells = rows(QStringLiteral("SELECT c.pado, c.erp, h.szolgalat FROM cella c JOIN site s ON s.siteid = c.siteid "
                                                         "JOIN halozat h ON h.halozatid = s.halozatid ORDER BY c.cellaid"));
    ASSERT_EQ(cells.size(), 5);
    // pado is filled for services 5 and 8. Service 58 is there because a search for the number
    // inside a text that lists both would accept it. A power of 0 and an empty power both give
    // -999.99 in erp, for 0 W has no logarithm.
    EXPECT_DOUBLE_EQ(cells[0].value("pado").toDouble(), 10);
    EXPECT_DOUBLE_EQ(cells[1].value("pado").toDouble(), 10);
    EXPECT_DOUBLE_EQ(cells[2].value("pado").toDouble(), -999.99);  // "58" is no service of the two
    EXPECT_DOUBLE_EQ(cells[3].value("erp").toDouble(), -999.99);
    EXPECT_DOUBLE_EQ(cells[4].value("erp").toDouble(), -999.99);
    // No maximum power of the equipment is no value, not 10 dBW.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT pado_max FROM berendezes ORDER BY berid")).toDouble(), -99.9);
}

TEST_F(XmlImport, EquipmentAndAntennasAreFoundByExactKeys)
{
    // One equipment type and one antenna are stored beforehand as near misses: the file writes the
    // type with a capital letter, and has one antenna whose type is just the beginning of the
    // stored Y-10, and one that equals it.
    insert(QStringLiteral("berendezes"), {{"tipus", "adó"}});
    const qint64 yagi = insert(QStringLiteral("antenna"), {{"nev", "Yagi"}, {"tipus", "Y-10"}});
    // Two points of the HH pattern, one of VH, none of HV and none for the vertical pattern. The
    // antenna is to get a horizontal pattern with two rows, no vertical one, and a cross pattern.
    const QString patterns =
        el(QStringLiteral("ANTENNA_PATTERNS"), {},
           el(QStringLiteral("ANTENNA_PATTERN"), {{"EAP_TYPE", "HH"}, {"EAP_ANGLE", "0"}, {"EAP_ATTENUATION", "0"}}) +
               el(QStringLiteral("ANTENNA_PATTERN"), {{"EAP_TYPE", "HH"}, {"EAP_ANGLE", "90"}, {"EAP_ATTENUATION", "12.5"}}) +
               el(QStringLiteral("ANTENNA_PATTERN"), {{"EAP_TYPE", "VH"}, {"EAP_ANGLE", "0"}, {"EAP_ATTENUATION", "30"}}));
    const QString filters = el(QStringLiteral("FILTERS"), {},
                               el(QStringLiteral("FILTER"), {{"FI_FREQ", "-25000"}, {"FI_ATTENUATION", "60"}}) +
                                   el(QStringLiteral("FILTER"), {{"FI_FREQ", "25000"}, {"FI_ATTENUATION", "60"}}));
    // Five transmitters, one cell each, in this order: an antenna given in full under ident A1; a
    // reference to A1 alone; ident A with data of its own; type Y-1; type Y-10. The checks go by
    // this order, so cells[4] is the one that finds the stored antenna.
    const QString st = station(
        "1",
        transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EAN_NAME", "Panel"}, {"EAN_TYPE", "P-8"}, {"EAN_RAD_ELEM_TYPE", "logper"},
                     {"EAN_REF_ANT", "E"}, {"EAN_AN_DIR", "D"}},
                    patterns + filters, QStringLiteral("EAN_ANT_IDENT_TEMP=\"A1\"")) +
            transmitter({{"EQP_EQUIP_NAME", "Adó"}}, QString(), QStringLiteral("EAN_ANT_IDENT_TEMP=\"A1\"")) +
            // An ident that only begins like a known one is another antenna.
            transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EAN_NAME", "Dipól"}, {"EAN_TYPE", "D"}}, QString(),
                        QStringLiteral("EAN_ANT_IDENT_TEMP=\"A\"")) +
            // A type that only begins like a stored one is another antenna.
            transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EAN_NAME", "Yagi"}, {"EAN_TYPE", "Y-1"}}) +
            transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EAN_NAME", "Yagi"}, {"EAN_TYPE", "Y-10"}}));
    ASSERT_TRUE(import(file(QStringLiteral("e.xml"), exchange_file(application("3", "E-1", "NE", st)))).ok);

    const QList<QVariantMap> cells = rows(QStringLiteral("SELECT antid FROM cella ORDER BY cellaid"));
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells[1].value("antid"), cells[0].value("antid"));
    EXPECT_NE(cells[2].value("antid"), cells[0].value("antid"));
    EXPECT_NE(cells[3].value("antid").toLongLong(), yagi);
    EXPECT_EQ(cells[4].value("antid").toLongLong(), yagi);

    const QVariantMap panel = rows(QStringLiteral("SELECT * FROM antenna WHERE antid = ?"), {cells[0].value("antid")}).value(0);
    EXPECT_EQ(panel.value("antjellege").toString(), "Logper");
    EXPECT_TRUE(panel.value("rel_dbd").toBool());
    EXPECT_EQ(panel.value("iranyitott").toString(), "D");
    EXPECT_GT(panel.value("irkarid_hor").toInt(), 0);
    EXPECT_EQ(panel.value("irkarid_ver").toInt(), 0);
    EXPECT_GT(panel.value("irkarid_cross").toInt(), 0);  // from the VH rows, as there are no HV
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), {panel.value("irkarid_hor")}).toInt(), 2);

    // "Adó" differs from the stored "adó" in letter case: a new type, once, with its curve.
    const QList<QVariantMap> types = rows(QStringLiteral("SELECT * FROM berendezes WHERE tipus = 'Adó'"));
    // Five transmitters name the type and one row is made; the filter curve comes from the first
    // of them, the one that carries the two filter points.
    ASSERT_EQ(types.size(), 1);
    EXPECT_GT(types[0].value("szuroid_tx").toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM berszurokar WHERE szuroid = ?"), {types[0].value("szuroid_tx")}).toInt(), 2);
}

// The networks of a file are mapped one after another while the rows of the next ones are
// read: each network keeps its own stations, heights, cells and frequencies, and an antenna
// given in full once serves the rows of later networks that name only its ident.
TEST_F(XmlImport, EveryNetworkOfAFileKeepsItsOwnRowsAndAnAntennaGivenOnceServesTheLaterNetworks)
{
    // Network k has k stations, and the numbers tell where a row belongs: station i of network k
    // has the ident k * 10 + i, the height k * 100 + i and the frequency 450000000 + k * 100000 +
    // i * 1000 Hz. For k = 3 and i = 2 that is 32, 302 and 450.302 MHz, so a row that lands under
    // a neighbour is seen at once.
    QString apps;
    for (int k = 1; k <= 5; ++k) {
        QString stations;
        for (int i = 1; i <= k; ++i) {
            const QString ident = QString::number(k * 10 + i);
            // Only the first network gives the antenna's name and type; the others name it by the
            // ident A1 in the attribute. The single antenna row asserted below therefore means
            // that the ident was remembered beyond the network where it was given.
            const QList<std::pair<QString, QString>> antenna =
                k == 1 ? QList<std::pair<QString, QString>>{{"EAN_NAME", "Panel"}, {"EAN_TYPE", "P-8"}} : QList<std::pair<QString, QString>>{};
            QList<std::pair<QString, QString>> leaves = {{"EQP_EQUIP_NAME", QStringLiteral("Adó %1").arg(k)},
                                                         {"EQ_EQUIP_NAME", QStringLiteral("Adó %1").arg(k)}};
            leaves.append(antenna);
            stations += station(ident,
                                el(QStringLiteral("EFF_HEIGHTS"), {},
                                   el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "0"}, {"EH_HEIGHT", QString::number(k * 100 + i)}})) +
                                    transmitter(leaves, frequency(QString::number(450000000 + k * 100000 + i * 1000)),
                                                QStringLiteral("EAN_ANT_IDENT_TEMP=\"A1\"")) +
                                    receiver({{"EQP_EQUIP_NAME", QStringLiteral("Vevő %1").arg(k)}},
                                             frequency(QString::number(460000000 + k * 100000 + i * 1000))));
        }
        apps += application("3", QStringLiteral("N-%1").arg(k), QStringLiteral("NET%1").arg(k), stations);
    }
    ASSERT_EQ(import(file(QStringLiteral("n.xml"), exchange_file(apps))).imported.size(), 1);
    EXPECT_TRUE(rec.messages().isEmpty());
    const QVariant panel = value(QStringLiteral("SELECT antid FROM antenna WHERE nev = 'Panel' AND tipus = 'P-8'"));
    ASSERT_GT(panel.toLongLong(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM antenna")).toInt(), 1);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const QList<QVariantMap> sites =
            rows(QStringLiteral("SELECT s.siteid, s.allomaskod, s.heffatlag FROM site s JOIN halozat h ON h.halozatid = s.halozatid "
                                "WHERE h.okiratszam = ? ORDER BY s.siteid"),
                 {QStringLiteral("N-%1").arg(k)});
        ASSERT_EQ(sites.size(), k);
        for (int i = 1; i <= k; ++i) {
            const QVariantMap& site = sites[i - 1];
            EXPECT_EQ(site.value("allomaskod").toString(), QStringLiteral("%1").arg(k * 10 + i, 4, 10, QChar(u'0')));
            EXPECT_DOUBLE_EQ(site.value("heffatlag").toDouble(), k * 100 + i);
            EXPECT_EQ(value(QStringLiteral("SELECT heff FROM siteheff WHERE siteid = ?"), {site.value("siteid")}).toInt(), k * 100 + i);
            const QList<QVariantMap> cells =
                rows(QStringLiteral("SELECT cellaid, cellanev, antid FROM cella WHERE siteid = ? ORDER BY cellaid"), {site.value("siteid")});
            ASSERT_FALSE(cells.isEmpty());
            EXPECT_EQ(cells[0].value("cellanev").toString(), QStringLiteral("Adó %1").arg(k));
            EXPECT_EQ(cells[0].value("antid"), panel);
            // Frequencies are stored in MHz as reals, so a difference below 1e-9 is allowed;
            // neighbouring stations are 0.001 apart. The join counts over all cells of the
            // station, whether or not the receiver has one of its own.
            const QString of_station = QStringLiteral("SELECT count(*) FROM cella c JOIN frekvencia f ON f.cellaid = c.cellaid "
                                                      "WHERE c.siteid = ? AND abs(f.%1 - ?) < 1e-9");
            EXPECT_EQ(value(of_station.arg(QLatin1String("afr")), {site.value("siteid"), (450000000 + k * 100000 + i * 1000) / 1e6}).toInt(), 1);
            EXPECT_EQ(value(of_station.arg(QLatin1String("vfr")), {site.value("siteid"), (460000000 + k * 100000 + i * 1000) / 1e6}).toInt(), 1);
        }
    }
}

// A new station takes the key its row's insert would take, above every key the table ever
// handed out (a station deleted since included), and its heights, cells and frequencies name
// that key.
TEST_F(XmlImport, NewStationsTakeTheKeysAboveEveryKeyTheRegistryGaveAndTheirRowsNameThem)
{
    const auto st = [&](const QString& ident) {
        return station(ident, el(QStringLiteral("EFF_HEIGHTS"), {}, el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "0"}, {"EH_HEIGHT", "12"}})) +
                                  transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("450000000")));
    };
    ASSERT_EQ(import(file(QStringLiteral("a.xml"), exchange_file(application("3", "K-1", "NK1", st("1") + st("2") + st("3"))))).imported.size(), 1);
    const qint64 last = value(QStringLiteral("SELECT max(siteid) FROM site")).toLongLong();
    ASSERT_GT(last, 2);
    // Of the three stations the last two are deleted again. The highest key still present is then
    // last - 2, and a key made from max(siteid) would be given a second time; the new stations
    // have to start at last + 1.
    ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM site WHERE siteid >= ?"), {last - 1}));
    // A station with no cells and one with them: both written once, whole.
    const QString b = application("3", "K-2", "NK2",
                                  station("1", el(QStringLiteral("EFF_HEIGHTS"), {}, el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "0"}, {"EH_HEIGHT", "30"}}))) +
                                      st("2"));
    ASSERT_EQ(import(file(QStringLiteral("b.xml"), exchange_file(b))).imported.size(), 1);
    const QList<QVariantMap> sites = rows(QStringLiteral("SELECT s.siteid, s.allomaskod, s.heffatlag FROM site s JOIN halozat h ON h.halozatid = s.halozatid "
                                                         "WHERE h.okiratszam = 'K-2' ORDER BY s.siteid"));
    ASSERT_EQ(sites.size(), 2);
    // The two stations of the second file differ in height, 30 and 12, and in having cells at all,
    // so heights or cells put under the wrong key would show in the checks that follow.
    EXPECT_EQ(sites[0].value("siteid").toLongLong(), last + 1);
    EXPECT_EQ(sites[1].value("siteid").toLongLong(), last + 2);
    EXPECT_EQ(sites[0].value("allomaskod").toString(), "0001");
    EXPECT_DOUBLE_EQ(sites[0].value("heffatlag").toDouble(), 30);
    EXPECT_DOUBLE_EQ(sites[1].value("heffatlag").toDouble(), 12);
    EXPECT_EQ(value(QStringLiteral("SELECT heff FROM siteheff WHERE siteid = ?"), {last + 1}).toInt(), 30);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = ?"), {last + 1}).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM cella c JOIN frekvencia f ON f.cellaid = c.cellaid WHERE c.siteid = ?"), {last + 2}).toInt(), 1);
    // SQLite keeps in sqlite_sequence the highest key an AUTOINCREMENT table ever held, deleted
    // rows included. last + 2 shows that two stations used two keys and that the next insert goes
    // on after them.
    EXPECT_EQ(value(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'site'")).toLongLong(), last + 2);
}

TEST_F(XmlImport, EveryEffectiveHeightOfAStationIsStoredInTheFilesOrderWithItsDecimals)
{
    // Counts about the rows one statement takes (16): one short, whole, one over, and more.
    for (const int count : {1, 15, 16, 17, 37}) {
        SCOPED_TRACE(count);
        // Emptied for each count, so that the whole table can be counted at the end: the rows of
        // the long station and the one of its neighbour. The networks of the earlier rounds stay,
        // which is why each round has a reference of its own.
        ASSERT_TRUE(session.db().exec(QStringLiteral("DELETE FROM siteheff")));
        QString heights;
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            // Steps of 1.25 are exact in binary and need two decimals in the file. With 37 heights
            // the last is 145.00 at 252 degrees and the mean 122.5; with 16 the mean is 109.375.
            const double h = 100 + i * 1.25;
            sum += h;
            heights += el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", QString::number((i * 7) % 360)}, {"EH_HEIGHT", QString::number(h, 'f', 2)}});
        }
        // The second station follows with a single height, so rows gathered for the first and not
        // yet written when it ends would turn up under the second.
        const QString st = station("1", el(QStringLiteral("EFF_HEIGHTS"), {}, heights)) +
                           station("2", el(QStringLiteral("EFF_HEIGHTS"), {}, el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "5"}, {"EH_HEIGHT", "7.5"}})));
        const QString ref = QStringLiteral("H-%1").arg(count);
        ASSERT_TRUE(import(file(ref + QStringLiteral(".xml"), exchange_file(application("3", ref, ref, st)))).ok);
        const QList<QVariantMap> sites =
            rows(QStringLiteral("SELECT s.siteid, s.heffatlag FROM site s JOIN halozat h ON h.halozatid = s.halozatid "
                                "WHERE h.okiratszam = ? ORDER BY s.siteid"), {ref});
        ASSERT_EQ(sites.size(), 2);
        const QList<QVariantMap> stored =
            rows(QStringLiteral("SELECT irany, heff FROM siteheff WHERE siteid = ? ORDER BY rowid"), {sites[0].value("siteid")});
        ASSERT_EQ(stored.size(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(stored[i].value("irany").toInt(), (i * 7) % 360) << i;
            EXPECT_DOUBLE_EQ(stored[i].value("heff").toDouble(), 100 + i * 1.25) << i;
        }
        EXPECT_NEAR(sites[0].value("heffatlag").toDouble(), sum / count, 0.005);
        EXPECT_EQ(rows(QStringLiteral("SELECT heff FROM siteheff WHERE siteid = ?"), {sites[1].value("siteid")}).value(0).value("heff").toDouble(), 7.5);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM siteheff")).toInt(), count + 1);
    }
}

TEST_F(XmlImport, EachReceiverOfATypeRefinesItsStoredRowAndOneThatChangesNothingLeavesIt)
{
    // The type's row takes the first receiver's values; each later receiver fills what is still
    // missing and gives its own lowest level while the stored one is above -50 dBW, whether or
    // not the receiver before gave the same.
    const auto rx = [](const char* mpl, const char* c_i, const char* band) {
        // The levels come in dBm and the registry holds dBW, 30 lower: 20 is -10 and 10 is -20.
        // The bandwidth comes in Hz and is stored in kHz.
        return receiver({{"EQP_EQUIP_NAME", "Vevő"}, {"ERX_MPL", mpl}, {"ERX_C_I", c_i}, {"ERX_BAND_WIDTH", band}});
    };
    // The first receiver makes the row and the next two repeat it unchanged. The fourth brings a
    // C/I and a bandwidth, which fill the empty fields, and a level of -20. The last differs in
    // all three: its level replaces -20 with -10, as the stored one is above -50, while 12 and 25
    // stay because they were no longer missing.
    const QString st = station("1", rx("20", "0", "0") + rx("20", "0", "0") + rx("20", "0", "0") + rx("10", "12", "25000") +
                                        rx("10", "12", "25000") + rx("20", "15", "12500"));
    ASSERT_TRUE(import(file(QStringLiteral("v.xml"), exchange_file(application("3", "V-1", "NV", st)))).ok);
    const QList<QVariantMap> types = rows(QStringLiteral("SELECT * FROM berendezes WHERE tipus = 'Vevő'"));
    ASSERT_EQ(types.size(), 1);
    EXPECT_DOUBLE_EQ(types[0].value("reclev_min").toDouble(), -10);
    EXPECT_DOUBLE_EQ(types[0].value("reclev_ber103").toDouble(), -10);
    EXPECT_DOUBLE_EQ(types[0].value("rxvedelem").toDouble(), 12);  // kept once above 0
    EXPECT_DOUBLE_EQ(types[0].value("rxsavszkhz").toDouble(), 25);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM cella")).toInt(), 6);
}

TEST(ImportAntennaTable, TheFiftyFirstRowAllocatesFiftyMore)
{
    // aimpant_inc_ndatacnt() returns the new count, so the row just taken is at the count minus 1.
    // The fiftieth row is used without growing; the fifty-first call adds fifty more, which must
    // keep the rows already filled and leave the new ones empty.
    aimpant_table t;
    EXPECT_EQ(t.size_aimpant(), 50);
    for (int i = 0; i < 50; ++i)
        t.rows[t.aimpant_inc_ndatacnt() - 1].ident = QString::number(i);
    EXPECT_EQ(t.size_aimpant(), 50);
    EXPECT_EQ(t.aimpant_inc_ndatacnt(), 51);
    EXPECT_EQ(t.size_aimpant(), 100);
    EXPECT_EQ(t.rows[49].ident, "49");
    EXPECT_TRUE(t.rows[50].ident.isEmpty());
    // find() compares whole idents: "4" must give row 4 and not one of 40 to 49, which begin
    // alike, and "77" nothing, although "7" is there.
    ASSERT_NE(t.find(QStringLiteral("7")), nullptr);
    EXPECT_EQ(t.find(QStringLiteral("4")), &t.rows[4]);
    EXPECT_EQ(t.find(QStringLiteral("77")), nullptr);
}

TEST(ImportWords, AntennaKindsAndUsageCodes)
{
    EXPECT_EQ(antjellege_xmldbc_to_mydbc(QStringLiteral("logper")), "Logper");
    EXPECT_EQ(antjellege_xmldbc_to_mydbc(QStringLiteral("Cross-dipol ")), "Keresztdipól");
    EXPECT_EQ(antjellege_xmldbc_to_mydbc(QStringLiteral("Yagi")), "Yagi");
    EXPECT_EQ(antjellege_xmldbc_to_mydbc(QString()), "");
    // Each entry is the file's code, the service and the expected frhj. The same code can differ
    // by service: 9 gives 1 in services 1 to 3 and 0 in service 5. The frequency test below sends
    // code 9 through a whole import and expects the same.
    const std::tuple<double, int, int> cases[] = {{1, 3, 2}, {2, 3, 3}, {3, 3, 1}, {4, 3, 4}, {6, 5, 6},
                                                   {9, 3, 1}, {9, 2, 1}, {9, 1, 1}, {9, 5, 0}, {0, 8, 0}};
    for (const auto& [code, service, frhj] : cases)
        EXPECT_EQ(frhj_of_code(code, service), frhj) << code << " in service " << service;
}

// ---- frequencies and links

TEST_F(XmlImport, FrequenciesBroadcastRowsAndCoordination)
{
    // Two countries on one frequency, the second with nothing but its name. Both are to be stored
    // as rows of one koordallid, which the frequency then carries; a frequency without any keeps
    // 0.
    const QString coord = el(QStringLiteral("COORDINATED_FREQUENCY"), {{"COF_COUNTRY", "AUT"}, {"COF_DAT", "2020-01-02"}, {"COF_STATUS", "OK"}}) +
                          el(QStringLiteral("COORDINATED_FREQUENCY"), {{"COF_COUNTRY", "SVK"}});
    // The broadcast transmitter has 690 MHz twice and 698 MHz once, so two rows are expected. The
    // second 690 comes without hours, delay or coordination; it must neither make a row nor empty
    // those of the first.
    const QString bc = application(
        "1", "B-1", "NB",
        station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}},
                                 frequency("690000000", {{"EFL_OP_HOUR", "0600-2400"}, {"EFL_TIME_DELAY", "0.000125"}, {"EFL_USE_TYPE", "3"}}, coord) +
                                     // The same transmit frequency again gives no second row.
                                     frequency("690000000") + frequency("698000000", {{"EFL_USE_TYPE", "9"}}))));
    auto other = [](const QString& service) {
        return application(service, "U-" + service, "N" + service,
                           station("1", transmitter({{"EQP_EQUIP_NAME", "Adó " + service}}, frequency("450000000", {{"EFL_USE_TYPE", "9"}}))));
    };
    ASSERT_TRUE(import(file(QStringLiteral("f.xml"), exchange_file(bc + other("2") + other("3") + other("5")))).ok);
    const QList<QVariantMap> f = rows(QStringLiteral("SELECT f.*, h.szolgalat FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid "
                                                     "JOIN site s ON s.siteid = c.siteid JOIN halozat h ON h.halozatid = s.halozatid "
                                                     "ORDER BY f.frid"));
    ASSERT_EQ(f.size(), 5);
    EXPECT_DOUBLE_EQ(f[0].value("afr").toDouble(), 690);
    EXPECT_EQ(f[0].value("frhj").toInt(), 1);
    EXPECT_DOUBLE_EQ(f[1].value("afr").toDouble(), 698);
    EXPECT_EQ(f[1].value("frhj").toInt(), 1);
    EXPECT_EQ(f[2].value("frhj").toInt(), 1);
    EXPECT_EQ(f[3].value("frhj").toInt(), 1);
    EXPECT_EQ(f[4].value("frhj").toInt(), 0);
    // Four frequencies carry code 9, one in each service, but the line is expected three times.
    // The one of service 2 is checked whole: the equipment's name, the frequency in Hz as the file
    // had it, and the code, by which the entry can be found in the file.
    EXPECT_EQ(log_text().count(QStringLiteral("- Ismeretlen kódolású frekvencia használat!")), 3);
    EXPECT_TRUE(log_text().contains(QStringLiteral("   Transmitter.eqp_equip_name:Adó 2\r\n   Frequency.frequency.efl_freq=450000000\r\n"
                                                   "   Kód: frequency.efl_use_type=9\r\n")));

    const QList<QVariantMap> broadcast = rows(QStringLiteral("SELECT * FROM frekvencia_bc ORDER BY frid"));
    // Both broadcast frequencies have a row, though 698 MHz has no hours or delay in the file, and
    // the three other services have none. 0600-2400 is split into the hours 6 and 24, and the
    // delay of 0.000125 s is stored as 125 microseconds.
    ASSERT_EQ(broadcast.size(), 2);
    EXPECT_DOUBLE_EQ(broadcast[0].value("mido_from").toDouble(), 6);
    EXPECT_DOUBLE_EQ(broadcast[0].value("mido_to").toDouble(), 24);
    EXPECT_EQ(broadcast[0].value("timedelay").toInt(), 125);
    EXPECT_GT(f[0].value("koordallid").toInt(), 0);
    EXPECT_EQ(f[1].value("koordallid").toInt(), 0);
    const QList<QVariantMap> k = rows(QStringLiteral("SELECT * FROM frekkoord WHERE koordallid = ? ORDER BY rowid"), {f[0].value("koordallid")});
    ASSERT_EQ(k.size(), 2);
    EXPECT_EQ(k[0].value("rel_orszag").toString(), "AUT");
    EXPECT_EQ(k[0].value("frektipus").toString(), "T");
    EXPECT_EQ(k[0].value("koordstart").toDate(), QDate(2020, 1, 2));
}

TEST_F(XmlImport, LinksFollowTheCentralStationsAndSharedLinksAreKeptOnce)
{
    // cls is the station's class and link the number that two stations share when they are
    // connected; an empty link writes an empty leaf and connects the station to no other in the
    // file.
    auto at = [](const QString& ident, const QString& cls, const QString& link, const QString& hz, const QString& inner = QString()) {
        return station(ident, transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency(hz, {{"Link", link}}, inner)), {{"TCSC_S_CAT", cls}});
    };
    // Names a station by its licensee, network, station and reference codes, none of which this
    // file holds. shared2 differs in the ID alone, so the two must give one link; empty has none
    // of the leaves and can lead to nothing but a line in the log.
    const QString shared = el(QStringLiteral("SHAREDLINK"), {{"ID", "S1"}, {"LICENSEECODE", "999"}, {"NETWORKCODE", "77"}, {"STATIONCODE", "5"},
                                                              {"FORMERREFNUMBER", "K-1"}});
    const QString shared2 = QString(shared).replace(QStringLiteral(">S1<"), QStringLiteral(">S2<"));
    const QString empty = el(QStringLiteral("SHAREDLINK"), {});
    const QString body = application("2", "L-1", "NL",
                                     at("1", "FB", "10", "18000000000") + at("2", "ML", "10", "19000000000") +
                                         at("3", "FX", "20", "18100000000") + at("4", "FX", "20", "19100000000") +
                                         at("5", "FX", "", "18200000000", shared) + at("5", "FX", "", "18300000000", shared2) +
                                         at("6", "FX", "", "18400000000", empty) +
                                         // "BF" stands inside "FBFSFGFH" but is no central class.
                                         at("7", "BF", "30", "18500000000") + at("8", "FX", "30", "19500000000"));
    ASSERT_TRUE(import(file(QStringLiteral("l.xml"), exchange_file(body))).ok);
    // The far station is joined with LEFT JOIN because an unresolved link has 0 in ellensiteid,
    // for which no station exists; coalesce() turns the missing code into the empty text after the
    // arrow. Sorting by code makes links[3] the link of station 5.
    const QList<QVariantMap> links = rows(QStringLiteral("SELECT k.*, a.allomaskod AS a, coalesce(b.allomaskod, '') AS b FROM sitekapcsolat k "
                                                         "JOIN site a ON a.siteid = k.siteid LEFT JOIN site b ON b.siteid = k.ellensiteid "
                                                         "ORDER BY a.allomaskod, b.allomaskod"));
    QStringList pairs;
    for (const QVariantMap& l : links)
        pairs.append(l.value("a").toString() + QStringLiteral("->") + l.value("b").toString());
    // The ML station links to its base; two FX stations both ways; station 5 (the same code and
    // name twice is one station) keeps one unresolved link.
    EXPECT_EQ(pairs, (QStringList{"0002->0001", "0003->0004", "0004->0003", "0005->", "0007->0008", "0008->0007"}));
    const QVariantMap open = links[3];
    // The codes of an unresolved link are stored in the registry's widths, 999 as 000999, 77 as
    // 000077 and 5 as 0005, the form in which partners, networks and stations hold theirs.
    EXPECT_EQ(open.value("partnerkod").toString(), "000999");
    EXPECT_EQ(open.value("halozatkod").toString(), "000077");
    EXPECT_EQ(open.value("allomaskod").toString(), "0005");
    EXPECT_EQ(open.value("okiratszam").toString(), "K-1");
    EXPECT_EQ(open.value("ellensiteid").toInt(), 0);
    EXPECT_TRUE(log_text().contains(QStringLiteral("        Teljesen üres megosztott link azonosító a(z) 18400000000 MHz-es frekvencián!")));
}

TEST_F(XmlImport, ASharedLinkToAStoredStationIsResolved)
{
    // The far station is stored beforehand with its whole chain of partner, network and site,
    // under the codes that the shared link has once they are filled with zeros. Its class is FB
    // and the new station's ML, so one link is to be made, from the new station to it, with its
    // key in ellensiteid instead of 0.
    const qint64 p = insert(QStringLiteral("partner"), {{"partnerkod", "000999"}, {"nev", "Más"}});
    const qint64 h = insert(QStringLiteral("halozat"), {{"pid_tulaj", p}, {"halozatkod", "000077"}, {"okiratszam", "K-1"}});
    const qint64 far = insert(QStringLiteral("site"), {{"halozatid", h}, {"allomaskod", "0005"}, {"osztaly", "FB"}});
    const QString shared = el(QStringLiteral("SHAREDLINK"), {{"LICENSEECODE", "999"}, {"NETWORKCODE", "77"}, {"STATIONCODE", "5"},
                                                              {"FORMERREFNUMBER", "K-1"}});
    const QString body = application("2", "L-2", "NL",
                                     station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("18000000000", {}, shared)),
                                             {{"TCSC_S_CAT", "ML"}}));
    ASSERT_TRUE(import(file(QStringLiteral("l.xml"), exchange_file(body))).ok);
    const QList<QVariantMap> links = rows(QStringLiteral("SELECT * FROM sitekapcsolat"));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].value("ellensiteid").toLongLong(), far);
}

// ---- vehicles

TEST_F(XmlImport, ShipsAndAircraftBecomeVehiclesOfTheNetwork)
{
    const QString owner = el(QStringLiteral("ADDRESS"), {{"AD_SPPLUS_TYPE", "L"}, {"AD_COMPANY", "Hajós Kft."}}, QString(),
                             QStringLiteral("AD_TYPE=\"L\""));
    const QString ship = el(QStringLiteral("SHIP"), {{"SH_NAME", "Kócsag"}, {"SH_GROSS_TONNAGE", "12.5"}, {"SH_PROF_INLAND", "1"}}, owner);
    const QString plane = el(QStringLiteral("AIRCRAFT"), {{"AI_CALL", "HA-ABC"}, {"AI_OWNER", "nem kell"}});
    ASSERT_TRUE(import(file(QStringLiteral("v.xml"), exchange_file(application("5", "V-1", "NV", station("1", QString()) + ship + plane)))).ok);
    const QList<QVariantMap> v = rows(QStringLiteral("SELECT * FROM jarmu ORDER BY jarmuid"));
    ASSERT_EQ(v.size(), 2);
    const QVariant net = value(QStringLiteral("SELECT halozatid FROM halozat"));
    EXPECT_EQ(v[0].value("halozatid"), net);
    EXPECT_EQ(v[1].value("halozatid"), net);
    EXPECT_EQ(v[0].value("sh_name").toString(), "Kócsag");
    EXPECT_DOUBLE_EQ(v[0].value("sh_brton").toDouble(), 12.5);
    EXPECT_TRUE(v[0].value("sh_prof_inland").toBool());
    EXPECT_EQ(value(QStringLiteral("SELECT nev FROM partner WHERE partnerid = ?"), {v[0].value("pid_tulaj")}).toString(), "Hajós Kft.");
    EXPECT_EQ(v[1].value("ai_call").toString(), "HA-ABC");
}

// ---- round trip

namespace {

// The rows of a registry table as texts of their fields, ids, links by id and stamps left
// out, sorted: two registries that hold the same data give the same list.
QStringList natural_rows(const db::database& db, const QString& table, const QStringList& left_out = {})
{
    QStringList out;
    auto q = db.exec(QStringLiteral("SELECT * FROM %1").arg(db::quote_identifier(table)));
    while (q && q->next()) {
        const QVariantMap r = db::row_map(*q);
        QStringList fields;
        for (auto it = r.cbegin(); it != r.cend(); ++it) {
            const QString& f = it.key();
            // Keys are given out anew in each registry, so equal data can have different ids, and
            // the fields that refer to them differ as well. Which row refers to which is therefore
            // not seen by this comparison.
            if (f.endsWith(QLatin1String("id")) || f.startsWith(QLatin1String("pid_")) || f.startsWith(QLatin1String("irkarid")) ||
                f.startsWith(QLatin1String("szuroid")) || f.startsWith(QLatin1String("rog_")) || f == QLatin1String("koordallid") ||
                f == QLatin1String("berid") || left_out.contains(f))
                continue;
            // QVariantMap goes through its keys in sorted order, so a field has the same place in
            // the text of both registries. The failure report of the round trip leans on that when
            // it sets the fields side by side.
            fields.append(f + QLatin1Char('=') + it.value().toString());
        }
        out.append(fields.join(QLatin1Char('|')));
    }
    out.sort();
    return out;
}

}  // namespace

TEST_F(XmlImport, TheWritersFilesComeBackAsTheRegistryTheyWereWrittenFrom)
{
    // The shorter versions each into a registry of their own.
    for (int index = 1; index <= 3; ++index) {
        import_request r = request(qaltin::testing::fixture(QStringLiteral("spectraexchange/written/index%1.xml").arg(index)));
        r.qevurhdir = root + QStringLiteral("data_%1").arg(index);
        ASSERT_TRUE(QDir().mkpath(r.qevurhdir));
        const import_run run = ctrl_import_xmlfile(r);
        ASSERT_TRUE(run.ok) << index;
        EXPECT_EQ(run.imported.size(), 1) << index;
        auto made = db::database::open(db::container_path(r.qevurhdir, QStringLiteral("qorqev")), db::database::mode::existing);
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(made->row_count(QStringLiteral("halozat")), 2) << index;
        EXPECT_EQ(made->row_count(QStringLiteral("site")), 3) << index;
        EXPECT_EQ(made->row_count(QStringLiteral("frekvencia")), 5) << index;
    }

    // The full version: the writer's registry on its natural keys.
    ASSERT_TRUE(import(qaltin::testing::fixture(QStringLiteral("spectraexchange/written/index4.xml"))).ok);
    const QVariantMap net = rows(QStringLiteral("SELECT * FROM halozat WHERE halozatkod = '000042'")).value(0);
    EXPECT_EQ(net.value("okiratszam").toString(), "MW-12/2012");
    EXPECT_EQ(net.value("alszolgalat").toString(), "531");
    EXPECT_EQ(net.value("uzemidotol").toString(), "0229");
    EXPECT_EQ(net.value("dijszor_e").toInt(), 50);
    EXPECT_EQ(net.value("qorappid").toInt(), 42);
    EXPECT_EQ(value(QStringLiteral("SELECT nev FROM partner WHERE partnerid = ?"), {net.value("pid_tulaj")}).toString(), "Kovács & Fia Kft.");
    EXPECT_EQ(value(QStringLiteral("SELECT nev FROM partnerdolgozo WHERE dolgozoid = ?"), {net.value("pid_ugyintezo")}).toString(), "Nagy Éva");
    const QVariantMap a = rows(QStringLiteral("SELECT * FROM site WHERE allomasnev = 'Állomás A'")).value(0);
    EXPECT_EQ(a.value("allomaskod").toString(), "0001");
    // The file holds the position in geographic degrees, so it went through two conversions; 1 is
    // the allowance for what they lose.
    EXPECT_NEAR(a.value("eovx").toDouble(), 260000, 1);
    EXPECT_NEAR(a.value("eovy").toDouble(), 545000, 1);
    EXPECT_NEAR(a.value("heffatlag").toDouble(), 50, 0.01);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = ?"), {a.value("siteid")}).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM antenna WHERE nev = 'Parabola--0,6' AND tipus = 'VHLP--18'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM antennairkar")).toInt(), 5);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM berszurokar")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM frekvencia WHERE afr = 18000 AND vfr = 19010")).toInt(), 1);
    // Every broadcast frequency gets its broadcast row.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM frekvencia_bc")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT b.prg_nev FROM frekvencia_bc b JOIN frekvencia f ON f.frid = b.frid WHERE f.afr = 690")).toString(),
              "MUX-A");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM sitekapcsolat WHERE ellensiteid = 0 AND partnerkod = '000456'")).toInt(), 1);

    // Written again and read into an empty registry, it gives the same rows.
    export_request out;
    // The registry just made is written out and read into data2. A field that the writer leaves
    // out, or that the reader passes over, is then missing from the second registry and shows in
    // the comparison.
    out.xmlfile = root + QStringLiteral("again.xml");
    out.tmpdir = root + QStringLiteral("tmp");
    const export_run written = ctrl_export_xmlfile(session.db(), out);
    ASSERT_TRUE(written.ok);
    import_request back = request(root + QStringLiteral("again.xml"));
    back.qevurhdir = root + QStringLiteral("data2");
    ASSERT_TRUE(QDir().mkpath(back.qevurhdir));
    ASSERT_TRUE(ctrl_import_xmlfile(back).ok);
    // Nothing of the program's own file is cut on the way back.
    EXPECT_FALSE(log_text().contains(QStringLiteral("levágva"))) << log_text().toStdString();
    auto second = db::database::open(db::container_path(back.qevurhdir, QStringLiteral("qorqev")), db::database::mode::existing);
    ASSERT_TRUE(second.ok());
    for (const QString& table : {QStringLiteral("halozat"), QStringLiteral("partner"), QStringLiteral("partnerdolgozo"),
                                QStringLiteral("site"), QStringLiteral("siteheff"), QStringLiteral("cella"), QStringLiteral("frekvencia"),
                                QStringLiteral("frekvencia_bc"), QStringLiteral("antenna"), QStringLiteral("antennairkar"),
                                QStringLiteral("berendezes"), QStringLiteral("berszurokar"), QStringLiteral("sitekapcsolat"),
                                QStringLiteral("jarmu")})
        // Positions go through geographic degrees and back: the centimetres may move.
        EXPECT_EQ(natural_rows(session.db(), table, {QStringLiteral("eovx"), QStringLiteral("eovy")}),
                  natural_rows(*second, table, {QStringLiteral("eovx"), QStringLiteral("eovy")}))
            << table.toStdString();

    // The shorter versions: the same rows but for what each version does not write (the
    // first without a contact person, the category, the order number, a party's personal
    // and notice data and the second programme name; the second without the category and
    // the first three without the group tax number and the electronic addresses).
    const QStringList later = {QStringLiteral("adoszam_cs"), QStringLiteral("ebizkezcim"), QStringLiteral("eszamlacim")};
    // One entry for each version, at index - 1: a table and the fields its files lack, which are
    // left out on both sides. A table without an entry gives an empty list, so it is compared on
    // all its fields but keys and position. When a version starts to carry a field, take it off
    // here, or its loss stays unseen.
    const QHash<QString, QStringList> unwritten[] = {
        {{QStringLiteral("halozat"), {QStringLiteral("okirattipus"), QStringLiteral("rendelesszam")}},
         {QStringLiteral("partner"), later + QStringList{QStringLiteral("er_tel_utca"), QStringLiteral("er_tel_varos"), QStringLiteral("euadoszam"),
                                                         QStringLiteral("kategoria"), QStringLiteral("keresztnev"), QStringLiteral("reszletfizkedv"),
                                                         QStringLiteral("sz_tel_ir"), QStringLiteral("sz_tel_varos"), QStringLiteral("szul_date"),
                                                         QStringLiteral("titulus")}},
         {QStringLiteral("frekvencia_bc"), {QStringLiteral("prg_nev2")}}},
        {{QStringLiteral("halozat"), {QStringLiteral("okirattipus")}}, {QStringLiteral("partner"), later}},
        {{QStringLiteral("partner"), later}}};
    for (int index = 1; index <= 3; ++index) {
        export_request shorter = out;
        shorter.settings.wi_xmlverzio = index;
        shorter.xmlfile = root + QStringLiteral("short%1.xml").arg(index);
        ASSERT_TRUE(ctrl_export_xmlfile(session.db(), shorter).ok) << index;
        import_request in = request(shorter.xmlfile);
        in.qevurhdir = root + QStringLiteral("short%1").arg(index);
        ASSERT_TRUE(QDir().mkpath(in.qevurhdir));
        ASSERT_TRUE(ctrl_import_xmlfile(in).ok) << index;
        auto made = db::database::open(db::container_path(in.qevurhdir, QStringLiteral("qorqev")), db::database::mode::existing);
        ASSERT_TRUE(made.ok());
        QStringList tables = {QStringLiteral("halozat"), QStringLiteral("partner"), QStringLiteral("site"), QStringLiteral("siteheff"),
                              QStringLiteral("cella"), QStringLiteral("frekvencia"), QStringLiteral("frekvencia_bc"), QStringLiteral("antenna"),
                              QStringLiteral("antennairkar"), QStringLiteral("berendezes"), QStringLiteral("berszurokar"),
                              QStringLiteral("sitekapcsolat")};
        // The first version writes no contact person, so its registry has nothing to compare in
        // this table.
        if (index > 1)
            tables.append(QStringLiteral("partnerdolgozo"));
        for (const QString& table : tables) {
            const QStringList left_out = unwritten[index - 1].value(table) + QStringList{QStringLiteral("eovx"), QStringLiteral("eovy")};
            const QStringList a = natural_rows(session.db(), table, left_out);
            const QStringList b = natural_rows(*made, table, left_out);
            // The pairs of fields that differ are gathered row by row, up to the end of the
            // shorter list. Since the rows are sorted as text, one missing row shifts those after
            // it; the two row counts in the message tell such a case from changed values.
            if (a == b)
                continue;
            QStringList differ;
            for (int i = 0; i < qMin(a.size(), b.size()); ++i) {
                const QStringList x = a[i].split(u'|'), y = b[i].split(u'|');
                for (int j = 0; j < qMin(x.size(), y.size()); ++j)
                    if (x[j] != y[j])
                        differ.append(x[j] + QStringLiteral(" / ") + y[j]);
            }
            ADD_FAILURE() << "index " << index << " " << table.toStdString() << " rows " << a.size() << "/" << b.size() << ": "
                          << differ.join(QStringLiteral("; ")).toStdString();
        }
    }
}

// The numbers the file carries with more decimals than the older registry kept: each with all
// its decimals is written with every digit and read back into an empty registry as it was.
TEST_F(XmlImport, TheWidestNumbersGoOutAndComeBackWithEveryDecimal)
{
    ASSERT_TRUE(import(qaltin::testing::fixture(QStringLiteral("spectraexchange/written/index4.xml"))).ok);
    // Each case is a field, the value put into its rows, the leaf expected in the file, and
    // whether the import reads that leaf into the field again. Where the writer converts, the leaf
    // shows the result: -998.99 dBW + 30 = -968.99 dBm, and 99999.999 + 199.999 = 100199.998 for
    // the effective height.
    const struct {
        const char* table;
        const char* field;
        double value;
        const char* leaf;  // as written
        bool read_back;    // the import reads the leaf into the field
    } cases[] = {
        // The C/I also becomes the receiver's protection ratio (N 4.1): a ratio of 100 dB or
        // more does not fit there and refuses its file.
        {"site", "ci_hosszu", 12.34567, "<ERX_C_I>12.34567</ERX_C_I>", true},
        {"site", "ci_rovid", 0.00001, "<ERX_C_I_SHORT>0.00001</ERX_C_I_SHORT>", true},
        {"site", "tv_power_ratio1", 999.99999, "<EQ_TV_POWER_RATIO>999.99999</EQ_TV_POWER_RATIO>", true},
        {"site", "tv_power_ratio2", 123.45678, "<EQ_TV_POWER_RATIO2>123.45678</EQ_TV_POWER_RATIO2>", true},
        {"antenna", "nysz_hor", 999.99, "<EAN_H_BEAMWDTH>999.99</EAN_H_BEAMWDTH>", true},
        {"antenna", "nysz_ver", 0.01, "<EAN_V_BEAMWDTH>0.01</EAN_V_BEAMWDTH>", true},
        // Receive levels go out in dBm, 30 above the registry's dBW.
        {"site", "reclev_atlag", -998.99, "<ERX_MIN_LEVEL>-968.99</ERX_MIN_LEVEL>", true},
        {"site", "reclev_min", -0.01, "<ERX_MPL>29.99</ERX_MPL>", true},
        // Every cell's antenna height, the transmitters' and the receivers'.
        {"cella", "hant", 199.999, "<EAC_AN_H>199.999</EAC_AN_H>", true},
        // The mean effective height goes out added to the antenna height; the import takes the
        // mean of the heights of the directions again.
        {"site", "heffatlag", 99999.999, "<EAC_AN_H_EFF>100199.998</EAC_AN_H_EFF>", false},
    };
    for (const auto& c : cases) {
        // The condition holds for all rows, so whichever row the writer takes for a leaf carries
        // the value. A value that its field does not take ends the test here, before anything is
        // exported.
        const auto set = session.db().update(session.def(QString::fromLatin1(c.table)), {{QString::fromLatin1(c.field), c.value}},
                                             QStringLiteral("1 = 1"));
        ASSERT_TRUE(set.ok()) << c.field << ": " << set.error().toStdString();
    }

    export_request out;
    out.xmlfile = root + QStringLiteral("widest.xml");
    out.tmpdir = root + QStringLiteral("tmp");
    ASSERT_TRUE(ctrl_export_xmlfile(session.db(), out).ok);
    const QString written = QString::fromUtf8(qaltin::testing::read_file(out.xmlfile));
    import_request back = request(out.xmlfile);
    back.qevurhdir = root + QStringLiteral("widest");
    ASSERT_TRUE(QDir().mkpath(back.qevurhdir));
    const import_run read = ctrl_import_xmlfile(back);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.imported.size(), 1) << log_text().toStdString();
    auto again = db::database::open(db::container_path(back.qevurhdir, QStringLiteral("qorqev")), db::database::mode::existing);
    ASSERT_TRUE(again.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(written.contains(QLatin1String(c.leaf)));
        if (!c.read_back)
            continue;
        // Rows that carry no such leaf come back as 0; every other row holds the value whole.
        QStringList values;
        // DISTINCT over the rows other than 0 gives one line when they all hold the same number; a
        // second line would be a value changed on the way. Seventeen significant digits tell any
        // two doubles apart, so comparing the texts is exact.
        auto q = again->exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 <> 0").arg(QLatin1String(c.field), QLatin1String(c.table)));
        ASSERT_TRUE(q.ok());
        while (q->next())
            values.append(QString::number(q->value(0).toDouble(), 'g', 17));
        EXPECT_EQ(values, QStringList{QString::number(c.value, 'g', 17)});
    }
}

// A registry that another form holds open under the plain names is written only when it is
// the registry of the chosen directory.
TEST_F(XmlImport, AnOpenRegistryOfAnotherDirectoryIsNotWritten)
{
    const QString a = file(QStringLiteral("a.xml"), exchange_file(application("3", "A-1", "NA", station("1", QString()))));
    shell::radiokornyezet other = ctx.radioenv;
    other.qev_datadir = root + QStringLiteral("other/");
    ASSERT_TRUE(QDir().mkpath(other.qev_datadir));
    station::registry_session plain{QString()};
    ASSERT_TRUE(plain.open(other));
    // The session open on root/other makes the import refuse and name both directories, so the
    // person sees which one is open and which was chosen. Neither registry has gained a network.
    // Once the other is closed the same file goes in, which shows that nothing else stood in the
    // way.
    const import_run run = import(a);
    EXPECT_FALSE(run.ok);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(root + QStringLiteral("other"))));
    EXPECT_TRUE(rec.messages()[0].text.contains(QDir::toNativeSeparators(root + QStringLiteral("data"))));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat")).toInt(), 0);
    EXPECT_EQ(plain.db().row_count(QStringLiteral("halozat")), 0);
    plain.close();
    EXPECT_TRUE(import(a).ok);
}

// Every kind of row the mapping writes: a refused insert shows its message and leaves
// nothing of the file.
TEST_F(XmlImport, ARefusedRowOfAnyKindLeavesNothingOfTheFile)
{
    // The file is made to write into thirteen tables: three addresses for partner and contact, an
    // effective height, an antenna pattern, a coordinated frequency, two FX stations with link 1
    // for sitekapcsolat, and a ship. A table that got no row could not be refused, and its case
    // would prove nothing.
    const QString owner = el(QStringLiteral("ADDRESS"), {{"AD_SPPLUS_TYPE", "L"}, {"AD_COMPANY", "Tulaj Kft."}}, QString(),
                             QStringLiteral("AD_TYPE=\"L\""));
    const QString contact = el(QStringLiteral("ADDRESS"), {{"AD_SPPLUS_TYPE", "U"}, {"AD_NAME", "Kiss Anna"}}, QString(),
                               QStringLiteral("AD_TYPE=\"C\""));
    const QString submitter = el(QStringLiteral("ADDRESS"), {{"AD_SPPLUS_TYPE", "U"}, {"AD_COMPANY", "Beküldő Kft."}}, QString(),
                                 QStringLiteral("AD_TYPE=\"L\""));
    const QString patterns = el(QStringLiteral("ANTENNA_PATTERNS"), {},
                                el(QStringLiteral("ANTENNA_PATTERN"), {{"EAP_TYPE", "HH"}, {"EAP_ANGLE", "0"}, {"EAP_ATTENUATION", "0"}}));
    const QString st = station("1",
                               el(QStringLiteral("EFF_HEIGHTS"), {}, el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "0"}, {"EH_HEIGHT", "10"}})) +
                                   transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EAN_NAME", "Ant"}, {"EAN_TYPE", "T"}},
                                               patterns + frequency("450000000", {{"Link", "1"}},
                                                                    el(QStringLiteral("COORDINATED_FREQUENCY"), {{"COF_COUNTRY", "AUT"}}))),
                               {{"TCSC_S_CAT", "FX"}}) +
                       station("2", transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("460000000", {{"Link", "1"}})), {{"TCSC_S_CAT", "FX"}});
    const QString ship = el(QStringLiteral("SHIP"), {{"SH_NAME", "Hajó"}});
    const QString path = file(QStringLiteral("all.xml"), exchange_file(application("3", "M-1", "NM", owner + submitter + contact + st + ship)));
    // Table and first line of the message. Details share the message of the row they belong to: a
    // refused siteheff is told as a site, antennairkar as an antenna and frekkoord as a frequency.
    const std::pair<const char*, const char*> cases[] = {
        {"partner", "Sikertelen partner rekord mentés!"},         {"partnerdolgozo", "Sikertelen partner dolgozó rekord mentés!"},
        {"halozat", "Sikertelen hálózati rekord mentés!"},        {"site", "Sikertelen site mentés!"},
        {"siteheff", "Sikertelen site mentés!"},                  {"berendezes", "Sikertelen berendezés rekord mentés!"},
        {"antenna", "Sikertelen antenna rekord mentés!"},         {"antennairkar", "Sikertelen antenna rekord mentés!"},
        {"cella", "Sikertelen cella rekord mentés!"},             {"frekvencia", "Sikertelen frekvencia rekord mentés!"},
        {"frekkoord", "Sikertelen frekvencia rekord mentés!"},    {"sitekapcsolat", "Sikertelen állomás kapcsolat rekord mentés!"},
        {"jarmu", "Sikertelen jármű mentés!"}};
    for (const auto& [table, text] : cases) {
        // A vehicle's refusal has a second line of its own.
        const QString second = QLatin1String(table) == u"jarmu" ? msg_vehicle_not_saved_stop : msg_stop_import;
        SCOPED_TRACE(table);
        rec.clear();
        // Refuses the first insert into the table and so stops the mapping at another point in
        // each round. The counts must be 0 in all thirteen tables, those written before the
        // refusal included. The trigger has to be dropped at the end of the round, or the next one
        // of the same name could not be created.
        ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                          .arg(QLatin1String(table))));
        const import_run run = import(path);
        EXPECT_TRUE(run.imported.isEmpty());
        EXPECT_TRUE(saw_message(QString::fromUtf8(text) + QStringLiteral("\r\n") + second));
        for (const char* t : {"partner", "partnerdolgozo", "halozat", "site", "siteheff", "berendezes", "antenna", "antennairkar", "cella",
                              "frekvencia", "frekkoord", "sitekapcsolat", "jarmu"})
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt(), 0) << t;
        ASSERT_TRUE(session.db().exec(QStringLiteral("DROP TRIGGER refuse")));
    }
    rec.clear();
    // The same file without a trigger goes in without a box and leaves rows in all thirteen
    // tables, which proves that each round above had something to refuse.
    const import_run run = import(path);
    EXPECT_EQ(run.imported, QStringList{path});
    EXPECT_TRUE(rec.messages().isEmpty());
    for (const char* t : {"partner", "partnerdolgozo", "halozat", "site", "siteheff", "berendezes", "antenna", "antennairkar", "cella",
                          "frekvencia", "frekkoord", "sitekapcsolat", "jarmu"})
        EXPECT_GT(value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt(), 0) << t;
}

// The rows of stations, heights, cells and frequencies go into the registry while the next
// station is mapped: a row the engine refuses there is told with the message of its kind
// before the next network is begun, and the registry is left as it was.
TEST_F(XmlImport, ARowTheEngineRefusesWhileTheNextStationIsMappedIsToldAtItsNetwork)
{
    // Stations have two of everything: heights, transmit frequencies and cells, the transmitter's
    // and the receiver's. The second row of a kind is what breaks the unique indexes below.
    const auto heights = el(QStringLiteral("EFF_HEIGHTS"), {},
                            el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "0"}, {"EH_HEIGHT", "10"}}) +
                                el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "90"}, {"EH_HEIGHT", "20"}}));
    const auto st = [&](const QString& ident) {
        return station(ident, heights + transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("690000000") + frequency("698000000")) +
                                  receiver({{"EQP_EQUIP_NAME", "Vevő"}}, frequency("680000000")));
    };
    const QString path = file(QStringLiteral("two.xml"), exchange_file(application("1", "R-1", "NR1", st("1") + st("2")) +
                                                                      application("1", "R-2", "NR2", st("1"))));
    // The whole registry as a text: every table's rows in their order.
    const auto registry = [&] {
        // Read before and after a run and compared as one text. sqlite_master lists
        // sqlite_sequence too, so the key counters are part of it: an undone file must give back
        // the keys it took.
        QString all;
        for (const QVariantMap& t : rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
            for (const QVariantMap& r : rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t.value("name").toString())))
                for (auto it = r.cbegin(); it != r.cend(); ++it)
                    all += t.value("name").toString() + u'.' + it.key() + u'=' + it.value().toString() + u'\n';
        return all;
    };
    // A unique tag that the file's second row of the table breaks, and the network of that row.
    struct refusal {
        const char* table;
        const char* columns;
        const char* what;
        int network;
    };
    // A unique index on a column that groups rows lets the first row in and refuses the second:
    // halozatid allows one station to a network, siteid one height or one cell to a station,
    // cellaid one frequency to a cell. The index on szolgalat is broken by the second network,
    // both being of service 1, hence the 2.
    const refusal cases[] = {
        {"halozat", "szolgalat", "Sikertelen hálózati rekord mentés!", 2},
        {"site", "halozatid", "Sikertelen site mentés!", 1},
        {"siteheff", "siteid", "Sikertelen site mentés!", 1},
        {"cella", "siteid", "Sikertelen cella rekord mentés!", 1},
        {"frekvencia", "cellaid", "Sikertelen frekvencia rekord mentés!", 1},
        {"frekvencia_bc", "ref_freq", "Sikertelen frekvencia rekord mentés!", 1},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE UNIQUE INDEX refuse ON %1 (%2)").arg(QLatin1String(c.table), QLatin1String(c.columns))));
        const QString before = registry();
        rec.clear();
        const import_run run = import(path);
        EXPECT_TRUE(run.imported.isEmpty());
        EXPECT_TRUE(saw_message(QString::fromUtf8(c.what) + QStringLiteral("\r\n") + msg_stop_import));
        EXPECT_EQ(registry(), before);
        // The refusal stands in the log after its network's line and before the next one's.
        const QString log = log_text();
        // The refusal has to come after the line of the network it belongs to, and the line of the
        // next network must be missing. If it were noticed only when the next network had begun,
        // that line would be there.
        const qsizetype told = log.indexOf(QStringLiteral("- ") + QString::fromUtf8(c.what) + QStringLiteral(" A(z) ") + QLatin1String(c.table));
        ASSERT_GE(told, 0) << log.toStdString();
        EXPECT_GT(told, log.indexOf(QStringLiteral("Ap_Ref_Number:R-%1;").arg(c.network)));
        EXPECT_EQ(log.indexOf(QStringLiteral("Ap_Ref_Number:R-%1;").arg(c.network + 1)), -1);
        ASSERT_TRUE(session.db().exec(QStringLiteral("DROP INDEX refuse")));
    }
    // A later station's value that stops the mapping: the refused row given before it is told
    // in its place, as the mapping stopped there. (The registry holds a station already: the
    // new ones are written as the next ones are mapped.)
    ASSERT_EQ(import(file(QStringLiteral("one.xml"), exchange_file(application("3", "E-1", "NE", st("1"))))).imported.size(), 1);
    // Two things stop this file: the index made below refuses station 2, the second of its
    // network, and station 3 has a power ratio of 1000, which its field does not take. The earlier
    // row's refusal must be the one told, and the ratio must not be mentioned.
    const QString later = file(QStringLiteral("later.xml"),
                               exchange_file(application("1", "R-1", "NR1", st("1") + st("2") + station("3", transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EQ_TV_POWER_RATIO", "1000"}})))));
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE UNIQUE INDEX refuse ON site (halozatid)")));
    rec.clear();
    EXPECT_TRUE(import(later).imported.isEmpty());
    EXPECT_TRUE(saw_message(QStringLiteral("Sikertelen site mentés!\r\n") + msg_stop_import));
    EXPECT_FALSE(saw_message(QStringLiteral("EQ_TV_POWER_RATIO")));
    ASSERT_TRUE(session.db().exec(QStringLiteral("DROP INDEX refuse")));
    rec.clear();
    EXPECT_EQ(import(path).imported, QStringList{path});
    // One station from one.xml and three from the two networks. Broadcast rows come from those
    // three alone, for two transmit frequencies each, so 6; the network of one.xml is of service
    // 3.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia_bc")), 6);
}

// The mapping knows the stations and frequencies it gives a new network without reading them
// back, but only where the registry held none under the keys the run gives: rows of a
// network or a cell key not given yet (left by a program that removed their network or
// cell) are found as the registry's own, as ever.
TEST_F(XmlImport, RowsTheRegistryHeldUnderTheKeysTheRunGivesAreFoundAsBefore)
{
    // The file repeats itself twice: 450 MHz comes two times in one transmitter, and a second
    // STATION has the ident and name of the first. One station with two cells and the frequencies
    // 450 and 451 is what should come of it.
    const QString doubled = application("3", "D-1", "ND",
                                        station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("450000000") + frequency("450000000"))) +
                                            station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("451000000"))));
    const QString path = file(QStringLiteral("d.xml"), exchange_file(doubled));
    // Within the run: the second station of the same code and name is the first one, the same
    // transmit frequency of a cell is stored once.
    ASSERT_EQ(import(path).imported, QStringList{path});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), 2);

    // The keys the next run gives its network and its first cell already named by rows.
    const qint64 network = count(QStringLiteral("SELECT max(halozatid) FROM halozat")) + 1;
    // The next keys are foretold as the highest so far plus one, and rows are put under them
    // before the network and the cell exist. The check on max(halozatid) after the import confirms
    // the guess for the network.
    const qint64 cell = count(QStringLiteral("SELECT max(cellaid) FROM cella")) + 1;
    const qint64 left_frequency = insert(QStringLiteral("frekvencia"), {{"cellaid", cell}, {"afr", 450.0}, {"vfr", 0.0}});
    const qint64 orphan = insert(QStringLiteral("site"), {{"halozatid", network}, {"allomaskod", "0001"}, {"allomasnev", "Állomás 1"}});
    ASSERT_GT(orphan, 0);
    const qint64 sites = count(QStringLiteral("SELECT count(*) FROM site"));
    const qint64 frequencies = count(QStringLiteral("SELECT count(*) FROM frekvencia"));
    ASSERT_EQ(import(path).imported, QStringList{path});
    EXPECT_EQ(count(QStringLiteral("SELECT max(halozatid) FROM halozat")), network);
    // The station left under the network's key is the file's station 1: rewritten, no new one.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site")), sites);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE halozatid = ?"), {network}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM cella WHERE siteid = ?"), {orphan}), 2);
    // The frequency left under the first cell's key is its 450 MHz: taken, not stored again.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia")), frequencies + 1);
    // Of the file's two frequencies just 451 MHz is new. The row under the first cell still has
    // its old frid, so the 450 MHz was neither doubled nor replaced.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia WHERE cellaid = ?"), {cell}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT frid FROM frekvencia WHERE cellaid = ?"), {cell}), left_frequency);

    // A trigger that renames each new station: the second station, named as the first one now
    // is, is that station.
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER rename_site AFTER INSERT ON site BEGIN "
                                                 "UPDATE site SET allomasnev = 'Állomás 2' WHERE siteid = NEW.siteid; END")));
    // The trigger has renamed station 1 to Állomás 2 by the time the second one is looked for. An
    // import that went by the names it had sent would make two stations; it has to go by what the
    // table holds. The second STATION is built with el(), as station() would name it Állomás 1.
    const QString renamed = file(QStringLiteral("t.xml"), exchange_file(application("3", "T-1", "NT",
                                                                                    station("1", QString()) +
                                                                                        el(QStringLiteral("STATION"), {{"TCS_NAME", "Állomás 2"}, {"TCS_STATION_IDENT", "1"}}))));
    ASSERT_EQ(import(renamed).imported, QStringList{renamed});
    const qint64 last = count(QStringLiteral("SELECT max(halozatid) FROM halozat"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE halozatid = ?"), {last}), 1);
}

// ---- the registry's lock

// While a question or a message of the import is open, another program can write to the
// registry: no box waits on the person with the registry's write transaction open. The
// messages of a mapping come after its transaction, in their order and with their texts.
TEST_F(XmlImport, NoQuestionOrMessageHoldsTheRegistryLocked)
{
    const QString registry_file = db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev"));
    QList<std::pair<QString, int>> seen;  // each box's text, and what the other program's write answered meanwhile
    // The callback runs while a box is open and tries a write to the registry as another program
    // would, keeping SQLite's answer beside the text. SQLITE_OK means that the import was not
    // holding the write lock at that moment.
    rec.while_shown([&](const ui::message_request& m) { seen.append({m.text, qaltin::testing::another_program_writes(registry_file)}); });

    const QString twice = file(QStringLiteral("twice.xml"), exchange_file(application("3", "A-1", "NA", station("1", QString()), {{"AP_NAME", "77"}})));
    ASSERT_TRUE(import(twice).ok);
    ASSERT_TRUE(seen.isEmpty());
    // The AP_NAME of the file before brings the warning about an earlier import, and the cell's
    // name brings the trigger's refusal. With two boxes from one file it can be seen whether their
    // order is kept when they are put off until the transaction has ended.
    const QString refused = file(QStringLiteral("refused.xml"),
                                 exchange_file(application("3", "B-1", "NB", station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EQ_EQUIP_NAME", "ROSSZ"}})),
                                                           {{"AP_NAME", "77"}})));
    ASSERT_TRUE(session.db().exec(QStringLiteral("CREATE TRIGGER refuse_cell BEFORE INSERT ON cella WHEN NEW.cellanev = 'ROSSZ' "
                                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const QString comma = file(QStringLiteral("comma.xml"),
                               exchange_file(application("3", "C-1", "NC", station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"ETX_POW", "100,0"}})))));
    struct {
        QString path;
        QStringList texts;  // the boxes, in their order
        bool imported;
    } cases[] = {
        {twice, {QStringLiteral("Már korábban beolvasásra került")}, true},
        {refused, {QStringLiteral("Már korábban beolvasásra került"), QStringLiteral("Sikertelen cella rekord mentés!\r\nMost inkább kilépek")}, false},
        {comma, {QStringLiteral("tizedes vesszőt találtam")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        seen.clear();
        rec.answer_next(ui::id_no);  // the decimal mark's question: the option stays
        const import_run run = import(c.path);
        EXPECT_TRUE(run.ok);
        EXPECT_EQ(run.imported.contains(c.path), c.imported);
        ASSERT_EQ(seen.size(), c.texts.size());
        for (qsizetype i = 0; i < seen.size(); ++i) {
            EXPECT_TRUE(seen[i].first.contains(c.texts[i])) << seen[i].first.toStdString();
            EXPECT_EQ(seen[i].second, SQLITE_OK) << "the registry was locked while this was shown: " << seen[i].first.toStdString();
        }
    }
    // The callback holds references to seen and registry_file, which end with the test body, so it
    // is taken off here and a box shown later cannot call it.
    rec.while_shown(nullptr);
}

// A registry table that cannot be read while a file is mapped: the mapping stops with the
// table named and writes nothing more, and the file's transaction leaves nothing behind.
TEST_F(XmlImport, AnUnreadableRegistryTableStopsTheMapping)
{
    const QString owner = el(QStringLiteral("ADDRESS"), {{"AD_SPPLUS_TYPE", "L"}, {"AD_COMPANY", "Tulaj Kft."}}, QString(),
                             QStringLiteral("AD_TYPE=\"L\""));
    const QString path = file(QStringLiteral("a.xml"),
                              exchange_file(application("3", "A-1", "NA",
                                                        owner + station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EAN_NAME", "Ant"}, {"EAN_TYPE", "T"}},
                                                                                         frequency("450000000"))),
                                                        {{"AP_NAME", "77"}})));
    const QString tmp = root + QStringLiteral("tmp");
    for (const char* table : {"partner", "halozat", "site", "berendezes", "antenna", "frekvencia"}) {
        SCOPED_TRACE(table);
        rec.clear();
        log_recorder log;
        // The two halves of an import are called one by one: the file is first read into the
        // exchange database in tmp, then the mapping runs over it. That leaves room between them
        // to take a registry table away.
        ASSERT_TRUE(xml_to_xmldbc(path, tmp, log));
        auto exchange = db::database::open(exchange_db_path(tmp), db::database::mode::existing);
        ASSERT_TRUE(exchange.ok()) << exchange.error().toStdString();
        // Renaming makes a read of the table fail while its definition and rows are kept, so the
        // reverse rename puts it back. Both renames stand outside the transaction, which the
        // rollback undoes.
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_masik").arg(QLatin1String(table))));
        aimpant_table aimpant;
        import_mapping mapping(session, *exchange, log, aimpant);
        // The test plays the control's part: it opens the transaction and rolls it back when the
        // mapping returns false. The mapping itself has to stop at the first failure, as a second
        // box would mean that it went on.
        ASSERT_TRUE(session.db().begin());
        EXPECT_FALSE(mapping.xmldbc_to_mydbc());
        ASSERT_TRUE(session.db().rollback());
        ASSERT_TRUE(session.db().exec(QStringLiteral("ALTER TABLE %1_masik RENAME TO %1").arg(QLatin1String(table))));
        const QString unread = QStringLiteral("A(z) %1 tábla nem olvasható: ").arg(QLatin1String(table));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages()[0].text.startsWith(unread)) << rec.messages()[0].text.toStdString();
        EXPECT_TRUE(rec.messages()[0].text.endsWith(QStringLiteral("\r\n") + msg_stop_import));
        EXPECT_TRUE(log.text.contains(QStringLiteral("- ") + unread)) << log.text.toStdString();
        for (const char* t : {"partner", "halozat", "site", "cella", "berendezes", "antenna", "frekvencia"})
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt(), 0) << t;
    }
    // The same file with every table in its place.
    rec.clear();
    EXPECT_EQ(import(path).imported, QStringList{path});
    EXPECT_TRUE(rec.messages().isEmpty());
}

// The authority's own files may carry longer texts than the registry's fields: such a text is
// stored cut to its field and the log keeps the whole value with the file, the record and
// the field; the rest of the file is stored. A number that does not fit still fails its file.
TEST_F(XmlImport, TextsLongerThanTheirFieldAreStoredCutAndLoggedWhole)
{
    const QString call = QStringLiteral("HA5ABCDEFGHIJKLMNOPQRSTUV");  // 25 characters, the field holds 20
    // 300 characters, of which the first 290 take two bytes each in UTF-8 and the last ten differ
    // from one another. A limit counted in bytes or a lost end would show in the comparison.
    const QString remark = QString(290, u'ő') + QStringLiteral("0123456789");
    const QString stations = station(QStringLiteral("1"), QString(), {{"TCS_CALL", call}, {"TCS_COMMENT", remark}}) +
                             station(QStringLiteral("2"), QString(), {{"TCS_CALL", "HA5X"}});
    const QString path = file(QStringLiteral("long.xml"), exchange_file(application("3", "OK-L", "NETL", stations)));
    const import_run run = import(path);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.imported, QStringList{path});
    const QList<QVariantMap> sites = rows(QStringLiteral("SELECT allomaskod, hivonev, allmegj FROM site ORDER BY allomaskod"));
    ASSERT_EQ(sites.size(), 2);
    // The call sign is cut to the first 20 of its 25 characters and the memo is not cut at all, so
    // one line about cutting stands in the log. The short call sign of the second station must
    // come through unchanged.
    EXPECT_EQ(sites[0].value("hivonev").toString(), call.left(20));
    EXPECT_EQ(sites[0].value("allmegj").toString(), remark);  // a memo holds it whole
    EXPECT_EQ(sites[1].value("hivonev").toString(), "HA5X");
    const QString log = log_text();
    EXPECT_EQ(log.count(QStringLiteral("levágva került tárolásra")), 1) << log.toStdString();
    // Built from the program's own text with the arguments in its order: table and field, the
    // width of 20, then file, record and whole value. The record is named by network code,
    // reference and padded station code, by which it can be found in the file and in the registry.
    EXPECT_TRUE(log.contains(msg_text_cut.arg(QStringLiteral("site"), QStringLiteral("hivonev"))
                                 .arg(20)
                                 .arg(QDir::toNativeSeparators(path), QStringLiteral("hálózat: NETL / OK-L, állomás: 0001"), call)))
        << log.toStdString();
    EXPECT_FALSE(saw_message(QStringLiteral("Sikertelen site mentés!")));

    // A station code of five digits names no station of four: the file fails whole, as a
    // number too wide does.
    const QString long_code = file(QStringLiteral("code.xml"),
                                   exchange_file(application("3", "OK-C", "NETC", station(QStringLiteral("12345"), QString()))));
    rec.clear();
    EXPECT_TRUE(import(long_code).imported.isEmpty());
    EXPECT_TRUE(saw_message(QStringLiteral("Sikertelen site mentés!")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam = 'OK-C'")).toInt(), 0);

    // A height of six digits does not fit the station's field of four: the file fails whole,
    // the element named (the refusals' table below holds its line).
    const QString wide = file(QStringLiteral("wide.xml"),
                              exchange_file(application("3", "OK-W", "NETW", station(QStringLiteral("1"), QString(), {{"SID_H_NN", "123456"}}))));
    const import_run failed = import(wide);
    EXPECT_TRUE(failed.imported.isEmpty());
    EXPECT_TRUE(saw_message(QStringLiteral("a(z) SID_H_NN elem értéke („123456”) nem fér el a nyilvántartás site.tfmag mezőjében")));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam = 'OK-W'")).toInt(), 0);
}

// ---- hostile and broken files: refused with their reason, the registry as it was

namespace {

// The registry's content: each table's rows and a hash of the file's bytes.
QString registry_state(const db::database& db, const QString& file)
{
    // The counts tell in a failure which table has grown; the hash covers what they miss, such as
    // a changed value in a row that was there before.
    QStringList counts;
    for (const QString& t : db.tables())
        counts << t + u'=' + QString::number(db.row_count(t));
    return counts.join(u',') + u'|' + QString::number(qHash(qaltin::testing::read_file(file)));
}

}  // namespace

TEST_F(XmlImport, HostileFilesAreRefusedWithTheirReasonAndLeaveTheRegistryAsItWas)
{
    const QString registry_file = db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev"));
    // A case is a file and a part of the message that refuses it. Where at is set, the message is
    // checked with its path and line as well; for the others the line is not checked.
    struct hostile {
        const char* name;
        QString text;
        QString message;
        const char* at = nullptr;  // the refusal names the file and the line where the text has this
    };
    const QString doctype = QStringLiteral("dokumentumtípus-deklarációt (DOCTYPE) tartalmaz");
    const QString ok_app = application("3", "H-1", "NH", station("1", QString()));
    // The two DOCTYPE files are complete apart from that declaration. too_deep opens 80 CS
    // elements and closes none, so the depth has to be noticed before the missing end tags.
    // Numbers are refused for three reasons: not a number; too large for a 64-bit integer, whose
    // largest is about 9.22e18, so 9.3e18 is just over; and too wide for the digits of the field,
    // such as 123456 for four.
    const hostile files[] = {
        {"external_dtd", QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE SPECTRAEXCHANGE SYSTEM \"kulso.dtd\">\n")
                             + exchange_file(ok_app).section(u'\n', 1), doctype},
        {"internal_entity", QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE SPECTRAEXCHANGE [<!ENTITY e \"x\">]>\n")
                                + exchange_file(ok_app).section(u'\n', 1), doctype},
        {"too_deep", exchange_file(QStringLiteral("<APPLICATION>") + QStringLiteral("<CS>").repeated(80)), "64 szintnél mélyebben"},
        {"letters_in_a_frequency",
         exchange_file(application("3", "H-2", "NH", station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("abc"))))),
         "a(z) EFL_FREQ elem értéke („abc”) nem szám"},
        {"huge_frequency",
         exchange_file(application("3", "H-3", "NH", station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("1e300"))))),
         "a(z) EFL_FREQ elem értéke („1e300”) nagyobb, mint amit a nyilvántartás számmezője tárol"},
        {"huge_network_code", exchange_file(application("3", "H-4", "NH", station("1", QString()), {{"AP_NAME", "1e300"}})),
         "A(z) AP_NAME elem értéke („1e300”) nem fér el a nyilvántartás qorappid mezőjében"},
        // Just beyond the largest integer (a code of 25 digits is cut to its field's width as read).
        {"frequency_beyond_integers",
         exchange_file(application("3", "H-5", "NH", station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("9.3e18"))))),
         "a(z) EFL_FREQ elem értéke („9.3e18”) nagyobb, mint amit a nyilvántartás számmezője tárol"},
        {"not_a_number_at_all",
         exchange_file(application("3", "H-7", "NH", station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}}, frequency("NaN"))))),
         "a(z) EFL_FREQ elem értéke („NaN”) nem szám"},
        {"huge_feeder",
         exchange_file(application("3", "H-6", "NH", station("1", transmitter({{"EQP_EQUIP_NAME", "Adó"}, {"EAC_FEEDER_LEN", "1e300"}})))),
         "a(z) EAC_FEEDER_LEN elem értéke („1e300”) nagyobb, mint amit a nyilvántartás számmezője tárol"},
        // The integer leaves of a station and of its effective heights, judged as written.
        {"huge_ground_height", exchange_file(application("3", "H-8", "NH", station("1", QString(), {{"SID_H_NN", "1e300"}}))),
         "a(z) SID_H_NN elem értéke („1e300”) nagyobb, mint amit a nyilvántartás számmezője tárol"},
        {"negative_huge_ground_height", exchange_file(application("3", "H-9", "NH", station("1", QString(), {{"SID_H_NN", "-1e300"}}))),
         "a(z) SID_H_NN elem értéke („-1e300”) nagyobb, mint amit a nyilvántartás számmezője tárol"},
        {"direction_beyond_integers",
         exchange_file(application("3", "H-10", "NH",
                                   station("1", el(QStringLiteral("EFF_HEIGHTS"), {},
                                                   el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "99999999999999999999"}, {"EH_HEIGHT", "40"}}))))),
         "a(z) EH_ANGLE elem értéke („99999999999999999999”) nagyobb, mint amit a nyilvántartás számmezője tárol"},
        {"direction_not_a_number",
         exchange_file(application("3", "H-11", "NH",
                                   station("1", el(QStringLiteral("EFF_HEIGHTS"), {},
                                                   el(QStringLiteral("EFF_HEIGHT"), {{"EH_ANGLE", "NaN"}, {"EH_HEIGHT", "40"}}))))),
         "a(z) EH_ANGLE elem értéke („NaN”) nem szám"},
        // Numbers the reader takes that are too wide for the registry field they go into,
        // as written and after the mapping's change of unit.
        {"wide_ground_height", exchange_file(application("3", "H-12", "NH", station("1", QString(), {{"SID_H_NN", "123456"}}))),
         "a(z) SID_H_NN elem értéke („123456”) nem fér el a nyilvántartás site.tfmag mezőjében (4 jegy, 0 tizedes)", "<SID_H_NN>"},
        {"wide_ground_height_of_a_second_station",
         exchange_file(application("3", "H-15", "NH",
                                   station("1", QString(), {{"SID_H_NN", "120"}}) + station("2", QString(), {{"SID_H_NN", "99999"}}))),
         "a(z) SID_H_NN elem értéke („99999”) nem fér el a nyilvántartás site.tfmag mezőjében (4 jegy, 0 tizedes)",
         "<SID_H_NN>99999"},
        {"wide_service_radius", exchange_file(application("3", "H-13", "NH", station("1", QString(), {{"TCS_AREA_RADIUS", "12345678"}}))),
         "a(z) TCS_AREA_RADIUS elem értéke („12345678”) nem fér el a nyilvántartás site.szolgsug mezőjében (5 jegy, 1 tizedes)",
         "<TCS_AREA_RADIUS>"},
        {"wide_set_count_with_decimals", exchange_file(application("3", "H-14", "NH", station("1", QString(), {{"TCS_SET_NUM", " 12345.0 "}}))),
         "a(z) TCS_SET_NUM elem értéke („12345.0”) nem fér el a nyilvántartás site.darabszam mezőjében (4 jegy, 0 tizedes)",
         "<TCS_SET_NUM>"},
        {"wrong_namespace", QString(exchange_file(ok_app)).replace(QStringLiteral("/Schema/SPECTRAexchange"), QStringLiteral("/mas")),
         "nem a SPECTRAexchange névtere"},
        {"unknown_version", exchange_file(ok_app, QStringLiteral("99999999999999999999.x.-1")), "ismeretlen"},
    };
    for (const hostile& h : files) {
        SCOPED_TRACE(h.name);
        const QString before = registry_state(session.db(), registry_file);
        rec.clear();
        const QString path = file(QStringLiteral("%1.xml").arg(QLatin1String(h.name)), h.text);
        const import_run run = import(path);
        EXPECT_TRUE(run.imported.isEmpty());
        EXPECT_TRUE(saw_message(h.message)) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
        EXPECT_TRUE(log_text().contains(h.message)) << log_text().toStdString();
        if (h.at) {
            const qsizetype at = h.text.indexOf(QLatin1String(h.at));
            ASSERT_GE(at, 0);
            const QString place = QStringLiteral("XML fájl: %1\r\nAz XML fájl hibás a(z) %2. sor 1. oszlopában: ")
                                      .arg(QDir::toNativeSeparators(path))
                                      .arg(h.text.left(at).count(u'\n') + 1);
            EXPECT_TRUE(saw_message(place + h.message)) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
        }
        EXPECT_EQ(registry_state(session.db(), registry_file), before);
    }
}

// Another program reading the registry while a file is imported: the import's writes wait for
// the read to end, as long as the engine's retries run. A read that outlasts them leaves the
// file not taken, said in Hungarian with the file's name and the cause, in the box and the
// log, and nothing of it in the registry; a read that ends meanwhile lets the file in whole,
// and the run says it was taken.
TEST_F(XmlImport, AFileUnderAnotherProgramsReadWaitsForItAndFailsOnlyWhenItOutlastsTheRetries)
{
    const QString registry_file = db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev"));
    struct reading {
        const char* name;
        bool ends_while_waited_for;
    };
    // One reading is held until the import has returned, the other lets go when the import is seen
    // waiting. The references differ by the counter, R-1 and R-2, so the network looked for in the
    // second case cannot come from the first.
    const reading cases[] = {{"held_throughout", false}, {"ended_while_waited_for", true}};
    int n = 0;
    for (const reading& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        const QString ref = QStringLiteral("R-%1").arg(++n);
        const QString path = file(QStringLiteral("olvasott_%1.xml").arg(n),
                                  exchange_file(application("3", ref, QStringLiteral("RL%1").arg(n), station("1", QString()))));
        const QString before = registry_state(session.db(), registry_file);
        import_run run;
        {
            // The block bounds the reader's life, so its hold on the registry has ended before the
            // checks below read it. In the second case saw_a_writer() must be true, which shows
            // that the import really met the reading and did not slip in before it.
            qaltin::testing::another_program_reads reader(registry_file);
            ASSERT_EQ(reader.state(), SQLITE_OK);
            if (c.ends_while_waited_for)
                reader.let_go_when_a_writer_waits();
            run = import(path);
            EXPECT_EQ(reader.saw_a_writer(), c.ends_while_waited_for);
        }
        const QString failed = QStringLiteral("A(z) %1 állomány adatai nem kerültek az adatbázisba:").arg(QDir::toNativeSeparators(path));
        const QString cause = QStringLiteral("Az adatbázist egy másik program használja (zárolja)");
        EXPECT_TRUE(run.ok);
        if (c.ends_while_waited_for) {
            EXPECT_EQ(run.imported, QStringList{path});
            EXPECT_FALSE(saw_message(failed));
            EXPECT_FALSE(log_text().contains(QStringLiteral("- Az állomány adatai nem kerültek az adatbázisba: ") + path));
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam = ?"), {ref}).toInt(), 1);
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM site s JOIN halozat h ON h.halozatid = s.halozatid "
                                           "WHERE h.okiratszam = ?"),
                            {ref})
                          .toInt(),
                      1);
        } else {
            // The box names the file and the cause, and so does the log. The search for "sikeres"
            // further down is not met by messages with "Sikertelen", as the two words part after
            // "siker".
            EXPECT_TRUE(run.imported.isEmpty());
            EXPECT_TRUE(saw_message(failed));
            EXPECT_TRUE(saw_message(cause));
            EXPECT_TRUE(log_text().contains(cause)) << log_text().toStdString();
            EXPECT_TRUE(log_text().contains(QStringLiteral("- Az állomány adatai nem kerültek az adatbázisba: ") + path));
            EXPECT_EQ(registry_state(session.db(), registry_file), before);
            // Nothing the run says claims the file was taken.
            for (const auto& m : rec.messages())
                EXPECT_FALSE(m.text.contains(QStringLiteral("sikeres"), Qt::CaseInsensitive)) << m.text.toStdString();
        }
    }
}

// Another program's write lock on the registry: the file's transaction cannot begin, and the
// file is not taken, said in Hungarian with the file's name, in the box and the log.
TEST_F(XmlImport, AFileUnderAnotherProgramsWriteLockFailsWithItsMessage)
{
    const QString registry_file = db::container_path(root + QStringLiteral("data"), QStringLiteral("qorqev"));
    sqlite3* other = nullptr;
    // A plain SQLite connection beside the import's plays the other program. BEGIN IMMEDIATE takes
    // the write lock at once, without writing anything, so the import finds the registry locked
    // before it has stored a row.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(registry_file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString path = file(QStringLiteral("zarolt.xml"), exchange_file(application("3", "L-1", "NL", station("1", QString()))));
    const import_run run = import(path);
    // The lock is given back and the connection closed before the checks, one of which reads the
    // registry, so none of them depends on it.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(run.imported.isEmpty());
    const QString said = QStringLiteral("A(z) %1 állomány adatai nem kerültek az adatbázisba:").arg(QDir::toNativeSeparators(path));
    EXPECT_TRUE(saw_message(said));
    EXPECT_TRUE(saw_message(QStringLiteral("Az adatbázist egy másik program használja (zárolja)")));
    EXPECT_TRUE(log_text().contains(QStringLiteral("Az adatbázist egy másik program használja (zárolja)"))) << log_text().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam = 'NL'")).toInt(), 0);
}
