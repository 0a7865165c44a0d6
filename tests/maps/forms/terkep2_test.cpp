// The map window on the screen: its markers as widgets at their EOV places, the shortcut
// menu, the control panel's buttons and the settings dialog's buttons. With
// QALTIN_SCREENSHOT_DIR set, the settings dialog is saved there as a picture.

#include "maps/forms/maps_forms.h"
#include "maps/forms/terkep.h"
#include "maps/forms/terkep2.h"
#include "maps/forms/terkep2_setup.h"
#include "maps/layers/map_data.h"

#include "common/main_window_support.h"
#include "common/qstring_print.h"
#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;

namespace {

class Terkep2Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* d : {"tmp", "mapdbf", "mappic"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(d)));
        ctx.radioenv.set_default();
        ctx.cur_user.jog = 63;  // the running program's user has every right
        ctx.radioenv.start_dir = dir.path();
        ctx.radioenv.tmpdir = QStringLiteral(".\\tmp\\");
        ctx.radioenv.mapdir = QStringLiteral(".\\mapdbf\\");
        ctx.radioenv.mappicdir = QStringLiteral(".\\mappic\\");
        shell::public_paths paths;
        paths.start_dir = dir.path();
        paths.path_workdir = ctx.radioenv.tmpdir;
        paths.path_mapdir = ctx.radioenv.mapdir;
        paths.path_mappicdir = ctx.radioenv.mappicdir;
        ctx.paths = paths;
        db::database db = *db::database::open(db::directory_tables_path(dir.file(QStringLiteral("mapdbf"))));
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE ukonth (ukhtip INTEGER, ukhtipsz INTEGER, ukhnev TEXT)")));
        for (const auto& [tip, sz, nev] : {std::tuple{12, 1, "Gázvezeték"}, std::tuple{12, 2, "Olajvezeték"},
                                           std::tuple{30, 1, "Vasútvonal"}})
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO ukonth VALUES (?, ?, ?)"), {tip, sz, QString::fromUtf8(nev)}));
        db::database pics = *db::database::open(db::directory_tables_path(dir.file(QStringLiteral("mappic"))));
        ASSERT_TRUE(pics.exec(QStringLiteral("CREATE TABLE mappich (mph_kod INTEGER, mph_nev TEXT)")));
        ASSERT_TRUE(pics.exec(QStringLiteral("INSERT INTO mappich VALUES (7, 'Győr és környéke')")));
    }
    std::unique_ptr<terkep2> window(const terkep_startparameter* start = nullptr)
    {
        auto w = std::make_unique<terkep2>(nullptr, start);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    QString work_dir() const { return dir.file(QStringLiteral("tmp")); }

    qaltin::testing::temp_dir dir;
    shell::app_context ctx;
    ui::message_recorder rec;
};

}  // namespace

TEST_F(Terkep2Window, a_marker_with_an_icon_and_no_icon_file_shows_the_default_icon_at_its_place)
{
    terkep_startparameter start;
    start.maximised = false;
    start.width = 720;
    start.height = 520;
    const auto w = window(&start);
    terkep2_map& map = w->map();
    terkep_objektum& m = map.add_terkep_objektum(QStringLiteral("jarmu"), QStringLiteral("QDR-001"), true,
                                                 dir.file(QStringLiteral("nincs.ico")));
    map.setpozicio_eov(m, 210000, 690000);
    auto* shown = w->findChild<QWidget*>(QStringLiteral("jarmu"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->height(), 29);
    auto* icon = shown->findChild<QLabel*>(QStringLiteral("ikon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(icon->pixmap().isNull());
    auto* label = shown->findChild<QLabel*>(QStringLiteral("felirat"));
    EXPECT_EQ(label->text(), QStringLiteral(" QDR-001 "));
    // The label is as wide as its caption needs.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    const auto placed_at = [&] {
        const QPointF p = map.view.eov_to_pixel(210000, 690000);
        return QPoint(qRound(p.x()) - 5, qRound(p.y()) - 5);
    };
    EXPECT_EQ(shown->pos(), placed_at());
    // Every redraw places it anew.
    map.mouse_move({200, 200});
    map.key_press(key::pgup, 0);
    EXPECT_EQ(shown->pos(), placed_at());
    map.pan(6);
    EXPECT_EQ(shown->pos(), placed_at());
    // Without the icon flag it is one line high and shows no icon.
    map.add_terkep_objektum(QStringLiteral("felirat2"), QStringLiteral("B"), false, QString());
    auto* plain = w->findChild<QWidget*>(QStringLiteral("felirat2"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->height(), 19);
    EXPECT_FALSE(plain->findChild<QLabel*>(QStringLiteral("ikon"))->isVisible());
}

TEST_F(Terkep2Window, a_picture_on_the_map_passes_its_clicks_on)
{
    const auto w = window();
    auto* image = new terkep_image(QString(), w.get());
    image->setGeometry(100, 120, 40, 30);
    image->show();
    w->map().pb_nagyit();
    const geodesy::eov_point at = w->map().view.pixel_to_eov(QPointF(105, 127));
    QTest::mouseMove(image, QPoint(5, 7));
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(5, 7));
    EXPECT_EQ(w->map().lmb_act, 0);
    EXPECT_DOUBLE_EQ(w->map().view.map_kpex, at.x);
    EXPECT_DOUBLE_EQ(w->map().view.map_kpey, at.y);
}

TEST_F(Terkep2Window, the_shortcut_menu_offers_the_fixed_scales)
{
    const auto w = window();
    std::unique_ptr<QMenu> menu(w->build_menu());
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Ref.pont áthelyezés"), QStringLiteral("Zoom 2x"),
                                    QStringLiteral("Zoom 0.5x"), QStringLiteral("Zoom Magyarország"),
                                    QStringLiteral("Zoom Fix"), QStringLiteral("Kép frissítés"),
                                    QStringLiteral("Információ"), QStringLiteral("Térkép beállítások ..."),
                                    QStringLiteral("BMP beállítások ...")}));
    QMenu* fixed = menu->actions()[4]->menu();
    ASSERT_NE(fixed, nullptr);
    ASSERT_EQ(fixed->actions().size(), 7);
    EXPECT_EQ(fixed->actions()[3]->text(), QStringLiteral("Zoom 1:250000"));
    fixed->actions()[3]->trigger();
    EXPECT_EQ(w->map().lmb_act, 18);
    EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
    // A right click opens the menu at the mouse; closing it without a choice says the
    // function is being developed.
    w->map().click({400, 300});  // the fixed scale done: idle again
    ASSERT_EQ(w->map().lmb_act, 0);
    EXPECT_DOUBLE_EQ(w->map().view.map_dey, 75000);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 300), w->mapToGlobal(QPointF(400, 300)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    bool popped = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = true;
            popup->close();
        }
    });
    QApplication::sendEvent(w.get(), &press);
    EXPECT_TRUE(popped);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Fejlesztés alatt a kért funkció"));
    EXPECT_EQ(rec.messages()[0].code, ui::mb_ok);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Üzenet"));
}

TEST_F(Terkep2Window, the_panel_buttons_drive_the_map)
{
    const auto w = window();
    terkep2_map& map = w->map();
    const double dey = map.view.map_dey;
    const double centre_y = map.view.map_kpey;
    w->findChild<QToolButton*>(QStringLiteral("pb_mapmove6"))->click();
    EXPECT_DOUBLE_EQ(map.view.map_kpey, centre_y + 0.6 * dey);
    auto* vonal = w->findChild<QToolButton*>(QStringLiteral("pb_vonal"));
    vonal->click();
    EXPECT_EQ(map.lmb_act, tool::vonal);
    // An armed tool's caption takes the button's colour.
    EXPECT_EQ(vonal->palette().color(QPalette::ButtonText), vonal->palette().color(QPalette::Button));
    QTest::mouseMove(w.get(), QPoint(300, 300));
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(400, 350));
    vonal->click();
    EXPECT_EQ(map.lmb_act, 0);
    EXPECT_EQ(vonal->palette().color(QPalette::ButtonText), QColor(Qt::black));
    // The readout shows the mouse position.
    QTest::mouseMove(w.get(), QPoint(350, 320));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("say_eger_eovxy"))->text(),
              position_text(map.view.pixel_to_eov(QPointF(350, 320))));
    // Keys reach the map even while a control has the focus.
    w->findChild<QToolButton*>(QStringLiteral("pb_nagyit"))->setFocus();
    QTest::keyClick(w.get(), Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(map.view.map_dey, 2 * dey);
}

TEST_F(Terkep2Window, kilep_changes_nothing_and_beallit_gives_the_controls)
{
    mapsetup given;
    given.mapscale = 1;
    given.ukhview = {{QStringLiteral("*"), QStringLiteral("  30001")}};
    {
        terkep2_setup dialog(&given, terkep2_setup_dirs());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Térkép általános beállításai  /Ver:2/"));
        auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("list_ukhview"));
        ASSERT_EQ(list->rowCount(), 3);
        EXPECT_EQ(list->item(2, 0)->text(), QStringLiteral("*"));
        EXPECT_EQ(list->item(0, 2)->text(), QStringLiteral("Gázvezeték"));
        dialog.findChild<QCheckBox*>(QStringLiteral("get_mapscale"))->setChecked(false);
        EXPECT_FALSE(dialog.findChild<QCheckBox*>(QStringLiteral("get_mapkozigh"))->isEnabled());
        dialog.findChild<QPushButton*>(QStringLiteral("pb_kilep"))->click();
        EXPECT_FALSE(dialog.ret_msupclass());
    }
    // Nothing was stored: the table does not even exist.
    {
        db::database db = *db::database::open(db::directory_tables_path(work_dir()));
        EXPECT_FALSE(db.table_exists(QStringLiteral("mapsetup")));
    }
    terkep2_setup dialog(&given, terkep2_setup_dirs());
    dialog.findChild<QCheckBox*>(QStringLiteral("get_mapscale"))->setChecked(false);
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("list_ukhview"));
    const QPoint first = list->visualRect(list->model()->index(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("*"));
    if (const QString pictures = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(QDir(pictures).filePath(QStringLiteral("terkep2_setup.png")));
    }
    dialog.findChild<QPushButton*>(QStringLiteral("pb_beallit"))->click();
    ASSERT_TRUE(dialog.ret_msupclass());
    EXPECT_EQ(dialog.ret_msupclass()->mapscale, 0);
    EXPECT_EQ(dialog.ret_msupclass()->ukhview,
              (QList<tick_row>{{QStringLiteral("*"), QStringLiteral("  12001")},
                               {QStringLiteral(" "), QStringLiteral("  12002")},
                               {QStringLiteral("*"), QStringLiteral("  30001")}}));

    // Through the window: the grid goes with the settings that came back.
    const auto w = window();
    EXPECT_TRUE(w->map().eovskalaenable);
    w->map().settings_changed(*dialog.ret_msupclass());
    EXPECT_FALSE(w->map().eovskalaenable);
}

TEST_F(Terkep2Window, opened_by_name_it_needs_no_caller)
{
    register_forms();
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("terkep2"), nullptr));
    QApplication::processEvents();
    terkep2* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<terkep2*>(top); t && t->isVisible())
            shown = t;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Térkép_2"));
    QPointer<terkep2> guard(shown);
    shown->findChild<QToolButton*>(QStringLiteral("pb_kilep"))->click();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(Terkep2Window, the_dialogs_answer_by_name)
{
    register_forms();
    const std::optional<QVariant> loaded =
        shell::form_registry::instance().call(QStringLiteral("terkep2_setup"), nullptr, {QStringLiteral("LOAD")});
    ASSERT_TRUE(loaded && loaded->canConvert<mapsetup>());
    EXPECT_EQ(loaded->value<mapsetup>().cityminfo, 8000);

    // "SETUP" with the window's object: the user ticks a contour and saves.
    mapsetup object = loaded->value<mapsetup>();
    object.mapviz = 1;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QTableWidget*>(QStringLiteral("list_ukhview"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 1)).center());
        dialog->findChild<QPushButton*>(QStringLiteral("pb_save"))->click();
    });
    const std::optional<QVariant> saved = shell::form_registry::instance().call(
        QStringLiteral("terkep2_setup"), nullptr, {QStringLiteral("SETUP"), QVariant::fromValue(object)});
    ASSERT_TRUE(saved && saved->canConvert<mapsetup>());
    EXPECT_EQ(saved->value<mapsetup>().mapviz, 1);
    const mapsetup again = shell::form_registry::instance()
                               .call(QStringLiteral("terkep2_setup"), nullptr, {QStringLiteral("LOAD")})
                               ->value<mapsetup>();
    EXPECT_EQ(again.mapviz, 1);
    EXPECT_EQ(again.ukhview.value(1), (tick_row{QStringLiteral("*"), QStringLiteral("  12002")}));

    // The older window's dialog: its own caption and a "Kilép" button; leaving it answers nothing.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Térkép általános beállításai"));
        // The stored settings, from the directories the program declared.
        EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("get_mapviz"))->isChecked());
        auto* kilep = dialog->findChild<QPushButton*>(QStringLiteral("pb_kilep"));
        EXPECT_EQ(kilep->text(), QStringLiteral("Kilép"));
        kilep->click();
    });
    const std::optional<QVariant> left =
        shell::form_registry::instance().call(QStringLiteral("terkep_setup"), nullptr, {QStringLiteral("SETUP")});
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->isValid());
}

namespace {

// The picture catalogue of the fixture's picture directory as the map keeps it: one red
// 1:100000 sheet of 10 × 10 km with its upper-left corner at (205000, 675000).
void picture_catalogue(const QString& mappic)
{
    db::database pics = *db::database::open(db::directory_tables_path(mappic));
    ASSERT_TRUE(pics.drop_table(QStringLiteral("mappich")));
    ASSERT_TRUE(layers::make_map_tables(QString(), mappic));
    ASSERT_TRUE(pics.insert(*layers::mappic_catalogue().table(QStringLiteral("mappich")),
                            {{"mph_kod", 7}, {"mph_nev", "Győr és környéke"}, {"mph_file", "gyor.png"},
                             {"mph_bfeovx", 205000}, {"mph_bfeovy", 675000}, {"mph_deovx", 10000},
                             {"mph_deovy", 10000}, {"mph_marany", 100000}}));
    QImage sheet(40, 40, QImage::Format_RGB32);
    sheet.fill(QColor(255, 0, 0));
    ASSERT_TRUE(sheet.save(QDir(mappic).filePath(QStringLiteral("gyor.png"))));
}

}  // namespace

TEST_F(Terkep2Window, the_callers_picture_group_lies_under_the_grid_and_its_calibration_is_edited)
{
    picture_catalogue(dir.file(QStringLiteral("mappic")));
    terkep_startparameter start;
    start.maximised = false;
    start.width = 700;
    start.height = 500;
    start.scale = 100000;
    start.mappiclist = QStringLiteral("Győr és környéke");
    const auto w = window(&start);
    terkep2_map& map = w->map();
    const QImage& picture = w->canvas().image();
    const QPointF centre = map.view.eov_to_pixel(200000, 680000);
    EXPECT_EQ(picture.pixelColor(centre.toPoint() + QPoint(3, 3)), QColor(255, 0, 0));
    // The grid is drawn over it: a line at every kilometre (Y 680000 is one).
    int black = 0;
    for (int y = 0; y < picture.height(); ++y)
        black += picture.pixelColor(qRound(centre.x()), y) == QColor(0, 0, 0);
    EXPECT_GT(black, 100);
    if (const QString pictures = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !pictures.isEmpty())
        w->grab().save(QDir(pictures).filePath(QStringLiteral("terkep2_kep_racs.png")));

    // The calibration browser starts on the ticked sheet under the mouse; a zero extent is
    // refused with its reason, a positive one stored.
    map.mapset.bmpview = {{QStringLiteral("*"), picture_group_key(7)}};
    map.mouse_move(centre);
    std::unique_ptr<QMenu> menu(w->build_menu());
    QAction* bmp = menu->actions().last();
    ASSERT_EQ(bmp->text(), QStringLiteral("BMP beállítások ..."));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Illesztési jellemzők"));
        auto* deovx = dialog->findChild<QLineEdit*>(QStringLiteral("mph_deovx"));
        ASSERT_NE(deovx, nullptr);
        EXPECT_EQ(deovx->text(), QStringLiteral("10000"));
        deovx->setText(QStringLiteral("0"));
        Q_EMIT deovx->editingFinished();
        deovx->setText(QStringLiteral("12000"));
        Q_EMIT deovx->editingFinished();
        dialog->close();
    });
    rec.clear();
    bmp->trigger();
    EXPECT_TRUE(seen);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages()[0].text.contains(QStringLiteral("pozitív"))) << rec.messages()[0].text.toStdString();
    db::database pics = *db::database::open(db::directory_tables_path(dir.file(QStringLiteral("mappic"))));
    EXPECT_EQ(db::read_value(pics, QStringLiteral("SELECT mph_deovx FROM mappich"))->toDouble(), 12000);
}

TEST_F(Terkep2Window, the_calibration_browser_without_a_readable_catalogue_says_so)
{
    const auto w = window();
    std::unique_ptr<QMenu> menu(w->build_menu());
    rec.clear();
    menu->actions().last()->trigger();
    // The catalogue lacks the calibration's fields: the reason stands under the status text.
    ASSERT_FALSE(rec.statuses().isEmpty());
    const QStringList lines = rec.statuses().last().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2) << rec.statuses().last().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Nem található mappich.dbf állomány!"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("hiányzik a(z) mph_file mező"))) << lines[1].toStdString();
    EXPECT_FALSE(lines[1].contains(QLatin1String("no such"))) << lines[1].toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The map a user sees at the first start: the shipped borders, rivers and county seats over
// a calibrated picture, under the EOV grid. With QALTIN_SCREENSHOT_DIR set (under Xvfb with
// QT_QPA_PLATFORM=xcb the screen, otherwise the window) it is saved as terkep2_shipped.png.
TEST_F(Terkep2Window, the_shipped_map_shows_the_country_over_a_picture_under_the_grid)
{
    const QString mappic = dir.file(QStringLiteral("mappic"));
    {
        db::database pics = *db::database::open(db::directory_tables_path(mappic));
        ASSERT_TRUE(pics.drop_table(QStringLiteral("mappich")));
        ASSERT_TRUE(layers::make_map_tables(QString(), mappic));
        // A 1:2000000 sheet of 60 × 90 km north of Lake Balaton.
        ASSERT_TRUE(pics.insert(*layers::mappic_catalogue().table(QStringLiteral("mappich")),
                                {{"mph_kod", 7}, {"mph_nev", "Bakony"}, {"mph_file", "bakony.png"},
                                 {"mph_bfeovx", 250000}, {"mph_bfeovy", 500000}, {"mph_deovx", 60000},
                                 {"mph_deovy", 90000}, {"mph_marany", 2000000}}));
        QImage sheet(180, 120, QImage::Format_RGB32);
        sheet.fill(QColor(255, 236, 170));
        QPainter p(&sheet);
        p.setPen(QPen(QColor(200, 160, 60), 3));
        p.drawRect(sheet.rect().adjusted(1, 1, -2, -2));
        p.end();
        ASSERT_TRUE(sheet.save(QDir(mappic).filePath(QStringLiteral("bakony.png"))));
    }
    terkep_startparameter start;
    start.f_terkep_left = 0;
    start.f_terkep_top = 0;
    start.maximised = false;
    start.width = 1300;
    start.height = 700;
    start.centre_x = 205000;
    start.centre_y = 660000;
    start.scale = 1500000;
    start.mappiclist = QStringLiteral("Bakony");
    const auto w = window(&start);
    terkep2_map& map = w->map();
    const QImage& picture = w->canvas().image();
    // The borders in red, the rivers and lakes in blue, the sheet under them.
    int red = 0, blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c == QColor(255, 0, 0);
            blue += c == QColor(0, 0, 255);
        }
    EXPECT_GT(red, 2000);
    EXPECT_GT(blue, 1000);
    EXPECT_EQ(picture.pixelColor(map.view.eov_to_pixel(245000, 505000).toPoint()), QColor(255, 236, 170));
    // Budapest's seat and name.
    const QPointF capital = map.view.eov_to_pixel(239600, 650600);
    int dark = 0;
    for (int dy = -30; dy <= 30; ++dy)
        for (int dx = -30; dx <= 60; ++dx)
            dark += picture.pixelColor(capital.toPoint() + QPoint(dx, dy)).lightness() < 60;
    EXPECT_GT(dark, 30);
    if (const QString pictures = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        QApplication::processEvents();
        const QString file = QDir(pictures).filePath(QStringLiteral("terkep2_shipped.png"));
        if (QGuiApplication::platformName() == u"xcb")
            QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        else
            w->grab().save(file);
    }
}

namespace {

// A stand-in for the old registry's window that opens the older set: it answers
// "REFRESH_AFTER" with "Friss rajz!" and every other event with true, and keeps the set
// through the handle it got.
class old_registry_caller : public map_caller {
public:
    bool vaneventinterface() const override { return false; }
    QVariant eventinterface(const QString&, const QString& eventid, double, double, double) override
    {
        events << eventid;
        if (eventid == u"REFRESH_AFTER")
            ui::status(QStringLiteral("Friss rajz!"), 1000);
        return true;
    }
    void forget_mapwindow() override { wmap.reset(); }
    QStringList events;
    std::unique_ptr<map_handle> wmap;
};

}  // namespace

// The older set: the control window above the map window, both at top 30 as the old
// registry opens them, the shipped borders, rivers and seats drawn by its settings, Esc
// doing nothing, and "BeforeCloseMap" answered true releasing it and the caller's hold.
// With QALTIN_SCREENSHOT_DIR set the screen is saved as terkep_set.png.
TEST_F(Terkep2Window, the_older_set_shows_two_windows_and_draws_by_its_settings)
{
    old_registry_caller caller;
    terkep_startparameter start;
    start.panel_left = 10;
    start.panel_top = 30;
    start.f_terkep_left = 230;
    start.f_terkep_top = 30;
    start.maximised = false;
    start.width = 1100;
    start.height = 700;
    start.centre_x = 205000;
    start.centre_y = 650000;
    start.scale = 1700000;
    start.screen_print_type = QStringLiteral("U");
    mapsetup settings;
    settings.maporszag = settings.mapviz = 1;
    settings.citydbf = 1;
    settings.cityminfo = 8000;
    settings.mapscale = 1;
    start.mapset = settings;
    caller.wmap = open_terkep_window(&caller, &start);
    ASSERT_TRUE(caller.wmap && caller.wmap->is_open());
    QWidget* f_map = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == u"f_map")
            f_map = w;
    ASSERT_NE(f_map, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f_map));
    auto* set = qobject_cast<terkep*>(f_map);
    ASSERT_NE(set, nullptr);
    QWidget* f_ctrl = set->f_ctrl();
    ASSERT_NE(f_ctrl, nullptr);
    EXPECT_EQ(f_map->windowTitle(), QStringLiteral("Térkép"));
    EXPECT_EQ(f_ctrl->windowTitle(), QStringLiteral("Térkép vezérlés"));
    EXPECT_FALSE(f_ctrl->findChild<QToolButton*>(QStringLiteral("start_eclr_scx"))->isEnabled());
    EXPECT_EQ(f_ctrl->findChild<QToolButton*>(QStringLiteral("pb_printmap"))->statusTip(),
              QStringLiteral("A megjelenített térképet a default printeren kinyomtatja."));
    QApplication::processEvents();
    EXPECT_TRUE(caller.events.contains(QStringLiteral("REFRESH_AFTER")));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Friss rajz!")));
    // The shipped layer tables drawn: the border in red, the waters in blue.
    int red = 0, blue = 0;
    const QImage& picture = set->canvas().image();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            red += picture.pixelColor(x, y) == QColor(255, 0, 0);
            blue += picture.pixelColor(x, y) == QColor(0, 0, 255);
        }
    EXPECT_GT(red, 1000);
    EXPECT_GT(blue, 500);
    // Esc and the zoom keys do nothing.
    const double dey = set->map().view.map_dey;
    QTest::keyClick(f_map, Qt::Key_Escape);
    QTest::keyClick(f_map, Qt::Key_PageUp);
    EXPECT_TRUE(caller.wmap && caller.wmap->is_open());
    EXPECT_DOUBLE_EQ(set->map().view.map_dey, dey);
    if (const QString pictures = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        QApplication::processEvents();
        const QString file = QDir(pictures).filePath(QStringLiteral("terkep_set.png"));
        if (QGuiApplication::platformName() == u"xcb")
            QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        else
            f_map->grab().save(file);
    }
    // A right click opens the newer window's shortcut menu here too.
    QString menu_name;
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu_name = menu->objectName();
        for (QAction* a : menu->actions())
            entries << a->text();
        menu->close();
    });
    QTest::mouseClick(f_map, Qt::RightButton, {}, QPoint(400, 300));
    EXPECT_EQ(menu_name, QStringLiteral("terkep_menu"));
    EXPECT_TRUE(entries.contains(QStringLiteral("Zoom Magyarország")));
    EXPECT_TRUE(entries.contains(QStringLiteral("BMP beállítások ...")));
    QPointer<QWidget> ctrl_guard(f_ctrl);
    f_ctrl->findChild<QToolButton*>(QStringLiteral("pb_kilep"))->click();
    EXPECT_EQ(caller.events.last(), QStringLiteral("BeforeCloseMap"));
    EXPECT_EQ(caller.wmap, nullptr);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ctrl_guard.isNull());
}

// The print button: its right-click menu offers the three outputs; "Nyomtatás file-ba"
// keeps the plot in the work directory and sends nothing.
TEST_F(Terkep2Window, the_print_buttons_menu_keeps_the_plot_as_a_file)
{
    const auto w = window();
    auto* print = w->findChild<QToolButton*>(QStringLiteral("pb_printmap"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    QStringList captions;
    QTimer::singleShot(0, [&captions] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            captions << a->text();
        menu->actions().last()->trigger();
        menu->close();
    });
    Q_EMIT print->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Default nyomtatóra"), QStringLiteral("Nyomtató prompt"),
                                     QStringLiteral("Nyomtatás file-ba")}));
    const QByteArray plot = qaltin::testing::read_file(QDir(work_dir()).filePath(QStringLiteral("tmpprn_terkep.plt")));
    EXPECT_TRUE(plot.startsWith(QByteArray("\x1b%0BIN;SP1;PA 0,0;")));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Nyomtatás elkészült!")));
}

// A right press on the control panel stays on the panel: on the print button it opens only
// the print menu, elsewhere on the panel nothing; the map's own menu never comes, and with it
// neither its "Fejlesztés alatt" notice. The press goes the way of the platform's press,
// which also brings the context menu event.
TEST_F(Terkep2Window, a_right_press_on_the_panel_stays_there)
{
    const auto w = window();
    struct press_case {
        const char* target;
        QStringList menus;
    };
    const press_case cases[] = {
        {"pb_printmap", {QStringLiteral("printmap_menu")}},
        {"c_ctrl", {}},
        {"pb_nagyit", {}},
    };
    for (const press_case& c : cases) {
        rec.clear();
        auto* target = w->findChild<QWidget*>(QString::fromLatin1(c.target));
        ASSERT_NE(target, nullptr) << c.target;
        const QPoint at = target == w->findChild<QWidget*>(QStringLiteral("c_ctrl")) ? QPoint(3, target->height() - 3)
                                                                                       : target->rect().center();
        QStringList menus;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [&menus] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menus << popup->objectName();
                popup->close();
            }
        });
        closer.start();
        QTest::mousePress(w->windowHandle(), Qt::RightButton, {}, target->mapTo(w.get(), at));
        QTest::mouseRelease(w->windowHandle(), Qt::RightButton, {}, target->mapTo(w.get(), at));
        QApplication::processEvents();
        closer.stop();
        EXPECT_EQ(menus, c.menus) << c.target;
        EXPECT_TRUE(rec.messages().isEmpty()) << c.target;
    }
    // On the map itself the right press still opens the map's menu.
    QStringList menus;
    QTimer::singleShot(0, [&menus] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menus << popup->objectName();
            popup->close();
        }
    });
    QTest::mousePress(w->windowHandle(), Qt::RightButton, {}, QPoint(w->width() - 40, w->height() - 40));
    EXPECT_EQ(menus, QStringList{QStringLiteral("terkep2_menu")});
}

// Placed in the main window's area, the map's window takes the size the map chose and the
// picture what its frame leaves, before it is first painted: it never shrinks once drawn (the
// strip it gave up showed the first picture's bottom rows beside the new one).
TEST_F(Terkep2Window, placed_in_the_area_the_map_never_shrinks_under_its_frame)
{
    qaltin::testing::shown_main_window main(1366, 768);
    // The sizes it takes once it has been painted.
    struct size_log : QObject {
        bool painted = false;
        QList<QSize> sizes;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted = true;
            if (e->type() == QEvent::Resize && painted)
                sizes << static_cast<QResizeEvent*>(e)->size();
            return false;
        }
    } log;
    auto* w = new terkep2(nullptr, nullptr);
    w->installEventFilter(&log);
    const QSize chosen = w->size();
    w->show_in_area();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.window()));
    QApplication::processEvents();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QSize frame = sub->size() - w->size();
    EXPECT_EQ(sub->size(), chosen.boundedTo(main.area()->viewport()->size()));
    EXPECT_EQ(w->size(), sub->size() - frame);
    EXPECT_TRUE(log.painted);
    for (const QSize& s : log.sizes)
        EXPECT_EQ(s, w->size()) << "resized to " << s.width() << "x" << s.height() << " on the way";
    EXPECT_EQ(w->canvas().image().size(), w->size());
    w->map().release_without_asking();
    sub->close();
}

// In the main window the map has no close box, nor a close in its system menu or Ctrl+F4:
// it closes through its own exit button, which releases the map.
TEST_F(Terkep2Window, in_the_area_ctrl_f4_leaves_the_map_open)
{
    qaltin::testing::shown_main_window main(1366, 768);
    auto* w = new terkep2(nullptr, nullptr);
    w->show_in_area();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.window()));
    QApplication::processEvents();
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    for (QAction* a : sub->systemMenu() ? sub->systemMenu()->actions() : QList<QAction*>{})
        EXPECT_FALSE(a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4) && a->isVisible() && a->isEnabled())
            << "the system menu offers " << a->text().toStdString();
    QTest::keyClick(w, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_FALSE(sub.isNull());
    EXPECT_TRUE(sub->isVisible()) << "Ctrl+F4 closed the map";
    w->map().release_without_asking();
    sub->close();
}
