// An earlier system's map directory: real xBase layer files and a legacy vector map
// container are taken over into the program's files once, drawn as their tables, and left
// byte for byte as they were.

#include "layers_support.h"
#include "map_support.h"

#include "common/legacy_container.h"
#include "common/qstring_print.h"
#include "maps/layers/legacy_import.h"
#include "platform/db/statement_error.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;
using namespace qaltin::maps::layers;
using qaltin::maps::testing::recording_canvas;
using qaltin::maps::testing::test_view;

namespace {

// The parse result is dereferenced unchecked, so n and decl must form a valid declaration, such as
// "N 10.1".
dbf::field field(const char* n, const char* decl)
{
    dbf::field f;
    f.def = *db::parse_field_type(QString::fromLatin1(n), QString::fromLatin1(decl));
    return f;
}

// A dBase III table as the earlier system kept it; the records marked deleted where asked.
void write_dbf(const QString& path, const QList<dbf::field>& fields, const QList<QPair<QVariantList, bool>>& rows)
{
    dbf::write_options o;
    o.kind = dbf::dialect::dbase3;
    auto w = dbf::writer::create(path, fields, o);
    // A failing ASSERT in this void helper returns from the helper alone; the calling test goes on
    // with the failure recorded.
    ASSERT_TRUE(w) << w.error().toStdString();
    for (const auto& [values, deleted] : rows)
        ASSERT_TRUE((*w)->append(values, deleted));
    ASSERT_TRUE((*w)->commit());
}

// Digests of the files directly in dir, keyed by bare name with its case kept; subdirectories are
// not entered. Comparing two such maps shows changed contents as well as files that came or went.
QMap<QString, QByteArray> hashes(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        // EXPECT, because ASSERT needs a function returning void. A file that does not open fails
        // the test but still gets an entry, the digest of no bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        out[QFileInfo(f).fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

}  // namespace

TEST(legacy_map_dir, an_earlier_directory_draws_as_its_imported_tables_and_stays_as_it_was)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/regi");
    ASSERT_TRUE(QDir().mkpath(dir));
    // The country border starts at record 3; record 2 (of another run) is marked deleted.
    write_dbf(dir + QStringLiteral("/KONT.DBF"), {field("kontaz", "N 9"), field("konteovx", "N 10.1"), field("konteovy", "N 10.1")},
              {{{7000001, 200000, 590000}, false},
               {{7000001, 200000, 591000}, true},
               {{1000001, 200000, 580000}, false},
               {{1000001, 200000, 581000}, false},
               {{1000001, 200000, 582000}, false}});
    // firstrec is a one-based record number in KONT.DBF that counts the deleted record too: 3 is
    // the row at 580000. If the deleted row were dropped and the rest renumbered, 3 would be the
    // row at 581000 and the border would come out one segment short.
    write_dbf(dir + QStringLiteral("/konth.dbf"), {field("konthaz", "N 9"), field("firstrec", "N 7")},
              {{{1000000, 3}, false}, {{7000000, 1}, false}});
    write_dbf(dir + QStringLiteral("/city.dbf"),
              {field("city_id", "N 6"), field("city_nev", "C 40"), field("city_ex", "N 10.1"), field("city_ey", "N 10.1"),
               field("city_fo", "N 8"), field("on_citynev", "N 1")},
              {{{1, QStringLiteral("Győr"), 200000, 600000, 129000, 1}, false}});
    // An outside reader checks the written table where it is installed; elsewhere the test goes on
    // without this step.
    if (!QStandardPaths::findExecutable(QStringLiteral("dbview")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-t"), QStringLiteral("-d"),
                                           QStringLiteral("\t"), dir + QStringLiteral("/KONT.DBF")});
        ASSERT_TRUE(p.waitForFinished());
        const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // Five records less the deleted one; SkipEmptyParts drops the empty piece after the last
        // newline.
        EXPECT_EQ(lines.size(), 4);  // the deleted record left out
        // value() gives an empty string past the end, so short output fails here instead of
        // crashing.
        EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("1000001\t")));
    }
    const db::catalogue& vcat = vmap_catalogue();
    ASSERT_TRUE(qaltin::testing::write_legacy_container(
        dir, QStringLiteral("vmap"), vcat,
        {{QStringLiteral("vmapdispsetuph"), {{{{"setupnev", "Alap"}, {"aktiv", true}}, false}}},
         {QStringLiteral("vmapdispsetup"), {{{{"setupnev", "Alap"}, {"layerid", 1}, {"aktiv", true}}, false}}},
         {QStringLiteral("vmaplayer"), {{{{"layerid", 1}, {"layername", "Vasút"}}, false}}},
         {QStringLiteral("vmapobj"),
          {{{{"objid", 1}, {"layerid", 1}, {"robj_tipuskod", "LINE"}, {"pen_width", 2}, {"pen_color", 255},
             {"loc_eovx1", 200000}, {"loc_eovy1", 560000}, {"loc_eovx2", 200000}, {"loc_eovy2", 640000}},
            false}}},
         {QStringLiteral("vmapxy"), {}}}));
    // Taken once the sources are complete and before the import, so a later difference points to
    // the import.
    const QMap<QString, QByteArray> before = hashes(dir);

    result<import_report> done = import_earlier_map_dirs(dir, QString());
    ASSERT_TRUE(done) << done.error().toStdString();
    // The order counts too: the loose tables, then the container's. Names are in lower case
    // although one file is KONT.DBF, and vmapxy is reported although it has no rows.
    EXPECT_EQ(done->tables, (QStringList{QStringLiteral("kont"), QStringLiteral("konth"), QStringLiteral("city"),
                                         QStringLiteral("vmaplayer"), QStringLiteral("vmapdispsetuph"),
                                         QStringLiteral("vmapdispsetup"), QStringLiteral("vmapobj"), QStringLiteral("vmapxy")}));
    QMap<QString, QByteArray> after = hashes(dir);
    // The import's own two files are taken out; another new file, or a missing source, would still
    // make the maps unequal.
    after.remove(QStringLiteral("tables.db"));
    after.remove(QStringLiteral("vmap.db"));
    EXPECT_EQ(after, before);

    const map_view v = test_view();
    mapsetup s;
    s.maporszag = 1;
    s.mapfine = 0;
    // One canvas serves the three layers, so its line count carries on: two from the border, three
    // after the vector map.
    recording_canvas c;
    layer_target t{c, v, dir, {}};
    ui::message_recorder rec;
    EXPECT_EQ(konthdbf_to_scr(t, s), 0);
    ASSERT_EQ(c.lines.size(), 2);  // the border's three points from its own first record on
    EXPECT_EQ(c.lines[0].from, v.eov_to_pixel(200000, 580000));
    EXPECT_EQ(c.lines[1].to, v.eov_to_pixel(200000, 582000));
    EXPECT_EQ(vmapdbc_to_scr(t), 0);
    ASSERT_EQ(c.lines.size(), 3);
    // pen_color 255 comes out as pure red: the red part is the lowest byte of the stored number.
    EXPECT_EQ(c.lines[2].pen, (map_pen{QColor(255, 0, 0), 2}));
    EXPECT_EQ(citydbf_to_scr(t, city_options{}), 0);
    ASSERT_EQ(c.texts.size(), 1);
    // The letter ő is not in Latin-1, so this also shows that the text keeps its characters on the
    // way through the .dbf file.
    EXPECT_EQ(c.texts[0].text, QStringLiteral("Győr"));

    // Read once: a second run takes over nothing.
    result<import_report> again = import_earlier_map_dirs(dir, QString());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->tables.isEmpty());
}

TEST(legacy_map_dir, an_unreadable_file_is_named_and_its_table_not_made)
{
    QTemporaryDir tmp;
    // Seven bytes, shorter than the 32 of a dBase header, so no table can be read from it.
    QFile bad(tmp.path() + QStringLiteral("/city.dbf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nem dbf");
    bad.close();
    result<import_report> done = import_earlier_map_dirs(tmp.path(), QString());
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().contains(QStringLiteral("city.dbf"))) << done.error().toStdString();
    // The failed import is expected to leave its table file behind: the result is dereferenced at
    // once, and the check is that city is absent from it.
    db::database db = *db::database::open(db::directory_tables_path(tmp.path()), db::database::mode::existing);
    EXPECT_FALSE(db.table_exists(QStringLiteral("city")));
}
