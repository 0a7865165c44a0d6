// The postal XML export form as a person uses it: opened from the registry on the default
// provider, the kind switching its controls, a refused name keeping the focus and starting
// no export, one click writing the document, and the log's button opening its view.

#include "../qav_list_support.h"
#include "qav_form_support.h"

#include "postal/exchange/forms/qav_xml_export_window.h"
#include "postal/forms/postal_forms.h"

#include "shell/form_registry.h"
#include "common/test_support.h"

#include <QApplication>
#include <QFile>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::child;
using qaltin::testing::picture;
using qaltin::testing::qav_program;
using qaltin::testing::type_into;

namespace {

struct forms : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 7);
    forms()
    {
        register_forms();
        ctx.radioenv.qav_defszolgaltatocegid = int(ceg);
        EXPECT_TRUE(QDir().mkpath(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)));
        // A category with its two required kinds.
        const qint64 megye = count(QStringLiteral("SELECT min(megyeid) FROM megye"));
        const qint64 pc = put("irszam", {{"irszam", "6720"}, {"varos", QStringLiteral("Szeged")}, {"id_megye", megye}});
        const qint64 services = put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", "2"}, {"kod_heltip", "A"}});
        const qint64 areas = put("halozat", {{"id_ceg", ceg}, {"kod_hsztip", "2"}, {"kod_heltip", "1"}});
        put("hal_ugyfelszolgalat", {{"id_halozat", services}, {"id_cim", put("cim", {{"id_irszam", pc}})}});
        put("hal_telepules", {{"id_halozat", areas}, {"id_irszam", pc}});
    }
};

}  // namespace

TEST(qav_xml_export_window, opens_on_the_default_provider_and_switches_kinds)
{
    forms t;
    ui::message_recorder rec;
    QWidget parent;
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qav_xml_export"), &parent,
                                                      {QStringLiteral("Normal"), int(t.ceg)}));
    auto* w = parent.findChild<qav_xml_export_window*>(QStringLiteral("f_xmlexport"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Adatok exportálása XML formátumba   /Dbc: ")));
    EXPECT_TRUE(w->windowTitle().endsWith(u'/'));
    EXPECT_EQ(child<QLineEdit>(w, "tb_cegnev")->text(), QStringLiteral("Posta Kft."));
    EXPECT_TRUE(child<QLineEdit>(w, "tb_halfile")->text().endsWith(
        QStringLiteral("qax_qav_halozati_") + QDate::currentDate().toString(u"yyyyMMdd") + QStringLiteral(".xml")));
    EXPECT_TRUE(child<QLineEdit>(w, "tb_arfile")->text().contains(QStringLiteral("qax_qav_arinformacio_")));
    EXPECT_TRUE(db::alias_registry::instance().is_open(QStringLiteral("xe_ceg")));
    EXPECT_TRUE(child<QPushButton>(w, "pb_halexport")->isVisibleTo(w));
    EXPECT_FALSE(child<QPushButton>(w, "pb_arexport")->isVisibleTo(w));
    child<QRadioButton>(w, "opt_arinformacio")->click();
    EXPECT_FALSE(child<QPushButton>(w, "pb_halexport")->isVisibleTo(w));
    EXPECT_TRUE(child<QPushButton>(w, "pb_arexport")->isVisibleTo(w));
    child<QRadioButton>(w, "opt_halozati")->click();
    EXPECT_TRUE(child<QPushButton>(w, "pb_riport")->isVisibleTo(w));

    // The label opens the file dialog, red while it is open; cancelled, the box keeps its name.
    auto* label = child<QLabel>(w, "lbl_halfile");
    const QString before = child<QLineEdit>(w, "tb_halfile")->text();
    const QColor colour = label->palette().color(QPalette::Window);
    QString title;
    QColor meanwhile;
    qaltin::testing::when_modal([&](QWidget* m) {
        title = m->windowTitle();
        meanwhile = label->palette().color(QPalette::Window);
        m->close();
    });
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("XML fájl megadása"));
    EXPECT_EQ(meanwhile, QColor(Qt::red));
    EXPECT_EQ(label->palette().color(QPalette::Window), colour);
    EXPECT_EQ(child<QLineEdit>(w, "tb_halfile")->text(), before);
    picture(w, QStringLiteral("qav_xml_export"));
    w->close();
    EXPECT_FALSE(db::alias_registry::instance().is_open(QStringLiteral("xe_ceg")));
}

// A refused name edited while the box has not the focus (its leave never came): the button
// checks it again and says why in a box, never doing nothing without a word.
TEST(qav_xml_export_window, the_button_tells_the_refusal_of_a_name_its_box_never_left)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    qav_xml_export_window w(nullptr, {QStringLiteral("Normal"), int(t.ceg)});
    ASSERT_TRUE(w.opened());
    w.show();
    QApplication::setActiveWindow(&w);
    auto* box = child<QLineEdit>(&w, "tb_halfile");
    const QString dir = t.ctx.radioenv.dir_path(t.ctx.radioenv.tmpdir) + u'/';
    box->setFocus();
    type_into(box, dir + QStringLiteral("rossz.xml"));
    ASSERT_EQ(rec.messages().size(), 1);
    child<QPushButton>(&w, "pb_halexport")->setFocus();
    box->setText(dir + QStringLiteral("rossz2.xml"));
    rec.clear();
    child<QPushButton>(&w, "pb_halexport")->click();
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text, QStringLiteral("A fájl nevében szerepelnie kell a 'halozati' szövegnek!"));
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("*.xml*")}, QDir::Files).isEmpty());
}

TEST(qav_xml_export_window, a_refused_name_starts_no_export_and_one_click_writes_the_document)
{
    forms t;
    ui::message_recorder rec(ui::id_yes);
    qav_xml_export_window w(nullptr, {QStringLiteral("Normal"), int(t.ceg)});
    ASSERT_TRUE(w.opened());
    w.show();
    QApplication::setActiveWindow(&w);
    auto* box = child<QLineEdit>(&w, "tb_halfile");
    const QString dir = t.ctx.radioenv.dir_path(t.ctx.radioenv.tmpdir) + u'/';
    box->setFocus();
    type_into(box, dir + QStringLiteral("HALOZATI.xml"));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().text, QStringLiteral("A fájl nevében szerepelnie kell a 'halozati' szövegnek!"));
    EXPECT_EQ(box->text(), dir + QStringLiteral("halozati.xml"));

    // A name that stays refused: the button leaves the box once more and starts nothing.
    rec.clear();
    type_into(box, dir + QStringLiteral("rossz}halozati.xml"));
    child<QPushButton>(&w, "pb_halexport")->click();
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.messages().last().text.startsWith(QStringLiteral("A fájl neve nem tartalmazhatja a következő karakterket:")));
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("*.xml*")}, QDir::Files).isEmpty());

    // The capitalised word once more: refused when typed, the button's leave accepts what the
    // box then shows, and the click writes the file.
    type_into(box, dir + QStringLiteral("HALOZATI.xml"));
    rec.clear();
    child<QPushButton>(&w, "pb_halexport")->click();
    EXPECT_TRUE(qaltin::testing::read_file(dir + QStringLiteral("halozati.xml")).contains("<halozati_helyettesito>"));
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("Az adatok kiírása megtörtént az XML-állományba.\r\n")
                                              + QDir::toNativeSeparators(dir + QStringLiteral("halozati.xml")));

    // The log's button opens the view by name on this run's log.
    QVariantList asked;
    shell::form_registry::instance().add(QStringLiteral("event_log_view"), [&](QWidget*, const QVariantList& args) { asked = args; });
    child<QPushButton>(&w, "pb_riport")->click();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[1].toString(), QStringLiteral("event_qav_xmlexp.txt"));
    EXPECT_EQ(asked[2].toString(), QStringLiteral("Nincs a megadott tmp könyvtárban esemény napló fájl!"));

    // The Esc key closes the form.
    ASSERT_TRUE(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}
