// Qt's own dialogs speak Hungarian: a file chooser's buttons and labels come from Qt's
// Hungarian translations, which the program loads at start, and its dates and numbers are
// shown in the Hungarian way, while the program's own numbers keep the point.

#include "platform/ui/program_locale.h"
#include "platform/ui/widget_interaction.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(QtDialogs, FileChooserShowsHungarianButtons)
{
    // Loaded before the dialog is built, so its buttons and labels are created with Hungarian
    // texts from the start.
    qaltin::ui::load_qt_translations();
    QFileDialog dialog(nullptr, QStringLiteral("Antenna adatokat tartalmazó adatbázis kiválasztása"));
    // A native chooser belongs to the platform and has no Qt child widgets, so the searches below
    // for the button box and labels need Qt's own dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.show();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QStringList texts;
    // The text carries an "&" before its shortcut letter, so "&Mégse" is compared as "Mégse".
    // text() returns a copy; the button itself is unchanged.
    for (QAbstractButton* b : buttons->buttons())
        texts << b->text().remove(u'&');
    EXPECT_TRUE(texts.contains(QStringLiteral("Mégse"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Megnyitás"))) << texts.join(u'|').toStdString();
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        labels << l->text().remove(u'&');
    EXPECT_TRUE(labels.contains(QStringLiteral("Fájl neve:"))) << labels.join(u'|').toStdString();
    dialog.close();
}

TEST(QtDialogs, QuestionPreselectsTheButtonItsCodeNames)
{
    qaltin::ui::install_widget_interaction();
    // Both codes ask the same yes/no question and differ in the button that Enter would press.
    const std::pair<int, const char*> cases[] = {{qaltin::ui::msg_question, "Igen"},
                                                 {qaltin::ui::msg_question_no, "Nem"}};
    for (const auto& [code, preselected] : cases) {
        QString seen;
        QTimer look;
        look.setInterval(20);
        // message() returns only once its box is closed, so the answer has to come from inside its
        // event loop. Each tick looks for an active message box, notes its default button and
        // clicks it; a tick that comes before the box is up does nothing.
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = box->defaultButton() ? box->defaultButton()->text() : QString();
                box->defaultButton()->click();
            }
        });
        look.start();
        const int answer = qaltin::ui::message(QStringLiteral("Biztosan?"), code, QStringLiteral("Megerősítés"));
        look.stop();
        EXPECT_EQ(seen, QString::fromUtf8(preselected)) << code;
        // The expected answer follows the button that was clicked, not the one wanted, so this
        // line checks only that a click gives the matching id; the line above checks the
        // preselection.
        EXPECT_EQ(answer, seen == QStringLiteral("Igen") ? qaltin::ui::id_yes : qaltin::ui::id_no);
    }
}

TEST(QtDialogs, StandardDialogsShowHungarianDatesAndNumbers)
{
    qaltin::ui::install_widget_interaction();
    qaltin::ui::use_program_number_locale();
    QPrinter printer;
    QFileDialog files(nullptr, QStringLiteral("Cél file:"));
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    QPrintDialog print(&printer);
    QDialog own;
    // The plain QDialog is the counterexample: it must not become Hungarian along with Qt's own
    // dialogs.
    for (QDialog* d : std::initializer_list<QDialog*>{&files, &print, &own}) {
        QLocale seen;
        // A zero timer fires once exec() runs its event loop, so the locale is read from the
        // dialog in use, and reject() then lets exec() return.
        QTimer::singleShot(0, d, [&] {
            seen = d->locale();
            d->reject();
        });
        d->exec();
        const bool standard = d != &own;
        EXPECT_EQ(seen.language() == QLocale::Hungarian, standard) << d->metaObject()->className();
    }
    // The program's own numbers, in texts and files, keep the point.
    EXPECT_EQ(QLocale().toString(1234.5), QStringLiteral("1234.5"));
    // A widget outside the standard dialogs takes the default locale, so typed numbers keep the
    // point too.
    QSpinBox box;
    EXPECT_EQ(box.locale().decimalPoint(), QStringLiteral("."));
}

// A message shows its text as it is, line by line, with room above the first line for the
// accents of its capitals ("Ö" would lose its dots at the label's edge).
TEST(QtDialogs, AMessageShowsItsTextWholeAndAsItIs)
{
    qaltin::ui::install_widget_interaction();
    QString shown;
    // These starting values fail the checks at the end if the label is never found: the format is
    // not PlainText, and -1 is not greater than 0.
    Qt::TextFormat format = Qt::AutoText;
    int room_above = -1;
    int needed = 0;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown = label->text();
            format = label->textFormat();
            // Distance from the label's top edge to the place where its text may begin.
            room_above = label->contentsRect().top() + label->margin();
            const QFontMetrics fm(label->font());
            // The bounding rectangle's top is negative above the baseline. With an ascent of 12
            // and accents reaching 14, the result is 2, the part that sticks out above the line.
            needed = -fm.boundingRect(QStringLiteral("ÖŐÜŰ")).top() - fm.ascent();
        }
        // Outside the label check, so the box closes and message() returns even when no label was
        // found.
        box->done(0);
    });
    look.start();
    (void)qaltin::ui::message(QStringLiteral("Összefűzésre váró hálózatok: <b>3</b>\r\nÖsszesen 12 db állomás."),
                              qaltin::ui::msg_info, QStringLiteral("Információ"));  // only looked at
    look.stop();
    // The tags stay as typed characters and "\r\n" has become a single "\n".
    EXPECT_EQ(shown, QStringLiteral("Összefűzésre váró hálózatok: <b>3</b>\nÖsszesen 12 db állomás."));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_GT(room_above, needed) << "no room above the first line's accents";
}
