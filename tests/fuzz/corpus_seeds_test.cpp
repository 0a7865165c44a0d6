// Writes the seed corpora of the fuzz targets with the program's own writers (the DBF and
// memo writers, the setup table's own save) and the test fixtures' terrain models. Runs only
// when asked, into the folder QALTIN_WRITE_SEEDS names (fuzz/corpus of the source tree):
//
//   QALTIN_WRITE_SEEDS=fuzz/corpus build/tests/fuzz_corpus_tests --gtest_filter='corpus_seeds.*'

#include "targets.h"

#include "../geodesy/terrain_test_support.h"
#include "../station/exchange_reader_support.h"
#include "../platform/dbf_test_support.h"
#include "common/legacy_container.h"
#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/writer.h"
#include "oldreg/free_tables.h"
#include "oldreg/vhfuhf/exchange/dat_format.h"
#include "shell/environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
namespace check = qaltin::testing::dbf_check;
namespace tf = qaltin::testing::terrain_fixture;
namespace t = qaltin::geodesy::terrain;

namespace {

// Fixture shared by the seed writers. A test builds its tables in work_, reads them back as bytes
// and hands these to seed, which stores them under out_. Several tests pack more than one file
// into a seed with fuzz::join_files, and the place of a file in that list tells which one it is,
// so the order must not change.
class corpus_seeds : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so no body sees an empty out_. A
    // variable that is set but empty counts as not set.
    void SetUp() override
    {
        out_ = qEnvironmentVariable("QALTIN_WRITE_SEEDS");
        if (out_.isEmpty())
            GTEST_SKIP() << "writes the seed corpora only when QALTIN_WRITE_SEEDS names their folder";
    }
    // Stores one seed as out_/target/name. The folder has to be the fuzz target's own name, as the
    // corpus replay looks its files up by it. The replay also judges by the file name: without
    // "found-" or "crafted-" in front, the target must accept the seed. A failed ASSERT here
    // leaves only this helper; the test is marked failed but goes on to its next seed.
    void seed(const char* target, const char* name, const QByteArray& bytes)
    {
        const QString dir = QDir(out_).filePath(QString::fromLatin1(target));
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(write_file(QDir(dir).filePath(QString::fromLatin1(name)), bytes));
    }
    QByteArray bytes(const QString& name) { return read_file(work_.file(name)); }
    // The sample table of every field type of a dialect, written with its memo file.
    void write_sample(const QString& path, dbf::dialect kind, quint16 block_size = 64)
    {
        const check::sample s = check::all_types(kind);
        dbf::write_options o;
        o.kind = kind;
        o.memo_block_size = block_size;
        // A fixed date instead of today's: a DBF header stores the day of the last update, so the
        // seeds would otherwise change with the day they are written.
        o.last_update = QDate(2024, 3, 1);
        auto w = dbf::writer::create(path, s.table, o);
        ASSERT_TRUE(w.ok()) << w.error().toStdString();
        // rows and deleted run in parallel: deleted[i] says whether row i is appended with its
        // deletion mark.
        for (qsizetype i = 0; i < s.rows.size(); ++i)
            ASSERT_TRUE((*w)->append(s.rows[i], s.deleted[i]).ok());
        // The callers read the files straight after this returns, so the rows must be committed
        // here.
        ASSERT_TRUE((*w)->commit().ok());
    }

    QString out_;
    temp_dir work_;
};

}  // namespace

// Each dialect gives two seeds: the table joined with its memo file for the dbf target, and the
// same memo file alone for the memo target.
TEST_F(corpus_seeds, dbf_and_memo)
{
    // The memo extension has to suit the dialect, as the file is read back by that name: dBASE III
    // keeps memos in a .dbt, the FoxPro kinds in an .fpt. In an .fpt a memo is found at block
    // number times block size, so with blocks of 1 byte the number is the byte offset itself,
    // while with 64 block 10 starts at byte 640.
    const struct {
        const char* name;
        dbf::dialect kind;
        quint16 block_size;
        const char* memo;
    } tables[] = {
        {"vfp", dbf::dialect::visual_foxpro, 64, "fpt"},
        {"vfp_block1", dbf::dialect::visual_foxpro, 1, "fpt"},
        {"foxpro2", dbf::dialect::foxpro2, 512, "fpt"},
        {"dbase3", dbf::dialect::dbase3, 512, "dbt"},
    };
    // Within the loop t is a row of the list above and hides the namespace alias t.
    for (const auto& t : tables) {
        const QString base = QString::fromLatin1(t.name);
        write_sample(work_.file(base + QStringLiteral(".dbf")), t.kind, t.block_size);
        const QByteArray memo = bytes(base + u'.' + QLatin1String(t.memo));
        seed("dbf", t.name, fuzz::join_files({bytes(base + QStringLiteral(".dbf")), memo}));
        seed("memo", t.name, memo);
    }
    // A table without memo fields stands alone.
    db::table_def plain;
    // The definitions give type, width and decimals: "N 8.2" is a number eight characters wide,
    // two of them decimals, so 12.5 is stored as 12.50 with blanks before it.
    plain.fields << check::def("kod", "C 4") << check::def("ertek", "N 8.2");
    dbf::write_options o;
    o.kind = dbf::dialect::dbase3;
    o.last_update = QDate(2024, 3, 1);
    ASSERT_TRUE(dbf::write_table(work_.file(QStringLiteral("plain.dbf")), plain,
                                 {{QStringLiteral("   1"), 12.5}, {QStringLiteral("ÁRV"), -3}}, o)
                    .ok());
    // Not joined with anything: split_files gives bytes without a separator back as one file.
    seed("dbf", "plain_dbase3", bytes(QStringLiteral("plain.dbf")));
}

// The container's records give an object's own number, then its parent's: {3, 2, "Field", "ekod"}
// is object 3 under object 2, the table t1. The relation hangs under t2 (6) and names t1. The
// container gives the second table as T2.DBF, while its file is written as t2.dbf.
TEST_F(corpus_seeds, container)
{
    // The container and two member tables, named as the target lays them out (t1, t2).
    check::write_container(work_.file(QStringLiteral("regi.dbc")),
                           {{1, 1, "Database", "Database"},
                            {2, 1, "Table", "t1", container_property(1, "t1.dbf") + container_property(7, "Partnerek")},
                            {3, 2, "Field", "ekod"},
                            {4, 2, "Field", "megjegyzes", container_property(7, "Hosszú mezőnév")},
                            {5, 2, "Index", "ekod"},
                            {6, 1, "Table", "t2", container_property(1, "T2.DBF")},
                            {7, 6, "Field", "ekod"},
                            {8, 6, "Relation", "Relation 1", container_property(19, "t1")}});
    // A fatal failure inside a helper ends only the helper, so the test has to ask for it before
    // it goes on.
    ASSERT_FALSE(HasFatalFailure());

    dbf::write_options member;
    // Both member tables name their container, as the tables of a Visual FoxPro database do.
    member.backlink = QStringLiteral("regi.dbc");
    member.last_update = QDate(2024, 3, 1);
    db::table_def t1;
    t1.fields << check::def("ekod", "C 4") << check::def("megjegyze", "M");
    ASSERT_TRUE(dbf::write_table(work_.file(QStringLiteral("t1.dbf")), t1,
                                 {{QStringLiteral("   1"), QStringLiteral("Győri adó")}, {QStringLiteral("   2"), QString()}},
                                 member)
                    .ok());
    db::table_def t2;
    t2.fields << check::def("ekod", "C 4");
    ASSERT_TRUE(dbf::write_table(work_.file(QStringLiteral("t2.dbf")), t2, {{QStringLiteral("   1")}}, member).ok());
    // Container, its memo part, then each table. t1 has a memo field and so brings an .fpt; t2 has
    // none, and the list ends with its .dbf.
    seed("container", "two_tables",
         fuzz::join_files({bytes(QStringLiteral("regi.dbc")), bytes(QStringLiteral("regi.dct")), bytes(QStringLiteral("t1.dbf")),
                           bytes(QStringLiteral("t1.fpt")), bytes(QStringLiteral("t2.dbf"))}));
}

TEST_F(corpus_seeds, pattern_files)
{
    // Writes a keyword line with the number of points, then one "angle value" line a point. The
    // step must divide 360, or the count would not match the lines: 10 gives 36 points, 0 to 350,
    // but 7 would announce 51 and write 52. The value grows by a hundredth a degree, so a base of
    // 0.5 runs from 0.50 to 4.00.
    auto block = [](const char* keyword, int step, double base) {
        QByteArray b = QByteArray(keyword) + ' ' + QByteArray::number(360 / step) + "\r\n";
        for (int d = 0; d < 360; d += step)
            b += QByteArray::number(d) + ' ' + QByteArray::number(base + d / 100.0, 'f', 2) + "\r\n";
        return b;
    };
    seed("msi", "two_planes",
         "NAME  K-742 215 \r\nMAKE Gyarto\r\nFREQUENCY 900\r\nH_WIDTH 65\r\nV_WIDTH 7\r\nFRONT_TO_BACK 25\r\n"
         "GAIN 17.1 dBi\r\nTILT ELECTRICAL\r\nPOLARIZATION +45\r\nCOMMENT elso sor\r\n"
             + block("HORIZONTAL", 10, 0.5) + block("VERTICAL", 10, 2));
    // The bare form: line ends without a carriage return, whole numbers, four points and one
    // plane.
    seed("msi", "plain", "NAME X\nGAIN 15 dBd\nHORIZONTAL 4\n0 0\n90 3\n180 20\n270 3\n");
    // The third plane is written by hand: after its first line, "0 20", the lines hold a single
    // number and no angle.
    seed("text_pattern", "three_planes",
         "NAME Próba antenna\r\nGAIN 12.5 dBd\r\nPOLARIZATION H\r\n" + block("HORIZONTAL", 30, 0) + block("VERTICAL", 45, 1)
             + "CROSS\r\n0 20\r\n1\r\n2\r\n");
    // Starts with a line that is no keyword, and its plane has neither a point count nor angles,
    // only one value a line.
    seed("text_pattern", "attenuation_only", "12 sor fejléc\nHORIZONTAL\n0\n0.5\n1\n1.5\n");
}

TEST_F(corpus_seeds, terrain_models)
{
    // start is shared by all the blocks below and changed between them, so each block depends on
    // what the one before left in it. Keep their order, or set szx, szracs and rows anew.
    tf::tile_spec start;
    start.tile = t::start_tile;
    start.name = QStringLiteral("u0605");
    start.szracs = 100;
    start.rows = 3;
    // A copy taken now: later changes to start do not reach east, which keeps 100 and 3 rows
    // throughout.
    tf::tile_spec east = start;
    east.tile = t::start_tile + 1;
    east.name = QStringLiteral("u0606");
    east.szfile = false;
    // Values that follow from the coordinates alone, so that every run writes the same model. For
    // coordinates from zero up the first lies in 1 to 7 and the second in 0 to 899: x = 1000, y =
    // 300 gives 1300 % 7 + 1 = 6 and 100 + 10 = 110.
    const auto hilly = [](double x, double y) {
        return t::point_values{int(x + y) % 7 + 1, int(x / 10 + y / 30) % 900, true};
    };
    for (const bool masked : {false, true}) {
        tf::model_dirs m;
        start.szx = masked;
        m.table_model({start, east}, hilly);
        seed("terrain_table", masked ? "grid100_masked" : "grid100",
             fuzz::join_files({read_file(QDir(m.dtm()).filePath(QStringLiteral("dtmh.dbf"))),
                               read_file(QDir(m.dtm()).filePath(QStringLiteral("u0605.DBF")))}));
    }
    {
        tf::model_dirs m;
        // The loop above ended with szx true.
        start.szx = false;
        start.szracs = 50;
        start.rows = 5;
        m.table_model({start, east}, hilly);
        seed("terrain_table", "grid50",
             fuzz::join_files({read_file(QDir(m.dtm()).filePath(QStringLiteral("dtmh.dbf"))),
                               read_file(QDir(m.dtm()).filePath(QStringLiteral("u0605.DBF")))}));
    }
    {
        // An index whose coordinate fields are wider than they need to be.
        tf::model_dirs m;
        // Back from the 50 and 5 rows of the block before.
        start.szracs = 100;
        start.rows = 3;
        m.table_model({start, east}, hilly);
        const QString index = QDir(m.dtm()).filePath(QStringLiteral("dtmh.dbf"));
        // Replaces the index table_model has just made, so it must come after that call and before
        // the index is read.
        tf::write_index(index, {start, east}, 20);
        seed("terrain_table", "wide_coordinates",
             fuzz::join_files({read_file(index), read_file(QDir(m.dtm()).filePath(QStringLiteral("u0605.DBF")))}));
        start.szracs = 50;
        start.rows = 5;
    }
    {
        // Raw tiles cut after their fifth row: the target reads only the northern rows.
        tf::model_dirs m;
        m.raw_model({start, east}, hilly);
        // The raw tiles lie in the dtm folder, their index in the ref folder.
        const QByteArray hdd = read_file(QDir(m.dtm()).filePath(QStringLiteral("u0605.hdd")));
        const QByteArray fed = read_file(QDir(m.dtm()).filePath(QStringLiteral("u0605.fed")));
        const QString index = QDir(m.ref()).filePath(QStringLiteral("dtmh_qor.dbf"));
        // Keeps everything before the first row, then five rows of two-byte values. The two files
        // need separate lengths, as the one counts nodes in a row and the other cells, and their
        // rows start at different offsets.
        seed("terrain_raw", "five_rows",
             fuzz::join_files({read_file(index), hdd.left(t::hdd_offset + 2 * 5 * t::hdd_row_nodes),
                               fed.left(t::fed_offset + 2 * 5 * t::fed_row_cells)}));
        // Only the index is rewritten; the cut tiles are those of the seed before.
        tf::write_index(index, {start, east}, 20);
        seed("terrain_raw", "five_rows_wide_coordinates",
             fuzz::join_files({read_file(index), hdd.left(t::hdd_offset + 2 * 5 * t::hdd_row_nodes),
                               fed.left(t::fed_offset + 2 * 5 * t::fed_row_cells)}));
    }
}

TEST_F(corpus_seeds, setup_tables)
{
    // A setup table as the program leaves it, one with a second named setup, and one of an
    // older structure that a load upgrades.
    {
        temp_dir start;
        // One env goes through three states, and the file is read after each, so a seed builds on
        // the one before: older_structure holds both setups too.
        shell::radiokornyezet env;
        env.start_dir = start.path();
        ASSERT_EQ(env.inic_load(), QStringLiteral("OK"));
        seed("setup", "default", read_file(db::directory_tables_path(start.path())));
        // Saving under a new name adds a setup beside the default one instead of changing it.
        env.setupname = QStringLiteral("Mérőkocsi");
        env.tmpdir = QStringLiteral(".\\munka\\");
        ASSERT_TRUE(env.inic_save().ok());
        seed("setup", "two_setups", read_file(db::directory_tables_path(start.path())));
        {
            // The inner scope closes the database before the file is read as bytes below.
            auto db = db::database::open(db::directory_tables_path(start.path()));
            ASSERT_TRUE(db.ok());
            // Without a WHERE the old version goes into the rows of both setups.
            ASSERT_TRUE(db->exec(QStringLiteral("UPDATE radioini SET verzioszam = '6.0.0'")).ok());
        }
        seed("setup", "older_structure", read_file(db::directory_tables_path(start.path())));
    }
}

TEST_F(corpus_seeds, exchange_files)
{
    namespace x = qaltin::station::exchange;
    // The writer's files of each version and its short requests, the reader tests' small
    // files and an empty one as good seeds; the tests' damaged files as crafted ones.
    for (const char* name : {"index1", "index2", "index3", "index4", "request_C", "request_R"})
        seed("exchange", qPrintable(QStringLiteral("written-%1").arg(QLatin1String(name))),
             read_file(fixture(QStringLiteral("spectraexchange/written/%1.xml").arg(QLatin1String(name)))));
    // A case without a version passes an empty QString. The text behind qPrintable lives until the
    // end of the full statement, long enough for seed to use it.
    for (const x::read_case& c : x::read_cases)
        seed("exchange", qPrintable(QStringLiteral("edge-%1").arg(QLatin1String(c.name))),
             x::exchange_file(c.version ? QString::fromLatin1(c.version) : QString(), QString::fromUtf8(c.body)));
    seed("exchange", "empty", QByteArray());
    // The "crafted-" in front lets the replay accept a refusal of these, as long as it comes with
    // a message.
    for (const x::bad_case& c : x::bad_cases)
        seed("exchange", qPrintable(QStringLiteral("crafted-%1").arg(QLatin1String(c.name))), c.bytes);
}

TEST_F(corpus_seeds, old_registry_files)
{
    // A FoxPro 2 table in code page 852 with two rows, one deleted: changed in place, and with
    // the journal a change over it leaves.
    db::table_def t;
    // This t, the table definition, hides the namespace alias t for the rest of the test.
    t.name = QStringLiteral("t");
    t.fields = {check::def("kod", "C 4"), check::def("nev", "C 12"), check::def("afr", "N 11.5"), check::def("datum", "D")};
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    // Code page 852 has the ő of "Győr", which the plain DOS page 437 lacks.
    o.code_page = 852;
    o.last_update = QDate(2024, 3, 1);
    const QString path = work_.file(QStringLiteral("t.dbf"));
    auto w = dbf::writer::create(path, t, o);
    ASSERT_TRUE(w.ok());
    ASSERT_TRUE((*w)->append({QStringLiteral("   1"), QStringLiteral("Győr"), 146.5, QDate(1998, 3, 5)}).ok());
    // The true marks the row as deleted; the null QVariant leaves its date blank.
    ASSERT_TRUE((*w)->append({QStringLiteral("   2"), QStringLiteral("Pécs"), 160.025, QVariant()}, true).ok());
    ASSERT_TRUE((*w)->commit().ok());
    const QByteArray table = bytes(QStringLiteral("t.dbf"));
    seed("dbf_edit", "foxpro2_852", table);
    // One entry of each of three kinds: the table's length, its first 32 bytes (the fixed part of
    // a DBF header) with their offset 0, and a file moved to another name.
    const QByteArray journal = dbf::encode_journal({
        {dbf::journal_entry::length, QStringLiteral("t.dbf"), table.size(), {}, {}},
        {dbf::journal_entry::bytes, QStringLiteral("t.dbf"), 0, table.left(32), {}},
        {dbf::journal_entry::moved, QStringLiteral("t.cdx"), 0, {}, QStringLiteral("t.cdx.qaltin-regi")},
    });
    // The 40 bytes added at the end make the table longer than the length entry says, as a change
    // that appended to it would.
    seed("dbf_journal", "whole", fuzz::join_files({journal, table + QByteArray(40, 'z')}));
    // The journal lacks its last three bytes, and the table is as it was. The name has no
    // "crafted-", so the target must accept a journal cut off like this.
    seed("dbf_journal", "cut_off", fuzz::join_files({journal.left(journal.size() - 3), table}));

    // The VHF/UHF set as the program makes it, empty and with a station.
    const db::catalogue& c = oldreg::oldreg_catalogue();
    // Both lists are filled in the same loop and so keep the same order of tables.
    QList<QByteArray> empty_set, one_station;
    for (const char* name : {"urhpar", "urhhal", "urhall", "urhfr", "urhtor", "csatornanev"}) {
        const db::table_def* def = c.table(QString::fromLatin1(name));
        dbf::write_options fo;
        fo.kind = dbf::dialect::foxpro2;
        fo.last_update = QDate(2024, 3, 1);
        const QString file = work_.file(QString::fromLatin1(name) + QStringLiteral(".dbf"));
        ASSERT_TRUE(dbf::write_table(file, *def, {}, fo).ok());
        // Must be read before the file is written again with a row below.
        empty_set.append(read_file(file));
        QVariantList row;
        // Every field is null but two: allomasid is 1 in each table that has it, which ties the
        // rows to one station, and afr is 150.
        for (const db::field_def& f : def->fields)
            row.append(f.name == u"allomasid" ? QVariant(1) : f.name == u"afr" ? QVariant(150.0) : QVariant());
        ASSERT_TRUE(dbf::write_table(file, *def, {row}, fo).ok());
        one_station.append(read_file(file));
    }
    seed("oldreg_set", "empty", fuzz::join_files(empty_set));
    seed("oldreg_set", "one_station", fuzz::join_files(one_station));
}

TEST_F(corpus_seeds, floppy_exchange_files)
{
    using oldreg::dat_file;
    // One line of a file with its mark and line end. The lambda returns a value, so it can only
    // use EXPECT: a row that cannot be written fails the test but yields empty bytes, and the seed
    // is still made.
    auto line = [](dat_file f, const QVariantMap& row) {
        const auto l = oldreg::write_dat_line(f, row, true);
        EXPECT_TRUE(l.ok());
        return l.ok() ? *l + "\r\n" : QByteArray();
    };
    // The station, frequency and tower rows are copies of this key with fields added, so they
    // belong together. The codes are padded to their field widths, "   7" to four characters.
    const QVariantMap key{{"aekod", "   7"}, {"aeszam", "12/2001"}, {"ahkod", "  1"}, {"aakod", "  1"}};
    QVariantMap station = key;
    station.insert("varos", QString::fromUtf8("Győr"));
    station.insert("pado", -99.9);
    QVariantMap frequency = key;
    frequency.insert("afr", 151.0125);
    frequency.insert("vfr", 155.6125);
    QVariantMap tower = key;
    tower.insert("erp3", 12.5);
    // Five files in the order partner, licence, station, frequency, tower. The station file has
    // two lines with the same key, one with data and one with the key alone.
    seed("floppy_dat", "one_partner",
         fuzz::join_files({line(dat_file::upa, {{"pekod", "   7"}, {"nev1", QString::fromUtf8("Győri Kft.")}}),
                           line(dat_file::uen, {{"eekod", "   7"}, {"ehkod", "  1"}, {"eeszam", "12/2001"}}),
                           line(dat_file::ual, station) + line(dat_file::ual, key), line(dat_file::ufr, frequency),
                           line(dat_file::uto, tower)}));
    // The older layouts without marks, a line of a wrong length, the DOS end-of-file mark.
    QByteArray old_en(324, ' ');
    old_en.replace(0, 4, "   7");
    // Fixed columns without separators: 4 for "   7", 14 for "12/2001" with its blanks, 3 and 3
    // for the two "  1", 9 for each frequency, then the rest, 56 characters in all.
    const QByteArray old_fr = QByteArray("   712/2001         1  1151.01250155.61250A01/07/01    2");
    // The lines of '1' are two characters longer than the ones before them: 326 against 324 and 58
    // against 56. mid(2) takes the two-character mark off the station line. The empty first and
    // last entries keep the other files in their places.
    seed("floppy_dat", "crafted-old_layouts",
         fuzz::join_files({QByteArray(), old_en + "\r\n" + QByteArray(326, '1') + "\r\n",
                           line(dat_file::ual, key).mid(2), old_fr + "\r\n" + QByteArray(58, '1') + "\r\n\x1a", QByteArray()}));
}

TEST_F(corpus_seeds, imports_of_other_programs_tables)
{
    // Tables as the older programs left them, of the fields the imports name.
    auto table = [&](const char* name, const QList<db::field_def>& fields, const QList<QVariantList>& rows) {
        db::table_def def;
        def.name = QLatin1String(name);
        def.fields = fields;
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        o.code_page = 852;
        o.last_update = QDate(2024, 3, 1);
        const QString file = work_.file(QLatin1String(name) + QStringLiteral(".dbf"));
        EXPECT_TRUE(dbf::write_table(file, def, rows, o).ok());
        return read_file(file);
    };
    // Leaves the type as field_def sets it; only n below names one.
    auto c = [](const char* n, int w) {
        db::field_def f;
        f.name = QLatin1String(n);
        f.width = w;
        return f;
    };
    // With 11 and 5 a frequency of 150.0125 is stored as 150.01250, two blanks before it.
    auto n = [](const char* name, int w, int d = 0) {
        db::field_def f;
        f.name = QLatin1String(name);
        f.type = db::field_type::numeric;
        f.width = w;
        f.decimals = d;
        return f;
    };
    // The rows are joined by value: partner "   7", "  1" and "12/2001" recur under each table's
    // own field names, so a changed key has to be changed in all the tables that carry it.
    seed("msdos_import", "one_station",
         fuzz::join_files({table("upa", {c("pekod", 4), c("nev1", 40)}, {{"   7", QString::fromUtf8("Győri")}}),
                           table("uen", {c("eekod", 4), c("ehkod", 3), c("eeszam", 14)}, {{"   7", "  1", "12/2001"}}),
                           table("ual", {c("aekod", 4), c("ahkod", 3), c("aeszam", 14), c("aakod", 3), c("varos", 30)},
                                 {{"   7", "  1", "12/2001", "  1", QString::fromUtf8("Győr")}}),
                           table("ufr", {c("fekod", 4), c("fhkod", 3), c("feszam", 14), c("fakod", 3), n("afr", 11, 5), n("vfr", 11, 5)},
                                 {{"   7", "  1", "12/2001", "  1", 150.0125, 154.6125}}),
                           table("uto", {c("tekod", 4), c("thkod", 3), c("teszam", 14), c("takod", 3), n("heff1", 3)},
                                 {{"   7", "  1", "12/2001", "  1", 45.0}})}));
    // The operator's code is a number in engfile and allfile but text in halfile, so 12.0 and "12"
    // are the same operator. The station names its antenna and equipment by type, and "PARABOLA"
    // and "LINK" must match the rows of antfile and berfile.
    seed("mikro_import", "one_station",
         fuzz::join_files({table("engfile", {n("eng_kod", 4), c("eng_neve", 40), c("ksh_szam", 19), c("tel_haz", 20)},
                                 {{12.0, QString::fromUtf8("Győri Mikró"), "1", "2"}}),
                           table("halfile", {c("eng_kod", 4), c("hal_kod", 3), c("okirat_sza", 14), c("okirat_eve", 4), c("a_bj", 1),
                                             c("el_okir_sz", 14), c("el_okir_ev", 4)},
                                 {{"12", "1", "E01", "2002", "2", "123", "1998"}}),
                           table("allfile", {n("eng_kod", 4), n("hal_kod", 3), n("all_kod", 4), c("adoallomas", 21), n("adofreki", 11, 5),
                                             c("ant_tipus", 21), c("ber_tipus", 30)},
                                 {{12.0, 1.0, 1.0, QString::fromUtf8("Győr"), 7425.0, "PARABOLA", "LINK"}}),
                           table("antfile", {c("ant_tipus", 21), c("ant_gyarto", 26)}, {{"PARABOLA", "Gyártó"}}),
                           table("berfile", {c("berend_tip", 30), c("gyarto", 25)}, {{"LINK", "Gyártó"}})}));
}
