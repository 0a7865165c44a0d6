// A radio licensee's way through the station registry: a partner and a new network with two
// stations, their cells and frequencies typed into the registry windows, the datasheets
// printed to PDF, the SPECTRAexchange export, and its import into a second, empty start
// directory whose registry must then hold what the first one holds.

#include "journey_support.h"

#include "common/database_faults.h"
#include "common/small_disk.h"
#include "common/test_support.h"

#include "station/exchange/export_control.h"
#include "station/exchange/forms/qev_xmladatcsere2.h"

#include "shell/app_context.h"
#include "shell/forms/main_window.h"
#include "shell/forms/startup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

// Answers the program's modal windows as the user does: a message box by its default button
// (every box of the journey is a notice or a question the default answers), any other window
// by the handler given.
class modal_answers {
public:
    modal_answers()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    QStringList seen;                     // every message box's text, in order
    std::function<bool(QWidget*)> other;  // true when it answered the window

private:
    void look()
    {
        // A licensee of radio stations keeps no postal data: the postal wizard stays off.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == u"w_info_start_qavwizard")
                if (auto* off = w->findChild<QPushButton*>(QStringLiteral("pb_wizard_off"))) {
                    off->click();
                    return;
                }
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            seen << box->text();
            QAbstractButton* press = box->defaultButton();
            if (!press && !box->buttons().isEmpty())
                press = box->buttons().first();
            if (press)
                press->click();
            return;
        }
        // A window nobody answers would hold the journey until its time runs out: it is
        // closed, and the journey fails naming it.
        if (!other || !other(m)) {
            ADD_FAILURE() << "an unexpected window: " << m->metaObject()->className() << " "
                          << m->windowTitle().toStdString();
            m->close();
        }
    }
    QTimer timer_;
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

// A new row of a grid, made by a double click below its rows, its cells typed (column, text).
void type_new_row(QWidget* form, const char* name, const QList<std::pair<int, QString>>& cells)
{
    auto* g = form->findChild<QTableView*>(QString::fromLatin1(name));
    ASSERT_NE(g, nullptr) << name;
    const int row = g->model()->rowCount();
    new_row(g);
    ASSERT_EQ(g->model()->rowCount(), row + 1) << name;
    for (const auto& [column, text] : cells)
        type_cell(g, row, column, text);
}

// What the licensee types: a partner, one land-mobile network of two stations, a cell with
// its transmitter power and a frequency pair with its bandwidths each.
struct typed_station {
    QString allomaskod, allomasnev, varos, eovx, eovy, cellanev, hant, azimut, pado, afr, vfr, savsz_khz;
};
const QString partnerkod = QStringLiteral("000017");
const QString partnernev = QStringLiteral("Alfa Rádió Kft.");
const QString adoszam = QStringLiteral("12345678-1-08");
const QString halozatkod = QStringLiteral("000101");
const QString okiratszam = QStringLiteral("OK-2026/17");
const QString alszolgalat = QStringLiteral("531");
const QList<typed_station> stations = {
    {QStringLiteral("0001"), QStringLiteral("Kékestető"), QStringLiteral("Gyöngyös"), QStringLiteral("278421.64"),
     QStringLiteral("720105.37"), QStringLiteral("Észak"), QStringLiteral("35.125"), QStringLiteral("127.35"),
     QStringLiteral("12.5"), QStringLiteral("450.123456"), QStringLiteral("460.123456"), QStringLiteral("12.5")},
    {QStringLiteral("0002"), QStringLiteral("Galyatető"), QStringLiteral("Mátraszentimre"), QStringLiteral("285117.08"),
     QStringLiteral("722846.19"), QStringLiteral("Dél"), QStringLiteral("28.5"), QStringLiteral("307.65"),
     QStringLiteral("9.75"), QStringLiteral("450.654321"), QStringLiteral("460.654321"), QStringLiteral("25")},
};

// A station typed on the station page, its cell and frequency pair on the cell page.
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
    type_new_row(w, "grd_cella", {{0, s.cellanev}, {1, s.hant}, {2, s.azimut}, {4, QStringLiteral("V")}});
    type(w, "pado", s.pado);
    type_new_row(w, "grd_freki", {{1, s.afr}, {2, s.vfr}, {4, s.savsz_khz}, {5, s.savsz_khz}});
}

// A box of a window that has no name for it, typed over as a user does.
void type_into(QLineEdit* e, const QString& text)
{
    QApplication::setActiveWindow(e->window());
    e->setFocus();
    e->selectAll();
    keys(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
    QApplication::processEvents();
}

// sqlite3's answer to one query of a database file, an independent reading of it.
QString sqlite(const QString& db, const QString& sql)
{
    QByteArray out;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), db, sql}, &out), 0)
        << db.toStdString() << ": " << out.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// The registry's rows as the exchange format carries them, every field of the format that the
// journey's network fills: the owner, the network, each station, its cells and their
// frequencies; a station without a cell or a cell without a frequency is a row too.
const QString format_rows = QStringLiteral(
    "SELECT p.partnerkod, p.nev, p.adoszam, p.tel_orszag, p.tel_varos, p.sz_tel_varos, p.er_tel_varos, "
    "h.halozatkod, h.okiratszam, h.szolgalat, h.alszolgalat, h.kerelemdate, s.allomaskod, s.allomasnev, s.orszag, "
    "s.varos, s.eovx, s.eovy, s.tfmag, s.szolgsug, s.darabszam, s.ubedate, c.cellanev, c.hant, c.azimut, "
    "c.elevacio, c.polar, c.pado, c.erp, c.txcsill, c.rxcsill, c.kabelhossz, c.kabelcsill, f.afr, f.vfr, f.frhj, f.txsavsz, f.rxsavsz, f.folyvivo "
    "FROM halozat h LEFT JOIN partner p ON p.partnerid = h.pid_tulaj LEFT JOIN site s ON s.halozatid = h.halozatid "
    "LEFT JOIN cella c ON c.siteid = s.siteid LEFT JOIN frekvencia f ON f.cellaid = c.cellaid "
    "ORDER BY h.halozatkod, s.allomaskod, c.cellanev, c.hant, c.pado, f.afr, f.vfr");

// The values the licensee typed, as the registry must hold them.
const QString typed_rows_query = QStringLiteral(
    "SELECT p.partnerkod, p.nev, p.adoszam, h.halozatkod, h.okiratszam, h.alszolgalat, s.allomaskod, s.allomasnev, "
    "s.varos, s.eovx, s.eovy, c.cellanev, c.hant, c.azimut, c.polar, c.pado, f.afr, f.vfr, f.txsavsz, f.rxsavsz "
    "FROM halozat h JOIN partner p ON p.partnerid = h.pid_tulaj JOIN site s ON s.halozatid = h.halozatid "
    "JOIN cella c ON c.siteid = s.siteid JOIN frekvencia f ON f.cellaid = c.cellaid "
    "ORDER BY h.halozatkod, s.allomaskod");

QString typed_rows()
{
    QStringList rows;
    for (const typed_station& s : stations) {
        const QString hz = QString::number(qRound(s.savsz_khz.toDouble() * 1000));
        rows << QStringList{partnerkod, partnernev, adoszam, halozatkod, okiratszam, alszolgalat, s.allomaskod,
                            s.allomasnev, s.varos, s.eovx, s.eovy, s.cellanev, s.hant, s.azimut, QStringLiteral("V"),
                            s.pado, s.afr, s.vfr, hz, hz}
                    .join(u'|');
    }
    return rows.join(u'\n');
}

// A hand's change to a registry file: the first frequency moved by its last decimal.
void move_a_frequency(const QString& db)
{
    QByteArray out;
    ASSERT_EQ(qaltin::testing::run_program(
                  QStringLiteral("sqlite3"),
                  {db, QStringLiteral("UPDATE frekvencia SET afr = round(afr + 0.000001, 6) "
                                      "WHERE frid = (SELECT min(frid) FROM frekvencia)")},
                  &out),
              0)
        << out.toStdString();
}

// A PDF's streams are compressed, so a hand's change is a cut: the second half is gone.
void cut_in_half(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
}

// The pages of a PDF as pdftotext reads them, each with its blanks folded.
QStringList pdf_pages(const QString& pdf)
{
    QByteArray out;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &out),
              0)
        << pdf.toStdString();
    QStringList pages = QString::fromUtf8(out).split(u'\f');
    for (QString& p : pages)
        p = p.simplified();
    return pages;
}

// One run of the program in its start directory, its main window active as the user's.
struct program {
    explicit program(const QString& dir) : here(dir), run(shell::start_qelmo(dir))
    {
        if (run)
            QApplication::setActiveWindow(run->window.get());
    }
    journeys::start_directory here;
    std::unique_ptr<shell::running_program> run;
};

class radio_licensee : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"sqlite3", "pdftotext", "xmllint"})
            if (!qaltin::testing::have_program(QString::fromLatin1(tool)))
                GTEST_SKIP() << tool << " is not installed";
        journeys::register_all_forms();
        first = root.file(QStringLiteral("licensee"));
        second = root.file(QStringLiteral("authority"));
        registry_a = first + QStringLiteral("/dbf_qev/qorqev.db");
        registry_b = second + QStringLiteral("/dbf_qev/qorqev.db");
        pdf = first + QStringLiteral("/adatlapok.pdf");
        outbox = first + QStringLiteral("/kuldes");
        xml = outbox + QStringLiteral("/alfa_2026.xml");
        // The licensee keeps the files for the authority in a folder of their own.
        ASSERT_TRUE(QDir().mkpath(outbox));
    }

    // The partner in the partner register, then the network and its two stations in the
    // registry window, each station saved with its own press of the save button.
    void enter_the_network(shell::running_program& run)
    {
        QWidget* partner = opened_form<QWidget>(run, "bar_qev_partner");
        ASSERT_NE(partner, nullptr);
        press(partner, "pb_uj");
        type(partner, "partnerkod", QStringLiteral("17"));
        type(partner, "nev", partnernev);
        type(partner, "adoszam", adoszam);
        type(partner, "tel_varos", QStringLiteral("Győr"));
        press(partner, "pb_ment");
        press(partner, "pb_kilep");

        QWidget* w = opened_form<QWidget>(run, "bar_qev_adatkarbantarto");
        ASSERT_NE(w, nullptr);
        type(w, "halozatkod", halozatkod);
        type(w, "okiratszam", okiratszam);
        type(w, "ohaltulaj_pkod", QStringLiteral("17"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("ohaltulaj_pkod"))->text(), partnerkod);
        choose(w, "szolgalat", QStringLiteral("Földi mozgószolgálat"));
        type(w, "alszolgalat", alszolgalat);
        for (int i = 0; i < stations.size(); ++i) {
            if (i > 0) {
                page(w, 1);
                press(w, "pb_new");
            }
            type_station(w, stations[i]);
            answers.seen.clear();
            press(w, "pb_save");
            // Saved, then the fee categories a land-mobile station lacks are named.
            ASSERT_FALSE(answers.seen.isEmpty());
            const QString said = answers.seen.first();
            EXPECT_TRUE(said.startsWith(QStringLiteral("Hálózat adatai mentve."))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("Állomás frekvencia adatai mentve."))) << said.toStdString();
        }
        press(w, "pb_esc");
    }

    // The datasheets of every station, printed to a PDF file chosen in the printer choice.
    void print_the_datasheets(shell::running_program& run)
    {
        QWidget* sheets = opened_form<QWidget>(run, "bar_qevrep_adatlapnyomtatas");
        ASSERT_NE(sheets, nullptr);
        answers.other = [this](QWidget* m) { return print_to_file(m, pdf); };
        QTest::mouseClick(sheets->findChild<QWidget*>(QStringLiteral("lb_printernev")), Qt::LeftButton);
        answers.other = {};
        EXPECT_EQ(sheets->findChild<QLineEdit*>(QStringLiteral("printernev"))->text(), QStringLiteral("PDF: ") + pdf);
        answers.seen.clear();
        press(sheets, "pb_nyomtatas");
        EXPECT_EQ(answers.seen, QStringList{QStringLiteral("A PDF állomány elkészült.\nA kiírt fájl:\n")
                                            + QDir::toNativeSeparators(pdf)});
        press(sheets, "pb_kilepes");
    }

    // The exchange window's export page: version 2.61.0, the owner's code, the file.
    station::exchange::qev_xmladatcsere2* export_the_network(shell::running_program& run)
    {
        auto* x = opened_form<station::exchange::qev_xmladatcsere2>(run, "bar_qev_xmladatcsere2");
        EXPECT_NE(x, nullptr);
        if (!x)
            return nullptr;
        page(x, 1);
        x->cl_xmlverzio->setCurrentIndex(x->cl_xmlverzio->findText(QStringLiteral("ver.:2.61.0")));
        EXPECT_EQ(x->cl_xmlverzio->currentText(), QStringLiteral("ver.:2.61.0"));
        type_into(x->partnerkod, partnerkod);
        type_into(x->xmlfile, xml);
        answers.seen.clear();
        QTest::mouseClick(x->pb_export_xml, Qt::LeftButton);
        QApplication::processEvents();
        return x;
    }

    // The exchange window of the second start directory reads the file into its registry.
    void import_the_file(station::exchange::qev_xmladatcsere2* x)
    {
        ASSERT_NE(x, nullptr);
        page(x, 0);
        QTest::mouseClick(x->rb_single, Qt::LeftButton);
        type_into(x->xmlfile, xml);
        answers.seen.clear();
        QTest::mouseClick(x->pb_import_xml, Qt::LeftButton);
        QApplication::processEvents();
    }

    qaltin::testing::temp_dir root;
    QString first, second, registry_a, registry_b, pdf, outbox, xml;
    modal_answers answers;
};

}  // namespace

TEST_F(radio_licensee, journey)
{
    journeys::journey j;
    {
        program licensee(first);
        ASSERT_TRUE(licensee.run);
        enter_the_network(*licensee.run);
        j.wrote(QStringLiteral("registry"), {registry_a}, move_a_frequency);
        print_the_datasheets(*licensee.run);
        j.wrote(QStringLiteral("datasheets"), {pdf}, cut_in_half);
        export_the_network(*licensee.run);
        ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join(u'\n').toStdString();
        EXPECT_TRUE(answers.seen[0].startsWith(QStringLiteral("Az XML kiírás elkészült.\nA kiírt fájl:\n")
                                               + QDir::toNativeSeparators(xml)))
            << answers.seen[0].toStdString();
        j.wrote(QStringLiteral("export"), {xml});
    }
    {
        program authority(second);
        ASSERT_TRUE(authority.run);
        import_the_file(opened_form<station::exchange::qev_xmladatcsere2>(*authority.run, "bar_qev_xmladatcsere2"));
        ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join(u'\n').toStdString();
        EXPECT_TRUE(answers.seen[0].startsWith(QStringLiteral("Az XML beolvasás elkészült.")))
            << answers.seen[0].toStdString();
        EXPECT_TRUE(answers.seen[0].contains(QDir::toNativeSeparators(xml))) << answers.seen[0].toStdString();
        j.wrote(QStringLiteral("import"), {registry_b}, move_a_frequency);
    }

    // The licensee's registry holds what was typed, with every digit.
    EXPECT_EQ(sqlite(registry_a, typed_rows_query), typed_rows());

    // The sheets show the values typed: the network on its sheet, each station's on its own.
    const QStringList pages = pdf_pages(pdf);
    const auto page_with = [&pages](const QString& text) {
        for (const QString& p : pages)
            if (p.contains(text))
                return p;
        return QString();
    };
    const QString network_sheet = page_with(QStringLiteral("Hálózat és okirat adatlap"));
    for (const QString& v : QStringList{partnerkod, partnernev, halozatkod, okiratszam, adoszam})
        EXPECT_TRUE(network_sheet.contains(v)) << v.toStdString() << "\n" << network_sheet.toStdString();
    for (const typed_station& s : stations) {
        const QString sheet = page_with(QStringLiteral("Állomásnév: ") + s.allomasnev);
        const QString hz = QString::number(qRound(s.savsz_khz.toDouble() * 1000));
        const QString cell_row = s.cellanev + u' ' + QString::number(s.hant.toDouble(), 'f', 3) + u' ' + s.azimut
                                 + QStringLiteral(" V ") + QString::number(s.pado.toDouble(), 'f', 2) + u' ' + s.afr
                                 + u' ' + s.vfr + u' ' + hz + QStringLiteral(" / ") + hz;
        for (const QString& v : QStringList{QStringLiteral("Állomáskód: ") + s.allomaskod,
                                            QStringLiteral("HNG, ") + s.varos, s.eovx + QStringLiteral(" / ") + s.eovy, cell_row})
            EXPECT_TRUE(sheet.contains(v)) << v.toStdString() << "\n" << sheet.toStdString();
    }

    // The file for the authority is valid against the shipped schema of its version.
    const QString xsd = QDir::cleanPath(QStringLiteral(QALTIN_FIXTURES_DIR)
                                        + QStringLiteral("/../../refdata/spectraexchange/spectraexchange-2.61.0.xsd"));
    QByteArray said;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"),
                                           {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, xml}, &said),
              0)
        << said.toStdString();

    // The second registry's rows equal the first's in every field the format carries.
    const QString rows_a = sqlite(registry_a, format_rows);
    EXPECT_EQ(rows_a.count(u'\n'), 1) << rows_a.toStdString();
    EXPECT_EQ(sqlite(registry_b, format_rows), rows_a);
}

TEST_F(radio_licensee, notices_a_removed_or_changed_file)
{
    const QStringList passed = journeys::tamper_runs(QStringLiteral("radio_licensee.journey"),
                                                     {QStringLiteral("registry"), QStringLiteral("datasheets"),
                                                      QStringLiteral("export"), QStringLiteral("import")});
    EXPECT_TRUE(passed.isEmpty()) << passed.join(u'\n').toStdString();
}

// The last write of the licensee's run fails: the file for the authority goes to a folder on a
// full disk. The box says so and names the part it dropped; the folder holds no half file, and
// the registry and the datasheets are byte for byte what they were. Needs a small file system
// of its own (a tmpfs mount, as root).
TEST_F(radio_licensee, an_export_onto_a_full_disk_says_so_and_changes_nothing_before_it)
{
    const qaltin::testing::small_disk disk(outbox, "16k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    {
        // Another file of the licensee's takes all but a little of the folder's disk.
        QFile other(outbox + QStringLiteral("/masik.txt"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        ASSERT_EQ(other.write(QByteArray(12 * 1024, 'x')), 12 * 1024);
    }
    program licensee(first);
    ASSERT_TRUE(licensee.run);
    enter_the_network(*licensee.run);
    print_the_datasheets(*licensee.run);
    const QByteArray registry_before = qaltin::testing::read_file(registry_a);
    const QByteArray sheets_before = qaltin::testing::read_file(pdf);
    ASSERT_FALSE(registry_before.isEmpty());
    ASSERT_FALSE(sheets_before.isEmpty());

    export_the_network(*licensee.run);
    ASSERT_FALSE(answers.seen.isEmpty());
    const QString box = answers.seen.last();
    EXPECT_TRUE(box.startsWith(station::exchange::msg_run_failed)) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("megtelt"))) << box.toStdString();
    EXPECT_TRUE(box.contains(station::exchange::msg_file_dropped + QDir::toNativeSeparators(xml + QStringLiteral(".part"))))
        << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("elkészült"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("No space left"))) << box.toStdString();
    EXPECT_EQ(QDir(outbox).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("masik.txt")});
    EXPECT_EQ(qaltin::testing::read_file(outbox + QStringLiteral("/masik.txt")), QByteArray(12 * 1024, 'x'));
    licensee.run.reset();
    EXPECT_EQ(qaltin::testing::read_file(registry_a), registry_before);
    EXPECT_EQ(qaltin::testing::read_file(pdf), sheets_before);
    EXPECT_EQ(sqlite(registry_a, typed_rows_query), typed_rows());
}

// The import into the second start directory while another program holds its registry locked:
// the box says that the file was not read in, and the registry is byte for byte as it was.
TEST_F(radio_licensee, an_import_into_a_locked_registry_says_so_and_changes_nothing)
{
    {
        program licensee(first);
        ASSERT_TRUE(licensee.run);
        enter_the_network(*licensee.run);
        export_the_network(*licensee.run);
        ASSERT_TRUE(QFileInfo::exists(xml));
    }
    program authority(second);
    ASSERT_TRUE(authority.run);
    // The exchange window makes the empty registry; then another program takes its lock.
    auto* x = opened_form<station::exchange::qev_xmladatcsere2>(*authority.run, "bar_qev_xmladatcsere2");
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(QFileInfo::exists(registry_b));
    const QByteArray before = qaltin::testing::read_file(registry_b);
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("sqlite3"), {registry_b});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    QByteArray holder_said;
    while (!(holder_said += holder.readAll()).contains("locked"))
        ASSERT_TRUE(holder.waitForReadyRead(30000)) << "the other program took no lock: " << holder_said.toStdString();

    import_the_file(x);
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(30000));
    ASSERT_FALSE(answers.seen.isEmpty());
    // The registry's lock is named with the registry's file, then the run ends saying that
    // nothing was read in.
    const QString said = answers.seen.join(u'\n');
    // The lock alone, in Hungarian: nothing of a damaged structure or a repair, no English.
    ASSERT_EQ(answers.seen.size(), 2) << said.toStdString();
    EXPECT_EQ(answers.seen.first(), QStringLiteral("Az adatbázist egy másik program használja (zárolja), most nem olvasható: ")
                                        + QDir::toNativeSeparators(registry_b) + QStringLiteral("\nKésőbb próbálja újra."));
    EXPECT_TRUE(answers.seen.last().startsWith(QStringLiteral("Az XML beolvasás nem fejeződött be.\n"
                                                              "Egyetlen állomány adatai sem kerültek az adatbázisba.")))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("elkészült"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("sérült"))) << said.toStdString();
    EXPECT_FALSE(qaltin::testing::has_engine_english(said)) << said.toStdString();
    authority.run.reset();
    EXPECT_EQ(qaltin::testing::read_file(registry_b), before);
    EXPECT_EQ(sqlite(registry_b, QStringLiteral("SELECT count(*) FROM halozat")), QStringLiteral("0"));
}
