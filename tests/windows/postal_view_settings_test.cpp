// The data read from a postal XML file, viewed and then the settings saved: the setup keeps its
// own postal directory, and the next import leaves the user's database as it was, byte for byte.

#include "postal/base/qav_database.h"
#include "postal/exchange/qav_xml_import.h"

#include "postal/qav_test_env.h"

#include "shell/app_context.h"
#include "shell/forms/settings_form.h"
#include "shell/main_notice.h"
#include "shell/qev_lifecycle.h"

#include "common/test_support.h"
#include "platform/message.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qaltin;

// Drives one import from both sides of a settings save. A postal database is created and its bytes
// kept as the reference, then an XML file is imported with the view accepted, which redirects the
// context's postal directory. Saving the settings form must bring that directory back both on disk
// and in memory, so that a second import with the view declined leaves the reference bytes
// unchanged.
TEST(postal_view_settings, a_view_saved_in_the_settings_never_turns_the_working_copy_into_the_users_database)
{
    qaltin::testing::qav_start_dir start;
    ASSERT_FALSE(shell::dbc_template(postal::qav_family(), start.env).isEmpty());
    ASSERT_FALSE(postal::qav_xmlimpref_template(start.env).isEmpty());
    ASSERT_TRUE(QDir().mkpath(start.env.dir_path(start.env.tmpdir)));
    ui::message_recorder rec(ui::id_ok);
    ASSERT_GT(postal::dbc_qav_open(&start.env), 0) << (rec.messages().isEmpty() ? "" : rec.messages().last().text.toStdString());
    // The database is closed before its bytes are read, so the reference is not taken from a file
    // still in use.
    postal::qav_dbc_close(start.env);
    qaltin::testing::qav_start_dir::reset_workspace();
    const QByteArray users_database = qaltin::testing::read_file(start.qav_file());
    ASSERT_FALSE(users_database.isEmpty());
    ASSERT_TRUE(start.env.inic_save().ok());
    shell::app_context ctx;
    // From here the import changes the context's copy, while start.env keeps the user's directory
    // to compare with.
    ctx.radioenv = start.env;

    const QString price = QDir(start.env.dir_path(start.env.tmpdir)).filePath(QStringLiteral("qax_qav_arinformacio_1.xml"));
    ASSERT_TRUE(qaltin::testing::write_file(price, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<arinformacio><szolgaltato><id>7</id>"
                                           "<nev>Ár Kft</nev></szolgaltato></arinformacio>\n"));
    // Answers are queued before the import, in the order its boxes appear.
    rec.answer_next(ui::id_ok);   // no networks: the flags' box
    rec.answer_next(ui::id_yes);  // the view offer
    {
        postal::qav_xml_import imp(ctx.radioenv);
        ASSERT_EQ(imp.ctrl_import_xmlfile(price), 1);
        ASSERT_TRUE(imp.view_switched()) << (rec.messages().isEmpty() ? "" : rec.messages().last().text.toStdString());
    }
    // Without this redirection in force, the checks after the save would prove nothing.
    ASSERT_EQ(ctx.radioenv.qav_dir_data, postal::qav_xml_import_dir(start.env));

    {
        shell::form_radioini form;
        form.show();
        form.findChild<QPushButton*>(QStringLiteral("pbsave_radioini"))->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // A fresh environment given only the start directory, so its postal directory comes from what
    // was saved.
    shell::radiokornyezet stored;
    stored.start_dir = start.env.start_dir;
    ASSERT_EQ(stored.inic_load(), QStringLiteral("OK"));
    EXPECT_EQ(stored.qav_dir_data, start.env.qav_dir_data);
    EXPECT_EQ(ctx.radioenv.qav_dir_data, start.env.qav_dir_data);

    rec.answer_next(ui::id_ok);
    rec.answer_next(ui::id_no);
    postal::qav_xml_import again(ctx.radioenv);
    EXPECT_EQ(again.ctrl_import_xmlfile(price), 1);
    qaltin::testing::qav_start_dir::reset_workspace();
    EXPECT_EQ(qaltin::testing::read_file(start.qav_file()), users_database);
    // The notice is a single shared instance and would otherwise outlive this test.
    shell::main_notice::instance().show(QString(), QString());
}
