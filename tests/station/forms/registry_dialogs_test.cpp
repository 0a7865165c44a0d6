// The effective-height editor and the composite antenna pattern driven as a user drives them:
// opened by name as the station page and the antenna register open them, boxes typed,
// buttons pressed, the answers as the callers take them.
// With QALTIN_SCREENSHOT_DIR set, each dialog is also saved there as a picture.

#include "station/dialogs/forms/dialog_forms.h"
#include "station/dialogs/forms/f_antsummakar.h"
#include "station/dialogs/forms/f_heff.h"
#include "station/registers/forms/register_frame_ui.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registry/forms/station_tariff.h"

#include "antenna_fixture.h"
#include "common/menu_choice.h"
#include "forms/form_picture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace antenna_testing {
namespace {

using qaltin::testing::choose_in_next_menu;
using qaltin::testing::picture;

// Drives the dialogs from inside their own modal loops. A test queues a callback with when_shown,
// then calls the editor, clicks the button or opens the menu that puts the dialog up. The callback
// finds widgets by object name through child, types, presses and closes the dialog, after which
// the blocked call returns and the test checks the answer, the database or the register form. The
// callback must be queued first, because the opening call does not come back until the dialog is
// closed. The fixtures register the dialog forms and seed the rows that the dialogs work on.
template <class T>
T* child(QWidget& w, const char* name)
{
    auto* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Types into a box and leaves it.
void type(QWidget& w, const char* name, const QString& text)
{
    // setText moves no focus, so the signal of leaving the box is emitted by hand. The range
    // checks that the tests expect show their message at that point.
    auto* box = child<number_edit>(w, name);
    box->setText(text);
    Q_EMIT box->left_box();
}

// Runs `drive` on the modal dialog of type T once it is up (a menu may come first).
template <class T>
void when_shown(std::function<void(T&)> drive, int tries = 200)
{
    // The first look comes as soon as the event loop runs, later ones 10 ms apart. With 200
    // retries the wait ends after about 2 seconds, and a dialog that never came up fails the test
    // instead of hanging the poll.
    QTimer::singleShot(tries == 200 ? 0 : 10, [drive, tries] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        // A modal widget of another type casts to null as well, so the poll goes on until a T is
        // on top.
        if (!d && tries > 0)
            return when_shown<T>(drive, tries - 1);
        ASSERT_NE(d, nullptr);
        drive(*d);
    });
}

using registry::heff_row;

class RegistryDialogs : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        // The base environment comes first, then the dialog forms, so that the editor a test asks
        // for is already installed.
        registry_env::SetUp();
        register_dialog_forms();
    }
};

// Starts with the single height 30 at direction 90 and follows it through adding, filling up, grid
// editing and a fixed correction. Each step builds on the rows the one before left, so the order
// of the presses matters.
TEST_F(RegistryDialogs, TheStationPagesHeffButtonGetsTheEditedHeightsAndTheirMean)
{
    const registry::heff_editor editor = registry::installed_heff_editor(nullptr);
    ASSERT_TRUE(editor);
    // Queued before the editor is called further down, which blocks until pb_ok is pressed in
    // here.
    when_shown<f_heff>([this](f_heff& f) {
        EXPECT_EQ(child<QTableWidget>(f, "gr_heff")->rowCount(), 1);
        EXPECT_EQ(child<QLineEdit>(f, "heffatlag")->text(), QStringLiteral("30.00"));
        // Refused as the press takes the focus: 0 … 360. The press adds nothing.
        type(f, "get_irany", QStringLiteral("361"));
        EXPECT_TRUE(rec.saw(QStringLiteral("Az érték a megengedett tartományon kívül esik: 0 … 360")));
        // The refused 361 must not become a row, so the grid still holds only direction 90.
        child<QPushButton>(f, "pb_addset")->click();
        EXPECT_EQ(child<QTableWidget>(f, "gr_heff")->rowCount(), 1);
        type(f, "get_irany", QStringLiteral("0"));
        type(f, "get_heff", QStringLiteral("10"));
        child<QPushButton>(f, "pb_addset")->click();
        // Fills up to 12 directions, 30 degrees apart. Rows already there keep their heights, so
        // 90 lands at index 3 with its 30.00, and the new ones count as 0 in the mean.
        child<QPushButton>(f, "pb_irany12")->click();
        auto* grid = child<QTableWidget>(f, "gr_heff");
        ASSERT_EQ(grid->rowCount(), 12);
        EXPECT_EQ(grid->item(3, 0)->text(), QStringLiteral("90"));
        EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("30.00"));
        grid->item(1, 1)->setText(QStringLiteral("20"));  // direction 30 typed in the grid
        // The mean runs over all 12 rows, those at 0 included: (10 + 20 + 30) / 12 = 5.00.
        EXPECT_EQ(child<QLineEdit>(f, "heffatlag")->text(), QStringLiteral("5.00"));
        // The correction is taken off each row, not just the filled ones: 10 becomes 5, 20 becomes
        // 15, and an untouched 0 becomes -5.
        type(f, "get_hefffixmod", QStringLiteral("5"));
        child<QPushButton>(f, "pb_hefffixmod")->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("12darab heff érték módosítva.")));
        picture(f, QStringLiteral("f_heff"));
        child<QPushButton>(f, "pb_ok")->click();
    });
    const registry::heff_editor_answer a = editor({{90, 30}}, 240050, 648050);
    EXPECT_EQ(a.answer, 0);  // (10 + 20 + 30) / 12 - 5
    // The rows come back ordered by direction although 90 was there before 0 was added: index 0 is
    // direction 0 and index 11 is direction 330.
    ASSERT_EQ(a.heights.size(), 12);
    EXPECT_EQ(a.heights.at(0).irany, 0);
    EXPECT_EQ(a.heights.at(0).heff, 5);
    EXPECT_EQ(a.heights.at(1).heff, 15);
    EXPECT_EQ(a.heights.at(11).irany, 330);
    EXPECT_EQ(a.heights.at(11).heff, -5);
}

// Two ways out without a usable mean have their own answers: -2002 for a cancelled editor and -999
// for one accepted with no heights.
TEST_F(RegistryDialogs, HeffEditorCancelledOrLeftEmpty)
{
    const registry::heff_editor editor = registry::installed_heff_editor(nullptr);
    when_shown<f_heff>([](f_heff& f) {
        // Fills the grid before cancelling, so the cancel is tried on an editor with changes in
        // it.
        child<QPushButton>(f, "pb_irany36")->click();
        child<QPushButton>(f, "pb_esc")->click();
    });
    EXPECT_EQ(editor({{0, 12}}, 240050, 648050).answer, -2002);

    when_shown<f_heff>([this](f_heff& f) {
        auto* grid = child<QTableWidget>(f, "gr_heff");
        // An editor opened without heights still shows one row, with -1 in both columns. It is
        // only a placeholder: accepting it gives back an empty list, not a height of -1.
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("-1"));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("-1.00"));
        // Outside the gate: nothing is computed.
        child<QPushButton>(f, "pb_dtmszamit")->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("Helytelen Eov koordináták!")));
        child<QPushButton>(f, "pb_ok")->click();
    });
    // The coordinates 0, 0 are what makes the terrain calculation refuse to run.
    const registry::heff_editor_answer none = editor({}, 0, 0);
    EXPECT_EQ(none.answer, -999);
    EXPECT_TRUE(none.heights.isEmpty());
}

// The registry window's heff button with the editor, and the heights reaching the registry
// with the window's save.
class HeffButton : public RegistryDialogs {
protected:
    void SetUp() override
    {
        RegistryDialogs::SetUp();
        // The seeding uses a session of its own, closed before a window opens. The partner goes in
        // before the network and the network before the site, as each row stores the id of the one
        // above it.
        registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto put = [&](const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
            return qaltin::testing::put_row(s, table, values);
        };
        const qint64 owner = put("partner", {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net = put("halozat", {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", "3"}, {"alszolgalat", "531"}});
        // The stored mean agrees with the two heights put in below: (40 + 54.5) / 2 = 47.25.
        site = put("site", {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Kékestető"}, {"darabszam", 1}, {"eovx", 283000}, {"eovy", 722000},
                            {"heffatlag", 47.25}});
        put("siteheff", {{"siteid", site}, {"irany", 0}, {"heff", 40}});
        put("siteheff", {{"siteid", site}, {"irany", 180}, {"heff", 54.5}});
        s.close();
        // Drops whatever the seeding reported, so that later checks see messages from the test
        // alone.
        rec.clear();
    }
    // Binds the seeded site's id to the single placeholder in the query. A failed query or an
    // empty result gives -1, which no expected count or height here equals.
    qint64 scalar(const QString& sql) const
    {
        auto q = registry_db().exec(sql, {site});
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    // Opens the window on the station, presses the heff button and fills 12 directions.
    std::unique_ptr<registry::qev_adatkarbantarto> edited()
    {
        auto w = std::make_unique<registry::qev_adatkarbantarto>();
        w->show();
        w->read_for_test(net, site);
        // Must be queued before the click on pb_heff, which stays inside the modal editor until
        // pb_ok is pressed. The two rows seen first show that the stored heights were handed over.
        when_shown<f_heff>([](f_heff& f) {
            EXPECT_EQ(child<QTableWidget>(f, "gr_heff")->rowCount(), 2);
            child<QPushButton>(f, "pb_irany12")->click();
            child<QPushButton>(f, "pb_ok")->click();
        });
        // The button is on the station page.
        w->findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(1);
        w->findChild<QToolButton*>(QStringLiteral("pb_heff"))->click();
        return w;
    }
    qint64 net = 0, site = 0;
};

TEST_F(HeffButton, TheEditedHeightsAreSavedWithTheStation)
{
    auto w = edited();
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("pb_heff"))->text(), QStringLiteral("Heff: 7.88"));  // 94.5 / 12
    w->adatmentes();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM siteheff WHERE siteid = ?")), 12);
    // Heights are compared times 100 as whole numbers: 54.5 reads as 5450, so the stored height at
    // 180 came through the fill unchanged.
    EXPECT_EQ(scalar(QStringLiteral("SELECT heff * 100 FROM siteheff WHERE siteid = ? AND irany = 180")), 5450);
    // The rounded mean is what gets stored: 7.875 is saved as 7.88 and reads as 788.
    EXPECT_EQ(scalar(QStringLiteral("SELECT heffatlag * 100 FROM site WHERE siteid = ?")), 788);
}

// The station row and its heights are saved together or not at all: when a height fails, the old
// mean and both old height rows must still be there.
TEST_F(HeffButton, ASaveWhoseHeightCannotBeWrittenLeavesTheStationAsItWas)
{
    // The trigger makes each insert into siteheff fail. It is created only now because SetUp has
    // to insert its own two heights first.
    ASSERT_TRUE(registry_db().exec(QStringLiteral("CREATE TRIGGER spoil BEFORE INSERT ON siteheff BEGIN SELECT RAISE(ABORT, 'nem'); END")));
    auto w = edited();
    w->adatmentes();
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni az állomás adatait")));
    EXPECT_TRUE(rec.saw(QStringLiteral("A mentést visszavontam, az adatbázis változatlan maradt.")));
    // Still the 2 seeded rows, so any removal of old heights made during the save was undone too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM siteheff WHERE siteid = ?")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT heffatlag * 100 FROM site WHERE siteid = ?")), 4725);
    // The edited heights stay on screen for another try.
    EXPECT_EQ(w->sheet().a_siteheff.size(), 12);
}

class CompositeDialog : public AntennaRegister {
protected:
    void SetUp() override
    {
        AntennaRegister::SetUp();
        register_dialog_forms();
        // Two antennas, each pointing to its own horizontal pattern. The second name has 28
        // characters, more than the dialog's box shows.
        for (const auto& [nev, irkarid] : {std::pair{"Dipol", 71}, std::pair{"Panel hosszú nevű antenna 18", 72}}) {
            ids.append(qaltin::testing::put_row(form->logic().session(), "antenna",
                                                {{"nev", QString::fromUtf8(nev)}, {"tipus", QStringLiteral("kh")}, {"irkarid_hor", irkarid}}));
            // Eight points, 0 to 315 in steps of 45. Pattern 71 is flat at 0, while pattern 72
            // rises with direction, for example 90 / 20 = 4.5, so the two differ.
            for (int d = 0; d < 360; d += 45)
                qaltin::testing::put_row(form->logic().session(), "antennairkar",
                                         {{"irkarid", irkarid}, {"irany", double(d)}, {"csill", irkarid == 71 ? 0.0 : d / 20.0}});
        }
    }
    QList<qint64> ids;
};

TEST_F(CompositeDialog, TheAntennaRegistersToolMenuBuildsThePatternIntoItsHorizontalSlot)
{
    when_shown<f_antsummakar>([this](f_antsummakar& f) {
        // Read by the replaced picker through a reference, so each click below gets the value set
        // just before it. The -1 stands for a picker closed without a choice.
        qint64 answer = -1;
        f.logic().pick = [&](const pick_request& req) {
            EXPECT_EQ(req.table, QStringLiteral("antenna"));
            return answer;
        };
        QTest::mouseClick(child<QWidget>(f, "lb_antnev1"), Qt::LeftButton);
        EXPECT_TRUE(rec.saw(QStringLiteral("Nem történt választás!")));
        answer = ids.at(0);
        QTest::mouseClick(child<QWidget>(f, "lb_antnev1"), Qt::LeftButton);
        answer = ids.at(1);
        QTest::mouseClick(child<QWidget>(f, "lb_antnev2"), Qt::LeftButton);
        EXPECT_EQ(child<QLineEdit>(f, "get_antnev1")->text(), QStringLiteral("DIPOL"));
        // Names appear in capitals, and the long one stops after 25 characters, losing its final
        // number.
        EXPECT_EQ(child<QLineEdit>(f, "get_antnev2")->text(), QStringLiteral("PANEL HOSSZÚ NEVŰ ANTENNA"));
        EXPECT_EQ(child<QLineEdit>(f, "get_anttipus2")->text(), QStringLiteral("KH"));
        EXPECT_FALSE(child<QWidget>(f, "get_irany1")->isEnabled());
        // isVisibleTo asks whether the box would show within the dialog, so the answer depends on
        // the box's own state. It stays hidden until the second spacing option is chosen.
        EXPECT_FALSE(child<QWidget>(f, "get_irkoz")->isVisibleTo(&f));

        // A right click puts -99.9 into the box, and the build then treats the second power as not
        // entered and refuses.
        QTest::mouseClick(child<QWidget>(f, "get_pant2"), Qt::RightButton);
        EXPECT_EQ(child<QLineEdit>(f, "get_pant2")->text(), QStringLiteral("-99.9"));
        child<QPushButton>(f, "pb_szerkesztes")->click();
        EXPECT_TRUE(rec.saw(QStringLiteral("Nincs rögzítve a második antennába táplált teljesítmény!")));

        child<QRadioButton>(f, "rb_iranykoz_2")->click();
        EXPECT_TRUE(child<QWidget>(f, "get_irkoz")->isVisibleTo(&f));
        type(f, "get_irkoz", QStringLiteral("61"));
        EXPECT_TRUE(rec.saw(QStringLiteral("A megadható irányköz 1 és 60 között lehet!")));
        // A refused spacing is not left in the box: 61 falls back to 10.
        EXPECT_EQ(child<QLineEdit>(f, "get_irkoz")->text(), QStringLiteral("10"));
        type(f, "get_irkoz", QStringLiteral("30"));
        auto* pant2 = child<QLineEdit>(f, "get_pant2");
        pant2->clear();
        // Real key presses are sent so that the handling of typed input is exercised: the decimal
        // comma ends up as a point.
        QTest::keyClicks(pant2, QStringLiteral("3,5"));
        EXPECT_EQ(pant2->text(), QStringLiteral("3.5"));
        child<QLineEdit>(f, "get_irany2")->setText(QStringLiteral("90"));
        picture(f, QStringLiteral("f_antsummakar"));
        // This press builds the pattern; the cancel after it only closes the dialog, and the
        // result stays in the register.
        child<QPushButton>(f, "pb_szerkesztes")->click();
        child<QPushButton>(f, "pb_esc")->click();
    });
    // The register's tool menu opens the dialog.
    choose_in_next_menu(QStringLiteral("Antenna karakterisztika összegzés"));
    // Blocks through both the menu and the dialog. The menu choice and the dialog driver therefore
    // have to be armed beforehand.
    form->import_vezerlo();
    EXPECT_EQ(form->logic().slot_id(slot_hor), -3);
    // With the spacing of 30, the steps from 0 to 360 with both ends counted make 360 / 30 + 1 =
    // 13 points.
    EXPECT_EQ(form->logic().points(-3)->size(), 13);
    EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("irkarid_hor"))->text(), QStringLiteral("-3"));
}

}  // namespace
}  // namespace antenna_testing
