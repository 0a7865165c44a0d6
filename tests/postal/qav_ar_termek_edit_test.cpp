// The product window's working state: the range dialogs' checks, the weight bands and km rows
// appended and removed at the end, the validation in its order, and the save, which writes a
// product with all its rows in one transaction (a changed one anew under new ids).

#include "qav_list_support.h"

#include "postal/prices/qav_ar_termek_edit.h"
#include "postal/prices/qav_termek_sav.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;
using qaltin::testing::status_log;

namespace {

// The cases go through qav_sav_check with 0 and 30000 as the outer limits. An empty answer means
// accepted; otherwise it carries the text and the field to focus. Together they fix the order of
// the checks: a limit outside the range is told first, then equal limits, then reversed ones, and
// the VAT rate last.
TEST(qav_termek_sav, the_range_checks_in_their_order)
{
    struct range_case {
        // The five values are the lower limit, the upper limit, the price, the price kind (1 for
        // Ft, 2 for Ft/km) and the VAT rate. A price of -1 marks a question about the limits
        // alone, so the last case passes with a VAT rate of -1, while the case before it, with
        // price 10, is refused for the same rate.
        qav_sav_values v;
        const char* text;  // nullptr: accepted
        qav_sav_focus focus;
    };
    const char* outside = "A megadott érték sávon kívüli !";
    const range_case cases[] = {
        {{0, 30000, 10, 1, 27}, nullptr, qav_sav_focus::none},
        {{-1, 30000, 10, 1, 27}, outside, qav_sav_focus::also},
        {{0, 30001, 10, 1, 27}, outside, qav_sav_focus::felso},
        {{500, 500, 10, 1, 27}, "A két határérték nem egyezhet meg!", qav_sav_focus::also},
        {{600, 500, 10, 1, 27}, "A felső határértéknek nagyobbnak kell lennie az alsónál!", qav_sav_focus::also},
        {{0, 500, 10, 2, -1}, "Az ÁFA kulcs nem lehet negatív!", qav_sav_focus::afakulcs},
        {{0, 500, -1, 1, -1}, nullptr, qav_sav_focus::none},  // limits only: the hidden VAT rate is not asked
    };
    for (const range_case& c : cases) {
        // The trace number joins both limits, so 600 and 500 give 60000500. The last two cases
        // share the number 500 and differ in their expected text.
        SCOPED_TRACE(c.v.also * 100000 + c.v.felso);
        const auto refusal = qav_sav_check(0, 30000, c.v);
        if (!c.text) {
            EXPECT_FALSE(refusal);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->focus, c.focus);
    }
    // Cleaning drops blanks, the minus sign and letters and turns the first comma into a decimal
    // point; a second separator is dropped while its digits stay, so "1,2,3" becomes "1.23".
    // Reading a number stops at a second point instead, and an empty field counts as 0.
    EXPECT_EQ(qav_sav_clean(QStringLiteral(" -12,5x ")), QStringLiteral("12.5"));
    EXPECT_EQ(qav_sav_clean(QStringLiteral("1,2,3")), QStringLiteral("1.23"));
    EXPECT_DOUBLE_EQ(qav_sav_number(QStringLiteral("12.5.3")), 12.5);
    EXPECT_DOUBLE_EQ(qav_sav_number(QString()), 0.0);
    EXPECT_EQ(qav_sav_unit(2), QStringLiteral("Ft/km"));
    EXPECT_EQ(qav_sav_unit(1), QStringLiteral("Ft"));

    // The proposal for a new limit is the middle of the band, rounded down. The check wants a
    // value above the lower limit and at most the upper one: of 0 to 40000 it takes 1 and 40000
    // and refuses 0 and 40001. In the narrow band 39999 to 40000 the middle rounds down to 39999,
    // so there the proposal itself is refused.
    EXPECT_EQ(qav_sav_ujhatar_proposal(0, 40000), 20000);
    EXPECT_TRUE(qav_sav_ujhatar_check(0, 40000, 0));
    EXPECT_FALSE(qav_sav_ujhatar_check(0, 40000, 1));
    EXPECT_FALSE(qav_sav_ujhatar_check(0, 40000, 40000));
    EXPECT_TRUE(qav_sav_ujhatar_check(0, 40000, 40001));
    EXPECT_EQ(qav_sav_ujhatar_proposal(39999, 40000), 39999);
    EXPECT_TRUE(qav_sav_ujhatar_check(39999, 40000, 39999));
}

// The base supplies the context, the database and the insert helpers, and is built before these
// members, so their initialisers can already write rows. They run in the order of declaration: the
// zone needs the id of the first provider and has to stay below it.
struct product_window : qav_program {
    qint64 ceg1 = company(QStringLiteral("Első Posta Kft."), 1);
    qint64 ceg2 = company(QStringLiteral("Második Posta Zrt."), 2);
    qint64 zone = put("zonadef", {{"id_ceg", ceg1}, {"zonadefnev", QStringLiteral("Európa")}});

    std::unique_ptr<qav_ar_termek_edit_logic> edit(const char* mode, qint64 ceg, qint64 product = 0)
    {
        // A failed open is reported with EXPECT, because the ASSERT macros return without a value
        // and cannot stand in a function that has a result. The product id stays 0 for "NewRec"
        // and names the stored product for "ModRec".
        auto e = std::make_unique<qav_ar_termek_edit_logic>(ctx.radioenv, ctx.cur_user);
        EXPECT_TRUE(e->open(QString::fromLatin1(mode), int(ceg), int(product)));
        return e;
    }
    // A product that passes every check: a name, the first service, one band with a km row.
    void fill(qav_ar_termek_edit_logic& e, const QString& name) const
    {
        e.termeknev = name;
        e.service = 0;
        // The band has to come before the km row: appending a band also selects it, and a km row
        // goes to the selected band.
        e.band_append(0, 1000);
        e.km_append({0, 100, 250, 1, 27});
    }
    qint64 stored(qint64 ceg, const QString& name, int bands = 2) const
    {
        // The rows are written straight into the tables, past the window and its checks, so a test
        // gets a stored product that does not depend on the save it examines.
        const qint64 p = put("ar_termek", {{"id_ceg", ceg}, {"termeknev", name}, {"id_tercsop", 2}, {"kod_hsztip", "1"},
                                           {"id_szolgal", 6}, {"atfutido", 3}});
        for (int b = 0; b < bands; ++b) {
            // Bands join without a gap or an overlap: b = 0 gives 0 to 500 and b = 1 gives 501 to
            // 1001. A test that appends a third band therefore starts it at 1002.
            const qint64 band = put("ar_szolgar", {{"id_termek", p}, {"suly_tol", b * 501}, {"suly_ig", b * 501 + 500}});
            // Every band gets one flat price up to 50 km and one price per km from 51 on, plus a
            // zone price. With the default two bands that makes four km rows and two zone rows,
            // and the counts after a save rely on these numbers.
            put("ar_szolgar_km", {{"id_szolgar", band}, {"km_tol", 0}, {"km_ig", 50}, {"ar", 100}, {"afakulcs", 27}, {"kmartipus", 1}});
            put("ar_szolgar_km", {{"id_szolgar", band}, {"km_tol", 51}, {"km_ig", 300}, {"ar", 2.5}, {"afakulcs", 5}, {"kmartipus", 2}});
            put("ar_szolgar_zona", {{"id_szolgar", band}, {"id_zonadef", zone}, {"ar", 900}, {"afakulcs", 27}});
        }
        put("ar_tobbletszolg", {{"id_termek", p}, {"id_tsztip", 1}, {"leiras", QStringLiteral("Utánvét")}, {"alapdij", 150}});
        return p;
    }
    QList<int> ids(const char* sql, qint64 p) const
    {
        QList<int> out;
        // The ids come in the order the statement asks for, so two lists can be compared directly
        // when both use ORDER BY. A statement that fails yields an empty list, the same as one
        // that finds no row.
        auto q = db.exec(QString::fromLatin1(sql), {p});
        while (q && q->next())
            out << q->value(0).toInt();
        return out;
    }
};

TEST(qav_ar_termek_edit, bands_and_km_rows_at_their_limits)
{
    product_window t;
    auto e = t.edit("NewRec", t.ceg1);
    ASSERT_FALSE(e->groups().isEmpty());
    // A new product starts with the first group chosen, but with no service and no band: -1 stands
    // for "nothing selected" in both, and the service has to be picked before the product can be
    // saved.
    EXPECT_EQ(e->group, 0);
    EXPECT_EQ(e->groups()[0].text, QStringLiteral("Csomagküldemény")) << "by name";
    EXPECT_EQ(e->service, -1);
    EXPECT_EQ(e->selected(), -1);
    {
        // Without a band a km row has nothing to belong to. The refusal is a status text and not a
        // message box, so it is the status log that catches it.
        status_log status;
        EXPECT_FALSE(e->km_new());
        ASSERT_EQ(status.seen.size(), 1);
        EXPECT_TRUE(status.seen[0].first.startsWith(QStringLiteral("Nincs kijelölve, hogy melyik súlytartományhoz")));
        EXPECT_FALSE(e->band_delete_last());
    }
    EXPECT_EQ(e->band_new_lower(), 0);
    // The new band becomes the selected one, and the next band is offered from one above its upper
    // limit: 20000 leads to 20001, and 39997 to 39998. After 39999 the next would start at 40000,
    // which is refused with a message.
    e->band_append(0, 20000);
    EXPECT_EQ(e->bands.last().key, 1);
    EXPECT_EQ(e->selected(), 0);
    EXPECT_EQ(e->band_new_lower(), 20001);
    e->band_append(20001, 39997);
    EXPECT_EQ(e->band_new_lower(), 39998);
    e->band_append(39998, 39999);
    {
        ui::message_recorder rec;
        EXPECT_FALSE(e->band_new_lower());
        EXPECT_TRUE(rec.saw(QStringLiteral("Nincs lehetőség már új tartomány létrehozására!")));
    }

    // Km rows of the last band: from 0, then one above the last, refused at 29998.
    const auto first = e->km_new();
    ASSERT_TRUE(first);
    // The first row of a band is proposed over the whole distance, 0 to 30000, with price 0, the
    // flat kind and a VAT rate of 27.
    EXPECT_EQ(first->limit_min, 0);
    EXPECT_EQ(first->values, (qav_sav_values{0, 30000, 0, 1, 27}));
    e->km_append({0, 100, 50, 1, 27});
    const auto next = e->km_new();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->limit_min, 101);
    // A further row would start at 29999. That is still below the highest distance of 30000, yet
    // it is already refused, so the last possible start lies lower than the outer limit suggests.
    e->km_append({101, 29998, 3, 2, 27});
    // The unit of a shown row begins with a blank, so that it can follow the price directly;
    // qav_sav_unit gives the same unit without it.
    EXPECT_EQ(e->km_shown().last().unit(), QStringLiteral(" Ft/km"));
    {
        ui::message_recorder rec;
        EXPECT_FALSE(e->km_new());
        EXPECT_TRUE(rec.saw(QStringLiteral("Az utolsó km/ár sor felső km értéke miatt nem alakítható ki új sáv a táblázatban.")));
    }
    // "Módosít" keeps the limits.
    const auto change = e->km_change(0);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->limit_min, 0);
    EXPECT_EQ(change->limit_max, 100);
    // The limits 5 and 7 are passed on purpose: the row keeps 0 and 100 and takes over just the
    // price and its kind. Changed limits could open a gap or an overlap with the row that follows
    // from 101.
    e->km_changed(0, {5, 7, 80, 2, 5});
    EXPECT_EQ(e->km_shown()[0].km_tol, 0);
    EXPECT_EQ(e->km_shown()[0].km_ig, 100);
    EXPECT_EQ(e->km_shown()[0].kmartipus, 2);
    EXPECT_DOUBLE_EQ(e->km_shown()[0].ar, 80);
    // "Töröl" takes the last row whatever is selected.
    {
        // The recorder answers the delete question with yes. Of the two rows, 0 to 100 and 101 to
        // 29998, the second one goes, so the remaining rows still join from 0 upwards.
        ui::message_recorder rec(ui::id_yes);
        EXPECT_TRUE(e->km_delete_last());
        ASSERT_EQ(e->km_shown().size(), 1);
        EXPECT_EQ(e->km_shown()[0].km_ig, 100);
    }

    // A deleted band takes its rows; a band added under the same key starts empty.
    const int key = e->bands.last().key;
    // The zone price goes straight into the list that holds the rows of all bands and is tied to
    // the last band by its key. That band now has one km row and one zone row, which the delete
    // has to take along.
    e->zone_all << qav_termek_zone{QStringLiteral("Európa"), 10, 27, int(t.zone), key, 1};
    e->select_band(0);
    {
        ui::message_recorder rec(ui::id_no);
        EXPECT_FALSE(e->band_delete_last());
        EXPECT_EQ(e->bands.size(), 3);
    }
    ui::message_recorder rec(ui::id_yes);
    EXPECT_TRUE(e->band_delete_last());
    EXPECT_EQ(e->bands.size(), 2);
    EXPECT_EQ(e->bands.last().suly_ig, 39997) << "the last band went, not the selected one";
    // The new band gets the key of the deleted one. Rows left behind under that key would turn up
    // in it as its own prices, so both lists being empty shows that the delete cleared them.
    e->band_append(39998, 40000);
    EXPECT_EQ(e->bands.last().key, key);
    EXPECT_TRUE(e->km_shown().isEmpty());
    EXPECT_TRUE(e->zone_shown().isEmpty());
}

TEST(qav_ar_termek_edit, validation_in_its_order)
{
    product_window t;
    t.stored(t.ceg1, QStringLiteral("Levél belföldre"));
    t.stored(t.ceg2, QStringLiteral("Csomag külföldre"));
    struct check_case {
        const char* what;
        std::function<void(qav_ar_termek_edit_logic&)> change;
        // The code alone does not identify a refusal: -21 stands both for the transit time and for
        // a band without prices. That is why the message text is compared as well. 100 means that
        // the product may be saved.
        int code;
        const char* message;  // nullptr: saved
    };
    // Every case spoils or varies one thing in a product that is otherwise valid. Names are
    // trimmed before they are measured and compared, so " Levé " counts as 4 characters. The
    // duplicate test looks within one provider and tells upper from lower case. A width of 501
    // with the other sizes at 0 breaks two rules, and the range is the one reported.
    const check_case cases[] = {
        {"4 characters", [](auto& e) { e.termeknev = QStringLiteral(" Levé "); }, -3,
         "Túl rövid a termék elnevezése!  Legalább 5 karakter hosszú legyen."},
        {"5 characters", [](auto& e) { e.termeknev = QStringLiteral(" Levél "); }, 100, nullptr},
        {"a taken name", [](auto& e) { e.termeknev = QStringLiteral("Levél belföldre "); }, -4,
         "A termék nevének egyedinek kell lennie a cégen belül és már korábban rögzítésre került egy ilyen név!"},
        {"another case", [](auto& e) { e.termeknev = QStringLiteral("levél belföldre"); }, 100, nullptr},
        {"another provider's name", [](auto& e) { e.termeknev = QStringLiteral("Csomag külföldre"); }, 100, nullptr},
        {"no service", [](auto& e) { e.service = -1; }, -6, "Nincs kiválasztva a szolgáltatás típusa!"},
        {"transit 60", [](auto& e) { e.atfutido = 60; }, 100, nullptr},
        {"transit 61", [](auto& e) { e.atfutido = 61; }, -21, "Az átfutási idő értékének [0....60] nap tartományba kell esnie!"},
        {"sizes 10, 20, 30",
         [](auto& e) {
             e.merkor_sz = 10;
             e.merkor_h = 20;
             e.merkor_m = 30;
         },
         100, nullptr},
        {"sizes 10, 0, 0", [](auto& e) { e.merkor_sz = 10; }, -7,
         "Ha méretkorlátozott a termék, akkor az összes dimenzió méretét meg kell adni!"},
        {"width 501 before all-or-none", [](auto& e) { e.merkor_sz = 501; }, -22,
         "A szélességnek [0....500] cm tartományba kell esnie!"},
        {"no band",
         [](auto& e) {
             // The km rows and the selection go together with the bands; otherwise prices and a
             // selected position would remain for a band that is no longer there.
             e.bands.clear();
             e.km_all.clear();
             e.select_band(-1);
         },
         -11, "Legalább egy súly tartománynak tartoznia kell termékhez."},
        {"a band without prices", [](auto& e) { e.band_append(1001, 2000); }, -21,
         "Minden súly tartományhoz vagy km/ár vagy zóna/ár táblázatnak kell tartoznia!"},
        {"128 characters", [](auto& e) { e.termeknev = QStringLiteral("Á").repeated(128); }, 100, nullptr},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::message_recorder rec;
        auto e = t.edit("NewRec", t.ceg1);
        t.fill(*e, QStringLiteral("Újság előfizetés"));
        c.change(*e);
        const qint64 before = t.count(QStringLiteral("SELECT count(*) FROM ar_termek"));
        const auto check = e->adatellenorzes();
        // The check runs on its own first, so that exactly one message can be counted. The save
        // below repeats it and has to refuse for the same reason, without adding a product.
        EXPECT_EQ(check.code, c.code);
        if (c.message) {
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages().first().text, QString::fromUtf8(c.message));
            EXPECT_FALSE(e->adatmentes());
            EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_termek")), before);
            continue;
        }
        EXPECT_TRUE(rec.messages().isEmpty());
        const QString name = e->termeknev;
        ASSERT_TRUE(e->adatmentes());
        EXPECT_EQ(qaltin::testing::qav_value(t.qav_file(), QStringLiteral("SELECT termeknev FROM ar_termek WHERE termekid = ?"),
                                             {e->win_return()}),
                  name.trimmed());
        // The saved product is removed again because most later cases use the same name and would
        // be refused as duplicates. The km rows go first: they are found through the bands, and
        // once the bands are deleted the inner query would find nothing.
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ar_szolgar_km WHERE id_szolgar IN (SELECT szolgarid FROM ar_szolgar WHERE "
                                             "id_termek = ?)"),
                              {e->win_return()}));
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ar_szolgar WHERE id_termek = ?"), {e->win_return()}));
        ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ar_termek WHERE termekid = ?"), {e->win_return()}));
    }
    // In "ModRec" its own stored name is no duplicate; the band without prices is selected.
    const qint64 own = t.count(QStringLiteral("SELECT termekid FROM ar_termek WHERE termeknev = 'Levél belföldre'"));
    auto e = t.edit("ModRec", t.ceg1, own);
    EXPECT_EQ(e->adatellenorzes().code, 100);
    // The stored bands end at 1001, so this is the third one, at position 2, and it has no prices.
    // The first band is selected before the check, which shows that the check itself moves the
    // selection to the band it complains about.
    e->band_append(1002, 3000);
    e->select_band(0);
    ui::message_recorder rec;
    EXPECT_EQ(e->adatellenorzes().code, -21);
    EXPECT_EQ(e->selected(), 2);
}

TEST(qav_ar_termek_edit, a_new_product_comes_back_as_it_was_saved)
{
    product_window t;
    ui::message_recorder rec;
    auto e = t.edit("NewRec", t.ceg1);
    e->termeknev = QStringLiteral("Ajánlott levél");
    // Group and service are positions in the lists of the window, not ids. The reopened window has
    // to arrive at the same positions from what was stored.
    e->group = 1;
    e->service = 2;
    e->atfutido = 2;
    e->merkor_sz = 10;
    e->merkor_h = 20;
    e->merkor_m = 30;
    e->band_append(0, 500);
    e->km_append({0, 50, 120, 1, 27});
    e->km_append({51, 30000, 1.5, 2, 18});
    // From here on the km rows belong to the second band, which may start again at 0: km rows have
    // to join within their own band, not across bands.
    e->band_append(501, 2000);
    e->km_append({0, 30000, 700, 1, 27});
    ASSERT_TRUE(e->adatmentes());
    EXPECT_TRUE(rec.saw(QStringLiteral("Rekord rögzítve")));
    auto again = t.edit("ModRec", t.ceg1, e->win_return());
    EXPECT_EQ(again->termeknev, e->termeknev);
    EXPECT_EQ(again->group, 1);
    EXPECT_EQ(again->service, 2);
    EXPECT_EQ(again->atfutido, 2);
    EXPECT_EQ(again->merkor_m, 30);
    ASSERT_EQ(again->bands.size(), 2);
    EXPECT_EQ(again->bands[1].suly_tol, 501);
    EXPECT_EQ(again->bands[1].suly_ig, 2000);
    EXPECT_EQ(again->selected(), 0);
    const auto km = again->km_shown();
    ASSERT_EQ(km.size(), 2);
    EXPECT_EQ(km[1].km_tol, 51);
    EXPECT_DOUBLE_EQ(km[1].ar, 1.5);
    EXPECT_DOUBLE_EQ(km[1].afakulcs, 18);
    EXPECT_EQ(km[1].unit(), QStringLiteral(" Ft/km"));
    // The window opens with the first band selected, so the price of the second becomes visible
    // after this change.
    again->select_band(1);
    EXPECT_DOUBLE_EQ(again->km_shown()[0].ar, 700);
}

TEST(qav_ar_termek_edit, a_changed_product_is_written_anew_or_not_at_all)
{
    product_window t;
    const qint64 p = t.stored(t.ceg1, QStringLiteral("Levél belföldre"));
    const qint64 other = t.stored(t.ceg1, QStringLiteral("Másik termék"), 1);
    const QList<int> old_bands = t.ids("SELECT szolgarid FROM ar_szolgar WHERE id_termek = ? ORDER BY szolgarid", p);

    // A failing km row keeps the stored product with its old ids and the window's entries.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON ar_szolgar_km BEGIN SELECT RAISE(ABORT, 'tele'); END")));
    {
        ui::message_recorder rec;
        auto e = t.edit("ModRec", t.ceg1, p);
        e->termeknev = QStringLiteral("Levél belföldre, új");
        EXPECT_FALSE(e->adatmentes());
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("Sikertelen mentési kísérlet az ar_szolgar_km táblába.\r\n"
                                                                          "A további mentések leálltak.")));
        EXPECT_EQ(e->termeknev, QStringLiteral("Levél belföldre, új"));
        EXPECT_EQ(e->win_return(), 0);
        EXPECT_EQ(t.ids("SELECT szolgarid FROM ar_szolgar WHERE id_termek = ? ORDER BY szolgarid", p), old_bands);
        EXPECT_EQ(qaltin::testing::qav_value(t.qav_file(), QStringLiteral("SELECT termeknev FROM ar_termek WHERE termekid = ?"), {p}),
                  QStringLiteral("Levél belföldre"));
    }
    ASSERT_TRUE(t.db.exec(QStringLiteral("DROP TRIGGER t_fail")));

    ui::message_recorder rec;
    auto e = t.edit("ModRec", t.ceg1, p);
    ASSERT_EQ(e->bands.size(), 2);
    ASSERT_EQ(e->extras.size(), 1);
    // One changed field is enough to have the whole product written anew, so the caller has to go
    // on with the id from win_return: the old one no longer leads to a row.
    e->atfutido = 5;
    ASSERT_TRUE(e->adatmentes());
    const int now = e->win_return();
    EXPECT_NE(now, p);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_termek WHERE termekid = ?"), {p}), 0);
    EXPECT_EQ(t.ids("SELECT szolgarid FROM ar_szolgar WHERE id_termek = ?", p), QList<int>());
    const QList<int> new_bands = t.ids("SELECT szolgarid FROM ar_szolgar WHERE id_termek = ? ORDER BY szolgarid", now);
    ASSERT_EQ(new_bands.size(), 2);
    for (int b : new_bands)
        EXPECT_FALSE(old_bands.contains(b)) << "new ids everywhere";
    // The stored zone prices and the extra service came along.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_zona WHERE id_zonadef = ? AND id_szolgar IN "
                                     "(SELECT szolgarid FROM ar_szolgar WHERE id_termek = ?)"),
                      {t.zone, now}),
              2);
    EXPECT_EQ(qaltin::testing::qav_value(t.qav_file(), QStringLiteral("SELECT leiras FROM ar_tobbletszolg WHERE id_termek = ?"), {now}),
              QStringLiteral("Utánvét"));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar_km WHERE kmartipus = 2 AND id_szolgar IN "
                                     "(SELECT szolgarid FROM ar_szolgar WHERE id_termek = ?)"),
                      {now}),
              2);
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar WHERE id_termek = ?"), {other}), 1) << "another product stays";
    qaltin::testing::expect_no_orphans(t.db);

    // A product that is not there any more is not written.
    auto gone = t.edit("ModRec", t.ceg1, 4711);
    // The entries are made valid so that the save gets past the checks and is refused for the
    // missing product alone.
    t.fill(*gone, QStringLiteral("Nincs ilyen"));
    EXPECT_FALSE(gone->adatmentes());
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs megadva a módosítandó termekid!")));
}

}  // namespace

namespace {

TEST(qav_ar_termek_edit, the_stand_alone_start_edits_product_20001_only_when_it_is_stored)
{
    product_window t;
    t.ctx.radioenv.qav_defszolgaltatocegid = int(t.ceg1);
    // The answer lists the mode, the provider and the product. Without the stored product it is a
    // new record for the default provider; with it, the provider comes from the row, so 100
    // replaces the default.
    EXPECT_EQ(qav_ar_termek_edit_stand_alone(t.ctx.radioenv), (QVariantList{QStringLiteral("NewRec"), int(t.ceg1), 0}));
    ASSERT_TRUE(t.db.exec(QStringLiteral("INSERT INTO ar_termek (termekid, id_ceg, termeknev) VALUES (20001, 100, 'Próba termék')")));
    EXPECT_EQ(qav_ar_termek_edit_stand_alone(t.ctx.radioenv), (QVariantList{QStringLiteral("ModRec"), 100, 20001}));
}

}  // namespace
