// The postal XML import form: opened by name from the menu's registry, its box's checks that
// only warn, and one press of the import button with its lines in the message box.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/exchange/forms/qav_xml_import_window.h"
#include "postal/forms/postal_forms.h"

#include "shell/form_registry.h"
#include "common/test_support.h"

#include <QApplication>
#include <QFileDialog>
#include <QMouseEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::child;
using qaltin::testing::picture;
using qaltin::testing::qav_program;
using qaltin::testing::type_into;

// One recorder serves two steps, first the leave checks on a typed name, then a run on a file that
// does not exist. It is cleared between them, so each step's messages are counted alone.
TEST(qav_xml_import_window, the_box_only_warns_and_the_button_tells_the_run_in_the_message_box)
{
    qav_program t;
    register_forms();
    ASSERT_TRUE(QDir().mkpath(t.ctx.radioenv.dir_path(t.ctx.radioenv.tmpdir)));
    // Recording starts before the form opens, so a message raised while opening would also land in
    // the titles compared below and fail the test.
    ui::message_recorder rec;
    QWidget parent;
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qav_xml_import"), &parent, {QStringLiteral("Normal")}));
    auto* w = parent.findChild<qav_xml_import_window*>(QStringLiteral("f_qav_xml_import"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Adatok importálása XML állományból"));
    EXPECT_EQ(w->whivas_uzemmod(), QStringLiteral("Normal"));
    auto* box = child<QLineEdit>(w, "tb_xmlfile");
    // Only the end of the path is compared, since the directory in front depends on the
    // environment.
    EXPECT_TRUE(box->text().endsWith(QStringLiteral("qax_qav_halozati_") + QDate::currentDate().toString(u"yyyyMMdd")
                                     + QStringLiteral(".xml")));
    picture(w, QStringLiteral("qav_xml_import"));

    w->show();
    // A box in an inactive window gets no real keyboard focus, so this has to come before
    // setFocus.
    QApplication::setActiveWindow(w);
    const QString dir = t.ctx.radioenv.dir_path(t.ctx.radioenv.tmpdir) + u'/';
    // Forbidden characters and neither kind word: told, and the box keeps the name all the same.
    box->setFocus();
    type_into(box, dir + QStringLiteral("Rossz{NEV"));
    QStringList titles;
    for (const ui::message_request& m : rec.messages())
        titles << m.title;
    // Comparing the whole list fixes both the number and the order: one name breaking both rules
    // gives two separate warnings.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Rossz név"), QStringLiteral("Név hiba")}));
    // The file name is lower-cased and gains its extension, "Rossz{NEV" becoming "rossz{nev.xml",
    // while the directory in front stays as typed.
    EXPECT_EQ(box->text(), dir + QStringLiteral("rossz{nev.xml"));

    rec.clear();
    // This name has the kind word and no forbidden character, so only the absent file is left to
    // report.
    box->setText(dir + QStringLiteral("nincs_halozati.xml"));
    child<QPushButton>(w, "pb_import")->click();
    const QString lines = child<QPlainTextEdit>(w, "edit_infomess")->toPlainText();
    EXPECT_TRUE(lines.startsWith(QStringLiteral("Feldolgozás megkezdése: "))) << lines.toStdString();
    // The run's line shows the whole path in lower case, directory included, unlike the box above.
    EXPECT_TRUE(lines.contains(QStringLiteral("Feldolgozásra kijelölt állomány: ") + dir.toLower() + QStringLiteral("nincs_halozati.xml")));
    // The closing line is expected even though there was no file to process.
    EXPECT_TRUE(lines.contains(QStringLiteral("Feldolgozás vége: ")));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("A megadott nevű xml állomány nem található!")));
    w->close();
}

// While the file chooser is open the label that opened it is red; the chosen name comes into
// the box with its extension, and the label takes its colour back.
TEST(qav_xml_import_window, the_label_is_red_while_the_chooser_is_open)
{
    qav_program t;
    register_forms();
    const QString dir = t.ctx.radioenv.dir_path(t.ctx.radioenv.tmpdir);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The mixed-case name on disk lets the last check tell a lower-cased file name from an
    // untouched one.
    ASSERT_TRUE(qaltin::testing::write_file(QDir(dir).filePath(QStringLiteral("Qax_Halozati_1.XML")), "<halozati/>"));
    ui::message_recorder rec;
    QWidget parent;
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qav_xml_import"), &parent, {QStringLiteral("Normal")}));
    auto* w = parent.findChild<qav_xml_import_window*>(QStringLiteral("f_qav_xml_import"));
    ASSERT_NE(w, nullptr);
    auto* label = child<QLabel>(w, "lb_xmlfile");
    const QColor before = label->palette().color(QPalette::Window);
    // Were the label red from the start, the check made while the chooser is open would prove
    // nothing.
    ASSERT_NE(before, QColor(Qt::red));
    QColor while_open;
    QString title;
    bool seen = false;
    // The timer is set before the press because sendEvent returns only once the modal chooser has
    // closed; the lambda runs inside the chooser's own event loop, while the captured locals are
    // still alive.
    QTimer::singleShot(100, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            while_open = label->palette().color(QPalette::Window);
            title = d->windowTitle();
            d->setDirectory(dir);
            // This object name belongs to the line edit of Qt's own file dialog; a native chooser
            // has no such child.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Qax_Halozati_1.XML"));
            // QFileDialog's accept is protected, so it is invoked by name as a slot.
            QMetaObject::invokeMethod(d, "accept");
        }
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    // Without this, a chooser that never appeared would leave the colour and title unset and the
    // later failures misleading.
    ASSERT_TRUE(seen);
    EXPECT_EQ(while_open, QColor(Qt::red));
    EXPECT_EQ(title, QStringLiteral("XML fájl megadása"));
    EXPECT_EQ(label->palette().color(QPalette::Window), before);
    // The directory keeps its case, the file name is lower-cased.
    EXPECT_EQ(QDir::fromNativeSeparators(child<QLineEdit>(w, "tb_xmlfile")->text()),
              QDir(dir).filePath(QStringLiteral("qax_halozati_1.xml")));
    w->close();
}
