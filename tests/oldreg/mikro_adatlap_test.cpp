// The microwave datasheet run: the stations the three patterns select from the tables opened
// under "mr", the order of the sheets, the progress, the stop key, and the messages.

#include "oldreg/microwave/reports/mikro_adatlap.h"
#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"

#include "common/key_presses.h"
#include "common/test_support.h"
#include "platform/db/field_rules.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "platform/report/output.h"
#include "shell/app_context.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::oldreg::mikro_adatlap_run;
using qaltin::oldreg::workspace;

namespace {

using row_values = QMap<QString, QVariant>;

// Gives each test a small microwave set on disk and catches what the datasheet run would send out.
// The run reads the files written by put, the output handler keeps the document, and sheets()
// reduces it to short lines to compare. Keys and messages are replaced too, so no test needs a
// screen or a printer.
class mikro_sheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        // The interaction is registered by address and belongs to this fixture, so TearDown has to
        // take it out again.
        ui::set_interaction(&keys);
        // Stands in for the printer or preview. It counts the jobs, keeps a copy of the document
        // and answers with success, which print() passes on to the tests.
        report::set_output_handler([this](const report::document& doc, report::output_kind, const QString&) {
            ++jobs;
            printed = doc;
            // Noted during the output because the run deletes its work table before print()
            // returns, so a test could not see it afterwards.
            work_table_while_printing = QFile::exists(work_table());
            return outcome{};
        });
        // The codes differ in where their spaces stand: "  12" is padded on the left and "X12 " on
        // the right. The pattern cases rely on this.
        put(QStringLiteral("mikropar"), {{{"ekod", "  12"}, {"nev", "Első Partner"}},
                                         {{"ekod", "  13"}, {"nev", "Második"}},
                                         {{"ekod", "X12 "}, {"nev", "Harmadik"}}});
        put(QStringLiteral("mikrohal"), {{{"ekod", "  12"}, {"hkod", " 34"}}, {{"ekod", "  12"}, {"hkod", " 35"}},
                                         {{"ekod", "  13"}, {"hkod", "  1"}}, {{"ekod", "X12 "}, {"hkod", "  1"}}});
        // Partner 12 uses ANT-B twice and before ANT-A, so a run that repeated types or kept the
        // order of the stations would show up in the sheet list.
        put(QStringLiteral("mikroall"),
            {{{"ekod", "  12"}, {"hkod", " 34"}, {"akod", "   5"}, {"anttipus", "ANT-B"}, {"bertipus", "BER-1"}},
             {{"ekod", "  12"}, {"hkod", " 34"}, {"akod", "   6"}, {"anttipus", "ANT-A"}, {"bertipus", "BER-1"}},
             {{"ekod", "  12"}, {"hkod", " 35"}, {"akod", "   1"}, {"anttipus", "ANT-B"}, {"bertipus", "BER-2"}},
             {{"ekod", "  13"}, {"hkod", "  1"}, {"akod", "   1"}, {"anttipus", "ANT-A"}, {"bertipus", "BER-2"}},
             {{"ekod", "X12 "}, {"hkod", "  1"}, {"akod", "   1"}, {"anttipus", "ANT-A"}, {"bertipus", "BER-1"}}});
        put(QStringLiteral("mikroant"), {{{"anttipus", "ANT-A"}}, {{"anttipus", "ANT-B"}}});
        put(QStringLiteral("mikrober"), {{{"bertipus", "BER-1"}}, {{"bertipus", "BER-2"}}});
    }
    void TearDown() override
    {
        // The handler captures this fixture, so leaving it registered would let a later job call
        // into a destroyed object.
        report::set_output_handler(nullptr);
        ui::set_interaction(nullptr);
        workspace::instance().close_all();
    }
    // Writes one table file from its catalogue definition. Rows name just the fields that matter
    // to the test, and a second call for the same table replaces its contents.
    void put(const QString& table, const QList<QMap<const char*, QVariant>>& rows)
    {
        const QString mikrodir = ctx.radioenv.dir_path(ctx.radioenv.mikrodir);
        ASSERT_TRUE(QDir().mkpath(mikrodir));
        // The table name must exist in the catalogue, since the result is dereferenced at once.
        const db::table_def& def = *oldreg::oldreg_catalogue().table(table);
        QList<QVariantList> values;
        for (const auto& r : rows) {
            QVariantList v;
            for (const db::field_def& f : def.fields) {
                // Each field starts blank and takes the given value if the row names it. A key
                // that matches no field of the definition has no effect.
                QVariant given = db::blank_value(f);
                for (auto it = r.begin(); it != r.end(); ++it)
                    if (f.name == QLatin1String(it.key()))
                        given = it.value();
                v.append(given);
            }
            values.append(v);
        }
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        // This code page has the Hungarian letters of the test data, such as the ő in "Első
        // Partner".
        o.code_page = 1250;
        ASSERT_TRUE(dbf::write_table(QDir(mikrodir).filePath(table + QStringLiteral(".dbf")), def, values, o));
    }
    // Prepares a run without starting it, so a test can still change its switches. A pattern left
    // empty places no limit on the selection.
    mikro_adatlap_run run(const char* par, const char* hal = "", const char* all = "")
    {
        mikro_adatlap_run r;
        r.env = ctx.radioenv;
        r.partnerkod = QString::fromUtf8(par);
        r.halozatkod = QString::fromUtf8(hal);
        r.allomaskod = QString::fromUtf8(all);
        return r;
    }
    // The sheets of the last job: layout name and the key of the row.
    QStringList sheets() const
    {
        QStringList out;
        for (const report::sheet& s : printed.sheets) {
            // value(0) gives an empty row for a sheet without rows, so the key comes out blank
            // instead of the access failing.
            const report::data_row& r = s.rows.value(0);
            // Fields missing from the row come out empty. A sheet whose row has no station fields
            // therefore gets the key "//", which the quick print cases expect for partner and
            // network sheets.
            QString key = r.value(QStringLiteral("mikroall.ekod")).toString() + u'/' + r.value(QStringLiteral("mikroall.hkod")).toString()
                + u'/' + r.value(QStringLiteral("mikroall.akod")).toString();
            if (s.lay.name == u"mikro_adatlap_antenna")
                key = r.value(QStringLiteral("mikroant.anttipus")).toString();
            if (s.lay.name == u"mikro_adatlap_berendezes")
                key = r.value(QStringLiteral("mikrober.bertipus")).toString();
            // Cuts off "mikro_adatlap_", which is 14 characters long, so "mikro_adatlap_antenna"
            // with ANT-A becomes "antenna ANT-A".
            out.append(s.lay.name.mid(14) + u' ' + key);
        }
        return out;
    }

    temp_dir dir;
    shell::app_context ctx;
    key_presses keys;
    // Records the messages and answers questions with yes, which is what confirms the interruption
    // in the stop key test.
    ui::message_recorder messages{ui::id_yes};
    QString work_table() const { return QDir(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)).filePath(QStringLiteral("tmpmrep.dbf")); }

    int jobs = 0;
    bool work_table_while_printing = false;
    // Holds the last job and is not cleared between runs, so a run that sends nothing leaves the
    // earlier document here unless the test resets it.
    report::document printed;
};

TEST_F(mikro_sheets, patterns_match_the_whole_stored_code)
{
    struct selection_case {
        const char* partner;
        const char* network;
        QStringList selected;
    };
    // Each entry is the partner, network and station code joined at full width, 4 + 3 + 4
    // characters: "  12", " 34" and "   5" give "  12 34   5".
    const QStringList all_stations{QStringLiteral("  12 34   5"), QStringLiteral("  12 34   6"), QStringLiteral("  12 35   1"),
                                   QStringLiteral("  13  1   1"), QStringLiteral("X12   1   1")};
    // Leading spaces count, so "12" finds nothing while "  12" does. Spaces at the end do not, so
    // "*12" also finds "X12 ". The last case matches partners 12 and 13 by "  1?", but of these
    // just 13 has a network "  1", which leaves one station.
    const QList<selection_case> cases{
        {"12", "", {}},
        {"  12", "", {all_stations[0], all_stations[1], all_stations[2]}},
        {"*12", "", {all_stations[0], all_stations[1], all_stations[2], all_stations[4]}},
        {"", "", all_stations},
        {"  12 ", " 34 ", {all_stations[0], all_stations[1]}},
        {"?X", "", {}},
        {"  1?", "  1", {all_stations[3]}},
    };
    for (const selection_case& c : cases) {
        // Clears the words of the previous case, which could otherwise satisfy the check for an
        // empty selection.
        messages.clear();
        mikro_adatlap_run r = run(c.partner, c.network);
        (void)r.print();  // the selection is what is looked at
        EXPECT_EQ(r.selection(), c.selected) << c.partner << '|' << c.network;
        if (c.selected.isEmpty()) {
            EXPECT_TRUE(messages.saw(QStringLiteral("Egyetlen állomás sem tartozik a megadott paraméterekhez!"))) << c.partner;
        }
        // The run has to close its tables and stop watching the keyboard whether or not it found a
        // station.
        EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("mrall")));
        EXPECT_FALSE(keys.watching());
    }
}

TEST_F(mikro_sheets, a_network_sheet_heads_its_stations_then_the_types_follow)
{
    mikro_adatlap_run r = run("  12");
    ASSERT_TRUE(r.print());
    EXPECT_EQ(jobs, 1);
    // The network sheet appears when the network changes: once before stations 5 and 6 of network
    // 34, and again before the station of network 35. The types come after all stations, each once
    // and in order of name, although ANT-B and BER-1 are used by two stations.
    EXPECT_EQ(sheets(), (QStringList{QStringLiteral("parhal   12/ 34/   5"), QStringLiteral("allomas   12/ 34/   5"),
                                     QStringLiteral("allomas   12/ 34/   6"), QStringLiteral("parhal   12/ 35/   1"),
                                     QStringLiteral("allomas   12/ 35/   1"), QStringLiteral("antenna ANT-A"),
                                     QStringLiteral("antenna ANT-B"), QStringLiteral("berendezes BER-1"),
                                     QStringLiteral("berendezes BER-2")}));
    EXPECT_EQ(printed.sheets[0].rows[0].value(QStringLiteral("mikropar.nev")).toString(), QStringLiteral("Első Partner"));
    // The work table has to last until the output has been handed over and be gone when print()
    // returns.
    EXPECT_TRUE(work_table_while_printing);
    EXPECT_FALSE(QFile::exists(work_table()));

    mikro_adatlap_run only = run("  12");
    // With the network, station and equipment sheets off, the antenna sheets remain. They still
    // follow the selected stations, even though no station is printed.
    only.cb_halozat = only.cb_allomas = only.cb_berendezes = false;
    ASSERT_TRUE(only.print());
    EXPECT_EQ(sheets(), (QStringList{QStringLiteral("antenna ANT-A"), QStringLiteral("antenna ANT-B")}));
}

TEST_F(mikro_sheets, progress_and_the_stop_key)
{
    mikro_adatlap_run r = run("  12");
    // Without the network sheets each of the three stations makes one sheet.
    r.cb_halozat = false;
    ASSERT_TRUE(r.print());
    QStringList progress;
    for (const QString& s : messages.statuses())
        if (s.startsWith(QStringLiteral("Elkészült:")))
            progress.append(s);
    // Progress is counted in stations: 1/3 and 2/3 are rounded to 33 and 67, and the third gives
    // 100. The type sheets that follow add no further line.
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Elkészült:33%"), QStringLiteral("Elkészült:67%"),
                                     QStringLiteral("Elkészült:100%")}));

    // The key comes after the first sheet and is answered yes.
    messages.clear();
    // The first run has already polled the keys, so the counter goes back to zero before the
    // second poll is chosen for the key press.
    keys.polls = 0;
    keys.key_on_poll = 2;
    mikro_adatlap_run stopped = run("  12");
    stopped.cb_halozat = false;
    (void)stopped.print();  // what went out is looked at below
    EXPECT_TRUE(stopped.interrupted());
    // What was ready before the stop is still sent out, but neither the remaining stations nor the
    // type sheets follow it.
    EXPECT_EQ(sheets(), QStringList{QStringLiteral("allomas   12/ 34/   5")});
    EXPECT_TRUE(messages.saw(QStringLiteral("Megszakítsam")));
    EXPECT_TRUE(messages.statuses().contains(QStringLiteral("Nyomtatás megszakítva!")));
    EXPECT_FALSE(keys.watching());
    // An interrupted run must clean up like a finished one: tables closed, keys no longer watched
    // and the work table deleted.
    EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("mrpar")));
    EXPECT_FALSE(QFile::exists(work_table()));
}

TEST_F(mikro_sheets, a_work_table_that_cannot_be_written_stops_the_run)
{
    // A file stands where the work directory should be, or a directory under the work
    // table's name: the run stops with the reason in Hungarian under its own words.
    const struct {
        const char* what;
        bool file_for_directory;
        const char* reason;
    } cases[] = {
        {"a file for the work directory", true, "Az útvonal egyik tagja nem könyvtár."},
        {"a directory for the work table", false, "A megadott név egy könyvtáré, nem fájlé."},
    };
    const QString workdir = ctx.radioenv.dir_path(ctx.radioenv.tmpdir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with nothing at this path. removeRecursively clears a directory, and
        // the QFile::remove below clears the plain file that the first case put there.
        QDir(workdir).removeRecursively();
        QString blocked = workdir;
        // A path ending in a slash cannot name a plain file, so the slashes are taken off before
        // the blocking file is written.
        while (blocked.endsWith(u'/'))
            blocked.chop(1);
        QFile::remove(blocked);
        // mkpath creates the work directory as well, so in the second case the directory is in
        // order and just the table's name is taken.
        if (c.file_for_directory)
            ASSERT_TRUE(write_file(blocked, "not a directory"));
        else
            ASSERT_TRUE(QDir().mkpath(work_table()));
        messages.clear();
        mikro_adatlap_run r = run("");
        EXPECT_FALSE(r.print());
        EXPECT_EQ(jobs, 0);
        ASSERT_FALSE(messages.messages().isEmpty());
        const QString text = messages.messages().last().text;
        // The message has two parts: the run's general sentence with a line break comes first, and
        // the reason for the failed write stands at the end.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Rossz paraméterek miatt sikertelen leválogatás!\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("mrall")));
        EXPECT_FALSE(keys.watching());
    }
    // Removes the obstacles again. The last case leaves a directory under the work table's name,
    // which rmdir takes away.
    QFile::remove(QDir::cleanPath(workdir));
    QDir().rmdir(work_table());
}

TEST_F(mikro_sheets, a_missing_printer_is_reported)
{
    // Replaces the fixture's handler with one that fails. The run has to return false and show the
    // handler's own words.
    report::set_output_handler([](const report::document&, report::output_kind, const QString&) {
        return outcome::failure(QStringLiteral("Nincs nyomtató."));
    });
    mikro_adatlap_run r = run("  13");
    r.preview = false;
    EXPECT_FALSE(r.print());
    EXPECT_TRUE(messages.saw(QStringLiteral("Nincs nyomtató.")));
}

TEST_F(mikro_sheets, the_sheets_print_values_as_the_window_shows_them)
{
    // Replaces the table with a single station, leaving fields such as afr and ifrb_nyugt blank to
    // see how blanks are printed.
    put(QStringLiteral("mikroall"), {{{"ekod", "  12"}, {"hkod", " 34"}, {"akod", "   5"}, {"anttipus", "ANT-A"},
                                      {"bertipus", "BER-1"}, {"pado", 12.0}, {"eovx", 650000}, {"uzembehely", QDate(2026, 12, 31)}}});
    put(QStringLiteral("mikroant"), {{{"anttipus", "ANT-A"}, {"nyereseg", 30.0}}});
    // The expected texts follow the field: 12.0 keeps one decimal, a blank afr prints as 0.00000,
    // a date ends with a dot, and an empty date or text prints as nothing.
    const QList<QPair<const char*, const char*>> shown{
        {"mikroall.pado", "12.0"},          {"mikroall.afr", "0.00000"}, {"mikroall.eovx", "650000"},
        {"mikroall.uzembehely", "2026.12.31."}, {"mikroall.ifrb_nyugt", ""}, {"mikroall.allomas", ""},
        {"mikroant.nyereseg", "30.0"}};
    // The run's sheets and the quick print's give the same values.
    mikro_adatlap_run r = run("  12");
    // Leaves the station and antenna switches on, so this one station gives exactly two sheets.
    r.cb_halozat = r.cb_berendezes = false;
    ASSERT_TRUE(r.print());
    ASSERT_EQ(printed.sheets.size(), 2);
    // Joins the station row and the antenna row into one, so the loop below can look up fields of
    // both tables. It is a copy, because the quick print replaces the document in printed.
    report::data_row seen = printed.sheets[0].rows.value(0);
    seen.insert(printed.sheets[1].rows.value(0));
    oldreg::quick_print_key station;
    station.ekod = QStringLiteral("  12");
    station.hkod = QStringLiteral(" 34");
    station.akod = QStringLiteral("   5");
    ASSERT_TRUE(oldreg::mikro_quick_print(oldreg::quick_page::station, station, ctx.radioenv));
    const report::data_row quick = printed.sheets.value(0).rows.value(0);
    for (const auto& [field, text] : shown) {
        // The comparison is with a text value, so the sheets must carry the formatted text and not
        // the number or date itself.
        EXPECT_EQ(seen.value(QString::fromLatin1(field)), QVariant(QString::fromUtf8(text))) << field;
        // The quick print of a station sends the station sheet alone, so the antenna field is
        // compared for the full run only.
        if (QByteArray(field).startsWith("mikroall")) {
            EXPECT_EQ(quick.value(QString::fromLatin1(field)), QVariant(QString::fromUtf8(text))) << field;
        }
    }
}

// Fills the key in the order of its fields. Codes left out stay empty, so equipment and antenna
// cases pass blanks for the ones before.
oldreg::quick_print_key key(const char* ekod, const char* hkod = "", const char* akod = "", const char* bertipus = "",
                            const char* anttipus = "")
{
    return {QString::fromUtf8(ekod), QString::fromUtf8(hkod), QString::fromUtf8(akod), QString::fromUtf8(bertipus),
            QString::fromUtf8(anttipus)};
}

TEST_F(mikro_sheets, the_quick_print_sends_one_sheet_of_the_page)
{
    using oldreg::quick_page;
    // A case fills either the sheet or the message; an empty sheet means that nothing is to be
    // sent and the message must appear.
    struct quick_case {
        quick_page page;
        oldreg::quick_print_key key;
        const char* sheet;  // empty: not found
        const char* message;
    };
    // The quick print looks for the exact code: "12" without its leading spaces is not found, and
    // "BER" does not find BER-1 or BER-2.
    const QList<quick_case> cases{
        {quick_page::partner, key("  13"), "parhal //", ""},
        {quick_page::network, key("  12", " 35"), "parhal //", ""},
        {quick_page::station, key("  12", " 34", "   6"), "allomas   12/ 34/   6", ""},
        {quick_page::equipment, key("", "", "", "BER-2"), "berendezes BER-2", ""},
        {quick_page::antenna, key("", "", "", "", "ANT-A"), "antenna ANT-A", ""},
        {quick_page::partner, key("12"), "", "Nem találtam meg a(z) 12 engedélyeskódot!"},
        {quick_page::station, key("  12", " 34", "   9"), "",
         "Nem találtam az állomás adatok között"},
        {quick_page::equipment, key("", "", "", "BER"), "", "Nem találtam meg a(z) BER berendezést!"},
    };
    ASSERT_GT(oldreg::mikro_dbf_open(ctx.radioenv.dir_path(ctx.radioenv.mikrodir), QStringLiteral("mny"), ctx.radioenv), 0);
    // Stands for the window that calls the quick print with its own tables open. The loop checks
    // that this work area is selected again after each case, found or not.
    workspace::instance().select(QStringLiteral("mnyhal"));
    for (const quick_case& c : cases) {
        jobs = 0;
        // Emptied so that a sheet from the previous case cannot pass for this one's.
        printed = {};
        messages.clear();
        const bool sent = oldreg::mikro_quick_print(c.page, c.key, ctx.radioenv);
        EXPECT_EQ(sent, *c.sheet != 0) << c.sheet << c.message;
        EXPECT_EQ(jobs, *c.sheet ? 1 : 0) << c.sheet;
        if (*c.sheet) {
            EXPECT_EQ(sheets(), QStringList{QString::fromUtf8(c.sheet)});
        } else {
            EXPECT_TRUE(messages.saw(QString::fromUtf8(c.message))) << c.message;
        }
        EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("mrall")));
        ASSERT_TRUE(workspace::instance().selected());
        EXPECT_EQ(workspace::instance().selected()->alias(), QStringLiteral("mnyhal"));
    }
    // The last case finds nothing, so the document emptied before it must still have no sheets.
    EXPECT_EQ(printed.sheets.size(), 0);

    // While another job holds the "mr" tables the quick print waits for it.
    ASSERT_GT(oldreg::mikro_dbf_open(ctx.radioenv.dir_path(ctx.radioenv.mikrodir), QStringLiteral("mr"), ctx.radioenv), 0);
    messages.clear();
    // The call returns false with a message and leaves the other job's tables open, as closing
    // them would take them from under that job.
    EXPECT_FALSE(oldreg::mikro_quick_print(quick_page::partner, key("  13"), ctx.radioenv));
    EXPECT_TRUE(messages.saw(QStringLiteral("Valamelyik eljárás használja a nyomtatás munkaterületit!")));
    EXPECT_TRUE(workspace::instance().is_open(QStringLiteral("mrall")));
}

}  // namespace
