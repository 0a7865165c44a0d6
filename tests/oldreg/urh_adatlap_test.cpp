// The VHF/UHF datasheet run: the stations the four patterns select from the tables opened
// under "ur", the order of the sheets, the certificate list's frequency pairs, the messages,
// and the quick datasheet of the window's print button.

#include "oldreg/urh/reports/urh_adatlap.h"
#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"

#include "common/key_presses.h"
#include "common/test_support.h"
#include "platform/db/field_rules.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "platform/report/output.h"
#include "shell/app_context.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::oldreg::urh_adatlap_run;
using qaltin::oldreg::workspace;

namespace {

// Prints datasheets from a small VHF/UHF set and catches the finished document instead of sending
// it to a printer. SetUp writes the five tables straight to disk through put, and the run or the
// quick print opens them itself. An output handler keeps the last document in `printed` and counts
// the jobs, while `keys` and `messages` stand in for the user. A test builds a run with run(),
// calls print(), and then looks at the sheets, the messages and the work tables. The handler and
// the key source are installed globally and point into the fixture, so TearDown takes them out
// before it is destroyed.
class urh_sheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        ui::set_interaction(&keys);
        report::set_output_handler([this](const report::document& doc, report::output_kind, const QString&) {
            // Each job replaces the document of the one before, so `printed` shows the last job
            // and `jobs` tells how many there were.
            ++jobs;
            printed = doc;
            return outcome{};
        });
        put(QStringLiteral("urhpar"), {{{"pekod", "  12"}, {"nev1", "Első"}, {"nev2", "Partner"}}, {{"pekod", "  13"}, {"nev1", "Második"}}});
        put(QStringLiteral("urhhal"), {{{"eekod", "  12"}, {"ehkod", " 34"}, {"eeszam", "K00000001/2001"}},
                                       {{"eekod", "  12"}, {"ehkod", " 35"}, {"eeszam", "K00000002/2001"}},
                                       {{"eekod", "  13"}, {"ehkod", "  1"}, {"eeszam", "K00000003/2001"}}});
        // The stations stand in the file in the reverse of their key order, with ids 4, 3, 2, 1. A
        // run that printed in file order would fail the test of the selection.
        put(QStringLiteral("urhall"),
            {{{"aekod", "  13"}, {"ahkod", "  1"}, {"aeszam", "K00000003/2001"}, {"aakod", "  1"}, {"allomasid", "4"}},
             {{"aekod", "  12"}, {"ahkod", " 35"}, {"aeszam", "K00000002/2001"}, {"aakod", "  1"}, {"allomasid", "3"}},
             {{"aekod", "  12"}, {"ahkod", " 34"}, {"aeszam", "K00000001/2001"}, {"aakod", "  2"}, {"allomasid", "2"}},
             {{"aekod", "  12"}, {"ahkod", " 34"}, {"aeszam", "K00000001/2001"}, {"aakod", "  1"}, {"allomasid", "1"}}});
        QList<QMap<const char*, const char*>> fr;
        static const char* const afr[] = {"150.1", "150.2", "150.3", "150.4", "150.5"};
        static const char* const vfr[] = {"155.1", "155.2", "155.3", "155.4", "155.5"};
        // The five pairs belong to station 1; the other three stations have none, which the tests
        // of the frequency sheet and the certificate build on.
        for (int i = 0; i < 5; ++i)
            fr.append({{"allomasid", "1"}, {"afr", afr[i]}, {"vfr", vfr[i]}});
        put(QStringLiteral("urhfr"), fr);
        put(QStringLiteral("urhtor"), {{{"allomasid", "1"}}});
    }
    void TearDown() override
    {
        report::set_output_handler(nullptr);
        ui::set_interaction(nullptr);
        workspace::instance().close_all();
    }
    // Writes one table from rows that name just the fields they need. The table name must be in
    // the catalogue, whose definition decides the order and the types of the values.
    void put(const QString& table, const QList<QMap<const char*, const char*>>& rows)
    {
        const QString urhdir = ctx.radioenv.dir_path(ctx.radioenv.urhdir);
        ASSERT_TRUE(QDir().mkpath(urhdir));
        const db::table_def& def = *oldreg::oldreg_catalogue().table(table);
        QList<QVariantList> values;
        for (const auto& r : rows) {
            QVariantList v;
            for (const db::field_def& f : def.fields) {
                // A field the row does not name keeps the blank value of its type.
                QVariant given = db::blank_value(f);
                // The map's keys are pointers, so a lookup by name would compare addresses and not
                // text. The entries are therefore walked through and compared one by one.
                for (auto it = r.begin(); it != r.end(); ++it)
                    if (f.name == QLatin1String(it.key()))
                        given = f.type == db::field_type::numeric ? QVariant(QString::fromUtf8(it.value()).toDouble())
                                                                 : QVariant(QString::fromUtf8(it.value()));
                v.append(given);
            }
            values.append(v);
        }
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        // The names hold letters such as "ő", which code page 1250 can store.
        o.code_page = 1250;
        ASSERT_TRUE(dbf::write_table(QDir(urhdir).filePath(table + QStringLiteral(".dbf")), def, values, o));
    }
    // An empty text leaves its pattern open. The choice of sheets stays at the defaults of
    // urh_adatlap_run, and tests that want others change the cb_ members afterwards.
    urh_adatlap_run run(const char* par = "", const char* hal = "", const char* eszam = "")
    {
        urh_adatlap_run r;
        r.env = ctx.radioenv;
        r.partnerkod = QString::fromUtf8(par);
        r.halozatkod = QString::fromUtf8(hal);
        r.okiratszam = QString::fromUtf8(eszam);
        return r;
    }
    QStringList sheet_names() const
    {
        QStringList out;
        for (const report::sheet& s : printed.sheets)
            out.append(s.lay.name);
        return out;
    }

    QString work_file(const char* name) const
    {
        return QDir(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)).filePath(QString::fromLatin1(name));
    }
    // None of the run's tables is left open: the registry under "ur" and the work tables.
    void expect_nothing_open() const
    {
        // The closing is checked by alias, because an area left open would stay in the shared
        // workspace and be in the way of the next run.
        for (const char* alias : {"urpar", "urhal", "urall", "urfr", "urtor", "urcsatnev", "tmparep", "tmpuiglap"}) {
            EXPECT_FALSE(workspace::instance().is_open(QString::fromLatin1(alias))) << alias;
        }
    }

    temp_dir dir;
    shell::app_context ctx;
    key_presses keys;
    // Answers the program's questions with yes, which is what confirms the stop in the test of the
    // stop key.
    ui::message_recorder messages{ui::id_yes};
    report::document printed;
    int jobs = 0;
};

TEST_F(urh_sheets, empty_patterns_select_every_station_each_network_sheet_before_its_stations)
{
    urh_adatlap_run r = run();
    ASSERT_TRUE(r.print());
    // An entry joins the four codes at their full widths of 4, 3, 14 and 3 characters, blanks
    // included: "  12", " 34", "K00000001/2001" and "  1". Sorted as text, this puts partner 12
    // with licences 34 and 35 before partner 13.
    EXPECT_EQ(r.selection(), (QStringList{QStringLiteral("  12 34K00000001/2001  1"), QStringLiteral("  12 34K00000001/2001  2"),
                                          QStringLiteral("  12 35K00000002/2001  1"), QStringLiteral("  13  1K00000003/2001  1")}));
    // Three networks and four stations give seven sheets, and the frequency sheet follows once at
    // the end: eight in all.
    EXPECT_EQ(sheet_names(), (QStringList{"urh_parhal", "urh_allomas", "urh_allomas", "urh_parhal", "urh_allomas", "urh_parhal",
                                          "urh_allomas", "urh_frekvencia"}));
    EXPECT_EQ(printed.sheets.last().rows.size(), 5);  // the frequencies of the one station that has them
    EXPECT_TRUE(messages.statuses().contains(QStringLiteral("Elkészült:100%")));
    // The work table stays on disk after the run, so it can still be looked into.
    EXPECT_TRUE(QFile::exists(QDir(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)).filePath(QStringLiteral("tmparep.dbf"))));
}

TEST_F(urh_sheets, the_window_codes_select_that_network)
{
    urh_adatlap_run r = run("  12", " 34", "K00000001/2001");
    ASSERT_TRUE(r.print());
    // Network 34 of partner 12 has the stations 1 and 2, and the station pattern was left open.
    EXPECT_EQ(r.selection().size(), 2);
}

TEST_F(urh_sheets, five_pairs_give_three_then_two_on_the_certificate)
{
    urh_adatlap_run r = run("  12", " 34", "K00000001/2001");
    // Turns off the three other sheets, so the certificate is the one sheet of the document.
    r.cb_urhrepe = r.cb_urhrepa = r.cb_urhrepf = false;
    r.cb_uiglap = true;
    ASSERT_TRUE(r.print());
    ASSERT_EQ(printed.sheets.size(), 1);
    const report::data_row first = printed.sheets[0].rows.value(0);
    // Pairs are parted by a bar, and a new line begins after the third. A full line ends without a
    // bar; the second line, with two of its three places filled, ends with one.
    EXPECT_EQ(first.value(QStringLiteral("adovevo")).toString(),
              QStringLiteral(" 150.10000/ 155.10000| 150.20000/ 155.20000| 150.30000/ 155.30000\r\n 150.40000/ 155.40000| 150.50000/ 155.50000|"));
    // The code joins partner, licence, station and certificate number with hyphens and keeps the
    // blanks of the padded codes. The name below joins nev1 and nev2 with one blank.
    EXPECT_EQ(first.value(QStringLiteral("qorkod")).toString(), QStringLiteral("  12- 34-  1-K00000001/2001"));
    EXPECT_EQ(first.value(QStringLiteral("nev")).toString(), QStringLiteral("Első Partner"));
}

TEST_F(urh_sheets, refusals_print_nothing)
{
    urh_adatlap_run none = run();
    // With no sheet chosen the run refuses with a message of its own, different from the one for
    // patterns that match no station.
    none.cb_urhrepe = none.cb_urhrepa = none.cb_urhrepf = false;
    EXPECT_FALSE(none.print());
    EXPECT_TRUE(messages.saw(QStringLiteral("Nincs megadva a nyomtatási lista!")));
    urh_adatlap_run nomatch = run("99");
    EXPECT_FALSE(nomatch.print());
    EXPECT_TRUE(messages.saw(QStringLiteral("Egyetlen állomás sem tartozik a megadott paraméterekhez!")));
    // Neither refusal may reach the output handler, not even with an empty document.
    EXPECT_EQ(jobs, 0);
}

TEST_F(urh_sheets, quick_datasheet_prints_station_and_frequencies_and_refuses_a_missing_key)
{
    oldreg::urh_quick_key key;
    key.aekod = QStringLiteral("  12");
    key.ahkod = QStringLiteral(" 34");
    key.aeszam = QStringLiteral("K00000001/2001");
    key.aakod = QStringLiteral("  1");
    // The station page prints the station and its frequencies and leaves out the partner and
    // licence sheet that a full run begins with.
    ASSERT_TRUE(oldreg::urh_quick_print(oldreg::urh_quick_page::station, key, ctx.radioenv));
    EXPECT_EQ(sheet_names(), (QStringList{"urh_allomas", "urh_frekvencia"}));
    EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("urall")));  // closed again
    // Station 9 does not exist under this licence. The call must refuse with its message, and the
    // job count stays at the 1 of the first print.
    key.aakod = QStringLiteral("  9");
    EXPECT_FALSE(oldreg::urh_quick_print(oldreg::urh_quick_page::station, key, ctx.radioenv));
    EXPECT_TRUE(messages.saw(QStringLiteral("Nem találtam az állomás adatok között")));
    EXPECT_EQ(jobs, 1);
}

TEST_F(urh_sheets, a_stop_key_ends_the_run_and_the_certificate_lists_the_rows_so_far)
{
    struct stop_case {
        bool station_sheets;
        // Which of the run's polls for a key finds one pressed. The same number hits different
        // work in the two cases, because the run polls during the station sheets as well as during
        // the certificate's rows.
        int key_on_poll;
        QStringList sheets;  // what went out
        int certificate_rows;
    };
    const QList<stop_case> cases{
        // During the certificate's rows: the first station was collected and is printed.
        {false, 2, {"urh_uzemigazolas"}, 1},
        // During the station sheets: the sheet printed before stays, no certificate row.
        {true, 2, {"urh_allomas"}, 0},
    };
    for (const stop_case& c : cases) {
        // The recorder, the job count, the document and the poll counter belong to the fixture, so
        // they are reset for each case; otherwise sheets or polls of the first case would count in
        // the second.
        messages.clear();
        jobs = 0;
        printed = {};
        keys.polls = 0;
        keys.key_on_poll = c.key_on_poll;
        urh_adatlap_run r = run();
        r.cb_urhrepe = r.cb_urhrepf = false;
        r.cb_urhrepa = c.station_sheets;
        r.cb_uiglap = true;
        (void)r.print();  // what went out is looked at below
        EXPECT_TRUE(r.interrupted()) << c.key_on_poll;
        EXPECT_TRUE(messages.saw(QStringLiteral("Megszakítsam")));
        EXPECT_EQ(sheet_names(), c.sheets);
        // Without a certificate row no certificate sheet goes out, and the last sheet is then a
        // station sheet, so its rows are not examined.
        if (c.certificate_rows > 0) {
            ASSERT_EQ(printed.sheets.last().rows.size(), c.certificate_rows);
            EXPECT_EQ(printed.sheets.last().rows[0].value(QStringLiteral("qorkod")).toString(),
                      QStringLiteral("  12- 34-  1-K00000001/2001"));
        }
        // The work table on disk has to agree with what was printed: one row in the first case,
        // none in the second, where the file still exists with its structure.
        auto table = dbf::reader::open(work_file("tmpuiglap.dbf"));
        ASSERT_TRUE(table) << table.error().toStdString();
        EXPECT_EQ(int((*table)->record_count()), c.certificate_rows);
        ASSERT_FALSE(messages.statuses().isEmpty());
        EXPECT_EQ(messages.statuses().last(), QStringLiteral("Nyomtatás megszakítva!"));
        // A stopped run must clean up like a finished one: it no longer watches the keys and
        // leaves none of its tables open.
        EXPECT_FALSE(keys.watching());
        expect_nothing_open();
    }
}

TEST_F(urh_sheets, the_quick_datasheet_waits_while_another_job_holds_an_area_of_its_own)
{
    oldreg::urh_quick_key key;
    key.pekod = QStringLiteral("  12");
    const QString urhdir = ctx.radioenv.dir_path(ctx.radioenv.urhdir);
    const QList<QPair<const char*, const char*>> areas{
        {"urpar", "urhpar"}, {"urhal", "urhhal"}, {"urall", "urhall"}, {"urtor", "urhtor"}, {"urfr", "urhfr"}};
    // Holds one of the five areas at a time, so the refusal is tested for each alias on its own.
    for (const auto& [alias, table] : areas) {
        messages.clear();
        const QString name = QString::fromLatin1(alias);
        auto held = workspace::instance().open(name, QDir(urhdir).filePath(QString::fromLatin1(table) + QStringLiteral(".dbf")),
                                               *oldreg::oldreg_catalogue().table(QString::fromLatin1(table)));
        ASSERT_TRUE(held) << alias;
        EXPECT_FALSE(oldreg::urh_quick_print(oldreg::urh_quick_page::partner, key, ctx.radioenv)) << alias;
        EXPECT_TRUE(messages.saw(QStringLiteral("Valamelyik eljárás használja a nyomtatás munkaterületit!"))) << alias;
        EXPECT_TRUE(workspace::instance().is_open(name)) << alias;  // the other job's area stays its own
        // Whichever area is taken, the refused print may leave none of the other four open,
        // including those it could have opened before it met the held one.
        for (const auto& [other, unused] : areas) {
            if (QLatin1String(other) != name) {
                EXPECT_FALSE(workspace::instance().is_open(QString::fromLatin1(other))) << alias << " " << other;
            }
        }
        // Frees the alias, so that in the next round just the next one is held.
        workspace::instance().close(name);
    }
    EXPECT_EQ(jobs, 0);
    // With the areas free it prints.
    EXPECT_TRUE(oldreg::urh_quick_print(oldreg::urh_quick_page::partner, key, ctx.radioenv));
    // The count goes from 0 to 1, which shows that the refusals came from the held areas and not
    // from the key or the page.
    EXPECT_EQ(jobs, 1);
}

}  // namespace
