/*
 * Checks rule functions that turn plain values into a verdict, a code, a text or a number, mostly
 * by looping over a table of inputs and expected results. The polarisation check depends on its
 * mode: "i" and "w" refuse with a message, "x" and "X" let the code through but write to the
 * report handed over in antpolar_context, and "q" only trims. log_lines implements that report in
 * memory so lines and counts can be compared. The last test runs one such case with the exchange
 * run's own event_log and reads the file back.
 */
#include "station/rules/registry_rules.h"

#include "platform/message.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace qaltin::station::rules;
using qaltin::ui::message_recorder;

namespace {

// What the rule writes into the exchange log, line by line, with the run's counters.
struct log_lines : exchange_report {
    QStringList lines;
    int ndb_messwarning = 0;
    int ndb_messerror = 0;
    void write(const QString& text) override
    {
        // Every write has to be a whole line ending in CR LF. The two characters are cut off, so
        // expected lines are written without them.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        lines << text.chopped(2);
    }
    // The counters keep adding up through a test, even where the test clears the lines between
    // calls.
    void count_warning() override { ++ndb_messwarning; }
    void count_error() override { ++ndb_messerror; }
};

// Compared character by character, including the uneven "\r\n\n" before the last sentence.
const QString bad_polar_text = QStringLiteral("Helytelenül megadott antenna polarizáció!\r\n"
                                              "Lehetséges érték: CL, CR, D, H, L, M, SL, SR, V.\r\n\n"
                                              "Kérem, javítsa a megadott értéket!");

}  // namespace

TEST(polarisation_rule, interactive_modes_accept_the_nine_codes_and_blanks)
{
    struct row {
        const char* code;
        bool ok;
    };
    // Blanks at either end are trimmed before the comparison, so " H" and "SR " pass. Case is not
    // folded, so "h" fails, and the code is matched as a whole: "HV" fails although H and V are
    // both valid.
    for (const row& r : {row{"", true}, row{"  ", true}, row{" H", true}, row{"SR ", true}, row{"CL", true}, row{"h", false},
                         row{"F", false}, row{"HV", false}, row{"s l", false}}) {
        // Mode "w" is paired with place "A" because with place "C" it looks at the cell table
        // instead of the code, as the next test shows.
        for (const auto& [mode, place] : {std::pair{"i", ""}, std::pair{"w", "A"}}) {
            SCOPED_TRACE(std::string(r.code) + " mode " + mode);
            // A new recorder for each case makes the message count exactly 0 or 1.
            message_recorder rec;
            const antpolar_result res =
                qev_check_antpolar(QString::fromLatin1(r.code), QString::fromLatin1(mode), QString::fromLatin1(place));
            EXPECT_EQ(res.ok, r.ok);
            ASSERT_EQ(rec.messages().size(), r.ok ? 0 : 1);
            if (!r.ok) {
                EXPECT_EQ(rec.messages()[0].text, bad_polar_text);
                EXPECT_EQ(rec.messages()[0].code, qaltin::ui::msg_info);
                EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Adat probléma"));
            }
        }
    }
}

TEST(polarisation_rule, before_a_save_the_cells_stop_at_the_first_bad_code)
{
    message_recorder rec;
    // The blank cell passes. Both "v" and "Q" are wrong, so bad_row 2, counted from 0, and a
    // single message show that the check stops at the first bad cell.
    const QStringList cells{QStringLiteral("H"), QString(), QStringLiteral("v"), QStringLiteral("Q")};
    antpolar_context ctx;
    // The context holds a pointer, not a copy: the list has to live as long as the context is
    // used.
    ctx.cell_polars = &cells;
    // The code argument does not count for the cells.
    const antpolar_result bad = qev_check_antpolar(QStringLiteral("H"), QStringLiteral("w"), QStringLiteral("C"), ctx);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.bad_row, 2);
    EXPECT_EQ(rec.messages().size(), 1);

    rec.clear();
    const QStringList good{QStringLiteral(" H"), QString(), QStringLiteral("CR")};
    ctx.cell_polars = &good;
    EXPECT_TRUE(qev_check_antpolar(QStringLiteral("zz"), QStringLiteral("w"), QStringLiteral("C"), ctx).ok);
    // No cell table open, or another place: nothing to refuse.
    EXPECT_TRUE(qev_check_antpolar(QStringLiteral("zz"), QStringLiteral("w"), QStringLiteral("C")).ok);
    EXPECT_TRUE(qev_check_antpolar(QStringLiteral("zz"), QStringLiteral("w"), QStringLiteral("B")).ok);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(polarisation_rule, exchange_modes_never_refuse_but_log_and_count)
{
    message_recorder rec;
    log_lines log;
    antpolar_context ctx;
    ctx.report = &log;
    // The trailing blanks are there to be trimmed: the log lines below read "Cella neve: Észak"
    // and "Yagi/Y-7".
    ctx.where = {QStringLiteral("0012"), QStringLiteral("Észak   "), QStringLiteral("Yagi  "), QStringLiteral("Y-7 ")};

    // " F " is trimmed to F and replaced by V, which counts as a warning. With place "C" the
    // second log line names the station code and the cell.
    EXPECT_EQ(qev_check_antpolar(QStringLiteral(" F "), QStringLiteral("x"), QStringLiteral("C"), ctx).code,
              QStringLiteral("V"));
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Figyelem!!!  Helytelen Ant.Polarizáció: F.  De módosítottam az alkalmazható V értékre."),
                                      QStringLiteral("    Probléma helye: Áll.kód: 0012. Cella neve: Észak")}));
    EXPECT_EQ(log.ndb_messwarning, 1);

    log.lines.clear();
    // Q has no replacement, so it is passed on unchanged and counts as an error. Place "A" makes
    // the second line name the antenna, and "X" works like "x".
    EXPECT_EQ(qev_check_antpolar(QStringLiteral("Q"), QStringLiteral("X"), QStringLiteral("A"), ctx).code, QStringLiteral("Q"));
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("Hiba!!!  Helytelen Ant.Polarizáció: Q"),
                                      QStringLiteral("    Probléma helye: Antenna neve/típusa: Yagi/Y-7")}));
    EXPECT_EQ(log.ndb_messerror, 1);

    log.lines.clear();
    EXPECT_EQ(qev_check_antpolar(QString(), QStringLiteral("X"), QStringLiteral("C"), ctx).code, QString());
    EXPECT_EQ(qev_check_antpolar(QStringLiteral(" H"), QStringLiteral("x"), QStringLiteral("C"), ctx).code, QStringLiteral("H"));
    // A blank and a valid code above add nothing to the counters. This "h" is the second error
    // after Q, which gives the 2 expected next.
    EXPECT_EQ(qev_check_antpolar(QStringLiteral("h"), QStringLiteral("x"), QStringLiteral("C"), ctx).code, QStringLiteral("h"));
    EXPECT_EQ(log.ndb_messerror, 2);
    // Any other mode answers the trimmed code and says nothing.
    EXPECT_EQ(qev_check_antpolar(QStringLiteral(" zz "), QStringLiteral("q"), QStringLiteral("C"), ctx).code, QStringLiteral("zz"));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(fee_category_rule, combinations_by_service)
{
    struct row {
        const char *service, *sub, *net, *site, *equipment;
        bool allowed;
    };
    // Changing one category can turn the verdict: for service 2 with 7 and 14, equipment 12 is
    // allowed and 3 is not; for 3/522 with 7 and 10, site 3 is allowed and 5 is not. Service 5 and
    // an empty service accept whatever stands in the other columns. The last row shows that each
    // code is trimmed.
    const row rows[] = {
        {"2", "", "7", "14", "12", true},      {"2", "", "7", "14", "3", false},    {"2", "", "6", "5", "2", true},
        {"2", "", "8", "14", "12", false},     {"3", "531", "13", "13", "3", true}, {"3", "526", "1", "1", "2", false},
        {"3", "530", "4", "2", "11", true},    {"3", "522", "7", "3", "10", true},  {"3", "522", "7", "5", "10", false},
        {"3", "", "1", "1", "2", false},       {"1", "", "99", "", "", true},       {"1", "", "", "", "2", true},
        {"1", "", "", "1", "", false},         {"9", "", "11", "17", "", true},     {"9", "", "11", "17", "2", false},
        {"9", "", "10", "17", "", false},      {"5", "", "x", "y", "z", true},      {"", "", "", "", "", true},
        {" 2 ", "", " 7", "15 ", " 2", true},
    };
    for (const row& r : rows)
        EXPECT_EQ(qev_check_costcode(QString::fromLatin1(r.service), QString::fromLatin1(r.sub), QString::fromLatin1(r.net),
                                     QString::fromLatin1(r.site), QString::fromLatin1(r.equipment)),
                  r.allowed)
            << r.service << "/" << r.sub << "/" << r.net << "/" << r.site << "/" << r.equipment;
}

TEST(budapest_area_hint, advice_by_distance_and_frequency)
{
    // Reference point of the distance: the rows move away from it along x only.
    const double x0 = 239542, y0 = 652626;
    const QString in = QStringLiteral("Szerintem bp-i körzetbe esik az állomás a távolság és freki alapján!\r\nA helyes kód inkább: ");
    const QString out_f = QStringLiteral("Szerintem nem bp-i körzetbe esik az állomás a távolság és freki alapján!\r\nA helyes kód inkább: ");
    const QString out_d = QStringLiteral("Szerintem nem bp-i körzetbe esik az állomás a távolság alapján!\r\nA helyes kód inkább: ");
    struct row {
        double dx, afr, vfr;
        int code;
        QString advice;
    };
    // At 25000 the frequency decides: 450 counts as outside, so 4 becomes 1, while 300 counts as
    // inside, so 1 becomes 4. At 30000 distance alone decides and the text leaves the frequency
    // out. The second frequency is used where the first is 0. A code that already fits, no
    // frequency at all, or codes 0 and 7 give no advice.
    const row rows[] = {
        {0, 450, 0, 1, in + u'4'},       {25000, 450, 0, 4, out_f + u'1'}, {25000, 300, 0, 1, in + u'4'},
        {25000, 0, 970, 2, QString()},   {25000, 0, 970, 5, out_f + u'2'}, {30000, 450, 0, 5, out_d + u'2'},
        {30000, 450, 0, 2, QString()},   {0, 0, 0, 1, QString()},          {0, 450, 0, 7, QString()},
        {0, 450, 0, 0, QString()},
    };
    for (const row& r : rows)
        EXPECT_EQ(qev_check_bpkornyezet(x0 + r.dx, y0, r.afr, r.vfr, r.code), r.advice) << r.dx << " " << r.afr << " " << r.code;
    EXPECT_EQ(qev_check_bpkornyezet(0, y0, 450, 0, 1), QString());
}

TEST(duplex_pair, first_band_that_holds_the_frequency_wins)
{
    struct row {
        double f, partner;
    };
    // The shift goes up from the lower half of a band and down from the upper: 148.0 gives 152.6
    // and 153.0 gives 148.4, both 4.6 apart. A frequency outside the bands is its own partner, as
    // 1000 is. The pair 160.596 and 160.598 sits on either side of a band edge.
    for (const row& r : {row{148.22, 148.22}, row{146.8, 146.8}, row{148.0, 152.6}, row{160.596, 165.196},
                         row{160.598, 160.598}, row{153.0, 148.4}, row{418.5, 428.5}, row{429.0, 419.0},
                         row{443.0, 448.0}, row{448.0, 443.0}, row{455.0, 465.0}, row{458.5, 458.5}, row{460.0, 470.0},
                         row{465.0, 455.0}, row{25500, 26508}, row{26000, 24992}, row{37058, 38318}, row{39440, 38180},
                         row{1000, 1000}})
        EXPECT_DOUBLE_EQ(get_tip_freqpair(r.f), r.partner) << r.f;
}

TEST(emission_bandwidth, designators_to_khz)
{
    struct row {
        const char* designator;
        double khz;
    };
    // The unit letter also marks the decimal point: 1M75 is 1.75 MHz, so 1750 kHz, and 8k50 is
    // 8.5. Negative results are markers, not widths: -1 where the text does not start with a
    // digit, leading blank included, and -2 for the H designator. An empty text gives 0.
    for (const row& r : {row{"16K0F3E", 16}, row{"1M75G7W", 1750}, row{"12KOF3E", 12}, row{"5K0F", 5}, row{"F3E", -1},
                         row{"100HA1A", -2}, row{"", 0}, row{"8k50F3E", 8.5}, row{"2M00", 2000}, row{" 16K", -1}})
        EXPECT_DOUBLE_EQ(adasmod_to_savszelesseg(QString::fromLatin1(r.designator)), r.khz) << r.designator;
}

TEST(coordination_name, accents_go_and_the_rest_is_upper_case_or_underscore)
{
    // Blanks and punctuation become underscores one for one, while digits stay.
    EXPECT_EQ(qev_ekezetmentesito(QStringLiteral("Kékes tető 2")), QStringLiteral("KEKES_TETO_2"));
    EXPECT_EQ(qev_ekezetmentesito(QStringLiteral("A-B.c")), QStringLiteral("A_B_C"));
    EXPECT_EQ(qev_ekezetmentesito(QStringLiteral("Árvíztűrő tükörfúrógép")), QStringLiteral("ARVIZTURO_TUKORFUROGEP"));
    // Other letters of the code page stay (upper-cased); letters it lacks do not.
    EXPECT_EQ(qev_ekezetmentesito(QStringLiteral("Łódź/ä")), QStringLiteral("ŁODŹ_Ä"));
    EXPECT_EQ(qev_ekezetmentesito(QStringLiteral("Жx")), QStringLiteral("_X"));
    EXPECT_EQ(qev_ekezetmentesito(QString()), QString());
}

TEST(small_rules, usage_texts_fee_estimate_and_partner_addresses)
{
    // The index is the code. Codes 0 and 7, at the two ends of the known range, both give the
    // question marks.
    const QStringList texts{"????", "Kiz.", "Mego.", "Közös", "Kiz.Bp.", "Mego.Bp.", "Közös Bp.", "????"};
    for (int code = 0; code < texts.size(); ++code)
        EXPECT_EQ(qev_frhaszjelleg_to_string(code), texts[code]) << code;
    EXPECT_TRUE(qev_frekdij_2012becsles(QStringLiteral("HalId"), 5));

    QVariantMap p;
    for (const char* f : {"tel_ir", "tel_orszag", "tel_varos", "tel_utca", "tel_hazszam", "lev_ir", "lev_varos", "lev_pf"}) {
        const QString field = QString::fromLatin1(f);
        // Each value contains its field's name, so comparing the wrong pair of fields would not
        // pass unnoticed.
        const QString value = field + QStringLiteral("-érték");
        // The same address is stored three times: plain, with sz_ and with er_. The two checks
        // below return true while their prefixed set equals the plain one.
        for (const QString& prefix : {QString(), QStringLiteral("sz_"), QStringLiteral("er_")})
            p.insert(prefix + field, value);
    }
    // Trailing blanks do not count as a difference, but the leading blank put before the town
    // further down does.
    p.insert(QStringLiteral("sz_tel_hazszam"), QString(p.value(QStringLiteral("tel_hazszam")).toString() + QStringLiteral("  ")));
    EXPECT_TRUE(qevrep_halozat_chk_uacim_szamla(p));
    EXPECT_TRUE(qevrep_halozat_chk_uacim_iroda(p));
    p.insert(QStringLiteral("er_lev_pf"), QStringLiteral("12"));
    EXPECT_FALSE(qevrep_halozat_chk_uacim_iroda(p));
    p.insert(QStringLiteral("sz_tel_varos"), QString(QStringLiteral(" ") + p.value(QStringLiteral("tel_varos")).toString()));
    EXPECT_FALSE(qevrep_halozat_chk_uacim_szamla(p));
}

#include "station/exchange/exchange_files.h"

#include <QTemporaryDir>

// The exchange run's own log takes the rule's lines and counts.
TEST(polarisation_rule, exchange_modes_write_into_the_run_s_event_log)
{
    QTemporaryDir dir;
    qaltin::ui::message_recorder rec;
    {
        // The inner block ends the log's life before the file is read, so the reading below does
        // not depend on a log that is still open.
        qaltin::station::exchange::event_log log(dir.path());
        antpolar_context ctx;
        ctx.report = &log;
        ctx.where.allomaskod = QStringLiteral("0001");
        ctx.where.cellanev = QStringLiteral("Fel");
        EXPECT_EQ(qev_check_antpolar(QStringLiteral("F"), QStringLiteral("X"), QStringLiteral("C"), ctx).code, QStringLiteral("V"));
        EXPECT_EQ(log.ndb_messwarning, 1);
        EXPECT_EQ(log.ndb_messerror, 0);
    }
    const auto text = qaltin::station::exchange::read_event_log(dir.path());
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("Figyelem!!!  Helytelen Ant.Polarizáció: F.  De módosítottam az alkalmazható V értékre.\r\n"
                                              "    Probléma helye: Áll.kód: 0001. Cella neve: Fel\r\n")));
}
