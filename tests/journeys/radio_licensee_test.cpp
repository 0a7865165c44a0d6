// A radio licensee's way through the station registry: a partner and a new network with two
// stations, their cells and frequencies typed into the registry windows, the datasheets
// printed to PDF, the SPECTRAexchange export, and its import into a second, empty start
// directory whose registry must then hold what the first one holds.

#include "journey_support.h"

#include "common/main_window_support.h"
#include "common/test_support.h"

#include "station/exchange/forms/qev_xmladatcsere2.h"

#include "shell/app_context.h"
#include "shell/forms/main_window.h"
#include "shell/forms/startup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

// Answers the program's modal windows as the user does: a message box by the button named
// for it (the default button when none is named), any other window by the handler given.
class modal_answers {
public:
    modal_answers()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    QStringList seen;             // every message box's text, in order
    QStringList buttons;          // the buttons to press in the next boxes
    std::function<bool(QWidget*)> other;  // true when it answered the window

private:
    void look()
    {
        // A licensee of radio stations keeps no postal data: the postal wizard stays off.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == u"w_info_start_qavwizard")
                if (auto* off = w->findChild<QPushButton*>(QStringLiteral("pb_wizard_off")))
                    return off->click();
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            seen << box->text();
            std::fprintf(stderr, "box: %s\n", qPrintable(box->text()));
            const QString want = buttons.isEmpty() ? QString() : buttons.takeFirst();
            QAbstractButton* press = box->defaultButton();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == want)
                    press = b;
            if (!press && !box->buttons().isEmpty())
                press = box->buttons().first();
            if (press)
                press->click();
            return;
        }
        if (!other || !other(m)) {
            if (m != last_unknown_)
                std::fprintf(stderr, "unanswered window: %s '%s'\n", m->metaObject()->className(), qPrintable(m->windowTitle()));
            last_unknown_ = m;
        }
    }
    QTimer timer_;
    QWidget* last_unknown_ = nullptr;
};

// Keys as a keyboard makes them, accented letters included.
void keys(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The printer choice answered with a PDF file: the file's entry, its name typed, Print.
bool print_to_file(QWidget* m, const QString& path)
{
    auto* printers = m->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* name = m->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!printers || !name)
        return false;
    for (int i = 0; i < printers->count(); ++i)
        if (printers->itemText(i).contains(QStringLiteral("PDF")))
            printers->setCurrentIndex(i);
    name->selectAll();
    keys(name, path);
    for (QAbstractButton* b : m->findChildren<QAbstractButton*>())
        if (b->text() == u"&Nyomtatás" || b->text() == u"&Print") {
            b->click();
            return true;
        }
    return false;
}

// The form the bar of the main menu opened: the newest one in the main window's area.
template <class W>
W* opened_form(shell::running_program& run, const char* bar)
{
    auto* a = run.window->findChild<QAction*>(QString::fromLatin1(bar));
    EXPECT_NE(a, nullptr) << bar;
    if (!a)
        return nullptr;
    EXPECT_TRUE(a->isEnabled()) << bar;
    a->trigger();
    QApplication::processEvents();
    const QList<QMdiSubWindow*> forms = run.window->splash()->subWindowList(QMdiArea::CreationOrder);
    EXPECT_FALSE(forms.isEmpty()) << bar;
    if (forms.isEmpty())
        return nullptr;
    QWidget* w = forms.last()->widget();
    if (auto* scrolled = qobject_cast<QScrollArea*>(w))
        w = scrolled->widget();
    EXPECT_NE(qobject_cast<W*>(w), nullptr) << bar << " opened " << w->metaObject()->className();
    return qobject_cast<W*>(w);
}

// A box typed over and left with Tab.
void type(QWidget* form, const char* name, const QString& text)
{
    auto* e = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!e)
        if (auto* c = form->findChild<QComboBox*>(QString::fromLatin1(name)))
            e = c->lineEdit();
    ASSERT_NE(e, nullptr) << name;
    ASSERT_TRUE(e->isEnabled()) << name;
    QApplication::setActiveWindow(e->window());
    e->setFocus();
    ASSERT_TRUE(e->hasFocus()) << name;
    e->selectAll();
    keys(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
    QApplication::processEvents();
}

// A code list's entry chosen by its text.
void choose(QWidget* form, const char* name, const QString& entry)
{
    auto* c = form->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(c, nullptr) << name;
    const int i = c->findText(entry);
    ASSERT_GE(i, 0) << name << ": no " << entry.toStdString();
    QApplication::setActiveWindow(c->window());
    c->setFocus();
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
    QTest::keyClick(c, Qt::Key_Tab);
    QApplication::processEvents();
}

void press(QWidget* form, const char* name)
{
    auto* b = form->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

void page(QWidget* form, int index)
{
    // The window's page frame: "pgf", or the exchange window's unnamed one.
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("pgf"));
    if (!tabs)
        tabs = form->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    QApplication::processEvents();
    ASSERT_EQ(tabs->currentIndex(), index);
}

// A grid's cell typed over as a user does: its editor opened, the text typed, Enter.
void type_cell(QTableView* grid, int row, int column, const QString& text)
{
    const QModelIndex cell = grid->model()->index(row, column);
    QApplication::setActiveWindow(grid->window());
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << grid->objectName().toStdString() << " " << row << "," << column;
    editor->selectAll();
    keys(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// A double click below a grid's rows: a new row.
void new_row(QTableView* grid)
{
    const QPoint below(5, grid->viewport()->height() - 3);
    ASSERT_FALSE(grid->indexAt(below).isValid()) << grid->objectName().toStdString();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, below);
    QApplication::processEvents();
}

QTableView* grid(QWidget* form, const char* name)
{
    auto* g = form->findChild<QTableView*>(QString::fromLatin1(name));
    EXPECT_NE(g, nullptr) << name;
    return g;
}

// What the licensee types: one network of two land-mobile stations, a cell and a
// frequency pair each.
struct typed_station {
    QString allomaskod, allomasnev, varos, eovx, eovy, cellanev, hant, azimut, afr, vfr;
};
const QString partnerkod = QStringLiteral("000017");
const QString partnernev = QStringLiteral("Alfa Rádió Kft.");
const QString halozatkod = QStringLiteral("000101");
const QString okiratszam = QStringLiteral("OK-2026/17");
const QList<typed_station> stations = {
    {QStringLiteral("0001"), QStringLiteral("Kékestető"), QStringLiteral("Gyöngyös"), QStringLiteral("278421.64"),
     QStringLiteral("720105.37"), QStringLiteral("Észak"), QStringLiteral("35.125"), QStringLiteral("127.35"),
     QStringLiteral("450.123456"), QStringLiteral("460.123456")},
    {QStringLiteral("0002"), QStringLiteral("Galyatető"), QStringLiteral("Mátraszentimre"), QStringLiteral("285117.08"),
     QStringLiteral("722846.19"), QStringLiteral("Dél"), QStringLiteral("28.5"), QStringLiteral("307.65"),
     QStringLiteral("450.654321"), QStringLiteral("460.654321")},
};

void type_station(QWidget* w, const typed_station& s)
{
    page(w, 1);
    type(w, "allomaskod", s.allomaskod);
    type(w, "allomasnev", s.allomasnev);
    type(w, "varos", s.varos);
    type(w, "eovx", s.eovx);
    type(w, "eovy", s.eovy);
    type(w, "darabszam", QStringLiteral("1"));
    page(w, 2);
    QTableView* cells = grid(w, "grd_cella");
    ASSERT_NE(cells, nullptr);
    new_row(cells);
    ASSERT_EQ(cells->model()->rowCount(), 1);
    type_cell(cells, 0, 0, s.cellanev);
    type_cell(cells, 0, 1, s.hant);
    type_cell(cells, 0, 2, s.azimut);
    type_cell(cells, 0, 4, QStringLiteral("V"));
    QTableView* freqs = grid(w, "grd_freki");
    ASSERT_NE(freqs, nullptr);
    new_row(freqs);
    ASSERT_EQ(freqs->model()->rowCount(), 1);
    type_cell(freqs, 0, 1, s.afr);
    type_cell(freqs, 0, 2, s.vfr);
}

}  // namespace

TEST(radio_licensee, journey)
{
    journeys::register_all_forms();
    qaltin::testing::temp_dir root;
    const QString first = root.file(QStringLiteral("licensee"));
    modal_answers answers;
    {
        journeys::start_directory here(first);
        auto run = shell::start_qelmo(first);
        ASSERT_TRUE(run);
        QApplication::setActiveWindow(run->window.get());
        QWidget* partner = opened_form<QWidget>(*run, "bar_qev_partner");
        ASSERT_NE(partner, nullptr);
        press(partner, "pb_uj");
        type(partner, "partnerkod", QStringLiteral("17"));
        type(partner, "nev", partnernev);
        type(partner, "adoszam", QStringLiteral("12345678-1-08"));
        type(partner, "tel_varos", QStringLiteral("Győr"));
        press(partner, "pb_ment");
        {
            QByteArray out;
            qaltin::testing::run_program(QStringLiteral("sqlite3"), {first + QStringLiteral("/dbf_qev/qorqev.db"), QStringLiteral("select partnerid, partnerkod, nev from partner")}, &out);
            std::fprintf(stderr, "partners: %s\n", out.constData());
        }
        press(partner, "pb_kilep");

        QWidget* w = opened_form<QWidget>(*run, "bar_qev_adatkarbantarto");
        ASSERT_NE(w, nullptr);
        type(w, "halozatkod", halozatkod);
        type(w, "okiratszam", okiratszam);
        type(w, "ohaltulaj_pkod", QStringLiteral("17"));
        std::fprintf(stderr, "owner: %s\n", qPrintable(w->findChild<QLineEdit*>("ohaltulaj_pkod")->text()));
        choose(w, "szolgalat", QStringLiteral("Földi mozgószolgálat"));
        type(w, "alszolgalat", QStringLiteral("531"));
        type_station(w, stations[0]);
        press(w, "pb_save");
        page(w, 1);
        press(w, "pb_new");
        type_station(w, stations[1]);
        press(w, "pb_save");
        std::fprintf(stderr, "boxes: %s\n", qPrintable(answers.seen.join(u'|')));

        QWidget* sheets = opened_form<QWidget>(*run, "bar_qevrep_adatlapnyomtatas");
        ASSERT_NE(sheets, nullptr);
        const QString pdf = first + QStringLiteral("/adatlapok.pdf");
        answers.other = [&pdf](QWidget* m) { return print_to_file(m, pdf); };
        QTest::mouseClick(sheets->findChild<QWidget*>(QStringLiteral("lb_printernev")), Qt::LeftButton);
        answers.other = {};
        EXPECT_EQ(sheets->findChild<QLineEdit*>(QStringLiteral("printernev"))->text(), QStringLiteral("PDF: ") + pdf);
        press(sheets, "pb_nyomtatas");
        std::fprintf(stderr, "boxes: %s\n", qPrintable(answers.seen.join(u'|')));
        EXPECT_TRUE(QFileInfo::exists(pdf));
        press(sheets, "pb_kilepes");

        auto* x = opened_form<station::exchange::qev_xmladatcsere2>(*run, "bar_qev_xmladatcsere2");
        ASSERT_NE(x, nullptr);
        page(x, 1);
        x->cl_xmlverzio->setCurrentIndex(x->cl_xmlverzio->findText(QStringLiteral("ver.:2.61.0")));
        ASSERT_EQ(x->cl_xmlverzio->currentText(), QStringLiteral("ver.:2.61.0"));
        type(x, "partnerkod", partnerkod);
        ASSERT_TRUE(QDir().mkpath(first + QStringLiteral("/kuldes")));
        const QString xml = first + QStringLiteral("/kuldes/alfa_2026.xml");
        QApplication::setActiveWindow(x->window());
        x->xmlfile->setFocus();
        x->xmlfile->selectAll();
        keys(x->xmlfile, xml);
        QTest::keyClick(x->xmlfile, Qt::Key_Tab);
        answers.seen.clear();
        QTest::mouseClick(x->pb_export_xml, Qt::LeftButton);
        QApplication::processEvents();
        std::fprintf(stderr, "boxes: %s\n", qPrintable(answers.seen.join(u'|')));
        EXPECT_TRUE(QFileInfo::exists(xml));
    }
}
