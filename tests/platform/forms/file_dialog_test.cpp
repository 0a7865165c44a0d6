// The forms' file chooser shows the label, the button and the title it is given and lists
// the files of its extension in any letter case.

#include "platform/ui/file_dialog.h"

#include "common/test_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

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

// Shown, the chooser is as large as the screen lets it up to 920 by 560, so that the size,
// type and date columns show whole beside the names.
TEST(file_dialog, OpensLargeEnoughForItsColumns)
{
    const auto dialog = ui::make_file_dialog(nullptr, {QStringLiteral("cpp"), QStringLiteral("Cél file:"), QStringLiteral("Ok")});
    QSize shown;
    QList<QHeaderView::ResizeMode> modes;
    QTimer::singleShot(0, dialog.get(), [&] {
        shown = dialog->size();
        if (auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
            for (int c = 0; c < files->header()->count(); ++c)
                modes << files->header()->sectionResizeMode(c);
        dialog->reject();
    });
    dialog->exec();
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    // (less the window's frame where the screen is smaller)
    EXPECT_GE(shown.width(), std::min(920, room.width() - 10));
    EXPECT_GE(shown.height(), std::min(560, room.height() - 40));
    ASSERT_EQ(modes.size(), 4);
    EXPECT_EQ(modes[0], QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(modes[c], QHeaderView::ResizeToContents) << c;
}
