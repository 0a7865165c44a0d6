// The VHF/UHF maintenance window's logic over a small registry: opening and positioning,
// captions, the nine orders and the stepping, the partner and licence pages' leave checks,
// the pick list's type-ahead and the deletion scopes with the save right.

#include "oldreg/free_tables.h"
#include "oldreg/record_change.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/urh_pages.h"
#include "oldreg/urh/urh_rogzites.h"
#include "oldreg/urh/urh_szuro.h"
#include "oldreg/urh/urh_torles.h"
#include "oldreg/urh/urh_valasztolista.h"
#include "oldreg/work_areas.h"

#include "change_fault_support.h"
#include "common/dbf_faults.h"
#include "common/test_support.h"
#include "platform/dbf/journal.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// Partner 1 holds licences A1 (stations 1, 2, 3) and A2 (station 4); partner 2 B1 (5) and
// B2 (6); partner 3 C1 (7); partner 12 none. Stations 1, 2, 4, 5 and 7 have frequencies,
// 1 … 5 a tower.
urh_rows registry_rows()
{
    // The table lists are built by hand in stored order. Several tests count on that order: the
    // row numbers checked later are positions in these lists, starting at 1.
    urh_rows rows;
    rows.par = {urh_partner(1, "Egy"), urh_partner(2, "Kettő"), urh_partner(3, "Három"), urh_partner(12, "Tizenkettő")};
    rows.hal = {urh_licence(1, 1, "A1"), urh_licence(1, 2, "A2"), urh_licence(2, 1, "B1"), urh_licence(2, 2, "B2"),
                urh_licence(3, 1, "C1")};
    // The last argument is the allomasid by which the tests name a station. It rises in the order
    // of partner, network, document number and station code, so one step in ALL_EHSZA moves the id
    // by one. Adding a station in the middle would shift the expected ids of many tests.
    rows.all = {urh_station(1, 1, "A1", 1, 1), urh_station(1, 1, "A1", 2, 2), urh_station(1, 1, "A1", 3, 3),
                urh_station(1, 2, "A2", 1, 4), urh_station(2, 1, "B1", 1, 5), urh_station(2, 2, "B2", 1, 6),
                urh_station(3, 1, "C1", 1, 7)};
    // Stored order and frequency order differ on purpose: the lowest value, 149.0, belongs to
    // station 5 and sits in the fifth row. Stations 3 and 6 have no row, so reading them gives a
    // frequency count of 0.
    rows.fr = {urh_frequency(1, 150.1, 155.1), urh_frequency(1, 150.2, 155.2), urh_frequency(2, 151.0, 156.0),
               urh_frequency(4, 152.0, 157.0), urh_frequency(5, 149.0, 154.0), urh_frequency(7, 153.0, 158.0)};
    // Stations 6 and 7 are left without a tower, which gives the tests the case where no tower row
    // matches the station.
    rows.tor = {urh_tower(1), urh_tower(2), urh_tower(3), urh_tower(4), urh_tower(5)};
    return rows;
}

// Gives each test a freshly written registry on disk and a window object on top of it. SetUp
// writes the tables, open() builds and positions the window, and the tests then read the window's
// sheets (ouall, oupar, ouhal, outor, ouallfr) or the files. The work areas live in a process-wide
// workspace, so TearDown has to empty it or one test's tables would still be open in the next.
class urh_window : public ::testing::Test {
protected:
    // Writes the tables but opens no window, so a test can still change rows, the user or the
    // directory before it calls open().
    void SetUp() override
    {
        // The registration is process-wide and is undone by qum_reset_routines in TearDown; the
        // two belong together.
        register_routines();
        ctx.radioenv.set_default();
        // With this value torles goes ahead; the test of the missing save right sets 1 instead and
        // is refused.
        ctx.cur_user.jog = 63;
        make_registry_in(dir);
    }
    // The registry of `rows` in the start directory `start`.
    void make_registry_in(const temp_dir& start)
    {
        // The start directory must be set first, because dir_path derives the table directory from
        // it on the next line. After this call table_path() points into the new registry as well.
        ctx.radioenv.start_dir = start.path();
        urhdir = ctx.radioenv.dir_path(ctx.radioenv.urhdir);
        make_urh_set(ctx.radioenv, urhdir, rows);
    }
    void TearDown() override
    {
        // The window is destroyed before the workspace closes the areas it works on, and the
        // routines are reset last.
        w.reset();
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }
    // The window opened and positioned as the menu opens it (or with its two parameters).
    urh_karbantarto& open(const QVariantList& args = {})
    {
        // make_unique builds the new window before the assignment destroys the old one. A test
        // that opens a second time therefore closes or resets the first window beforehand.
        w = std::make_unique<urh_karbantarto>(ctx.radioenv, ctx.cur_user);
        // An EXPECT and not an ASSERT, because an ASSERT can't be used in a function that returns
        // a value. After a failed opening the test runs on and reports further failures.
        EXPECT_TRUE(w->database_open());
        // With no arguments the window lands on the first station. With two, the first is the
        // order code and the second the beginning of a key in that order.
        w->position(args);
        w->set_refreshed();
        return *w;
    }
    // The id is held as a number with a fraction and is cut to an integer here. An empty station
    // sheet gives 0, which the tests use as the sign for "no station shown".
    qint64 station() const { return qint64(w->ouall.value(QStringLiteral("allomasid")).toDouble()); }
    // Returns the value with its padding. Callers compare with padded codes such as "   1", or
    // trim the result where the padding doesn't matter.
    QString text(const old_record& r, const char* f) const { return r.value(QString::fromLatin1(f)).toString(); }
    // Goes to the station of the id in station-key order and reads it.
    void show_station(qint64 id)
    {
        // The relation comes first because it puts the station area into key order and makes it
        // the one the other tables follow. Code that wants another order has to set it again after
        // calling this helper.
        w->database_relation(QStringLiteral("ALL_EHSZA"));
        work_area* all = w->area("all");
        // A plain walk over the rows, with the loop's stop condition testing both the end and the
        // id. It doesn't use seek, so it needs no key and works for any id in the table.
        for (all->go_top(); !all->eof() && qint64(all->value(QStringLiteral("allomasid")).toDouble()) != id;)
            all->skip();
        // A failed ASSERT leaves this helper but not the test that called it, so the message names
        // the id that was looked for.
        ASSERT_FALSE(all->eof()) << id;
        // Moving the area alone changes no sheet; this call fills the sheets from the rows
        // reached.
        w->database_read();
    }
    // Built from urhdir at the time of the call, so a path taken before make_registry_in still
    // names the old directory.
    QString table_path(const char* file) const { return QDir(urhdir).filePath(QString::fromLatin1(file)); }

    // Declared first and so destroyed last, after the window and the rest of the fixture.
    temp_dir dir;
    shell::app_context ctx;
    // Filled before SetUp runs. A test that changes the lists must write the tables again with
    // make_urh_set or make_registry_in, because SetUp has already stored the unchanged ones.
    urh_rows rows = registry_rows();
    // Directory of the tables now in use; make_registry_in is the place that sets it.
    QString urhdir;
    // Null until open() is called, and again after a reset.
    std::unique_ptr<urh_karbantarto> w;
};

TEST_F(urh_window, opens_on_a_station_key_or_the_first_station_with_its_caption)
{
    // The recorder has to exist before the window is opened, or the messages of the opening and
    // positioning would not be caught.
    ui::message_recorder rec;
    {
        // A window whose tables were never opened has the bare title, without the full stop that
        // an opened window with an empty station shows at the end of this test.
        urh_karbantarto unshown(ctx.radioenv, ctx.cur_user);
        EXPECT_EQ(unshown.caption(), QStringLiteral("URH adatok"));
    }
    // The key is a beginning made of stored widths: four characters of partner, three of network,
    // then the document number. "   2" + "  1" + "B1" leaves out the station code and finds
    // station 5, the first one on B1.
    open({QStringLiteral("ALL_EHSZA"), QStringLiteral("   2  1B1")});
    EXPECT_EQ(station(), 5);
    EXPECT_EQ(text(w->oupar, "nev1"), QStringLiteral("Kettő"));
    EXPECT_EQ(text(w->ouhal, "eeszam"), QStringLiteral("B1"));
    EXPECT_TRUE(w->cb_toronycsatolas);
    EXPECT_EQ(w->ouallfr.fr_darab, 1);
    // The document number is padded to 14 characters in the caption, so "B1" is followed by twelve
    // blanks before the semicolon.
    EXPECT_EQ(w->caption(), QStringLiteral("URH adatok.   Állomás azonosító:    2;   1; B1            ;   1; "));
    EXPECT_FALSE(rec.saw(QStringLiteral("Nem található")));
    w->close();
    // Closing must free the work area in the shared workspace, since the next open() uses the same
    // aliases.
    EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("unyall")));

    // No partner 99 exists, so the search fails, a message is shown and the window falls back to
    // the first station instead of staying empty.
    open({QStringLiteral("ALL_EHSZA"), QStringLiteral("  99")});
    EXPECT_EQ(station(), 1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem található a hívó által megadott azonosító!")));
    w->close();

    // A station without a tower, and an empty key.
    open();
    show_station(6);
    EXPECT_FALSE(w->cb_toronycsatolas);
    // The tower sheet is emptied when the station has no tower, so a tower read earlier can't
    // remain on display; open() had shown station 1 with its tower.
    EXPECT_EQ(w->outor.value(QStringLiteral("allomasid")).toDouble(), 0.0);
    // Setting the defaults clears the key fields, and the caption is then cut to the title with a
    // full stop.
    w->ouall.set_default();
    EXPECT_EQ(w->caption(), QStringLiteral("URH adatok."));
}

TEST_F(urh_window, steps_by_rows_and_groups_and_clamps_at_the_ends)
{
    ui::message_recorder rec;
    open();
    // Each case names a field that tells the target row apart from its neighbours. From station 4,
    // ALL_AHKOD with -1 leaves licence A2 and lands on A1's last row, so aakod is "  3"; landing
    // on the group's first row would give "  1".
    struct step_case {
        const char* code;
        qint64 from;  // station shown before the step
        int step;
        const char* field;  // what is checked after it
        const char* expected;
    } cases[] = {
        {"ALL_EHSZA", 5, 10, "aakod", "  1"},     // third-last + 10: the last station (7)
        {"ALL_EHSZA", 3, -10, "aakod", "  1"},    // third - 10: the first
        {"ALL_EHSZA", 1, 1, "aakod", "  2"},
        {"ALL_AHKOD", 1, 1, "aeszam", "A2"},      // the next licence of the stations
        {"ALL_AHKOD", 4, -1, "aakod", "  3"},     // the last station of the previous licence
        {"ALL_AEKOD", 2, 1, "aekod", "   2"},
        {"ALL_AEKOD", 5, -1, "aeszam", "A2"},     // the last station of the previous partner
        {"ALL_AEKOD", 7, 1, "aeszam", "C1"},      // past the last group: the last row
        {"ALL_AEKOD", 2, -1, "aakod", "  1"},     // within the first group: the first row
    };
    // show_station sets the order back to ALL_EHSZA before each step, so the cases don't depend on
    // the order the previous step left behind.
    for (const step_case& c : cases) {
        show_station(c.from);
        EXPECT_EQ(w->leptetes(QString::fromLatin1(c.code), c.step), leptetes_done);
        EXPECT_EQ(text(w->ouall, c.field), QString::fromLatin1(c.expected)) << c.code << " " << c.from << " " << c.step;
    }
    show_station(7);
    EXPECT_EQ(station(), 7);

    // Licence page: "-Ekód-" to the previous licensee's last licence, "+Ekód+" to the next one's first.
    w->database_relation(QStringLiteral("HAL_EHSZ"));
    // The seek works in the licence order set just above and needs all parts in stored width,
    // which is why the codes are passed with their leading blanks.
    ASSERT_TRUE(w->area("hal")->seek(licence_key(QStringLiteral("   2"), QStringLiteral("  2"), QStringLiteral("B2"))));
    w->database_read();
    // The step goes by licensee and not by row: from B2 a row step would reach B1, but the group
    // step passes over it to partner 1's last licence.
    w->leptetes(QStringLiteral("HAL_EEKOD"), -1);
    EXPECT_EQ(text(w->ouhal, "eeszam"), QStringLiteral("A2"));
    EXPECT_EQ(text(w->oupar, "nev1"), QStringLiteral("Egy"));
    w->leptetes(QStringLiteral("HAL_EEKOD"), 1);
    EXPECT_EQ(text(w->ouhal, "eeszam"), QStringLiteral("B1"));
    // Partner order: the partner's first licence and first station; 12 has none.
    w->leptetes(QStringLiteral("PAR_PEKOD"), 10);
    // Partner 2 plus ten is past the end, so the step stops on the last of the four partners. That
    // one has no licence, and the licence and station sheets must become empty rather than keep
    // partner 2's data.
    EXPECT_EQ(text(w->oupar, "nev1"), QStringLiteral("Tizenkettő"));
    EXPECT_TRUE(text(w->ouhal, "eeszam").trimmed().isEmpty());
    EXPECT_EQ(station(), 0);

    // A step of 0 reads nothing; an unknown code says so and reads again.
    w->ouall.set(QStringLiteral("varos"), QStringLiteral("szerkesztett"));
    EXPECT_EQ(w->leptetes(QStringLiteral("ALL_EHSZA"), 0), leptetes_done);
    EXPECT_EQ(text(w->ouall, "varos"), QStringLiteral("szerkesztett"));
    // Clears the messages of the earlier steps, so the check below can match only what the unknown
    // code shows.
    rec.clear();
    rec.answer_next(ui::id_yes);  // the edit may go
    EXPECT_EQ(w->leptetes(QStringLiteral("XYZ"), 1), leptetes_unknown);
    EXPECT_TRUE(rec.saw(QStringLiteral(">XYZ< relációs kapcsolat még nincs leprogramozva!")));
    EXPECT_TRUE(text(w->ouall, "varos").trimmed().isEmpty());
}

TEST_F(urh_window, a_step_asks_before_it_drops_edits_and_no_keeps_the_sheet)
{
    // The recorder answers No to each question unless answer_next gives another answer for the
    // next one.
    ui::message_recorder rec(ui::id_no);
    open();
    w->ouall.set(QStringLiteral("varos"), QStringLiteral("Pécs"));
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    // Exactly one question: a refused step must not ask again or show a second message. The index
    // in the next line also depends on there being an entry.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
    EXPECT_EQ(station(), 1);
    EXPECT_EQ(text(w->ouall, "varos"), QStringLiteral("Pécs"));
    // Applies to the next question alone. The step then goes from station 1 to 2 and not to 3,
    // which shows that the refused step had not moved the table either.
    rec.answer_next(ui::id_yes);
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    EXPECT_EQ(station(), 2);
}

TEST_F(urh_window, empty_tables_step_to_the_defaults)
{
    // The lists are emptied after SetUp has already written the full registry, so the empty tables
    // go into a directory of their own.
    rows = {};
    temp_dir other;
    make_registry_in(other);
    ui::message_recorder rec;
    open();
    // The codes cover the partner, licence, station and frequency orders. Each is stepped both
    // ways, because moving forward and moving back could fail differently on a table without rows.
    for (const char* code : {"PAR_PEKOD", "HAL_EEKOD", "ALL_AEKOD", "ALL_EHSZA", "FR_ADOVEVO"}) {
        EXPECT_EQ(w->leptetes(QString::fromLatin1(code), 1), leptetes_done);
        EXPECT_EQ(w->leptetes(QString::fromLatin1(code), -10), leptetes_done);
        EXPECT_EQ(station(), 0) << code;
        EXPECT_TRUE(text(w->oupar, "pekod").trimmed().isEmpty()) << code;
        // A default tower sheet has 30 in ir2, so this tells a sheet set to its defaults from one
        // that was merely zeroed.
        EXPECT_EQ(w->outor.value(QStringLiteral("ir2")).toDouble(), 30.0) << code;
        EXPECT_EQ(w->ouallfr.fr_darab, 0) << code;
    }
}

TEST_F(urh_window, frequency_steps_continue_from_the_row_reached_last)
{
    ui::message_recorder rec;
    open();
    // From the first stored row (station 1, 150.1) one on in transmit order: 150.2.
    w->leptetes(QStringLiteral("FR_ADOVEVO"), 1);
    EXPECT_EQ(station(), 1);
    // The remembered row counts from 1 in stored order: 150.2 is the second entry of the frequency
    // list.
    EXPECT_EQ(w->akt_frekvencia_rec, 2);
    EXPECT_TRUE(rec.saw(QStringLiteral("Aktuális frekvencia:150.20000 MHz.")));
    // Two station steps move the window to station 3, which has no frequency. The next frequency
    // step still goes on from 150.2 and reaches 151.0 of station 2, so the frequency position is
    // kept apart from the station shown.
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    EXPECT_EQ(station(), 3);
    w->leptetes(QStringLiteral("FR_ADOVEVO"), 1);
    EXPECT_EQ(station(), 2);
    EXPECT_TRUE(rec.saw(QStringLiteral("Aktuális frekvencia:151.00000 MHz.")));
    // From 151.0 ten rows back is before the start, so the step stops at the lowest frequency,
    // 149.0, and the window follows it to station 5.
    w->leptetes(QStringLiteral("FR_ADOVEVO"), -10);
    EXPECT_EQ(station(), 5);
    EXPECT_DOUBLE_EQ(w->akt_frekvencia, 149.0);
}

TEST_F(urh_window, a_step_out_of_the_filtered_rows_switches_the_filter_off)
{
    ui::message_recorder rec;
    open();
    work_area* par = w->area("par");
    // The function decides which rows pass; the text beside it is the description that
    // filter_condition() gives back. The code is compared in stored form, with its three leading
    // blanks.
    par->set_filter([](const table_image& img, int row) { return img.row(row)[img.field(QStringLiteral("pekod"))].toString() == u"   1"; },
                    QStringLiteral("pekod = '   1'"));
    // The window keeps its own note of which area is filtered and how. The filter is set on the
    // area directly here, so the two fields have to be filled by hand, as apply_filter would do.
    w->szuroalias = par->alias();
    w->szurofeltetel = par->filter_condition();
    // Stations 2, 3 and 4 all belong to partner 1, so these three steps stay within the filter and
    // must not show a message.
    for (int i = 0; i < 3; ++i)
        w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    EXPECT_EQ(station(), 4);
    EXPECT_FALSE(rec.saw(QStringLiteral("szűrési")));
    // Station 5 belongs to partner 2, which the filter hides. The step is carried out all the
    // same, and the filter is what gives way.
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Ön kilépet a szűrési feltételben megadott rekordok közül")));
    EXPECT_TRUE(w->szuroalias.isEmpty());
    EXPECT_TRUE(w->szurofeltetel.isEmpty());
    EXPECT_FALSE(par->has_filter());
    // The relations follow the station again: its partner is read.
    EXPECT_EQ(station(), 5);
    EXPECT_EQ(text(w->oupar, "nev1"), QStringLiteral("Kettő"));
}

TEST(urh_codes, entries_are_normalised_to_the_stored_form)
{
    // Each case gives an entry, the width and kind of the code, and what must be stored. The entry
    // is read as a number: "1.6" is rounded to 2 and "3x" counts as 3. "AB" yields 0 and is
    // refused like a typed zero, while an empty entry stays blank without a message.
    struct code_case {
        const char* entry;
        int width;
        code_kind kind;
        const char* stored;
        const char* message;
    } cases[] = {
        {"12", 4, code_kind::partner, "  12", nullptr},
        {"7", 4, code_kind::partner, "   7", nullptr},
        {"0007", 4, code_kind::partner, "   7", nullptr},
        {"-5", 4, code_kind::partner, "  -5", nullptr},
        {"1.6", 4, code_kind::partner, "   2", nullptr},
        {"3x", 3, code_kind::network, "  3", nullptr},
        {"", 4, code_kind::partner, "    ", nullptr},
        {"000", 4, code_kind::partner, "    ", "A 0 nem megengedett partnerkód!!!"},
        {"AB", 4, code_kind::partner, "    ", "A 0 nem megengedett partnerkód!!!"},
        {"0", 3, code_kind::network, "   ", "A 0 nem megengedett hálózatkód!!!"},
    };
    for (const code_case& c : cases) {
        // A recorder for each case, so the status list holds that entry's message and nothing from
        // the one before.
        ui::message_recorder rec;
        EXPECT_EQ(normalize_code(QString::fromLatin1(c.entry), c.width, c.kind), QString::fromLatin1(c.stored)) << c.entry;
        if (c.message) {
            EXPECT_EQ(rec.statuses(), QStringList{QString::fromUtf8(c.message)}) << c.entry;
        } else {
            EXPECT_TRUE(rec.statuses().isEmpty()) << c.entry;
        }
    }
}

TEST_F(urh_window, partner_code_searches_online_or_changes_the_key)
{
    ui::message_recorder rec;
    open();
    // The online flag goes into nyomkov and decides what a typed code means. When set, partner 2
    // is searched for and shown; when clear, the same kind of entry begins a key change, the old
    // partner stays on the sheet and kodvaltas records which key is changing.
    struct state_case {
        bool online;
        const char* typed;
        const char* kodvaltas;
        const char* nev1;     // the partner shown afterwards
        const char* eeszam;   // its licence
        qint64 station;
        const char* status;
    } cases[] = {
        {true, "2", "", "Kettő", "B1", 5, nullptr},
        {true, "44", "", "", "", 0, "Ilyen engedélyeskód még nem létezik."},
        {false, "3", "VP_EKOD", "Egy", "A1", 1, "   3 kódú partner: Három"},
        {false, "44", "VP_EKOD", "Egy", "A1", 1, "Ilyen engedélyeskód még nem létezik!"},
        {false, "1", "", "Egy", "A1", 1, nullptr},
    };
    // Compares addresses to recognise the last case, which has to start from the state the earlier
    // key changes left.
    for (const state_case& c : cases) {
        // The last case types the code as read back, after the key changes before it.
        if (&c != &cases[std::size(cases) - 1]) {
            show_station(1);
        }
        rec.clear();
        w->nyomkov = c.online;
        w->oupar.set(QStringLiteral("pekod"), QString::fromLatin1(c.typed));
        leave_pekod(*w);
        EXPECT_EQ(w->kodvaltas, QString::fromLatin1(c.kodvaltas)) << c.typed;
        EXPECT_EQ(text(w->oupar, "nev1").trimmed(), QString::fromUtf8(c.nev1)) << c.typed;
        EXPECT_EQ(text(w->ouhal, "eeszam").trimmed(), QString::fromLatin1(c.eeszam)) << c.typed;
        EXPECT_EQ(station(), c.station) << c.typed;
        // The field holds the typed code in stored width in each case, also when no such partner
        // exists, so that a new code can be saved as it stands.
        EXPECT_EQ(text(w->oupar, "pekod"), QString::fromLatin1(c.typed).rightJustified(4, u' ')) << c.typed;
        if (c.status) {
            EXPECT_TRUE(rec.statuses().contains(QString::fromUtf8(c.status))) << c.typed << ": " << rec.statuses().join(u'|').toStdString();
        }
        // A non-empty entry means a key change is pending. Until it is settled the other pages and
        // browsing are switched off, since moving away would separate the new key from the record
        // it belongs to.
        if (c.kodvaltas[0]) {
            const urh_enabled e = w->enabled();
            EXPECT_TRUE(e.pg_par);
            EXPECT_FALSE(e.pg_hal || e.pg_all || e.pg_tor || e.browsing) << c.typed;
        }
    }
    // A caption click while a key change is pending opens no list.
    w->kodvaltas = QStringLiteral("VP_EKOD");
    bool listed = false;
    // Stands in for the list window: it notes that it was called and returns -1, the value
    // cancel() gives when nothing was chosen.
    w->valasztolista = [&listed](const QString&) {
        listed = true;
        return -1;
    };
    rec.clear();
    EXPECT_FALSE(w->pick(QStringLiteral("HAL_EESZAM"), QStringLiteral("unyhal")));
    EXPECT_FALSE(listed);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Sajnálom!"));
}

TEST_F(urh_window, a_document_number_of_the_network_in_a_key_change_asks_to_read_it)
{
    // A second document on partner 1's network 1, written before the window opens, so that typing
    // A9 later meets an existing number.
    rows.hal.append(urh_licence(1, 1, "A9"));
    make_urh_set(ctx.radioenv, urhdir, rows);
    ui::message_recorder rec;
    open();
    w->nyomkov = false;
    // A7 is on no licence of the network. Leaving the field therefore starts a key change and says
    // that the number is still free.
    w->ouhal.set(QStringLiteral("eeszam"), QStringLiteral("A7"));
    leave_eeszam(*w);
    EXPECT_EQ(w->kodvaltas, QStringLiteral("VE_EHSZ"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A hálózatra ilyen számú okirat még nincs!")));
    // Queued before the field is left, because the question is asked inside leave_eeszam.
    rec.answer_next(ui::id_yes);
    w->ouhal.set(QStringLiteral("eeszam"), QStringLiteral("A9"));
    leave_eeszam(*w);
    ASSERT_TRUE(rec.saw(QStringLiteral("A hálózatra ilyen számú okirat már létezik.")));
    EXPECT_EQ(text(w->ouhal, "eeszam"), QStringLiteral("A9"));
    // The backup sheet holds the record as read. A9 appearing there too shows that the licence was
    // loaded and not just typed into the field.
    EXPECT_EQ(text(w->bak_ouhal, "eeszam"), QStringLiteral("A9"));
    EXPECT_EQ(w->kodvaltas, QStringLiteral("VE_EHSZ"));

    // Restoring the key as read: the licence shown before the change.
    rec.clear();
    // While a key change is pending, torles works as the way back: it clears the change and reads
    // the original record again. The scope given here must not turn the call into a removal.
    torles(*w, [] { return scope_station; });
    EXPECT_TRUE(w->kodvaltas.isEmpty());
    EXPECT_TRUE(rec.saw(QStringLiteral("Az eredeti adatokat visszaolvastam.")));
}

TEST_F(urh_window, a_generated_document_number_is_none_stored)
{
    // The numbers the clock gives for the next two seconds are taken already.
    const qint64 now = (QDateTime::currentMSecsSinceEpoch() / 10) % 100000000;
    QSet<QString> stored;
    // One number stands for 10 milliseconds, so 200 of them cover two seconds. The remainder by
    // 100000000 keeps eight digits when the count wraps. Should the test run more slowly, the
    // clock's number is free anyway and the checks still hold.
    for (qint64 i = 0; i < 200; ++i) {
        const QString number = u'K' + QString::number((now + i) % 100000000).rightJustified(8, u'0') + QStringLiteral("/99");
        rows.hal.append(urh_licence(5, 1, number));
        stored.insert(number);
    }
    make_urh_set(ctx.radioenv, urhdir, rows);
    ui::message_recorder rec;
    open();
    // The generator has to look at the stored numbers and go past the taken ones; the bare clock
    // value would collide here.
    const QString generated = generated_eeszam(*w);
    EXPECT_FALSE(stored.contains(generated)) << generated.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^K[0-9]{8}/99$")).match(generated).hasMatch()) << generated.toStdString();
}

TEST_F(urh_window, licence_fields_are_checked_when_left)
{
    ui::message_recorder rec;
    open();
    // An empty document number gets a generated one, unique among the stored ones.
    w->nyomkov = false;
    // An emptied number is a key change as well, which is why nyomkov is off here. The field is
    // filled with a generated value because a licence can't be stored without one.
    w->ouhal.set(QStringLiteral("eeszam"), QString());
    leave_eeszam(*w);
    const QString generated = text(w->ouhal, "eeszam");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^K[0-9]{8}/99$")).match(generated).hasMatch()) << generated.toStdString();
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem lehet üresen hagyni az okiratszámot!")));
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem"));
    // Ends the key change begun by the generated number, so that the field checks below run on a
    // sheet with nothing pending.
    w->kodvaltas.clear();

    // A typed digit is turned into its letter, 1 into F and 0 into V, but a 0 that equals the
    // stored value is left as it was. Anything else is reported and still kept in the field: "X"
    // stays "X" with a message.
    struct antpol_case {
        const char* stored;
        const char* typed;
        const char* kept;
        bool message;
    } antpol[] = {{"V", "1", "F", false}, {"V", "0", "V", false}, {"0", "0", "0", false}, {"V", "X", "X", true}, {"V", "", "", true}};
    for (const antpol_case& c : antpol) {
        rec.clear();
        // The backup sheet plays the record as read, since the check compares the typed value with
        // it.
        w->bak_ouhal.set(QStringLiteral("antpol"), QString::fromLatin1(c.stored));
        w->ouhal.set(QStringLiteral("antpol"), QString::fromLatin1(c.typed));
        leave_antpol(*w);
        EXPECT_EQ(text(w->ouhal, "antpol"), QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(rec.statuses().contains(QStringLiteral("Rosszul megadott polarizáció!")), c.message) << c.typed;
    }
    // A wrong letter is reported but not removed, so the field reads "X" afterwards just as the
    // four valid letters stay.
    for (const char* t : {"E", "K", "T", "M", "X"}) {
        rec.clear();
        w->ouhal.set(QStringLiteral("etipus"), QString::fromLatin1(t));
        leave_etipus(*w);
        EXPECT_EQ(rec.statuses().contains(QStringLiteral("Csak E, K, T, M betűk lehetnek!")), t[0] == 'X') << t;
        EXPECT_EQ(text(w->ouhal, "etipus"), QString::fromLatin1(t));
    }
    // This field goes through the same normalising as a partner code: leading zeros go and the
    // number is aligned to the right in four characters.
    w->ouhal.set(QStringLiteral("fiz_ekod"), QStringLiteral("0007"));
    leave_fiz_ekod(*w);
    EXPECT_EQ(text(w->ouhal, "fiz_ekod"), QStringLiteral("   7"));

    // Online search by the network: partner 2's network 2.
    w->nyomkov = true;
    // This and the next lines make the fields changed above agree with the backup sheet again, so
    // the search starts from a licence sheet without leftover edits. antpol is set on both sides
    // because the loop had overwritten its backup too.
    w->ouhal.set(QStringLiteral("antpol"), QStringLiteral("V"));
    w->bak_ouhal.set(QStringLiteral("antpol"), QStringLiteral("V"));
    w->ouhal.set(QStringLiteral("fiz_ekod"), w->bak_ouhal.value(QStringLiteral("fiz_ekod")));
    w->ouhal.set(QStringLiteral("etipus"), w->bak_ouhal.value(QStringLiteral("etipus")));
    w->ouhal.set(QStringLiteral("eeszam"), w->bak_ouhal.value(QStringLiteral("eeszam")));
    // Changing the partner alone finds the first licence of partner 2, B1. The network typed next
    // moves on to B2, and the station sheet follows to station 6.
    w->ouhal.set(QStringLiteral("eekod"), QStringLiteral("2"));
    leave_eekod(*w);
    EXPECT_EQ(text(w->ouhal, "eeszam"), QStringLiteral("B1"));
    w->ouhal.set(QStringLiteral("ehkod"), QStringLiteral("2"));
    leave_ehkod(*w);
    EXPECT_EQ(text(w->ouhal, "eeszam"), QStringLiteral("B2"));
    EXPECT_EQ(station(), 6);
}

TEST_F(urh_window, the_pick_list_finds_keys_as_stored)
{
    // Partner 120 becomes the fifth row. Its key " 120" begins with " 12", while partner 12 is
    // stored as "  12", so the two can be confused if blanks are not treated exactly.
    rows.par.append(urh_partner(120, "Százhúsz"));
    make_urh_set(ctx.radioenv, urhdir, rows);
    ui::message_recorder rec;
    open();
    show_station(5);
    // The partner area is made the current one before the list is created, and its row is
    // remembered to check that a cancelled list puts it back.
    workspace::instance().select(QStringLiteral("unypar"));
    const int caller_row = w->area("par")->row();
    {
        urh_valasztolista list(QStringLiteral("PAR_PEKOD"));
        EXPECT_EQ(list.felirat(), QStringLiteral("Listából történő választás.    Rendezettség: Partnerkód szerint."));
        EXPECT_EQ(list.rows().size(), 5);
        // The keys are stored aligned to the right, so no partner code begins with "1". Both
        // characters fail, yet they stay in the search text.
        list.type(u'1');
        list.type(u'2');
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem található ilyen kezdetű kifejezés!")));
        EXPECT_EQ(list.kifejezes(), QStringLiteral("12"));
        EXPECT_EQ(list.caption(), list.felirat() + QStringLiteral("    Keresett->12"));
        list.backspace();
        list.backspace();
        EXPECT_TRUE(list.kifejezes().isEmpty());
        EXPECT_EQ(list.caption(), list.felirat());
        // With its two leading blanks the text matches the stored key, and the area moves to
        // partner 12 while the text is being typed.
        for (QChar c : QStringLiteral("  12"))
            list.type(c);
        EXPECT_EQ(workspace::instance().find(QStringLiteral("unypar"))->value(QStringLiteral("nev1")).toString(), QStringLiteral("Tizenkettő"));
        // The search text keeps a character that failed.
        rec.clear();
        // The text is now five characters long, more than a partner key holds, so nothing can
        // match. The row found before is kept, not lost.
        list.type(u'0');
        EXPECT_EQ(list.kifejezes(), QStringLiteral("  120"));
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem található ilyen kezdetű kifejezés!")));
        EXPECT_EQ(workspace::instance().find(QStringLiteral("unypar"))->value(QStringLiteral("nev1")).toString(), QStringLiteral("Tizenkettő"));
        // -1 means that nothing was chosen. The area goes back to the caller's row, although
        // typing had moved it to partner 12.
        EXPECT_EQ(list.cancel(), -1);
        EXPECT_EQ(w->area("par")->row(), caller_row);
    }
    {
        // By beginnings " 12" is partner 120's key; exactly it is no key at all.
        urh_valasztolista loose(QStringLiteral("PAR_PEKOD"));
        for (QChar c : QStringLiteral(" 12"))
            loose.type(c);
        EXPECT_EQ(loose.ok(), 5);
        // The second argument asks for whole keys: " 12" fails here and matches only after the
        // last digit makes it " 120". The value returned by ok() is the row number, 5 for the
        // partner appended last.
        urh_valasztolista exact(QStringLiteral("PAR_PEKOD"), true);
        rec.clear();
        for (QChar c : QStringLiteral(" 12"))
            exact.type(c);
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem található ilyen kezdetű kifejezés!")));
        exact.type(u'0');
        EXPECT_EQ(exact.ok(), 5);
    }
    {
        urh_valasztolista list(QStringLiteral("ALL_EHA"));
        EXPECT_EQ(list.felirat(), QStringLiteral("Listából történő választás.    Rendezettség: Állomás partner+hálózat+állomás kód szerint."));
        // An order code the list has no title for still builds a list; its caption says that the
        // order can't be identified.
        urh_valasztolista other(QStringLiteral("MIKRO_ALL_VA_EHA"));
        EXPECT_TRUE(other.felirat().endsWith(QStringLiteral("Nem azonosítható.")));
    }
    // Through the window: a pick shows the chosen partner; a cancel puts the order back.
    w->valasztolista = [](const QString& code) {
        urh_valasztolista list(code);
        for (QChar c : QStringLiteral("   3"))
            list.type(c);
        return list.ok();
    };
    // pick() takes the row the callback returns and reads from there, so the licence and station
    // sheets follow partner 3 and end on station 7.
    EXPECT_TRUE(w->pick(QStringLiteral("PAR_PEKOD"), QStringLiteral("unypar")));
    EXPECT_EQ(text(w->oupar, "nev1"), QStringLiteral("Három"));
    EXPECT_EQ(station(), 7);
    w->database_relation(QStringLiteral("ALL_EHSZA"));
    show_station(2);
    w->valasztolista = [](const QString& code) { return urh_valasztolista(code).cancel(); };
    rec.clear();
    // The pick switches to the order by name before the list is shown. After a cancel both the
    // order and the position must be as before, which the step from station 2 to 3 confirms.
    EXPECT_FALSE(w->pick(QStringLiteral("PAR_NEV"), QStringLiteral("unypar")));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nem történt választás!")));
    EXPECT_EQ(w->akt_relation, QStringLiteral("ALL_EHSZA"));
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    EXPECT_EQ(station(), 3);
}

TEST_F(urh_window, map_events_are_answered_true)
{
    ui::message_recorder rec;
    open();
    // This event also writes a status line; the ones below are checked for their answer alone.
    EXPECT_TRUE(w->eventinterface(QStringLiteral("F_MAP"), QStringLiteral("REFRESH_AFTER")).toBool());
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Friss rajz!")));
    for (const char* e : {"REFRESH_BEFORE", "DBLCLICK", "BeforeCloseMap", "PRN_GET_FELIRAT"})
        EXPECT_TRUE(w->eventinterface(QStringLiteral("F_MAP"), QString::fromLatin1(e), 650000, 240000).toBool());
}

// Adds readers for the stored tables to the window fixture. The checks look at the files
// themselves, not at the window's areas, so they show what a removal or a failed removal left on
// disk.
class urh_deletion : public urh_window {
protected:
    // The rows of the five tables, with their markers and deleted flags.
    QStringList all_rows()
    {
        // Each row becomes one text of field=value pairs, with a star at the end when the row is
        // deleted. The tables always come in the same order, so two lists taken at different times
        // can be compared as a whole.
        QStringList out;
        out += stored_rows(table_path("urhpar.dbf"), {"pekod", "pvalt_uid"});
        out += stored_rows(table_path("urhhal.dbf"), {"eekod", "eeszam", "evalt_uid"});
        out += stored_rows(table_path("urhall.dbf"), {"allomasid", "avalt_uid"});
        out += stored_rows(table_path("urhfr.dbf"), {"allomasid", "afr", "fvalt_uid"});
        out += stored_rows(table_path("urhtor.dbf"), {"allomasid", "tvalt_uid"});
        return out;
    }
    // The rows dbview shows (deleted ones left out), when it is there.
    std::optional<int> dbview_rows(const char* file)
    {
        // Without the program the callers skip this extra check rather than fail.
        if (!have_program(QStringLiteral("dbview")))
            return std::nullopt;
        QByteArray out;
        EXPECT_EQ(run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-t"), table_path(file)}, &out), 0);
        int lines = 0;
        // Counts the non-empty lines. A line beginning with QStandardPaths is a Qt warning mixed
        // into the output and not a row of the table.
        for (const QByteArray& l : out.split('\n'))
            lines += !l.isEmpty() && !l.startsWith("QStandardPaths");
        return lines;
    }
    // Relies on the star being the last character of a deleted row's text. The parameter has an
    // underscore because rows is already a member of the fixture.
    QStringList deleted_of(const QStringList& rows_) const
    {
        QStringList d;
        for (const QString& r : rows_)
            if (r.endsWith(u'*'))
                d.append(r);
        return d;
    }
};

TEST_F(urh_deletion, scope_one_removes_the_partners_licences_with_all_on_them)
{
    ui::message_recorder rec;
    open();
    ASSERT_EQ(text(w->oupar, "pekod"), QStringLiteral("   1"));
    // Taken before the removal, while the record is still on the sheet. The document number
    // appears padded to 14 characters.
    const QString text_shown = urh_confirm_del_text(*w);
    EXPECT_TRUE(text_shown.contains(QStringLiteral("Hálózat:    1 -   1 - A1            ")));
    EXPECT_TRUE(text_shown.endsWith(QStringLiteral("Torony : Van")));
    torles(*w, [] { return scope_partner; });
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A partner összes (2db) hálózata törölve!")));
    const QStringList rows_ = all_rows();
    const QStringList gone = deleted_of(rows_);
    // Partner 1 has two licences, four stations, four frequencies (two on station 1, one each on 2
    // and 4) and four towers, 14 rows together.
    EXPECT_EQ(gone.size(), 2 + 4 + 4 + 4);
    // Besides the deleted flag, each removed row carries the marker in its _uid field, so both
    // were written.
    for (const QString& r : gone)
        EXPECT_TRUE(r.endsWith(QStringLiteral("_uid=3 *"))) << r.toStdString();
    // The partner's own row is neither deleted nor marked; this scope takes what hangs on the
    // partner and leaves the partner.
    EXPECT_TRUE(rows_.contains(QStringLiteral("pekod=   1 pvalt_uid=0")));
    // dbview no longer shows the deleted rows.
    if (const auto n = dbview_rows("urhall.dbf")) {
        // What remains after the removal: 7 - 4 stations, 5 - 2 licences, 5 - 4 towers, and all 4
        // partners.
        EXPECT_EQ(*n, 3);
        EXPECT_EQ(*dbview_rows("urhhal.dbf"), 3);
        EXPECT_EQ(*dbview_rows("urhtor.dbf"), 1);
        EXPECT_EQ(*dbview_rows("urhpar.dbf"), 4);
    }
    // The first stored licence is A1, one of the removed rows, so its date of change must be
    // today's and the star must follow it.
    const auto dated = stored_rows(table_path("urhhal.dbf"), {"evalt_dat"});
    EXPECT_EQ(dated[0], QStringLiteral("evalt_dat=") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" *"));
    // The last station of the table in station-key order.
    EXPECT_EQ(station(), 7);
    // The journal exists for the duration of a change; one that is still there would make the next
    // opening undo the work.
    EXPECT_FALSE(QFile::exists(QDir(urhdir).filePath(QStringLiteral("qaltin_dbf.jrn"))));
}

TEST_F(urh_deletion, each_scope_says_what_it_removed_and_steps_on)
{
    // The deleted count adds up the rows of the five tables. Station 2 takes its own row, one
    // frequency and one tower, which makes 3; station 6 has neither, which makes 1. Licence A1
    // takes its own row, three stations, three frequencies and three towers. Also after a stopped
    // removal the window steps on, from station 3 to 4.
    struct scope_case {
        qint64 shown;
        int scope;
        const char* status;
        int deleted;     // rows marked and deleted over the five tables
        qint64 after;    // the station shown afterwards
    } cases[] = {
        {2, scope_station, "   1-  1-  2-A1 állomás törölve.", 3, 3},
        {2, scope_tower, "A torony törölve.", 1, 3},
        {6, scope_tower, "Nem találtam törlendő tornyot!", 0, 7},
        {6, scope_station, "   2-  2-  1-B2 állomás törölve.", 1, 7},
        {1, scope_licence, "   1-  1-A1 hálózat (3db állomás) törölve.", 1 + 3 + 3 + 3, 7},
        {3, 0, "Törlési folyamat leállítva.", 0, 4},
    };
    for (const scope_case& c : cases) {
        // A removal changes the files, so each case gets a registry of its own and the counts
        // don't add up across cases.
        temp_dir fresh;
        make_registry_in(fresh);
        ui::message_recorder rec;
        open();
        show_station(c.shown);
        const int scope = c.scope;
        torles(*w, [scope] { return scope; });
        EXPECT_TRUE(rec.statuses().contains(QString::fromUtf8(c.status))) << c.status << ": " << rec.statuses().join(u'|').toStdString();
        EXPECT_EQ(deleted_of(all_rows()).size(), c.deleted) << c.status;
        EXPECT_EQ(station(), c.after) << c.status;
        // The tables are closed while their directory still exists; it is removed when this pass
        // of the loop ends.
        w->close();
        w.reset();
    }
}

TEST_F(urh_deletion, a_removal_that_fails_midway_leaves_every_table_as_it_was)
{
    ui::message_recorder rec;
    open();
    QHash<QString, QByteArray> before;
    // The tower table is missing from the list because the test itself moves it away and back.
    for (const char* f : {"urhpar.dbf", "urhhal.dbf", "urhall.dbf", "urhfr.dbf"}) {
        QFile file(table_path(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before.insert(QString::fromLatin1(f), file.readAll());
    }
    // The station and its frequencies are written before the tower, which cannot be.
    const QString tower = table_path("urhtor.dbf");
    // The table is replaced by a directory of the same name. A directory can't be opened for
    // writing, so the failure comes after the earlier tables have been written.
    ASSERT_TRUE(QFile::rename(tower, tower + QStringLiteral(".keep")));
    ASSERT_TRUE(QDir().mkdir(tower));
    torles(*w, [] { return scope_station; });
    // The real table must be back in place before anything below reads the registry again.
    ASSERT_TRUE(QDir().rmdir(tower));
    ASSERT_TRUE(QFile::rename(tower + QStringLiteral(".keep"), tower));
    // The message promises that nothing was removed, and the byte comparison below holds it to
    // that.
    EXPECT_TRUE(rec.saw(QStringLiteral("A törlés nem sikerült, az adatbázisból semmi nem törlődött.")));
    // A success status beside the failure message would tell the user two opposite things.
    EXPECT_FALSE(rec.statuses().join(u'|').contains(QStringLiteral("törölve")));
    for (auto it = before.begin(); it != before.end(); ++it) {
        QFile file(table_path(it.key().toLatin1().constData()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), it.value()) << it.key().toStdString();
    }
    // After a complete roll back no journal may remain, or the next opening would take the
    // registry for one left half done.
    EXPECT_FALSE(QFile::exists(QDir(urhdir).filePath(QStringLiteral("qaltin_dbf.jrn"))));
    // The station is still there and shown again by a step back.
    EXPECT_EQ(station(), 2);
    // The step back reads station 1 again with both its frequencies, so the open areas still match
    // the restored files.
    w->leptetes(QStringLiteral("ALL_EHSZA"), -1);
    EXPECT_EQ(station(), 1);
    EXPECT_EQ(w->ouallfr.fr_darab, 2);
}

TEST_F(urh_deletion, a_blank_key_removes_nothing)
{
    ui::message_recorder rec;
    // The appended station is then replaced by a row that has just its id. Its key fields are
    // blank, so a removal that searched with a blank key would find it.
    rows.all.append(urh_station(0, 0, "", 0, 8));
    for (QVariantMap& r : rows.all)
        if (r.value("allomasid").toDouble() == 8.0)
            r = {{"allomasid", 8.0}};
    make_urh_set(ctx.radioenv, urhdir, rows);
    open();
    // The removal collects its changes in this transaction, so the two must live side by side
    // until the commit.
    table_transaction tx;
    urh_removal r(*w, tx);
    EXPECT_EQ(r.del_halozat(QStringLiteral("                     ")), 0);
    // A station key is 24 characters wide: 4 for the partner, 3 for the network, 14 for the
    // document number and 3 for the station.
    EXPECT_EQ(r.del_allomas(QString(24, u' ')), 0);
    EXPECT_EQ(r.del_torony(0), 0);
    // The check reads the files, so the transaction has to be committed first; without that the
    // files would be unchanged whatever the removal had done.
    ASSERT_TRUE(tx.commit());
    EXPECT_TRUE(deleted_of(all_rows()).isEmpty());
}

TEST_F(urh_deletion, a_user_without_the_save_right_deletes_nothing)
{
    QHash<QString, QByteArray> before;
    for (const char* f : {"urhpar.dbf", "urhhal.dbf", "urhall.dbf", "urhfr.dbf", "urhtor.dbf"}) {
        QFile file(table_path(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before.insert(QString::fromLatin1(f), file.readAll());
    }
    ui::message_recorder rec;
    // Set before open(), because the window is given the user when it is built.
    ctx.cur_user.jog = 1;
    open();
    // Records whether the scope was asked for. The right is checked before the question, so the
    // user isn't led to choose something that will then be refused.
    bool asked = false;
    torles(*w, [&asked] {
        asked = true;
        return scope_partner;
    });
    EXPECT_FALSE(asked);
    EXPECT_TRUE(rec.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!")));
    for (auto it = before.begin(); it != before.end(); ++it) {
        QFile file(table_path(it.key().toLatin1().constData()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), it.value()) << it.key().toStdString();
    }
    // Stepping and reading stay open to the user.
    EXPECT_EQ(w->leptetes(QStringLiteral("ALL_EHSZA"), 1), leptetes_done);
    EXPECT_EQ(station(), 2);
}

}  // namespace

TEST_F(urh_window, station_codes_search_online_and_refuse_the_code_zero)
{
    ui::message_recorder rec;
    open();
    show_station(1);
    // 0 is refused: the field is blank and the leaving refused.
    w->ouall.set(QStringLiteral("aakod"), QStringLiteral("0"));
    // False tells the page that the field may not be left yet. The bad code has already been
    // blanked, but the station shown stays.
    EXPECT_FALSE(leave_aakod(*w));
    EXPECT_EQ(text(w->ouall, "aakod"), QStringLiteral("   "));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A 0 nem megengedett állomáskód!!!")));
    EXPECT_EQ(station(), 1);

    // A station code of the network shows that station; one not there an empty station with
    // the typed partner, network and station codes and no document number.
    w->ouall.set(QStringLiteral("aakod"), QStringLiteral("2"));
    EXPECT_TRUE(leave_aakod(*w));
    EXPECT_EQ(station(), 2);
    // A code that isn't in the network counts as the start of a new station. The sheet is emptied,
    // and the typed code is put back together with the partner and network it was searched in.
    w->ouall.set(QStringLiteral("aakod"), QStringLiteral("9"));
    rec.clear();
    EXPECT_TRUE(leave_aakod(*w));
    EXPECT_EQ(station(), 0);
    EXPECT_EQ(text(w->ouall, "aekod"), QStringLiteral("   1"));
    EXPECT_EQ(text(w->ouall, "ahkod"), QStringLiteral("  1"));
    EXPECT_EQ(text(w->ouall, "aakod"), QStringLiteral("  9"));
    EXPECT_TRUE(text(w->ouall, "aeszam").trimmed().isEmpty());
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ebben a hálózatban még nincs ilyen állomás.")));

    // A document number with a blank station code does not search.
    show_station(1);
    // The order matters: the station code is blanked first, so the key is incomplete when the
    // document number is left.
    w->ouall.set(QStringLiteral("aakod"), QString());
    w->ouall.set(QStringLiteral("aeszam"), QStringLiteral("A2"));
    leave_aeszam(*w);
    EXPECT_EQ(station(), 1);
    // The partner code of another partner shows its first station.
    show_station(1);
    // The search by partner goes to the first station in key order, here station 5 on licence B1.
    w->ouall.set(QStringLiteral("aekod"), QStringLiteral("2"));
    leave_aekod(*w);
    EXPECT_EQ(station(), 5);
    // In a key change the station stays and the window waits for the save.
    show_station(1);
    // From here a typed code no longer searches. It is taken as the station's new key, and the
    // message warns that station 2 already uses it.
    w->nyomkov = false;
    w->ouall.set(QStringLiteral("aakod"), QStringLiteral("2"));
    rec.clear();
    EXPECT_TRUE(leave_aakod(*w));
    EXPECT_EQ(station(), 1);
    EXPECT_EQ(w->kodvaltas, QStringLiteral("VA_EHSZA"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A hálózatban már van ilyen állomás!")));
    // The typed "1" is normalised to the code as read. The key is unchanged then, and the pending
    // change is dropped without a save.
    w->ouall.set(QStringLiteral("aakod"), QStringLiteral("1"));
    EXPECT_TRUE(leave_aakod(*w));
    EXPECT_TRUE(w->kodvaltas.isEmpty());
}

TEST_F(urh_window, an_empty_station_document_number_is_generated_with_a_notice)
{
    ui::message_recorder rec;
    open();
    show_station(1);
    w->nyomkov = false;
    w->ouall.set(QStringLiteral("aeszam"), QString());
    leave_aeszam(*w);
    const QString number = text(w->ouall, "aeszam");
    // K, eight digits and "/2001" make 1 + 8 + 5 = 14 characters, which is the full width of a
    // document number.
    EXPECT_EQ(number.size(), 14);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^K[0-9]{8}/2001$")).match(number).hasMatch()) << number.toStdString();
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Figyelem"));
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Generáltam számodra egy okiratszámot\r\nmivel ez a mező nem lehet üres!"));
}

TEST_F(urh_window, the_converter_point_is_taken_only_inside_the_eov_ranges)
{
    open();
    show_station(1);
    // The first number is taken from 32000 to 400000 and the second from 400000 to 999000, limits
    // included: both numbers of "400000,400000" are just accepted. One step outside either range,
    // a missing comma or an empty answer refuses the point.
    const struct {
        const char* answer;
        bool taken;
    } cases[] = {{"31999,650000", false}, {"32000,999000", true}, {"400000,400000", true}, {"400001,650000", false},
                 {"200000,999001", false}, {"200000 650000", false}, {"", false}};
    for (const auto& c : cases) {
        // Known values are put in first, so a refused answer can be seen to leave both fields
        // alone and not just one of them.
        w->ouall.set(QStringLiteral("eovx"), 1.0);
        w->ouall.set(QStringLiteral("eovy"), 2.0);
        EXPECT_EQ(take_converted_eov(*w, QString::fromLatin1(c.answer)), c.taken) << c.answer;
        const QStringList parts = QString::fromLatin1(c.answer).split(u',');
        // parts is indexed only for an accepted answer; an answer without a comma splits into a
        // single part.
        EXPECT_EQ(w->ouall.value(QStringLiteral("eovx")).toDouble(), c.taken ? parts[0].toDouble() : 1.0) << c.answer;
        EXPECT_EQ(w->ouall.value(QStringLiteral("eovy")).toDouble(), c.taken ? parts[1].toDouble() : 2.0) << c.answer;
    }
}

TEST_F(urh_window, the_typed_transmit_loss_sets_the_erps_and_an_antenna_its_gain)
{
    open();
    show_station(1);
    // -99.9 stands for "no value" here and must be carried over unchanged, without the loss being
    // subtracted. The 5.0 put into the three fields shows that old results are overwritten.
    w->ouall.set(QStringLiteral("pado"), -99.9);
    for (int k = 1; k <= 3; ++k)
        w->ouall.set(QStringLiteral("foerp%1").arg(k), 5.0);
    leave_aagcsill(*w);
    for (int k = 1; k <= 3; ++k)
        EXPECT_DOUBLE_EQ(w->ouall.value(QStringLiteral("foerp%1").arg(k)).toDouble(), -99.9) << k;
    // With a real level the loss is subtracted: 10.0 - 3.0 gives 7.0.
    w->ouall.set(QStringLiteral("pado"), 10.0);
    w->ouall.set(QStringLiteral("aagcsill"), 3.0);
    leave_aagcsill(*w);
    EXPECT_DOUBLE_EQ(w->ouall.value(QStringLiteral("foerp1")).toDouble(), 7.0);

    // For this antenna the fixed values are filled in, ND and a gain of -2.1, although the call
    // passes zero. The next antenna's 6.5 is taken as given.
    take_antenna(*w, QStringLiteral("GP"), 0, 0);
    EXPECT_EQ(text(w->ouall, "anttip").trimmed(), QStringLiteral("GP"));
    EXPECT_EQ(text(w->ouall, "antikar").trimmed(), QStringLiteral("ND"));
    EXPECT_DOUBLE_EQ(w->ouall.value(QStringLiteral("antg")).toDouble(), -2.1);
    take_antenna(*w, QStringLiteral("YAGI"), 6.5, 1);
    EXPECT_DOUBLE_EQ(w->ouall.value(QStringLiteral("antg")).toDouble(), 6.5);
}

TEST_F(urh_window, a_frequency_jump_lands_on_the_next_row_or_the_last)
{
    open();
    // In frequency order the rows are 149.0, 150.1, 150.2, 151.0, 152.0 and 153.0. 150.15 falls
    // between two rows and goes up to 150.2, an exact value is met as it is, 999.0 is past the end
    // and takes the last row, and 0.0 takes the first.
    const struct {
        double mhz;
        double afr;
        qint64 station;
    } cases[] = {{150.15, 150.2, 1}, {151.0, 151.0, 2}, {999.0, 153.0, 7}, {0.0, 149.0, 5}};
    for (const auto& c : cases) {
        ASSERT_TRUE(jump_to_frequency(*w, c.mhz));
        EXPECT_DOUBLE_EQ(w->akt_frekvencia, c.afr) << c.mhz;
        EXPECT_EQ(station(), c.station) << c.mhz;
        // The remembered row is the one a frequency step goes on from.
        const table_image& fr = w->area("fr")->image();
        // akt_frekvencia_rec counts from 1 while the table image counts from 0, hence the minus
        // one.
        EXPECT_DOUBLE_EQ(fr.row(w->akt_frekvencia_rec - 1)[fr.field(QStringLiteral("afr"))].toDouble(), c.afr) << c.mhz;
    }
}

TEST_F(urh_window, repeater_codes_are_right_aligned_and_zero_refused)
{
    ui::message_recorder rec;
    open();
    // The width depends on the kind of code, 4 for fbekod and 3 for fbhkod and fbakod. An empty
    // code is accepted, while zero or letters are refused with the same message in each of these
    // fields.
    const struct {
        const char* field;
        int width;
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {{"fbekod1", 4, "12", "  12"}, {"fbhkod2", 3, "7", "  7"}, {"fbakod4", 3, "", ""},
                 {"fbekod3", 4, "0", nullptr}, {"fbhkod1", 3, "000", nullptr}, {"fbakod2", 3, "AB", nullptr},
                 {"fbekod4", 4, "AB", nullptr}};
    for (const auto& c : cases) {
        rec.clear();
        const QString field = QString::fromLatin1(c.field);
        w->ouall.set(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(leave_repeater_code(*w, field, c.width), c.stored != nullptr) << c.field << c.typed;
        // Compared without trailing blanks, because a blank field may come back either empty or
        // padded. The check further down pads both sides, so the leading blanks of the alignment
        // are compared too.
        EXPECT_EQ(rtrimmed(text(w->ouall, c.field)), rtrimmed(QString::fromLatin1(c.stored ? c.stored : ""))) << c.field << c.typed;
        if (c.stored) {
            EXPECT_EQ(text(w->ouall, c.field).leftJustified(c.width, u' '), QString::fromLatin1(c.stored).leftJustified(c.width, u' '))
                << c.field;
        } else {
            EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A 0 nem megengedett állomáskód!!!"))) << c.field << c.typed;
        }
    }
}

TEST(urh_tower_averages, only_directions_with_a_value_count)
{
    // In the first case 100 stands in six directions and 0 in the rest; the result is 100 and not
    // 50, so a zero height isn't counted. For the power -99.9 is the missing value, while 0 is a
    // real level that equals 1 watt, and 10 equals 10 watts. With no value at all the average is
    // empty, not zero.
    const struct {
        double heff_first6, heff_rest, erp_first, erp_rest;
        std::optional<double> heff, erp;
    } cases[] = {
        {100, 0, 10, -99.9, 100.0, 10.0},
        {0, 0, -99.9, -99.9, std::nullopt, std::nullopt},
        {30, 60, 0, 0, 45.0, 1.0},
    };
    for (const auto& c : cases) {
        urhtorony t;
        // The twelve directions are filled in two halves for the height, and as the first against
        // the other eleven for the power. In the last case (6 * 30 + 6 * 60) / 12 gives 45.
        for (int i = 1; i <= 12; ++i) {
            t.set(QStringLiteral("heff%1").arg(i), i <= 6 ? c.heff_first6 : c.heff_rest);
            t.set(QStringLiteral("erp%1").arg(i), i == 1 ? c.erp_first : c.erp_rest);
        }
        EXPECT_EQ(average_heff(t), c.heff) << c.heff_first6;
        EXPECT_EQ(average_erp_watts(t), c.erp) << c.erp_first;
    }
}

// Short form for one row of the filter dialog. The texts are read as Latin-1; the second value is
// for the range operator, and case is ignored unless asked for.
static filter_condition cond(const char* field, filter_op op, const char* value = "", const char* value2 = "", bool match_case = false)
{
    return {QString::fromLatin1(field), op, QString::fromLatin1(value), QString::fromLatin1(value2), match_case};
}

TEST_F(urh_window, the_filter_of_the_dialog_rows_is_evaluated_from_field_operator_and_value)
{
    ui::message_recorder rec;
    open();
    // Several rows must all hold: ids above 2 are 3 to 7, and of those only 4 and 6 are not on
    // network 1. The range operator includes both of its ends, so 3 to 5 gives three stations.
    const struct {
        QList<filter_condition> conditions;
        QList<qint64> stations;  // those that pass, in key order
    } cases[] = {
        {{cond("aekod", filter_op::egyenlo, "2")}, {5, 6}},
        {{cond("aeszam", filter_op::kezdodik, "a")}, {1, 2, 3, 4}},
        {{cond("aeszam", filter_op::kezdodik, "a", "", true)}, {}},
        {{cond("allomasid", filter_op::kozott, "3", "5")}, {3, 4, 5}},
        {{cond("allomasid", filter_op::nagyobb, "2"), cond("ahkod", filter_op::nem_egyenlo, "1")}, {4, 6}},
        // A value that would break a spliced expression is only a value here.
        {{cond("aeszam", filter_op::egyenlo, "A1' OR '1'='1")}, {}},
        {{cond("varos", filter_op::ures)}, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        // The result says whether any row passes. The filter stays in force even when none does,
        // which is why the area and its description are checked in each case.
        const bool any = apply_filter(*w, QStringLiteral("unyall"), c.conditions);
        EXPECT_EQ(any, !c.stations.isEmpty()) << describe(c.conditions).toStdString();
        EXPECT_EQ(w->szuroalias, QStringLiteral("unyall"));
        EXPECT_EQ(w->szurofeltetel, describe(c.conditions));
        QList<qint64> passed;
        work_area* all = w->area("all");
        for (all->go_top(); !all->eof(); all->skip())
            passed.append(qint64(all->value(QStringLiteral("allomasid")).toDouble()));
        EXPECT_EQ(passed, c.stations) << describe(c.conditions).toStdString();
        // Removed after each case, or the next condition would be judged with the old filter still
        // recorded in the window.
        w->filter_off();
    }
    // A step past the filtered stations stays on the last of them.
    ASSERT_TRUE(apply_filter(*w, QStringLiteral("unyall"), {cond("aekod", filter_op::egyenlo, "2")}));
    // Applying the filter also moves the window to the first row that passes; before the call it
    // stood on another station.
    EXPECT_EQ(station(), 5);
    EXPECT_EQ(w->szurofeltetel, QStringLiteral("aekod Egyenlő '2'"));
    // The first step goes from station 5 to 6. The second finds no further row that passes and
    // stays there, without switching the filter off.
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    EXPECT_EQ(station(), 6);
    w->filter_off();
    // The partner page's filter in force, a station step out of its partners switches it off.
    ASSERT_TRUE(apply_filter(*w, QStringLiteral("unypar"), {cond("pekod", filter_op::egyenlo, "1")}));
    // Station 4 is partner 1's last one, so the next step leaves the filtered partners. Here the
    // filter sits on another table than the one being stepped, and that is the case in which it is
    // given up.
    show_station(4);
    w->leptetes(QStringLiteral("ALL_EHSZA"), 1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Ön kilépet a szűrési feltételben megadott rekordok közül")));
    EXPECT_TRUE(w->szurofeltetel.isEmpty());
    EXPECT_FALSE(w->area("par")->has_filter());
}

TEST_F(urh_window, a_new_sheet_asks_before_dropping_edits_and_has_no_tower)
{
    ui::message_recorder rec;
    open();
    show_station(1);
    ASSERT_TRUE(w->cb_toronycsatolas);
    w->ouall.set(QStringLiteral("varos"), QStringLiteral("Pécs"));
    // The refusal must leave both the station and the typed town in place, so nothing may be
    // cleared before the answer is known.
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(w->new_sheet());
    EXPECT_EQ(station(), 1);
    EXPECT_EQ(rtrimmed(text(w->ouall, "varos")), QStringLiteral("Pécs"));
    rec.answer_next(ui::id_yes);
    EXPECT_TRUE(w->new_sheet());
    EXPECT_EQ(station(), 0);
    EXPECT_FALSE(w->cb_toronycsatolas);
    // A fresh sheet counts as unedited; otherwise the next step would ask about changes nobody
    // made.
    EXPECT_FALSE(w->modified());
    EXPECT_TRUE(text(w->oupar, "pekod").trimmed().isEmpty());
    EXPECT_EQ(w->ouallfr.fr_darab, 0);
    // The tables stay where they were.
    EXPECT_EQ(qint64(w->area("all")->value(QStringLiteral("allomasid")).toDouble()), 1);
}

// A removal over the partner's licences with a table of it that cannot be written.
TEST_F(urh_deletion, a_table_that_cannot_be_written_is_told_truly)
{
    // Holds the directory of the current round, since reset is called from outside this scope and
    // the registry has to outlive that call.
    std::unique_ptr<temp_dir> start;
    change_under_fault c;
    // Passed as a function because urhdir changes with each reset; a copied path would point at an
    // earlier registry.
    c.dir = [&] { return urhdir; };
    c.reset = [&] {
        // The window is closed and the workspace emptied before the old directory is replaced, for
        // the assignment below removes it with its tables. In the first round there is no window
        // yet.
        if (w)
            w->close();
        w.reset();
        workspace::instance().close_all();
        start = std::make_unique<temp_dir>();
        make_registry_in(*start);
        open();
    };
    c.run = [&] { torles(*w, [] { return scope_partner; }); };
    c.reopen = opening_of(urhdir, ctx.radioenv, urh_dbf_open, urh_dbf_close);
    c.nothing_written = QStringLiteral("A törlés nem sikerült, az adatbázisból semmi nem törlődött.");
    expect_faults_told_truly(c);
    // Done here and not left to TearDown, because the directory in start is removed as soon as
    // this test's body ends.
    w.reset();
    workspace::instance().close_all();
}

// A removal or a save left half done: the window opens its tables again at once, which puts
// every file back when it can be written (here it is freed while the failure is shown), and
// shows the stored records, a sheet typed over as typed; a file still held leaves the window
// without tables, saying so, and the next opening puts the files back.
TEST_F(urh_deletion, a_change_left_half_done_is_put_back_or_the_window_loses_its_tables)
{
    const auto remove = [this] { torles(*w, [] { return scope_partner; }); };
    // The fields are filled so that the save isn't turned back by the checks for missing entries,
    // and the new partner name makes it a real change to look for afterwards.
    const auto save = [this] {
        // The mandatory fields as the pages would have them, and a new partner name.
        for (const char* f : {"tel_ir", "tel_hely"})
            w->oupar.set(QString::fromLatin1(f), QStringLiteral("X"));
        for (const char* f : {"etipus", "fiz_ekod", "antpol", "felhaszkat", "szolgjel", "adasmod", "uzemelteto"})
            w->ouhal.set(QString::fromLatin1(f), QStringLiteral("1"));
        for (const char* f : {"alloszt", "berjellege", "varos", "bertip"})
            w->ouall.set(QString::fromLatin1(f), QStringLiteral("1"));
        w->ouall.set(QStringLiteral("dbszam"), 1.0);
        w->oupar.set(QStringLiteral("nev1"), QStringLiteral("Új név"));
        // The callback answers a question about a changed key with 1, so no dialog is needed.
        rogzites(*w, [](key_change_kind, const QString&, const QString&, key_change_vars& v) { v.vreturn = 1; }, urh_front::station);
    };
    // One round of the test: the change to make, the word its failure message begins with, whether
    // the file becomes writable while that message is shown, and whether typed data is on the
    // sheet.
    struct fault_case {
        const char* what;
        std::function<void()> change;
        const char* failed;
        bool freed_meanwhile;
        bool typed;  // the change begins with a sheet typed over
    };
    const fault_case cases[] = {
        {"a removal, the file freed while the failure is shown", remove, "A törlés", true, false},
        {"a removal, the file still held", remove, "A törlés", false, false},
        {"a save, the file freed while the failure is shown", save, "A mentés", true, true},
    };
    // Keeps the directories of all rounds until the test ends, so none is removed while its tables
    // may still be open.
    std::vector<std::unique_ptr<temp_dir>> starts;
    for (const fault_case& f : cases) {
        SCOPED_TRACE(f.what);
        QString last;  // the table the change writes last
        // Starts over with a new registry and window. It is called twice for each case, once for
        // the trial run and once for the run with the fault.
        const auto fresh = [&] {
            w.reset();
            workspace::instance().close_all();
            starts.push_back(std::make_unique<temp_dir>());
            make_registry_in(*starts.back());
            open();
        };
        {
            ui::message_recorder rec;
            // Records the tables written while it is in scope. The trial run finds out which one
            // the change writes last, so the test needn't know that order.
            written_tables written;
            fresh();
            f.change();
            // At least two tables are needed: with the fault on the last one, an earlier one has
            // already been changed and there is something to put back.
            ASSERT_GE(written.paths().size(), 2);
            last = QFileInfo(written.paths().last()).fileName();
        }
        fresh();
        const QStringList before = all_rows();
        ui::message_recorder rec;
        // The fault also hits the roll back, so the change can neither be finished nor undone at
        // once. That is what leaves the journal behind.
        dbf_fault fault(QDir(urhdir).filePath(last), dbf_fault::at_roll_back);
        // Where such a fault can't be produced the test is skipped, since it would otherwise
        // report on a case that never happened.
        if (!fault.unavailable().isEmpty())
            GTEST_SKIP() << fault.unavailable().toStdString();
        // Releasing the file from inside the message puts the moment between the failure and the
        // window's new opening of its tables, which then succeeds.
        if (f.freed_meanwhile)
            rec.while_shown([&](const ui::message_request& m) {
                if (m.text.contains(QStringLiteral("félbemaradt")))
                    fault.release();
            });
        f.change();
        // Makes sure the change really ran into the fault; without this a change that simply
        // succeeded could be mistaken for a good recovery.
        EXPECT_TRUE(fault.met());
        // For the case with the file still held this is the first release. The window has already
        // given up its tables by now, and the opening further down can write again.
        fault.release();
        EXPECT_TRUE(rec.saw(QString::fromUtf8(f.failed) + QStringLiteral(" nem sikerült, és a változás félbemaradt.")));
        // The flag is cleared in both outcomes, once the window has either its tables back or
        // none.
        EXPECT_FALSE(w->change_left_half_done);
        if (f.freed_meanwhile) {
            // The journal has been used up by the new opening, and the rows equal those read
            // before the change, markers and deleted flags included.
            EXPECT_TRUE(rec.saw(reopened_after_half_done_text()));
            EXPECT_FALSE(w->kileptetes);
            EXPECT_FALSE(dbf::has_journal(urhdir));
            EXPECT_EQ(all_rows(), before);
            // The station the change began on, from the files; a typed sheet over it as typed.
            ASSERT_NE(w->area("all"), nullptr);
            EXPECT_EQ(station(), 1);
            EXPECT_EQ(text(w->ouhal, "eeszam").trimmed(), QStringLiteral("A1"));
            // The backup sheet has the stored name even after the save, so the new name counts as
            // an edit still to be saved and modified() is true for the typed case.
            EXPECT_EQ(text(w->bak_oupar, "nev1").trimmed(), QStringLiteral("Egy"));
            EXPECT_EQ(w->modified(), f.typed);
            EXPECT_EQ(text(w->oupar, "nev1").trimmed(), f.typed ? QStringLiteral("Új név") : QStringLiteral("Egy"));
        } else {
            // Without its tables the window must show no rows, as they could be half changed. The
            // journal stays, for it is the one thing from which the files can be put back.
            EXPECT_TRUE(rec.saw(tables_lost_after_half_done_text()));
            EXPECT_TRUE(w->kileptetes);
            EXPECT_EQ(w->area("all"), nullptr) << "the window shows no rows";
            EXPECT_TRUE(dbf::has_journal(urhdir));
            // Opening and closing the tables once, now that the file is free, plays the journal
            // back and removes it.
            opening_of(urhdir, ctx.radioenv, urh_dbf_open, urh_dbf_close)();
            EXPECT_FALSE(dbf::has_journal(urhdir));
            EXPECT_EQ(all_rows(), before);
        }
    }
}
