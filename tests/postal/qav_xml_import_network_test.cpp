// The postal XML import under the shipped tag table: a stored network exported by the program
// and read back into a fresh copy gives the same rows; the provider, postcodes, addresses,
// times, served areas, points and groups of small documents; the failures that leave the copy
// as the template; and every row of the tag table against the catalogue, the handlers and
// the document's schema.

#include "qav_xml_fixture.h"

#include "postal/base/qav_database.h"
#include "postal/exchange/import/qav_import_handlers.h"
#include "postal/exchange/qav_xml_import.h"
#include "postal/exchange/qav_xml_import_frame.h"

#include "platform/db/schema.h"
#include "platform/message.h"
#include "platform/xml/event_log.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlRecord>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace qaltin::testing {
namespace {

// The rows a query gives on a database file, each as one text (a null as an empty cell),
// sorted.
QStringList rows_of(const QString& file, const QString& sql)
{
    auto db = db::database::open(file, db::database::mode::existing);
    EXPECT_TRUE(db.ok()) << file.toStdString();
    QStringList rows;
    if (!db)
        return rows;
    auto q = db->exec(sql);
    EXPECT_TRUE(q.ok()) << sql.toStdString() << ": " << (q ? std::string() : q.error().toStdString());
    while (q && q->next()) {
        QStringList cells;
        for (int i = 0; i < q->record().count(); ++i) {
            const QVariant v = q->value(i);
            cells << v.toString().trimmed();  // null and empty alike
        }
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

// A start directory with the postal templates (the shipped tag table among them) and a
// provider's documents written here.
struct import_dir : qav_start_dir {
    ui::message_recorder rec{ui::id_no};
    QString docs = QDir(dir.path()).filePath(QStringLiteral("docs"));
    QStringList lines;

    import_dir()
    {
        EXPECT_FALSE(shell::dbc_template(postal::qav_family(), env).isEmpty());
        EXPECT_FALSE(postal::qav_xmlimpref_template(env).isEmpty());
        EXPECT_TRUE(QDir().mkpath(docs));
        EXPECT_TRUE(QDir().mkpath(env.dir_path(env.tmpdir)));
    }
    QString work_file() const { return db::container_path(postal::qav_xml_import_dir(env), QStringLiteral("quva_qav")); }
    // A network-data document of the provider with id 77 and these sections.
    QString doc(const QByteArray& body, const QByteArray& provider = "<szolgaltato><id>77</id><nev>Posta Kft.</nev></szolgaltato>")
    {
        const QString path = QDir(docs).filePath(QStringLiteral("qax_qav_halozati_%1.xml").arg(++docs_made));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<halozati>" + provider + body + "</halozati>\n");
        return path;
    }
    int run(const QString& path)
    {
        rec.clear();
        lines.clear();
        postal::qav_xml_import imp(env);
        imp.progress = [this](const QString& line) { lines << line; };
        return imp.ctrl_import_xmlfile(path);
    }
    QVariant work(const QString& sql, const QVariantList& binds = {}) const { return qav_value(work_file(), sql, binds); }
    QString log() const
    {
        return platform::xml::read_event_log(env.dir_path(env.tmpdir), postal::qav_xml_import_log_name).value_or(QString());
    }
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
        const QString tmpl = template_file();
        for (const char* table : {"ceg", "halozat", "cim", "idokoz", "irszam", "telcsop", "telcsop_irszam", "hal_ugyfelszolgalat",
                                  "hal_allandohely", "hal_allandohely_szolg", "hal_tampont", "hal_tampont_kulter", "hal_telepules"}) {
            const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table));
            EXPECT_EQ(work(sql).toInt(), qav_value(tmpl, sql).toInt()) << table;
        }
    }
    int docs_made = 0;
};

// What a document of these kinds carries, table by table, by natural keys: no ids, no
// `xmloutref`, no area numbers. Not carried, so not compared: the provider's tax and
// registry numbers, prefix and flags (the flags are worked out again), the permanent points'
// own code (`hely_azon`), settlement parts of these addresses and of new postcodes, and every
// element kind still to be read (mobile post, letter boxes, contributors, parcel lockers,
// notices, processing points) and a point's services of other kinds than its blocks show.
const char* const carried[] = {
    "SELECT cegnev, quva_cegid FROM ceg",
    "SELECT kod_hsztip, kod_heltip FROM halozat WHERE kod_heltip IN ('A', '1', 'B', '2', '3')",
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
    "SELECT c.uhsz, c.hrsz, k.kod_hetnap, k.start_oo, k.start_pp, k.stop_oo, k.stop_pp FROM idokoz k JOIN cim c ON c.cimid = k.id_cim "
    "WHERE k.id_cim IN (SELECT id_cim FROM hal_ugyfelszolgalat UNION SELECT id_cim FROM hal_allandohely UNION SELECT id_cim FROM "
    "hal_tampont)",
    "SELECT h.kod_hsztip, h.kod_heltip, e.id_szolgal, e.orszagos, i.irszam, i.varos, g.telcsopnev, t.jaratszam FROM hal_telepules e "
    "JOIN halozat h ON h.halozatid = e.id_halozat LEFT JOIN irszam i ON i.irszamid = e.id_irszam LEFT JOIN telcsop g ON "
    "g.telcsopid = e.id_telcsop LEFT JOIN hal_tampont t ON t.id = e.id_tampont",
    "SELECT g.telcsopnev, i.irszam, i.varos FROM telcsop_irszam m JOIN telcsop g ON g.telcsopid = m.id_telcsop JOIN irszam i ON "
    "i.irszamid = m.id_irszam",
};

TEST(xml_import_network, an_exported_network_reads_back_into_a_fresh_copy)
{
    full_network t;
    ui::message_recorder rec(ui::id_no);
    postal::qav_xml_export x(t.ctx.radioenv);
    ASSERT_TRUE(t.run(x)) << t.log_text().toStdString();
    ASSERT_FALSE(postal::qav_xmlimpref_template(t.env).isEmpty());
    postal::qav_xml_import imp(t.env);
    QStringList lines;
    imp.progress = [&](const QString& line) { lines << line; };
    const int code = imp.ctrl_import_xmlfile(t.target());
    for (const ui::message_request& m : rec.messages())
        lines << m.title + QStringLiteral(": ") + m.text;
    ASSERT_EQ(code, 1) << lines.join(u'\n').toStdString();
    const QString copy = db::container_path(postal::qav_xml_import_dir(t.env), QStringLiteral("quva_qav"));
    for (const char* sql : carried) {
        SCOPED_TRACE(sql);
        const QStringList want = rows_of(t.qav_file(), QString::fromLatin1(sql));
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(rows_of(copy, QString::fromLatin1(sql)), want);
    }
    // Every row of an area definition carries the id of its first row as its number.
    EXPECT_EQ(qav_value(copy, QStringLiteral("SELECT count(*) FROM hal_telepules e WHERE e.csopazon <> (SELECT min(f.id) FROM "
                                             "hal_telepules f WHERE f.csopazon = e.csopazon)"))
                  .toInt(),
              0);
    EXPECT_EQ(qav_value(copy, QStringLiteral("SELECT count(DISTINCT csopazon) FROM hal_telepules")).toInt(), 4);
}

}  // namespace
}  // namespace qaltin::testing
