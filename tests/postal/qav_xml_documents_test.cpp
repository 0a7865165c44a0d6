// The two postal XML documents written whole: the hand-written schemas on their own (small
// valid files pass, files with one fault each are refused), a provider with every kind of
// network element in all three categories and a full price list against their golden files
// and their schemas, the exact log lines of the sections, and the runs that must stop.

#include "qav_xml_fixture.h"

#include "postal/exchange/qav_xml_export.h"
#include "postal/exchange/qav_xml_network.h"

#include "common/qstring_print.h"
#include "common/test_support.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;

namespace {

using qaltin::testing::documents;
using qaltin::testing::full_network;
using qaltin::testing::full_prices;

// These names serve both as resource names and as the file names of the copies handed to xmllint.
const QString network_schema = QStringLiteral("qav_halozati.xsd");
const QString price_schema = QStringLiteral("qav_arinformacio.xsd");

// The fixtures directory is a string literal set by the build, joined to the rest of the path at
// compile time.
QString fixture(const char* name)
{
    return QStringLiteral(QALTIN_FIXTURES_DIR "/postal_xml/") + QString::fromLatin1(name);
}

// The shipped schema copied out of the program's resources.
QString schema_copy(const qaltin::testing::temp_dir& dir, const QString& name)
{
    // xmllint is a separate process and cannot read Qt resources, so the schema has to become a
    // real file first. The checks here are not fatal because a function with a return value cannot
    // use the ASSERT forms.
    QFile f(QStringLiteral(":/refdata/quva_qav_xml/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString path = dir.file(name);
    EXPECT_TRUE(qaltin::testing::write_file(path, f.readAll()));
    return path;
}

// xmllint's verdict on a file against a shipped schema: 0 valid; what it said in `said`.
int validate(const QString& xml, const QString& schema, QByteArray* said = nullptr)
{
    // The directory holding the schema copy must outlive the xmllint run, so it belongs to this
    // function and goes when the verdict is returned.
    qaltin::testing::temp_dir dir;
    QByteArray out;
    const int rc = qaltin::testing::run_program(QStringLiteral("xmllint"),
                                                {QStringLiteral("--noout"), QStringLiteral("--schema"), schema_copy(dir, schema), xml}, &out);
    // The output may be left out by callers that expect a refusal and have no use for its text.
    if (said)
        *said = out;
    return rc;
}

// Lets a test skip, or drop its validation step, on a machine without the tool instead of failing
// there.
bool have_xmllint()
{
    return qaltin::testing::have_program(QStringLiteral("xmllint"));
}

// Compares a written file with its golden file. An empty golden is a failure of its own, since two
// unreadable files would otherwise compare as equal. The bytes are turned into text so that a
// mismatch prints readably.
void expect_golden(const QString& written, const char* golden)
{
    const QByteArray got = qaltin::testing::read_file(written);
    const QByteArray want = qaltin::testing::read_file(fixture(golden));
    EXPECT_FALSE(want.isEmpty()) << golden;
    EXPECT_EQ(QString::fromUtf8(got), QString::fromUtf8(want)) << golden;
}

// Validates a written document if xmllint is there, and otherwise says so and returns. The golden
// comparison does not depend on the tool, so a test calling both still checks something without
// it.
void expect_valid(const QString& written, const QString& schema)
{
    if (!have_xmllint()) {
        std::cout << "xmllint (libxml2-utils) is not installed: " << written.toStdString() << " is not validated\n";
        return;
    }
    QByteArray said;
    EXPECT_EQ(validate(written, schema, &said), 0) << said.toStdString();
}

}  // namespace

// Works on two documents written by hand, so a wrong schema shows up here without the exporter or
// a database being involved. The unchanged document has to pass before its faults are tried, which
// ties a later refusal to the one fragment that was changed.
TEST(qav_xml_documents, schemas_take_small_documents_and_refuse_single_faults)
{
    if (!have_xmllint())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    // The smallest network document that still touches the rules tried below: ordered leaves,
    // flags, a day with hours, a coordinate and groups that may be empty but not absent. The
    // closing time 24:00 is valid here, which makes the refusal of 24:30 a test of the limit
    // itself.
    const QString network = QStringLiteral(
        "<halozati><szolgaltato><id>7</id><nev>P</nev></szolgaltato>"
        "<halozati_nem_helyettesito>"
        "<ugyfelszolgalatok><ugyfelszolgalat><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev>"
        "<koordinata><EOV><x>1.5000</x><y>2.0000</y></EOV></koordinata>"
        "<akadalymentesitett>true</akadalymentesitett><futar>false</futar><expressz>false</expressz><ems>false</ems>"
        "<egyeb>false</egyeb><nyitva><hetfo><kezd>08:00</kezd><veg>24:00</veg></hetfo></nyitva></ugyfelszolgalat></ugyfelszolgalatok>"
        "<ellatott_teruletek><ellatott_ter_szolgaltatas><szolgaltatas_tipus>futarposta</szolgaltatas_tipus><orszagos>true</orszagos>"
        "</ellatott_ter_szolgaltatas></ellatott_teruletek>"
        "<kozremukodok/><csomag_automatak/><feldolgozo_pontok/>"
        "</halozati_nem_helyettesito></halozati>");
    // The same for prices: a weight band, a kilometre band with its price type, and an extra
    // service whose fee depends on the number of addresses. The last fault swaps that fee for a
    // fixed price of false.
    const QString price = QStringLiteral(
        "<arinformacio><szolgaltato><id>7</id></szolgaltato><termekek><termek><termeknev>Levél</termeknev>"
        "<egyetemes_szolg>levelkuldemeny_kezbesitese</egyetemes_szolg>"
        "<szolg_arak><szolg_ar><suly_gramm_tol>0</suly_gramm_tol><suly_gramm_ig>50</suly_gramm_ig>"
        "<km_arak><km_ar><km_tol>0</km_tol><km_ig>5</km_ig><km_ar>1.00000</km_ar><km_ar_tipus>ár/km</km_ar_tipus>"
        "<ertekhez_tartozo_afakulcs>27.00000</ertekhez_tartozo_afakulcs></km_ar></km_arak></szolg_ar></szolg_arak>"
        "<tobbletszolgok><tobbletszolg><tobbletszolg_korfuvar><cimszamossag_fuggo_dij><minimum_cimszam>3</minimum_cimszam>"
        "<cimenkenti_arkepzes>true</cimenkenti_arkepzes></cimszamossag_fuggo_dij></tobbletszolg_korfuvar>"
        "<tobbletszolg_alapdij>1.50000</tobbletszolg_alapdij><ertekhez_tartozo_afakulcs>27.00000</ertekhez_tartozo_afakulcs>"
        "</tobbletszolg></tobbletszolgok><becsult_atfutasiido>1</becsult_atfutasiido></termek></termekek>"
        "<zonak><zona><zonanev>Magyarország</zonanev></zona></zonak></arinformacio>");
    // One change to a valid document: the fragment to find and what takes its place. An empty
    // replacement removes the fragment, which is how the missing elements are made.
    struct fault {
        const char* what;
        QString from;
        QString to;
    };
    struct schema_case {
        QString schema;
        QString document;
        std::vector<fault> faults;
    };
    const std::vector<schema_case> cases = {
        {network_schema, network,
         {{"a leaf out of order", QStringLiteral("<irszam>6720</irszam><telepulesnev>Szeged</telepulesnev>"),
           QStringLiteral("<telepulesnev>Szeged</telepulesnev><irszam>6720</irszam>")},
          {"True for a flag", QStringLiteral("<futar>false</futar>"), QStringLiteral("<futar>True</futar>")},
          {"an unknown day", QStringLiteral("<hetfo><kezd>08:00</kezd><veg>24:00</veg></hetfo>"),
           QStringLiteral("<hetfoo><kezd>08:00</kezd><veg>24:00</veg></hetfoo>")},
          {"a missing flag", QStringLiteral("<akadalymentesitett>true</akadalymentesitett>"), QString()},
          {"an hour past 24:00", QStringLiteral("<veg>24:00</veg>"), QStringLiteral("<veg>24:30</veg>")},
          {"a missing group", QStringLiteral("<kozremukodok/>"), QString()},
          {"three decimals for EOV", QStringLiteral("<x>1.5000</x>"), QStringLiteral("<x>1.500</x>")}}},
        {price_schema, price,
         {{"1.5 for five decimals", QStringLiteral("<km_ar>1.00000</km_ar>"), QStringLiteral("<km_ar>1.5</km_ar>")},
          {"ár/Km", QStringLiteral("ár/km"), QStringLiteral("ár/Km")},
          {"True for a flag", QStringLiteral(">true</cimenkenti"), QStringLiteral(">True</cimenkenti")},
          {"a missing band limit", QStringLiteral("<suly_gramm_ig>50</suly_gramm_ig>"), QString()},
          {"a leaf out of order", QStringLiteral("<km_tol>0</km_tol><km_ig>5</km_ig>"), QStringLiteral("<km_ig>5</km_ig><km_tol>0</km_tol>")},
          {"false for a fixed price", QStringLiteral("<cimszamossag_fuggo_dij><minimum_cimszam>3</minimum_cimszam>"
                                                     "<cimenkenti_arkepzes>true</cimenkenti_arkepzes></cimszamossag_fuggo_dij>"),
           QStringLiteral("<korfuvar_fixar>false</korfuvar_fixar>")}}},
    };
    // One directory serves all the cases; the two files in it are overwritten as the loops go on.
    qaltin::testing::temp_dir dir;
    for (const schema_case& c : cases) {
        SCOPED_TRACE(c.schema.toStdString());
        const QString valid = dir.file(QStringLiteral("valid.xml"));
        ASSERT_TRUE(qaltin::testing::write_file(valid, c.document.toUtf8()));
        QByteArray said;
        // What xmllint said is printed on failure, since its exit code alone does not tell which
        // element was refused.
        EXPECT_EQ(validate(valid, c.schema, &said), 0) << said.toStdString();
        for (const fault& f : c.faults) {
            SCOPED_TRACE(f.what);
            // If a document is edited and the fragment is no longer in it, the replacement would
            // change nothing. This stops with that cause instead of a puzzling verdict on an
            // intact file.
            ASSERT_TRUE(c.document.contains(f.from));
            const QString broken = dir.file(QStringLiteral("broken.xml"));
            // The replacement works in place, so it is done on a copy and the next fault starts
            // again from the valid document. It changes all occurrences, so a fragment must be
            // specific enough to stand in the document once.
            ASSERT_TRUE(qaltin::testing::write_file(broken, QString(c.document).replace(f.from, f.to).toUtf8()));
            // A nonzero code would also come from a tool that could not run at all. The valid
            // document that passed just before with the same schema rules that out.
            EXPECT_NE(validate(broken, c.schema), 0);
        }
    }
}

// The golden documents as the program writes them pass their schemas; each mutation a stored
// field could not hold fails them: a text longer than its field, letters in a postcode, a day
// that does not exist, a number wider than its field.
TEST(qav_xml_documents, schemas_refuse_what_the_fields_cannot_hold)
{
    if (!have_xmllint())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    // XML Schema counts characters, not bytes: these are 251 characters but 502 bytes in UTF-8.
    const QString long_name = QString(251, u'ő');
    // Some fragments stop before the closing tag, because the start is enough to find the place.
    // The last case puts eleven digits right after the opening tag and leaves the old id behind
    // them, so it holds whatever id the golden file has.
    const struct {
        const char* golden;
        QString schema;
        const char* what;
        QString from;
        QString to;
    } cases[] = {
        {"qav_halozati.xml", network_schema, "a provider name of 251", QStringLiteral("<nev>Posta Kft.</nev>"), QStringLiteral("<nev>%1</nev>").arg(long_name)},
        {"qav_halozati.xml", network_schema, "a town of 51", QStringLiteral("<telepulesnev>Szeged</telepulesnev>"),
         QStringLiteral("<telepulesnev>%1</telepulesnev>").arg(QString(51, u'a'))},
        {"qav_halozati.xml", network_schema, "letters in a postcode", QStringLiteral("<irszam>6720</irszam>"), QStringLiteral("<irszam>67A0</irszam>")},
        {"qav_halozati.xml", network_schema, "five digits in a postcode", QStringLiteral("<irszam>6720</irszam>"), QStringLiteral("<irszam>67200</irszam>")},
        {"qav_halozati.xml", network_schema, "the 30th of February", QStringLiteral("2026-04-01T00:00:00"), QStringLiteral("2026-02-30T00:00:00")},
        {"qav_halozati.xml", network_schema, "an id of eleven digits", QStringLiteral("<posta_azon>1</posta_azon>"),
         QStringLiteral("<posta_azon>12345678901</posta_azon>")},
        {"qav_halozati.xml", network_schema, "an obstacle kind not in the list", QStringLiteral("<akadaly_tip>Nem tervezett</akadaly_tip>"),
         QStringLiteral("<akadaly_tip>felújítás</akadaly_tip>")},
        {"qav_halozati.xml", network_schema, "an obstacle kind in lower case", QStringLiteral("<akadaly_tip>Nem tervezett</akadaly_tip>"),
         QStringLiteral("<akadaly_tip>tervezett</akadaly_tip>")},
        {"qav_halozati.xml", network_schema, "a nationwide entry false", QStringLiteral("<orszagos>true</orszagos>"),
         QStringLiteral("<orszagos>false</orszagos>")},
        {"qav_arinformacio.xml", price_schema, "a km price type not in the list", QStringLiteral("<km_ar_tipus>ár/km</km_ar_tipus>"),
         QStringLiteral("<km_ar_tipus>km</km_ar_tipus>")},
        {"qav_arinformacio.xml", price_schema, "a time guarantee of no kind", QStringLiteral("<egyeb_idogarancia_elem>ütemezett kiszállítás időgarancia<"),
         QStringLiteral("<egyeb_idogarancia_elem>más<")},
        {"qav_arinformacio.xml", price_schema, "a fixed price false", QStringLiteral("_fixar>true</"), QStringLiteral("_fixar>false</")},
        {"qav_arinformacio.xml", price_schema, "a product name of 129", QStringLiteral("<termeknev>Levél</termeknev>"),
         QStringLiteral("<termeknev>%1</termeknev>").arg(QString(129, u'é'))},
        {"qav_arinformacio.xml", price_schema, "a VAT rate of three digits", QStringLiteral("<ertekhez_tartozo_afakulcs>27.00000<"),
         QStringLiteral("<ertekhez_tartozo_afakulcs>270.00000<")},
        {"qav_arinformacio.xml", price_schema, "a weight of nine digits", QStringLiteral("<suly_gramm_ig>50</suly_gramm_ig>"),
         QStringLiteral("<suly_gramm_ig>123456789</suly_gramm_ig>")},
        {"qav_arinformacio.xml", price_schema, "a provider id of eleven digits", QStringLiteral("<id>"), QStringLiteral("<id>12345678901")},
    };
    qaltin::testing::temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString golden = QString::fromUtf8(qaltin::testing::read_file(fixture(c.golden)));
        // The position found below is used without a further check, so the fragment must be known
        // to be there.
        ASSERT_TRUE(golden.contains(c.from));
        QByteArray said;
        // The golden file is validated again for each case, so a refusal of the changed copy can
        // be put down to the change.
        EXPECT_EQ(validate(fixture(c.golden), c.schema, &said), 0) << said.toStdString();
        const QString broken = dir.file(QStringLiteral("broken.xml"));
        // Only the first occurrence is changed, by position. The golden files repeat many
        // elements, and a replacement throughout would put in several faults instead of one.
        ASSERT_TRUE(qaltin::testing::write_file(broken, QString(golden).replace(golden.indexOf(c.from), c.from.size(), c.to).toUtf8()));
        EXPECT_NE(validate(broken, c.schema, &said), 0) << said.toStdString();
    }
}

// Runs a whole network export and checks it from three sides: the bytes against the golden file,
// the structure against the schema, and the log against fixed lines. The log matters because rows
// left out of the document are reported there.
TEST(qav_xml_documents, network_document_with_every_element_kind)
{
    full_network t;
    // The recorder takes the messages the export would show, so the run does not wait for anyone
    // and the last message can be checked at the end.
    ui::message_recorder rec;
    qav_xml_export x(t.ctx.radioenv);
    ASSERT_TRUE(t.run(x)) << t.log_text().toStdString();
    expect_golden(t.target(), "qav_halozati.xml");
    expect_valid(t.target(), network_schema);

    const QString log = t.log_text();
    // These are exact texts, down to the missing space in "1db" for the mobile post. The line for
    // the letter boxes shows that a section with no element still gets its closing line, with 0.
    for (const char* line : {"- <ugyfelszolgalatok> tagon belül 1 db <ugyfelszolgalat> tag került kiírásra.",
                             "- <szolgaltatas_teruletek> tagon belül 4 db <szolgaltatas> tag került kiírásra.",
                             "- <mobilpostak> tagon belül 1db <mobilposta> tag került kiírásra.",
                             "- <levelgyujtok> tagon belül 0 db <levelgyujto> tag került kiírásra.",
                             "- <telepules_csoportok> tagon belül 1 db <telepules_csoport> tag került kiírásra."}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(log.contains(QString::fromUtf8(line)));
    }
    // The closing lines stand at the indentation of their group's parent.
    EXPECT_TRUE(log.contains(QStringLiteral("        - <tampontok> tagon belül 1 db <tampont> tag került kiírásra.")));
    // A substituted route that is not among the written routes is said, not written.
    EXPECT_TRUE(log.contains(QStringLiteral("mobilposta járata nincs a kiírt járatok között")));
    // A notice whose substitute is a parcel locker left out (it has no town) would name an id
    // the document does not hold: it is left out with it, named, and counted with the others.
    EXPECT_TRUE(log.contains(QStringLiteral("tájékoztatás nem kerül az xml-be, mert helyettesítő eleme (hal_csomagautomata, 77) nem "
                                            "került az xml-be.")))
        << log.toStdString();
    // The lines for single rows say "nem kerül" and the summary says "nem került", so this count
    // does not take in the summary itself. The lines about a route that is not among the written
    // ones are subtracted, because the summary does not count them as rows left out.
    const qsizetype counted = log.count(QStringLiteral("nem kerül az xml-be"));
    EXPECT_TRUE(log.contains(QStringLiteral("%1 sor nem került az xml-be").arg(counted - log.count(QStringLiteral("járata nincs a kiírt")))))
        << log.toStdString();
    // Reading the last message of an empty list is undefined, so this has to stop the test.
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_TRUE(rec.messages().last().text.contains(QStringLiteral("sor nem került az xml-be"))) << rec.messages().last().text.toStdString();
}

// Exports the full price list, then does it again with the same exporter after the zones are
// deleted. The second run shows that the document stays valid without them.
TEST(qav_xml_documents, price_document_with_every_form)
{
    full_prices t;
    ui::message_recorder rec;
    qav_xml_export x(t.ctx.radioenv);
    ASSERT_TRUE(t.run(x, qav_xml_kind_price)) << t.log_text().toStdString();
    expect_golden(t.target(qav_xml_kind_price), "qav_arinformacio.xml");
    expect_valid(t.target(qav_xml_kind_price), price_schema);
    // A time guarantee counted in hours whose hours are not given would read back without its
    // kind: it is left out, named in the log, and the run says so.
    EXPECT_TRUE(t.log_text().contains(QStringLiteral("(2. fajta időgarancia) nem kerül az xml-be, mert nincs megadva az időgarancia óráinak "
                                                     "száma.")))
        << t.log_text().toStdString();
    EXPECT_TRUE(t.log_text().contains(QStringLiteral("1 sor nem került az xml-be")));
    EXPECT_TRUE(rec.messages().last().text.contains(QStringLiteral("1 sor nem került az xml-be")));

    // Without zones: no "zonak", and a zone price whose zone is gone loses only its name.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM zonadef_orszag")));
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM zonadef")));
    // The first run's file still stands at the target, so a "Yes" is queued for the question of
    // the second run.
    rec.answer_next(ui::id_yes);
    ASSERT_TRUE(x.ctrl_export_xmlfile(qav_xml_kind_price, t.target(qav_xml_kind_price)));
    const QString again = QString::fromUtf8(qaltin::testing::read_file(t.target(qav_xml_kind_price)));
    EXPECT_FALSE(again.contains(QStringLiteral("<zonak>")));
    EXPECT_FALSE(again.contains(QStringLiteral("<zona>")));
    // The price follows directly on the opening tag, so no name element stands between them, not
    // even an empty one. The line break and the indentation are part of the check.
    EXPECT_TRUE(again.contains(QStringLiteral("<arzona>\r\n                            <ar>1250.00000</ar>")));
    // The product list is followed at once by the end of the root, so the zones leave no trace at
    // the place where they would stand.
    EXPECT_TRUE(again.endsWith(QStringLiteral("    </termekek>\r\n</arinformacio>\r\n")));
    expect_valid(t.target(qav_xml_kind_price), price_schema);
}

// Two runs that fail for different reasons, a value with no meaning and a day name that cannot be
// an element name. In both the file from before must be untouched, and the user must be told of
// the failure.
TEST(qav_xml_documents, runs_that_stop_leave_an_earlier_file)
{
    // Content that no export would write, so an overwritten target cannot be mistaken for the old
    // one.
    const QByteArray earlier("<korabbi/>");
    // An empty message means that the case has no message of its own before the general one; its
    // log line is checked all the same.
    struct stop_case {
        const char* what;
        QString kind;
        std::function<void(documents&)> data;
        QString message;   // the message shown before the failure's
        QString log_line;  // a line the log must hold
    };
    // The least network data the failing case needs. The period on day "1" is what matters: the
    // day's element name is needed only when there are hours to write for it.
    const auto one_service = [](documents& t) {
        const qint64 at = t.address(t.postcode("6720", QStringLiteral("Szeged")), QStringLiteral("Fő utca 1."));
        t.put("hal_ugyfelszolgalat", {{"id_halozat", t.header("2", "A")}, {"id_cim", at}});
        t.put("hal_telepules", {{"id_halozat", t.header("2", "1")}, {"id_irszam", t.postcode("6721", QStringLiteral("Szeged"))}});
        t.period(at, "1", 8, 0, 9, 0);
    };
    const std::vector<stop_case> cases = {
        {"a time guarantee of kind 0", qav_xml_kind_price,
         [](documents& t) {
             // The product itself is in order; the extra service below it carries the time
             // guarantee 0 that stops the run.
             const qint64 p = t.put("ar_termek", {{"id_ceg", t.ceg}, {"termeknev", QStringLiteral("Levél")}, {"kod_hsztip", "1"}});
             t.put("ar_tobbletszolg", {{"id_termek", p}, {"id_tsztip", 3}, {"id_idogar", 0}});
         },
         QStringLiteral("Ismeretlen időgarancia értéket kapott az xml generátor/konvertáló! (0)  Megszakad a további futás!"),
         QStringLiteral("- Ismeretlen időgarancia értéket kapott")},
        {"a day name that is no element name", qav_xml_kind_network,
         [&](documents& t) {
             one_service(t);
             // The new name begins with a digit and contains a space, and either is enough to make
             // it unusable as an element name.
             ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hetnap SET nap_xml = '1 hétfő' WHERE napkod = '1'")));
         },
         QString(), QStringLiteral("- hiba miatt <ugyfelszolgalatok> komplex tag elemeinek kiírása megszakadt.")},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        documents t;
        c.data(t);
        // The earlier file must be in place before the run, both to be preserved and because its
        // presence is what the queued "Yes" is for.
        ASSERT_TRUE(qaltin::testing::write_file(t.target(c.kind), earlier));
        ui::message_recorder rec;
        rec.answer_next(ui::id_yes);
        qav_xml_export x(t.ctx.radioenv);
        EXPECT_FALSE(t.run(x, c.kind));
        // The target must hold its old bytes and no ".part" file may be left beside it, so a
        // failed run leaves the directory as it found it.
        EXPECT_EQ(qaltin::testing::read_file(t.target(c.kind)), earlier);
        EXPECT_FALSE(QFile::exists(t.target(c.kind) + QStringLiteral(".part")));
        QStringList shown;
        // The first message is the one answered with "Yes" and not part of the failure, so it is
        // left out.
        for (const ui::message_request& m : rec.messages().mid(1))
            shown << m.text;
        if (!c.message.isEmpty()) {
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.first(), c.message);
        }
        // A case with no message of its own skips the check above, so the list is tested again
        // before its last entry is read.
        ASSERT_FALSE(shown.isEmpty());
        // The general failure message comes last, after the message that names the cause if there
        // is one.
        EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Az adatok kiírása közben hiba történt")));
        EXPECT_TRUE(t.log_text().contains(c.log_line)) << t.log_text().toStdString();
    }
}

// Makes the disk refuse a write in the middle of one section. It does so by wrapping that
// section's writer and lowering the process's file size limit for as long as the writer runs.
TEST(qav_xml_documents, a_write_failing_inside_a_section_is_logged_as_its_interruption)
{
    documents t;
    const qint64 pc = t.postcode("6720", QStringLiteral("Szeged"));
    const qint64 services = t.header("2", "A");
    // More than the file takes in one piece, so that a block reaches the disk inside the section.
    ASSERT_TRUE(t.db.exec(QStringLiteral("BEGIN")));
    // The streets alone come to 400 times 90, or 36000 bytes, well past the limit of 20000 set
    // below. The inserts share one transaction, which spares a commit for each row.
    for (int i = 0; i < 400; ++i)
        t.put("hal_ugyfelszolgalat", {{"id_halozat", services}, {"id_cim", t.address(pc, QString(90, u'u'))}});
    ASSERT_TRUE(t.db.exec(QStringLiteral("COMMIT")));
    t.put("hal_telepules", {{"id_halozat", t.header("2", "1")}, {"id_irszam", pc}});
    qav_xml_export x(t.ctx.radioenv);
    // The original writer is copied out before its entry is replaced. Looking it up by name inside
    // the wrapper would find the wrapper itself and never end.
    const auto inner = x.writers.value(QStringLiteral("xml_write_ugyfelszolgalatok"));
    // The file may not grow past 20000 bytes while the customer services are written.
    x.writers.insert(QStringLiteral("xml_write_ugyfelszolgalatok"),
                     [inner](qav_xml_run& run, const db::database& work, const qav_xml_section& s, const QString& category) {
                         // The old limit is kept for restoring. The ASSERT forms in here leave
                         // only this function and not the test, so the export would carry on after
                         // them.
                         rlimit old{};
                         ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
                         // Going past the limit raises SIGXFSZ, whose default action ends the
                         // process. With the signal ignored the write fails with an error instead,
                         // and that error is what the export has to notice.
                         const auto previous = std::signal(SIGXFSZ, SIG_IGN);
                         rlimit small = old;
                         // Only the soft limit is lowered. A process without privileges could not
                         // raise the hard limit again, and the restore below would fail.
                         small.rlim_cur = 20000;
                         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
                         inner(run, work, s, category);
                         // The limit holds for the whole process and not just for the exported
                         // file, so it is lifted as soon as the section returns. The signal's old
                         // handling comes back after it, when no write can meet the small limit
                         // any more.
                         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
                         std::signal(SIGXFSZ, previous);
                     });
    ui::message_recorder rec;
    EXPECT_FALSE(t.run(x));
    const QString log = t.log_text();
    // The eight spaces put the line at the indentation of the section it belongs to.
    EXPECT_TRUE(log.contains(QStringLiteral("        - hiba miatt <ugyfelszolgalatok> komplex tag elemeinek kiírása megszakadt.")))
        << log.toStdString();
    // An interrupted section must not also report a number of elements, and the section after it
    // must not have been started.
    EXPECT_FALSE(log.contains(QStringLiteral("<ugyfelszolgalatok> tagon belül")));
    EXPECT_FALSE(log.contains(QStringLiteral("<szolgaltatas_teruletek>")));
    // There was no earlier file here, so a failed run must not create one.
    EXPECT_FALSE(QFile::exists(t.target()));
}

// The day table's names become element names as they are, so they must obey the XML rules. A
// letter or an underscore may begin a name; digits, hyphens and dots may only follow. A colon is
// refused because it separates a namespace prefix.
TEST(qav_xml_documents, element_names_of_the_day_table)
{
    struct name_case {
        const char* name;
        bool valid;
    };
    for (const name_case& c : std::vector<name_case>{{"hetfo", true}, {"csütörtök", true}, {"_nap", true}, {"nap-1.a", true},
                                                     {"", false}, {"1nap", false}, {"het fo", false}, {"x:y", false}, {"-a", false}}) {
        // The name is the trace, so a failure shows which spelling was judged wrongly; for the
        // empty name the trace is empty too.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qav_xml_element_name(QString::fromUtf8(c.name)), c.valid);
    }
}

// Two kinds of missing data with different results: a count that is not given costs its own
// element, while a missing town name costs the whole row.
TEST(qav_xml_documents, values_not_given_and_rows_without_a_town)
{
    documents t;
    const qint64 pc = t.postcode("6720", QStringLiteral("Szeged"));
    // A postcode row without a town. The service placed there is the one that must be left out,
    // and its key is kept for the log check.
    const qint64 nameless = t.postcode("6799", QString());
    const qint64 services = t.header("1", "A");
    t.put("hal_ugyfelszolgalat", {{"id_halozat", services}, {"id_cim", t.address(pc, QStringLiteral("Fő utca 1."))}});
    const qint64 left_out = t.put("hal_ugyfelszolgalat", {{"id_halozat", services}, {"id_cim", t.address(nameless, QStringLiteral("Út 2."))}});
    t.put("hal_telepules", {{"id_halozat", t.header("1", "1")}, {"id_szolgal", 5}, {"id_irszam", pc}});
    // The key of the permanent office is needed because the next row refers to it.
    const qint64 office = t.put("hal_allandohely", {{"id_halozat", t.header("1", "2")}, {"id_cim", t.address(pc, QStringLiteral("Tér 1."))}});
    // A count stored as -1 is "not given": its element is left out, never written as "-1".
    t.put("hal_tampont", {{"id_halozat", t.header("1", "3")}, {"id_cim", t.address(pc, QStringLiteral("Tanya 3."))}, {"id_allandohely", office},
                          {"kiszolgcimdb", -1}});
    ui::message_recorder rec;
    qav_xml_export x(t.ctx.radioenv);
    ASSERT_TRUE(t.run(x)) << t.log_text().toStdString();
    const QString written = QString::fromUtf8(qaltin::testing::read_file(t.target()));
    // This searches the whole document, so the test data must not bring a "-1" in by another way:
    // a date such as 2026-10-01 would already trip it.
    EXPECT_FALSE(written.contains(QStringLiteral("-1")));
    EXPECT_FALSE(written.contains(QStringLiteral("kiszolgalt_cimekszama")));
    // The row is still written; only the element of its count is gone.
    EXPECT_TRUE(written.contains(QStringLiteral("<tampont_azon>")));
    EXPECT_FALSE(written.contains(QStringLiteral("Út 2.")));
    const QString log = t.log_text();
    // The log names the table and the key, which is what someone needs to find the row and give it
    // a town.
    EXPECT_TRUE(log.contains(QStringLiteral("- A(z) hal_ugyfelszolgalat tábla %1 azonosítójú eleme nem kerül az xml-be, mert üres a település neve.")
                                 .arg(left_out)))
        << log.toStdString();
    // Two services are stored and one is counted, so the number is of elements written and not of
    // rows read.
    EXPECT_TRUE(log.contains(QStringLiteral("- <ugyfelszolgalatok> tagon belül 1 db <ugyfelszolgalat> tag került kiírásra.")));
    expect_valid(t.target(), network_schema);
}

namespace {

// A customer service at an address of Szeged with the town it serves: the address.
qint64 one_service(documents& t)
{
    const qint64 pc = t.postcode("6720", QStringLiteral("Szeged"));
    const qint64 cim = t.address(pc, QStringLiteral("Fő utca 1."));
    t.put("hal_ugyfelszolgalat", {{"id_halozat", t.header("1", "A")}, {"id_cim", cim}});
    t.put("hal_telepules", {{"id_halozat", t.header("1", "1")}, {"id_szolgal", 5}, {"id_irszam", pc}});
    return cim;
}

}  // namespace

// An address's opening hours follow the day table as a join with it gives them, whatever the
// table holds: a period of a day the table lacks is left out, and a day code the table holds
// twice gives its periods twice, one stored as bytes none; the periods stand by day, then by
// their start.
TEST(qav_xml_documents, opening_hours_follow_the_day_table)
{
    struct day_case {
        const char* name;
        std::vector<const char*> change;  // applied to the day table before the run
        // The number stands for how often each Monday period appears, not for the number of Monday
        // elements: with the code held twice the times are doubled inside a single element.
        int mondays;         // the times the Monday period is written
        const char* monday_name;
    };
    const std::vector<day_case> cases{
        {"as shipped", {}, 1, "hetfo"},
        {"a day code held twice", {"INSERT INTO hetnap (napkod, nap, nap_xml) VALUES ('1', 'Hétfő', 'hetfo')"}, 2, "hetfo"},
        // A code stored as bytes matches no period's code.
        {"a day code of bytes", {"UPDATE hetnap SET napkod = x'31' WHERE napkod = '1'"}, 0, "hetfo"},
        {"a day renamed", {"UPDATE hetnap SET nap_xml = '  het_1 ' WHERE napkod = '1'"}, 1, "het_1"},
        // A period without a day matches no day, not even one of an empty code.
        {"a null code beside an empty one",
         {"INSERT INTO hetnap (napkod, nap, nap_xml) VALUES ('', 'Üres', 'ures')", "UPDATE idokoz SET kod_hetnap = NULL WHERE start_oo = 9"},
         1, "hetfo"},
    };
    for (const day_case& c : cases) {
        SCOPED_TRACE(c.name);
        documents t;
        const qint64 cim = one_service(t);
        // The periods go in against the expected order, Tuesday first and Monday's afternoon
        // before its morning, so insertion order cannot pass for sorting.
        t.period(cim, "2", 14, 0, 18, 5);
        t.period(cim, "1", 13, 0, 16, 0);
        t.period(cim, "9", 9, 0, 10, 0);  // no such day
        t.period(cim, "1", 8, 0, 12, 30);
        // The changes run after the periods are in, because one of them updates a period: the one
        // that starts at 9.
        for (const char* change : c.change)
            ASSERT_TRUE(t.db.exec(QString::fromUtf8(change)));
        ui::message_recorder rec;
        qav_xml_export x(t.ctx.radioenv);
        ASSERT_TRUE(t.run(x)) << t.log_text().toStdString();
        const QString written = QString::fromUtf8(qaltin::testing::read_file(t.target()));
        // Monday's morning is the only period that starts at 8:00, so its start time serves as the
        // counter.
        EXPECT_EQ(written.count(QStringLiteral("<kezd>08:00</kezd>")), c.mondays);
        // The 9:00 period has either an unknown day or none, so it must be missing in all the
        // cases.
        EXPECT_FALSE(written.contains(QStringLiteral("09:00")));
        const QString monday = QString::fromLatin1(c.monday_name);
        // Tuesday is untouched by the changes and has to be there each time. The minute 5 is
        // written with two digits.
        EXPECT_TRUE(written.contains(QStringLiteral("<veg>18:05</veg>")));
        // Without a period the day has no element at all, so there is no order left to check.
        if (c.mondays == 0) {
            EXPECT_FALSE(written.contains(QStringLiteral("<%1>").arg(monday)));
            continue;
        }
        const qsizetype first = written.indexOf(QStringLiteral("<%1>").arg(monday));
        ASSERT_GE(first, 0);
        // Monday's morning before its afternoon, then Tuesday.
        const qsizetype morning = written.indexOf(QStringLiteral("<veg>12:30</veg>"));
        const qsizetype afternoon = written.indexOf(QStringLiteral("<kezd>13:00</kezd>"));
        const qsizetype tuesday = written.indexOf(QStringLiteral("<kedd>"));
        // With the doubled code these are the first occurrences, and the order still holds: both
        // mornings come before both afternoons.
        EXPECT_TRUE(first < morning && morning < afternoon && afternoon < tuesday) << written.toStdString();
        // One closing tag means that the day's periods are gathered in one element, even when the
        // day table holds its code twice.
        EXPECT_EQ(written.count(QStringLiteral("</%1>").arg(monday)), 1);
    }
}

// Periods whose keys are not whole numbers stand as the engine orders them: a start stored as
// a text after every number, a null one before.
TEST(qav_xml_documents, opening_hours_of_odd_starts_stand_in_the_engines_order)
{
    documents t;
    const qint64 cim = one_service(t);
    t.period(cim, "1", 13, 0, 16, 0);
    t.period(cim, "1", 8, 0, 12, 30);
    t.period(cim, "1", 10, 0, 11, 15);
    // The starts are changed by SQL because the helper takes whole numbers. The hours 8 and 10
    // occur once each, so each update meets one period.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE idokoz SET start_oo = 'reggel' WHERE start_oo = 8")));
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE idokoz SET start_oo = NULL WHERE start_oo = 10")));
    ui::message_recorder rec;
    qav_xml_export x(t.ctx.radioenv);
    ASSERT_TRUE(t.run(x)) << t.log_text().toStdString();
    const QString written = QString::fromUtf8(qaltin::testing::read_file(t.target()));
    // The periods are recognised by their ends, 11:15, 16:00 and 12:30, since two of the starts no
    // longer hold an hour.
    const qsizetype null_start = written.indexOf(QStringLiteral("<veg>11:15</veg>"));
    const qsizetype afternoon = written.indexOf(QStringLiteral("<veg>16:00</veg>"));
    const qsizetype text_start = written.indexOf(QStringLiteral("<veg>12:30</veg>"));
    // The test for zero or more on the first position covers the other two as well: a missing one
    // would be -1 and could not be the greater.
    EXPECT_TRUE(null_start >= 0 && null_start < afternoon && afternoon < text_start) << written.toStdString();
}
