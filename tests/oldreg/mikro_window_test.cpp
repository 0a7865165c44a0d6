// The microwave registry window's logic over a small registry: the seven orders and the
// stepping, the search, the code boxes of the pages with their online search and key edit,
// the pick captions while a key change is pending, the new sheet and the quick-modify grid.

#include "oldreg/free_tables.h"
#include "oldreg/microwave/mikro_allomas.h"
#include "oldreg/microwave/mikro_gyors.h"
#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/microwave/mikro_pages.h"
#include "oldreg/work_areas.h"

#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// Partners 5, 12 and 20; networks 5/1, 5/2, 12/1, 12/2, 20/1; twelve stations, in key order
// 5/1/1 5/1/2 5/1/3 5/2/1 5/2/2 12/1/1 12/1/2 12/2/1 12/2/2 20/1/1 20/1/2 20/1/3. The receive
// frequencies put them in another order, with ties broken by transmit frequency and key.
mikro_rows registry_rows()
{
    // Builds a fresh set on each call, so every test starts from the same tables. The station
    // arguments are partner, network, station, transmit frequency (afr) and receive frequency
    // (vfr).
    mikro_rows rows;
    rows.par = {mikro_partner(5, "Öt Kft."), mikro_partner(12, "Tizenkettő Zrt."), mikro_partner(20, "Húsz Bt.")};
    rows.hal = {mikro_network(5, 1, "M5-1"), mikro_network(5, 2, "M5-2"), mikro_network(12, 1, "M12-1"),
                mikro_network(12, 2, "M12-2"), mikro_network(20, 1, "M20-1")};
    // Three stations share the receive frequency 3410: 5/1/2 and 12/1/1 both transmit on 3510,
    // 5/2/1 on 3530. These put both tie-breaks to work, so changing any of the three numbers
    // changes the walk expected in the receive frequency test.
    rows.all = {mikro_station(5, 1, 1, 3550, 3450),  mikro_station(5, 1, 2, 3510, 3410),  mikro_station(5, 1, 3, 3520, 3470),
                mikro_station(5, 2, 1, 3530, 3410),  mikro_station(5, 2, 2, 3540, 3480),  mikro_station(12, 1, 1, 3510, 3410),
                mikro_station(12, 1, 2, 3560, 3495), mikro_station(12, 2, 1, 3570, 3420), mikro_station(12, 2, 2, 3580, 3430),
                mikro_station(20, 1, 1, 3590, 3440), mikro_station(20, 1, 2, 3595, 3460), mikro_station(20, 1, 3, 3599, 3400)};
    // The stored order of these types matters: a pick answers with a record number counted from 1,
    // so 2 means BER-B.
    rows.ber = {{{"bertipus", "BER-A"}, {"gyarto", "Gyártó A"}}, {{"bertipus", "BER-B"}, {"gyarto", "Gyártó B"}}};
    rows.ant = {{{"anttipus", "ANT-A"}, {"ant_gyarto", "Antennagyár"}}};
    // Two bandwidths of the first station's pair: the first in the order's key is shown.
    rows.csatnev = {{{"csatnev", "K-28"}, {"afr", 3550.0}, {"vfr", 3450.0}, {"savszel", "28"}},
                    {{"csatnev", "K-14"}, {"afr", 3550.0}, {"vfr", 3450.0}, {"savszel", "14"}},
                    {{"csatnev", "MAS"}, {"afr", 3550.0}, {"vfr", 3450.00001}, {"savszel", "7"}},
                    {{"csatnev", "B-1"}, {"afr", 3520.0}, {"vfr", 3470.0}, {"savszel", "7"}}};
    return rows;
}

// Gives each test its own directory with the registry files and one window over them. The work
// areas live in a process-wide workspace, not in the window, so they have to be closed between
// tests as well.
class mikro_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        ctx.radioenv.set_default();
        // The start directory is set before the path of the microwave directory is asked for, and
        // the tables are written before a window opens them.
        ctx.radioenv.start_dir = dir.path();
        // These rights are enough for the quick grid to write; its test uses a second user with
        // jog 1 to show the refusal.
        ctx.cur_user.jog = 63;
        mikrodir = ctx.radioenv.dir_path(ctx.radioenv.mikrodir);
        make_mikro_set(ctx.radioenv, mikrodir, registry_rows());
    }
    void TearDown() override
    {
        // The window goes first because it works on areas that close_all takes away. The temporary
        // directory is a member and is removed after this, when the tables are already closed.
        w.reset();
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }
    mikro_karbantarto& open()
    {
        // The new window is built before the assignment destroys an old one. A test that opens
        // twice therefore resets w and closes the areas itself first.
        w = std::make_unique<mikro_karbantarto>(ctx.radioenv, ctx.cur_user);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function returning a reference.
        EXPECT_TRUE(w->database_open());
        w->database_read();
        return *w;
    }
    // The shown station's key as "partner/network/station".
    QString shown() const
    {
        // Reads the edited record and not the table, so a code typed into a station box shows up
        // here too. The trim drops the padding of the right-aligned codes.
        const auto n = [this](const char* f) { return w->omall.value(QString::fromLatin1(f)).toString().trimmed(); };
        return n("ekod") + u'/' + n("hkod") + u'/' + n("akod");
    }
    // Goes to the station at `index` of station-key order and reads it.
    void show_station(int index)
    {
        // The relation comes first because skip counts in the area's current order. Index 0 is
        // 5/1/1, 4 is 5/2/2 and 11 is 20/1/3. Moving the area leaves the window's records as they
        // were until database_read fills them.
        w->database_relation(QStringLiteral("ALL_EHA"));
        work_area* all = w->area("all");
        all->go_top();
        all->skip(index);
        w->database_read();
    }
    // Returns the field untrimmed, so that a test can check the padding: partner and station codes
    // are four wide, network codes three.
    QString text(const old_record& r, const char* f) const { return r.value(QString::fromLatin1(f)).toString(); }

    // Members are destroyed in reverse order, so the directory outlives the context and the window
    // that use it.
    temp_dir dir;
    shell::app_context ctx;
    QString mikrodir;
    std::unique_ptr<mikro_karbantarto> w;
};

// Follows the channel name through the first three stations. It is looked up again from the
// frequency pair at every step, so a name must not linger from the station before.
TEST_F(mikro_window, opens_on_the_first_station_with_its_partner_network_and_channel_name)
{
    open();
    EXPECT_EQ(shown(), "5/1/1");
    EXPECT_EQ(text(w->ompar, "nev").trimmed(), "Öt Kft.");
    EXPECT_EQ(text(w->omhal, "eszam").trimmed(), "M5-1");
    EXPECT_EQ(w->akt_relation, "ALL_EHA");
    EXPECT_TRUE(w->kodvaltas.isEmpty());
    EXPECT_FALSE(w->modified());
    // K-28 is stored first for 3550/3450, but its bandwidth "28" sorts after "14", so K-14 wins.
    EXPECT_EQ(w->csatnev, "K-14");
    EXPECT_TRUE(w->leptetes(QStringLiteral("ALL_EHA"), 1));
    EXPECT_EQ(w->csatnev, "") << "a pair without a channel entry";
    EXPECT_TRUE(w->leptetes(QStringLiteral("ALL_EHA"), 1));
    EXPECT_EQ(w->csatnev, "B-1");
    EXPECT_TRUE(w->uj_adatlap());
    EXPECT_EQ(w->csatnev, "") << "the new sheet has none";
}

// A step past either end still returns true and stops on the last row it can reach, without a
// message.
TEST_F(mikro_window, steps_clamp_at_both_ends_and_group_steps_reach_the_neighbouring_partner)
{
    // The recorder stands before the window opens, so the final check covers messages from opening
    // as well as from stepping.
    ui::message_recorder rec;
    open();
    struct step_case {
        int start;
        const char* code;
        int count;
        const char* reached;
    };
    // Start is the zero-based place in key order. A group step back lands on the last station of
    // the group before: from 12/1/2 one partner back is 5/2/2. A step forward lands on the first
    // station of the next: 20/1/1. With no earlier group it goes to the top, so 5/1/2 ends on
    // 5/1/1.
    const step_case cases[] = {
        {2, "ALL_EHA", -10, "5/1/1"},  {9, "ALL_EHA", 10, "20/1/3"},  {0, "ALL_EHA", -1, "5/1/1"},
        {11, "ALL_EHA", 1, "20/1/3"},  {6, "ALL_EKOD", -1, "5/2/2"},  {6, "ALL_EKOD", 1, "20/1/1"},
        {5, "ALL_EKOD", 1, "20/1/1"},  {3, "ALL_EH", -1, "5/1/3"},    {3, "ALL_EH", 1, "12/1/1"},
        {11, "ALL_EKOD", 1, "20/1/3"}, {1, "ALL_EKOD", -1, "5/1/1"},
    };
    for (const step_case& c : cases) {
        show_station(c.start);
        EXPECT_TRUE(w->leptetes(QString::fromLatin1(c.code), c.count));
        EXPECT_EQ(shown(), QString::fromLatin1(c.reached)) << c.start << ' ' << c.code << ' ' << c.count;
        EXPECT_EQ(text(w->ompar, "ekod"), text(w->omall, "ekod")) << "the partner follows the station";
    }
    // The networks by partner: from 12/1 back to the last network of partner 5, on to 20/1.
    w->database_relation(QStringLiteral("HAL_EH"));
    // Two rows below the top of the network order is 12/1, after 5/1 and 5/2.
    work_area* hal = w->area("hal");
    hal->go_top();
    hal->skip(2);
    w->database_read();
    EXPECT_TRUE(w->leptetes(QStringLiteral("HAL_EKOD"), -1));
    EXPECT_EQ(text(w->omhal, "ekod").trimmed() + u'/' + text(w->omhal, "hkod").trimmed(), "5/2");
    EXPECT_EQ(shown(), "5/2/1") << "the network's first station";
    // Two steps are needed: from 5/2 the first reaches a network of partner 12, the second 20/1.
    EXPECT_TRUE(w->leptetes(QStringLiteral("HAL_EKOD"), 1));
    EXPECT_TRUE(w->leptetes(QStringLiteral("HAL_EKOD"), 1));
    EXPECT_EQ(text(w->omhal, "ekod").trimmed() + u'/' + text(w->omhal, "hkod").trimmed(), "20/1");
    EXPECT_TRUE(rec.messages().isEmpty()) << "no message at the ends";
}

TEST_F(mikro_window, the_receive_frequency_order_walks_receive_then_transmit_then_key)
{
    open();
    // The orders are chosen by their number in the window's list; number 7 must map to the receive
    // frequency order.
    ASSERT_TRUE(w->set_order(mikro_karbantarto::cbo_puidx_to_relation(7)));
    EXPECT_EQ(w->akt_relation, "ALL_VA_EHA");
    // The top has to be taken after the order is set, since it is the top of that order: 20/1/3
    // with 3400, not 5/1/1.
    w->area("all")->go_top();
    w->database_read();
    QStringList walk{shown()};
    // Twelve steps over twelve stations are one more than needed, so the walk holds thirteen keys
    // and the last repeats 12/1/2, which shows the clamp in this order too.
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(w->leptetes(w->akt_relation, 1));
        walk.append(shown());
    }
    // The tie at 3410 gives 5/1/2, 12/1/1, 5/2/1: the transmit frequency puts 5/2/1 last although
    // its key is lower than 12/1/1, and the key decides between the other two.
    EXPECT_EQ(walk.join(u' '), "20/1/3 5/1/2 12/1/1 5/2/1 12/2/1 12/2/2 20/1/1 5/1/1 20/1/2 5/1/3 5/2/2 12/1/2 12/1/2");
}

// The window asks its valasztolista function for the choice. It gets a list code and returns a
// record number, or -1 when nothing was chosen, so the tests can answer without opening a list.
TEST_F(mikro_window, a_search_without_a_choice_changes_nothing_and_a_choice_shows_the_row)
{
    ui::message_recorder rec;
    open();
    show_station(4);
    QStringList asked;
    w->valasztolista = [&asked](const QString& code) {
        asked.append(code);
        return -1;
    };
    EXPECT_FALSE(w->kereses(mikro_karbantarto::cbo_puidx_to_relation(5)));
    EXPECT_EQ(asked, QStringList{"MIKRO_ALL_EHA"});
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem történt választás!")));
    EXPECT_EQ(shown(), "5/2/2");
    EXPECT_FALSE(w->modified());
    // The shown fields alone would not reveal a moved area. One step from 5/2/2 reaching 12/1/1
    // proves that the position was kept too.
    EXPECT_TRUE(w->leptetes(QStringLiteral("ALL_EHA"), 1));
    EXPECT_EQ(shown(), "12/1/1") << "the window's row stayed where it was";

    // A chosen row: the eleventh record of the station table is 20/1/2.
    w->valasztolista = [](const QString&) { return 11; };
    // The number is a physical record, not a place in the searched order: the eleventh station by
    // receive frequency would be 5/2/2.
    EXPECT_TRUE(w->kereses(QStringLiteral("ALL_VA_EHA")));
    EXPECT_EQ(shown(), "20/1/2");
    EXPECT_EQ(text(w->omhal, "eszam").trimmed(), "M20-1");
}

// The typed text is read as a number from its leading digits and stored padded on the left. Text
// without digits counts as zero, and zero leaves the field blank.
TEST_F(mikro_window, code_boxes_normalise_right_aligned_and_refuse_zero)
{
    open();
    // With nyomkov off, leaving a code box edits the key of the shown sheet; with it on, as the
    // window opens, it searches for the code.
    w->nyomkov = false;
    struct code_case {
        mikro_code_box box;
        const char* typed;
        const char* stored;
        const char* status;  // "" none of the zero texts
    };
    // "4x" keeps its 4 and becomes "  4" in the three-wide network field, while "abc" gives 0 and
    // is refused with the same text as "0" and "000".
    const code_case cases[] = {
        {mikro_code_box::partner_ekod, "7", "   7", ""},
        {mikro_code_box::partner_ekod, "0", "    ", "A 0 nem megengedett partnerkód!!!"},
        {mikro_code_box::partner_ekod, "000", "    ", "A 0 nem megengedett partnerkód!!!"},
        {mikro_code_box::partner_ekod, "abc", "    ", "A 0 nem megengedett partnerkód!!!"},
        {mikro_code_box::halozat_hkod, "0", "   ", "A 0 nem megengedett hálózatkód!!!"},
        {mikro_code_box::halozat_hkod, "4x", "  4", ""},
        {mikro_code_box::allomas_akod, "0", "    ", "A 0 nem megengedett állomáskód!!!"},
        {mikro_code_box::allomas_akod, " 12", "  12", ""},
    };
    for (const code_case& c : cases) {
        ui::message_recorder rec;
        // A pending key change of one level refuses the boxes of the others, so the marker of the
        // case before has to be cleared.
        w->kodvaltas.clear();
        code_left(*w, c.box, QString::fromLatin1(c.typed));
        // The records have different types; the casts to the common base give the conditional one
        // type and let the result bind without a copy.
        const old_record& r = c.box == mikro_code_box::partner_ekod ? static_cast<const old_record&>(w->ompar)
                              : c.box == mikro_code_box::halozat_hkod ? static_cast<const old_record&>(w->omhal)
                                                                      : w->omall;
        const char* field = c.box == mikro_code_box::halozat_hkod ? "hkod" : c.box == mikro_code_box::allomas_akod ? "akod" : "ekod";
        EXPECT_EQ(text(r, field), QString::fromLatin1(c.stored)) << c.typed;
        // Only the zero texts are counted, because a valid code may put other texts in the status
        // line, such as whether the key exists.
        const bool zero = rec.statuses().filter(QStringLiteral("A 0 nem megengedett")).size() > 0;
        EXPECT_EQ(zero, *c.status != 0) << c.typed;
        if (*c.status) {
            EXPECT_TRUE(rec.statuses().contains(QString::fromUtf8(c.status))) << c.typed;
        }
    }
}

// A search that finds its code replaces the whole sheet from that level down. One that finds
// nothing empties the sheet but keeps the code just typed, ready for a new record.
TEST_F(mikro_window, online_search_loads_another_partner_or_an_empty_sheet_keeping_the_code)
{
    open();
    {
        ui::message_recorder rec;
        // The code equals the one loaded, so leaving the box has to be without effect; otherwise
        // simply tabbing through the page would reload the sheet.
        code_left(*w, mikro_code_box::partner_ekod, QStringLiteral("5"));
        EXPECT_EQ(shown(), "5/1/1");
        EXPECT_TRUE(rec.statuses().isEmpty()) << "the loaded code searches nothing";
        EXPECT_FALSE(w->modified());
    }
    show_station(4);
    {
        ui::message_recorder rec;
        code_left(*w, mikro_code_box::partner_ekod, QStringLiteral("12"));
        EXPECT_EQ(text(w->ompar, "nev").trimmed(), "Tizenkettő Zrt.");
        EXPECT_EQ(text(w->omhal, "eszam").trimmed(), "M12-1") << "its first network";
        EXPECT_EQ(shown(), "12/1/1") << "and its first station";
        EXPECT_FALSE(w->modified());
    }
    {
        ui::message_recorder rec;
        code_left(*w, mikro_code_box::partner_ekod, QStringLiteral("99"));
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ilyen engedélyeskód még nem létezik.")));
        EXPECT_EQ(text(w->ompar, "ekod"), "  99");
        EXPECT_TRUE(text(w->ompar, "nev").trimmed().isEmpty());
        // The window compares its records with the bak_ copies as they were read. A blank key in
        // the copy is what marks the record as new.
        EXPECT_TRUE(text(w->bak_ompar, "ekod").trimmed().isEmpty()) << "empty copies: the save adds a partner";
        EXPECT_TRUE(text(w->omall, "akod").trimmed().isEmpty());
    }
    // The network page: a partner with networks shows its first network, not one of the
    // partner shown before.
    show_station(0);
    // The fields are joined with their padding: "  20" in four places and "  1" in three.
    code_left(*w, mikro_code_box::halozat_ekod, QStringLiteral("20"));
    EXPECT_EQ(text(w->omhal, "ekod") + text(w->omhal, "hkod"), "  20  1");
    EXPECT_EQ(shown(), "20/1/1");
    // The station page's network box: the network's first station.
    code_left(*w, mikro_code_box::allomas_hkod, QStringLiteral("1"));
    EXPECT_EQ(shown(), "20/1/1");
    show_station(0);
    // The box gives just the network; the partner comes from the station shown, so 2 typed on
    // 5/1/1 leads to 5/2/1.
    code_left(*w, mikro_code_box::allomas_hkod, QStringLiteral("2"));
    EXPECT_EQ(shown(), "5/2/1");
}

// A new station, and a new network, typed on their pages: each code searches, and the codes
// carried from one search to the next are no edit to ask about. A field typed is one: the
// next search asks, and "Nem" keeps the sheet with its codes.
TEST_F(mikro_window, a_new_keys_codes_typed_one_after_the_other_search_without_a_question)
{
    open();
    {
        // The recorder answers "Nem", so an unwanted question would both be recorded and stop the
        // search, leaving the wrong codes behind.
        ui::message_recorder rec(ui::id_no);
        code_left(*w, mikro_code_box::allomas_ekod, QStringLiteral("30"));
        code_left(*w, mikro_code_box::allomas_hkod, QStringLiteral("4"));
        code_left(*w, mikro_code_box::allomas_akod, QStringLiteral("7"));
        EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
        EXPECT_EQ(text(w->omall, "ekod") + text(w->omall, "hkod") + text(w->omall, "akod"), "  30  4   7");
        EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ebben a hálózatban még ilyen nincs állomás.")));
    }
    // The second half needs a window without the codes typed above. The areas must be closed too,
    // since they outlast the window.
    w.reset();
    workspace::instance().close_all();
    open();
    ui::message_recorder rec(ui::id_no);
    code_left(*w, mikro_code_box::halozat_ekod, QStringLiteral("30"));
    code_left(*w, mikro_code_box::halozat_hkod, QStringLiteral("4"));
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
    EXPECT_EQ(text(w->omhal, "ekod") + text(w->omhal, "hkod"), "  30  4");
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Erre a hálózatra még nincs engedély.")));
    // Any field besides the codes makes the sheet an edited one. The question comes at the next
    // search, and after "Nem" the box goes back from 5 to the carried 4.
    w->omhal.set(QStringLiteral("eszam"), QStringLiteral("E99/01"));
    code_left(*w, mikro_code_box::halozat_hkod, QStringLiteral("5"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].code, ui::msg_question_no);
    EXPECT_EQ(text(w->omhal, "ekod") + text(w->omhal, "hkod"), "  30  4");
    EXPECT_EQ(text(w->omhal, "eszam").trimmed(), "E99/01");
}

// With nyomkov off, kodvaltas names the level whose key is being changed: VA_EHA for a station,
// VP_EKOD for a partner. It is empty when the typed key equals the copy.
TEST_F(mikro_window, key_edit_marks_the_level_and_tells_whether_the_key_exists)
{
    open();
    w->nyomkov = false;
    ui::message_recorder rec;
    // 5/1/2 exists, so the text warns of it, yet the code stays in the box and the change stays
    // pending.
    code_left(*w, mikro_code_box::allomas_akod, QStringLiteral("2"));
    EXPECT_EQ(w->kodvaltas, "VA_EHA");
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("A hálózatban már van ilyen állomás!")));
    EXPECT_EQ(text(w->bak_omall, "akod"), "   1") << "nothing read: the copy keeps the old key";
    EXPECT_EQ(text(w->omall, "akod"), "   2");
    rec.clear();
    code_left(*w, mikro_code_box::allomas_akod, QStringLiteral("9"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Ebben a hálózatban még nincs ilyen állomás!")));
    // The copy still holds "   1", so typing 1 makes record and copy equal again and clears the
    // marker. The partner edit below depends on that, as one level can be pending at a time.
    code_left(*w, mikro_code_box::allomas_akod, QStringLiteral("1"));
    EXPECT_TRUE(w->kodvaltas.isEmpty()) << "typed back";

    // The partner page always looks its code up.
    rec.clear();
    code_left(*w, mikro_code_box::partner_ekod, QStringLiteral("12"));
    EXPECT_EQ(w->kodvaltas, "VP_EKOD");
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("  12 kódú partner: Tizenkettő Zrt.")));
    EXPECT_EQ(shown(), "5/1/1") << "a key edit reads no records";

    // A pick caption refuses to open while the change is pending.
    rec.clear();
    bool asked = false;
    w->valasztolista = [&asked](const QString&) {
        asked = true;
        return 1;
    };
    // Both picks must stop before the choice function is called; it would answer with record 1 and
    // replace fields in the middle of the key change.
    EXPECT_FALSE(w->pick(QStringLiteral("MIKRO_HAL_ESZAM")));
    EXPECT_FALSE(w->type_pick(QStringLiteral("MIKRO_BERTIPUS")));
    EXPECT_FALSE(asked);
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[0].title, "Sajnálom!");
    EXPECT_TRUE(rec.saw(QStringLiteral("a listázást nem aktiválhatom!")));

    // A change of another level's key is refused while this one is pending.
    rec.clear();
    // The refused box gets back the value it had, and the marker stays with the partner. Exactly
    // one status text tells of the refusal.
    code_left(*w, mikro_code_box::allomas_akod, QStringLiteral("3"));
    EXPECT_EQ(w->kodvaltas, "VP_EKOD");
    EXPECT_EQ(text(w->omall, "akod"), "   1") << "the box restored";
    EXPECT_EQ(rec.statuses().size(), 1);
    // Its own level's box is taken, and typing it back ends the change.
    code_left(*w, mikro_code_box::partner_ekod, QStringLiteral("5"));
    EXPECT_TRUE(w->kodvaltas.isEmpty());
    code_left(*w, mikro_code_box::allomas_akod, QStringLiteral("3"));
    EXPECT_EQ(w->kodvaltas, "VA_EHA");
}

TEST_F(mikro_window, navigation_asks_before_dropping_the_sheet_and_new_clears_copies_and_marker)
{
    open();
    w->nyomkov = false;
    {
        ui::message_recorder quiet;
        // This edit has its own recorder, so its messages do not count among the questions below.
        code_left(*w, mikro_code_box::allomas_akod, QStringLiteral("7"));
    }
    ASSERT_EQ(w->kodvaltas, "VA_EHA");
    {
        ui::message_recorder rec(ui::id_no);
        EXPECT_FALSE(w->leptetes(QStringLiteral("ALL_EHA"), 1));
        EXPECT_FALSE(w->set_order(QStringLiteral("PAR_EKOD")));
        EXPECT_FALSE(w->uj_adatlap());
        // A valid choice is offered here, so the false result must come from the "Nem" and not
        // from a missing choice.
        w->valasztolista = [](const QString&) { return 3; };
        EXPECT_FALSE(w->kereses(QStringLiteral("ALL_EHA")));
        // One question for each of the four calls, which shows that a refused call leaves the
        // sheet still unsaved for the next one.
        EXPECT_EQ(rec.messages().size(), 4);
        EXPECT_EQ(w->kodvaltas, "VA_EHA");
        EXPECT_EQ(text(w->omall, "akod"), "   7");
    }
    w->nyomkov = true;
    {
        // An online jump keeps the sheet when the user says no.
        ui::message_recorder rec(ui::id_no);
        // An ordinary field is edited as well, so the check after the refused jump covers the
        // typed data and not just the codes. The partner box itself returns from 12 to "   5".
        w->omall.set(QStringLiteral("allomas"), QStringLiteral("Szerkesztett"));
        code_left(*w, mikro_code_box::partner_ekod, QStringLiteral("12"));
        EXPECT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(text(w->omall, "allomas"), "Szerkesztett");
        EXPECT_EQ(text(w->ompar, "ekod"), "   5");
    }
    {
        ui::message_recorder rec(ui::id_yes);
        EXPECT_TRUE(w->uj_adatlap());
        // After "Igen" the marker, the copies and the fields are all empty together. A marker left
        // behind would block the picks and the other levels' boxes on the new sheet.
        EXPECT_TRUE(w->kodvaltas.isEmpty());
        EXPECT_TRUE(text(w->bak_omall, "akod").trimmed().isEmpty()) << "a later save adds a station";
        EXPECT_TRUE(text(w->omall, "allomas").trimmed().isEmpty());
        EXPECT_FALSE(w->modified());
    }
}

// The pick fills the type's own record and writes the type's name into the station, which links
// the two. It must not disturb the order or the station on show.
TEST_F(mikro_window, a_type_pick_loads_the_type_and_names_it_in_the_station)
{
    open();
    ui::message_recorder rec;
    w->valasztolista = [](const QString&) { return 2; };
    EXPECT_TRUE(w->type_pick(QStringLiteral("MIKRO_BERTIPUS")));
    EXPECT_EQ(text(w->omber, "gyarto").trimmed(), "Gyártó B");
    EXPECT_EQ(text(w->omall, "bertipus").trimmed(), "BER-B");
    // Record and copy differ after the pick, so the window can tell that the type has been changed
    // since it was read.
    EXPECT_TRUE(text(w->bak_omber, "bertipus").trimmed().isEmpty()) << "the copy stays as read";
    EXPECT_EQ(w->akt_relation, "ALL_EHA");
    EXPECT_EQ(shown(), "5/1/1");
    w->valasztolista = [](const QString&) { return -1; };
    EXPECT_FALSE(w->type_pick(QStringLiteral("MIKRO_ANTTIPUS")));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem történt választás!")));
}

// Leaving the transmit box fills an empty receive frequency, first from the channel table and
// otherwise by a shift of 100 within the band, then looks up the channel name of the pair.
TEST_F(mikro_window, the_transmit_frequency_pairs_a_receive_frequency_and_a_channel_name)
{
    ui::message_recorder rec;
    open();
    struct pair_case {
        double afr, vfr_before;
        double vfr;
        const char* name;
    };
    // Up to but not including 3500 the partner frequency lies 100 higher, from 3500 on 100 lower:
    // 3400 gives 3500, 3500 gives 3400. Both band ends, 3400 and 3600, belong to the band; a
    // hundred-thousandth outside leaves 0. For 3520 the shift would give 3420, but the entry B-1
    // gives 3470.
    const pair_case cases[] = {
        {3560, 0, 3460, ""},          {3500, 0, 3400, ""},         {3400, 0, 3500, ""},     {3600, 0, 3500, ""},
        {3600.00001, 0, 0, ""},       {3399.99999, 0, 0, ""},      {3520, 0, 3470, "B-1"},  // an entry wins over the band
        {3550, 0, 3450, "K-14"},      // the lowest receive frequency, then the first bandwidth
        {3550, 3470, 3470, ""},       {3520, 3470, 3470, "B-1"},   // a set receive frequency only renames
    };
    for (const pair_case& c : cases) {
        w->omall.set(QStringLiteral("afr"), c.afr);
        w->omall.set(QStringLiteral("vfr"), c.vfr_before);
        // A leftover name is planted so that the cases expecting an empty one prove it was
        // cleared.
        w->csatnev = QStringLiteral("előző");
        afr_left(*w);
        EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("vfr")).toDouble(), c.vfr) << c.afr << ' ' << c.vfr_before;
        EXPECT_EQ(w->csatnev, QString::fromUtf8(c.name)) << c.afr << ' ' << c.vfr_before;
    }
    w->omall.set(QStringLiteral("afr"), 3550.0);
    // The pair differs from K-14's by a hundred-thousandth and still has to find its own entry, so
    // the lookup may not round more coarsely than that.
    w->omall.set(QStringLiteral("vfr"), 3450.00001);
    vfr_left(*w);
    EXPECT_EQ(w->csatnev, "MAS");

    // The names are offered sorted, not in stored order. An empty choice is refused; a real one
    // sets both frequencies of the station.
    EXPECT_EQ(channel_names(*w), (QStringList{"B-1", "K-14", "K-28", "MAS"}));
    EXPECT_FALSE(channel_chosen(*w, QString()));
    EXPECT_TRUE(channel_chosen(*w, QStringLiteral("B-1")));
    EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("afr")).toDouble(), 3520);
    EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("vfr")).toDouble(), 3470);
    EXPECT_TRUE(rec.saw(QStringLiteral("Csatorna:B-1")));
}

// In these coordinates x grows to the north and y to the east, so the azimuth is measured
// clockwise from the x direction.
TEST_F(mikro_window, hop_length_and_azimuth_from_the_two_ends_and_converted_coordinates)
{
    ui::message_recorder rec;
    open();
    const auto ends = [this](double x, double y, double vx, double vy) {
        w->omall.set(QStringLiteral("eovx"), x);
        w->omall.set(QStringLiteral("eovy"), y);
        w->omall.set(QStringLiteral("v_eovx"), vx);
        w->omall.set(QStringLiteral("v_eovy"), vy);
    };
    ends(200000, 600000, 203000, 604000);
    EXPECT_TRUE(hop_length(*w));
    EXPECT_TRUE(azimuth(*w));
    // 3000 m north and 4000 m east make 5000 m, stored as 5.0 km. The angle is 53.13 degrees,
    // stored with one decimal as 53.1.
    EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("oktav")).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("azimuth")).toDouble(), 53.1);
    struct bearing {
        double north, east, azimuth;
    };
    // One bearing in each of three further cases where a plain arctangent goes wrong: a northing
    // of zero, a negative northing and a negative easting. West of north must come out as 315, not
    // -45.
    for (const bearing& b : {bearing{1000, 1000, 45}, bearing{0, 1000, 90}, bearing{-1000, -1000, 225}, bearing{1000, -1000, 315},
                             bearing{1000, 0, 0}, bearing{-1000, 0, 180}}) {
        ends(200000, 600000, 200000 + b.north, 600000 + b.east);
        EXPECT_TRUE(azimuth(*w));
        EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("azimuth")).toDouble(), b.azimuth) << b.north << ' ' << b.east;
    }
    // A zero coordinate means that an end is not filled in. Each of the four is tried in turn, and
    // the planted 7.7 shows that a refusal leaves the old results alone.
    for (int zero = 0; zero < 4; ++zero) {
        ends(zero == 0 ? 0 : 200000, zero == 1 ? 0 : 600000, zero == 2 ? 0 : 203000, zero == 3 ? 0 : 604000);
        w->omall.set(QStringLiteral("oktav"), 7.7);
        w->omall.set(QStringLiteral("azimuth"), 7.7);
        EXPECT_FALSE(hop_length(*w));
        EXPECT_FALSE(azimuth(*w));
        EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("oktav")).toDouble(), 7.7);
        EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("azimuth")).toDouble(), 7.7);
    }

    ends(200000, 600000, 203000, 604000);
    // The flag chooses which end of the hop receives the pair; the first number goes to the x
    // field and the second to the y field.
    EXPECT_TRUE(converted_coordinates(*w, true, QStringLiteral("246000.00, 646000.00")));
    EXPECT_TRUE(converted_coordinates(*w, false, QStringLiteral("246000.00, 646000.00")));
    for (const char* f : {"eovx", "v_eovx"})
        EXPECT_DOUBLE_EQ(w->omall.value(QString::fromLatin1(f)).toDouble(), 246000);
    for (const char* f : {"eovy", "v_eovy"})
        EXPECT_DOUBLE_EQ(w->omall.value(QString::fromLatin1(f)).toDouble(), 646000);
    // Refused are an x of 31999, a y of 999001, empty text and a single number. None of them may
    // overwrite the coordinates already set.
    for (const char* refused : {"31999.00, 646000.00", "246000.00, 999001.00", "", "246000"})
        EXPECT_FALSE(converted_coordinates(*w, false, QString::fromLatin1(refused))) << refused;
    EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("eovx")).toDouble(), 246000);
}

TEST_F(mikro_window, the_site_height_comes_from_the_terrain_and_a_failure_keeps_it)
{
    ui::message_recorder rec;
    open();
    w->omall.set(QStringLiteral("eovx"), 246000.0);
    w->omall.set(QStringLiteral("eovy"), 646000.0);
    geodesy::eov_point asked;
    // The terrain lookup is passed in, so the test needs no terrain model and can see which point
    // was asked for.
    EXPECT_TRUE(site_height(*w, [&asked](geodesy::eov_point p) {
        asked = p;
        geodesy::terrain::dtm_vez_result r;
        r.ok = true;
        r.dtmret.magassag = 312;
        return r;
    }));
    EXPECT_DOUBLE_EQ(asked.x, 246000);
    EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("tfmag")).toDouble(), 312);
    // The result is not marked ok, so its status text goes to the status line and the height of
    // 312 from the first call stays.
    EXPECT_FALSE(site_height(*w, [](geodesy::eov_point) {
        geodesy::terrain::dtm_vez_result r;
        r.dtmret.status = QStringLiteral("!A pont kívül esik a domborzati modellen.");
        return r;
    }));
    EXPECT_DOUBLE_EQ(w->omall.value(QStringLiteral("tfmag")).toDouble(), 312);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("!A pont kívül esik a domborzati modellen.")));
}

// Gives the raw file content for comparing before and after, which catches any write to the table,
// even of a field the test does not name. A file that cannot be opened gives an empty array.
QByteArray bytes_of(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(mikro_window, the_quick_grid_writes_only_with_the_save_right_and_never_a_key)
{
    open();
    const QString path = QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf"));
    const QByteArray before = bytes_of(path);
    work_area* all = w->area("all");
    {
        ui::message_recorder rec;
        shell::dolgozo reader;
        reader.jog = 1;
        mikro_gyors grid(*all, reader);
        // The user's rights make the whole grid read-only, even for a field such as allomas that
        // another user may edit.
        EXPECT_FALSE(grid.may_write());
        const int allomas = int(grid.fields().indexOf(QStringLiteral("allomas")));
        EXPECT_TRUE(grid.read_only(allomas));
        EXPECT_FALSE(grid.write(0, allomas, QStringLiteral("Új név")));
        EXPECT_EQ(bytes_of(path), before);
    }
    ui::message_recorder rec;
    mikro_gyors grid(*all, ctx.cur_user);
    EXPECT_EQ(grid.rows().size(), 12);
    EXPECT_EQ(grid.start(), 0);
    const int akod = int(grid.fields().indexOf(QStringLiteral("akod")));
    const int allomas = int(grid.fields().indexOf(QStringLiteral("allomas")));
    const int pado = int(grid.fields().indexOf(QStringLiteral("pado")));
    EXPECT_TRUE(grid.read_only(akod));
    // The save right does not open the key fields: this user may write, but akod stays read-only
    // and the write is refused.
    EXPECT_FALSE(grid.write(1, akod, QStringLiteral("   9")));
    EXPECT_FALSE(grid.write(1, allomas, QString(22, u'x'))) << "one character too long";
    // N(6,1) has six places including the point and one decimal, so 9999.9 is the largest value
    // that fits. Values that do not fit are refused whole, not cut.
    EXPECT_FALSE(grid.write(1, pado, 123456.0)) << "too wide for N(6,1)";
    EXPECT_EQ(bytes_of(path), before);
    EXPECT_FALSE(grid.changed());
    // Row 1 is station 5/1/2. A write goes straight into the table, so it can be read back from
    // the file below without a separate save.
    EXPECT_TRUE(grid.write(1, allomas, QStringLiteral("Kékestető")));
    EXPECT_TRUE(grid.write(1, pado, 12.34));
    EXPECT_TRUE(grid.changed());
    const QStringList stored = stored_rows(path, {QStringLiteral("akod"), QStringLiteral("allomas"), QStringLiteral("pado")});
    ASSERT_EQ(stored.size(), 12);
    // 12.34 is stored as 12.3, because the field keeps one decimal; losing decimals is accepted
    // where losing whole digits is not.
    EXPECT_EQ(stored[1], "akod=   2 allomas=Kékestető pado=12.3");
    EXPECT_EQ(stored[0], "akod=   1 allomas= pado=0");
}

}  // namespace
