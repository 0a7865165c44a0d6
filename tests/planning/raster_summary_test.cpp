// The summary of several field-strength rasters (the larger value everywhere, grown to the
// union when a raster reaches outside) and the coverage statistics on it: area, served
// area and the population of the settlements whose sample reaches the limit.

#include "raster_test_support.h"
#include "common/dbf_faults.h"
#include "maps/layers/map_data.h"
#include "maps/layers/shipped_map.h"
#include "planning/rasters/etomap.h"
#include "planning/rasters/summary.h"
#include "platform/db/statement_error.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "shell/user.h"

#include <QFileInfo>

#include <sys/resource.h>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

namespace qaltin::planning::rasters {
namespace {

// A 3 × 3 raster at 100 m whose north-west sample is (bfx, bfy); corners −99.
raster_grid small(qint64 bfx, qint64 bfy, int value)
{
    return {bfx, bfy, 200, 200, 100, {-99, value, -99, value, value, value, -99, value, -99}};
}

TEST(raster_summary, a_raster_inside_raises_the_summary_one_outside_grows_it)
{
    // 4 × 4 around the small one: x 800 … 1100, y −100 … 200.
    raster_grid sum{1100, -100, 300, 300, 100, std::vector<int>(16, 40)};
    sum.values[5] = 90;  // (1000, 0): the raster's −99 corner stays below it
    EXPECT_FALSE(merge_raster(sum, small(1000, 0, 60)));
    EXPECT_EQ(sum.bfx, 1100);
    EXPECT_EQ(sum.szel, 300);
    EXPECT_EQ(sum.values, (std::vector<int>{40, 40, 40, 40, 40, 90, 60, 40, 40, 60, 60, 60, 40, 40, 60, 40}));

    raster_grid grown = small(1000, 0, 60);
    EXPECT_TRUE(merge_raster(grown, small(1300, 300, 30)));
    EXPECT_EQ(grown.bfx, 1300);
    EXPECT_EQ(grown.bfy, 0);
    EXPECT_EQ(grown.mag, 500);
    EXPECT_EQ(grown.szel, 500);
    ASSERT_EQ(grown.values.size(), 36u);
    const auto at = [&](qint64 x, qint64 y) { return *grown.at(double(x), double(y)); };
    EXPECT_EQ(at(900, 100), 60);   // the first raster's centre
    EXPECT_EQ(at(1200, 400), 30);  // the second's
    EXPECT_EQ(at(1300, 0), -99);   // neither covers the north-west corner
    EXPECT_EQ(at(800, 500), -99);  // nor the south-east one
    EXPECT_EQ(at(1000, 100), 60);

    raster_grid empty;
    EXPECT_FALSE(merge_raster(empty, small(1000, 0, 60)));
    EXPECT_EQ(empty.values, small(1000, 0, 60).values);
}

// A summary of two rows: 50 in the first, 10 in the second.
TEST(raster_summary, settlements_take_the_sample_at_or_north_west_of_their_point)
{
    const raster_grid s{1000, 0, 200, 100, 100, {50, 50, 50, 10, 10, 10}};
    const std::vector<settlement> cities{
        {1, QStringLiteral("1011"), QStringLiteral("Második sor"), 100, 900, 50},
        {2, QStringLiteral("1012"), QStringLiteral("Első sor"), 20, 901, 50},
        {3, QString(), QStringLiteral("Irányítószám nélkül"), 7, 950, 50},
        {4, QStringLiteral("1013"), QStringLiteral("Északabbra"), 3, 1001, 50},
    };
    const auto names = [](const std::vector<settlement>& v) {
        QStringList n;
        for (const settlement& c : v)
            n << c.name;
        return n;
    };
    EXPECT_EQ(names(served_settlements(s, cities, 40)), QStringList{QStringLiteral("Első sor")});
    EXPECT_EQ(names(served_settlements(s, cities, 10)), (QStringList{QStringLiteral("Második sor"), QStringLiteral("Első sor")}));
    // The older count walks the samples above the limit only; each takes the first settlement
    // within half a step and a metre, once: one north of the summary counts, "Első sor"
    // never (its sample holds exactly the limit, and below it "Második sor" comes first).
    EXPECT_EQ(names(served_settlements_by_cell(s, cities, 10)), QStringList{QStringLiteral("Északabbra")});
    EXPECT_EQ(names(served_settlements_by_cell(s, cities, 9)),
              (QStringList{QStringLiteral("Északabbra"), QStringLiteral("Második sor")}));
    EXPECT_TRUE(served_settlements_by_cell(s, cities, 50).empty());
    EXPECT_EQ(names(served_settlements(s, cities, 50)), QStringList{QStringLiteral("Első sor")});

    EXPECT_EQ(count_coverage(s, 50).served, 3);
    EXPECT_EQ(count_coverage(s, 50).examined, 6);
}

struct summary_environment : coverage::coverage_environment {
    summary_environment()
    {
        for (const char* d : {"rsz", "map"})
            EXPECT_TRUE(QDir(start.path()).mkpath(QLatin1String(d)));
    }
    void prepare(qupla_etomap& e) const
    {
        e.oenv.rszdir = QStringLiteral(".\\rsz\\");
        e.oenv.mapdir = QStringLiteral(".\\map\\");
        e.oenv.start_dir = start.path();
    }
    // A raster pair of the grid in the raster directory; its row of `a_mehfile`.
    mehfile_row raster(const char* name, const raster_grid& g) const
    {
        mehfile_row m;
        m.rsh_path = dir("rsz") + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".rsh");
        EXPECT_TRUE(dbf::write_table(m.rsh_path, raster_header_table(),
                                     {{QStringLiteral("Adó"), g.bfx - g.mag / 2, g.bfy + g.szel / 2, g.bfx, g.bfy, g.szel,
                                       g.mag, g.bont, 500000, 0, 1}})
                        .ok());
        QList<QVariantList> rows;
        for (int v : g.values)
            rows.append(QVariantList{v});
        EXPECT_TRUE(dbf::write_table(m.rsh_path.chopped(1), raster_data_table(), rows).ok());
        return m;
    }
    // The summary's three files, and their bytes in that order.
    static QStringList summary_files()
    {
        return {QStringLiteral("sumrsz.dbf"), QStringLiteral("sumrszh.dbf"), QStringLiteral("sumrszh.fpt")};
    }
    QList<QByteArray> summary_bytes() const
    {
        QList<QByteArray> out;
        for (const QString& f : summary_files())
            out.append(qaltin::testing::read_file(dir("rsz") + QLatin1Char('/') + f));
        return out;
    }
    void cities(const QList<QVariantList>& rows) const
    {
        db::table_def city;
        city.name = QStringLiteral("city");
        for (const auto& [n, t, w, d] : std::initializer_list<std::tuple<const char*, db::field_type, int, int>>{
                 {"city_id", db::field_type::integer, 4, 0},
                 {"city_irsz", db::field_type::character, 10, 0},
                 {"city_nev", db::field_type::character, 40, 0},
                 {"city_ex", db::field_type::numeric, 10, 1},
                 {"city_ey", db::field_type::numeric, 10, 1},
                 {"city_fo", db::field_type::integer, 4, 0}}) {
            db::field_def f;
            f.name = QLatin1String(n);
            f.type = t;
            f.width = w;
            f.decimals = d;
            city.fields.append(f);
        }
        EXPECT_TRUE(dbf::write_table(dir("map") + QStringLiteral("/city.dbf"), city, rows).ok());
    }
};

TEST(raster_summary, new_add_and_the_statistics_box)
{
    summary_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    e.a_mehfile = {env.raster("a_besug", small(1000, 0, 60)), env.raster("c_besug", small(1300, 300, 30))};
    env.cities({{1, QStringLiteral("1011"), QStringLiteral("Kékes & Ő"), 900, 100, 1000},
                {2, QString(), QStringLiteral("Tanya"), 900, 100, 5},
                {3, QStringLiteral("1012"), QStringLiteral("Távoli"), 1200, 400, 300}});
    ASSERT_EQ(e.eps_maincalcul(QStringLiteral("NEW")), 0);
    ASSERT_EQ(e.eps_maincalcul(QStringLiteral("STAT"), 50), 50000);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Statisztikai eredmények"));
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("A vizsgált [1300,0] / [800,500] sarokponttal definiált,\r\n"
                             "0.25 [km2] területű négyszögben\r\n\n"
                             "0.10 [km2] vizsgált területen\r\n\n"
                             "50.00 [dBuV/m]-nél nagyobb térerősség\r\n\n"
                             "0.05 [km2] területen várható.\r\n\n"
                             "1000 fő lakik a határértéknél nagyobb térerővel bíró területen."));
    auto served = dbf::reader::open(env.dir("rsz") + QStringLiteral("/sumrsz_city.dbf"));
    ASSERT_TRUE(served.ok());
    ASSERT_EQ((*served)->record_count(), 1u);
    EXPECT_EQ((*served)->value(0, 2)->toString(), QStringLiteral("Kékes & Ő"));
    EXPECT_EQ(e.eps_get_ellatottfo(50), 1000);
    EXPECT_EQ(e.eps_get_ellatottfo(60), 0);     // above the limit only
    EXPECT_EQ(e.eps_get_ellatottfo_v2(60), 1000);  // at least the limit

    // A raster inside: the rectangle stays, the higher values come in.
    e.a_mehfile = {env.raster("d_besug", small(1300, 300, 70))};
    ASSERT_EQ(e.eps_maincalcul(QStringLiteral("ADD")), 0);
    auto h = dbf::reader::open(env.dir("rsz") + QStringLiteral("/sumrszh.dbf"));
    ASSERT_TRUE(h.ok());
    auto row = (*h)->read(0);
    ASSERT_TRUE(row.ok());
    const dbf::layout& l = (*h)->layout();
    EXPECT_EQ(row->values[l.field_index(QStringLiteral("kpx"))].toLongLong(), 1050);
    EXPECT_EQ(row->values[l.field_index(QStringLiteral("kpy"))].toLongLong(), 250);
    EXPECT_EQ(row->values[l.field_index(QStringLiteral("szel"))].toLongLong(), 500);
    EXPECT_EQ(row->values[l.field_index(QStringLiteral("felirat"))].toString(),
              QStringLiteral("Összegzett területre számított statisztikai adatok."));
    EXPECT_EQ(row->values[l.field_index(QStringLiteral("filenevek"))].toString(),
              e.rszdir() + QStringLiteral("a_besug.rsh\r\n") + e.rszdir() + QStringLiteral("c_besug.rsh\r\n")
                  + e.rszdir() + QStringLiteral("d_besug.rsh\r\n"));
    rec.clear();
    EXPECT_EQ(e.eps_maincalcul(QStringLiteral("STAT"), 70), 50000);  // d's five samples
    EXPECT_EQ(e.eps_maincalcul(QStringLiteral("STAT"), 80), 0);
    EXPECT_EQ(rec.messages().size(), 1);

    EXPECT_EQ(e.eps_maincalcul(QStringLiteral("STAT"), 0), -4);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs megadva a térerősség határ!!!")));
    EXPECT_EQ(e.eps_maincalcul(QString()), -1);
    EXPECT_EQ(e.eps_maincalcul(QStringLiteral("MAS")), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("MAS műveletre még nem oktatott ki a Gazdám!!!")));

    summary_environment other;
    qupla_etomap fresh;
    other.prepare(fresh);
    EXPECT_EQ(fresh.eps_maincalcul(QStringLiteral("ADD")), -5);
    EXPECT_EQ(fresh.eps_maincalcul(QStringLiteral("STAT"), 50), -5);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem található SUMRSZH vagy SUMRSZ állomány!")));
}

// A "NEW" that cannot finish keeps the old summary: its three files byte for byte, no file
// of the new one left behind, and an answer that says it failed.
TEST(raster_summary, a_new_summary_that_fails_keeps_the_old_one)
{
    enum class fault { disk_full, header_name_taken, old_header_held, interrupted };
    struct fault_case {
        const char* what;
        fault how;
        qint64 answer;
    };
    const fault_case cases[] = {
        {"a lemez megtelik a minták írása közben", fault::disk_full, -11},
        {"a fejléc új neve foglalt", fault::header_name_taken, -10},
        {"a régi fejléc nem léphet félre", fault::old_header_held, -10},
        {"a számítás megszakad", fault::interrupted, -11},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.what);
        summary_environment env;
        ui::message_recorder rec;
        qupla_etomap e;
        env.prepare(e);
        e.a_mehfile = {env.raster("a_besug", small(1000, 0, 60))};
        ASSERT_EQ(e.eps_maincalcul(QStringLiteral("NEW")), 0);
        const QString rsz = env.dir("rsz") + QLatin1Char('/');
        const QList<QByteArray> before = env.summary_bytes();
        for (const QByteArray& b : before)
            ASSERT_FALSE(b.isEmpty());
        // The new summary, 21 × 21 samples, is larger than the old one.
        e.a_mehfile = {env.raster("b_besug", {5000, 0, 2000, 2000, 100, std::vector<int>(21 * 21, 70)})};
        const QStringList entries_before = QDir(rsz).entryList(QDir::Files);
        struct rlimit old_limit {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.how == fault::disk_full) {
            struct rlimit small_limit = old_limit;
            small_limit.rlim_cur = 1500;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
        } else if (c.how == fault::header_name_taken) {
            ASSERT_TRUE(QDir().mkpath(rsz + QStringLiteral("sumrszh_uj.dbf/x")));
        } else if (c.how == fault::old_header_held) {
            ASSERT_TRUE(QDir().mkpath(rsz + QStringLiteral("sumrszh_regi.dbf/x")));
        } else {
            ui::set_status_handler([&](const QString& text, int, bool) {
                if (text.startsWith(QStringLiteral("Feldolgozás alatt: ")))
                    env.ctx.megszakitas = 1;
            });
        }
        const qint64 answer = e.eps_maincalcul(QStringLiteral("NEW"));
        ui::set_status_handler(nullptr);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
        std::signal(SIGXFSZ, old_handler);

        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(env.summary_bytes(), before);
        EXPECT_EQ(QDir(rsz).entryList(QDir::Files), entries_before);
        // The old summary still answers its statistics.
        EXPECT_EQ(e.eps_maincalcul(QStringLiteral("STAT"), 50), 50000);
    }
}

// A program killed while the new summary took the old one's place: the samples already
// new, the old header aside. The next run gives the old summary back whole.
TEST(raster_summary, a_replacement_cut_off_gives_the_old_summary_back)
{
    summary_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    e.a_mehfile = {env.raster("a_besug", small(1000, 0, 60))};
    ASSERT_EQ(e.eps_maincalcul(QStringLiteral("NEW")), 0);
    const QString rsz = env.dir("rsz") + QLatin1Char('/');
    const QList<QByteArray> before = env.summary_bytes();
    for (const QString& f : summary_environment::summary_files())
        ASSERT_TRUE(QFile::rename(rsz + f, rsz + f.chopped(4) + QStringLiteral("_regi") + f.right(4)));
    ASSERT_TRUE(qaltin::testing::write_file(rsz + QStringLiteral("sumrsz.dbf"), QByteArray(600, 'n')));
    ASSERT_TRUE(qaltin::testing::write_file(rsz + QStringLiteral("sumrszh_uj.dbf"), QByteArray(300, 'n')));

    EXPECT_EQ(e.eps_maincalcul(QStringLiteral("STAT"), 50), 50000);
    EXPECT_EQ(env.summary_bytes(), before);
    for (const QString& left : QDir(rsz).entryList(QDir::Files))
        EXPECT_FALSE(left.contains(QStringLiteral("_regi")) || left.contains(QStringLiteral("_uj"))) << left.toStdString();
}

// The rows of a summary's settlement table as python3-dbf reads them ("id;postcode;name;
// population" a line); empty when python3-dbf is not installed.
QByteArray served_rows_by_python(const QString& path)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python) || qaltin::testing::run_program(python, {QStringLiteral("-c"), QStringLiteral("import dbf")}) != 0)
        return {};
    QByteArray text;
    const QString script = QStringLiteral(
        "import dbf,sys\n"
        "t=dbf.Table(sys.argv[1]);t.open()\n"
        "for r in t: print(';'.join(str(v).strip() for v in r))\n");
    EXPECT_EQ(qaltin::testing::run_program(python, {QStringLiteral("-c"), script, path}, &text), 0) << text.toStdString();
    return text;
}

// The program's own map: the shipped settlements laid down in the map directory, a summary of
// 2 × 2 km around the capital's point (the country's other seats lie far outside it).
TEST(raster_summary, the_shipped_map_counts_the_capital_in_both_counts)
{
    summary_environment env;
    ui::message_recorder rec;
    qupla_etomap e;
    env.prepare(e);
    result<bool> laid = maps::layers::lay_down_shipped_map(env.dir("map"));
    ASSERT_TRUE(laid && *laid);
    result<db::database> tables = db::database::open(db::directory_tables_path(env.dir("map")));
    ASSERT_TRUE(tables);
    result<std::optional<QVariantList>> capital =
        db::read_first(*tables, QStringLiteral("SELECT city_ex, city_ey FROM city WHERE city_nev = 'Budapest'"));
    ASSERT_TRUE(capital && *capital);
    const qint64 bfx = qint64((**capital)[0].toDouble() / 100) * 100 + 1000;
    const qint64 bfy = qint64((**capital)[1].toDouble() / 100) * 100 - 1000;
    e.a_mehfile = {env.raster("bp_besug", {bfx, bfy, 2000, 2000, 100, std::vector<int>(21 * 21, 60)})};
    ASSERT_EQ(e.eps_maincalcul(QStringLiteral("NEW")), 0);
    ASSERT_EQ(e.eps_maincalcul(QStringLiteral("STAT"), 50), 441 * 100 * 100);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.endsWith(
        QStringLiteral("\r\n\n1685000 fő lakik a határértéknél nagyobb térerővel bíró területen.")))
        << rec.messages()[0].text.toStdString();
    const QString served = env.dir("rsz") + QStringLiteral("/sumrsz_city.dbf");
    const auto rows = [&] {
        auto r = dbf::reader::open(served);
        EXPECT_TRUE(r.ok());
        QStringList out;
        for (quint32 i = 0; r.ok() && i < (*r)->record_count(); ++i) {
            QStringList cells;
            for (int f = 0; f < 4; ++f)
                cells << (*r)->value(i, f)->toString().trimmed();
            out << cells.join(u';');
        }
        return out;
    };
    const QStringList capital_row{QStringLiteral("1;1011;Budapest;1685000")};
    EXPECT_EQ(rows(), capital_row);
    if (const QByteArray text = served_rows_by_python(served); !text.isEmpty()) {
        EXPECT_EQ(text, QByteArray("1;1011;Budapest;1685000\n"));
    }

    // The older count finds the capital from the samples around its point.
    for (auto count : {&qupla_etomap::eps_get_ellatottfo, &qupla_etomap::eps_get_ellatottfo_v2}) {
        EXPECT_EQ((e.*count)(50), 1685000);
        EXPECT_EQ(rows(), capital_row);
        EXPECT_EQ((e.*count)(70), 0);
        EXPECT_TRUE(rows().isEmpty());
    }
    // The count only read the map directory.
    EXPECT_EQ(tables->row_count(QStringLiteral("city")), 19);
}

// A map directory that holds no settlements: both counts say so and answer −1; nothing is
// laid down in it.
TEST(raster_summary, a_map_directory_without_settlements_answers_minus_one)
{
    struct map_case {
        const char* what;
        bool other_layers;  // tables.db with the line layers but no settlement table
    };
    for (const map_case& c : {map_case{"üres könyvtár", false}, map_case{"city tábla nélkül", true}}) {
        SCOPED_TRACE(c.what);
        summary_environment env;
        ui::message_recorder rec;
        qupla_etomap e;
        env.prepare(e);
        const QString tables = db::directory_tables_path(env.dir("map"));
        if (c.other_layers) {
            result<db::database> db = db::database::open(tables);
            ASSERT_TRUE(db);
            ASSERT_TRUE(db->create_table(*maps::layers::mapdbf_catalogue().table(QStringLiteral("konth"))));
        }
        e.a_mehfile = {env.raster("a_besug", small(1000, 0, 60))};
        ASSERT_EQ(e.eps_maincalcul(QStringLiteral("NEW")), 0);
        for (auto count : {&qupla_etomap::eps_get_ellatottfo, &qupla_etomap::eps_get_ellatottfo_v2}) {
            rec.clear();
            EXPECT_EQ((e.*count)(50), -1);
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Siketelen lakossági infó nyitás!"));
            EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Gond"));
        }
        EXPECT_EQ(QFileInfo::exists(tables), c.other_layers);
        if (c.other_layers) {
            result<db::database> db = db::database::open(tables, db::database::mode::existing);
            ASSERT_TRUE(db);
            EXPECT_FALSE(db->table_exists(QStringLiteral("city")));
        }
    }
}

// Every operation that writes a raster or the summary needs the save right of the object's
// user: without it (jog 0 or 1) it answers a failure after the rights box, and no file of the
// start directory changes; with it the same call writes.
TEST(raster_summary, every_writing_operation_needs_the_save_right)
{
    struct operation {
        const char* name;
        // Runs the operation (given the rows of two grid rasters); true when it answered success.
        std::function<bool(qupla_etomap&, const QList<mehfile_row>&)> run;
    };
    using grids = const QList<mehfile_row>&;
    const operation operations[] = {
        {"a raster rebuilt", [](qupla_etomap& e, grids) { return e.make_raszterfiles(); }},
        {"an existing pair removed", [](qupla_etomap& e, grids) { return e.rsz_create_rsx_dbf(e.a_mehfile[0].rsh_path); }},
        {"a raster filled", [](qupla_etomap& e, grids) { return e.rsz_fill_raszterfile(1); }},
        {"a new summary",
         [](qupla_etomap& e, grids g) {
             e.a_mehfile = g;
             return e.eps_maincalcul(QStringLiteral("NEW")) == 0;
         }},
        {"a raster added to the summary",
         [](qupla_etomap& e, grids g) {
             e.a_mehfile = g;
             return e.eps_maincalcul(QStringLiteral("ADD")) == 0;
         }},
        {"the statistics", [](qupla_etomap& e, grids) { return e.eps_maincalcul(QStringLiteral("STAT"), 50) > 0; }},
        {"the population", [](qupla_etomap& e, grids) { return e.eps_get_ellatottfo_v2(50) == 1000; }},
        {"the older population count", [](qupla_etomap& e, grids) { return e.eps_get_ellatottfo(50) == 1000; }},
    };
    for (const operation& op : operations) {
        for (const int jog : {0, 1, 2}) {
            SCOPED_TRACE(std::string(op.name) + ", jog " + std::to_string(jog));
            summary_environment env;
            ui::message_recorder rec;
            qupla_etomap e;
            env.prepare(e);
            // A raster of a calculation at 1000 m and a summary of a grid raster, whose
            // settlements are not yet counted; the operations then work at 500 m.
            e.map_raszterfelbontas = 1000;
            e.mehfilelist = write_calculation(env.dir("meh"), QStringLiteral("kekes.meh"));
            ASSERT_EQ(e.amf_fill_a_mehfile(), 1);
            ASSERT_TRUE(e.make_raszterfiles());
            const QList<mehfile_row> calculations = e.a_mehfile;
            const QList<mehfile_row> grid_rasters = {env.raster("a_besug", small(1000, 0, 60)),
                                                     env.raster("c_besug", small(1300, 300, 30))};
            e.a_mehfile = {grid_rasters[0]};
            ASSERT_EQ(e.eps_maincalcul(QStringLiteral("NEW")), 0);
            env.cities({{1, QStringLiteral("1011"), QStringLiteral("Kékes & Ő"), 900, 100, 1000}});
            e.a_mehfile = calculations;
            e.map_raszterfelbontas = 500;
            e.recalculoption = 3;
            const auto files = [&] {
                return QList{testing::file_digests(env.dir("rsz")), testing::file_digests(env.dir("map"))};
            };
            const auto before = files();
            rec.clear();
            e.worker.jog = jog;

            const bool answered = op.run(e, grid_rasters);
            if (jog == 2) {
                EXPECT_TRUE(answered);
                EXPECT_FALSE(rec.saw(shell::modify_right_text));
                EXPECT_TRUE(files() != before) << "nothing was written";
                continue;
            }
            EXPECT_FALSE(answered);
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages()[0].text, shell::modify_right_text);
            EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi"));
            EXPECT_TRUE(files() == before) << "a file changed";
        }
    }
}

}  // namespace
}  // namespace qaltin::planning::rasters
