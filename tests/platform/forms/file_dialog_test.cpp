// The forms' file chooser shows the label, the button and the title it is given and lists
// the files of its extension in any letter case.

#include "platform/ui/file_dialog.h"

#include "common/test_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qaltin;

TEST(file_dialog, ShowsItsTextsAndAnswersTheChosenFile)
{
    qaltin::testing::temp_dir dir;
    ASSERT_TRUE(qaltin::testing::write_file(dir.file(QStringLiteral("MINTA.DBC")), "x"));
    const ui::file_request request{QStringLiteral("dbc"), QStringLiteral("Adatbázis:"), QStringLiteral("Nyitás"),
                                   QStringLiteral("Antenna adatokat tartalmazó adatbázis kiválasztása")};
    const auto dialog = ui::make_file_dialog(nullptr, request);
    EXPECT_EQ(dialog->windowTitle(), request.title);
    EXPECT_EQ(dialog->labelText(QFileDialog::FileName), QStringLiteral("Adatbázis:"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Nyitás"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.dbc")});
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog->filter().testFlag(QDir::CaseSensitive));

    // Chosen by name: the path comes back; closed: nothing.
    QTimer::singleShot(100, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            d->setDirectory(dir.path());
            // Typed as a user types it; the listing fills in later.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("MINTA.DBC"));
            QMetaObject::invokeMethod(d, "accept");
        }
    });
    EXPECT_EQ(ui::choose_file(nullptr, request), dir.file(QStringLiteral("MINTA.DBC")));
    QTimer::singleShot(100, [] {
        if (QWidget* d = QApplication::activeModalWidget())
            d->close();
    });
    EXPECT_EQ(ui::choose_file(nullptr, request), QString());
}
