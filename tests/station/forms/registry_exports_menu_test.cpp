// The registry window's ways into the batch calculations and the station sheet export: the
// network menu asks before it runs over unsaved edits and shows what the calculations
// wrote; the save button's export menu hands the current codes to the station sheet.

#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registers/forms/register_frame_ui.h"
#include "station/batch/forms/batch_forms.h"
#include "station/exports/forms/export_forms.h"

#include "registry_test_env.h"

#include "common/menu_choice.h"

#include "shell/form_registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;
using qaltin::testing::choose_in_next_menu;

namespace {

// Replaces the batch calculation and the sheet export with recorders in the shared form registry,
// so the tests see just which arguments the registry window passes on. The batch recorder also
// changes the station's name in the database, which lets a test tell a sheet that was read again
// from one that was not. Each test opens the window on the seeded station, arms the menu choice
// and any answer to a question, and then emits the right click signal. TearDown registers the real
// forms again before the base environment goes down.
class RegistryExportsMenu : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        // Inserted from the top down, since the network needs the owner's id and the site the
        // network's. Each insert result is dereferenced directly, so the seeding relies on every
        // insert succeeding.
        const qint64 owner = *s.db().insert(s.def(QStringLiteral("partner")), {{QStringLiteral("partnerkod"), QStringLiteral("000017")}});
        net = *s.db().insert(s.def(QStringLiteral("halozat")), {{QStringLiteral("pid_tulaj"), owner},
                                                               {QStringLiteral("halozatkod"), QStringLiteral("000101")},
                                                               {QStringLiteral("okiratszam"), QStringLiteral("OK-1")}});
        site = *s.db().insert(s.def(QStringLiteral("site")), {{QStringLiteral("halozatid"), net},
                                                             {QStringLiteral("allomaskod"), QStringLiteral("0042")},
                                                             {QStringLiteral("allomasnev"), QStringLiteral("Régi név")}});
        s.close();
        // The form registry is a single shared instance and both recorders capture this fixture.
        // They must not stay registered after the test, or a later call would reach a destroyed
        // object.
        auto& forms = shell::form_registry::instance();
        forms.add_call(QStringLiteral("qev_calc_kot_hefferp"), [this](QWidget*, const QVariantList& args) {
            batch_args = args;
            // Writes straight to the database behind the open window, as a calculation would. The
            // new name can reach the screen only by reading the station again.
            EXPECT_TRUE(registry_db().exec(QStringLiteral("UPDATE site SET allomasnev = 'Számolt' WHERE siteid = ?"), {site}).ok());
            return QVariant(0);
        });
        forms.add(QStringLiteral("qev_sitetoexcel"), [this](QWidget*, const QVariantList& args) { sheet_args = args; });
        rec.clear();
    }
    void TearDown() override
    {
        // The stand-ins go with the test: later tests find the real dialogs.
        station::register_batch_forms();
        station::register_export_forms();
        registry_env::TearDown();
    }
    std::unique_ptr<qev_adatkarbantarto> open()
    {
        auto w = std::make_unique<qev_adatkarbantarto>();
        w->show();
        w->read_for_test(net, site);
        return w;
    }
    // Gives the text in the box, not the stored name, so it shows whether the sheet was reloaded.
    QString shown_name(qev_adatkarbantarto& w) { return w.findChild<QLineEdit*>(QStringLiteral("allomasnev"))->text(); }

    qint64 net = 0, site = 0;
    QVariantList batch_args, sheet_args;
};

}  // namespace

// Runs the same menu choice twice over one unsaved edit, refusing first and agreeing second. The
// edit has to survive the refusal for the second round to ask again.
TEST_F(RegistryExportsMenu, BatchAsksAboutUnsavedEditsAndShowsWhatItWrote)
{
    auto w = open();
    auto* label = w->findChild<station::clickable_label*>(QStringLiteral("lb_halozatkod"));
    ASSERT_NE(label, nullptr);
    // Typed on the station page; the label is the network page's.
    auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("pgf"));
    tabs->setCurrentIndex(1);
    w->findChild<QLineEdit*>(QStringLiteral("allomasnev"))->setText(QStringLiteral("Gépelt"));
    tabs->setCurrentIndex(0);
    // The answer and the menu choice are both set before the signal, because the menu and the
    // question are handled while it is being emitted.
    rec.answer_next(ui::id_no);
    choose_in_next_menu(QStringLiteral("Kötegelt heff és ERP számítások"));
    Q_EMIT label->right_clicked();
    EXPECT_TRUE(batch_args.isEmpty()) << "the user kept the edits: no calculation";
    EXPECT_TRUE(rec.saw(QStringLiteral("Az adatlapon el nem mentett módosítások vannak!")));
    EXPECT_EQ(shown_name(*w), QStringLiteral("Gépelt"));

    // The first answer and menu choice were used up, so both are armed again.
    rec.answer_next(ui::id_yes);
    choose_in_next_menu(QStringLiteral("Kötegelt heff és ERP számítások"));
    Q_EMIT label->right_clicked();
    // The batch call gets the document number with an asterisk added, OK-1*, while the sheet
    // export below gets plain OK-1.
    EXPECT_EQ(batch_args, (QVariantList{QStringLiteral("000017"), QStringLiteral("000101"), QStringLiteral("OK-1*")}));
    // The name written by the recorder replaces the typed one in the box.
    EXPECT_EQ(shown_name(*w), QStringLiteral("Számolt")) << "the sheet is read again";
}

TEST_F(RegistryExportsMenu, SaveButtonOffersTheStationSheetWithTheCurrentCodes)
{
    auto w = open();
    auto* save = w->findChild<station::action_button*>(QStringLiteral("pb_save"));
    ASSERT_NE(save, nullptr);
    choose_in_next_menu(QStringLiteral("Állomás adatok konvertálása Excel táblába"));
    Q_EMIT save->right_clicked();
    // Checked with an assert because the indexing below needs the elements to exist.
    ASSERT_EQ(sheet_args.size(), 4);
    EXPECT_EQ(sheet_args[0].toString(), QStringLiteral("000017"));
    EXPECT_EQ(sheet_args[1].toString(), QStringLiteral("000101"));
    EXPECT_EQ(sheet_args[2].toString(), QStringLiteral("OK-1"));
}
