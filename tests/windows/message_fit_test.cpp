// On a 1366×768 screen the program's longest messages and questions open whole: the text
// wraps at about two thirds of the screen's width, the box grows to it, nothing scrolls, and
// every button and every line of the text lie on the screen. With QALTIN_SCREENSHOT_DIR set
// (under Xvfb, QT_QPA_PLATFORM=xcb) each box is saved there as a picture to look at.

#include "common/main_window_support.h"
#include "common/test_support.h"
#include "platform/db/database.h"
#include "platform/message.h"
#include "oldreg/reports/datasheet.h"
#include "postal/base/qav_ceg.h"
#include "station/reports/report_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

QString lines(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("%1. sor: Zalaújlak, Ózd, Őriszentpéter állomásai").arg(i);
    return out.join(QStringLiteral("\r\n"));
}

// The words of a save refused because the database file went away under its connection, as
// the program gives them, for a file deep in its directories.
QString gone_file_message(const qaltin::testing::temp_dir& dir)
{
    const QString deep = dir.file(QStringLiteral("nyilvantartas/2026/december/budapest_es_kornyeke/allomasok_es_halozatok/"
                                                 "atadasra_elokeszitett_adatbazisok"));
    if (!QDir().mkpath(deep))
        return QStringLiteral("no directory");
    auto db = db::database::open(db::container_path(deep, QStringLiteral("qorqev")));
    if (!db || !QFile::remove(db->path()))
        return QStringLiteral("no database");
    db::transaction tx(*db);
    const QString text = QStringLiteral("Nem sikerült elmenteni a partner adatait\r\n") + tx.error();
    db::database::close_all();
    return text;
}

// The report run's box for a report folder that cannot be made under a deep path where a
// file stands, with the system's reason, as the program gives it.
QString report_folder_message(const qaltin::testing::temp_dir& dir)
{
    const QString in_the_way = dir.file(QStringLiteral("nyilvantartas_2026_december_budapest_es_kornyeke_munkakonyvtar"));
    if (!qaltin::testing::write_file(in_the_way, "x"))
        return QStringLiteral("no file");
    ui::message_recorder rec;
    (void)station::report_database::create(in_the_way + QStringLiteral("/atmeneti_allomanyok/nyomtatasi_leválogatasok/qevreport/"));
    return rec.messages().isEmpty() ? QStringLiteral("no box") : rec.messages()[0].text;
}

// The microwave datasheet's box for a work table whose name a directory holds, as the
// program gives it: the DBF file's Hungarian reason under the program's words.
QString work_table_message(const qaltin::testing::temp_dir& dir)
{
    const QString deep = dir.file(QStringLiteral("mikrohullamu_osszekottetesek/atadando_allomanyok/ideiglenes_munkakonyvtar"));
    if (!QDir().mkpath(QDir(deep).filePath(QStringLiteral("tmpmrep.dbf"))))
        return QStringLiteral("no directory");
    const outcome written = oldreg::write_work_table(
        deep, QStringLiteral("tmpmrep"), {db::field_def{QStringLiteral("alkod"), db::field_type::character, 11}}, {{QStringLiteral("a")}});
    return written ? QStringLiteral("written") : QStringLiteral("Rossz paraméterek miatt sikertelen leválogatás!\r\n") + written.error();
}

}  // namespace

TEST(MessageFit, LongQuestionsAndMessagesLieWholeOnTheScreen)
{
    struct row {
        const char* name;
        QString text;
        int code;
        QString title;
    };
    const QString crlf = QStringLiteral("\r\n");
    const qaltin::testing::temp_dir dir;
    const QString gone = gone_file_message(dir);
    ASSERT_TRUE(gone.contains(QStringLiteral("\r\nAz adatbázis fájl eltűnt, amióta a program megnyitotta: "))) << gone.toStdString();
    const QString report_folder = report_folder_message(dir);
    ASSERT_TRUE(report_folder.endsWith(QStringLiteral("\r\nAz útvonal egyik tagja nem könyvtár."))) << report_folder.toStdString();
    const QString work_table = work_table_message(dir);
    ASSERT_TRUE(work_table.endsWith(QStringLiteral("A megadott név egy könyvtáré, nem fájlé."))) << work_table.toStdString();
    const row rows[] = {
        {"universal provider", postal::qav_legal_notice() + crlf + u'\n' + QStringLiteral("Ennek megfelelően jelölte ki a kategóriákat?")
                                   + crlf + u'\n' + QStringLiteral("Igen gomb esetén a rögzítés folytatódik."),
         ui::msg_question, QStringLiteral("Megerősítés")},
        {"postal import", QStringLiteral("A beolvasás megtörtént.") + crlf + QStringLiteral("Meg kívánja tekinteni a beolvasott adatokat?") + crlf
                              + QStringLiteral("Igen gomb választása esetén átíródik a memóriában a környezeti változó és a postai adatok "
                                               "adatbázisának elérési útvonala a most beolvasott adatokra fog mutatni, valamint a kijelölt "
                                               "szolgáltató cég az xml állományban szereplő szolgáltató lesz. ")
                              + crlf + QStringLiteral("A beállítás programból való kilépésig , vagy a környezeti változók módosításáig marad érvényben."),
         ui::msg_question, QStringLiteral("Beolvasott adatok megtekintése")},
        {"long path", QStringLiteral("A(z) /home/felhasznalo/adatcsere/2026/december/halozatok/budapest_es_kornyeke/"
                                     "mikrohullamu_osszekottetesek/atadando_allomanyok/MIKRO_ALLOMAS_ADATOK.DBF file már létezik!")
                          + crlf + QStringLiteral("Felülírja?"),
         ui::msg_question_no, QStringLiteral("Felülírás")},
        {"file gone", gone, ui::msg_warning, QStringLiteral("Mentési hiba")},
        {"report folder", report_folder, ui::msg_warning, QStringLiteral("Figyelem")},
        {"work table", work_table, ui::mb_ok, QString()},
        {"many lines", lines(24), ui::msg_info, QStringLiteral("Információ")},
        {"short", QStringLiteral("Kész!"), ui::msg_info, QString()},
    };
    qaltin::testing::shown_main_window main(1366, 700);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.width(), 1366);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        bool seen = false;
        QTimer::singleShot(0, qApp, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            QApplication::processEvents();
            if (const QString dir = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !dir.isEmpty())
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QDir(dir).filePath(QStringLiteral("message_%1.png").arg(QString::fromLatin1(r.name).replace(u' ', u'_'))));
            const QRect outer = box->frameGeometry();
            EXPECT_TRUE(screen.contains(outer)) << text(outer);
            EXPECT_TRUE(box->findChildren<QScrollArea*>().isEmpty()) << "the box scrolls";
            EXPECT_LE(box->width(), screen.width() * 2 / 3 + 1) << "the text wraps at two thirds of the screen";
            const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>();
            EXPECT_FALSE(buttons.isEmpty());
            for (const QAbstractButton* b : buttons) {
                if (!b->isVisible())
                    continue;
                const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
                EXPECT_TRUE(screen.contains(at) && box->geometry().contains(at)) << b->text().toStdString() << " " << text(at);
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
            }
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            const QRect inside = label->contentsRect();
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, inside.width(), 100000),
                                                                   Qt::TextWordWrap | int(label->alignment()), label->text());
            EXPECT_LE(needed.width(), inside.width()) << "the text is cut at the right";
            EXPECT_LE(needed.height(), inside.height()) << "the text is cut below";
            // It wraps no sooner than it must: the widest of its lines or two thirds of the screen.
            const int widest_line = label->fontMetrics().boundingRect(QRect(), 0, label->text()).width();
            EXPECT_GE(box->width(), std::min(widest_line, screen.width() * 2 / 3 - 1)) << "the text wraps too soon";
            const QRect label_at(label->mapToGlobal(QPoint(0, 0)), label->size());
            EXPECT_TRUE(screen.contains(label_at) && box->geometry().contains(label_at)) << text(label_at);
            box->done(0);
        });
        (void)ui::message(r.text, r.code, r.title);  // only looked at
        EXPECT_TRUE(seen);
    }
}
