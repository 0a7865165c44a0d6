// The VHF/UHF frequency editor's logic: the duplex band rules, the channel-name lookups of
// its three columns, and OK rebuilding the station's list from the work table.

#include "oldreg/free_tables.h"
#include "oldreg/urh/urh_frekvencia.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/work_areas.h"

#include "common/test_support.h"
#include "geodesy/terrain/work_tables.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

TEST(urh_band_rules, the_receive_frequency_follows_the_duplex_bands)
{
    const std::pair<double, double> cases[] = {
        {157.0, 161.6}, {162.0, 157.4}, {453.0, 463.0}, {463.0, 453.0}, {443.0, 448.0}, {448.0, 443.0},
        // Simplex bands, the gaps between the bands and anything outside them.
        {149.0, 149.0}, {442.1, 442.1}, {447.1, 447.1}, {160.598, 160.598}, {442.2005, 442.2005}, {1000.0, 1000.0},
        // The bounds belong to their bands.
        {156.0, 160.6}, {160.596, 165.196}, {160.6, 156.0}, {458.48, 468.48}, {468.48, 458.48}, {449.999, 444.999},
    };
    for (const auto& [tx, rx] : cases)
        EXPECT_EQ(frequency_units(band_receive_frequency(tx)), frequency_units(rx)) << tx;
}

class urh_frequency_editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        ctx.cur_user.jog = 1;  // the editor changes only the list in memory: open to every user
        urh_rows rows;
        rows.par = {urh_partner(1, "Egy")};
        rows.hal = {urh_licence(1, 1, "A1")};
        rows.all = {urh_station(1, 1, "A1", 1, 1)};
        rows.fr = {urh_frequency(1, 150.1, 155.1), urh_frequency(1, 150.2, 155.2)};
        make_urh_set(ctx.radioenv, ctx.radioenv.dir_path(ctx.radioenv.urhdir), rows);
        put_table_rows(QDir(ctx.radioenv.dir_path(ctx.radioenv.refdir)).filePath(QStringLiteral("csatornanev.dbf")),
                       {{{"csatnev", "K2"}, {"afr", 150.1}, {"vfr", 155.1}, {"frhj", "1"}},
                        {{"csatnev", "K1"}, {"afr", 157.0}, {"vfr", 157.0}, {"frhj", "3"}}});
        work_dir = ctx.radioenv.dir_path(ctx.radioenv.tmpdir);
        ASSERT_TRUE(QDir().mkpath(work_dir));
        w = std::make_unique<urh_karbantarto>(ctx.radioenv, ctx.cur_user);
        ASSERT_TRUE(w->database_open());
        w->position({});
    }
    void TearDown() override
    {
        w.reset();
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }
    QStringList frmod_tables() const
    {
        auto db = geodesy::terrain::open_directory_tables(work_dir);
        EXPECT_TRUE(db);
        return db ? db->tables().filter(QStringLiteral("frmod_")) : QStringList();
    }

    temp_dir dir;
    shell::app_context ctx;
    QString work_dir;
    std::unique_ptr<urh_karbantarto> w;
};

TEST_F(urh_frequency_editor, the_columns_fill_from_the_channel_names_or_the_band_rules)
{
    ui::message_recorder rec;
    {
        urh_frekikarbantarto e(work_dir, w->ouallfr);
        ASSERT_FALSE(e.kileptetes);
        EXPECT_TRUE(e.aliasnev.startsWith(QStringLiteral("frmod_")));
        EXPECT_EQ(e.aliasnev.size(), 14);
        EXPECT_EQ(frmod_tables(), QStringList{e.aliasnev});
        QList<frmod_row> rows = e.rows();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].csatnev.trimmed(), QStringLiteral("K2"));
        EXPECT_TRUE(rows[1].csatnev.trimmed().isEmpty());
        EXPECT_EQ(e.channel_names(), (QStringList{QStringLiteral("K1"), QStringLiteral("K2")}));

        // A channel known by its transmit frequency wins over the band inside it.
        e.append_row();
        ASSERT_TRUE(e.enter_adofr(2, 157.0));
        rows = e.rows();
        EXPECT_EQ(frequency_units(rows[2].vevofr), frequency_units(157.0));
        EXPECT_EQ(rows[2].frhj, QStringLiteral("3"));
        EXPECT_EQ(rows[2].csatnev.trimmed(), QStringLiteral("K1"));
        // No channel: the band rule, the name emptied, the character kept.
        e.append_row();
        e.enter_frhj(3, QStringLiteral("2"));
        ASSERT_TRUE(e.enter_adofr(3, 162.0));
        rows = e.rows();
        EXPECT_EQ(frequency_units(rows[3].vevofr), frequency_units(157.4));
        EXPECT_EQ(rows[3].frhj, QStringLiteral("2"));
        // A receive frequency already there stays; only the name is looked up.
        ASSERT_TRUE(e.enter_adofr(1, 150.1));
        EXPECT_EQ(frequency_units(e.rows()[1].vevofr), frequency_units(155.2));
        EXPECT_TRUE(e.rows()[1].csatnev.trimmed().isEmpty());
        e.enter_vevofr(1, 155.1);
        EXPECT_EQ(e.rows()[1].csatnev.trimmed(), QStringLiteral("K2"));
        EXPECT_EQ(e.rows()[1].frhj, QStringLiteral("1"));
        // Out of range is refused and changes nothing.
        EXPECT_FALSE(e.enter_adofr(3, 2000.5));
        EXPECT_FALSE(e.enter_adofr(3, -1));
        EXPECT_EQ(frequency_units(e.rows()[3].adofr), frequency_units(162.0));
        // A channel name brings its pair and character; an unknown one is emptied with the bell.
        e.enter_csatnev(3, QStringLiteral("K1"));
        EXPECT_EQ(frequency_units(e.rows()[3].adofr), frequency_units(157.0));
        EXPECT_EQ(e.rows()[3].frhj, QStringLiteral("3"));
        e.enter_csatnev(3, QStringLiteral(" XX "));
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("XX nevű csatorna nincs rögzítve!")));
        EXPECT_TRUE(e.rows()[3].csatnev.trimmed().isEmpty());
        EXPECT_EQ(frequency_units(e.rows()[3].adofr), frequency_units(157.0));
    }
    // The work table goes with the editor; the list in memory did not change without OK.
    EXPECT_TRUE(frmod_tables().isEmpty());
    EXPECT_EQ(w->ouallfr.fr_darab, 2);
    EXPECT_EQ(w->area("csatnev")->order(), QStringLiteral("avfr"));
}

TEST_F(urh_frequency_editor, ok_keeps_each_pair_with_a_character_once)
{
    urh_frekikarbantarto e(work_dir, w->ouallfr);
    // Row 0 has the character "A" of the test rows; row 1 loses its character; two new
    // identical rows.
    e.enter_frhj(1, QString());
    for (int i = 2; i < 4; ++i) {
        e.append_row();
        e.enter_frhj(i, QStringLiteral("2"));
        ASSERT_TRUE(e.enter_adofr(i, 453.0));
    }
    e.append_row();  // an empty row
    EXPECT_EQ(e.rows_without_character(), 1);
    e.ok();
    EXPECT_EQ(e.valasz, QStringLiteral("OK"));
    ASSERT_EQ(w->ouallfr.fr_darab, 2);
    const urhfrekvencia& f = w->ouallfr.fr[1];
    EXPECT_EQ(frequency_units(f.value(QStringLiteral("vfr")).toDouble()), frequency_units(463.0));
    EXPECT_EQ(f.value(QStringLiteral("fvalt_uid")).toInt(), 2);
    EXPECT_EQ(f.value(QStringLiteral("fvalt_dat")).toDate(), QDate::currentDate());
    EXPECT_EQ(f.value(QStringLiteral("allomasid")).toDouble(), 1.0);
    EXPECT_EQ(w->ouallfr.lista, QStringLiteral("  150.10000|  155.10000| A|K2        \r\n  453.00000|  463.00000| 2|          \r\n"));
    // Every row emptied: an empty list.
    urhallomasfreki emptied = w->ouallfr;
    urh_frekikarbantarto e2(work_dir, emptied);
    for (int i = 0; i < int(e2.rows().size()); ++i)
        e2.enter_frhj(i, QString());
    e2.ok();
    EXPECT_EQ(emptied.fr_darab, 0);
    EXPECT_TRUE(emptied.lista.isEmpty());
}

}  // namespace
