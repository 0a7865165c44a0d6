// The exchange window's conversion page: enabled, the kind switches the directory boxes, and
// its button converts a small older VHF/UHF registry into the registry of its directory box.
// With QALTIN_SCREENSHOT_DIR set, the page is saved there as a picture.

#include "station/exchange/forms/qev_xmladatcsere2.h"

#include "station/registry_sheet_env.h"

#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"
#include "shell/qumrutin.h"
#include "urh_support.h"

#include "geodesy/antenna_pattern.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// Each test starts with a closed session and an old VHF/UHF registry of one partner, one licence,
// one station and one frequency under `root`. The messages the window raises are collected in
// `messages`, which is how the tests learn the outcome of a conversion.
class Qelmo2Page : public qaltin::testing::registry_sheet_env {
protected:
    void SetUp() override
    {
        registry_sheet_env::SetUp();
        // The page's button has to do its work without the fixture's session. The first test opens
        // the session again afterwards to count what arrived.
        session.close();
        oldreg::register_routines();
        // The directories end in a slash because file names are appended to them directly, as in
        // the loop below.
        ctx.radioenv.refdir = root + QStringLiteral("refdbf/");
        ctx.radioenv.mintadir = root + QStringLiteral("minta/");
        ctx.radioenv.urhdir = root + QStringLiteral("urh/");
        ctx.radioenv.fh_ceg_partnerkod = QStringLiteral("654321");
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("tmp")));
        ASSERT_TRUE(QDir().mkpath(ctx.radioenv.refdir));
        // Both old antenna tables exist but have no rows, so here the conversion finds the files
        // and no antenna in them.
        for (const char* t : {"antenna", "antenna_irkar"})
            ASSERT_TRUE(dbf::write_table(ctx.radioenv.refdir + QLatin1String(t) + QStringLiteral(".dbf"),
                                         *geodesy::reference_catalogue().table(QLatin1String(t)), {}));
        // The rows hang together by their codes: partner 12 with licence 1 and LIC-1 are repeated
        // in the station, so a change to one has to be made in the others.
        qaltin::testing::urh_rows rows;
        rows.par.append(qaltin::testing::urh_partner(12, QStringLiteral("Első Rádió")));
        rows.hal.append(qaltin::testing::urh_licence(12, 1, QStringLiteral("LIC-1")));
        rows.all.append(qaltin::testing::urh_station(12, 1, QStringLiteral("LIC-1"), 1, 1));
        rows.fr.append(qaltin::testing::urh_frequency(1, 150.0, 155.0));
        qaltin::testing::make_urh_set(ctx.radioenv, ctx.radioenv.urhdir, rows);
        // Every message is answered with OK at once, so no box waits for a user. The handler holds
        // `this`, so TearDown must remove it before the fixture goes.
        ui::set_message_handler([this](const ui::message_request& r) {
            messages.append(r.text);
            return ui::id_ok;
        });
    }
    // Undoes SetUp from the handler back to the base class, whose own TearDown comes last, after
    // the old tables are closed.
    void TearDown() override
    {
        ui::set_message_handler({});
        oldreg::workspace::instance().close_all();
        shell::qum_reset_routines();
        registry_sheet_env::TearDown();
    }
    QStringList messages;
};

TEST_F(Qelmo2Page, ThePageIsEnabledAndItsButtonConverts)
{
    qev_xmladatcsere2 w;
    ASSERT_TRUE(w.opened());
    EXPECT_TRUE(w.pgf->isTabEnabled(2));
    EXPECT_EQ(w.pgf->tabText(2), QStringLiteral("Import a Qelmo2 (régi) adatbázisból"));
    EXPECT_TRUE(w.rb_qelmo2_urh->isChecked());
    EXPECT_TRUE(w.qelmo2_urhdir->isEnabled());
    EXPECT_FALSE(w.qelmo2_mikrodir->isEnabled());
    EXPECT_EQ(w.partnerkod_new->text(), QStringLiteral("654321"));
    EXPECT_TRUE(w.cb_calcul_txcsill->isChecked());
    EXPECT_TRUE(w.cb_elevecio_leneg->isChecked());
    EXPECT_FALSE(w.cb_irkar_toronyerp->isChecked());
    // A click, as a user makes it, switches the directory boxes; the opposite click further down
    // puts the page back to VHF/UHF, the only old registry the fixture fills.
    w.rb_qelmo2_mikro->click();
    EXPECT_FALSE(w.qelmo2_urhdir->isEnabled());
    EXPECT_TRUE(w.qelmo2_mikrodir->isEnabled());
    // The window hasn't been shown yet, so isVisible() would be false for each of its boxes.
    // isHidden() tells whether this one was hidden on purpose.
    EXPECT_TRUE(w.cb_irkar_toronyerp->isHidden());
    w.rb_qelmo2_urh->click();
    if (const QString shots = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR"); !shots.isEmpty()) {
        w.pgf->setCurrentIndex(2);
        w.show();
        QApplication::processEvents();
        w.grab().save(QDir(shots).filePath(QStringLiteral("qelmo2_page.png")));
    }

    w.qev_datadir->setText(root + QStringLiteral("data/"));
    // An empty new partner code must stop the conversion with a message. The same window then has
    // to convert once the code is filled in.
    w.partnerkod_new->clear();
    w.pb_import_qelmo2->click();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Üresen hagytad az új partnerkód mezőt!")));
    w.partnerkod_new->setText(QStringLiteral("654321"));
    // Cleared so that the check below can't be met by a message of the refused attempt.
    messages.clear();
    w.pb_import_qelmo2->click();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("A konvertálás elkészült: 1 hálózat, 1 állomás"))) << messages.join('|').toStdString();
    ASSERT_TRUE(session.open(ctx.radioenv));
    // The station made with number 1 is found under the four-character code '0001', and its
    // frequency of 150.0 by value.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM site WHERE allomaskod = '0001'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM frekvencia WHERE afr = 150")), 1);
}

// Nothing is typed into the page here: the directories and the partner code come from the settings
// alone.
TEST_F(Qelmo2Page, OnAFreshInstallThePageShowsThePathsAndConvertsAsItStands)
{
    // The setup's own relative directories, and no old antenna table anywhere yet.
    ctx.radioenv.start_dir = root;
    // Resolved against `start_dir`, this is the same folder SetUp filled under `root`, so there is
    // a registry to convert. The reference directory below is a new one, without the two antenna
    // tables SetUp wrote. All of it has to be set before the window is made.
    ctx.radioenv.urhdir = QStringLiteral(".\\urh\\");
    ctx.radioenv.refdir = QStringLiteral(".\\refuj\\");
    ctx.radioenv.qev_datadir = QStringLiteral(".\\adat\\");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("adat")));
    qev_xmladatcsere2 w;
    ASSERT_TRUE(w.opened());
    // The box may show the platform's own separators, so its text is turned back to forward
    // slashes before it is compared with the resolved path.
    EXPECT_EQ(QDir::fromNativeSeparators(w.qelmo2_urhdir->text()), ctx.radioenv.dir_path(ctx.radioenv.urhdir));
    EXPECT_EQ(QDir::fromNativeSeparators(w.qev_datadir->text()), ctx.radioenv.dir_path(ctx.radioenv.qev_datadir));
    EXPECT_FALSE(w.qelmo2_urhdir->text().startsWith(u'.'));
    w.pb_import_qelmo2->click();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("A konvertálás elkészült: 1 hálózat, 1 állomás"))) << messages.join('|').toStdString();
    // A complaint about the antenna tables could come before the closing message, so all the
    // messages are searched and not only the last.
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains(QStringLiteral("Nincs meg az összes régi antenna tábla"))) << m.toStdString();
}

}  // namespace
