// The exchange window over a small registry: opening with the registry window's codes ticks
// the matching rows, the list mode takes the export away, the versions 1 and 2 take the
// action back to a new document, the export button writes the file of the ticked rows, and
// the sender and its contact come from the registry's pick lists.

#include "station/exchange/forms/qev_xmladatcsere2.h"

#include "registry_test_env.h"

#include "common/main_window_support.h"

#include "platform/message.h"
#include "shell/form_registry.h"
#include "station/picklists/forms/partner_lists.h"
#include "station/registers/forms/register_frame_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTimer>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include "platform/ui/status_tips.h"
#include <QStatusBar>
#include <QMainWindow>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <optional>

using namespace qaltin;
using namespace qaltin::station::exchange;

namespace {

// The fixture fills a fresh registry with one partner owning three networks of one station each,
// and the tests then drive the exchange window through its public widgets, labels and calls.
// Message boxes don't appear: a handler stores their text in messages and replies from answers, so
// a test can count what was said and choose the reply. Clear messages before a step whose messages
// are counted. Sessions that insert rows are closed before the window is built, and files go under
// root, with the event log in its tmp directory.
class ExchangeWindowForm : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        const qint64 owner = *s.db().insert(s.def(QStringLiteral("partner")), {{QStringLiteral("partnerkod"), QStringLiteral("000017")}});
        // Two codes begin with 0001 and one with 0002, so the filter 0001* picks two of the three
        // networks. They share the owner and the document number, which leaves the network code as
        // the one thing that separates them.
        for (const char* code : {"000101", "000102", "000201"}) {
            const qint64 net = *s.db().insert(s.def(QStringLiteral("halozat")),
                                              {{QStringLiteral("pid_tulaj"), owner}, {QStringLiteral("halozatkod"), QString::fromLatin1(code)},
                                               {QStringLiteral("okiratszam"), QStringLiteral("OK-1")}});
            // The station code is the same in the three networks, so rows can't be told apart by
            // it.
            ASSERT_TRUE(s.db()
                            .insert(s.def(QStringLiteral("site")), {{QStringLiteral("halozatid"), net},
                                                                    {QStringLiteral("allomaskod"), QStringLiteral("0042")},
                                                                    {QStringLiteral("allomasnev"), QStringLiteral("Állomás")}})
                            .ok());
        }
        s.close();
        // Replies are used up from the front of answers; once the list is empty the handler
        // returns OK, so a test lists just the replies that matter to it.
        ui::set_message_handler([this](const ui::message_request& r) {
            messages.append(r.text);
            return answers.isEmpty() ? ui::id_ok : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The handler captures this, so it has to be taken out before the fixture is destroyed;
        // otherwise a later message would write into a dead object.
        ui::set_message_handler({});
        registry_env::TearDown();
    }
    QStringList messages;
    QList<int> answers;  // the answers to the next messages, OK after them
};

TEST_F(ExchangeWindowForm, opening_codes_tick_the_rows_and_the_export_writes_them)
{
    // The arguments are partner code, network code and document number. Trailing blanks are cut
    // and an asterisk marks a prefix: "0001  " becomes "0001*" and "OK " becomes "OK*", while the
    // six-digit partner code stays as it is.
    qev_xmladatcsere2 w(nullptr, {QStringLiteral("000017"), QStringLiteral("0001  "), QStringLiteral("OK ")});
    ASSERT_TRUE(w.opened());
    EXPECT_EQ(w.partnerkod->text(), "000017");
    EXPECT_EQ(w.halozatkod->text(), "0001*");
    EXPECT_EQ(w.okiratszam->text(), "OK*");
    EXPECT_EQ(w.selection().ticked_count(), 2);
    // The codes tick rows but don't hide the others: 000101 and 000102 are ticked, and 000201 is
    // still listed as the unticked third row.
    EXPECT_EQ(w.tabla->rowCount(), 3);
    EXPECT_EQ(w.tabla->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(w.tabla->item(2, 0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(w.pgf->isTabEnabled(1));
    EXPECT_TRUE(w.pgf->isTabEnabled(2));

    w.rb_multi->click();
    EXPECT_FALSE(w.pb_export_xml->isEnabled());
    // The blanks around the name and the empty line after it must not count: the message expected
    // below names plain nincs.xml and no second file.
    w.xmlfile_multi->setPlainText(QStringLiteral("  nincs.xml  \n\n"));
    // The box checks its file names when it loses the focus. The window isn't shown in this test,
    // so the event is sent by hand.
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(w.xmlfile_multi, &leave);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Nem található az alábbi file:\r\nnincs.xml\r\nKérlek ellenőrizd az útvonalat és a nevet!");
    messages.clear();
    w.rb_single->click();
    EXPECT_TRUE(w.pb_export_xml->isEnabled());

    w.cl_xmlactiontype->setCurrentIndex(3);
    // isHidden is asked instead of isVisible because the window was not shown: isVisible would be
    // false for its children whatever the code did.
    EXPECT_FALSE(w.cont_bekuldo->isHidden());
    // Choosing this version must put the action back to the first entry, even though index 3 was
    // chosen just before, and hide the list.
    w.cl_xmlverzio->setCurrentIndex(1);
    EXPECT_EQ(w.cl_xmlactiontype->currentIndex(), 0);
    EXPECT_TRUE(w.cl_xmlactiontype->isHidden());
    EXPECT_FALSE(w.cb_mikrohalperlink->isEnabled());
    // The later version is selected again so that the export below doesn't run under the
    // restricted settings just tested.
    w.cl_xmlverzio->setCurrentIndex(3);

    EXPECT_TRUE(w.xmlfile->text().endsWith(QStringLiteral("/qaltin_data_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xml")));
    // The name is given without an extension on purpose; the run must add it and report ki.xml as
    // the file written.
    w.xmlfile->setText(root + QStringLiteral("ki"));
    w.rb_tabla->click();
    const export_run run = w.export_xml();
    EXPECT_TRUE(run.ok) << messages.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(run.files, QStringList{root + QStringLiteral("ki.xml")});
    QFile f(run.files[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    // The search string has no slash, so closing tags don't count: two hits mean two applications,
    // one for each ticked network.
    EXPECT_EQ(xml.count("<APPLICATION"), 2);
    EXPECT_FALSE(xml.contains("000201"));
    // The run ends saying where the file and the event log went.
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Az XML kiírás elkészült."))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QDir::toNativeSeparators(root + QStringLiteral("ki.xml"))));
    EXPECT_TRUE(messages.last().contains(QDir::toNativeSeparators(run.log_path)));

    // Onto the same file again: asked first, No keeps it and writes nothing.
    f.close();
    // The exported file is replaced by a short known text. If that text is still there after a
    // run, nothing was written; if it has changed, the file was overwritten.
    ASSERT_TRUE(qaltin::testing::write_file(run.files[0], "régi"));
    messages.clear();
    answers = {ui::id_no};
    const export_run kept = w.export_xml();
    EXPECT_FALSE(kept.ok);
    // A refused overwrite gives an empty file list as well as ok being false, so a caller can't
    // take the old file for a new one.
    EXPECT_TRUE(kept.files.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(root + QStringLiteral("ki.xml")))) << messages[0].toStdString();
    EXPECT_EQ(qaltin::testing::read_file(run.files[0]), QByteArray("régi"));
    // Yes answers the overwrite question, and the closing message then gets the handler's default
    // OK.
    answers = {ui::id_yes};
    EXPECT_TRUE(w.export_xml().ok);
    EXPECT_NE(qaltin::testing::read_file(run.files[0]), QByteArray("régi"));
}

TEST_F(ExchangeWindowForm, ctrl_on_the_only_key_column_keeps_it_and_warns)
{
    qev_xmladatcsere2 w(nullptr, {});
    ASSERT_TRUE(w.opened());
    EXPECT_EQ(w.lb_tabla_sorrend->text(), "Sorrend: P.kód+ Hál.kód+ Okiratszám+ Áll.kód");
    // The first argument is the column and the last one the state of the modifier keys. With 0 the
    // clicked column replaces the four default keys and becomes the single key.
    w.header_mousedown(2, 1, 0);
    EXPECT_EQ(w.lb_tabla_sorrend->text(), "Sorrend: Hál.kód");
    // The value 2 stands for Ctrl, which takes a column out of the order. Here it would remove the
    // last key, so the order stays and a message explains why.
    w.header_mousedown(2, 1, 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Nem hagyom a rendezést teljesen kikapcsolni"));
    EXPECT_EQ(w.lb_tabla_sorrend->text(), "Sorrend: Hál.kód");
}

TEST_F(ExchangeWindowForm, a_run_that_cannot_start_names_its_reason_and_leaves_no_file)
{
    // The codes tick rows that could be exported, so the two runs below fail for the reason set up
    // before each of them and not for an empty selection.
    qev_xmladatcsere2 w(nullptr, {QStringLiteral("000017"), QStringLiteral("0001"), QStringLiteral("OK")});
    ASSERT_TRUE(w.opened());
    // The page in front is grey, the others light grey.
    EXPECT_EQ(w.pgf->widget(0)->palette().color(QPalette::Window), QColor(192, 192, 192));
    w.pgf->setCurrentIndex(1);
    EXPECT_EQ(w.pgf->widget(0)->palette().color(QPalette::Window), QColor(240, 240, 240));
    EXPECT_EQ(w.pgf->widget(1)->palette().color(QPalette::Window), QColor(192, 192, 192));
    w.xmlfile->setText(root + QStringLiteral("ki.xml"));
    // The cross-reference table's file is taken by a directory.
    const QString tables = root + QStringLiteral("tmp/tables.db");
    // A directory with the name of the database file makes it impossible to create or open that
    // file, on whatever system the test runs.
    ASSERT_TRUE(QDir().mkpath(tables));
    messages.clear();
    export_run run = w.export_xml();
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(messages.contains(msg_crossref_failed)) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("ki.xml")));
    // The first obstacle has to go, or the next run would stop at the cross-reference table again
    // before it reached the registry.
    ASSERT_TRUE(QDir(tables).removeRecursively());

    // The registry directory is a file: the registry does not open, the log says so.
    ASSERT_TRUE(qaltin::testing::write_file(root + QStringLiteral("fajl"), "x"));
    // A path that exists but is an ordinary file can't serve as a directory, so opening the
    // registry below it has to fail.
    w.qevurhdir->setText(root + QStringLiteral("fajl"));
    messages.clear();
    run = w.export_xml();
    EXPECT_FALSE(run.ok);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(msg_run_failed));
    EXPECT_TRUE(messages.last().contains(event_log_file_name));
    // If there is no log, value_or supplies an empty string, so the check fails with a normal
    // report instead of reading an empty optional.
    EXPECT_TRUE(read_event_log(root + QStringLiteral("tmp/")).value_or(QString()).contains(QStringLiteral("- Sikertelen QorQev adatbázis nyitás.")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("ki.xml")));
}

TEST_F(ExchangeWindowForm, the_sender_and_its_contact_come_from_the_pick_lists)
{
    qint64 sender = 0, other = 0, lonely = 0, kiss = 0, nagy = 0;
    {
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        // Inserts one row and returns its id. The result is dereferenced without a test, so use it
        // just for rows that the schema is sure to accept.
        const auto put = [&s](const char* table, const QVariantMap& values) { return *s.db().insert(s.def(QString::fromLatin1(table)), values); };
        sender = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000300")}, {QStringLiteral("nev"), QStringLiteral("Beküldő Kft.")}});
        other = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000400")}, {QStringLiteral("nev"), QStringLiteral("Másik Bt.")}});
        // This company gets no contact row; the last part of the test needs it.
        lonely = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000500")}, {QStringLiteral("nev"), QStringLiteral("Magányos Zrt.")}});
        kiss = put("partnerdolgozo", {{QStringLiteral("partnerid"), sender}, {QStringLiteral("nev"), QStringLiteral("Kiss Anna")},
                                      {QStringLiteral("telefon"), QStringLiteral(" 06-1-111 ")}, {QStringLiteral("mobil"), QStringLiteral("30 ")}});
        // A contact of another company, put between the two of the sender: if the list were not
        // filtered by partnerid, it would offer three rows.
        put("partnerdolgozo", {{QStringLiteral("partnerid"), other}, {QStringLiteral("nev"), QStringLiteral("Idegen Ede")}});
        nagy = put("partnerdolgozo", {{QStringLiteral("partnerid"), sender}, {QStringLiteral("nev"), QStringLiteral("Nagy Béla")}});
        s.close();
    }
    QVariantList asked;
    qint64 answer = sender;
    // This stands in for the partner list under the same name. It captures locals by reference and
    // reads answer at each call, so assigning answer later changes the next choice.
    shell::form_registry::instance().add_call(QStringLiteral("qev_select_partner"), [&](QWidget*, const QVariantList& args) {
        asked = args;
        return QVariant(answer);
    });
    QList<station::registry::employee_row> offered;
    // The chooser's result counts from one: 2 means the second row offered, Nagy Béla, and 0 means
    // that nothing was chosen.
    int row = 2;

    qev_xmladatcsere2 w(nullptr, {});
    ASSERT_TRUE(w.opened());
    w.set_contact_chooser([&](const QList<station::registry::employee_row>& rows) {
        offered = rows;
        return row;
    });
    auto* company = w.findChild<station::clickable_label*>(QStringLiteral("lb_bekuldo_ceg"));
    auto* contact = w.findChild<station::clickable_label*>(QStringLiteral("lb_bekuldo_dolgozo"));
    ASSERT_TRUE(company && contact);

    // No company yet: the contact is refused.
    Q_EMIT contact->clicked();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Előbb ki kell választani a beküldő céget"));
    // An empty list here shows that the chooser was not even called, since it would have filled
    // offered.
    EXPECT_TRUE(offered.isEmpty());

    // The partner list gets the registry's file; its answer becomes the company.
    Q_EMIT company->clicked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(QFileInfo(asked[0].toString()).fileName(), "qorqev.db");
    EXPECT_TRUE(QFileInfo::exists(asked[0].toString()));
    EXPECT_EQ(w.bekuldo_cegnev->text(), "Beküldő Kft.");

    // The contact list offers the company's contacts in stored order, phones trimmed.
    Q_EMIT contact->clicked();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0].nev, "Kiss Anna");
    // Both numbers are trimmed and then joined with a semicolon and a blank: " 06-1-111 " and "30
    // " give "06-1-111; 30".
    EXPECT_EQ(offered[0].phones, "06-1-111; 30");
    EXPECT_EQ(offered[0].dolgozoid, kiss);
    EXPECT_EQ(offered[1].dolgozoid, nagy);
    EXPECT_EQ(w.bekuldo_dolgozo->text(), "Nagy Béla");
    export_request r = w.request();
    // The boxes show names, but the request carries the rows behind them, so the ids are compared
    // too: a matching name alone would not prove that the right row was kept.
    EXPECT_EQ(r.settings.obekuldo_ceg.value("partnerid").toLongLong(), sender);
    EXPECT_EQ(r.settings.obekuldo_dolgozo.value("dolgozoid").toLongLong(), nagy);

    // Leaving the partner list changes nothing; another company takes the contact away.
    answer = -1;
    Q_EMIT company->clicked();
    EXPECT_EQ(w.bekuldo_cegnev->text(), "Beküldő Kft.");
    EXPECT_EQ(w.bekuldo_dolgozo->text(), "Nagy Béla");
    answer = other;
    Q_EMIT company->clicked();
    EXPECT_EQ(w.bekuldo_cegnev->text(), "Másik Bt.");
    EXPECT_TRUE(w.bekuldo_dolgozo->text().isEmpty());
    // The contact belonged to the previous company, so its row has to leave the request as well;
    // clearing just the box would export a contact of the wrong firm.
    EXPECT_TRUE(w.request().settings.obekuldo_dolgozo.isEmpty());

    // Nothing chosen in the contact list blanks the contact.
    answer = sender;
    Q_EMIT company->clicked();
    // Row is still 2 here, so a contact is set first. Without this step the blank box checked
    // below would be left over from the change of company.
    Q_EMIT contact->clicked();
    row = 0;
    Q_EMIT contact->clicked();
    EXPECT_TRUE(w.bekuldo_dolgozo->text().isEmpty());
    EXPECT_TRUE(w.request().settings.obekuldo_dolgozo.isEmpty());

    // A company without contacts says so, and the list is not opened.
    answer = lonely;
    Q_EMIT company->clicked();
    messages.clear();
    offered.clear();
    Q_EMIT contact->clicked();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Nincs a beküldő céghez rögzítve dolgozó, nincs miből választani.");
    EXPECT_TRUE(offered.isEmpty());
    // Puts the regular partner list back under its name. The replacement holds references to
    // locals of this test and must not be called once they are gone.
    station::picklists::register_partner_lists();
}

// A table that another program renames while the sender is being chosen: the window says
// which table it could not read, and the company and the contact stay as they were.
TEST_F(ExchangeWindowForm, an_unreadable_sender_table_is_named_and_the_sender_stays)
{
    qint64 sender = 0, other = 0, kiss = 0;
    {
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        sender = qaltin::testing::put_row(s, "partner", {{"partnerkod", QStringLiteral("000300")}, {"nev", QStringLiteral("Beküldő Kft.")}});
        other = qaltin::testing::put_row(s, "partner", {{"partnerkod", QStringLiteral("000400")}, {"nev", QStringLiteral("Másik Bt.")}});
        kiss = qaltin::testing::put_row(s, "partnerdolgozo", {{"partnerid", sender}, {"nev", QStringLiteral("Kiss Anna")}});
        s.close();
    }
    const auto rename = [this](const QString& from, const QString& to) {
        // With "partner" and "partner_old" this makes queries on partner fail while its rows are
        // kept, so the reverse call restores the table.
        EXPECT_TRUE(registry_db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to)).ok());
    };
    QString renamed;  // the table the next choice renames before it answers
    qint64 company_answer = sender;
    // The rename happens inside the chooser, after the window has asked and before it can look up
    // the answer. That is the moment at which the lookup must fail.
    shell::form_registry::instance().add_call(QStringLiteral("qev_select_partner"), [&](QWidget*, const QVariantList&) {
        if (!renamed.isEmpty())
            rename(renamed, renamed + QStringLiteral("_old"));
        return QVariant(company_answer);
    });
    qev_xmladatcsere2 w(nullptr, {});
    ASSERT_TRUE(w.opened());
    // By the time this runs the contacts were already read for the list, so the rename hits the
    // reading that follows the choice. The returned 1 picks the first row, Kiss Anna.
    w.set_contact_chooser([&](const QList<station::registry::employee_row>&) {
        if (!renamed.isEmpty())
            rename(renamed, renamed + QStringLiteral("_old"));
        return 1;
    });
    auto* company = w.findChild<station::clickable_label*>(QStringLiteral("lb_bekuldo_ceg"));
    auto* contact = w.findChild<station::clickable_label*>(QStringLiteral("lb_bekuldo_dolgozo"));
    ASSERT_TRUE(company && contact);
    // These two choices run with renamed empty, so they succeed and set the sender that both cases
    // below must leave untouched.
    Q_EMIT company->clicked();
    Q_EMIT contact->clicked();
    ASSERT_EQ(w.bekuldo_dolgozo->text(), "Kiss Anna");

    const struct {
        const char* table;
        station::clickable_label* label;
    } cases[] = {{"partnerdolgozo", contact}, {"partner", company}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        renamed = QString::fromLatin1(c.table);
        // In the partner case a different company is answered, so a window that went on in spite
        // of the failed reading would show a changed name or id.
        company_answer = other;
        messages.clear();
        Q_EMIT c.label->clicked();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("A(z) %1 tábla nem olvasható: ").arg(renamed))) << qPrintable(messages[0]);
        EXPECT_EQ(w.bekuldo_cegnev->text(), "Beküldő Kft.");
        EXPECT_EQ(w.bekuldo_dolgozo->text(), "Kiss Anna");
        // The request is checked beside the boxes, because a half-finished change could leave the
        // old names on screen with a new or empty row behind them.
        const export_request r = w.request();
        EXPECT_EQ(r.settings.obekuldo_ceg.value("partnerid").toLongLong(), sender);
        EXPECT_EQ(r.settings.obekuldo_dolgozo.value("dolgozoid").toLongLong(), kiss);
        // The table gets its name back before the next case. Otherwise that case would run with
        // two tables gone and could name the wrong one.
        rename(renamed + QStringLiteral("_old"), renamed);
        // An empty name switches the renaming off in both choosers until the next case sets it.
        renamed.clear();
    }
    station::picklists::register_partner_lists();
}

// The window takes nine tenths of the main window's height, and each of its labels opens its
// chooser modally, over the window, with the chooser's own title; the label is red meanwhile.
// A control's status text shows in the main window's status bar while it has the focus.
TEST_F(ExchangeWindowForm, the_focused_controls_status_text_shows_in_the_main_window)
{
    ui::install_status_tips();
    qaltin::testing::shown_main_window main(1366, 768);
    qev_xmladatcsere2 w(nullptr, {});
    ASSERT_TRUE(w.opened());
    w.show();
    QApplication::setActiveWindow(main.window());
    // The exchange window is activated last, because setFocus gives a widget the keyboard focus
    // just when its window is the active one.
    QApplication::setActiveWindow(w.window());
    // Reads the status bar afresh at each call, so the loop compares the message that belongs to
    // the control focused last.
    const auto bar = [&] { return main.window()->statusBar()->currentMessage(); };
    const std::pair<QWidget*, const char*> controls[] = {
        {w.xmlfile, "Létrehozandó/beolvasandó QOR által megadott struktúrájú XML file neve."},
        {w.qevurhdir, "Qelmo3 program szerinti adatbázis elérési útvonala"},
        {w.cb_tizedesvesszo, "Bekapcsolva a karakter->szám konverzióknál tizedesvesszőt keres, különben tizedesponot."},
        {w.cl_xmlactiontype, "Megadható, hogy az xml adatszolgáltatást a Hatóság hogyan értelmezze."},
        {w.cb_fellebbjog, "Fellebbezési jogról való lemondás. Elfogadás esetén a hatóság pozitív határozata kiadása utána azonnal jogerőssé válik."},
        {w.cb_mikrohalperlink, "Ha egy  hálózatban több összeköttetés is van, akkor azokat szétbontja egyedi linkekre."},
        {w.cb_veznulvag_sitekod, "Levágja a vezető nullákat a partner, a hálózat és az állomás kódoknál"},
        {w.cb_veznulvag_ellensitekod, "Levágja a vezető nullákat a hálózaton kívüli kapcsolatok partner, a hálózat és az állomás kódjainál"},
        {w.sp_size, "Az a file méret [MB], amely átlépése után új file-t kell létrehozni az újabb hálózat részére."},
        {w.bekuldo_cegnev, "Kérelemet benyújtó cég megnevezése."},
        {w.bekuldo_dolgozo, "Kérelemet benyújtó cég ügyintézőjének neve."},
        {w.levelszam, "Beküldő levél/kérelem száma, amelyre a Hatóság hivatkozhat."},
        {w.pb_export_xml, "Saját adatainkról  *.xml állomány készítése."},
    };
    for (const auto& [control, text] : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        // Hidden or disabled controls take no focus: the text is the one the control names.
        EXPECT_EQ(ui::status_tip_of(control), QString::fromUtf8(text));
        // The text itself was checked above for this control too; what is skipped is the part that
        // needs the focus.
        if (!control->isVisible() || !control->isEnabled())
            continue;
        control->setFocus();
        // Pending events are handled before the bar is read, so that the change of focus has taken
        // effect.
        QApplication::processEvents();
        EXPECT_EQ(bar(), QString::fromUtf8(text));
    }
}

TEST_F(ExchangeWindowForm, the_window_takes_nine_tenths_of_the_main_window_and_its_choosers_are_modal)
{
    // The optional allows the main window to be destroyed in the middle of the test, while the
    // exchange window built under it lives on.
    std::optional<qaltin::testing::shown_main_window> main(std::in_place, 1400, 900);
    // The height is read from the window itself and kept, since the system may not grant the size
    // asked for and the window is gone when the value is used.
    const int main_height = main->window()->height();
    qev_xmladatcsere2 w(nullptr, {});
    main.reset();
    ASSERT_TRUE(w.opened());
    // The product is cut to a whole number and one is added: a main window 900 high gives 810 and
    // then 811.
    EXPECT_EQ(w.height(), int(0.9 * main_height) + 1);

    // The flags start as false, so if no dialog comes up the checks fail instead of passing on
    // leftovers.
    struct seen {
        bool file_dialog = false, modal = false, red = false;
        QString title;
    };
    const auto open_by = [&w](QLabel* label) {
        seen s;
        // The timer must be set before the click, because the click doesn't return while the
        // dialog is open. The dialog's own event loop then runs this code, and s is still alive
        // because open_by is waiting.
        QTimer::singleShot(0, [&s, label] {
            QWidget* m = QApplication::activeModalWidget();
            s.file_dialog = qobject_cast<QFileDialog*>(m) != nullptr;
            s.modal = m && m->isModal();
            s.title = m ? m->windowTitle() : QString();
            // The label has to be looked at from in here: its colour is red while the dialog is up
            // and is back to normal once the click returns.
            s.red = label->styleSheet().contains(QStringLiteral("255, 0, 0"));
            // Rejecting ends the dialog's event loop. Without it the click would not return and
            // the test would hang.
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
        });
        Q_EMIT static_cast<station::clickable_label*>(label)->clicked();
        return s;
    };
    const seen file = open_by(w.lb_xmlfile);
    EXPECT_TRUE(file.file_dialog && file.modal && file.red);
    EXPECT_EQ(file.title, "QOR XML file kiválasztása");
    const seen dir = open_by(w.lb_qevurhdir);
    EXPECT_TRUE(dir.file_dialog && dir.modal && dir.red);
    EXPECT_EQ(dir.title, "Qelmo3 adatbázis könyvtára");
    // The label for several files is used in this mode, so the mode is switched before its chooser
    // is opened.
    w.rb_multi->click();
    const seen list = open_by(w.lb_xmlfile_multi);
    EXPECT_TRUE(list.file_dialog && list.modal && list.red);
    EXPECT_EQ(list.title, "Állomány(ok) kiválasztása");
    // Nothing chosen: the boxes keep their texts, the labels their colour.
    EXPECT_TRUE(w.xmlfile_multi->toPlainText().isEmpty());
    EXPECT_FALSE(w.lb_xmlfile->styleSheet().contains(QStringLiteral("255, 0, 0")));
}

}  // namespace

TEST_F(ExchangeWindowForm, the_import_button_reads_the_file_into_the_registry_of_the_box)
{
    const QString path = root + QStringLiteral("be.xml");
    // One application with one station and one transmitter. Its reference BE-1 is what the query
    // at the end looks for, and the power 1,5 is written with a decimal comma.
    ASSERT_TRUE(qaltin::testing::write_file(
        path, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SPECTRAEXCHANGE version=\"2.61.0\">\n"
                                "<APPLICATION><SV_SV_ID>3</SV_SV_ID><AP_REF_NUMBER>BE-1</AP_REF_NUMBER>"
                                "<STATION><TCS_STATION_IDENT>5</TCS_STATION_IDENT>"
                                "<TRANSMITTER><ETX_POW>1,5</ETX_POW></TRANSMITTER></STATION></APPLICATION>\n"
                                "</SPECTRAEXCHANGE>\n")));
    qev_xmladatcsere2 w;
    ASSERT_TRUE(w.opened());
    ASSERT_TRUE(w.pb_import_xml->isEnabled());
    w.rb_single->click();
    w.xmlfile->setText(path);
    // The file writes its number as 1,5, so the decimal comma has to be switched on before the
    // import starts.
    w.cb_tizedesvesszo->setChecked(true);
    w.pb_import_xml->click();
    // The only message is the one that says what was read into which registry.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Az XML beolvasás elkészült."))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(path))) << messages[0].toStdString();
    // The directory is cleaned first, which drops a closing slash, and then given the system's
    // separators; the raw setting might not match the text shown.
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(QDir::cleanPath(ctx.radioenv.qev_datadir)))) << messages[0].toStdString();
    // Running the import must not change the user's choice of decimal sign.
    EXPECT_TRUE(w.cb_tizedesvesszo->isChecked());
    // The result is read through a session of its own, so the count shows what reached the
    // database and not what the window believes.
    station::registry_session s{QStringLiteral("t_")};
    ASSERT_TRUE(s.open(ctx.radioenv));
    // The file's AP_REF_NUMBER is stored as okiratszam. A count of one shows that the application
    // was stored, and stored once.
    auto q = s.db().exec(QStringLiteral("SELECT count(*) FROM halozat WHERE okiratszam = 'BE-1'"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 1);
    s.close();
}
