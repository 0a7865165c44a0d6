// The calculation forms of the Számítások menu: worked values, refused inputs, and the
// distance form's points (the health-limit distances: ../eutavolsag_test.cpp).

#include "geodesy/forms/calc_forms.h"
#include "geodesy/calc_logic.h"
#include "geodesy/forms/number_box.h"
#include "geodesy/forms/tavolsag_form.h"
#include "geodesy/forms/urh_aszamito_form.h"
#include "geodesy/forms/w_dbw_form.h"
#include "platform/text/text.h"
#include "platform/message.h"
#include "shell/form_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace qaltin::geodesy {
namespace {

QString shown(const QWidget* form, const char* name)
{
    const auto* box = form->findChild<QLineEdit*>(QLatin1String(name));
    return box ? box->text() : QStringLiteral("<none>");
}

// Types into a box and leaves it with Enter.
void type(QWidget* form, const char* name, const QString& text)
{
    auto* box = form->findChild<QLineEdit*>(QLatin1String(name));
    // ASSERT_TRUE leaves only this helper, not the calling test, so the test goes on with the box
    // unchanged.
    ASSERT_TRUE(box) << name;
    // The old text is removed first, otherwise the keys would be added to it. Return then makes
    // the form take the value and recompute.
    box->selectAll();
    box->del();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

TEST(CalcFormsUrh, StartValuesAndARefusedDistance)
{
    qaltin::ui::message_recorder rec;
    urh_aszamito_form form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Csillapítás számítás"));
    EXPECT_EQ(shown(&form, "tb_szabadter"), QStringLiteral("101.20"));
    EXPECT_EQ(shown(&form, "tb_sikfold"), QStringLiteral("121.72"));

    type(&form, "tb_tavolsag", QStringLiteral("20,5"));  // a comma enters the decimal point
    EXPECT_EQ(shown(&form, "tb_tavolsag"), QStringLiteral("20.50"));
    // The frequency box is untouched, so the expected value is computed with the 450 the form
    // started with.
    EXPECT_EQ(shown(&form, "tb_szabadter"), text::format_number(szabadteri_csillapitas(20.5, 450), 2));

    rec.clear();
    type(&form, "tb_tavolsag", QStringLiteral("0"));
    // Zero lies below the 0.01 minimum. The refusal arrives as a status text, not a message box,
    // and both the box value and the computed attenuation stay at those of 20.5.
    EXPECT_EQ(rec.statuses().value(0), number_box::range_message(0.01, 300));
    EXPECT_EQ(form.findChild<number_box*>(QStringLiteral("tb_tavolsag"))->value(), 20.5);
    EXPECT_EQ(shown(&form, "tb_szabadter"), text::format_number(szabadteri_csillapitas(20.5, 450), 2));
}

TEST(CalcFormsPower, FromTheMenuAndFromAStation)
{
    qaltin::ui::message_recorder rec;
    {
        w_dbw_form form;
        EXPECT_EQ(shown(&form, "tb_w"), QStringLiteral("1.0000"));
        EXPECT_EQ(shown(&form, "tb_dbw"), QStringLiteral("0.0000"));
        // The boxes are listed in the order of the expected texts, one for each frequency band, at
        // the starting power of 0 dBW.
        const char* boxes[] = {"tb_eu_5", "tb_eu_160", "tb_eu_450", "tb_eu_950", "tb_eu_1800", "tb_eu_70000"};
        const QStringList at_1w{"0.110", "0.153", "0.147", "0.101", "0.073", "0.070"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(shown(&form, boxes[i]), at_1w[i]);
        // 30 dBW is 10^(30/10) = 1000 W; entering either unit recomputes the other and the
        // distances.
        type(&form, "tb_dbw", QStringLiteral("30"));
        EXPECT_EQ(shown(&form, "tb_w"), QStringLiteral("1000.0000"));
        EXPECT_EQ(shown(&form, "tb_eu_5"), QStringLiteral("3.476"));
        // Far below what a distance can be computed for: shown as such, not as 0.01 m.
        type(&form, "tb_dbw", QStringLiteral("-200"));
        EXPECT_EQ(shown(&form, "tb_eu_450"), QStringLiteral("n/a"));
        EXPECT_TRUE(rec.saw(QStringLiteral("Ilyen alacsony teljesítményre nincs mit számolni!")));
        rec.clear();
        // Zero watts has no finite dBW value and gets the same warning as a negative power. The
        // recorder was cleared just before, so the count of one covers this entry alone.
        type(&form, "tb_w", QStringLiteral("0"));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().at(0).text, negative_power_warning());
        EXPECT_EQ(rec.messages().at(0).title, QStringLiteral("Üzenet"));
    }
    {
        w_dbw_form form(65.0, QStringLiteral("dBW"));
        EXPECT_EQ(shown(&form, "tb_dbw"), QStringLiteral("65.0000"));
        // 65 dBW is 10^6.5 W, which gives 3162277.6602.
        EXPECT_EQ(shown(&form, "tb_w"), QStringLiteral("3162277.6602"));
        rec.clear();
        type(&form, "tb_dbw", QStringLiteral("75"));
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().at(0).text, too_large_dbw_warning());
        // The refused 75 changes neither box: the dBW value returns to 65 and the watts still
        // match it.
        EXPECT_EQ(form.findChild<number_box*>(QStringLiteral("tb_dbw"))->value(), 65.0);
        EXPECT_EQ(shown(&form, "tb_w"), QStringLiteral("3162277.6602"));
    }
    rec.clear();
    {
        // A start value that is too large is not kept or clamped: the form warns while being
        // constructed and opens at 1 W, 0 dBW.
        w_dbw_form form(90.0, QStringLiteral("dBW"));
        EXPECT_TRUE(rec.saw(QStringLiteral("Túl nagy a megadott teljesítmény!")));
        EXPECT_EQ(shown(&form, "tb_dbw"), QStringLiteral("0.0000"));
        EXPECT_EQ(shown(&form, "tb_w"), QStringLiteral("1.0000"));
    }
    const struct {
        QVariant v;
        const char* unit;
        double w, dbw;
        const char* warning;
    } starts[] = {{QVariant(), "W", 1, 0, ""},
                  {-3.0, "W", 1, 0, "Nem lehet a teljesítmény kisebb, mint 0!"},
                  {-41.0, "dBW", 1, 0, "Túl kicsi a megadott teljesítmény!"},
                  {100.0, "W", 100, 20, ""}};
    // A null start value gives 1 W silently, while a refused one gives the same 1 W with a
    // warning. A valid 100 W passes through as 10 * log10(100) = 20 dBW.
    for (const auto& s : starts) {
        const power_start p = power_init(s.v, QLatin1String(s.unit));
        EXPECT_DOUBLE_EQ(p.w, s.w);
        EXPECT_DOUBLE_EQ(p.dbw, s.dbw);
        EXPECT_EQ(p.warning, QString::fromUtf8(s.warning));
    }
}

TEST(CalcFormsTavolsag, PointsDistanceAndEndPoint)
{
    qaltin::ui::message_recorder rec;
    // The start point is given, but the end point is passed as 0, 0; the form then fills in
    // 239542, 652626 as the end.
    tavolsag_form form({QStringLiteral("KpVp->TavAzi"), 246000.0, 646000.0, 0.0, 0.0});
    EXPECT_EQ(form.windowTitle(), QStringLiteral(" Távolság és azimuth számítása"));
    EXPECT_EQ(shown(&form, "tb_kpeovx"), QStringLiteral("246000.00"));
    EXPECT_EQ(shown(&form, "tb_vpeovx"), QStringLiteral("239542.00"));
    EXPECT_EQ(shown(&form, "tb_vpeovy"), QStringLiteral("652626.00"));
    const double distance = form.findChild<number_box*>(QStringLiteral("tb_tavolsag"))->value();
    // The plane distance is hypot(6458, -6626), about 9253; the form's own figure may differ from
    // it by up to 15.
    EXPECT_NEAR(distance, std::hypot(246000 - 239542, 646000 - 652626), 15);

    // An azimuth and a distance give the end point.
    type(&form, "tb_irany", QStringLiteral("90"));
    type(&form, "tb_tavolsag", QStringLiteral("1000"));
    // Azimuth 90 points east, so 1000 metres leaves x, the northing, near 246000 and takes y, the
    // easting, from 646000 to about 647000.
    EXPECT_NEAR(form.findChild<number_box*>(QStringLiteral("tb_vpeovx"))->value(), 246000, 2);
    EXPECT_NEAR(form.findChild<number_box*>(QStringLiteral("tb_vpeovy"))->value(), 647000, 3);

    // The keyboard takes the start x only up to 384000 …
    rec.clear();
    type(&form, "tb_kpeovx", QStringLiteral("390000"));
    EXPECT_EQ(rec.statuses().value(0), number_box::range_message(32000, 384000));
    EXPECT_EQ(form.findChild<number_box*>(QStringLiteral("tb_kpeovx"))->value(), 246000);
    // … the converter's answer up to 400000; an answer out of range leaves the point.
    QString answer = QStringLiteral("390000,650000");
    // The lambda holds answer by reference, so assigning a new text to it later changes the next
    // reply without setting the converter again.
    form.set_converter([&answer](QWidget*, const converter_call& call) {
        EXPECT_EQ(call.mode, QStringLiteral("EOV"));
        return answer;
    });
    // Clicking the start point's label asks the converter for a point; its reply is text in the
    // form "x,y".
    QTest::mouseClick(form.findChild<QLabel*>(QStringLiteral("lbl_kezdopont")), Qt::LeftButton);
    EXPECT_EQ(shown(&form, "tb_kpeovx"), QStringLiteral("390000.00"));
    const QString end_x = shown(&form, "tb_vpeovx");
    const QString end_y = shown(&form, "tb_vpeovy");
    // The three replies fail for different reasons: x above 400000, y too small beside an x
    // already accepted for the start point, and no y at all. Neither end coordinate may change, so
    // a half-valid reply is not taken in part.
    for (const char* refused : {"500000,650000", "390000,399999", "390000"}) {
        answer = QLatin1String(refused);
        form.pick_point(false);
        EXPECT_EQ(shown(&form, "tb_vpeovx"), end_x) << refused;
        EXPECT_EQ(shown(&form, "tb_vpeovy"), end_y) << refused;
    }

    // The same point at both ends: no direction, no distance.
    answer = QStringLiteral("390000,650000");
    // Passing false picks the end point. It now equals the start point set by the click, and since
    // no direction can be derived from two equal points, the azimuth is shown as zero.
    form.pick_point(false);
    EXPECT_EQ(shown(&form, "tb_tavolsag"), QStringLiteral("0"));
    EXPECT_EQ(shown(&form, "tb_irany"), QStringLiteral("0.0000"));
}

TEST(CalcFormsRegistry, MenuBarsFindTheirForms)
{
    // Registration has to come first, since the registry is then asked for each form by its name.
    register_calc_forms();
    for (const char* name : {"tavolsag", "urh_aszamito", "w_dbw_atszamito"})
        EXPECT_TRUE(shell::form_registry::instance().has(QLatin1String(name))) << name;
    // The opener passes its power and unit on to the form, so 30 dBW shows as 1000 W. The window
    // has no parent, so the test closes it itself.
    QWidget* power = open_w_dbw_atszamito(nullptr, 30.0, QStringLiteral("dBW"));
    EXPECT_EQ(shown(power, "tb_w"), QStringLiteral("1000.0000"));
    power->close();
}

}  // namespace
}  // namespace qaltin::geodesy
