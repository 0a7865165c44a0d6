// The zone prices of a weight band: which zones the picker offers (each zone once in a band,
// "Magyarország" only alone), the rows added, changed and deleted in the shown and the
// all-band table, and the save that writes them with the product in one transaction.

#include "qav_list_support.h"

#include "postal/prices/qav_ar_termek_edit.h"
#include "postal/prices/qav_ar_zonadef.h"
#include "postal/prices/qav_termek_zona.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;
using qaltin::testing::status_log;

namespace {

// Used both as the zone's name and to decide which zone gets the fixed flag in provider, so the
// two stay in step.
const QString fixed_zone = QStringLiteral("Magyarország");

// One database serves several providers, because the table of cases below needs a different set of
// zones for each case. A zone belongs to its provider, so the zones of one case do not show up in
// the next.
struct zone_prices : qav_program {
    int cases = 0;
    // A provider of its own with the given zones ("Magyarország" flagged as the fixed one).
    qint64 provider(const QStringList& zones)
    {
        // Raised before use, so the first provider is number 1 with 101 and the second number 2
        // with 102, and no two share a name or number.
        ++cases;
        const qint64 ceg = company(QStringLiteral("Posta %1 Kft.").arg(cases), 100 + cases);
        for (const QString& z : zones)
            put("zonadef", {{"id_ceg", ceg}, {"zonadefnev", z}, {"fixonlyhun", z == fixed_zone}});
        return ceg;
    }
    std::unique_ptr<qav_ar_termek_edit_logic> edit(const char* mode, qint64 ceg, qint64 product = 0)
    {
        auto e = std::make_unique<qav_ar_termek_edit_logic>(ctx.radioenv, ctx.cur_user);
        // Not an ASSERT, since a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(e->open(QString::fromLatin1(mode), int(ceg), int(product)));
        return e;
    }
};

// Looks the id up in the zones the editor has loaded, not in the database. An unknown name gives
// 0, so a misspelt zone in a test shows up as a row without a real id.
int zone_id(const qav_ar_termek_edit_logic& e, const QString& name)
{
    for (const qav_termek_zonadef& z : e.zonadef())
        if (z.zonadefnev == name)
            return z.zonadefid;
    return 0;
}

// A dialog that keeps what it was given and answers with a row (-1: closed without "Ok").
struct dialog_log {
    int answer = -1;
    double ar = 0;
    double afakulcs = 0;
    int calls = 0;
    // A copy taken before the answer is written into the values, so it shows what the picker
    // proposed and not what the dialog returned.
    qav_zonaar_values given;
    qav_ar_termek_edit_logic::zone_dialog fn()
    {
        // Captures this, so the dialog_log must live as long as the function is in use. An answer
        // above zero is the position in the offered list counted from 1; with -1 the values stay
        // as they came, as when the window is closed.
        return [this](qav_zonaar_values& v) {
            ++calls;
            given = v;
            if (answer > 0) {
                v.index = answer;
                v.ar = ar;
                v.afakulcs = afakulcs;
            }
            return answer;
        };
    }
    // Keeps the order of the offer, so comparing it also checks the sorting.
    QStringList offered() const
    {
        QStringList out;
        for (const qav_termek_zonadef& z : given.offered)
            out << z.zonadefnev;
        return out;
    }
};

// Each case calls add or change once with a dialog that is closed without Ok. So the offer and the
// proposed values can be checked while the rows must stay as they were.
TEST(qav_termek_zona, the_picker_offers_by_the_band)
{
    struct row {
        const char* zone;
        double ar;
        double afakulcs;
    };
    struct zone_case {
        const char* what;
        QStringList zones;
        QList<row> rows;      // the band's rows before the call
        // An index in the rows as shown, which are sorted by name, not in the order the case lists
        // them. With Európa and Ázsia entered, index 1 is Európa, which is why that case expects
        // 900 as its price.
        int change;           // the shown row changed, -1: "Hozzáad"
        const char* told;     // the start of the message or status text, nullptr: none
        bool status;          // told in the status line, not in a box
        QStringList offered;  // empty: the dialog does not open
        int index;            // the zone shown first
        double ar;            // the price and VAT rate handed to the dialog
        double afakulcs;
    };
    // Deliberately not in alphabetical order, so that the expected order Ázsia, Európa,
    // Magyarország can only come from sorting. The fixed zone is offered when the band has no
    // other row: on the first add, or when the only row is changed.
    const QStringList three = {QStringLiteral("Európa"), fixed_zone, QStringLiteral("Ázsia")};
    // clang-format off
    const zone_case cases[] = {
        {"no zone at all", {}, {}, -1, "A céghez még egyetlen zóna sem került rögzítése!\r\nKérem", false, {}, 0, 0, 0},
        {"first zone of a band: every zone", three, {}, -1, nullptr, false, {"Ázsia", "Európa", "Magyarország"}, 1, -1, 27},
        {"a second zone: neither the used one nor the fixed one", three, {{"Európa", 900, 27}}, -1, nullptr, false, {"Ázsia"}, 1, -1, 27},
        {"all but the fixed zone used", three, {{"Európa", 900, 27}, {"Ázsia", 800, 27}}, -1,
         "A céghez tartozó összes zóna már kiosztásra került ebben a súlytartományban!\r\nAmennyiben", false, {}, 0, 0, 0},
        {"the fixed zone stands alone", three, {{"Magyarország", 500, 27}}, -1,
         "A súlytartományhoz már kijelölésre került a fix áras 'Magyarország'.\r\nEzért további zónákat nem lehet felvenni.", true,
         {}, 0, 0, 0},
        {"the only row changed: every zone, its own first", three, {{"Magyarország", 500, 5}}, 0, nullptr, false,
         {"Ázsia", "Európa", "Magyarország"}, 3, 500, 5},
        {"one of two rows changed: its own zone, not the fixed one", three, {{"Európa", 900, 27}, {"Ázsia", 800, 18}}, 1, nullptr,
         false, {"Európa"}, 1, 900, 27},
        {"a 0 % row keeps its rate, a zero price goes as none", three, {{"Ázsia", 0, 0}}, 0, nullptr, false,
         {"Ázsia", "Európa", "Magyarország"}, 1, -1, 0},
        {"a negative rate goes as none", {QStringLiteral("Európa")}, {{"Európa", 10, -4}}, 0, nullptr, false, {"Európa"}, 1, 10, -1},
    };
    // clang-format on
    zone_prices t;
    for (const zone_case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = t.edit("NewRec", t.provider(c.zones));
        // The new band gets key 1, the number the rows below carry as their band.
        e->band_append(0, 500);
        int key = 0;
        for (const row& r : c.rows)
            e->zone_all << qav_termek_zone{QString::fromUtf8(r.zone), r.ar, r.afakulcs, zone_id(*e, QString::fromUtf8(r.zone)), 1, ++key};
        // The rows were put straight into zone_all. Selecting the band builds the shown list from
        // them, sorted by name; without it a change by index would find nothing.
        e->select_band(0);
        const auto before = e->zone_all.size();
        // The recorder and the log are created after the preparation, so the counts below belong
        // to the one call under test.
        ui::message_recorder rec;
        status_log status;
        dialog_log dialog;
        // The dialog's answer is still its default -1, so both calls must return false even where
        // the dialog opened.
        const bool changed = c.change < 0 ? e->zone_add(dialog.fn()) : e->zone_change(c.change, dialog.fn());
        EXPECT_FALSE(changed) << "closed without Ok";
        EXPECT_EQ(e->zone_all.size(), before);
        // A refusal is told in one place only: a message box for missing or used up zones, the
        // status line with the bell when the fixed zone blocks the band.
        if (c.told) {
            const QString told = QString::fromUtf8(c.told);
            if (c.status) {
                ASSERT_EQ(status.seen.size(), 1);
                EXPECT_TRUE(status.seen[0].first.startsWith(told)) << status.seen[0].first.toStdString();
                EXPECT_TRUE(status.seen[0].second) << "with the bell";
            } else {
                ASSERT_EQ(rec.messages().size(), 1);
                EXPECT_TRUE(rec.messages()[0].text.startsWith(told)) << rec.messages()[0].text.toStdString();
                EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Adatbeviteli sorrend"));
            }
        } else {
            EXPECT_TRUE(rec.messages().isEmpty());
            EXPECT_TRUE(status.seen.isEmpty());
        }
        if (c.offered.isEmpty()) {
            EXPECT_EQ(dialog.calls, 0);
            continue;
        }
        ASSERT_EQ(dialog.calls, 1);
        EXPECT_EQ(dialog.offered(), c.offered);
        // The proposed zone is also counted from 1. For a new row it is the first offered; for a
        // change it is the row's own, so Magyarország gives 3 in the full list.
        EXPECT_EQ(dialog.given.index, c.index);
        // A price of -1 stands for none: a new row starts with it, and a stored price of 0 is also
        // handed over as -1. The VAT rate is treated differently, as 0 is a real rate and stays 0.
        EXPECT_DOUBLE_EQ(dialog.given.ar, c.ar);
        EXPECT_DOUBLE_EQ(dialog.given.afakulcs, c.afakulcs);
    }
    // The picker's codes themselves.
    auto e = t.edit("NewRec", t.provider({}));
    e->band_append(0, 500);
    ui::message_recorder rec;
    double ar = -1, afakulcs = 27;
    dialog_log dialog;
    // -101 means the provider has no zone at all, while -102 below means the zones exist but are
    // used up in this band.
    EXPECT_EQ(e->get_zona_zonaar(-1, ar, afakulcs, dialog.fn()), -101);
    auto full = t.edit("NewRec", t.provider({QStringLiteral("Európa")}));
    full->band_append(0, 500);
    full->zone_all << qav_termek_zone{QStringLiteral("Európa"), 1, 27, zone_id(*full, QStringLiteral("Európa")), 1, 1};
    full->select_band(0);
    EXPECT_EQ(full->get_zona_zonaar(-1, ar, afakulcs, dialog.fn()), -102);
}

TEST(qav_termek_zona, rows_added_changed_and_deleted)
{
    zone_prices t;
    auto e = t.edit("NewRec", t.provider({QStringLiteral("Európa"), fixed_zone, QStringLiteral("Ázsia"), QStringLiteral("Amerika")}));
    ui::message_recorder rec(ui::id_yes);
    dialog_log dialog;
    {
        status_log status;
        // There is no weight band yet, so the add is refused before the dialog is reached.
        EXPECT_FALSE(e->zone_add(dialog.fn()));
        ASSERT_EQ(status.seen.size(), 1);
        EXPECT_EQ(status.seen[0].first, QStringLiteral("Nincs kijelölve, hogy melyik súlytartományhoz szeretne zónát és árat megadni!\r\n"
                                                       "Ki kell jelölni a megfelelő sort a súly listában"));
        EXPECT_EQ(dialog.calls, 0);
        EXPECT_FALSE(e->zone_delete(0));
        EXPECT_FALSE(e->zone_change(0, dialog.fn()));
        ASSERT_EQ(status.seen.size(), 3);
        EXPECT_EQ(status.seen[1].first, QStringLiteral("Üres listából nem lehet törölni."));
        EXPECT_EQ(status.seen[2].first, QStringLiteral("Üres listát nem lehet módosítani."));
    }
    e->band_append(0, 500);
    e->km_append({0, 100, 10, 1, 27});
    // Appending a band also selects it, so the zones added next belong to this band and not to
    // 0-500.
    e->band_append(501, 1000);
    // Offered: Amerika, Ázsia, Európa, Magyarország; the third, then of the rest the first.
    dialog.answer = 3;
    dialog.ar = 900;
    dialog.afakulcs = 27;
    ASSERT_TRUE(e->zone_add(dialog.fn()));
    dialog.answer = 1;
    dialog.ar = 700;
    dialog.afakulcs = 5;
    ASSERT_TRUE(e->zone_add(dialog.fn()));
    // Európa is gone because the band has it already, and Magyarország because it may only stand
    // alone.
    EXPECT_EQ(dialog.offered(), (QStringList{QStringLiteral("Amerika"), QStringLiteral("Ázsia")}));
    // Reads the shown rows anew at each call, so one function serves before and after every
    // change.
    auto names = [&] {
        QStringList out;
        for (const qav_termek_zone& z : e->zone_shown())
            out << z.zonadefnev;
        return out;
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Európa"), QStringLiteral("Amerika")})) << "a new row at the end";
    ASSERT_EQ(e->zone_all.size(), 2);
    EXPECT_EQ(e->zone_all[1].key, 2);
    // Rows refer to their band by its key, not by its index, which would change when bands are
    // removed.
    EXPECT_EQ(e->zone_all[1].band, e->bands[1].key);
    EXPECT_EQ(e->zone_all[1].zonadefid, zone_id(*e, QStringLiteral("Amerika")));
    EXPECT_DOUBLE_EQ(e->zone_all[1].afakulcs, 5);
    // Going to the other band and back rebuilds the shown list, which turns the order of adding
    // into the order by name.
    e->select_band(0);
    EXPECT_TRUE(e->zone_shown().isEmpty()) << "the other band has no zone";
    e->select_band(1);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Amerika"), QStringLiteral("Európa")})) << "by name once selected";

    // "Módosít" of Európa to Ázsia, in the shown and the all-band table.
    dialog.answer = 1;
    dialog.ar = 950.5;
    dialog.afakulcs = 18;
    // Shown row 1 is Európa, but in zone_all Európa is at index 0 because it was added first. The
    // change therefore has to find the row by something other than the shown index, or it would
    // overwrite Amerika.
    ASSERT_TRUE(e->zone_change(1, dialog.fn()));
    // Amerika is held by the other row and is left out. The row's own zone stays in the offer, so
    // a price can be changed without changing the zone.
    EXPECT_EQ(dialog.offered(), (QStringList{QStringLiteral("Ázsia"), QStringLiteral("Európa")}));
    EXPECT_EQ(dialog.given.index, 2) << "its own zone first";
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Amerika"), QStringLiteral("Ázsia")}));
    EXPECT_EQ(e->zone_all[0].zonadefid, zone_id(*e, QStringLiteral("Ázsia")));
    EXPECT_DOUBLE_EQ(e->zone_all[0].ar, 950.5);
    EXPECT_DOUBLE_EQ(e->zone_all[0].afakulcs, 18);

    // "Töröl" takes the selected row after the question; "no" keeps it.
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(e->zone_delete(0));
    EXPECT_EQ(e->zone_all.size(), 2);
    ASSERT_TRUE(rec.saw(QStringLiteral("Valóban töröli a zónát ebből a súlytartományból ?")));
    EXPECT_EQ(rec.messages().last().title, QStringLiteral("Megerősítés kérés"));
    // Removes Amerika, first in the shown list but second in zone_all; the check that Ázsia
    // remains in both catches a delete that used the same index for the two.
    ASSERT_TRUE(e->zone_delete(0));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Ázsia")});
    ASSERT_EQ(e->zone_all.size(), 1);
    EXPECT_EQ(e->zone_all[0].zonadefnev, QStringLiteral("Ázsia"));
    {
        status_log status;
        // Only one row is left, so index 3 is treated as no selection and gives a status message
        // instead of the question.
        EXPECT_FALSE(e->zone_delete(3));
        ASSERT_EQ(status.seen.size(), 1);
        EXPECT_TRUE(status.seen[0].first.startsWith(QStringLiteral("Nincs kijelölve, hogy melyik zónát szeretné törölni\r\n")));
    }
    // Deleting the band takes its zone rows with it.
    ASSERT_TRUE(e->band_delete_last());
    EXPECT_TRUE(e->zone_all.isEmpty());
}

TEST(qav_termek_zona, zone_prices_saved_reopened_and_kept_by_the_zone_delete)
{
    zone_prices t;
    const qint64 ceg = t.provider({QStringLiteral("Európa"), fixed_zone, QStringLiteral("Ázsia")});
    ui::message_recorder rec(ui::id_yes);
    auto e = t.edit("NewRec", ceg);
    e->termeknev = QStringLiteral("Nemzetközi levél");
    e->service = 0;
    e->band_append(0, 500);
    // The distance row goes to the first band and the zones to the second, so after reopening each
    // band must show one sort of price and none of the other.
    e->km_append({0, 100, 10, 1, 27});
    e->band_append(501, 1000);
    dialog_log dialog;
    // The offer is Ázsia, Európa, Magyarország, so position 2 is Európa at 1200. After that only
    // Ázsia is left and position 1 takes it, with a VAT rate of 0 that must survive the save.
    for (const auto& [pos, ar, afakulcs] : {std::tuple{2, 1200.0, 27.0}, std::tuple{1, 1500.25, 0.0}}) {
        dialog.answer = pos;
        dialog.ar = ar;
        dialog.afakulcs = afakulcs;
        ASSERT_TRUE(e->zone_add(dialog.fn()));
    }
    ASSERT_TRUE(e->adatmentes());
    const int first = e->win_return();
    struct shown {
        QString name;
        double ar;
        double afakulcs;
        // Needed to compare whole lists with EXPECT_EQ, which compares them element by element.
        bool operator==(const shown&) const = default;
    };
    // Selects the band as a side effect, so the km_shown checks below refer to the band passed in
    // the call just before them.
    const auto zones_of = [](qav_ar_termek_edit_logic& w, int band) {
        w.select_band(band);
        QList<shown> out;
        for (const qav_termek_zone& z : w.zone_shown())
            out << shown{z.zonadefnev, z.ar, z.afakulcs};
        return out;
    };
    const QList<shown> expected = {{QStringLiteral("Ázsia"), 1500.25, 0}, {QStringLiteral("Európa"), 1200, 27}};
    auto again = t.edit("ModRec", ceg, first);
    EXPECT_TRUE(zones_of(*again, 0).isEmpty());
    EXPECT_EQ(again->km_shown().size(), 1);
    EXPECT_EQ(zones_of(*again, 1), expected);
    EXPECT_TRUE(again->km_shown().isEmpty());
    // After reopening, the keys are the ids of the saved rows. They are noted now to be compared
    // with the ids written by the second save.
    const QList<int> old_rows = [&] {
        QList<int> ids;
        for (const qav_termek_zone& z : again->zone_all)
            ids << z.key;
        return ids;
    }();

    // A save that fails at the zone rows writes nothing.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON ar_szolgar_zona BEGIN SELECT RAISE(ABORT, 'tele'); END")));
    // The new name makes a partly written product visible: after the failed save the old name must
    // still be in the table.
    again->termeknev = QStringLiteral("Nemzetközi levél, új");
    EXPECT_FALSE(again->adatmentes());
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentési kísérlet az ar_szolgar_zona táblába.")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_termek")), 1);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_termek WHERE termekid = ? AND termeknev = 'Nemzetközi levél'"), {first}), 1);
    // The two rows of the first save must still be there, so removing the old rows has to be
    // undone together with the rest.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_zona")), 2);
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));

    // "ModRec" writes them anew under new ids.
    ASSERT_TRUE(again->adatmentes());
    // Saving a changed product gives it a new id, so the product must be reopened under this one
    // and not under first.
    const int second = again->win_return();
    EXPECT_NE(second, first);
    auto third = t.edit("ModRec", ceg, second);
    EXPECT_EQ(zones_of(*third, 1), expected);
    for (const qav_termek_zone& z : third->zone_all)
        EXPECT_FALSE(old_rows.contains(z.key)) << z.key;
    // Still two and not four: the rows of the earlier product are gone, and the next check looks
    // for rows left without their parent.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_zona")), 2);
    qaltin::testing::expect_no_orphans(t.db);

    // The zone list's delete refuses a zone priced here, naming the product.
    ui::message_recorder refused;
    // The zone is asked for by its id among the third editor's zones. The -4 says that it is in
    // use, and the row must still be in zonadef afterwards.
    EXPECT_EQ(c_del_ar_zonadef(t.qav_dir(), zone_id(*third, QStringLiteral("Ázsia"))), -4);
    ASSERT_EQ(refused.messages().size(), 1);
    EXPECT_TRUE(refused.messages()[0].text.contains(QStringLiteral("Nemzetközi levél, új")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM zonadef WHERE zonadefnev = 'Ázsia'")), 1);
}

TEST(qav_termek_zona, a_row_of_a_zone_the_provider_lacks_is_shown_and_deleted)
{
    zone_prices t;
    const qint64 ceg = t.provider({QStringLiteral("Európa")});
    // Written straight into the tables, because the picker only offers the provider's own zones
    // and could not produce such a row.
    const qint64 p =
        t.put("ar_termek",
              {{"id_ceg", ceg}, {"termeknev", QStringLiteral("Idegen zónás")}, {"id_tercsop", 2}, {"kod_hsztip", "1"}, {"id_szolgal", 6}});
    const qint64 band = t.put("ar_szolgar", {{"id_termek", p}, {"suly_tol", 0}, {"suly_ig", 500}});
    // No zone has the id 4711. The row must still be listed, with the id in place of a name, so
    // that the user can find it and remove it.
    t.put("ar_szolgar_zona", {{"id_szolgar", band}, {"id_zonadef", 4711}, {"ar", 300}, {"afakulcs", 27}});
    ui::message_recorder rec(ui::id_yes);
    auto e = t.edit("ModRec", ceg, p);
    ASSERT_EQ(e->zone_shown().size(), 1);
    EXPECT_TRUE(e->zone_shown()[0].zonadefnev.contains(QStringLiteral("4711")));
    // Its zone is no zone of the provider: the change offers the provider's own.
    dialog_log dialog;
    // The foreign zone cannot be proposed as the row's own, so the offer is just Európa. The
    // dialog is closed without Ok and the row stays for the delete below.
    EXPECT_FALSE(e->zone_change(0, dialog.fn()));
    EXPECT_EQ(dialog.offered(), QStringList{QStringLiteral("Európa")});
    ASSERT_TRUE(e->zone_delete(0));
    EXPECT_TRUE(e->zone_all.isEmpty());
}

// The texts shown and the numbers read back have to agree. A price of -1 is shown as zero, while a
// VAT rate of -1 is shown as -1.00, read back as -1 and then refused by the check until a rate is
// entered.
TEST(qav_termek_zona, the_dialog_texts_and_check)
{
    EXPECT_EQ(qav_zonaar_price_text(-1), QStringLiteral("0.00000"));
    EXPECT_EQ(qav_zonaar_price_text(1500.25), QStringLiteral("1500.25000"));
    EXPECT_EQ(qav_zonaar_vat_text(-1), QStringLiteral("-1.00"));
    EXPECT_EQ(qav_zonaar_vat_text(0), QStringLiteral("0.00"));
    EXPECT_DOUBLE_EQ(qav_zonaar_number(QStringLiteral("-1.00")), -1);
    EXPECT_DOUBLE_EQ(qav_zonaar_number(QStringLiteral("12.5")), 12.5);
    // An emptied field counts as zero, which the check accepts for both price and rate.
    EXPECT_DOUBLE_EQ(qav_zonaar_number(QString()), 0);
    EXPECT_EQ(qav_zonaar_check(-0.5, 27), QStringLiteral("A szolgáltatás ára nem lehet negatív érték!"));
    EXPECT_EQ(qav_zonaar_check(0, -1), QStringLiteral("Az ÁFA kulcs nem lehet negatív érték!"));
    // No text means that the values pass; zero is allowed for both, only values below it are
    // refused.
    EXPECT_FALSE(qav_zonaar_check(0, 0));
}

}  // namespace
