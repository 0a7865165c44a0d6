// The postal XML import: the control's refusals before reading, the reader under a tag table
// made here, the shared core's refusals, the cross-reference table and the view switch.

#include "postal/exchange/qav_xml_import.h"
#include "postal/exchange/qav_xml_import_frame.h"

#include "qav_test_env.h"

#include "common/hostile_xml.h"

#include "shell/app_context.h"
#include "shell/main_notice.h"
#include "shell/qev_lifecycle.h"

#include "platform/message.h"
#include "platform/xml/event_log.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>


namespace qaltin::testing {
namespace {

using postal::qav_xml_tag_row;

struct tag {
    const char* tagnev;
    const char* szulotag = "";
    const char* tabla = "";
    const char* objektum = "";
    const char* mezo = "";
    const char* tipus = "";
    bool kereses = false;
    bool beszuras = false;
    const char* kulcsmezo = "";
    const char* nyito = "";
    const char* zaro = "";
    const char* konstans = "";
    const char* partnerobj = "";
    const char* partnermezo = "";
    const char* sajatmezo = "";
};

class xml_import : public ::testing::Test {
protected:
    qav_start_dir start;
    ui::message_recorder rec{ui::id_no};
    QString docs;

    void SetUp() override
    {
        ASSERT_FALSE(shell::dbc_template(postal::qav_family(), start.env).isEmpty());
        ASSERT_FALSE(postal::qav_xmlimpref_template(start.env).isEmpty());
        docs = QDir(start.dir.path()).filePath(QStringLiteral("docs"));
        ASSERT_TRUE(QDir().mkpath(docs));
        ASSERT_TRUE(QDir().mkpath(start.env.dir_path(start.env.tmpdir)));
    }
    QString ref_file() const
    {
        return db::container_path(start.env.dir_path(start.env.qav_dir_ref), QStringLiteral("qavxmlimpref"));
    }
    QString work_file() const { return db::container_path(postal::qav_xml_import_dir(start.env), QStringLiteral("quva_qav")); }
    void tags(const QList<tag>& rows)
    {
        auto db = db::database::open(ref_file(), db::database::mode::existing);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/qavxmlimpref.schema"));
        // The test's own rows in place of the shipped ones.
        ASSERT_TRUE(db->exec(QStringLiteral("DELETE FROM qavxmlimptag")).ok());
        for (const tag& t : rows)
            qav_put(*db, cat, QStringLiteral("qavxmlimptag"),
                    {{"tagnev", t.tagnev}, {"szulotag", t.szulotag}, {"tabla", t.tabla}, {"objektum", t.objektum}, {"mezo", t.mezo},
                     {"tipus", t.tipus}, {"kereses", t.kereses}, {"beszuras", t.beszuras}, {"kulcsmezo", t.kulcsmezo},
                     {"nyitoeljaras", t.nyito}, {"zaroeljaras", t.zaro}, {"konstans", t.konstans}, {"partnerobj", t.partnerobj},
                     {"partnermezo", t.partnermezo}, {"sajatmezo", t.sajatmezo}});
    }
    QString doc(const QString& name, const QByteArray& body)
    {
        const QString path = QDir(docs).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Qaltin -->\n" + body);
        return path;
    }
    int run(const QString& path, shell::radiokornyezet* env = nullptr)
    {
        postal::qav_xml_import imp(env ? *env : start.env);
        imp.progress = [this](const QString& line) { rec_lines << line; };
        const int code = imp.ctrl_import_xmlfile(path);
        if (env)
            *env = imp.env();
        return code;
    }
    QVariant work(const QString& sql) const { return qav_value(work_file(), sql); }
    // What the run wrote to its event log and the form's message box.
    QString told() const
    {
        return platform::xml::read_event_log(start.env.dir_path(start.env.tmpdir), postal::qav_xml_import_log_name).value_or(QString())
               + rec_lines.join(u'\n');
    }
    QStringList rec_lines;
    bool saw_box(const QString& title, const QString& piece) const
    {
        for (const ui::message_request& m : rec.messages())
            if (m.title == title && m.text.contains(piece))
                return true;
        return false;
    }
};

// The provider's tags: the company row reset when it opens and stored when it closes.
const QList<tag> company_tags = {
    {"szolgaltato", "", "ceg", "oceg", "", "", false, true},
    {"cegnev", "szolgaltato", "", "oceg", "cegnev", "C"},
    {"adoszam", "", "", "oceg", "adoszam", "C"},
    {"adoszam", "szolgaltato", "", "oceg", "adoszam", "C", false, false, "", "", "", "ELÉRHETETLEN"},
    {"quva_cegid", "szolgaltato", "", "oceg", "quva_cegid", "N"},
    {"cegprefix", "csoport", "", "oceg", "cegprefix", "C"},
    {"ures", "", "irszam", "oirszam", "", "", false, true},
    {"ugyfel", "", "hal_ugyfelszolgalat", "ohal_ugyfelszolgalat", "", "", false, true},
    {"akadmentes", "ugyfel", "", "ohal_ugyfelszolgalat", "akadmentes", "L"},
    {"futar", "ugyfel", "", "ohal_ugyfelszolgalat", "futar", "L"},
    {"tobblet", "", "ar_tobbletszolg", "oar_tobbletszolg", "", "", false, true},
    {"leiras", "tobblet", "", "oar_tobbletszolg", "leiras", "C"},
};

TEST_F(xml_import, control_refuses_before_reading)
{
    const QString net = doc(QStringLiteral("qax_qav_halozati_1.xml"), "<halozati/>");
    const QString both_dir = QDir(docs).filePath(QStringLiteral("arinformacio"));
    ASSERT_TRUE(QDir().mkpath(both_dir));
    QFile::copy(net, QDir(both_dir).filePath(QStringLiteral("halozati.xml")));
    const QString undecided = doc(QStringLiteral("halozati_arinformacio.xml"), "<halozati/>");
    const struct {
        QString name;
        int code;
        QString title;
        QString piece;
    } cases[] = {
        {QString(), -1001, QStringLiteral("Adatbeviteli gond"), QStringLiteral("Nem adta meg")},
        {QStringLiteral("a.txt"), -1002, QStringLiteral("Adatbeviteli gond"), QStringLiteral("kiterjesztés")},
        {QDir(docs).filePath(QStringLiteral("nincs_halozati.xml")), -1003, QStringLiteral("Adatbeviteli gond"),
         QStringLiteral("nem található")},
        {undecided, -1004, QStringLiteral("Név hiba"),
         QStringLiteral("A fájl neve alapján nem dönthető el, hogy a milyen típusú postai adatot kell beolvasni!")},
        {QDir(docs).filePath(QStringLiteral("QAX_QAV_HALOZATI_1.XML")), -1003, QStringLiteral("Adatbeviteli gond"),
         QStringLiteral("nem található")},
    };
    for (const auto& c : cases) {
        rec.clear();
        EXPECT_EQ(run(c.name), c.code) << c.name.toStdString();
        EXPECT_TRUE(saw_box(c.title, c.piece)) << c.name.toStdString();
    }
    // The kind is told by the file name alone: a directory's word does not make it undecidable.
    rec.clear();
    EXPECT_EQ(run(QDir(both_dir).filePath(QStringLiteral("halozati.xml"))), 1);
    EXPECT_TRUE(QFileInfo::exists(work_file()));

    // The working directory taken by a file, then a template that is no database.
    db::database::close_all();
    ASSERT_TRUE(QDir(postal::qav_xml_import_dir(start.env)).removeRecursively());
    ASSERT_TRUE(write_file(QDir(start.env.dir_path(start.env.tmpdir)).filePath(postal::qav_xml_import_dir_name), "x"));
    EXPECT_EQ(run(net), -1010);
    EXPECT_TRUE(saw_box(QStringLiteral("Könyvtár létrehozási probléma"), QStringLiteral("azonban ezt nem tudta megtenni.")));
    ASSERT_TRUE(QFile::remove(QDir(start.env.dir_path(start.env.tmpdir)).filePath(postal::qav_xml_import_dir_name)));
    const QString template_file = db::container_path(start.env.dir_path(start.env.qav_dir_ref), QStringLiteral("quva_qav"));
    const QByteArray template_bytes = read_file(template_file);
    ASSERT_TRUE(write_file(template_file, QByteArray(8192, 'x')));
    EXPECT_EQ(run(net), -1012);
    EXPECT_TRUE(saw_box(QStringLiteral("Adatbázis táblák"), QStringLiteral("megnyissam az adatbázishoz tartozó táblákat")));
    ASSERT_TRUE(write_file(template_file, template_bytes));

    // The tag table first missing, then its reference database.
    {
        auto ref = db::database::open(ref_file(), db::database::mode::existing);
        ASSERT_TRUE(ref.ok());
        ASSERT_TRUE(ref->exec(QStringLiteral("DROP TABLE qavxmlimptag")).ok());
    }
    db::database::close_all();
    EXPECT_EQ(run(net), -1006);
    EXPECT_TRUE(saw_box(QStringLiteral("Beállítási hiba"), QStringLiteral("qavxmlimptag.dbf")));
    // A reference database that is no database.
    db::database::close_all();
    ASSERT_TRUE(write_file(ref_file(), QByteArray(8192, 'x')));
    EXPECT_EQ(run(net), -1007);
    EXPECT_TRUE(saw_box(QStringLiteral("Beállítási hiba"), QStringLiteral("referencia adatbázist nem tudtam megnyitni")));
    ASSERT_TRUE(QFile::remove(ref_file()));
    EXPECT_EQ(run(net), -1005);
    EXPECT_TRUE(saw_box(QStringLiteral("Beállítási hiba"), QStringLiteral("qavxmlimpref.dbc")));
}

TEST_F(xml_import, a_handler_that_is_not_registered_refuses_the_tag_table)
{
    tags({{"szolgaltato", "", "", "", "", "", false, false, "", "", "qalo_ec_nincs_ilyen"}});
    EXPECT_EQ(run(doc(QStringLiteral("halozati.xml"), "<halozati/>")), -1008);
    EXPECT_TRUE(saw_box(QStringLiteral("Beállítási hiba"), QStringLiteral("qalo_ec_nincs_ilyen")));
    EXPECT_FALSE(QFileInfo::exists(work_file()));
}

TEST_F(xml_import, default_actions_under_the_tag_table)
{
    tags(company_tags);
    const QByteArray long_text(5000, 'x');
    const QString path = doc(QStringLiteral("qax_qav_halozati_2.xml"),
                             "<halozati>\n <szolgaltato>\n  <cegnev\n    kod=\"1\">Posta &amp;lt; Kft &#233; <![CDATA[<b>]]></cegnev>\n"
                             "  <adoszam>12345678</adoszam>\n  <quva_cegid></quva_cegid>\n"
                             "  <csoport><cegprefix> PX </cegprefix></csoport>\n  <ures/>\n </szolgaltato>\n"
                             " <ugyfel><akadmentes>True</akadmentes><futar>true</futar></ugyfel>\n"
                             " <tobblet><leiras>"
                                 + long_text + "</leiras></tobblet>\n</halozati>\n");
    const int irszam_before = qav_value(db::container_path(start.env.dir_path(start.env.qav_dir_ref), QStringLiteral("quva_qav")),
                                        QStringLiteral("SELECT count(*) FROM irszam"))
                                  .toInt();
    EXPECT_EQ(run(path), 1);
    EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), 1);
    const struct {
        const char* sql;
        QVariant expected;
    } cases[] = {
        // Entities are decoded once; a character reference and a CDATA section are text.
        {"SELECT cegnev FROM ceg", QStringLiteral("Posta &lt; Kft é <b>")},
        // The row with an empty parent placed first wins over the provider's own.
        {"SELECT adoszam FROM ceg", QStringLiteral("12345678")},
        {"SELECT quva_cegid FROM ceg", 0},
        // An element without a row (csoport) still takes a level: its child finds its row.
        {"SELECT cegprefix FROM ceg", QStringLiteral("PX")},
        // "True" is not "true".
        {"SELECT akadmentes FROM hal_ugyfelszolgalat", 0},
        {"SELECT futar FROM hal_ugyfelszolgalat", 1},
        {"SELECT length(leiras) FROM ar_tobbletszolg", 5000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(work(QString::fromLatin1(c.sql)).toString(), c.expected.toString()) << c.sql;
    // An empty element runs nothing, though its row would insert.
    EXPECT_EQ(work("SELECT count(*) FROM irszam").toInt(), irszam_before);
}

TEST_F(xml_import, a_failing_insert_keeps_nothing_of_the_file)
{
    tags(company_tags);
    const QString path = doc(QStringLiteral("qax_qav_halozati_3.xml"),
                             "<halozati><szolgaltato><cegnev>Első</cegnev></szolgaltato><szolgaltato><cegnev>"
                                 + QByteArray(300, 'y') + "</cegnev></szolgaltato></halozati>");
    EXPECT_EQ(run(path), -1);
    EXPECT_TRUE(saw_box(QStringLiteral("Mentési probléma"),
                        QStringLiteral("Sikertelen mentési kísérlet az új irányítószám adatainak kiírásakor!")));
    EXPECT_TRUE(saw_box(QStringLiteral("Mentési probléma"), QStringLiteral("Tábla: ceg")));
    // The box says why, as the log does.
    EXPECT_TRUE(saw_box(QStringLiteral("Mentési probléma"), QStringLiteral("Objektum: oceg\r\nA(z) „cegnev” mező: legfeljebb 250 karakter")));
    EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), 0);
    EXPECT_FALSE(rec.saw(QStringLiteral("Meg kívánja tekinteni")));
}

// A document over a megabyte is parsed on a thread of its own: its rows are the same, and a
// fault near its end still refuses it whole, named by its line.
TEST_F(xml_import, a_big_document_parsed_aside_keeps_every_row_or_none)
{
    tags(company_tags);
    const int companies = 20000;
    QByteArray body = "<halozati>\n";
    for (int i = 1; i <= companies; ++i)
        body += "<szolgaltato><cegnev>Cég " + QByteArray::number(i) + " – Őrség</cegnev></szolgaltato>\n";
    ASSERT_GT(body.size(), 1 << 20);
    EXPECT_EQ(run(doc(QStringLiteral("qax_qav_halozati_nagy.xml"), body + "</halozati>\n")), 1) << told().toStdString();
    EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), companies);
    EXPECT_EQ(work("SELECT cegnev FROM ceg ORDER BY rowid LIMIT 1").toString(), QStringLiteral("Cég 1 – Őrség"));
    EXPECT_EQ(work("SELECT cegnev FROM ceg ORDER BY rowid DESC LIMIT 1").toString(), QStringLiteral("Cég 20000 – Őrség"));

    // The last company's end tag misspelt, on the document's line 20004.
    rec_lines.clear();
    EXPECT_EQ(run(doc(QStringLiteral("qax_qav_halozati_nagy.xml"), body + "<szolgaltato><cegnev>Utolsó</cegnev></szolgaltatu>\n</halozati>\n")), -1);
    bool named = false;
    for (const ui::message_request& m : rec.messages())
        named = named || m.text.contains(QStringLiteral("a(z) 20004. sor 51. oszlopában: a(z) szolgaltato elemet a(z) szolgaltatu záró címke"));
    EXPECT_TRUE(named);
    EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), 0);
}

// A row the engine refuses after it was handed to the writer (the disk full halfway through
// the document; here a trigger put on the copy by a handler while reading): told once, by the
// next wait for the writer, with the engine's words, in a box and in the log; nothing of the
// file is kept, the rows before it included, and no view is offered.
TEST_F(xml_import, a_row_the_engine_refuses_while_reading_keeps_nothing_of_the_file)
{
    postal::qav_xml_handlers::instance().add(QStringLiteral("teszt_lemez_megtelt"), [](postal::qav_xml_import_run& r) {
        ASSERT_TRUE(r.settle());
        ASSERT_TRUE(r.db->exec(QStringLiteral("CREATE TRIGGER t_full BEFORE INSERT ON ceg BEGIN SELECT RAISE(ABORT, 'megtelt a lemez'); END")));
    });
    QList<tag> rows = company_tags;
    rows.append({"tele", "halozati", "", "", "", "", false, false, "", "", "teszt_lemez_megtelt"});
    tags(rows);
    const QString path = doc(QStringLiteral("qax_qav_halozati_4.xml"),
                             "<halozati><szolgaltato><cegnev>Első</cegnev></szolgaltato><tele>x</tele><szolgaltato><cegnev>Második"
                             "</cegnev></szolgaltato><szolgaltato><cegnev>Harmadik</cegnev></szolgaltato></halozati>");
    EXPECT_EQ(run(path), -1);
    int boxes = 0;
    for (const ui::message_request& m : rec.messages())
        if (m.title == QStringLiteral("Mentési probléma")) {
            ++boxes;
            EXPECT_TRUE(m.text.startsWith(QStringLiteral("Sikertelen mentési kísérlet a munka adatbázisba!\r\nNem folytatható a beolvasás!\r\n"
                                                         "A(z) ceg táblába nem írható sor: ")))
                << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(QStringLiteral("megtelt a lemez"))) << m.text.toStdString();
        }
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(told().contains(QStringLiteral("- Sikertelen mentés: A(z) ceg táblába nem írható sor: "))) << told().toStdString();
    EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), 0);
    EXPECT_FALSE(rec.saw(QStringLiteral("Meg kívánja tekinteni")));
}

// A value the tag table looks up again is answered as the table holds it then: after a row of
// the table was written by the reading, and after the copy was changed on its own, the answer
// read before does not stand; while nothing changed, it does.
TEST_F(xml_import, a_value_looked_up_again_is_answered_as_the_table_holds_it_then)
{
    postal::qav_xml_handlers::instance().add(QStringLiteral("teszt_tipus_atnevez"), [](postal::qav_xml_import_run& r) {
        ASSERT_TRUE(r.settle());
        ASSERT_TRUE(r.db->exec(QStringLiteral("UPDATE hal_kozremukodo_tipus SET kmtipus = 'Más típus' WHERE kmtipusid = 77")));
    });
    tags({
        {"km", "", "hal_kozremukodo", "ohal_kozremukodo", "", "", false, true},
        {"kmcegnev", "km", "", "ohal_kozremukodo", "kmcegnev", "C"},
        {"kmtip", "km", "hal_kozremukodo_tipus", "ohal_kozremukodo_tipus", "kmtipus", "C", true, false, "kmtipus", "", "", "",
         "ohal_kozremukodo", "id_kmtipus", "kmtipusid"},
        {"tipus", "", "hal_kozremukodo_tipus", "ohal_kozremukodo_tipus", "", "", false, true},
        {"tid", "tipus", "", "ohal_kozremukodo_tipus", "kmtipusid", "N"},
        {"nev", "tipus", "", "ohal_kozremukodo_tipus", "kmtipus", "C"},
        {"atnevez", "", "", "", "", "", false, false, "", "", "teszt_tipus_atnevez"},
    });
    const auto km = [](const char* name, const char* kind) -> QByteArray {
        return QByteArray("<km><kmcegnev>") + name + "</kmcegnev><kmtip>" + kind + "</kmtip></km>\n";
    };
    const QString path = doc(QStringLiteral("qax_qav_halozati_5.xml"),
                             "<halozati>\n" + km("A", "Teszt típus") + "<tipus><tid>77</tid><nev>Teszt típus</nev></tipus>\n"
                                 + km("B", "Teszt típus") + km("C", "Teszt típus") + "<atnevez>x</atnevez>\n" + km("D", "Teszt típus")
                                 + km("E", "Más típus") + km("F", "Alvállalkozó") + km("G", "Alvállalkozó") + "</halozati>\n");
    ASSERT_EQ(run(path), 1) << told().toStdString();
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"A", 0},   // not there yet
        {"B", 77},  // written by the reading since
        {"C", 77},
        {"D", 0},   // renamed on its own since
        {"E", 77},
        {"F", 1},   // the template's own row
        {"G", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(work(QStringLiteral("SELECT id_kmtipus FROM hal_kozremukodo WHERE kmcegnev = '%1'").arg(QLatin1String(c.name))).toInt(), c.kind)
            << c.name;
}

// The tags of the copy's tables after an import, read or refused, are the template's: the same
// names on the same keys in the same order, and every table passes the structure check.
TEST_F(xml_import, the_copy_keeps_the_tags_of_the_template)
{
    tags(company_tags);
    const auto tag_list = [](const QString& file) {
        auto db = db::database::open(file, db::database::mode::existing);
        QStringList out;
        if (!db)
            return out;
        for (const QString& table : db->tables()) {
            auto q = db->exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL "
                                             "ORDER BY rowid"),
                              {table});
            while (q && q->next())
                out << table + u' ' + q->value(0).toString() + u' ' + q->value(1).toString();
            if (const db::table_def* def = postal::qav_table_def(table)) {
                const db::structure_report r = db->check_table(*def);
                if (!r.ok())
                    out << table + QStringLiteral(": ") + r.describe();
            }
        }
        return out;
    };
    const QStringList template_tags =
        tag_list(db::container_path(start.env.dir_path(start.env.qav_dir_ref), QStringLiteral("quva_qav")));
    ASSERT_TRUE(template_tags.join(u'\n').contains(QStringLiteral("ceg__cegid")));
    const QString read = doc(QStringLiteral("qax_qav_halozati_4.xml"), "<halozati><szolgaltato><cegnev>Első</cegnev></szolgaltato>"
                                                                       "<ugyfel><futar>true</futar></ugyfel></halozati>");
    const QString refused = doc(QStringLiteral("qax_qav_halozati_5.xml"), "<halozati><szolgaltato><cegnev>Első</cegnev></szolgaltato>"
                                                                          "<szolgaltato><cegnev>" + QByteArray(300, 'y')
                                                                          + "</cegnev></szolgaltato></halozati>");
    for (const auto& [path, code] : {std::pair{read, 1}, std::pair{refused, -1}}) {
        EXPECT_EQ(run(path), code) << path.toStdString();
        EXPECT_EQ(tag_list(work_file()), template_tags) << path.toStdString();
    }
    EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), 0);
}

TEST_F(xml_import, hostile_documents_are_refused_with_nothing_kept)
{
    tags(company_tags);
    for (const hostile_xml_case& c : hostile_xml_cases("<halozati><szolgaltato><cegnev>A</cegnev></szolgaltato>", "</halozati>")) {
        rec.clear();
        rec_lines.clear();
        EXPECT_EQ(run(doc(QStringLiteral("halozati_%1.xml").arg(QLatin1String(c.name)), c.body)), -1) << c.name;
        bool told = false;
        for (const QString& piece : c.refusal.split(u'|'))
            told = told || rec.saw(piece) || this->told().contains(piece);
        EXPECT_TRUE(told) << c.name << ": " << this->told().toStdString();
        EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), 0) << c.name;
        EXPECT_FALSE(rec.saw(QStringLiteral("Meg kívánja tekinteni"))) << c.name;
    }
    // An end tag of another name than the open element's.
    rec.clear();
    EXPECT_EQ(run(doc(QStringLiteral("halozati_x.xml"), "<halozati><szolgaltato><cegnev>A</adoszam></szolgaltato></halozati>")), -1);
    EXPECT_TRUE(told().contains(QStringLiteral("- xml állományban nincs lezárása <cegnev> tagnak!  Import megszakítása.")))
        << told().toStdString();
}

// Files the reader refuses, each in a box that names the file, the line and the element, with
// nothing of the file kept: an id that is no whole number in its field's range, a text longer
// than 16 MB, a 16-bit file, UTF-8 bytes in a file declared ISO-8859-2, and a file cut in half.
TEST_F(xml_import, refused_files_name_their_file_line_and_element)
{
    QList<tag> rows = company_tags;
    rows << tag{"jel_epsz", "szolgaltato", "", "oceg", "jel_epsz", "N"};
    tags(rows);
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QByteArray latin2 = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n";
    QByteArray utf16;
    for (const QChar c : QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<halozati/>\n")) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    const QByteArray big(40 * 1024 * 1024, 'a');
    const struct {
        const char* name;
        QByteArray bytes;
        const char* line;     // the box's place, or null
        const char* element;  // the element named, or null
        const char* piece;
    } cases[] = {
        {"id_1e300", utf8 + "<halozati>\n<szolgaltato>\n<quva_cegid>1e300</quva_cegid>\n</szolgaltato>\n</halozati>\n", "4. sorban",
         "<quva_cegid>", "\"1e300\" szöveg nem szám"},
        {"id_too_long", utf8 + "<halozati>\n<szolgaltato>\n\n<quva_cegid>99999999999999999999</quva_cegid>\n</szolgaltato>\n</halozati>\n",
         "5. sorban", "<quva_cegid>", "több jegyű"},
        {"text_over_16_mb", utf8 + "<halozati>\n<szolgaltato>\n<cegnev>" + big + "</cegnev>\n</szolgaltato>\n</halozati>\n", "4. sorban",
         "<cegnev>", "hosszabb 16777216 bájtnál"},
        {"utf16", "\xFF\xFE" + utf16, "1. sorban", nullptr, "UTF-16, UCS-4"},
        {"utf8_as_latin2", latin2 + "<halozati>\n<szolgaltato>\n<cegnev>K\xC5\x91 Kft</cegnev>\n</szolgaltato>\n</halozati>\n", "4. sorban",
         nullptr, "0x91"},
        {"cut_in_half", utf8 + "<halozati>\n<szolgaltato>\n<cegnev>A</cegnev>\n", nullptr, nullptr, "XML fájl: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(docs).filePath(QStringLiteral("halozati_%1.xml").arg(QLatin1String(c.name)));
        ASSERT_TRUE(qaltin::testing::write_file(path, c.bytes));
        rec.clear();
        rec_lines.clear();
        EXPECT_EQ(run(path), -1);
        EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), 0);
        const ui::message_request* box = nullptr;
        for (const ui::message_request& m : rec.messages())
            if (m.text.contains(QString::fromUtf8(c.piece)))
                box = &m;
        ASSERT_NE(box, nullptr) << told().toStdString();
        EXPECT_TRUE(box->text.contains(QDir::toNativeSeparators(path))) << box->text.toStdString();
        if (c.line) {
            EXPECT_TRUE(box->text.contains(QString::fromUtf8(c.line))) << box->text.toStdString();
        }
        if (c.element) {
            EXPECT_TRUE(box->text.contains(QString::fromUtf8(c.element))) << box->text.toStdString();
        }
        EXPECT_FALSE(rec.saw(QStringLiteral("Meg kívánja tekinteni")));
    }

    // A value converted on its way in is stored and said in the log with its place.
    rec.clear();
    rec.answer_next(ui::id_ok);
    rec.answer_next(ui::id_no);
    const QString path = QDir(docs).filePath(QStringLiteral("halozati_converted.xml"));
    ASSERT_TRUE(qaltin::testing::write_file(path, utf8 + "<halozati>\n<szolgaltato>\n<cegnev>A</cegnev>\n<jel_epsz>1,4</jel_epsz>\n"
                                                         "</szolgaltato>\n</halozati>\n"));
    EXPECT_EQ(run(path), 1) << told().toStdString();
    EXPECT_EQ(work("SELECT cegnev FROM ceg").toString(), QStringLiteral("A"));
    EXPECT_TRUE(told().contains(QDir::toNativeSeparators(path) + QStringLiteral(" 5. sor, <jel_epsz> elem: a(z) \"1,4\" szöveg egész számra "
                                                                               "kerekítve, a(z) jel_epsz mezőbe 1 került.")))
        << told().toStdString();
}

// A file of a gigabyte whose text runs past the 16 MB bound is refused at the bound, the rest
// never read: the bytes the process read (the kernel's count) stay far below the file's
// size. The file is sparse past its first 17 MB, so the test needs no gigabyte of disk.
TEST_F(xml_import, a_gigabyte_file_is_refused_at_its_text_bound_and_the_rest_never_read)
{
    tags(company_tags);
    const QString path = QDir(docs).filePath(QStringLiteral("halozati_gigabyte.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<halozati>\n<szolgaltato>\n<cegnev>");
        const QByteArray block(1 << 20, 'a');
        for (int i = 0; i < 17; ++i)
            ASSERT_EQ(f.write(block), block.size());
        ASSERT_TRUE(f.resize(qint64(1) << 30));
    }
    const auto bytes_read = [] {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar: "))
                return line.mid(7).toLongLong();
        return qint64(-1);
    };
    const qint64 before = bytes_read();
    ASSERT_GE(before, 0);
    EXPECT_EQ(run(path), -1);
    EXPECT_LT(bytes_read() - before, qint64(64) << 20) << "the reader went on past the text's bound";
    EXPECT_TRUE(rec.saw(QStringLiteral("hosszabb 16777216 bájtnál"))) << told().toStdString();
    EXPECT_EQ(work("SELECT count(*) FROM ceg").toInt(), 0);
}

// The working copy is held by another program (a transaction of its own open on it): after a
// wait, -1011, told, nothing read and the copy as that program has it. A file that cannot be
// opened, though it is there: the box "Hiba", -1. (A write-only kernel setting refuses reading
// even to root, at once.)
TEST_F(xml_import, a_copy_that_cannot_be_replaced_and_a_file_that_cannot_be_read)
{
    tags(company_tags);
    const QString net = doc(QStringLiteral("qax_qav_halozati_5.xml"), "<halozati><szolgaltato><cegnev>A</cegnev></szolgaltato></halozati>");
    rec.answer_next(ui::id_no);
    ASSERT_EQ(run(net), 1);
    const QVariant companies = work("SELECT group_concat(cegnev) FROM ceg");
    {
        auto other = db::database::open(work_file(), db::database::mode::existing);
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other->exec(QStringLiteral("BEGIN EXCLUSIVE")).ok());
        rec.clear();
        rec_lines.clear();
        EXPECT_EQ(run(doc(QStringLiteral("qax_qav_halozati_7.xml"), "<halozati><szolgaltato><cegnev>B</cegnev></szolgaltato></halozati>")),
                  -1011);
        ASSERT_TRUE(other->exec(QStringLiteral("ROLLBACK")).ok());
    }
    EXPECT_TRUE(saw_box(QStringLiteral("Adatbázis lezárási probléma"),
                        QStringLiteral("Valamely alkalmazás megakadályozta az átmeneti könyvtárban már meglévő adatbázis lezárását")));
    EXPECT_TRUE(rec_lines.join(u'\n').contains(QStringLiteral("- Sikertelen volt az adatbázis lezárása az átmeneti könyvtárban")));
    EXPECT_FALSE(rec.saw(QStringLiteral("Meg kívánja tekinteni")));
    EXPECT_EQ(work("SELECT group_concat(cegnev) FROM ceg"), companies);

    const QString setting = QStringLiteral("/proc/sys/vm/compact_memory");
    QFile probe(setting);
    if (!QFileInfo(setting).isFile() || probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no file here that exists and cannot be read";
    const QString unreadable = QDir(docs).filePath(QStringLiteral("qax_qav_halozati_6.xml"));
    ASSERT_TRUE(QFile::link(setting, unreadable));
    rec.clear();
    EXPECT_EQ(run(unreadable), -1);
    EXPECT_TRUE(saw_box(QStringLiteral("Hiba"), QStringLiteral(" nevű XML file nem nyitható meg!")));
    EXPECT_TRUE(told().contains(QStringLiteral(" - Sikertelen xml file nyitás!  ") + unreadable)) << told().toStdString();
    EXPECT_FALSE(rec.saw(QStringLiteral("Meg kívánja tekinteni")));
}

// The working copy lands only in a directory the program made and marked for it: a setup
// whose postal data directory is the working directory (stored so, or kept as the setup's own
// while a view is switched), a directory with a file of someone else's, with or without the
// mark, and the template directory itself are refused before anything is copied, and the
// user's database stays byte for byte as it was. The program's own directory is copied over.
TEST_F(xml_import, the_working_copy_lands_only_in_its_own_directory)
{
    tags(company_tags);
    const QString work_dir = postal::qav_xml_import_dir(start.env);
    const QString net = doc(QStringLiteral("qax_qav_halozati_8.xml"), "<halozati><szolgaltato><cegnev>A</cegnev></szolgaltato></halozati>");
    const QByteArray users_data = "SQLite format 3 -- the user's own products";
    const auto read_all = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    enum setup_kind { stored_as_work_dir, own_setup_is_work_dir, plain };
    const struct {
        const char* name;
        setup_kind setup;
        bool marked;
        const char* foreign;  // a file of the user's in the directory, or null
        int code;
        const char* piece;
    } cases[] = {
        {"setup_stored_there", stored_as_work_dir, true, nullptr, -1010, "a beállítás postai nyilvántartási adatainak könyvtára"},
        {"setup_own_while_switched", own_setup_is_work_dir, true, nullptr, -1010, "a beállítás postai nyilvántartási adatainak könyvtára"},
        {"foreign_file_unmarked", plain, false, "level.txt", -1010, "idegen fájlt (level.txt)"},
        {"foreign_file_marked", plain, true, "level.txt", -1010, "idegen fájlt (level.txt)"},
        {"own_and_marked", plain, true, nullptr, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(work_dir).removeRecursively() || !QDir(work_dir).exists());
        shell::radiokornyezet env = start.env;
        std::optional<shell::app_context> ctx;
        QString guarded = QDir(work_dir).filePath(QStringLiteral("quva_qav.db"));
        ASSERT_TRUE(QDir().mkpath(work_dir));
        {
            QFile f(guarded);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(users_data);
        }
        if (c.marked) {
            ASSERT_TRUE(postal::qav_xml_import_mark_dir(work_dir));
        }
        if (c.foreign) {
            QFile f(QDir(work_dir).filePath(QString::fromLatin1(c.foreign)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("levél");
        }
        if (c.setup == stored_as_work_dir)
            env.qav_dir_data = work_dir;
        if (c.setup == own_setup_is_work_dir) {
            ctx.emplace();
            ctx->own_setup = start.env;
            ctx->own_setup->qav_dir_data = work_dir;
            ctx->radioenv = start.env;
            env.qav_dir_data = work_dir;
        }
        rec.clear();
        rec.answer_next(ui::id_no);
        EXPECT_EQ(run(net, &env), c.code);
        if (c.code == 1) {
            EXPECT_EQ(work("SELECT group_concat(cegnev) FROM ceg").toString(), QStringLiteral("A"));
            continue;
        }
        EXPECT_TRUE(saw_box(QStringLiteral("Könyvtár létrehozási probléma"), QString::fromUtf8(c.piece))) << rec.messages().size();
        EXPECT_EQ(read_all(guarded), users_data);
        EXPECT_EQ(QDir(work_dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")).size(), 0);
    }
    // The template directory, named as the working directory by another path to it.
    const QString ref = start.env.dir_path(start.env.qav_dir_ref);
    EXPECT_TRUE(postal::qav_xml_import_dir_problem(ref + QStringLiteral("/../") + QFileInfo(ref).fileName() + u'/', ref, QString())
                    .contains(QStringLiteral("a QAV minta adatok könyvtára")));
}

// A template file that cannot be read stops the copy: the box says that the copy failed and
// why, and the working copy of the run before is as it was, every file of it.
TEST_F(xml_import, a_copy_that_fails_says_so_and_keeps_the_copy_before)
{
    tags(company_tags);
    rec.answer_next(ui::id_no);
    ASSERT_EQ(run(doc(QStringLiteral("qax_qav_halozati_10.xml"), "<halozati><szolgaltato><cegnev>Első</cegnev></szolgaltato></halozati>")), 1);
    const QString setting = QStringLiteral("/proc/sys/vm/compact_memory");
    QFile probe(setting);
    if (!QFileInfo(setting).isFile() || probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no file here that exists and cannot be read";
    // Named so that it sorts after the databases: they are copied before it fails.
    ASSERT_TRUE(QFile::link(setting, QDir(start.env.dir_path(start.env.qav_dir_ref)).filePath(QStringLiteral("zz_olvashatatlan.txt"))));
    rec.clear();
    EXPECT_EQ(run(doc(QStringLiteral("qax_qav_halozati_11.xml"), "<halozati><szolgaltato><cegnev>Második</cegnev></szolgaltato></halozati>")),
              -1011);
    EXPECT_TRUE(saw_box(QStringLiteral("Másolási probléma"), QStringLiteral("nem sikerült átmásolni az átmeneti könyvtárba")));
    EXPECT_TRUE(saw_box(QStringLiteral("Másolási probléma"), QStringLiteral("zz_olvashatatlan.txt")));
    EXPECT_FALSE(saw_box(QStringLiteral("Adatbázis lezárási probléma"), QString()));
    EXPECT_EQ(work("SELECT group_concat(cegnev) FROM ceg").toString(), QStringLiteral("Első"));
    EXPECT_TRUE(QDir(postal::qav_xml_import_dir(start.env)).entryList(QDir::Files).filter(QStringLiteral(".part")).isEmpty());
}

TEST(xml_import_crossref, rows_are_found_after_growth)
{
    postal::qav_xml_crossref x;
    EXPECT_EQ(x.size(), 500);
    for (int i = 1; i <= 501; ++i)
        x.add({QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("posta_azon"), QString::number(i), {}, QStringLiteral("hal_posta"),
               QStringLiteral("id"), 1000 + i});
    EXPECT_EQ(x.size(), 1000);
    EXPECT_EQ(x.last(), 501);
    EXPECT_EQ(x.seek("1", "A", "posta_azon", "1"), 1001);
    EXPECT_EQ(x.seek("1", "A", "posta_azon", "501"), 1501);
    EXPECT_EQ(x.seek("2", "A", "posta_azon", "1"), 0);
    EXPECT_EQ(x.seek("1", "A", "posta_azon", ""), 0);
}

// Of rows of the same four texts the first is found, whichever block holds the later ones; a
// row differing in any one text is a row of its own.
TEST(xml_import_crossref, the_first_row_of_the_same_texts_is_found)
{
    postal::qav_xml_crossref x;
    const auto add = [&](const char* kategoria, const char* heltip, const char* kind, const char* id, qint64 record) {
        x.add({QLatin1String(kategoria), QLatin1String(heltip), QLatin1String(kind), QString::fromUtf8(id), {}, QStringLiteral("hal_posta"),
               QStringLiteral("id"), record});
    };
    add("1", "2", "posta_azon", "7", 70);
    for (int i = 0; i < 600; ++i)
        add("1", "2", "posta_azon", i % 2 ? "7" : "Dél", 100 + i);
    add("2", "2", "posta_azon", "7", 71);
    add("1", "3", "posta_azon", "7", 72);
    add("1", "2", "tampont_azon", "7", 73);
    EXPECT_EQ(x.last(), 604);
    EXPECT_EQ(x.size(), 1000);
    EXPECT_EQ(x.seek("1", "2", "posta_azon", "7"), 70);
    EXPECT_EQ(x.seek("1", "2", "posta_azon", QStringLiteral("Dél")), 100);
    EXPECT_EQ(x.seek("2", "2", "posta_azon", "7"), 71);
    EXPECT_EQ(x.seek("1", "3", "posta_azon", "7"), 72);
    EXPECT_EQ(x.seek("1", "2", "tampont_azon", "7"), 73);
    EXPECT_EQ(x.seek("1", "2", "posta_azon", "7 "), 0);
    EXPECT_EQ(x.seek("1", "2", "nincs_ilyen", "7"), 0);
    // Each row comes back as it was added.
    const postal::qav_xml_crossref_row r = x.row(603);
    EXPECT_EQ(QStringList({r.kategoria, r.heltip, r.azon_fajta, r.xml_azon, r.szabad, r.tabla, r.kulcsmezo}).join(u'|'),
              QStringLiteral("1|2|tampont_azon|7||hal_posta|id"));
    EXPECT_EQ(r.recordid, 73);
    EXPECT_EQ(x.row(2).xml_azon, QStringLiteral("7"));
    EXPECT_EQ(x.row(2).recordid, 101);
}

// A number is checked as a text before it is converted: what is stored and what is said of
// it. An id that is no whole number the field holds refuses the file (nothing stored); another
// field takes 0 and the run says so; a decimal comma and a rounded fraction are conversions.
TEST(xml_import_store, values_by_their_type)
{
    const db::table_def* km = postal::qav_table_def(QStringLiteral("ar_szolgar_km"));  // id I, km_tol N 6, ar N 15.5
    ASSERT_NE(km, nullptr);
    using s = postal::qav_xml_stored;
    const struct {
        const char* field;
        const char* type;
        const char* text;
        QVariant expected;
        s::kind how;
    } cases[] = {
        {"l", "L", "True", false, s::converted},
        {"l", "L", "false", false, s::exact},
        {"l", "L", "true", true, s::exact},
        {"n", "N", "", 0, s::exact},
        {"n", "N", "42abc", 0, s::dropped},
        {"d", "N", "3.25", 3.25, s::exact},
        {"n", "N", "x1", 0, s::dropped},
        {"c", "C", "", QString(), s::exact},
        {"c", "X", "nem", QString(), s::exact},
        {"ar", "N", "12,5", 12.5, s::converted},
        {"ar", "N", "2.12345", 2.12345, s::exact},
        {"ar", "N", "2.1234500", 2.12345, s::exact},
        {"ar", "N", "2.123456", 0.0, s::dropped},
        {"ar", "N", "1e300", 0.0, s::dropped},
        {"ar", "N", "ab:cd", 0.0, s::dropped},
        {"ar", "N", "-0.5", -0.5, s::exact},
        {"ar", "N", "1234567890", 0.0, s::dropped},
        {"km_tol", "N", "12.6", 13, s::converted},
        {"km_tol", "N", "999999", 999999, s::exact},
        {"km_tol", "N", "99999999999999999999", 0, s::dropped},
        {"id_szolgar", "N", "1e300", 0, s::refused},
        {"id_szolgar", "N", "99999999999999999999", 0, s::refused},
        {"id_szolgar", "N", "1.5", 0, s::refused},
        {"id_szolgar", "N", "17", 17, s::exact},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        postal::qav_xml_record r;
        if (QByteArray(c.field).size() > 1) {
            r.def = km;
            r.clear();
        } else {
            r.values = {{"n", qlonglong(0)}, {"d", 0.0}, {"c", QString()}, {"l", false}};
        }
        const s stored = postal::qav_xml_store(r, QString::fromLatin1(c.field), QString::fromLatin1(c.type), QString::fromUtf8(c.text));
        EXPECT_EQ(stored.how, c.how) << stored.why.toStdString();
        EXPECT_EQ(stored.how == s::exact, stored.why.isEmpty());
        EXPECT_EQ(r.values.value(QString::fromLatin1(c.field)).toString(), c.expected.toString());
    }
}

TEST_F(xml_import, yes_points_the_running_environment_at_the_copy)
{
    postal::qav_xml_handlers::instance().add(QStringLiteral("qalo_ec_teszt_szolgaltato"), [](postal::qav_xml_import_run& run) {
        // What the provider's close handler does: the company stored, its id kept for the run.
        auto* o = run.object(QStringLiteral("oceg"));
        auto id = run.db->insert(*o->def, {{"cegnev", o->values.value("cegnev")}});
        if (!id) {
            run.error();
            return;
        }
        run.xmlszolgaltatoceg_id = int(*id);
    });
    tags({{"szolgaltato", "", "ceg", "oceg", "", "", false, false, "", "", "qalo_ec_teszt_szolgaltato"},
          {"cegnev", "szolgaltato", "", "oceg", "cegnev", "C"}});
    ASSERT_TRUE(start.env.inic_save().ok());
    shell::app_context ctx;
    ctx.radioenv = start.env;
    const QString setup_before = start.env.qav_dir_data;
    shell::radiokornyezet env = start.env;
    rec.answer_next(ui::id_ok);  // the box on the flags
    rec.answer_next(ui::id_yes);
    // A price document: the company has no networks, so every flag is 0 and the user is told.
    const QString price = doc(QStringLiteral("qax_qav_arinformacio_1.xml"),
                              "<arinformacio><szolgaltato><cegnev>Ár Kft</cegnev></szolgaltato></arinformacio>");
    EXPECT_EQ(run(price, &env), 1);
    EXPECT_TRUE(saw_box(QStringLiteral("Tájékoztatás"), QStringLiteral("A cégnek nincs megadva még hálózati adata")));
    const int cegid = work("SELECT cegid FROM ceg").toInt();
    EXPECT_GT(cegid, 0);
    for (const shell::radiokornyezet* e : {&env, &ctx.radioenv}) {
        EXPECT_EQ(e->qav_dir_data, postal::qav_xml_import_dir(start.env));
        EXPECT_EQ(e->qav_defszolgaltatocegid, cegid);
        EXPECT_EQ(e->qav_defszolgaltatoceg_jel_epsz + e->qav_defszolgaltatoceg_jel_epszh + e->qav_defszolgaltatoceg_jel_epsznh, 0);
    }
    EXPECT_EQ(shell::main_notice::instance().title, QStringLiteral("Figyelem!"));
    // The setup table keeps what it held: the switch is in memory only.
    shell::radiokornyezet stored;
    stored.read_from_mem(&start.env);
    stored.inic_load();
    EXPECT_EQ(stored.qav_dir_data, setup_before);
    EXPECT_EQ(stored.qav_defszolgaltatocegid, start.env.qav_defszolgaltatocegid);

    // A second run with the copy open in the program's workspace: closed and copied anew.
    ASSERT_GT(postal::dbc_qav_open(&env), 0);
    rec.answer_next(ui::id_no);
    EXPECT_EQ(run(doc(QStringLiteral("qax_qav_halozati_9.xml"),
                      "<halozati><szolgaltato><cegnev>Új Kft</cegnev></szolgaltato></halozati>"),
                  &env),
              1);
    EXPECT_EQ(work("SELECT group_concat(cegnev) FROM ceg").toString(), QStringLiteral("Új Kft"));
    shell::main_notice::instance().show(QString(), QString());
}

// Another program (a process of its own) holding the file in a transaction begun with
// `begin`, until the object goes.
class holding_program {
public:
    holding_program(const QString& file, const char* begin)
    {
        holder_.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                                  QStringLiteral("import sqlite3, sys\n"
                                                                 "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                                                 "c.execute(sys.argv[2])\n"
                                                                 "print('held', flush=True)\n"
                                                                 "sys.stdin.read()\n"),
                                                  file, QLatin1String(begin)});
        held_ = holder_.waitForStarted() && holder_.waitForReadyRead(20000) && holder_.readAllStandardOutput().trimmed() == "held";
    }
    ~holding_program()
    {
        holder_.closeWriteChannel();
        if (!holder_.waitForFinished(20000))
            holder_.kill();
    }
    bool held() const { return held_; }

private:
    QProcess holder_;
    bool held_ = false;
};

// The working copy is replaced only when no one holds it: a missing file, a file that is no
// database and a free database may be; a database another program holds, by an exclusive or
// by a write transaction, may not, however the hold shows (the opening itself waits on an
// exclusive one and gives up).
TEST(qav_xml_import_copy_free, a_copy_another_program_holds_is_never_replaced)
{
    if (!have_program(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed: no other program to hold the copy";
    temp_dir dir;
    const QString file = dir.file(QStringLiteral("quva_qav.db"));
    EXPECT_TRUE(postal::qav_xml_import_copy_free(file, 100)) << "no file";
    ASSERT_TRUE(write_file(file, "SQLite format 3 -- no database"));
    EXPECT_TRUE(postal::qav_xml_import_copy_free(file, 100)) << "no database";
    ASSERT_TRUE(QFile::remove(file));
    {
        auto db = db::database::open(file);
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE ceg (cegnev TEXT)")).ok());
    }
    db::database::close_all();
    EXPECT_TRUE(postal::qav_xml_import_copy_free(file, 100)) << "free";
    for (const char* begin : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE"}) {
        SCOPED_TRACE(begin);
        const QByteArray before = read_file(file);
        {
            holding_program other(file, begin);
            ASSERT_TRUE(other.held());
            EXPECT_FALSE(postal::qav_xml_import_copy_free(file, 100));
        }
        db::database::close_all();
        EXPECT_EQ(read_file(file), before);
        EXPECT_TRUE(postal::qav_xml_import_copy_free(file, 100)) << "let go";
    }
    // Held is held, however the hold shows; a database whose first page is damaged is damaged,
    // and the program's to replace.
    {
        holding_program other(file, "BEGIN IMMEDIATE");
        ASSERT_TRUE(other.held());
        EXPECT_EQ(postal::qav_xml_import_copy_fault(file, 100), db::file_fault::locked);
    }
    db::database::close_all();
    QByteArray damaged = read_file(file);
    damaged.replace(16, 84, QByteArray(84, '\xff'));
    ASSERT_TRUE(write_file(file, damaged));
    EXPECT_EQ(postal::qav_xml_import_copy_fault(file, 100), db::file_fault::damaged);
    EXPECT_TRUE(postal::qav_xml_import_copy_free(file, 100));
    EXPECT_EQ(read_file(file), damaged);
}

// A working copy whose first page is damaged (a run cut short while it was written) is the
// program's own scratch: it is replaced by the template's copy and the document is read into
// it, the form's box and the log saying the copy was damaged; the user's postal database is not
// touched. A copy another program holds is left as it is and told as held, never as damaged.
TEST_F(xml_import, a_damaged_copy_is_replaced_and_a_held_one_is_told_as_held)
{
    if (!have_program(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed: no other program to hold the copy";
    tags(company_tags);
    ASSERT_TRUE(QDir().mkpath(start.qav_dir()));
    ASSERT_TRUE(QFile::copy(start.template_file(), start.qav_file()));
    const QByteArray own = read_file(start.qav_file());
    rec.answer_next(ui::id_no);
    ASSERT_EQ(run(doc(QStringLiteral("qax_qav_halozati_5.xml"), "<halozati><szolgaltato><cegnev>A</cegnev></szolgaltato></halozati>")), 1);
    db::database::close_all();
    QByteArray damaged = read_file(work_file());
    damaged.replace(16, 84, QByteArray(84, '\xff'));
    ASSERT_TRUE(write_file(work_file(), damaged));
    rec.clear();
    rec_lines.clear();
    rec.answer_next(ui::id_no);
    EXPECT_EQ(run(doc(QStringLiteral("qax_qav_halozati_7.xml"), "<halozati><szolgaltato><cegnev>B</cegnev></szolgaltato></halozati>")), 1)
        << told().toStdString();
    EXPECT_EQ(work("SELECT group_concat(cegnev) FROM ceg").toString(), QStringLiteral("B"));
    EXPECT_EQ(work("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    const QString replaced = QStringLiteral("sérült volt, a program a minta másolatával cserélte le.");
    EXPECT_TRUE(rec_lines.join(u'\n').contains(replaced)) << rec_lines.join(u'\n').toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral("- Az átmeneti könyvtárban már meglévő adatbázis (") + QDir::toNativeSeparators(work_file())
                                + QStringLiteral(") ") + replaced))
        << told().toStdString();
    EXPECT_FALSE(saw_box(QStringLiteral("Adatbázis lezárási probléma"), QString()));
    db::database::close_all();

    const QByteArray before = read_file(work_file());
    {
        holding_program other(work_file(), "BEGIN IMMEDIATE");
        ASSERT_TRUE(other.held());
        rec.clear();
        rec_lines.clear();
        EXPECT_EQ(run(doc(QStringLiteral("qax_qav_halozati_8.xml"), "<halozati><szolgaltato><cegnev>C</cegnev></szolgaltato></halozati>")),
                  -1011);
    }
    db::database::close_all();
    EXPECT_TRUE(saw_box(QStringLiteral("Adatbázis lezárási probléma"),
                        QStringLiteral("Valamely alkalmazás megakadályozta az átmeneti könyvtárban már meglévő adatbázis lezárását")));
    EXPECT_FALSE(rec_lines.join(u'\n').contains(QStringLiteral("sérült"))) << rec_lines.join(u'\n').toStdString();
    EXPECT_FALSE(rec.saw(QStringLiteral("sérült")));
    EXPECT_EQ(read_file(work_file()), before);
    EXPECT_EQ(read_file(start.qav_file()), own);
}

}  // namespace
}  // namespace qaltin::testing
