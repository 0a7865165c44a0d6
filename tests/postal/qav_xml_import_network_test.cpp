// The postal XML import under the shipped tag table: a stored network and a price list
// exported by the program (both files valid under their schemas) and read back into a fresh
// copy give the same rows; the provider, postcodes, addresses, times, served areas, points,
// groups, routes, notices, products, zones and extra services of small documents; the
// failures that leave the copy as the template; and every row of the tag table against the
// catalogue, the handlers and the documents' schemas.

#include "qav_xml_fixture.h"

#include "common/test_support.h"

#include "postal/base/qav_database.h"
#include "postal/exchange/import/qav_import_handlers.h"
#include "postal/exchange/qav_xml_import.h"
#include "postal/exchange/qav_xml_import_frame.h"

#include "platform/db/schema.h"
#include "platform/message.h"
#include "platform/xml/event_log.h"
#include "platform/xml/xml_stream.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlRecord>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <iostream>

namespace qaltin::testing {
namespace {

// The rows a query gives on a database file, each as one text (a null as an empty cell),
// sorted.
QStringList rows_of(const QString& file, const QString& sql)
{
    // ASSERT macros can return from a void function only, so this one records a failure with
    // EXPECT and gives an empty list. A caller that compares two files should therefore also check
    // that its expected list has rows.
    auto db = db::database::open(file, db::database::mode::existing);
    EXPECT_TRUE(db.ok()) << file.toStdString();
    QStringList rows;
    if (!db)
        return rows;
    auto q = db->exec(sql);
    EXPECT_TRUE(q.ok()) << sql.toStdString() << ": " << (q ? std::string() : q.error().toStdString());
    // The condition stops at a failed statement before next() is called on it; the list then stays
    // empty, with the failure already recorded on the line above.
    while (q && q->next()) {
        QStringList cells;
        for (int i = 0; i < q->record().count(); ++i) {
            const QVariant v = q->value(i);
            cells << v.toString().trimmed();  // null and empty alike
        }
        rows << cells.join(u'|');
    }
    // A copy numbers its rows anew and may hold them in another order, so the lists are compared
    // as sorted text. Equal rows stay in the list as often as they occur, so a row stored twice by
    // mistake still makes a difference.
    rows.sort();
    return rows;
}

// The written document against its shipped schema, when xmllint is installed.
void expect_schema_valid(const QString& written, const char* schema)
{
    // Without the program the check ends with a note on the output and no failure, so the tests
    // can run on a machine that lacks xmllint; their other checks still count there.
    if (!have_program(QStringLiteral("xmllint"))) {
        std::cout << "xmllint (libxml2-utils) is not installed: " << written.toStdString() << " is not validated\n";
        return;
    }
    // The schema is a Qt resource, a path that only Qt can open, so it is written to a real file
    // for the external program. The directory object has to live until that program has ended.
    temp_dir dir;
    QFile f(QStringLiteral(":/refdata/quva_qav_xml/") + QLatin1String(schema));
    // A failed ASSERT leaves this helper only. The test that called it is marked as failed but
    // goes on with its next line.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << schema;
    ASSERT_TRUE(write_file(dir.file(QLatin1String(schema)), f.readAll()));
    QByteArray said;
    // xmllint ends with 0 only when the document is well formed and valid under the schema. What
    // it printed is kept in said and becomes the failure text, which names the place in the
    // document.
    EXPECT_EQ(run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), dir.file(QLatin1String(schema)), written},
                          &said),
              0)
        << said.toStdString();
}

// A start directory with the postal templates (the shipped tag table among them) and a
// provider's documents written here.
struct import_dir : qav_start_dir {
    // Takes the message boxes of an import so that no test waits for a person; it is made with the
    // answer id_no. run() empties it and saw_box() searches it. As a member it exists before the
    // constructor body makes the templates.
    ui::message_recorder rec{ui::id_no};
    QString docs = QDir(dir.path()).filePath(QStringLiteral("docs"));
    QStringList lines;

    // Makes the two files an import starts from: the data template and the file with the tag
    // table. A test may change either one between constructing this object and calling run(), for
    // instance with a failing trigger or a further tag row, and the import then meets that change.
    import_dir()
    {
        EXPECT_FALSE(shell::dbc_template(postal::qav_family(), env).isEmpty());
        EXPECT_FALSE(postal::qav_xmlimpref_template(env).isEmpty());
        EXPECT_TRUE(QDir().mkpath(docs));
        EXPECT_TRUE(QDir().mkpath(env.dir_path(env.tmpdir)));
    }
    // The file the import fills, apart from the template, so that the two can be held against each
    // other after a run.
    QString work_file() const { return db::container_path(postal::qav_xml_import_dir(env), QStringLiteral("quva_qav")); }
    // A network-data document of the provider with id 77 and these sections.
    QString doc(const QByteArray& body, const QByteArray& provider = "<szolgaltato><id>77</id><nev>Posta Kft.</nev></szolgaltato>")
    {
        // The counter is raised before it is used, so the files are numbered from 1. doc() and
        // price_doc() share it, and no document of this directory overwrites another.
        const QString path = QDir(docs).filePath(QStringLiteral("qax_qav_halozati_%1.xml").arg(++docs_made));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<halozati>" + provider + body + "</halozati>\n");
        // The destructor of f flushes and closes the file at this return, before a caller can hand
        // the path to run().
        return path;
    }
    // A price-information document of the provider with id 77 and these products and zones.
    QString price_doc(const QByteArray& body)
    {
        const QString path = QDir(docs).filePath(QStringLiteral("qax_qav_arinformacio_%1.xml").arg(++docs_made));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<arinformacio><szolgaltato><id>77</id><nev>Posta Kft.</nev></szolgaltato>" + body
                + "</arinformacio>\n");
        return path;
    }
    // Imports one document with a new import object and gives its code: the tests expect 1 for a
    // document read to its end and -1 for one that was refused or failed. Boxes and progress lines
    // of an earlier run are dropped first, so a check made afterwards sees this run alone.
    int run(const QString& path)
    {
        rec.clear();
        lines.clear();
        postal::qav_xml_import imp(env);
        imp.progress = [this](const QString& line) { lines << line; };
        return imp.ctrl_import_xmlfile(path);
    }
    // Reads one value from the imported copy, not from the template. An aggregate such as
    // group_concat over no rows gives null, which toString() turns into an empty text, so an empty
    // expectation stands for no rows.
    QVariant work(const QString& sql, const QVariantList& binds = {}) const { return qav_value(work_file(), sql, binds); }
    QString log() const
    {
        return platform::xml::read_event_log(env.dir_path(env.tmpdir), postal::qav_xml_import_log_name).value_or(QString());
    }
    // The title has to be equal while the text need only contain the piece, so a test can leave
    // out record data around the sentence it looks for. Any box of the run will do, not just the
    // last one.
    bool saw_box(const QString& title, const QString& piece) const
    {
        for (const ui::message_request& m : rec.messages())
            if (m.title == title && m.text.contains(piece))
                return true;
        return false;
    }
    // The copy holds no more rows of the tables a network document writes than the template.
    void expect_template_rows() const
    {
        // Counts are held against the template and not against 0, as the template has postcodes of
        // its own and a test may have added rows to it. This compares numbers of rows, not their
        // contents, and covers the listed tables only; a test that writes to others counts those
        // itself.
        const QString tmpl = template_file();
        for (const char* table : {"ceg", "halozat", "cim", "idokoz", "irszam", "telcsop", "telcsop_irszam", "hal_ugyfelszolgalat",
                                  "hal_allandohely", "hal_allandohely_szolg", "hal_tampont", "hal_tampont_kulter", "hal_telepules", "ar_termek",
                                  "ar_szolgar", "ar_szolgar_zona", "ar_szolgar_km", "ar_tobbletszolg", "zonadef", "zonadef_orszag"}) {
            const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table));
            EXPECT_EQ(work(sql).toInt(), qav_value(tmpl, sql).toInt()) << table;
        }
    }
    int docs_made = 0;
};

// What a document of these kinds carries, table by table, by natural keys: no ids, no
// `xmloutref`, no area numbers. Not carried, so not compared: the provider's tax and
// registry numbers, prefix and flags (the flags are worked out again), the permanent points'
// own code (`hely_azon`), settlement parts of the addresses the document writes without one
// and of new postcodes, a point's services of other kinds than its blocks show, the street of
// a stop's settlement address (it stands for the settlement alone), the kind of a contributor
// outside category 1, and a notice's blank time (written as the day's start or end).
const char* const carried[] = {
    "SELECT cegnev, quva_cegid FROM ceg",
    "SELECT kod_hsztip, kod_heltip FROM halozat",
    "SELECT h.kod_hsztip, i.irszam, i.varos, c.uhsz, c.koordtip, round(c.eov_x, 4), round(c.eov_y, 4), round(c.wgs_lati, 8), "
    "round(c.wgs_longi, 8), e.telefon, e.honlap, e.email, e.akadmentes, e.futar, e.expressz, e.ems, e.egyeb "
    "FROM hal_ugyfelszolgalat e JOIN halozat h ON h.halozatid = e.id_halozat JOIN cim c ON c.cimid = e.id_cim "
    "JOIN irszam i ON i.irszamid = c.id_irszam",
    "SELECT h.kod_hsztip, e.hely_neve, i.irszam, i.varos, c.uhsz, c.koordtip, e.telefon, e.honlap, e.email, e.akadmentes, e.felvetel, "
    "e.kezbesites, e.postafiok FROM hal_allandohely e JOIN halozat h ON h.halozatid = e.id_halozat JOIN cim c ON c.cimid = e.id_cim "
    "JOIN irszam i ON i.irszamid = c.id_irszam",
    "SELECT a.hely_neve, s.id_szolgal FROM hal_allandohely_szolg s JOIN hal_allandohely a ON a.id = s.id_halall JOIN szolgaltatas k "
    "ON k.id = s.id_szolgal WHERE k.kod_sztip IN ('E', 'H', 'M')",
    "SELECT h.kod_hsztip, t.jaratszam, t.kiszolgcimdb, a.hely_neve, i.irszam, i.varos, c.uhsz, c.hrsz FROM hal_tampont t "
    "JOIN halozat h ON h.halozatid = t.id_halozat JOIN cim c ON c.cimid = t.id_cim JOIN irszam i ON i.irszamid = c.id_irszam "
    "LEFT JOIN hal_allandohely a ON a.id = t.id_allandohely",
    "SELECT t.jaratszam, i.irszam, i.varos, k.kulterulet FROM hal_tampont_kulter k JOIN hal_tampont t ON t.id = k.id_tampont "
    "JOIN irszam i ON i.irszamid = k.id_irszam",
    "SELECT i.irszam, nullif(c.uhsz, 'MobilPosta_Telepules'), c.hrsz, k.kod_hetnap, k.start_oo, k.start_pp, k.stop_oo, k.stop_pp "
    "FROM idokoz k JOIN cim c ON c.cimid = k.id_cim LEFT JOIN irszam i ON i.irszamid = c.id_irszam",
    "SELECT h.kod_hsztip, h.kod_heltip, e.id_szolgal, e.orszagos, i.irszam, i.varos, g.telcsopnev, t.jaratszam FROM hal_telepules e "
    "JOIN halozat h ON h.halozatid = e.id_halozat LEFT JOIN irszam i ON i.irszamid = e.id_irszam LEFT JOIN telcsop g ON "
    "g.telcsopid = e.id_telcsop LEFT JOIN hal_tampont t ON t.id = e.id_tampont",
    "SELECT g.telcsopnev, i.irszam, i.varos FROM telcsop_irszam m JOIN telcsop g ON g.telcsopid = m.id_telcsop JOIN irszam i ON "
    "i.irszamid = m.id_irszam",
    "SELECT h.kod_hsztip, i.irszam, i.varos, c.varosresz, c.uhsz, c.koordtip, e.akadmentes FROM hal_csomagautomata e JOIN halozat h "
    "ON h.halozatid = e.id_halozat JOIN cim c ON c.cimid = e.id_cim JOIN irszam i ON i.irszamid = c.id_irszam",
    "SELECT h.kod_hsztip, i.irszam, i.varos, c.uhsz FROM hal_feldolgozopont e JOIN halozat h ON h.halozatid = e.id_halozat "
    "JOIN cim c ON c.cimid = e.id_cim JOIN irszam i ON i.irszamid = c.id_irszam",
    "SELECT h.kod_hsztip, e.kmcegnev, e.kmadoszam, e.kmcgjszam, CASE h.kod_hsztip WHEN '1' THEN e.id_kmtipus END, e.telefon, e.felvetel, "
    "e.gyujtes, e.szallitas, e.feldolgozas, e.kezbesites, i.irszam, i.varos, c.varosresz, c.uhsz FROM hal_kozremukodo e JOIN halozat h "
    "ON h.halozatid = e.id_halozat JOIN cim c ON c.cimid = e.id_cim JOIN irszam i ON i.irszamid = c.id_irszam",
    "SELECT e.kmcegnev, s.id_szolgal FROM hal_kozremukodo_szolg s JOIN hal_kozremukodo e ON e.id = s.id_halkoz",
    "SELECT h.kod_hsztip, a.hely_neve, i.irszam, i.varos, c.varosresz, c.uhsz, e.akadmentes FROM hal_levelgyujto e JOIN halozat h "
    "ON h.halozatid = e.id_halozat JOIN cim c ON c.cimid = e.id_cim JOIN irszam i ON i.irszamid = c.id_irszam LEFT JOIN "
    "hal_allandohely a ON a.id = e.id_allandohely",
    "SELECT h.kod_hsztip, e.jaratszam, a.hely_neve FROM hal_mobilposta e JOIN halozat h ON h.halozatid = e.id_halozat LEFT JOIN "
    "hal_allandohely a ON a.id = e.id_allandohely",
    "SELECT m.jaratszam, it.irszam, it.varos, ca.uhsz, ca.koordtip, round(ca.wgs_lati, 8), round(ca.wgs_longi, 8), ia.irszam, s.felvetel "
    "FROM hal_mobilposta_tartozkodas s JOIN hal_mobilposta m ON m.id = s.id_mobilposta LEFT JOIN cim ct ON ct.cimid = s.id_cim_tel "
    "LEFT JOIN irszam it ON it.irszamid = ct.id_irszam LEFT JOIN cim ca ON ca.cimid = s.id_cim_tar LEFT JOIN irszam ia ON "
    "ia.irszamid = ca.id_irszam",
    "SELECT h.kod_hsztip, e.datum_tol, coalesce(nullif(trim(e.ido_tol), ''), '00:00:00'), e.datum_ig, coalesce(nullif(trim(e.ido_ig), ''), "
    "'23:59:59'), e.akadalytip, e.akadalyoka, e.kiterjedes, e.tajmod, l.tipus FROM hal_tajekoztatas e JOIN halozat h ON "
    "h.halozatid = e.id_halozat LEFT JOIN hal_tajekoztatas_helyettes l ON l.helyettid = e.id_helyett",
    "SELECT n.tajmod, l.helysitett, l.helysito, l.tipus, CASE l.tipus WHEN 'hal_allandohely' THEN (SELECT hely_neve FROM hal_allandohely "
    "WHERE id = l.id_tipus) WHEN 'hal_mobilposta' THEN (SELECT jaratszam FROM hal_mobilposta WHERE id = l.id_tipus) WHEN 'hal_tampont' "
    "THEN (SELECT jaratszam FROM hal_tampont WHERE id = l.id_tipus) WHEN 'cim' THEN (SELECT uhsz FROM cim WHERE cimid = l.id_tipus) "
    "WHEN 'hal_levelgyujto' THEN (SELECT c.uhsz FROM hal_levelgyujto e JOIN cim c ON c.cimid = e.id_cim WHERE e.id = l.id_tipus) "
    "WHEN 'hal_csomagautomata' THEN (SELECT c.uhsz FROM hal_csomagautomata e JOIN cim c ON c.cimid = e.id_cim WHERE e.id = l.id_tipus) "
    "END FROM hal_tajekoztatas_helyettes l JOIN hal_tajekoztatas n ON n.id = l.id_haltaj",
};

// Takes one network through export, import and a second export. The copy is compared with its
// source twice: row by row through the carried queries, which read natural keys, and then as a
// whole, by exporting the copy and comparing the two files. The stored rows are changed first, so
// that ids and links also cover what plain insertion into an empty network would not give.
TEST(xml_import_network, an_exported_network_reads_back_into_a_fresh_copy)
{
    full_network t;
    // Links to elements the network does not hold are left out of the document (or would stop
    // its import): the round trip starts without them.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM hal_tajekoztatas_helyettes WHERE id_tipus IN (0, 77, 999)")).ok());
    // A registry whose letter boxes were stored after others were deleted: their ids are not
    // those a fresh copy gives them.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_levelgyujto SET id = id + 1000")).ok());
    // Links name letter boxes by id, so they have to move together with the boxes. The link added
    // below reads the lowest id after this shift and therefore names 1001, the number looked for
    // in the written file.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_tajekoztatas_helyettes SET id_tipus = id_tipus + 1000 WHERE tipus = 'hal_levelgyujto'")).ok());
    // Every kind of substitute: a letter box and a parcel locker of category 1 too.
    t.link(t.count(QStringLiteral("SELECT max(id) FROM hal_tajekoztatas")), true, false, "hal_levelgyujto",
           t.count(QStringLiteral("SELECT min(id) FROM hal_levelgyujto")));
    // max(id) picks the fixture's second notice and min(id) the locker of category 1, as the ids
    // follow the order of storing. Both new links are marked as replaced elements, so the
    // statement after them, which looks for substitutes only, does not pick them.
    t.link(t.count(QStringLiteral("SELECT max(id) FROM hal_tajekoztatas")), true, false, "hal_csomagautomata",
           t.count(QStringLiteral("SELECT min(id) FROM hal_csomagautomata")));
    // A notice names its (last) substitute, as its editor stores it.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE hal_tajekoztatas SET id_helyett = (SELECT max(helyettid) FROM hal_tajekoztatas_helyettes l "
                                         "WHERE l.id_haltaj = hal_tajekoztatas.id AND l.helysito)"))
                    .ok());
    // Made before the export and the import so that it holds the boxes of both. They are printed
    // if the import gives a wrong code.
    ui::message_recorder rec(ui::id_no);
    postal::qav_xml_export x(t.ctx.radioenv);
    ASSERT_TRUE(t.run(x)) << t.log_text().toStdString();
    expect_schema_valid(t.target(), "qav_halozati.xsd");
    // The import reads its tag table from a file that has to be made first. import_dir does this
    // in its constructor, but this test starts from the export's fixture and has to do it itself,
    // before the import object is used.
    ASSERT_FALSE(postal::qav_xmlimpref_template(t.env).isEmpty());
    postal::qav_xml_import imp(t.env);
    QStringList lines;
    imp.progress = [&](const QString& line) { lines << line; };
    const int code = imp.ctrl_import_xmlfile(t.target());
    // The boxes are added to the progress lines, so a wrong code prints in one text what the
    // import did and what it complained of.
    for (const ui::message_request& m : rec.messages())
        lines << m.title + QStringLiteral(": ") + m.text;
    ASSERT_EQ(code, 1) << lines.join(u'\n').toStdString();
    const QString copy = db::container_path(postal::qav_xml_import_dir(t.env), QStringLiteral("quva_qav"));
    for (const char* sql : carried) {
        SCOPED_TRACE(sql);
        // The expected rows come from the database that was exported and not from constants, so a
        // row added to the fixture is compared without a change here.
        const QStringList want = rows_of(t.qav_file(), QString::fromLatin1(sql));
        // Two empty lists would be equal and prove nothing, so each query has to find at least one
        // row in the fixture. A new query in the list needs fixture rows to go with it.
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(rows_of(copy, QString::fromLatin1(sql)), want);
    }
    // Every row of an area definition carries the id of its first row as its number.
    EXPECT_EQ(qav_value(copy, QStringLiteral("SELECT count(*) FROM hal_telepules e WHERE e.csopazon <> (SELECT min(f.id) FROM "
                                             "hal_telepules f WHERE f.csopazon = e.csopazon)"))
                  .toInt(),
              0);
    // The network has six served-area rows: four in category 1, two each for the services 5 and 6,
    // and one each in categories 2 and 3. Counted by network row and service that is 2 + 1 + 1 = 4
    // definitions, each with a number of its own.
    EXPECT_EQ(qav_value(copy, QStringLiteral("SELECT count(DISTINCT csopazon) FROM hal_telepules")).toInt(), 4);

    // The copy exported again gives the same document, byte for byte, but for the one thing a
    // document cannot carry: the record ids it writes (`posta_azon`, `tampont_azon`,
    // `levelgyujto_azon`, `csomagautomata_azon`, the group comments) are the rows' own numbers,
    // given anew by the copy in the document's order. Here the letter box's 1001 becomes 1.
    const QByteArray first = read_file(t.target());
    // QByteArray::replace changes nothing, and says nothing, when the text is not there, so its
    // presence is checked before the replacement is relied on. It acts on each occurrence, so a
    // notice that names the box by this element changes along with the box.
    ASSERT_TRUE(first.contains("<levelgyujto_azon>1001</levelgyujto_azon>"));
    const QByteArray written = QByteArray(first).replace("<levelgyujto_azon>1001</levelgyujto_azon>", "<levelgyujto_azon>1</levelgyujto_azon>");
    // The environment is copied and only its data directory changed, so the second exporter reads
    // the imported copy while the other directories stay as they were.
    shell::radiokornyezet on_copy = t.ctx.radioenv;
    on_copy.qav_dir_data = postal::qav_xml_import_dir(t.env);
    postal::qav_xml_export again(on_copy);
    // The copy numbers its providers itself, so the row is looked up by the number 7 the fixture
    // gave. The fixture's own ceg is an id of the other database and need not name the same row
    // here.
    again.env().qav_defszolgaltatocegid = qav_value(copy, QStringLiteral("SELECT cegid FROM ceg WHERE quva_cegid = 7")).toInt();
    ASSERT_TRUE(again.start({QStringLiteral("Normal")}));
    // The moment that run() set for the first export. With another one, anything the export takes
    // from the clock would differ between the two files.
    again.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)); };
    // Another name than target(), so that the first file is not written over while it serves as
    // the expectation.
    const QString second = QDir(t.tmp()).filePath(QStringLiteral("masodik_halozati.xml"));
    ASSERT_TRUE(again.ctrl_export_xmlfile(postal::qav_xml_kind_network, second));
    EXPECT_EQ(QString::fromUtf8(read_file(second)), QString::fromUtf8(written));
    expect_schema_valid(second, "qav_halozati.xsd");
}

// A served area of category 1 with these area children, for the documents below.
QByteArray areas(const QByteArray& services)
{
    // Gives a whole section of category 1. One case below adds support points by replacing the
    // closing halozati_egyetemes tag, which works because that tag occurs once in the result; a
    // second occurrence would insert them twice.
    return "<halozati_egyetemes><szolgaltatas_teruletek>" + services + "</szolgaltatas_teruletek></halozati_egyetemes>";
}

// A customer service of category 1 at this address.
QByteArray customer_service(const QByteArray& address, const QByteArray& more = {})
{
    // What is passed as more stands after the address, so hours given there come after the street.
    // A case that needs coordinates ahead of the street has to write them into address itself,
    // since the order of the elements decides how they are read.
    return "<halozati_egyetemes><ugyfelszolgalatok><ugyfelszolgalat>" + address + more + "</ugyfelszolgalat></ugyfelszolgalatok></halozati_egyetemes>";
}

// Reads one document with three groups of customer services and checks what each part became:
// provider, network rows, elements, hours and coordinates. One element carries values of many
// kinds and the others almost none, so a value that passes from one element to the next would be
// noticed.
TEST(xml_import_network, the_provider_networks_addresses_and_times)
{
    import_dir d;
    // The provider is in the template already: found by the authority's id, not added again.
    {
        // The inner block closes this connection again before run(), which starts from the
        // template file.
        auto tmpl = db::database::open(d.template_file(), db::database::mode::existing);
        ASSERT_TRUE(tmpl.ok());
        // The stored name differs from the document's while the number 77 is the same. A search by
        // name would add a second provider, and the count of 1 below would fail.
        qav_put(*tmpl, qav_catalogue(), QStringLiteral("ceg"), {{"cegnev", QStringLiteral("Régi név")}, {"quva_cegid", 77}});
    }
    // Monday has two pairs of kezd and veg in one day element, which have to become two rows with
    // the day code 1. Tuesday's 8:5 has one-digit parts and is read as hour 8, minute 5.
    const QByteArray service = "<ugyfelszolgalat><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><cim>Kárász utca 1.</cim>"
                               "<telefon>62/1</telefon><akadalymentesitett>true</akadalymentesitett><nyitva><hetfo><kezd>08:00</kezd>"
                               "<veg>12:00</veg><kezd>13:00</kezd><veg>17:30</veg></hetfo><kedd><kezd>8:5</kezd><veg>9:45</veg></kedd>"
                               "</nyitva><koordinata><WGS84><N>46.25300000</N><E>20.14800000</E></WGS84></koordinata></ugyfelszolgalat>";
    // The bare form without phone, hours or coordinates. Since it has no phone, the queries that
    // search by telefon find the full element alone.
    const QByteArray second = "<ugyfelszolgalat><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><cim>Tisza utca 2.</cim>"
                              "</ugyfelszolgalat>";
    // The group twice in category 1 and once in category 2: one network row per category and type.
    ASSERT_EQ(d.run(d.doc("<halozati_egyetemes><ugyfelszolgalatok>" + service + second + "</ugyfelszolgalatok><ugyfelszolgalatok>"
                          + second + "</ugyfelszolgalatok></halozati_egyetemes><halozati_helyettesito><ugyfelszolgalatok>" + second
                          + "</ugyfelszolgalatok></halozati_helyettesito>")),
              1)
        << d.lines.join(u'\n').toStdString();
    EXPECT_EQ(d.work("SELECT count(*) FROM ceg").toInt(), 1);
    // The provider's row id is bound into the next query, where id_ceg = ? gives 1 for a network
    // row that belongs to it. The text 1A:1,2A:1 thus checks category, type and owner of both rows
    // at once, and that there are only two.
    const int cegid = d.work("SELECT cegid FROM ceg").toInt();
    EXPECT_EQ(d.work("SELECT group_concat(kod_hsztip || kod_heltip || ':' || (id_ceg = ?), ',') FROM halozat", {cegid}).toString(),
              QStringLiteral("1A:1,2A:1"));
    // Two elements in the first group, one in the repeated group and one in category 2 make 4. The
    // repeated group adds an element but no network row.
    EXPECT_EQ(d.work("SELECT count(*) FROM hal_ugyfelszolgalat").toInt(), 4);
    // Each query folds what it finds into one text, so a missing or an extra row shows in the same
    // comparison as a wrong value. Hours and minutes are stored as numbers and printed without
    // padding, hence 8:5 for five past eight.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT group_concat(start_oo || ':' || start_pp || '-' || stop_oo || ':' || stop_pp, ',') FROM (SELECT * FROM idokoz k JOIN cim c "
         "ON c.cimid = k.id_cim WHERE c.uhsz = 'Kárász utca 1.' ORDER BY k.idokozid)",
         "8:0-12:0,13:0-17:30,8:5-9:45"},
        {"SELECT group_concat(kod_hetnap, ',') FROM (SELECT kod_hetnap FROM idokoz ORDER BY idokozid)", "1,1,2"},
        // The coordinates rewrite the stored address.
        {"SELECT koordtip || ' ' || wgs_lati || ' ' || wgs_longi FROM cim WHERE uhsz = 'Kárász utca 1.'", "2 46.253 20.148"},
        {"SELECT i.irszam || ' ' || i.varos FROM hal_ugyfelszolgalat e JOIN cim c ON c.cimid = e.id_cim JOIN irszam i ON "
         "i.irszamid = c.id_irszam WHERE e.telefon = '62/1'",
         "6720 Szeged"},
        {"SELECT akadmentes FROM hal_ugyfelszolgalat WHERE telefon = '62/1'", "1"},
        // A customer service without coordinates stores none, though the one before had them.
        {"SELECT count(*) FROM cim WHERE uhsz = 'Tisza utca 2.' AND koordtip = 0 AND wgs_lati = 0", "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.work(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.expected)) << c.sql;
    }
}

// The tags a reading lifts from the copy while it fills it are all back afterwards, each table's
// in the order they were made (a table's first tag is its initial order), and a refused file
// leaves them as well.
TEST(xml_import_network, a_reading_leaves_every_tag_of_the_copy_in_its_order)
{
    import_dir d;
    // Gives one line for each table with its tags in the order the database reports them, so
    // comparing two such lists notices a tag that is gone, one that is new and one that came back
    // in another place.
    const auto tags_of = [](const QString& file) {
        QStringList out;
        auto db = db::database::open(file, db::database::mode::existing);
        EXPECT_TRUE(db.ok());
        if (!db.ok())
            return out;
        for (const QString& table : db->tables())
            out << table + QStringLiteral(": ") + db->tags(table).join(u',');
        return out;
    };
    const QStringList want = tags_of(d.template_file());
    // Makes sure that the list really holds tags in their order before it serves as the
    // expectation. idokoz is a good witness, as the documents below write intervals into it.
    ASSERT_TRUE(want.join(u'\n').contains(QStringLiteral("idokoz: idokozid,id_cim"))) << want.join(u'\n').toStdString();
    // %1 is the end of the day's second interval. A refusal there comes after the first interval
    // has been read, so something has to be taken back.
    const QByteArray office = "<halozati_egyetemes><allando_helyek><allando_hely><posta_azon>7</posta_azon><neve>Posta</neve><irszam>6720</irszam>"
                              "<telepulesnev>Szeged</telepulesnev><cim>Fő tér 1.</cim><nyitva><hetfo><kezd>08:00</kezd><veg>12:00</veg>"
                              "<kezd>13:00</kezd><veg>%1</veg></hetfo></nyitva></allando_hely></allando_helyek></halozati_egyetemes>";
    // SQLite raises schema_version with each change of the schema. Tags that are lifted and made
    // again therefore leave a higher number in the copy than the template has.
    const int template_schema = qav_value(d.template_file(), QStringLiteral("PRAGMA schema_version")).toInt();
    // A small document keeps the tags up row by row; a large one (here padded with blank lines)
    // lifts them for its reading and makes them again, which changes the copy's schema.
    for (const int padding : {0, (1 << 20) + 1})
        for (const char* end : {"17:00", "25:00"}) {
            // Two sizes by two endings give four runs. The padding is 1,048,577 line breaks
            // between the last section and the closing root tag: blank text that makes the file
            // large and adds nothing to store.
            SCOPED_TRACE(std::string(end) + " padded " + std::to_string(padding));
            const bool refused = QByteArray(end) == "25:00";
            EXPECT_EQ(d.run(d.doc(QByteArray(office).replace("%1", end) + QByteArray(padding, '\n'))), refused ? -1 : 1)
                << d.lines.join(u'\n').toStdString();
            EXPECT_EQ(tags_of(d.work_file()), want);
            // Prints the hours in the order of storing. After a refusal group_concat runs over no
            // rows and gives null, so the expected text is empty: the first interval, 8-12, has to
            // be gone as well.
            EXPECT_EQ(d.work("SELECT group_concat(start_oo || '-' || stop_oo) FROM (SELECT * FROM idokoz ORDER BY idokozid)").toString(),
                      refused ? QString() : QStringLiteral("8-12,13-17"));
            if (!refused) {
                // Both sides are true or false: a padded document must have raised the number, and
                // an unpadded one must have left it alone.
                EXPECT_EQ(d.work("PRAGMA schema_version").toInt() > template_schema, padding > 0);
            }
        }
}

// Each case reads one short document into a copy of its own, compares the text of one query and,
// where a message is expected, looks for that too. The import is expected to end with 1 in each of
// them, also where a postcode, service or point was not found: such a gap is logged and the
// reading goes on.
TEST(xml_import_network, postcodes_areas_points_and_groups_of_small_documents)
{
    // %1 is the point's id, which support points name, and %2 takes whatever follows the street.
    // The cases fill them in on a copy made by QByteArray(office), as replace works in place.
    const QByteArray office = "<allando_helyek><allando_hely><posta_azon>%1</posta_azon><neve>Posta</neve><irszam>6720</irszam>"
                              "<telepulesnev>Szeged</telepulesnev><cim>Fő tér 1.</cim>%2</allando_hely></allando_helyek>";
    const struct {
        // Lookups compare whole texts. The town Szeg gets a row of its own although 6720 is stored
        // with Szeged, and levelkuldemeny does not match levelkuldemeny_kezbesitese. An unknown
        // pair of code and town is added and logged. A missing code is logged as well, and the
        // address is kept with id_irszam 0.
        const char* name;
        // A definition makes one row for each pair of service and area. Two services with two
        // settlements and the country give 2 x 3 = 6 rows that share the first row's id as their
        // number, and the second definition gives 1 x 1 = 1, hence 6@1:5,6 and 1@1:5. An orszagos
        // element counts as the country even when it says false. Twenty-one services with one area
        // give 21 rows under one number.
        QByteArray body;
        // A permanent point's services are searched in the category of their block, not of the
        // point: levelfeladas is 1 in the egyetemes block and 11 in the helyettesito block, even
        // for a point that stands in category 3. A service that is not found is logged and its
        // neighbours are kept.
        const char* sql;
        // References work in both directions. A support point names a permanent point read before
        // it; an id that was not read is logged and leaves id_allandohely at 0, and an empty id
        // leaves it at 0 too. A served area may name a support point or a group that comes later
        // in the document, and the finished row still holds it.
        const char* expected;
        const char* told;  // a line of the event log or the form's message box
    } cases[] = {
        {"a new postcode", customer_service("<irszam>1234</irszam><telepulesnev>Xfalu</telepulesnev><cim>Fő utca 1.</cim>"),
         "SELECT count(*) || ' ' || max(id_orszag) FROM irszam WHERE irszam = '1234' AND varos = 'Xfalu'", "1 2000",
         "        !!! Új irányítószám: 1234 ,  Település: Xfalu"},
        {"a town that only begins a stored one", customer_service("<irszam>6720</irszam><telepulesnev>Szeg</telepulesnev><cim>Fő utca 1.</cim>"),
         "SELECT count(*) FROM irszam WHERE irszam = '6720' AND varos = 'Szeg'", "1", "!!! Új irányítószám: 6720 ,  Település: Szeg"},
        {"an empty postcode", customer_service("<telepulesnev>Szeged</telepulesnev><cim>Fő utca 1.</cim>"),
         "SELECT id_irszam FROM cim WHERE uhsz = 'Fő utca 1.'", "0", "- Irányítószám nélküli település: Szeged"},
        {"elements whose street the document leaves out",
         "<halozati_helyettesito><ugyfelszolgalatok><ugyfelszolgalat><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev>"
         "<koordinata><EOV><x>100000.0000</x><y>700000.0000</y></EOV></koordinata><telefon>1</telefon><nyitva><kedd><kezd>08:00</kezd>"
         "<veg>09:00</veg></kedd></nyitva></ugyfelszolgalat><ugyfelszolgalat><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev>"
         "<nyitva><szerda><kezd>10:00</kezd><veg>11:00</veg></szerda></nyitva><telefon>2</telefon></ugyfelszolgalat><ugyfelszolgalat>"
         "<irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><telefon>3</telefon></ugyfelszolgalat></ugyfelszolgalatok>"
         "</halozati_helyettesito>",
         "SELECT group_concat(n, ',') FROM (SELECT e.telefon || ':' || i.irszam || coalesce(c.uhsz, '') || ':' || c.koordtip || ':' || "
         "(SELECT count(*) FROM idokoz k WHERE k.id_cim = c.cimid) AS n FROM hal_ugyfelszolgalat e JOIN cim c ON c.cimid = e.id_cim "
         "JOIN irszam i ON i.irszamid = c.id_irszam ORDER BY e.telefon)",
         "1:6720:1:1,2:6720:0:1,3:6720:0:0", ""},
        {"a group with two postcodes of a town",
         "<telepules_csoportok><telepules_csoport><csoport_azon>Dél</csoport_azon><telepules><nev>Szeged</nev><irsz>6720</irsz>"
         "<irsz>6721</irsz></telepules></telepules_csoport></telepules_csoportok>",
         "SELECT g.telcsopnev || '/' || g.xmloutref || '/' || group_concat(i.irszam || ' ' || i.varos, ',') FROM telcsop_irszam m "
         "JOIN telcsop g ON g.telcsopid = m.id_telcsop JOIN irszam i ON i.irszamid = m.id_irszam",
         "Dél/Dél/6720 Szeged,6721 Szeged", ""},
        {"two services and three settlements",
         areas("<szolgaltatas><szolgaltatas_tipus>levelkuldemeny_kezbesitese</szolgaltatas_tipus><szolgaltatas_tipus>postacsomag_"
               "kezbesitese</szolgaltatas_tipus><telepules><nev>Szeged</nev><irsz>6720</irsz></telepules><telepules><nev>Debrecen</nev>"
               "<irsz>4024</irsz></telepules><orszagos>true</orszagos></szolgaltatas><szolgaltatas><szolgaltatas_tipus>levelkuldemeny_"
               "kezbesitese</szolgaltatas_tipus><orszagos>false</orszagos></szolgaltatas>"),
         "SELECT group_concat(n, ',') FROM (SELECT count(*) || '@' || (csopazon = min(id)) || ':' || group_concat(DISTINCT id_szolgal) AS n "
         "FROM hal_telepules GROUP BY csopazon ORDER BY min(id))",
         "6@1:5,6,1@1:5", ""},
        {"the settlement rows name their postcode",
         areas("<szolgaltatas><szolgaltatas_tipus>levelkuldemeny_kezbesitese</szolgaltatas_tipus><telepules><nev>Szeged</nev>"
               "<irsz>6720</irsz></telepules></szolgaltatas>"),
         "SELECT i.irszam || ' ' || e.xmloutref || ' ' || e.orszagos FROM hal_telepules e JOIN irszam i ON i.irszamid = e.id_irszam",
         "6720 6720; Szeged 0", ""},
        {"an unknown service type beside a known one",
         areas("<szolgaltatas><szolgaltatas_tipus>nincs_ilyen</szolgaltatas_tipus><szolgaltatas_tipus>levelkuldemeny_kezbesitese"
               "</szolgaltatas_tipus><orszagos>true</orszagos></szolgaltatas>"),
         "SELECT group_concat(id_szolgal) FROM hal_telepules", "5", "- Nem található nincs_ilyenérték a szolgaltatas táblában!"},
        {"a service type of another category is not found",
         areas("<szolgaltatas><szolgaltatas_tipus>futarposta</szolgaltatas_tipus><szolgaltatas_tipus>levelkuldemeny_kezbesitese"
               "</szolgaltatas_tipus><orszagos>true</orszagos></szolgaltatas>"),
         "SELECT group_concat(id_szolgal) FROM hal_telepules", "5", "- Nem található futarpostaérték a szolgaltatas táblában!"},
        {"a service type that only begins a stored one",
         areas("<szolgaltatas><szolgaltatas_tipus>levelkuldemeny</szolgaltatas_tipus><szolgaltatas_tipus>postacsomag_kezbesitese"
               "</szolgaltatas_tipus><orszagos>true</orszagos></szolgaltatas>"),
         "SELECT group_concat(id_szolgal) FROM hal_telepules", "6", "- Nem található levelkuldemenyérték a szolgaltatas táblában!"},
        {"more service types than twenty",
         areas("<szolgaltatas>" + QByteArray("<szolgaltatas_tipus>levelkuldemeny_kezbesitese</szolgaltatas_tipus>").repeated(21)
               + "<orszagos>true</orszagos></szolgaltatas>"),
         "SELECT count(*) || ' ' || count(DISTINCT csopazon) FROM hal_telepules", "21 1", ""},
        {"a post-office service of category 3 is looked up in category 2",
         "<halozati_nem_helyettesito>" + QByteArray(office).replace("%1", "7").replace("%2", "<helyettesito><szolgaltatas>levelfeladas"
                                                                                              "</szolgaltatas></helyettesito>")
             + "</halozati_nem_helyettesito>",
         "SELECT group_concat(id_szolgal) FROM hal_allandohely_szolg", "11", ""},
        {"the services of a permanent point by their blocks",
         "<halozati_egyetemes>" + QByteArray(office).replace("%1", "7").replace("%2", "<egyetemes><szolgaltatas>levelfeladas</szolgaltatas>"
                                                                                       "<szolgaltatas>csomagmegorzes</szolgaltatas></egyetemes>"
                                                                                       "<egyeb_postai><egyeb_szolg>penzforgalmi_szolgaltatas"
                                                                                       "</egyeb_szolg></egyeb_postai>")
             + "</halozati_egyetemes>",
         "SELECT group_concat(id_szolgal) FROM (SELECT id_szolgal FROM hal_allandohely_szolg ORDER BY id)", "1,4",
         "- Nem található csomagmegorzesérték a szolgaltatas táblában!"},
        {"a support point served by the permanent point read before it",
         "<halozati_egyetemes>" + QByteArray(office).replace("%1", "7").replace("%2", "")
             + "<tampontok><tampont><tampont_azon>3</tampont_azon><posta_azon>7</posta_azon><kiszolgalt_telepulesek>"
               "<kiszolgalt_telepules><kiszolg_irszam>6720</kiszolg_irszam><kiszolg_telepulesnev>Szeged</kiszolg_telepulesnev>"
               "<kiszolgalt_kulteruletek><kiszolgalt_kulterulet>A tanya</kiszolgalt_kulterulet><kiszolgalt_kulterulet>B tanya"
               "</kiszolgalt_kulterulet></kiszolgalt_kulteruletek></kiszolgalt_telepules></kiszolgalt_telepulesek>"
               "<telepitesi_irszam>6720</telepitesi_irszam><telepitesi_telepulesnev>Szeged</telepitesi_telepulesnev>"
               "<helyrajziszam>12/3</helyrajziszam><kiszolgalt_cimekszama>4</kiszolgalt_cimekszama></tampont></tampontok>"
               "</halozati_egyetemes>",
         "SELECT a.hely_neve || ' ' || c.hrsz || ' ' || t.kiszolgcimdb || ' ' || (SELECT group_concat(k.kulterulet || '@' || i.irszam, ',') "
         "FROM hal_tampont_kulter k JOIN irszam i ON i.irszamid = k.id_irszam WHERE k.id_tampont = t.id) FROM hal_tampont t JOIN "
         "hal_allandohely a ON a.id = t.id_allandohely JOIN cim c ON c.cimid = t.id_cim",
         "Posta 12/3 4 A tanya@6720,B tanya@6720", ""},
        {"an empty id names no permanent point",
         "<halozati_egyetemes>" + QByteArray(office).replace("%1", "").replace("%2", "")
             + "<tampontok><tampont><tampont_azon>3</tampont_azon><posta_azon></posta_azon><telepitesi_irszam>6720</telepitesi_irszam>"
               "<telepitesi_telepulesnev>Szeged</telepitesi_telepulesnev><telepitesi_cim>Tanya 1.</telepitesi_cim></tampont></tampontok>"
               "</halozati_egyetemes>",
         "SELECT id_allandohely FROM hal_tampont", "0", ""},
        {"a support point whose office was not read", "<halozati_egyetemes><tampontok><tampont><tampont_azon>3</tampont_azon>"
                                                       "<posta_azon>9</posta_azon><telepitesi_irszam>6720</telepitesi_irszam>"
                                                       "<telepitesi_telepulesnev>Szeged</telepitesi_telepulesnev><telepitesi_cim>Tanya 1."
                                                       "</telepitesi_cim></tampont></tampontok></halozati_egyetemes>",
         "SELECT id_allandohely FROM hal_tampont", "0", "- A(z) 9 posta_azon nem található a korábban beolvasott állandó helyek között"},
        {"served areas name a support point and a group read after them",
         areas("<szolgaltatas><szolgaltatas_tipus>postacsomag_kezbesitese</szolgaltatas_tipus><tampont_azon>3</tampont_azon>"
               "<telepules_csoport_azon>Észak</telepules_csoport_azon></szolgaltatas>")
             .replace("</halozati_egyetemes>", "<tampontok><tampont><tampont_azon>3</tampont_azon><telepitesi_irszam>6720"
                                               "</telepitesi_irszam><telepitesi_telepulesnev>Szeged</telepitesi_telepulesnev>"
                                               "<telepitesi_cim>Tanya 1.</telepitesi_cim></tampont></tampontok></halozati_egyetemes>")
             + "<telepules_csoportok><telepules_csoport><csoport_azon>Észak</csoport_azon><telepules><nev>Debrecen</nev><irsz>4024"
               "</irsz></telepules></telepules_csoport></telepules_csoportok>",
         "SELECT group_concat(coalesce(t.xmloutref, '') || '/' || coalesce(g.telcsopnev, ''), ',') FROM hal_telepules e LEFT JOIN hal_tampont t "
         "ON t.id = e.id_tampont LEFT JOIN telcsop g ON g.telcsopid = e.id_telcsop",
         "3/,/Észak", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so that the ids, counts and log lines a case looks at
        // come from its own document.
        import_dir d;
        // value(0) gives an empty message when no box was recorded, so building the failure text
        // cannot reach past the end of the list.
        ASSERT_EQ(d.run(d.doc(c.body)), 1) << d.lines.join(u'\n').toStdString() << d.rec.messages().value(0).text.toStdString();
        EXPECT_EQ(d.work(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.expected));
        // An empty expectation means that the case says nothing about messages, not that there
        // must be none. The text may stand in the event log or among the progress lines, so both
        // are searched as one.
        if (*c.told) {
            const QString told = d.log() + d.lines.join(u'\n');
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        }
    }
}

// Each address names the postcode row its code and town are stored in: a stored code with
// spaces around it (a no-break space among them) is found by the bare code, and a code the
// document itself added is found again rather than added twice (before and after the other
// codes), in a document that names a few codes as in one that names more than the copy is
// asked one by one.
TEST(xml_import_network, addresses_find_their_postcode_rows_in_small_and_large_documents)
{
    // A stored code with a space before it and a no-break space after it. A comparison that strips
    // ASCII blanks only would not find it by the bare 9998 and would add a second row.
    const QString seeded = QStringLiteral(" 9998\u00a0");
    // Six entries are added to the template's codes below, so the document has 7 customer services
    // in the first round and 76 in the second. Both rounds have to give the same kind of result,
    // whichever way the codes are looked up.
    for (const int template_codes : {1, 70}) {
        SCOPED_TRACE(template_codes);
        import_dir d;
        std::vector<std::pair<QByteArray, QByteArray>> named;  // code, town
        {
            // The template is changed before the import makes its copy, and the block closes it
            // again before run().
            auto tmpl = db::database::open(d.template_file(), db::database::mode::existing);
            ASSERT_TRUE(tmpl.ok());
            ASSERT_TRUE(tmpl->exec(QStringLiteral("INSERT INTO irszam (irszam, varos, id_orszag) VALUES (?, 'Ytelep', 2000)"), {seeded}).ok());
            // The pattern takes plain four-digit codes that begin with 1 to 8, which keeps the
            // padded 9998 out of the list. min(varos) picks one town of a code that has several;
            // the pair has to be a stored one, or reading it would add a row and upset the count
            // below.
            ASSERT_TRUE(tmpl->read(QStringLiteral("SELECT irszam, min(varos) FROM irszam WHERE irszam GLOB '[1-8][0-9][0-9][0-9]' GROUP BY "
                                                  "irszam ORDER BY irszam LIMIT ?"),
                                   {template_codes}, [&](const db::row_view& v) {
                                       named.emplace_back(v.value(0).toString().toUtf8(), v.value(1).toString().toUtf8());
                                   }));
        }
        // The query gives fewer rows if the template has fewer codes. The larger round would then
        // no longer be large, so the number is checked.
        ASSERT_EQ(named.size(), size_t(template_codes));
        // 1234 stands at the front and comes again near the end, so its second use follows the
        // template's codes, while 1235 is named twice in a row. 9998 is written once bare and once
        // with spaces around it. Of all these only the pairs with 1234 and 1235 are new.
        named.insert(named.begin(), {"1234", "Xfalu"});
        named.emplace_back("9998", "Ytelep");
        named.emplace_back("1234", "Xfalu");
        named.emplace_back(" 9998 ", "Ytelep");
        named.emplace_back("1235", "Wfalu");
        named.emplace_back("1235", "Wfalu");
        QByteArray services;
        // The street repeats code, town and running number, and the phone the number alone. The
        // stored address thus says itself which postcode row it ought to point to, and one query
        // can check them together.
        for (size_t n = 0; n < named.size(); ++n)
            services += "<ugyfelszolgalat><irszam>" + named[n].first + "</irszam><telepulesnev>" + named[n].second + "</telepulesnev><cim>"
                        + named[n].first.trimmed() + '/' + named[n].second + '/' + QByteArray::number(n) + "</cim><telefon>"
                        + QByteArray::number(n) + "</telefon></ugyfelszolgalat>";
        ASSERT_EQ(d.run(d.doc("<halozati_egyetemes><ugyfelszolgalatok>" + services + "</ugyfelszolgalatok></halozati_egyetemes>")), 1)
            << d.rec.messages().value(0).text.toStdString();
        // Two more than the template, which already holds the seeded row: one for 1234 and one for
        // 1235, however often they are named.
        EXPECT_EQ(d.work(QStringLiteral("SELECT count(*) FROM irszam")).toInt(),
                  qav_value(d.template_file(), QStringLiteral("SELECT count(*) FROM irszam")).toInt() + 2);
        // Builds the street again from the postcode row the address points to and counts the
        // addresses where the two agree. char(160) is the no-break space, so the seeded code is
        // stripped to the form used in the street. An address with a wrong row drops out, and the
        // count falls short.
        EXPECT_EQ(d.work(QStringLiteral("SELECT count(*) FROM hal_ugyfelszolgalat e JOIN cim c ON c.cimid = e.id_cim JOIN irszam i ON "
                                        "i.irszamid = c.id_irszam WHERE c.uhsz = trim(i.irszam, ' ' || char(160)) || '/' || i.varos || '/' "
                                        "|| e.telefon"))
                      .toInt(),
                  int(named.size()));
        // Both spellings, the bare one and the one with spaces, have to point to the seeded row,
        // which makes 2 addresses.
        EXPECT_EQ(d.work(QStringLiteral("SELECT count(*) FROM cim c JOIN irszam i ON i.irszamid = c.id_irszam WHERE i.irszam = ?"), {seeded})
                      .toInt(),
                  2);
    }
}

// An element's text is stored without the blanks around it, whatever they are (ASCII blanks,
// a no-break space, an em space, line ends), and a text whose edges are no blanks, accented
// letters at them too, as it was written.
TEST(xml_import_network, element_texts_lose_the_blanks_around_them_only)
{
    // The third literal is split after its first two escapes because a hexadecimal escape takes
    // all the hex digits that follow, and the F of the street would count as one. The last text
    // also has a blank inside, which has to stay.
    const char* const streets[] = {
        "F\xc5\x91 utca 1.",  "  F\xc5\x91 utca 2.\t", "\xc2\xa0" "F\xc5\x91 utca 3.\xc2\xa0", "F\xc5\x91 utca 4.\xe2\x80\x83",
        "\r\n\xc5\x90rs utca 5/\xc5\x91\r\n", "\xc5\x90rs utca 6/\xc5\x91", "x", "\xc2\xa0x \xc3\xa9",
    };
    QByteArray services;
    // The running number goes into telefon and is the key by which a street is found again,
    // whatever became of the street's own text.
    for (size_t n = 0; n < std::size(streets); ++n)
        services += "<ugyfelszolgalat><irszam>1234</irszam><telepulesnev>Xfalu</telepulesnev><cim>" + QByteArray(streets[n]) +
                    "</cim><telefon>" + QByteArray::number(qulonglong(n)) + "</telefon></ugyfelszolgalat>";
    import_dir d;
    ASSERT_EQ(d.run(d.doc("<halozati_egyetemes><ugyfelszolgalatok>" + services + "</ugyfelszolgalatok></halozati_egyetemes>")), 1)
        << d.rec.messages().value(0).text.toStdString();
    for (size_t n = 0; n < std::size(streets); ++n) {
        SCOPED_TRACE(n);
        // The expected text comes from QString::trimmed(), which removes Unicode white space at
        // both ends, the no-break and em spaces included, and leaves blanks inside the text alone.
        EXPECT_EQ(d.work(QStringLiteral("SELECT c.uhsz FROM hal_ugyfelszolgalat e JOIN cim c ON c.cimid = e.id_cim WHERE trim(e.telefon) = ?"),
                         {QString::number(n)})
                      .toString(),
                  QString::fromUtf8(streets[n]).trimmed());
    }
}

// The ids later elements name: permanent points, support points and groups with an XML id
// each get one cross-reference row, elements without one none.
TEST(xml_import_network, the_cross_references_of_points_and_groups)
{
    // The list of cross-references belongs to the import's run object, which ctrl_import_xmlfile
    // does not hand out. The test therefore looks at it from inside, through a handler of its own
    // that is called while the document is being read.
    import_dir d;
    QStringList seen;
    // The registry is shared by the whole process while the handler holds seen by reference, so it
    // must not be called once this test is over. It is reached through the tag row inserted below,
    // and that row goes into this test's own reference file.
    postal::qav_xml_handlers::instance().add(QStringLiteral("qalo_ec_teszt_kereszthivatkozas"), [&](postal::qav_xml_import_run& run) {
        // last() is expected to be the number of references. seek() takes the category, the
        // network type, the name of the id element and its value, and gives the id of the stored
        // row. Groups stand outside the categories and are kept under 0 and 0.
        seen << QString::number(run.acrossreft.last())
             << QString::number(run.acrossreft.seek(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("posta_azon"), QStringLiteral("7")))
             << QString::number(run.acrossreft.seek(QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("tampont_azon"), QStringLiteral("3")))
             << QString::number(run.acrossreft.seek(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("csoport_azon"), QStringLiteral("Dél")));
    });
    {
        auto ref = db::database::open(db::container_path(d.env.dir_path(d.env.qav_dir_ref), QStringLiteral("qavxmlimpref")),
                                      db::database::mode::existing);
        ASSERT_TRUE(ref.ok());
        // The handler is tied to the end of telepules_csoportok, the last section of the document,
        // so the points, support points and groups have been read when it looks. Tied to an
        // earlier element it would see only part of the list.
        ASSERT_TRUE(ref->exec(QStringLiteral("INSERT INTO qavxmlimptag (tagnev, szulotag, zaroeljaras) VALUES ('telepules_csoportok', "
                                             "'halozati', 'qalo_ec_teszt_kereszthivatkozas')"))
                        .ok());
    }
    const QByteArray point = "<allando_hely><posta_azon>%1</posta_azon><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev>"
                             "<cim>Fő tér 1.</cim></allando_hely>";
    // Two permanent points, one of them with an empty id; one support point; two groups, one of
    // them without an id element. That is three elements with an id and two without.
    const QByteArray body = "<halozati_egyetemes><allando_helyek>" + QByteArray(point).replace("%1", "7") + QByteArray(point).replace("%1", "")
                            + "</allando_helyek><tampontok><tampont><tampont_azon>3</tampont_azon><telepitesi_irszam>6720"
                              "</telepitesi_irszam><telepitesi_telepulesnev>Szeged</telepitesi_telepulesnev><telepitesi_cim>Tanya 1."
                              "</telepitesi_cim></tampont></tampontok></halozati_egyetemes><telepules_csoportok><telepules_csoport>"
                              "<csoport_azon>Dél</csoport_azon><telepules><nev>Szeged</nev><irsz>6720</irsz></telepules>"
                              "</telepules_csoport><telepules_csoport><telepules><nev>Szeged</nev><irsz>6721</irsz></telepules>"
                              "</telepules_csoport></telepules_csoportok>";
    ASSERT_EQ(d.run(d.doc(body)), 1) << d.lines.join(u'\n').toStdString();
    // min(id) is the permanent point with the id 7, as it stands first in the document and the one
    // without an id is stored after it. The three values are in the order of the three seek()
    // calls.
    const QString ids = QStringLiteral("%1,%2,%3")
                            .arg(d.work("SELECT min(id) FROM hal_allandohely").toString(), d.work("SELECT id FROM hal_tampont").toString(),
                                 d.work("SELECT telcsopid FROM telcsop WHERE telcsopnev = 'Dél'").toString());
    EXPECT_EQ(seen.join(u','), QStringLiteral("3,") + ids);
    // The group without an id is stored with an empty name.
    EXPECT_EQ(d.work("SELECT count(*) FROM telcsop WHERE coalesce(telcsopnev, '') = ''").toInt(), 1);
}

// Two documents read one after the other in one run, each in a transaction of its own that is
// rolled back: the second stores what it stores read alone, whatever the first left behind (a
// postcode row it added, an interval whose end it never reached, a street stored early).
TEST(xml_import_network, a_second_document_of_a_run_reads_as_if_read_alone)
{
    // ctrl_import_xmlfile takes one path, so this test calls the reader underneath it and gives it
    // what it needs: a working database, the registered handlers and the loaded tag list.
    const QByteArray provider = "<szolgaltato><id>77</id><nev>Posta Kft.</nev></szolgaltato>";
    // The postcode is one that the first documents add too. The rollback takes that row away
    // again, so an id remembered from the first reading would name a row that is not there.
    const QByteArray office = "<halozati_egyetemes><allando_helyek><allando_hely><posta_azon>7</posta_azon><neve>Posta</neve>"
                              "<irszam>1234</irszam><telepulesnev>Xfalu</telepulesnev><cim>Fő tér 1.</cim><nyitva><hetfo><kezd>08:00</kezd>"
                              "<veg>12:00</veg></hetfo></nyitva></allando_hely></allando_helyek></halozati_egyetemes>";
    const struct {
        const char* name;
        QByteArray first;
        // False for a document that breaks off in the middle. The reader has to report that, and
        // what it had begun by then must not reach the second document.
        bool first_read;
    } cases[] = {
        {"a new postcode of the first, named again there",
         provider + customer_service("<irszam>1234</irszam><telepulesnev>Xfalu</telepulesnev><cim>Fő utca 1.</cim>")
             + customer_service("<irszam>1234</irszam><telepulesnev>Xfalu</telepulesnev><cim>Fő utca 3.</cim>"),
         true},
        {"the first cut off after an interval's start",
         provider + "<halozati_egyetemes><allando_helyek><allando_hely><posta_azon>8</posta_azon><neve>Posta</neve><irszam>1234</irszam>"
                    "<telepulesnev>Xfalu</telepulesnev><cim>Fő utca 2.</cim><nyitva><hetfo><kezd>07:00</kezd>",
         false},
        {"the first cut off after coordinates stored its address early",
         provider + "<halozati_egyetemes><allando_helyek><allando_hely><posta_azon>8</posta_azon><neve>Posta</neve><irszam>1234</irszam>"
                    "<telepulesnev>Xfalu</telepulesnev><koordinata><EOV><x>100000.0000</x><y>700000.0000</y></EOV></koordinata>",
         false},
    };
    import_dir d;
    const QString work_file = QDir(d.docs).filePath(QStringLiteral("work.db"));
    // The reading and the rollbacks happen on this copy; the template itself stays as it is.
    ASSERT_TRUE(QFile::copy(d.template_file(), work_file));
    auto work = db::database::open(work_file, db::database::mode::existing);
    ASSERT_TRUE(work.ok());
    auto ref = db::database::open(db::container_path(d.env.dir_path(d.env.qav_dir_ref), postal::qav_xml_import_ref_name),
                                  db::database::mode::existing);
    ASSERT_TRUE(ref.ok());
    // qav_xml_load_tags is given the registry along with the table, so the handlers have to be in
    // it before the rows are loaded.
    postal::import::qav_xml_register_import_handlers(postal::qav_xml_handlers::instance());
    const auto tags = postal::qav_xml_load_tags(*ref, postal::qav_xml_handlers::instance());
    ASSERT_TRUE(tags.ok());
    // The root is opened here and not closed. The caller adds the closing tag for a whole document
    // and leaves it out for one that is to break off.
    const auto write = [&](const QByteArray& body, const char* name) {
        const QString path = QDir(d.docs).filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<halozati>" + body);
        return path;
    };
    const QString second = write(provider + office + "</halozati>\n", "qax_qav_halozati_second.xml");
    // The rows the second document stores, read before its transaction is rolled back.
    const auto read = [&](postal::qav_xml_import_run& run, const QString& path, QStringList* rows) {
        // Reads one document in a transaction and rolls it back whatever the result, so the
        // database is the same before each reading. What can still pass from one document to the
        // next is the state kept in run, and that is what the test is after.
        EXPECT_TRUE(work->begin());
        // Two things have to hold for a whole reading: the reader got to the end, and
        // ndb_messerror is still 0.
        const bool whole = postal::qav_xml_read_document(run, path) && run.ndb_messerror == 0;
        if (rows)
            for (const char* sql : carried) {
                // The rows are taken in the order the query gives them and are not sorted, and
                // each ends with a semicolon as a cell of its own. A changed order, or a value
                // that moved into the neighbouring row, is therefore a difference.
                QStringList cells;
                EXPECT_TRUE(work->read(QString::fromLatin1(sql), {}, [&](const db::row_view& v) {
                    for (int i = 0; i < v.count(); ++i)
                        cells << v.value(i).toString();
                    cells << QStringLiteral(";");
                }));
                *rows << cells.join(u'|');
            }
        EXPECT_TRUE(work->rollback());
        return whole;
    };
    const auto fresh_run = [&] {
        // Each run object starts with nothing read and gets its own copy of the tag list, while
        // they share the one open database. That is why only one of them may be in a transaction
        // at a time.
        postal::qav_xml_import_run run;
        run.db = &*work;
        run.tags = *tags;
        return run;
    };
    QStringList alone;
    {
        // The yardstick: the second document read by a run that has read nothing else. The check
        // after this block makes sure that the new postcode is in the text, so two empty results
        // cannot pass as equal.
        postal::qav_xml_import_run run = fresh_run();
        ASSERT_TRUE(read(run, second, &alone)) << d.rec.messages().value(0).text.toStdString();
    }
    ASSERT_TRUE(alone.join(u'\n').contains(QStringLiteral("1234|Xfalu|Fő tér 1.")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.rec.clear();
        // One run object serves both documents. A new one for the second would hide whatever the
        // first had left behind.
        postal::qav_xml_import_run run = fresh_run();
        EXPECT_EQ(read(run, write(c.first + (c.first_read ? "</halozati>\n" : ""), "qax_qav_halozati_first.xml"), nullptr), c.first_read);
        d.rec.clear();
        // An error left by a broken first document would make read() give false for the second,
        // however well that was read. The caller therefore clears it between the two, together
        // with the recorded boxes.
        run.ndb_messerror = 0;
        QStringList after;
        EXPECT_TRUE(read(run, second, &after)) << d.rec.messages().value(0).text.toStdString();
        EXPECT_EQ(after, alone);
        // State that was carried over could also show as a complaint alone, for example about an
        // interval begun earlier, so no box may appear either.
        EXPECT_TRUE(d.rec.messages().isEmpty()) << d.rec.messages().value(0).text.toStdString();
    }
}

// Each failure stops the import with its box; the copy keeps nothing of the document.
TEST(xml_import_network, failures_leave_the_copy_as_the_template)
{
    // The settlement served by this point has a kiszolgalt_kulterulet, so reading it reaches
    // hal_tampont_kulter, the table that one of the cases drops.
    const QByteArray point = "<tampontok><tampont><tampont_azon>3</tampont_azon><telepitesi_irszam>6720</telepitesi_irszam>"
                             "<telepitesi_telepulesnev>Szeged</telepitesi_telepulesnev><telepitesi_cim>Tanya 1.</telepitesi_cim>"
                             "<kiszolgalt_telepulesek><kiszolgalt_telepules><kiszolg_irszam>6720</kiszolg_irszam><kiszolgalt_kulteruletek>"
                             "<kiszolgalt_kulterulet>A tanya</kiszolgalt_kulterulet></kiszolgalt_kulteruletek></kiszolgalt_telepules>"
                             "</kiszolgalt_telepulesek></tampont></tampontok>";
    // The smallest complete definition, one service and the whole country. It makes a single
    // hal_telepules row, which the trigger then stops.
    const QByteArray area = "<szolgaltatas><szolgaltatas_tipus>levelkuldemeny_kezbesitese</szolgaltatas_tipus><orszagos>true</orszagos>"
                            "</szolgaltatas>";
    const struct {
        // A case is a body, a box and, where the document alone cannot cause the failure, a change
        // to the template. A BEFORE INSERT trigger with RAISE(ABORT) makes one table refuse new
        // rows while it stays readable, so its rows can still be counted after the run.
        const char* name;
        // The place of the coordinates matters: followed by a street they are refused here, while
        // coordinates with no street at all are read in the earlier test of small documents. The
        // order within an address is thus street first, then coordinates.
        QByteArray body;
        const char* title;
        // Some of these texts go on into the record's data. The interval case, for instance, pins
        // the names of the parts, the \r\n line ends and the padded form of the hours, 8: 0 - 12:
        // 0.
        const char* told;
        const char* template_sql;  // run on the template first (a failure made there)
    } cases[] = {
        {"a support point nobody carries",
         areas("<szolgaltatas><szolgaltatas_tipus>levelkuldemeny_kezbesitese</szolgaltatas_tipus><tampont_azon>8</tampont_azon></szolgaltatas>"),
         "Adatbázis probléma", "A hal_telepules táblában nem tudtam minden támpont hivatkozást feltölteni!", ""},
        {"a group nobody carries",
         areas("<szolgaltatas><szolgaltatas_tipus>levelkuldemeny_kezbesitese</szolgaltatas_tipus><telepules_csoport_azon>X"
               "</telepules_csoport_azon></szolgaltatas>"),
         "Adatbázis probléma", "A hal_telepules táblában nem tudtam minden település csoport hivatkozást feltölteni!", ""},
        {"coordinates before the street",
         customer_service("<irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><koordinata><EOV><x>100000.0000</x><y>700000.0000</y>"
                          "</EOV></koordinata><cim>Fő utca 1.</cim>"),
         "Mentési probléma", "Korábban már el kellett volna mentődnie a cím rekordnak!", ""},
        {"coordinates outside Hungary",
         customer_service("<irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><cim>Fő utca 1.</cim><koordinata><WGS84><N>52.50000000</N>"
                          "<E>13.40000000</E></WGS84></koordinata>"),
         "Xml adathiba", "A koordináta kívül esik a magyarországi tartományon!", ""},
        {"an address under an element that has none", "<valami><irszam>6720</irszam><cim>Fő utca 1.</cim></valami>",
         "Szülő osztály probléma", "Nem beazonosítható, hogy a cím adat melyik hálózati elemhez tartozik!",
         "INSERT INTO qavxmlimptag (tagnev, szulotag, objektum, mezo, tipus, zaroeljaras) VALUES ('cim', 'valami', 'ocim', 'uhsz', 'C', "
         "'qalo_ec_cim')"},
        {"a postcode under another grandparent", "<valami><telepules><nev>Xfalu</nev><irsz>1234</irsz></telepules></valami>",
         "Mentési probléma", "Nagyszülő tag: valami", ""},
        {"an area without a service found", areas("<szolgaltatas><szolgaltatas_tipus>nincs_ilyen</szolgaltatas_tipus><orszagos>true"
                                                  "</orszagos></szolgaltatas>"),
         "Xml probléma", "Nincs szolgáltatás hozzárendelve a terület csoporthoz!", ""},
        {"a served-area row not written", areas(area), "Mentési probléma",
         "Sikertelen mentési kísérlet az új szolgáltatási terület adatainak kiírásakor!",
         "CREATE TRIGGER t_fail BEFORE INSERT ON hal_telepules BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
        {"an interval not written",
         customer_service("<irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><cim>Fő utca 1.</cim>",
                          "<nyitva><hetfo><kezd>08:00</kezd><veg>12:00</veg></hetfo></nyitva>"),
         "Mentési probléma", "Cím: Fő utca 1.\r\nNap kódja: 1\r\nIdőköz: 8: 0 - 12: 0\r\n",
         "CREATE TRIGGER t_fail BEFORE INSERT ON idokoz BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
        {"an address not written", customer_service("<irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><cim>Fő utca 1.</cim>"),
         "Mentési probléma", "Sikertelen mentési kísérlet az új cím adatainak kiírásakor!\r\nNem folytatható a beolvasás!\r\n"
                             "Irányítószám: 6720\r\nUtca, házszám: Fő utca 1.",
         "CREATE TRIGGER t_fail BEFORE INSERT ON cim BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
        {"a table missing from the copy", "<halozati_egyetemes>" + point + "</halozati_egyetemes>", "Mentési probléma",
         "Nincs megnyitva a hal_tampont_kulter tábla, valami bezárta!", "DROP TABLE hal_tampont_kulter"},
        {"a group without a provider", "<telepules_csoportok><telepules_csoport><csoport_azon>D</csoport_azon></telepules_csoport>"
                                       "</telepules_csoportok>",
         "Xml adathiba", "Nincs megadva, hogy melyik szolgáltatóhoz kellene a település csoportot rögzíteni!",
         "UPDATE ceg SET cegid = 0"},  // no provider element: the document is read without one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        import_dir d;
        // Made anew for each case because one of them empties it; the others read as the provider
        // with the id 77.
        QByteArray provider = "<szolgaltato><id>77</id><nev>Posta Kft.</nev></szolgaltato>";
        if (*c.template_sql) {
            const QString sql = QString::fromUtf8(c.template_sql);
            // A statement that names qavxmlimptag belongs to the file with the tag table, any
            // other to the data template. A trigger put into the wrong file would find no table of
            // that name there.
            const QString file = sql.contains(u"qavxmlimptag")
                                     ? db::container_path(d.env.dir_path(d.env.qav_dir_ref), QStringLiteral("qavxmlimpref"))
                                     : d.template_file();
            // This statement is a marker and is not run. It stands for a document without a
            // provider element, so that the group is read while no provider is known.
            if (sql.startsWith(u"UPDATE ceg"))
                provider = QByteArray();
            else {
                // Opened and closed within this branch, so the change is in the file before run()
                // starts from it.
                auto db = db::database::open(file, db::database::mode::existing);
                ASSERT_TRUE(db.ok());
                ASSERT_TRUE(db->exec(sql).ok()) << c.template_sql;
            }
        }
        EXPECT_EQ(d.run(d.doc(c.body, provider)), -1);
        EXPECT_TRUE(d.saw_box(QString::fromUtf8(c.title), QString::fromUtf8(c.told)))
            << (d.rec.messages().isEmpty() ? std::string() : d.rec.messages().last().text.toStdString());
        // The question whether to view what was read must not be asked after a failure, as nothing
        // of the document was kept.
        EXPECT_FALSE(d.rec.saw(QStringLiteral("Meg kívánja tekinteni")));
        d.expect_template_rows();
    }
}

// Routes, stops, notices and their substitutes, processing points and contributors of small
// documents.
TEST(xml_import_network, routes_notices_and_the_elements_they_name)
{
    const QByteArray office = "<allando_helyek><allando_hely><posta_azon>7</posta_azon><neve>Posta</neve><irszam>6720</irszam>"
                              "<telepulesnev>Szeged</telepulesnev><cim>Fő tér 1.</cim></allando_hely></allando_helyek>";
    // %1 is the id of the permanent point. The one stop gives its settlement with neither hours
    // nor a stay address, so the settlement has to be kept without the help of either.
    const QByteArray route = "<mobilposta><mobiljarat_azon>M1</mobiljarat_azon><posta_azon>%1</posta_azon><mobiljaratadatok>"
                             "<mobiljaratadat><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><felvetel>true</felvetel>"
                             "</mobiljaratadat></mobiljaratadatok></mobilposta>";
    // The declared return type matters where Qt's string builder is switched on: + then gives a
    // proxy that refers to its operands, and it has to become a QByteArray before they go.
    // tajekoztat closes each notice, whatever the case puts before it.
    const auto notice = [](const QByteArray& inside) -> QByteArray {
        return "<tajekoztatasok><tajekoztatas>" + inside + "<tajekoztat>honlap</tajekoztat></tajekoztatas></tajekoztatasok>";
    };
    const struct {
        // In the query on the substitutes, helysitett and helysito are printed side by side: 10 is
        // an element the notice replaces, 01 one that stands in for it. The repeated posta_azon 7
        // is stored a second time, so three ids and one other address make four rows. The 1 at the
        // end shows that id_helyett names the last of them.
        const char* name;
        QByteArray body;
        // Two routes may carry the same number, and a notice then means the one read first. The
        // expected hal_mobilposta 1 2 is the type, a true comparison with the lowest route id, and
        // the two routes that know their permanent point.
        const char* sql;
        // A moment is split into a day and a time: 2026-03-05T00:00:00 becomes 2026-03-05 and
        // 00:00:00. A day alone is accepted for the end and leaves the time empty. For the two
        // processing points 1,0 means that the second, which has no address, does not take over
        // that of the first.
        const char* expected;
        const char* told;
    } cases[] = {
        {"a stop without a stay address or settlement hours keeps its settlement",
         "<halozati_egyetemes><mobilpostak>" + QByteArray(route).replace("%1", "9") + "</mobilpostak></halozati_egyetemes>",
         "SELECT s.id_cim_tar || ' ' || i.irszam || ' ' || c.uhsz || ' ' || s.felvetel || ' ' || m.jaratszam || ' ' || m.id_allandohely "
         "FROM hal_mobilposta_tartozkodas s JOIN hal_mobilposta m ON m.id = s.id_mobilposta JOIN cim c ON c.cimid = s.id_cim_tel "
         "JOIN irszam i ON i.irszamid = c.id_irszam",
         "0 6720 MobilPosta_Telepules 1 M1 0", "- A(z) 9 posta_azon nem található a korábban beolvasott állandó helyek között"},
        {"of two routes of one number a notice names the first",
         "<halozati_egyetemes>" + office + "<mobilpostak>" + QByteArray(route).replace("%1", "7") + QByteArray(route).replace("%1", "7")
             + "</mobilpostak>" + notice("<helyettesitett_elemek><mobiljarat_azon>M1</mobiljarat_azon></helyettesitett_elemek>")
             + "</halozati_egyetemes>",
         "SELECT l.tipus || ' ' || (l.id_tipus = (SELECT min(id) FROM hal_mobilposta)) || ' ' || (SELECT count(*) FROM hal_mobilposta WHERE "
         "id_allandohely > 0) FROM hal_tajekoztatas_helyettes l",
         "hal_mobilposta 1 2", ""},
        {"three substituted ids and an other address",
         "<halozati_egyetemes>" + office + "<levelgyujtok><levelgyujto><levelgyujto_azon>5</levelgyujto_azon><posta_azon>7</posta_azon>"
             "<irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><cim>Kis utca 1.</cim></levelgyujto></levelgyujtok>"
             + notice("<helyettesitett_elemek><posta_azon>7</posta_azon><levelgyujto_azon>5</levelgyujto_azon><posta_azon>7</posta_azon>"
                      "</helyettesitett_elemek><helyettesito_elem><egyeb_helyettesito><ideiglenes_irszam>6720</ideiglenes_irszam>"
                      "<ideiglenes_telepulesnev>Szeged</ideiglenes_telepulesnev><ideiglenes_cim>Nagy utca 2.</ideiglenes_cim>"
                      "<ideiglenes_nyitva><kedd><kezd>08:00</kezd><veg>12:00</veg></kedd></ideiglenes_nyitva></egyeb_helyettesito>"
                      "</helyettesito_elem>")
             + "</halozati_egyetemes>",
         "SELECT group_concat(n, ',') FROM (SELECT l.helysitett || l.helysito || ':' || l.tipus || ':' || coalesce((SELECT c.uhsz || '/' || "
         "k.kod_hetnap || '/' || k.start_oo || '-' || k.stop_oo FROM cim c JOIN idokoz k ON k.id_cim = c.cimid WHERE l.tipus = 'cim' AND "
         "c.cimid = l.id_tipus), '') || ':' || (t.id_helyett = l.helyettid) AS n FROM hal_tajekoztatas_helyettes l JOIN hal_tajekoztatas t "
         "ON t.id = l.id_haltaj ORDER BY l.helyettid)",
         "10:hal_allandohely::0,10:hal_levelgyujto::0,10:hal_allandohely::0,01:cim:Nagy utca 2./2/8-12:1", ""},
        {"an other address without a street keeps its postcode and hours",
         "<halozati_egyetemes>"
             + notice("<helyettesito_elem><egyeb_helyettesito><ideiglenes_irszam>6720</ideiglenes_irszam><ideiglenes_telepulesnev>Szeged"
                      "</ideiglenes_telepulesnev><ideiglenes_nyitva><szerda><kezd>09:00</kezd><veg>10:00</veg></szerda></ideiglenes_nyitva>"
                      "</egyeb_helyettesito></helyettesito_elem>")
             + "</halozati_egyetemes>",
         "SELECT l.tipus || ':' || i.irszam || ':' || (SELECT group_concat(k.kod_hetnap || '/' || k.start_oo) FROM idokoz k WHERE k.id_cim = "
         "c.cimid) || ':' || (t.id_helyett = l.helyettid) FROM hal_tajekoztatas_helyettes l JOIN hal_tajekoztatas t ON t.id = l.id_haltaj "
         "JOIN cim c ON c.cimid = l.id_tipus JOIN irszam i ON i.irszamid = c.id_irszam",
         "cim:6720:3/9:1", ""},
        {"the closure's start and end as date and time",
         "<halozati_egyetemes>" + notice("<szunet_kezd>2026-03-05T00:00:00</szunet_kezd><szunet_vege>2026-03-06T23:59:59</szunet_vege>")
             + "</halozati_egyetemes>",
         "SELECT datum_tol || '|' || ido_tol || '|' || coalesce(datum_ig, '') || '|' || ido_ig FROM hal_tajekoztatas",
         "2026-03-05|00:00:00|2026-03-06|23:59:59", ""},
        {"a closure's end given as a date alone",
         "<halozati_egyetemes>" + notice("<szunet_vege>2026-06-01</szunet_vege>") + "</halozati_egyetemes>",
         "SELECT datum_ig || '|' || coalesce(ido_ig, '') FROM hal_tajekoztatas", "2026-06-01|", ""},
        {"a parcel locker of category 3 records no id",
         "<halozati_nem_helyettesito><csomag_automatak><csomag_automata><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev>"
         "<cim>Mars tér</cim><akadalymentesitett>true</akadalymentesitett></csomag_automata></csomag_automatak></halozati_nem_helyettesito>",
         "SELECT coalesce(e.xmloutref, '') || '|' || e.akadmentes || '|' || h.kod_hsztip || h.kod_heltip FROM hal_csomagautomata e JOIN "
         "halozat h ON h.halozatid = e.id_halozat",
         "|1|37", ""},
        {"a processing point without an address after one with",
         "<halozati_egyetemes><feldolgozo_pontok><feldolgozo_pont><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev><cim>Ipar utca 5."
         "</cim></feldolgozo_pont><feldolgozo_pont></feldolgozo_pont></feldolgozo_pontok></halozati_egyetemes>",
         "SELECT group_concat(id_cim > 0, ',') FROM (SELECT id_cim FROM hal_feldolgozopont ORDER BY id)", "1,0", ""},
        {"a contributor's unknown service and its kind",
         "<halozati_egyetemes><kozremukodok><kozremukodo><kozremukodo_neve>Futár Kft.</kozremukodo_neve><cim_irszam>6720</cim_irszam>"
         "<cim_telepulesnev>Szeged</cim_telepulesnev><cim_telepulesresz>Alsóváros</cim_telepulesresz><cim_utca_hazszam>Fő utca 3."
         "</cim_utca_hazszam><kozremukodo_tip>Közvetítő</kozremukodo_tip><gyujtes>true</gyujtes><szolg_tipus>nincs_ilyen</szolg_tipus>"
         "<szolg_tipus>levelkuldemeny_kezbesitese</szolg_tipus></kozremukodo></kozremukodok></halozati_egyetemes>",
         "SELECT e.kmcegnev || '|' || e.id_kmtipus || '|' || e.gyujtes || '|' || c.varosresz || '|' || (SELECT group_concat(id_szolgal) FROM "
         "hal_kozremukodo_szolg s WHERE s.id_halkoz = e.id) FROM hal_kozremukodo e JOIN cim c ON c.cimid = e.id_cim",
         "Futár Kft.|2|1|Alsóváros|5", "- Nem található >nincs_ilyen< érték a szolgaltatas táblában!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        import_dir d;
        ASSERT_EQ(d.run(d.doc(c.body)), 1) << d.lines.join(u'\n').toStdString() << d.rec.messages().value(0).text.toStdString();
        EXPECT_EQ(d.work(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.expected));
        if (*c.told) {
            const QString told = d.log() + d.lines.join(u'\n');
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        }
    }
}

// A notice that names an element read after it, or an insert that fails in one of the
// element handlers, stops the import; the copy keeps nothing of the document.
TEST(xml_import_network, element_failures_leave_the_copy_as_the_template)
{
    // A section of its own, so that a case can put it before the notice that names the box or
    // after it. Only the first order can be read, as a notice looks for its elements among those
    // already stored.
    const QByteArray box = "<levelgyujtok><levelgyujto><levelgyujto_azon>5</levelgyujto_azon><irszam>6720</irszam><telepulesnev>Szeged"
                           "</telepulesnev><cim>Kis utca 1.</cim></levelgyujto></levelgyujtok>";
    // The stop has settlement hours, and hours hang on an address, so its settlement has to be
    // stored as one. With the trigger on cim the box therefore speaks of that address and not of
    // the stop.
    const QByteArray stop = "<mobilpostak><mobilposta><mobiljarat_azon>M1</mobiljarat_azon><mobiljaratadatok><mobiljaratadat><irszam>6720"
                            "</irszam><telepulesnev>Szeged</telepulesnev><telepules_ido><hetfo><kezd>08:00</kezd><veg>09:00</veg></hetfo>"
                            "</telepules_ido></mobiljaratadat></mobiljaratadatok></mobilposta></mobilpostak>";
    // Without an address and with one known service, so the inserts of interest are the
    // contributor's own and that of its service.
    const QByteArray helper = "<kozremukodok><kozremukodo><kozremukodo_neve>Futár Kft.</kozremukodo_neve><szolg_tipus>"
                              "levelkuldemeny_kezbesitese</szolg_tipus></kozremukodo></kozremukodok>";
    const struct {
        const char* name;
        QByteArray body;
        const char* told;
        // Here the name of a table and not a statement: the loop builds the failing trigger for
        // it. It is empty for the one case that fails by the order of its elements.
        const char* template_sql;
    } cases[] = {
        {"a substituted element read after the notice",
         "<halozati_egyetemes><tajekoztatasok><tajekoztatas><helyettesitett_elemek><levelgyujto_azon>5</levelgyujto_azon>"
         "</helyettesitett_elemek></tajekoztatas></tajekoztatasok>" + box + "</halozati_egyetemes>",
         "A(z) <levelgyujto_azon> elemben megadott azonosító (5) nem található a tájékoztatás előtt beolvasott elemek között!", ""},
        {"a letter box not written", "<halozati_egyetemes>" + box + "</halozati_egyetemes>",
         "Sikertelen mentési kísérlet az új levélgyűjtő adatainak kiírásakor!", "hal_levelgyujto"},
        {"a stop not written", "<halozati_egyetemes>" + stop + "</halozati_egyetemes>",
         "Sikertelen mentési kísérlet a mobil postához tartozó új járat adatainak kiírásakor!", "hal_mobilposta_tartozkodas"},
        {"a parcel locker not written", "<halozati_egyetemes><csomag_automatak><csomag_automata><irszam>6720</irszam><telepulesnev>Szeged"
                                        "</telepulesnev><cim>Mars tér</cim></csomag_automata></csomag_automatak></halozati_egyetemes>",
         "Sikertelen mentési kísérlet az új csomagautomata elem adatainak kiírásakor!", "hal_csomagautomata"},
        {"a stop's settlement address not written", "<halozati_egyetemes>" + stop + "</halozati_egyetemes>",
         "Sikertelen mentési kísérlet a mobil posta település cím adatainak kiírásakor!", "cim"},
        {"a route not written", "<halozati_egyetemes>" + stop + "</halozati_egyetemes>",
         "Sikertelen mentési kísérlet az új mobil posta adatainak kiírásakor!", "hal_mobilposta"},
        {"a contributor not written", "<halozati_egyetemes>" + helper + "</halozati_egyetemes>",
         "Sikertelen mentési kísérlet az új közrműködő elem adatainak kiírásakor!", "hal_kozremukodo"},
        {"a contributor's service not written", "<halozati_egyetemes>" + helper + "</halozati_egyetemes>",
         "Sikertelen mentési kísérlet a közreműködőhöz tartozó új szolgáltatás adatainak kiírásakor!", "hal_kozremukodo_szolg"},
        {"a processing point not written", "<halozati_egyetemes><feldolgozo_pontok><feldolgozo_pont><irszam>6720</irszam><telepulesnev>Szeged"
                                           "</telepulesnev><cim>Ipar utca 5.</cim></feldolgozo_pont></feldolgozo_pontok></halozati_egyetemes>",
         "Sikertelen mentési kísérlet az új feldolgozópont elem adatainak kiírásakor!", "hal_feldolgozopont"},
        {"a notice not written", "<halozati_egyetemes><tajekoztatasok><tajekoztatas><tajekoztat>honlap</tajekoztat></tajekoztatas>"
                                 "</tajekoztatasok></halozati_egyetemes>",
         "Sikertelen mentési kísérlet az új tájékoztatás elem adatainak kiírásakor!", "hal_tajekoztatas"},
        {"a substitute not written",
         "<halozati_egyetemes>" + box + "<tajekoztatasok><tajekoztatas><helyettesitett_elemek><levelgyujto_azon>5</levelgyujto_azon>"
         "</helyettesitett_elemek></tajekoztatas></tajekoztatasok></halozati_egyetemes>",
         "Sikertelen mentési (insert) kísérlet a hal_tajekoztatas_helyettes táblába", "hal_tajekoztatas_helyettes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        import_dir d;
        if (*c.template_sql) {
            // The trigger has to be in the template before run(), since the copy is made from it.
            // It stops one table only, so rows stored ahead of the failure, such as the network
            // row of the section, have to be taken back.
            auto db = db::database::open(d.template_file(), db::database::mode::existing);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE(db->exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")
                                     .arg(QLatin1String(c.template_sql)))
                            .ok());
        }
        EXPECT_EQ(d.run(d.doc(c.body)), -1);
        EXPECT_TRUE(d.saw_box(QStringLiteral("Mentési probléma"), QString::fromUtf8(c.told)))
            << (d.rec.messages().isEmpty() ? std::string() : d.rec.messages().last().text.toStdString());
        d.expect_template_rows();
        // expect_template_rows() does not list the tables of these elements, so they are counted
        // here in the same way, against the template.
        for (const char* table : {"hal_levelgyujto", "hal_mobilposta", "hal_mobilposta_tartozkodas", "hal_csomagautomata", "hal_tajekoztatas",
                                  "hal_tajekoztatas_helyettes", "hal_kozremukodo", "hal_kozremukodo_szolg", "hal_feldolgozopont"}) {
            const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table));
            EXPECT_EQ(d.work(sql).toInt(), qav_value(d.template_file(), sql).toInt()) << table;
        }
    }
}

// What the price document carries, by natural keys: the not-given values of an extra service
// only where its kind writes them, the size limit only when all three sizes are given.
const char* const prices_carried[] = {
    "SELECT cegnev, quva_cegid FROM ceg",
    "SELECT p.termeknev, g.tercsopnev, p.kod_hsztip, s.szolgnev_xml, p.atfutido, CASE WHEN p.merkor_sz > 0 AND p.merkor_h > 0 AND "
    "p.merkor_m > 0 THEN p.merkor_sz || 'x' || p.merkor_h || 'x' || p.merkor_m END FROM ar_termek p LEFT JOIN ardef_termekcsoport g ON "
    "g.tercsopid = p.id_tercsop LEFT JOIN szolgaltatas s ON s.id = p.id_szolgal",
    "SELECT p.termeknev, b.suly_tol, b.suly_ig FROM ar_szolgar b JOIN ar_termek p ON p.termekid = b.id_termek",
    "SELECT p.termeknev, b.suly_tol, z.zonadefnev, round(a.ar, 2), round(a.afakulcs, 2) FROM ar_szolgar_zona a JOIN ar_szolgar b ON "
    "b.szolgarid = a.id_szolgar JOIN ar_termek p ON p.termekid = b.id_termek JOIN zonadef z ON z.zonadefid = a.id_zonadef",
    "SELECT p.termeknev, b.suly_tol, k.km_tol, k.km_ig, round(k.ar, 2), round(k.afakulcs, 2), k.kmartipus FROM ar_szolgar_km k JOIN "
    "ar_szolgar b ON b.szolgarid = k.id_szolgar JOIN ar_termek p ON p.termekid = b.id_termek",
    "SELECT p.termeknev, t.tsztipnev, coalesce(e.leiras, ''), round(e.alapdij, 2), round(e.fd_alapter, 2), round(e.fd_targyer, 2), "
    "round(e.afakulcs, 2), CASE WHEN e.id_tsztip IN (4, 5, 6, 7) THEN e.fixar END, CASE WHEN e.id_tsztip IN (1, 2) OR (e.id_tsztip IN "
    "(4, 6, 7) AND e.fixar <> 'I') THEN e.sav_tol || '/' || CASE WHEN e.sav_ig > 0 THEN e.sav_ig ELSE '' END END, CASE WHEN e.id_tsztip "
    "IN (4, 6, 7) AND e.fixar <> 'I' THEN e.sav_alape END, CASE WHEN e.id_tsztip = 3 THEN e.id_idogar || '/' || CASE WHEN e.id_idogar IN "
    "(1, 2) THEN e.idogar_ora ELSE '' END END, CASE WHEN e.id_tsztip = 5 AND e.fixar <> 'I' THEN e.korf_minci || '/' || e.korf_arpci END "
    "FROM ar_tobbletszolg e JOIN ar_termek p ON p.termekid = e.id_termek LEFT JOIN ardef_tobbletszolgtip t ON t.tsztipid = e.id_tsztip",
    "SELECT zonadefnev, fixonlyhun FROM zonadef",
    "SELECT z.zonadefnev, o.orszagnev FROM zonadef_orszag m JOIN zonadef z ON z.zonadefid = m.id_zonadef JOIN orszag o ON "
    "o.orszagid = m.id_orszag",
};

// Sends the price fixture through one export and one import and compares the two databases by the
// prices_carried queries, which join names instead of ids. The file is not written a second time
// here; the next test does that, with values chosen for their digits.
TEST(xml_import_prices, an_exported_price_list_reads_back_into_a_fresh_copy)
{
    full_prices t;
    // The zone editor marks the domestic zone; a time guarantee from the next day has its hours.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE zonadef SET fixonlyhun = (zonadefnev = 'Magyarország')")).ok());
    // The fixture stores this guarantee with hours of -1, and the export leaves such a row out of
    // the document. With 12 hours it is written and can be expected back.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE ar_tobbletszolg SET idogar_ora = 12 WHERE id_idogar = 2")).ok());
    ui::message_recorder rec(ui::id_no);
    postal::qav_xml_export x(t.ctx.radioenv);
    // The kind chooses the document and also the file's name, so the same constant is passed to
    // target() wherever the file is meant. Without it target() gives the name of the network
    // document.
    ASSERT_TRUE(t.run(x, postal::qav_xml_kind_price)) << t.log_text().toStdString();
    expect_schema_valid(t.target(postal::qav_xml_kind_price), "qav_arinformacio.xsd");
    ASSERT_FALSE(postal::qav_xmlimpref_template(t.env).isEmpty());
    postal::qav_xml_import imp(t.env);
    QStringList lines;
    imp.progress = [&](const QString& line) { lines << line; };
    const int code = imp.ctrl_import_xmlfile(t.target(postal::qav_xml_kind_price));
    for (const ui::message_request& m : rec.messages())
        lines << m.title + QStringLiteral(": ") + m.text;
    ASSERT_EQ(code, 1) << lines.join(u'\n').toStdString();
    const QString copy = db::container_path(postal::qav_xml_import_dir(t.env), QStringLiteral("quva_qav"));
    for (const char* sql : prices_carried) {
        SCOPED_TRACE(sql);
        // Source first, then the copy. The queries round prices and rates to two places, as this
        // test is about rows and their links and not about the last digits.
        const QStringList want = rows_of(t.qav_file(), QString::fromLatin1(sql));
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(rows_of(copy, QString::fromLatin1(sql)), want);
    }
}

// The whole price list round trip with each price, fee, rate and hour at its five decimals and
// the time guarantee of the next day left without its hours: export, import into a fresh copy,
// export the copy again. The second file is the first byte for byte; the row the first run
// left out is named in its log, so the copy never holds a kind it cannot write.
TEST(xml_import_prices, the_price_list_round_trip_keeps_every_digit)
{
    // Stores values that would show a lost digit, exports, imports and exports again. The two
    // files are compared instead of the rows, so a digit lost on either way, in writing or in
    // reading, makes them differ.
    full_prices t;
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE zonadef SET fixonlyhun = (zonadefnev = 'Magyarország')")).ok());
    // One value goes into all rows of a table. The document writes five decimals, so 2.12345 has
    // to come through unchanged; the km price below adds nine digits before the point, fourteen in
    // all, which a double still holds.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE ar_szolgar_zona SET ar = 2.12345, afakulcs = 27.12345")).ok());
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE ar_szolgar_km SET ar = 123456789.12345, afakulcs = 5.00001")).ok());
    // Values with fewer decimals are filled up, 99.999 being written as 99.99900. The 0.00001 is
    // the smallest step that five places can show.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE ar_tobbletszolg SET alapdij = 99.999, fd_alapter = 0.00001, fd_targyer = 1.5, "
                                         "afakulcs = 18.00005")).ok());
    // Only guarantees of kind 1 get hours, and these with a fraction. The one of kind 2 keeps its
    // -1, so the export has to leave it out and say so in its log.
    ASSERT_TRUE(t.db.exec(QStringLiteral("UPDATE ar_tobbletszolg SET idogar_ora = 12.5 WHERE id_idogar = 1")).ok());
    ui::message_recorder rec(ui::id_no);
    postal::qav_xml_export first(t.ctx.radioenv);
    ASSERT_TRUE(t.run(first, postal::qav_xml_kind_price)) << t.log_text().toStdString();
    const QByteArray written = qaltin::testing::read_file(t.target(postal::qav_xml_kind_price));
    EXPECT_TRUE(written.contains("<ar>2.12345</ar>"));
    EXPECT_TRUE(written.contains("<tobbletszolg_alapdij>99.99900</tobbletszolg_alapdij>"));
    EXPECT_TRUE(t.log_text().contains(QStringLiteral("nincs megadva az időgarancia óráinak száma"))) << t.log_text().toStdString();
    ASSERT_FALSE(postal::qav_xmlimpref_template(t.env).isEmpty());
    postal::qav_xml_import imp(t.env);
    ASSERT_EQ(imp.ctrl_import_xmlfile(t.target(postal::qav_xml_kind_price)), 1);
    const QString copy_dir = postal::qav_xml_import_dir(t.env);
    const QString copy = db::container_path(copy_dir, QStringLiteral("quva_qav"));
    // A time guarantee whose id_idogar is not 1 to 4 is one that the second export could not
    // write. The extra service is recognised by its xmlname, so the query does not depend on the
    // number of its type.
    EXPECT_EQ(qav_value(copy, QStringLiteral("SELECT count(*) FROM ar_tobbletszolg WHERE id_idogar NOT BETWEEN 1 AND 4 AND id_tsztip IN "
                                             "(SELECT tsztipid FROM ardef_tobbletszolgtip WHERE xmlname = 'idogarancia')"))
                  .toInt(),
              0);

    // Set up as in the network round trip: the same environment with the data directory of the
    // copy, then the provider found by its number and the same moment on the clock.
    shell::radiokornyezet on_copy = t.ctx.radioenv;
    on_copy.qav_dir_data = copy_dir;
    postal::qav_xml_export again(on_copy);
    again.env().qav_defszolgaltatocegid = qav_value(copy, QStringLiteral("SELECT cegid FROM ceg WHERE quva_cegid = 7")).toInt();
    ASSERT_TRUE(again.start({QStringLiteral("Normal")}));
    again.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)); };
    const QString second = QDir(t.tmp()).filePath(QStringLiteral("masodik_arinformacio.xml"));
    ASSERT_TRUE(again.ctrl_export_xmlfile(postal::qav_xml_kind_price, second));
    EXPECT_EQ(QString::fromUtf8(qaltin::testing::read_file(second)), QString::fromUtf8(written));
}

// A product of category 1 with these extra services, for the documents below.
QByteArray product(const QByteArray& extras, const QByteArray& bands = {}, const QByteArray& name = "Levél")
{
    // The wrappers szolg_arak and tobbletszolgok are written only when they have content, so
    // product({}) is a product without prices and extra services, and no empty wrapper is ever
    // read.
    return "<termek><termeknev>" + name + "</termeknev><termekcsoport>Levélküldemény</termekcsoport><egyetemes_szolg>"
           "levelkuldemeny_kezbesitese</egyetemes_szolg>" + (bands.isEmpty() ? QByteArray() : "<szolg_arak>" + bands + "</szolg_arak>")
           + (extras.isEmpty() ? QByteArray() : "<tobbletszolgok>" + extras + "</tobbletszolgok>") + "</termek>";
}

QByteArray extra(const QByteArray& kind)
{
    // Adds a base fee of 10 after the kind element, as a value to recognise the stored row by.
    // Other services, tobbletszolg_egyeb, are not built here: they are elements of their own and
    // not a kind inside tobbletszolg.
    return "<tobbletszolg>" + kind + "<tobbletszolg_alapdij>10</tobbletszolg_alapdij></tobbletszolg>";
}

TEST(xml_import_prices, codes_kinds_zones_and_countries_of_small_documents)
{
    // km_ar is the name of the entry and also of the price inside it, so the name alone does not
    // say what was read; the parent has to be looked at as well. The two entries carry the two
    // price types, fix giving 1 and ár/km giving 2.
    const QByteArray km = "<szolg_ar><suly_gramm_tol>0</suly_gramm_tol><suly_gramm_ig>50</suly_gramm_ig><km_arak><km_ar><km_tol>0</km_tol>"
                          "<km_ig>10</km_ig><km_ar>5</km_ar><km_ar_tipus>fix</km_ar_tipus></km_ar><km_ar><km_tol>10</km_tol><km_ig>20</km_ig>"
                          "<km_ar>6</km_ar><km_ar_tipus>ár/km</km_ar_tipus></km_ar></km_arak></szolg_ar>";
    // Wraps one time guarantee in an extra service. The element inside decides the kind: the two
    // egyeb_idogarancia_elem phrases give 3 and 4 and store -1 for the hours, feladastol_x_ora
    // with 5 gives 1/5, and masnap_0_oratol_x_ora with 8 gives 2/8.
    const auto guarantee = [](const char* inside) { return extra(QByteArray("<tobbletszolg_idogarancia>") + inside + "</tobbletszolg_idogarancia>"); };
    // Zóna 10 stands before Zóna 1, so a search content with the beginning of a name would give
    // the second price to the first zone. The prices come before the zone section in the document,
    // so their zones are stored while their countries are still unknown.
    const QByteArray zones = "<szolg_ar><suly_gramm_tol>0</suly_gramm_tol><suly_gramm_ig>50</suly_gramm_ig><arzonak><arzona><zona>Zóna 10"
                             "</zona><ar>1</ar></arzona><arzona><zona>Zóna 1</zona><ar>2</ar></arzona><arzona><zona>Magyarország</zona>"
                             "<ar>3</ar></arzona></arzonak></szolg_ar>";
    const struct {
        // In the case without values the long text is one row's columns put end to end: u for
        // fixar, -1 each for sav_tol, sav_ig and sav_alape, 0 for id_idogar, -1 each for
        // idogar_ora and korf_minci, 0 for korf_arpci, then the type 9 and the fee 10.
        const char* name;
        QByteArray body;
        // The zone section names Zóna 1 twice with the same country, and the copy has one such
        // zone with one country link: a zone already stored, be it by a price or by the section,
        // is used again. Európa has neither price nor country, hence Európa:0::0. Magyarország
        // gets fixonlyhun 1.
        const char* sql;
        // An other service whose type is in the catalogue takes that type, 9 here; an unknown one
        // becomes 8 and keeps its leiras. The second product, with an unknown group and no
        // service, stores 0 for both and no category, although the product before it had them.
        const char* expected;
    } cases[] = {
        {"km price types", "<termekek>" + product({}, km) + "</termekek>",
         "SELECT group_concat(km_tol || ':' || kmartipus, ',') FROM (SELECT * FROM ar_szolgar_km ORDER BY id)", "0:1,10:2"},
        {"time guarantees",
         "<termekek>" + product(guarantee("<egyeb_idogarancia_elem>ütemezett kiszállítás időgarancia</egyeb_idogarancia_elem>")
                                + guarantee("<egyeb_idogarancia_elem>fix időponthoz kötött kézbesítés időgarancia</egyeb_idogarancia_elem>")
                                + guarantee("<feladastol_x_ora>5</feladastol_x_ora>") + guarantee("<masnap_0_oratol_x_ora>8</masnap_0_oratol_x_ora>"))
             + "</termekek>",
         "SELECT group_concat(id_idogar || '/' || idogar_ora, ',') FROM (SELECT * FROM ar_tobbletszolg ORDER BY tszolgid)",
         "3/-1,4/-1,1/5,2/8"},
        {"a kind without values",
         "<termekek>" + product(extra("<tobbletszolg_lista>Tértivevény</tobbletszolg_lista>")) + "</termekek>",
         "SELECT fixar || sav_tol || sav_ig || sav_alape || id_idogar || idogar_ora || korf_minci || korf_arpci || '/' || id_tsztip || '/' || "
         "alapdij FROM ar_tobbletszolg",
         "u-1-1-10-1-10/9/10"},
        {"an other service of a listed type, and of an unknown one",
         "<termekek>" + product("<tobbletszolg_egyeb><tobbletszolg_tipus>Tértivevény</tobbletszolg_tipus></tobbletszolg_egyeb><tobbletszolg_egyeb>"
                                "<tobbletszolg_tipus>Saját kézbe</tobbletszolg_tipus><tobbletszolg_leiras>kézbe</tobbletszolg_leiras>"
                                "</tobbletszolg_egyeb>")
             + "</termekek>",
         "SELECT group_concat(id_tsztip || ':' || coalesce(leiras, ''), ',') FROM (SELECT * FROM ar_tobbletszolg ORDER BY tszolgid)", "9:,8:kézbe"},
        {"zones of prices by their exact names",
         "<termekek>" + product({}, zones) + "</termekek><zonak><zona><zonanev>Zóna 1</zonanev><orszagok><orszag>Ausztria</orszag></orszagok>"
                                             "</zona><zona><zonanev>Zóna 1</zonanev><orszagok><orszag>Ausztria</orszag></orszagok></zona>"
                                             "<zona><zonanev>Európa</zonanev></zona></zonak>",
         "SELECT group_concat(n, ',') FROM (SELECT z.zonadefnev || ':' || z.fixonlyhun || ':' || coalesce((SELECT group_concat(a.ar) FROM "
         "ar_szolgar_zona a WHERE a.id_zonadef = z.zonadefid), '') || ':' || (SELECT count(*) FROM zonadef_orszag m WHERE m.id_zonadef = "
         "z.zonadefid) AS n FROM zonadef z ORDER BY z.zonadefid)",
         "Zóna 10:0:1:0,Zóna 1:0:2:1,Magyarország:1:3:0,Európa:0::0"},
        {"a product's group and service are its own",
         "<termekek>" + product({}) + "<termek><termeknev>Más</termeknev><termekcsoport>Nincs ilyen</termekcsoport></termek></termekek>",
         "SELECT group_concat(termeknev || ':' || id_tercsop || ':' || id_szolgal || ':' || coalesce(kod_hsztip, ''), ',') FROM (SELECT * FROM ar_termek "
         "ORDER BY termekid)",
         "Levél:1:5:1,Más:0:0:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        import_dir d;
        ASSERT_EQ(d.run(d.price_doc(c.body)), 1) << d.lines.join(u'\n').toStdString() << d.rec.messages().value(0).text.toStdString();
        EXPECT_EQ(d.work(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.expected));
    }
}

// Each failure of the price handlers stops the import with its box; the copy keeps nothing.
TEST(xml_import_prices, failures_leave_the_copy_as_the_template)
{
    // The zone Z is not in the template, so this band writes to zonadef, ar_szolgar_zona and
    // ar_szolgar_km as well as to ar_szolgar. One body thus serves four cases, which differ in the
    // table whose insert fails.
    const QByteArray band = "<szolg_ar><suly_gramm_tol>0</suly_gramm_tol><suly_gramm_ig>50</suly_gramm_ig><arzonak><arzona><zona>Z</zona>"
                            "<ar>1</ar></arzona></arzonak><km_arak><km_ar><km_tol>0</km_tol><km_ig>10</km_ig><km_ar>5</km_ar></km_ar></km_arak>"
                            "</szolg_ar>";
    const struct {
        // The first case adds a tag row, because a handler is called through the table: the row
        // sends tobbletszolg_valami to the handler that works out the kind, and that one then
        // meets a name it does not know.
        const char* name;
        QByteArray body;
        const char* title;
        const char* told;
        // A whole statement, run before the import. It is empty where the value itself is the
        // failure: a listed type and a country that the copy does not have. Note the contrast with
        // other services, where an unknown type is accepted.
        const char* template_sql;
    } cases[] = {
        {"an unknown kind element", "<termekek>" + product(extra("<tobbletszolg_valami></tobbletszolg_valami>")) + "</termekek>",
         "Érték probléma", "Olyan többletszolgáltatás érkezett az xml-ben, amelyre nem készültem fel!\r\nKapott érték: tobbletszolg_valami",
         "INSERT INTO qavxmlimptag (tagnev, szulotag, nyitoeljaras) VALUES ('tobbletszolg_valami', 'tobbletszolg', "
         "'qalo_ar_ec_tobbletszolg_get_tsztipid')"},
        {"a listed type not in the copy", "<termekek>" + product(extra("<tobbletszolg_lista>Nincs ilyen</tobbletszolg_lista>")) + "</termekek>",
         "Xml érték probléma", "Nem található a többletszolgáltatás az ardef_tobbletszolgtip tábla!\r\nKapott érték: Nincs ilyen", ""},
        {"an unknown country", "<zonak><zona><zonanev>Z</zonanev><orszagok><orszag>Atlantisz</orszag></orszagok></zona></zonak>",
         "Mentési probléma", "Nem található Atlantisz nevű ország a referencia adatok között az orszag táblában!", ""},
        {"a product not written", "<termekek>" + product({}) + "</termekek>", "Mentési probléma",
         "Sikertelen mentési kísérlet az új termék adatainak kiírásakor!", "CREATE TRIGGER t_fail BEFORE INSERT ON ar_termek BEGIN SELECT "
                                                                           "RAISE(ABORT, 'kényszerített hiba'); END"},
        {"a band not written", "<termekek>" + product({}, band) + "</termekek>", "Mentési probléma",
         "Sikertelen mentési kísérlet az új súlytartomány adatainak kiírásakor!",
         "CREATE TRIGGER t_fail BEFORE INSERT ON ar_szolgar BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
        {"a zone price not written", "<termekek>" + product({}, band) + "</termekek>", "Mentési probléma",
         "Sikertelen mentési kísérlet az új zóna alapú ár adatainak kiírásakor!",
         "CREATE TRIGGER t_fail BEFORE INSERT ON ar_szolgar_zona BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
        {"a zone not written", "<termekek>" + product({}, band) + "</termekek>", "Adatbázis probléma",
         "Nem tudtam elmeneteni (insert) az új nevű zónát a zonadef tábla!",
         "CREATE TRIGGER t_fail BEFORE INSERT ON zonadef BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
        {"a km price not written", "<termekek>" + product({}, band) + "</termekek>", "Mentési probléma",
         "Sikertelen mentési kísérlet az új km alapú ár adatainak kiírásakor!",
         "CREATE TRIGGER t_fail BEFORE INSERT ON ar_szolgar_km BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
        {"an extra service not written", "<termekek>" + product(extra("<tobbletszolg_lista>Tértivevény</tobbletszolg_lista>")) + "</termekek>",
         "Mentési probléma", "Sikertelen mentési kísérlet az új többletszolgáltatás adatainak kiírásakor!",
         "CREATE TRIGGER t_fail BEFORE INSERT ON ar_tobbletszolg BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
        {"a country link not written", "<zonak><zona><zonanev>Z</zonanev><orszagok><orszag>Ausztria</orszag></orszagok></zona></zonak>",
         "Mentési probléma", "Sikertelen mentési kísérlet a zóna új országának kiírásakor!",
         "CREATE TRIGGER t_fail BEFORE INSERT ON zonadef_orszag BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        import_dir d;
        if (*c.template_sql) {
            const QString sql = QString::fromUtf8(c.template_sql);
            const QString file = sql.contains(u"qavxmlimptag")
                                     ? db::container_path(d.env.dir_path(d.env.qav_dir_ref), QStringLiteral("qavxmlimpref"))
                                     : d.template_file();
            auto db = db::database::open(file, db::database::mode::existing);
            ASSERT_TRUE(db.ok());
            ASSERT_TRUE(db->exec(sql).ok()) << c.template_sql;
        }
        EXPECT_EQ(d.run(d.price_doc(c.body)), -1);
        EXPECT_TRUE(d.saw_box(QString::fromUtf8(c.title), QString::fromUtf8(c.told)))
            << (d.rec.messages().isEmpty() ? std::string() : d.rec.messages().last().text.toStdString());
        EXPECT_FALSE(d.rec.saw(QStringLiteral("Meg kívánja tekinteni")));
        // The list there includes the product, price and zone tables, so a product that was stored
        // before its band failed has to be gone too.
        d.expect_template_rows();
    }
}

// Every row of the shipped tag table names tables, objects and fields of the catalogue with
// their value types, handlers that are registered, and elements of the network or the price
// document.
TEST(xml_import_network, every_tag_row_has_its_field_handler_and_element)
{
    // Checks the shipped tag table as data, without reading a document. Each column is held
    // against the thing it names, since a wrong name would otherwise show only when a document
    // happens to use that element.
    import_dir d;
    postal::qav_xml_handlers& handlers = postal::qav_xml_handlers::instance();
    // No import runs here, so the handlers are registered by hand. The same registry is then used
    // to load the rows and to find the handlers by name.
    postal::import::qav_xml_register_import_handlers(handlers);
    auto ref = db::database::open(db::container_path(d.env.dir_path(d.env.qav_dir_ref), QStringLiteral("qavxmlimpref")),
                                  db::database::mode::existing);
    ASSERT_TRUE(ref.ok());
    auto tags = postal::qav_xml_load_tags(*ref, handlers);
    ASSERT_TRUE(tags.ok()) << tags.error().toStdString();
    // A lower bound and not the exact number: it keeps the loop from passing on a table that is
    // empty or cut short, and leaves room for new rows.
    ASSERT_GT(tags->size(), 90);

    QSet<QString> elements;  // of either document
    for (const char* schema : {"qav_halozati.xsd", "qav_arinformacio.xsd"}) {
        QFile xsd(QStringLiteral(":/refdata/quva_qav_xml/") + QLatin1String(schema));
        ASSERT_TRUE(xsd.open(QIODevice::ReadOnly)) << schema;
        // Gathers the names of element declarations wherever they stand in the schema, nested ones
        // too. name() is the local name, so the schema's own prefix does not matter. One set for
        // both documents is enough, as a row is not asked which of them it serves.
        QXmlStreamReader x(&xsd);
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"element")
                elements << x.attributes().value(QStringLiteral("name")).toString();
        ASSERT_FALSE(x.hasError()) << schema;
    }
    QHash<QString, QString> weekdays;  // nap_xml -> napkod
    // rows_of joins the two columns with a bar, and section() takes them apart again: the
    // element's name becomes the key and the day's code the value.
    for (const QString& line : rows_of(d.template_file(), QStringLiteral("SELECT nap_xml, napkod FROM hetnap")))
        weekdays.insert(line.section(u'|', 0, 0), line.section(u'|', 1, 1));

    const db::catalogue cat = qav_catalogue();
    // An object's name is its table's name with an o in front. Another first letter, an unknown
    // table or an unknown field gives null, which the checks below report for the row at hand.
    const auto field_of = [&](const QString& object, const QString& field) -> const db::field_def* {
        const db::table_def* t = object.startsWith(u'o') ? cat.table(object.mid(1)) : nullptr;
        return t ? t->field(field) : nullptr;
    };
    // The key is the tag together with its parent, as one tag name may stand under several parents
    // with another meaning under each.
    QSet<QPair<QString, QString>> seen;
    for (int i = 0; i < tags->size(); ++i) {
        const postal::qav_xml_tag_row& r = tags->at(i);
        SCOPED_TRACE(QStringLiteral("%1. sor: %2 / %3").arg(i + 1).arg(r.tagnev, r.szulotag).toStdString());
        EXPECT_TRUE(elements.contains(r.tagnev));
        // A row may leave its parent empty; a parent that is named has to be an element of the
        // schemas, too.
        if (!r.szulotag.isEmpty()) {
            EXPECT_TRUE(elements.contains(r.szulotag));
        }
        // A later row of the same name and parent would never be found.
        EXPECT_FALSE(seen.contains({r.tagnev, r.szulotag}));
        seen.insert({r.tagnev, r.szulotag});
        if (!r.tabla.isEmpty()) {
            EXPECT_NE(cat.table(r.tabla), nullptr);
        }
        if (!r.objektum.isEmpty()) {
            EXPECT_TRUE(r.objektum.startsWith(u'o') && cat.table(r.objektum.mid(1)) != nullptr);
        }
        if (!r.mezo.isEmpty()) {
            const db::field_def* f = field_of(r.objektum, r.mezo);
            // f is read on the next line, so a missing field ends the whole test here, while the
            // EXPECT checks report a row and go on to the next one.
            ASSERT_NE(f, nullptr);
            // Logical fields are marked L and texts C; a field of any other type has to be marked
            // N. A field whose type changes in the catalogue needs its tag row changed as well.
            const QString want = f->type == db::field_type::logical ? QStringLiteral("L") : f->is_text() ? QStringLiteral("C") : QStringLiteral("N");
            EXPECT_EQ(r.tipus, want);
        }
        if (!r.partnermezo.isEmpty()) {
            // The two ends of a link: partnermezo is a field of the partner object, sajatmezo
            // below one of the row's own object. Looking one up in the other's table would accept
            // a wrong name whenever both tables have it.
            EXPECT_NE(field_of(r.partnerobj, r.partnermezo), nullptr);
        }
        if (!r.sajatmezo.isEmpty()) {
            EXPECT_NE(field_of(r.objektum, r.sajatmezo), nullptr);
        }
        if (r.kereses) {
            // A row with kereses set looks its value up, so it needs a table and a key field
            // within that table. In other rows the table may be left empty.
            ASSERT_NE(cat.table(r.tabla), nullptr);
            EXPECT_NE(cat.table(r.tabla)->field(r.kulcsmezo), nullptr);
        }
        if (r.mezo == u"kod_hetnap") {
            // A weekday's row carries its day code as a constant. It has to be the code that the
            // template's hetnap table gives for the element's name; a name not found there yields
            // an empty text, which is no code.
            EXPECT_EQ(weekdays.value(r.tagnev), r.konstans);
        }
        // A row may have an opening handler, a closing one, both or neither; a name that is given
        // has to be registered.
        for (const QString& h : {r.nyitoeljaras, r.zaroeljaras})
            if (!h.isEmpty()) {
                EXPECT_NE(handlers.find(h), nullptr) << h.toStdString();
            }
    }
    // Seven names have to lead to seven codes. Two days with one name would fall on the same key
    // and leave fewer.
    EXPECT_EQ(weekdays.size(), 7);
}


// A value that the handlers turn into another is stored and said in the log with the file,
// its line, the element and the text; one that cannot be stored truly (no time, no day, no
// moment, no time-guarantee kind) refuses the file naming the same, and the copy keeps
// nothing of it. The value stands alone on the document's third line.
TEST(xml_import_network, handler_values_converted_are_logged_and_values_not_storable_refuse_the_file)
{
    const auto office = [](const QByteArray& days) -> QByteArray {
        return "<halozati_egyetemes><allando_helyek><allando_hely><posta_azon>7</posta_azon><neve>Posta</neve><irszam>6720</irszam>"
               "<telepulesnev>Szeged</telepulesnev><cim>Fő tér 1.</cim><nyitva>" + days + "</nyitva></allando_hely></allando_helyek>"
               "</halozati_egyetemes>";
    };
    const auto notice = [](const QByteArray& inside) -> QByteArray {
        return "<halozati_egyetemes><tajekoztatasok><tajekoztatas>" + inside + "<tajekoztat>honlap</tajekoztat></tajekoztatas>"
               "</tajekoztatasok></halozati_egyetemes>";
    };
    const QByteArray km_band = "<szolg_ar><suly_gramm_tol>0</suly_gramm_tol><suly_gramm_ig>50</suly_gramm_ig><km_arak><km_ar><km_tol>0</km_tol>"
                               "<km_ig>10</km_ig><km_ar>5</km_ar>\n<km_ar_tipus>%1</km_ar_tipus>\n</km_ar></km_arak></szolg_ar>";
    // Empty when no interval is stored, which is what a refused file has to leave. Hours and
    // minutes are printed as numbers, so a start of 8:5 reads as 1 8:5-24:0 here while the log
    // shows the same time as 08:05.
    const QString times = QStringLiteral("SELECT group_concat(kod_hetnap || ' ' || start_oo || ':' || start_pp || '-' || stop_oo || ':' || stop_pp) FROM idokoz");
    // Four parts, a null one left empty: 2026-03-05|08:00:00|2026-06-01| is a notice whose end has
    // a day and no time.
    const QString moments = QStringLiteral("SELECT coalesce(datum_tol, '') || '|' || coalesce(ido_tol, '') || '|' || coalesce(datum_ig, '') || '|' "
                                           "|| coalesce(ido_ig, '') FROM hal_tajekoztatas");
    // Chooses between doc() and price_doc(), whose root elements differ.
    enum kind { network, prices };
    const struct {
        // The border between storing and refusing a time: one or two digits on each side of the
        // colon, up to 24:00, are stored, and a one-digit part is noted in the log. 25:99, 24:30,
        // 08:00:00, 017:00, an hour without minutes, letters and digits of another script refuse
        // the file.
        const char* name;
        kind doc;
        // Starts and ends have to alternate within one day's element. An end with no start before
        // it, a second start, an end that follows a start of another day and a start still open at
        // the end of the document each refuse the file. In that last case the message names the
        // line of the start, not the end of the file.
        QByteArray body;
        QString sql;      // the stored row
        // Some values are stored as another one and logged: the flag True becomes false, as only
        // the exact true counts; an orszagos of false still stores 1; and a km price type that is
        // neither of the two forms becomes 2. An unknown service is logged and left out.
        const char* stored;
        const char* told;  // after the file (or where %F stands): the log line; for a refusal the place and the reason
        // Splits the loop below. A refused case expects -1, the same words in box and log and
        // nothing stored; the others expect 1, the stored value and a log line.
        bool refused;
    } cases[] = {
        {"a time of one-digit parts", network, office("<hetfo>\n<kezd>8:5</kezd>\n<veg>24:00</veg></hetfo>"), times, "1 8:5-24:0",
         " 3. sor, <kezd> elem: a(z) \"8:5\" szöveg egyjegyű órát vagy percet tartalmaz, a(z) start_oo, start_pp mezőbe 08:05 került.", false},
        {"an hour 25 and minute 99", network, office("<hetfo>\n<kezd>25:99</kezd>\n<veg>17:00</veg></hetfo>"), times, "",
         "a(z) 3. sorban, a(z) <kezd> elemben: a(z) \"25:99\" szöveg nem időpont (óó:pp, 00:00 és 24:00 között).", true},
        {"letters for a time", network, office("<kedd><kezd>08:00</kezd>\n<veg>ab:cd</veg>\n</kedd>"), times, "",
         "a(z) 3. sorban, a(z) <veg> elemben: a(z) \"ab:cd\" szöveg nem időpont", true},
        {"half past midnight's end", network, office("<kedd><kezd>08:00</kezd>\n<veg>24:30</veg>\n</kedd>"), times, "",
         "a(z) 3. sorban, a(z) <veg> elemben: a(z) \"24:30\" szöveg nem időpont", true},
        {"a minute of one digit", network, office("<hetfo>\n<kezd>08:5</kezd>\n<veg>17:00</veg></hetfo>"), times, "1 8:5-17:0",
         " 3. sor, <kezd> elem: a(z) \"08:5\" szöveg egyjegyű órát vagy percet tartalmaz, a(z) start_oo, start_pp mezőbe 08:05 került.", false},
        {"a time with its seconds", network, office("<hetfo>\n<kezd>08:00:00</kezd>\n<veg>17:00</veg></hetfo>"), times, "",
         "a(z) 3. sorban, a(z) <kezd> elemben: a(z) \"08:00:00\" szöveg nem időpont", true},
        {"three digits of hours", network, office("<hetfo><kezd>08:00</kezd>\n<veg>017:00</veg>\n</hetfo>"), times, "",
         "a(z) 3. sorban, a(z) <veg> elemben: a(z) \"017:00\" szöveg nem időpont", true},
        {"no minutes", network, office("<hetfo>\n<kezd>08:</kezd>\n<veg>17:00</veg></hetfo>"), times, "",
         "a(z) 3. sorban, a(z) <kezd> elemben: a(z) \"08:\" szöveg nem időpont", true},
        {"digits of another script", network, office("<hetfo>\n<kezd>\xd9\xa0\xd9\xa8:00</kezd>\n<veg>17:00</veg></hetfo>"), times, "",
         // The log is written in ISO-8859-2, which has no such digits.
         "a(z) 3. sorban, a(z) <kezd> elemben: a(z) \"", true},
        {"a day of no name", network, office("<hetfo><kezd>08:00</kezd><veg>12:00</veg></hetfo><hetfoo>\n<kezd>13:00</kezd>\n<veg>17:00</veg></hetfoo>"),
         times, "", "a(z) 3. sorban, a(z) <hetfoo> elemben: a(z) \"hetfoo\" szöveg nem a hét egy napjának neve", true},
        {"an end without its start", network, office("<hetfo><kezd>08:00</kezd><veg>12:00</veg>\n<veg>17:00</veg>\n</hetfo>"), times, "",
         "a(z) 3. sorban, a(z) <veg> elemben: a(z) \"17:00\" szöveg egy időköz vége, de előtte ugyanabban a napban nincs <kezd> elem.", true},
        {"a start left without its end for another day's", network, office("<hetfo><kezd>08:00</kezd></hetfo><kedd>\n<veg>17:00</veg>\n</kedd>"),
         times, "", "a(z) 3. sorban, a(z) <veg> elemben: a(z) \"17:00\" szöveg egy időköz vége, de előtte ugyanabban a napban nincs <kezd>", true},
        {"two starts", network, office("<hetfo><kezd>08:00</kezd>\n<kezd>09:00</kezd>\n<veg>17:00</veg></hetfo>"), times, "",
         "a(z) 3. sorban, a(z) <kezd> elemben: a(z) \"09:00\" szöveg egy időköz kezdete, de az előző <kezd> elem után nem jött <veg> elem.", true},
        {"a flag True", network,
         "<halozati_nem_helyettesito><ugyfelszolgalatok><ugyfelszolgalat><irszam>6720</irszam><telepulesnev>Szeged</telepulesnev>\n"
         "<futar>True</futar>\n</ugyfelszolgalat></ugyfelszolgalatok></halozati_nem_helyettesito>",
         QStringLiteral("SELECT futar FROM hal_ugyfelszolgalat"), "0",
         " 3. sor, <futar> elem: a(z) \"True\" szöveg nem \"true\" vagy \"false\", a(z) futar mezőbe false került.", false},
        {"a nationwide entry false", network,
         "<halozati_egyetemes><szolgaltatas_teruletek><szolgaltatas><szolgaltatas_tipus>levelkuldemeny_kezbesitese</szolgaltatas_tipus>\n"
         "<orszagos>false</orszagos>\n<orszagos>true</orszagos></szolgaltatas></szolgaltatas_teruletek></halozati_egyetemes>",
         QStringLiteral("SELECT group_concat(orszagos) FROM hal_telepules"), "1,1",
         " 3. sor, <orszagos> elem: a(z) \"false\" szöveg nem \"true\", az elem országos területet jelent, a(z) orszagos mezőbe true került.",
         false},
        {"a closure's end as a day alone", network, notice("<szunet_kezd>2026-03-05T08:00:00</szunet_kezd>\n<szunet_vege>2026-06-01</szunet_vege>\n"),
         moments, "2026-03-05|08:00:00|2026-06-01|",
         " 3. sor, <szunet_vege> elem: a(z) \"2026-06-01\" szöveg időpont nélküli nap, a(z) ido_ig mezőbe üres idő került.", false},
        {"the 30th of February", network, notice("\n<szunet_kezd>2026-02-30T08:00:00</szunet_kezd>\n"), moments, "",
         "a(z) 3. sorban, a(z) <szunet_kezd> elemben: a(z) \"2026-02-30T08:00:00\" szöveg nem létező nap és időpont", true},
        {"a moment with its zone", network, notice("\n<szunet_kezd>2026-03-05T08:00:00Z</szunet_kezd>\n"), moments, "",
         "a(z) 3. sorban, a(z) <szunet_kezd> elemben: a(z) \"2026-03-05T08:00:00Z\" szöveg nem létező nap és időpont", true},
        {"an hour 25 in a moment", network, notice("\n<szunet_vege>2026-03-05T25:00:00</szunet_vege>\n"), moments, "",
         "a(z) 3. sorban, a(z) <szunet_vege> elemben: a(z) \"2026-03-05T25:00:00\" szöveg nem létező nap és időpont", true},
        {"a start with no end to the document's end", network, office("<hetfo>\n<kezd>08:00</kezd></hetfo>"), times, "",
         "a(z) 3. sorban, a(z) <kezd> elemben: a(z) \"08:00\" szöveg egy időköz kezdete a(z) <hetfo> napban, de utána a dokumentum végéig "
         "nem jött <veg> elem", true},
        {"an obstacle kind the schema does not list", network, notice("\n<akadaly_tip>felújítás</akadaly_tip>\n"),
         QStringLiteral("SELECT count(*) FROM hal_tajekoztatas"), "0",
         "a(z) 3. sorban, a(z) <akadaly_tip> elemben: a(z) \"felújítás\" szöveg nem a megengedett értékek egyike (\"Tervezett\", \"Nem "
         "tervezett\")", true},
        {"a contributor's service not in the catalogue", network,
         "<halozati_egyetemes><kozremukodok><kozremukodo><kozremukodo_neve>Futár Kft.</kozremukodo_neve><cim_irszam>6720</cim_irszam>"
         "<cim_telepulesnev>Szeged</cim_telepulesnev><cim_utca_hazszam>Fő utca 3.</cim_utca_hazszam><kozremukodo_tip>Közvetítő"
         "</kozremukodo_tip>\n<szolg_tipus>nincs_ilyen</szolg_tipus>\n<szolg_tipus>levelkuldemeny_kezbesitese</szolg_tipus></kozremukodo>"
         "</kozremukodok></halozati_egyetemes>",
         QStringLiteral("SELECT group_concat(id_szolgal) FROM hal_kozremukodo_szolg"), "5",
         "- Nem található >nincs_ilyen< érték a szolgaltatas táblában! (%F 3. sor, <szolg_tipus> elem)", false},
        {"a km price type of neither form", prices, "<termekek>" + product({}, QByteArray(km_band).replace("%1", "ár/Km")) + "</termekek>",
         QStringLiteral("SELECT kmartipus FROM ar_szolgar_km"), "2",
         " 3. sor, <km_ar_tipus> elem: a(z) \"ár/Km\" szöveg nem \"fix\" vagy \"ár/km\", a(z) kmartipus mezőbe 2 (ár/km) került.", false},
        {"a time guarantee of no kind", prices,
         "<termekek>" + product(extra("<tobbletszolg_idogarancia>\n<egyeb_idogarancia_elem>más</egyeb_idogarancia_elem>\n</tobbletszolg_idogarancia>"))
             + "</termekek>",
         QStringLiteral("SELECT count(*) FROM ar_tobbletszolg"), "0",
         "a(z) 3. sorban, a(z) <egyeb_idogarancia_elem> elemben: a(z) \"más\" szöveg nem időgarancia fajta", true},
        {"an other service of a type not known", prices,
         "<termekek>" + product("<tobbletszolg_egyeb>\n<tobbletszolg_tipus>Saját kézbe</tobbletszolg_tipus>\n</tobbletszolg_egyeb>") + "</termekek>",
         QStringLiteral("SELECT id_tsztip FROM ar_tobbletszolg"), "8",
         " 3. sor, <tobbletszolg_tipus> elem: a(z) \"Saját kézbe\" szöveg nem többletszolgáltatás típus neve, a(z) id_tsztip mezőbe 8 (", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        import_dir d;
        // Kept in a variable because the log line names the file, and its number is given out only
        // when the document is written.
        const QString path = c.doc == network ? d.doc(c.body) : d.price_doc(c.body);
        const QString told = QString::fromUtf8(c.told);
        if (c.refused) {
            EXPECT_EQ(d.run(path), -1);
            // The box says "A fájl" where the log has the path, and the words after that are the
            // same, so one expectation serves both.
            EXPECT_TRUE(d.saw_box(platform::xml::msg_xml_problem_title, QStringLiteral("A fájl ") + told))
                << (d.rec.messages().isEmpty() ? std::string() : d.rec.messages().last().text.toStdString());
            // The log writes the path with the platform's separators, while QDir::filePath uses
            // slashes, so the expected path is converted before the two are compared.
            EXPECT_TRUE(d.log().contains(QDir::toNativeSeparators(path) + u' ' + told)) << d.log().toStdString();
            d.expect_template_rows();
            // In the refused cases stored is empty or 0, as the query meets no rows of the
            // document: empty for group_concat or a plain column, 0 for count(*).
            EXPECT_EQ(d.work(c.sql).toString(), QString::fromUtf8(c.stored));
            continue;
        }
        ASSERT_EQ(d.run(path), 1) << d.lines.join(u'\n').toStdString() << d.rec.messages().value(0).text.toStdString();
        EXPECT_EQ(d.work(c.sql).toString(), QString::fromUtf8(c.stored));
        const QString file = QDir::toNativeSeparators(path);
        // An expectation with %F has the file in the middle of its sentence and gets the path put
        // in there. The others begin right after the path, with a space and the line number, so
        // they are appended to it.
        EXPECT_TRUE(d.log().contains(told.contains(QStringLiteral("%F")) ? QString(told).replace(QStringLiteral("%F"), file) : file + told))
            << d.log().toStdString();
    }
}

}  // namespace
}  // namespace qaltin::testing
