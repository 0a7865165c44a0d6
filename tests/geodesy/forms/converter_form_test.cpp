// The converter dialogs offscreen: controls found by name, typed into, left with Enter,
// buttons pressed, and every message caught by the recorder.

#include "geodesy/dtmszam.h"
#include "geodesy/foldrajzipont.h"
#include "geodesy/forms/geodesy_forms.h"
#include "geodesy/forms/koordinatakonvertalo.h"
#include "geodesy/forms/qav_koordinatakonvertalo.h"
#include "platform/text/text.h"
#include "platform/message.h"
#include "common/qstring_print.h"
#include "shell/form_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace qaltin::geodesy {
namespace {

// Looks the line edit up by object name. EXPECT_NE records a missing name without ending the test,
// so a null pointer still goes back to the caller, which usually dereferences it at once. The
// names used in the tests must therefore match line edits of the form.
QLineEdit* box(QWidget& form, const char* name)
{
    auto* b = form.findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Types into a box as the user would and leaves it with Enter.
void type_and_leave(QWidget& form, const char* name, const QString& typed)
{
    QLineEdit* b = box(form, name);
    // Selecting first lets one Delete empty the box. Without it the typed characters would land
    // among the old text, and a masked box would still hold its old digits.
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Delete);
    QTest::keyClicks(b, typed);
    // The form is not shown, so nothing here relies on the focus moving. The Return key is what
    // makes the form take the value and convert.
    QTest::keyClick(b, Qt::Key_Return);
}

void press(QWidget& form, const char* name)
{
    auto* b = form.findChild<QPushButton*>(QString::fromLatin1(name));
    // ASSERT_NE leaves press() alone and not the calling test, which then runs on with the button
    // unpressed.
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Gives the expected values for the forms from the geographic point itself. The arguments come in
// as x, y, but koordinatakonverzio takes y before x; swapping them there would name a different
// place.
foldrajzipont wgs_of(double x, double y)
{
    foldrajzipont p;
    EXPECT_TRUE(p.koordinatakonverzio("EOV", y, x, 100).ok());
    return p;
}

TEST(GeneralConverterForm, OpensFromTheMenuAndConvertsTheStartPoint)
{
    register_forms();
    EXPECT_TRUE(shell::form_registry::instance().has("koordinatakonvertalo"));

    // Created before the form, so that a message raised while the form is being built would be
    // caught as well.
    ui::message_recorder rec;
    koordinatakonvertalo f;
    EXPECT_EQ(f.windowTitle(), "Koordináta átszámítások");
    EXPECT_EQ(box(f, "tb_eovx")->text(), "246000.00");
    EXPECT_EQ(box(f, "tb_eovy")->text(), "646000.00");
    const foldrajzipont p = wgs_of(246000, 646000);
    EXPECT_EQ(box(f, "tb_wgs_fi")->text(), text::format_number(p.wgs_fi, 8));
    EXPECT_EQ(box(f, "tb_wgs_lambda")->text(), text::format_number(p.wgs_lambda, 8));
    const auto iugg = eovxy_to_latlon_fok({246000, 646000});
    EXPECT_EQ(box(f, "tb_iugg_fi")->text(), text::format_number(iugg->lat_deg, 8));
    EXPECT_EQ(box(f, "tb_wgs_fps_szel")->displayText(), "47°33'28.397\"");
    // The same latitude as in the seconds box: 28.397 seconds are 28.397 / 60 = 0.47328 minutes,
    // which gives 33.47328.
    EXPECT_EQ(box(f, "tb_wgs_fp_szel")->displayText(), "47°33.47328'");
    EXPECT_EQ(box(f, "tb_iugg_fps_hossz")->displayText(), "18°59'43.514\"");
    EXPECT_TRUE(rec.messages().isEmpty());

    // Closing answers nothing.
    press(f, "pb_close");
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(f.valasz(), "");
}

TEST(GeneralConverterForm, ModeEovStartsFromThePointAndHandsItBack)
{
    koordinatakonvertalo f({"EOV", 245800.0, 645800.0});
    EXPECT_EQ(box(f, "tb_wgs_fi")->text(), text::format_number(wgs_of(245800, 645800).wgs_fi, 8));
    press(f, "pb_ok");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The comparison covers the padding too: one blank before the first number and two after the
    // comma.
    EXPECT_EQ(f.valasz(), " 245800.00,  645800.00");
    EXPECT_EQ(f.hivas_tipus(), "EOV");

    // Without a point of its own the start values stay unconverted.
    koordinatakonvertalo g({"EOV", 0.0, 645800.0});
    // A zero x alone is enough to count as no point. The given y of 645800 is dropped with it, as
    // the conversion for 246000, 646000 further down shows.
    EXPECT_EQ(box(g, "tb_wgs_fi")->text(), "47.00000000");
    EXPECT_EQ(box(g, "tb_iugg_lambda")->text(), "19.00000000");
    EXPECT_EQ(box(g, "tb_wgs_fps_szel")->displayText(), "  °  '  .   \"");
    // Leaving a box converts.
    QTest::keyClick(box(g, "tb_eovx"), Qt::Key_Return);
    EXPECT_EQ(box(g, "tb_wgs_fi")->text(), text::format_number(wgs_of(246000, 646000).wgs_fi, 8));
}

TEST(GeneralConverterForm, TypedValuesConvertWhenTheBoxIsLeft)
{
    ui::message_recorder rec;
    koordinatakonvertalo f({"EOV", 246000.0, 646000.0});

    // A comma typed enters a decimal point.
    type_and_leave(f, "tb_eovx", "246100,5");
    EXPECT_EQ(box(f, "tb_eovx")->text(), "246100.50");
    // Compared exactly, because 246100.5 has an exact binary form and the typed text must reach
    // the values unrounded.
    EXPECT_EQ(f.values().eov.x, 246100.5);
    EXPECT_EQ(box(f, "tb_wgs_fi")->text(), text::format_number(wgs_of(246100.5, 646000).wgs_fi, 8));

    // The mask takes digits only.
    type_and_leave(f, "tb_iugg_fps_szel", "4733xy00000");
    // The mask has nine places for digits. The refused x and y use up none of them, so 47, 33, 00
    // and 000 fall into their own groups.
    EXPECT_EQ(box(f, "tb_iugg_fps_szel")->displayText(), "47°33'00.000\"");
    // Only the latitude was typed, so the expected grid point pairs 47.55 degrees with the
    // longitude the form still holds.
    const auto eov = lalo_to_eov({47 + 33.0 / 60, f.values().iugg.lon_deg});
    EXPECT_EQ(f.values().eov.x, eov->x);
    EXPECT_EQ(f.values().iugg.lat_deg, 47 + 33.0 / 60);
    // An IUGG entry goes to the grid first and from there to WGS84. The exact comparison holds
    // only while the form follows that same path.
    EXPECT_EQ(f.values().wgs.lat_deg, wgs_of(eov->x, eov->y).wgs_fi);

    // A WGS84 degree box converts through the geographic point.
    type_and_leave(f, "tb_wgs_lambda", "19,5");
    EXPECT_EQ(f.values().wgs.lon_deg, 19.5);
    foldrajzipont back;
    // For WGS the longitude comes before the latitude, just as y comes before x for EOV.
    EXPECT_TRUE(back.koordinatakonverzio("WGS", 19.5, f.values().wgs.lat_deg, 100).ok());
    EXPECT_EQ(f.values().eov.y, back.eovy);
    EXPECT_TRUE(rec.messages().isEmpty());

    // Nine degrees is written with a blank before the digit.
    type_and_leave(f, "tb_wgs_lambda", "9.5");
    EXPECT_EQ(box(f, "tb_wgs_fps_hossz")->displayText(), " 9°30'00.000\"");
    EXPECT_EQ(box(f, "tb_wgs_fp_hossz")->displayText(), " 9°30.00000'");
}

TEST(GeneralConverterForm, BadInputWarnsAndLosesNothing)
{
    ui::message_recorder rec;
    koordinatakonvertalo f;
    // A copy, so it keeps the start values while the form goes on changing its own.
    const general_converter before = f.values();

    type_and_leave(f, "tb_eovx", "-");
    // Fatal, because at(0) on an empty list would be out of range.
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).code, ui::msg_warning);
    EXPECT_TRUE(rec.messages().at(0).text.contains("nem értelmezhető"));
    EXPECT_EQ(box(f, "tb_eovx")->text(), "246000.00");

    // A point the formulas cannot reach is refused, never shown as NaN.
    type_and_leave(f, "tb_wgs_lambda", "90");
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages().at(1).text.contains("értelmezési tartományán"));
    // A refused point must leave the grid values and the degrees together as they were. The box is
    // then written again from the kept value, so the typed 90 disappears.
    EXPECT_EQ(f.values().eov.x, before.eov.x);
    EXPECT_EQ(f.values().wgs.lon_deg, before.wgs.lon_deg);
    EXPECT_EQ(box(f, "tb_wgs_lambda")->text(), text::format_number(before.wgs.lon_deg, 8));
    EXPECT_FALSE(box(f, "tb_eovy")->text().contains("nan", Qt::CaseInsensitive));
}

TEST(GeneralConverterForm, WgsDegreeMinuteSecondMode)
{
    // In this mode the point comes as bare digits: 473328397 stands for 47°33'28.397" and
    // 185939458 for 18°59'39.458".
    koordinatakonvertalo f({"WGS84_FPM", "473328397", "185939458"});
    // A thousandth of a second of latitude is about 0.03 m on the ground, so digits of this length
    // can bring the start point back only to within a few centimetres.
    EXPECT_NEAR(f.values().eov.x, 246000, 0.05);
    EXPECT_NEAR(f.values().eov.y, 646000, 0.05);
    press(f, "pb_ok");
    EXPECT_EQ(f.valasz(), "473328397, 185939458");
}

TEST(PostalConverterForm, FreeTextIsCleanedAndCheckedAgainstTheCountry)
{
    ui::message_recorder rec;
    qav_koordinatakonvertalo f({"EOV", 245800.0, 645800.0});
    EXPECT_EQ(box(f, "tb_eovx")->text(), "245800.0000");
    EXPECT_EQ(box(f, "tb_wgs_fi")->text(), QString::number(wgs_of(245800, 645800).wgs_fi, 'f', 9));
    EXPECT_EQ(box(f, "tb_wgs_fps_szel")->displayText().right(2), " \"");  // last place blank

    // Put in as a whole, blank and comma included, to check the cleaning. The result keeps its
    // single decimal and is not padded to the four decimals of the start value.
    box(f, "tb_eovy")->setText("650 000,5");
    QTest::keyClick(box(f, "tb_eovy"), Qt::Key_Return);
    EXPECT_EQ(box(f, "tb_eovy")->text(), "650000.5");
    EXPECT_TRUE(rec.statuses().isEmpty());

    // Outside the country: the warning, and the value converted all the same.
    const QString fi_before = box(f, "tb_wgs_fi")->text();
    type_and_leave(f, "tb_eovx", "40000");
    // The range warning arrives as a status and not as a message, which is why the message list
    // can still be empty at the end. 40000 lies below the lower limit of 43768.9.
    ASSERT_EQ(rec.statuses().size(), 1);
    EXPECT_TRUE(rec.statuses().at(0).contains("43768.90000000 ... 362939.10000000"));
    EXPECT_NE(box(f, "tb_wgs_fi")->text(), fi_before);

    type_and_leave(f, "tb_eovx", "abc");
    EXPECT_EQ(box(f, "tb_eovx")->text(), "");
    // Text without a number in it empties the box and adds one more status.
    EXPECT_EQ(rec.statuses().size(), 2);

    // At most ten characters are typed.
    type_and_leave(f, "tb_eovx", "123456789012");
    EXPECT_EQ(box(f, "tb_eovx")->text(), "1234567890");

    type_and_leave(f, "tb_eovx", "245800");
    // The box still holds 650000.5 from the cleaning step, so both coordinates have to be set
    // again before the answer is read.
    box(f, "tb_eovy")->setText("645800");
    QTest::keyClick(box(f, "tb_eovy"), Qt::Key_Return);
    press(f, "pb_ok");
    EXPECT_EQ(f.valasz(), "245800, 645800");
    EXPECT_TRUE(parse_eov_answer(f.valasz()));
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST(PostalConverterForm, DegreesModeAndTexts)
{
    ui::message_recorder rec;
    // With zeros for both values the form starts from its own 47.50 and 19.00 degrees.
    qav_koordinatakonvertalo f({"FILAMBDA", 0.0, 0.0});
    EXPECT_EQ(box(f, "tb_wgs_fi")->text(), "47.50");
    EXPECT_EQ(box(f, "tb_wgs_lambda")->text(), "19.00");
    foldrajzipont p;
    EXPECT_TRUE(p.koordinatakonverzio("WGS", 19.0, 47.5, 100).ok());
    EXPECT_EQ(box(f, "tb_eovx")->text(), QString::number(p.eovx, 'f', 4));

    // A degree-minute text gives the degrees with nine decimals.
    type_and_leave(f, "tb_wgs_fp_szel", "473050000");
    // The digits read as 47 degrees and 30.50000 minutes, and 30.5 / 60 = 0.508333333.
    EXPECT_EQ(box(f, "tb_wgs_fi")->text(), "47.508333333");
    press(f, "pb_ok");
    // Latitude first. The longitude was not touched, so it goes back with the two decimals of its
    // start text.
    EXPECT_EQ(f.valasz(), "47.508333333, 19.00");
    const auto g = parse_degrees_answer(f.valasz());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->lon_deg, 19.0);
    EXPECT_TRUE(rec.messages().isEmpty());
}

}  // namespace
}  // namespace qaltin::geodesy
