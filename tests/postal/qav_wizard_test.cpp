// The postal wizard's logic: which groups apply and where they stand, the 26 counters over
// every matching network header, the vanished default provider (at opening and at a
// refresh), the refresh flag and the switch-off.

#include "qav_list_support.h"

#include "postal/base/qav_wizard.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;

namespace {

// Drops the top positions from the layout's name and top pairs, so that names and positions are
// compared apart and a failure shows which of them is wrong.
QStringList shown_names(const qav_wizard_layout_answer& a)
{
    QStringList out;
    for (const auto& s : a.shown)
        out << s.first;
    return out;
}

// Checks the layout for three providers, then the fixed table of groups. Without a default
// provider only the company group stands, whatever the three marks say; with one, the company
// group goes and a network group shows when its mark is 1. The first group stands at 5 and the
// next top is the previous top plus its height plus 10: 5 + 50 + 10 = 65, then 65 + 200 + 10 =
// 275, then 275 + 70 + 10 = 355 for the close button.
TEST(qav_wizard, groups_and_their_layout)
{
    shell::radiokornyezet env;
    const QHash<QString, int> heights = {{"cont_ceg", 80},       {"cont_telcsop", 50}, {"cont_hal_epsznh", 150},
                                         {"cont_hal_epszh", 200}, {"cont_hal_epsz", 300}, {"cont_ar", 70}};
    struct layout_case {
        int provider, epsz, epszh, epsznh;
        QStringList shown;
        QList<int> tops;
        int close_top;
    };
    const layout_case cases[] = {
        {0, 1, 1, 1, {"cont_ceg"}, {5}, 95},
        {7, 0, 1, 0, {"cont_telcsop", "cont_hal_epszh", "cont_ar"}, {5, 65, 275}, 355},
        {7, 1, 1, 1, {"cont_telcsop", "cont_hal_epsznh", "cont_hal_epszh", "cont_hal_epsz", "cont_ar"}, {5, 65, 225, 435, 745}, 825},
    };
    for (const layout_case& c : cases) {
        // The trace packs the case into one number: 7010 is provider 7 with the marks 0, 1 and 0.
        SCOPED_TRACE(c.provider * 1000 + c.epsz * 100 + c.epszh * 10 + c.epsznh);
        env.qav_defszolgaltatocegid = c.provider;
        env.qav_defszolgaltatoceg_jel_epsz = c.epsz;
        env.qav_defszolgaltatoceg_jel_epszh = c.epszh;
        env.qav_defszolgaltatoceg_jel_epsznh = c.epsznh;
        const auto a = qav_wizard_layout(env, heights, 5);
        EXPECT_EQ(shown_names(a), c.shown);
        QList<int> tops;
        for (const auto& s : a.shown)
            tops << s.second;
        EXPECT_EQ(tops, c.tops);
        EXPECT_EQ(a.close_top, c.close_top);
    }
    // Kinds per group and the 26 counters.
    QList<int> sizes;
    int counters = 0;
    // A kind without a label has no counter. The sizes below add up to 27 kinds against 26
    // counters, so exactly one kind is unlabelled.
    for (const qav_wizard_group& g : qav_wizard_groups()) {
        sizes << int(g.kinds.size());
        for (const qav_wizard_kind& k : g.kinds)
            counters += k.label.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(sizes, (QList<int>{2, 1, 5, 7, 10, 2}));
    EXPECT_EQ(counters, 26);
    EXPECT_EQ(qav_wizard_counter_colour(0), (qav_rgb{255, 255, 128}));
    EXPECT_EQ(qav_wizard_counter_colour(1), (qav_rgb{192, 254, 184}));
    const qav_wizard_group& cat3 = qav_wizard_groups()[2];
    EXPECT_EQ(cat3.kinds[1].heltip, QStringLiteral("B"));
    // The provider 7 in the arguments is left in the environment by the last layout case, so these
    // two checks depend on the loop above. A network group passes its category after the provider;
    // the group at index 1 passes the provider alone.
    EXPECT_EQ(qav_wizard_arguments(cat3, env), (QVariantList{QStringLiteral("Normal"), 7, QStringLiteral("3")}));
    EXPECT_EQ(qav_wizard_arguments(qav_wizard_groups()[1], env), (QVariantList{7}));
}

// A program whose default provider is a stored company with one network mark set. The company is
// inserted by the member's initialiser, which runs after the base is built and before the
// constructor body, so its key is ready when the environment is filled.
struct wizard : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1, 0, 1, 0);
    wizard()
    {
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
        ctx.radioenv.qav_defszolgaltatoceg_jel_epszh = 1;
    }
};

// The second company and its "telcsop" row show which counters are bound to the provider:
// "cegadatok" counts both companies, "telcsop" only the default provider's row. The two headers of
// category "2" hold one element each, so an answer of 1 would mean that a single header had been
// looked up.
TEST(qav_wizard, counts_every_matching_network_header)
{
    wizard t;
    const qint64 other = t.company(QStringLiteral("Más Kft."), 2);
    t.put("telcsop", {{"id_ceg", t.ceg}, {"telcsopnev", QStringLiteral("Belváros")}});
    t.put("telcsop", {{"id_ceg", other}, {"telcsopnev", QStringLiteral("Máshol")}});
    // An import left two headers of category "2", element type "A".
    for (int i = 0; i < 2; ++i) {
        const qint64 h = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "2"}, {"kod_heltip", "A"}});
        t.put("hal_ugyfelszolgalat", {{"id_halozat", h}});
    }
    const qint64 h3 = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "3"}, {"kod_heltip", "B"}});
    t.put("hal_telepules", {{"id_halozat", h3}});
    qav_wizard_logic w(t.ctx.radioenv, t.ctx.cur_user);
    ui::message_recorder rec;
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(w.counts().size(), 26);
    EXPECT_EQ(w.count("cegadatok"), 2);
    EXPECT_EQ(w.count("telcsop"), 1);
    EXPECT_EQ(w.count("ugyfelszolgalat_2"), 2);
    EXPECT_EQ(w.count("ugyfelszolgalat_1"), 0);
    EXPECT_EQ(w.count("szolgtipter_3"), 1);  // counted though its group is hidden
    EXPECT_EQ(w.cegnev(), QStringLiteral("Posta Kft."));
    EXPECT_FALSE(qav_dbc_is_open(t.ctx.radioenv)) << "between counts nothing is held";

    // A list that creates a header and an element: the next refresh counts it.
    t.ctx.radioenv.qav_wizard_needdatarefresh = true;
    const qint64 h = t.put("halozat", {{"id_ceg", t.ceg}, {"kod_hsztip", "2"}, {"kod_heltip", "5"}});
    t.put("hal_levelgyujto", {{"id_halozat", h}});
    // Taking the flag also clears it, so the second call answers false and one change leads to one
    // refresh.
    EXPECT_TRUE(qav_wizard_logic::take_refresh_flag());
    EXPECT_FALSE(t.ctx.radioenv.qav_wizard_needdatarefresh);
    EXPECT_FALSE(qav_wizard_logic::take_refresh_flag());
    // The counts are not live: the new header and its element show only after this call.
    ASSERT_TRUE(w.refresh());
    EXPECT_EQ(w.count("levelgyujto_2"), 1);
}

// Runs the same loss twice on a fresh database, once before the wizard opens and once while it is
// open, because both paths must end in the same state.
TEST(qav_wizard, a_vanished_default_provider_is_reset_and_stored)
{
    for (bool at_refresh : {false, true}) {
        SCOPED_TRACE(at_refresh);
        wizard t;
        // The provider is stored first, so that the 0 read back at the end proves a write and not
        // a value that was never saved.
        ASSERT_TRUE(t.ctx.radioenv.inic_save().ok());
        qav_wizard_logic w(t.ctx.radioenv, t.ctx.cur_user);
        if (at_refresh) {
            ASSERT_TRUE(w.open());
            EXPECT_EQ(w.env().qav_defszolgaltatocegid, t.ceg);
        }
        const auto gone = t.db.exec(QStringLiteral("DELETE FROM ceg"));
        ASSERT_TRUE(gone.ok()) << gone.error().toStdString();
        ui::message_recorder rec;
        // A vanished provider is no failure: the call still succeeds, with one warning.
        ASSERT_TRUE(at_refresh ? w.refresh() : w.open());
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages().first().text.startsWith(
            QStringLiteral("Nem találom a korábban alapértelmezésként beállított szolgáltatót!\r\n")));
        EXPECT_EQ(rec.messages().first().title, QStringLiteral("Figyelem"));
        // The reset has to reach three places: the wizard's own environment, the program's and the
        // stored settings. The network mark goes with the provider, or its group would still be
        // asked for.
        EXPECT_EQ(w.env().qav_defszolgaltatocegid, 0);
        EXPECT_EQ(w.env().qav_defszolgaltatoceg_jel_epszh, 0);
        EXPECT_EQ(t.ctx.radioenv.qav_defszolgaltatocegid, 0);
        EXPECT_EQ(w.count("cegadatok"), 0);
        EXPECT_EQ(t.stored().qav_defszolgaltatocegid, 0);
    }
}

// The settings are saved with 1 beforehand, and the test does not save again after the switch-off.
// The -1 read back therefore shows that switching off stores the value itself.
TEST(qav_wizard, switching_off_stores_minus_one)
{
    wizard t;
    t.ctx.radioenv.qav_wizard_onoff = 1;
    ASSERT_TRUE(t.ctx.radioenv.inic_save().ok());
    qav_wizard_logic w(t.ctx.radioenv, t.ctx.cur_user);
    ASSERT_TRUE(w.open());
    w.switch_off();
    EXPECT_EQ(t.ctx.radioenv.qav_wizard_onoff, -1);
    EXPECT_EQ(t.stored().qav_wizard_onoff, -1);
}

}  // namespace
