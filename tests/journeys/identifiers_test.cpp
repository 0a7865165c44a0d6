// The identifier user's way through the program: a partner with its officer, a
// representative, and a request with two identifiers typed into the identifier windows, then
// the request's XML file for the authority. The next run of the program edits the request and
// writes the file again, after asking before it replaces the first one. Every file is read
// back by outside tools: the XML by xmllint against the shipped schema and by python3's own
// parser (every typed value with every digit and accent), the identifier database by sqlite3.
// The failure runs make the second file impossible to write (a read-only disk, a full disk):
// the message says why, and the first file and the database stay as they were.

#include "journey_support.h"

#include "common/small_disk.h"
#include "common/test_support.h"
#include "shell/forms/main_window.h"
#include "shell/forms/startup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <functional>
#include <memory>
#include <vector>

using namespace qaltin;
using namespace qaltin::journeys;

namespace {

// ---- what the user types

struct person_typed {
    QString nev, telefon, fax, email;
};

struct identifier_typed {
    QString tipus; // the label chosen in the type cell
    QString brs, start, stop, szolgleir, tervdatum, elozmirat; // as typed ("" left alone)
};

const QString partner_nev = QStringLiteral("Kőrösi \"Hűség\" & Társa Távközlési Kft.");
const QString partner_adoszam = QStringLiteral("24681357-2-13");
const QString partner_telefon = QStringLiteral("+36 1 234 5678");
const QString partner_fax = QStringLiteral("+36 1 234 5679");
const QString partner_email = QStringLiteral("iroda@korosi-tarsa.hu");
const QString partner_ir = QStringLiteral("6726");
const QString partner_varos = QStringLiteral("Szeged");
const QString partner_utca = QStringLiteral("Űrhajós utca");
const QString partner_hazszam = QStringLiteral("12/B. fsz. 3.");
const person_typed officer { QStringLiteral("Őry Zsófia"), QStringLiteral("+36 30 987 6543"),
    QStringLiteral("+36 62 555 0101"), QStringLiteral("ory.zsofia@korosi-tarsa.hu") };
const person_typed representative { QStringLiteral("Ürge-Varga Ödön"), QStringLiteral("+36 20 112 2334"), QString(),
    QStringLiteral("urge.odon@korosi-tarsa.hu") };
const QString iratszam = QStringLiteral("QUB-2026/004711-KÉR");
const QString kerelemtipus_label = QStringLiteral("Új azonosító kijelölése");
// A range of premium-rate numbers (area 90 gives the kind) and a short code of another
// service, which takes a description.
const identifier_typed range { QStringLiteral("1 - Számmező (körzetszám)"), QStringLiteral("90"),
    QStringLiteral("6401234"), QStringLiteral("6409876"), QString(), QStringLiteral("2027.03.15"),
    QStringLiteral("ELŐ-2025/0815-ŰÁ") };
const identifier_typed short_code { QStringLiteral("2 - Rövid kód"), QStringLiteral("1234"), QString(), QString(),
    QStringLiteral("Hűségpont ügyfélszolgálat, éjjel-nappal"), QStringLiteral("2027.04.01"), QString() };
// The edit of the next run: a wider range, and the short code's earlier case.
const QString edited_stop = QStringLiteral("6419999");
const QString edited_elozmirat = QStringLiteral("ÚJ-2026/0099");

// ---- driving the windows

// Types text into a box key by key, as a keyboard does (accented letters too).
void type(QWidget* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

template <class W = QWidget> W* child(QWidget* in, const char* name)
{
    W* w = in ? in->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << "no " << name << " in " << (in ? in->objectName().toStdString() : "nothing");
    return w;
}

void click(QWidget* in, const char* button)
{
    if (auto* b = child<QAbstractButton>(in, button))
        b->click();
}

void type_into(QWidget* in, const char* box, const QString& text)
{
    if (auto* e = child<QLineEdit>(in, box))
        type(e, text);
}

QString text_of(QWidget* in, const char* box)
{
    auto* e = child<QLineEdit>(in, box);
    return e ? e->text() : QString();
}

// The button of a message box or a dialog with that caption.
void press(QWidget* window, const QString& caption)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == caption && b->isVisible()) {
            b->click();
            return;
        }
    QStringList there;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible())
            there << b->text();
    ADD_FAILURE() << "no button " << caption.toStdString() << " in " << window->windowTitle().toStdString() << ", only "
                  << there.join(QStringLiteral(", ")).toStdString();
}

// A message box's text, its lines ended with LF whatever the box was given.
QString message_text(QWidget* window)
{
    auto* box = qobject_cast<QMessageBox*>(window);
    return box ? box->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
               : QStringLiteral("(not a message box: %1)").arg(window->windowTitle());
}

// The transient status text shown last.
QString status_text()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"qaltin_status")
            if (auto* label = qobject_cast<QLabel*>(w))
                return label->text();
    return QString();
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The modal windows an action opens, answered in order: each answer runs when the next new
// modal window is up. Each answer has a timer of its own, so that a window opened from inside
// an answer is answered too. Windows that never came fail the test.
class answers {
public:
    using answer = std::function<void(QWidget*)>;
    explicit answers(std::vector<answer> list)
        : list_(std::move(list))
        , before_(QApplication::activeModalWidget())
    {
        arm();
    }
    ~answers()
    {
        EXPECT_EQ(next_, list_.size()) << "windows the journey waited for and that never came: "
                                       << list_.size() - next_;
    }
    answers(const answers&) = delete;
    answers& operator=(const answers&) = delete;

private:
    void arm()
    {
        if (next_ >= list_.size())
            return;
        auto* timer = new QTimer;
        timers_.emplace_back(timer);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || m == before_ || !m->isVisible())
                return;
            for (const QPointer<QWidget>& h : handled_)
                if (h == m)
                    return;
            timer->stop();
            handled_.emplace_back(m);
            const answer& a = list_[next_++];
            arm();
            a(m);
        });
        timer->start();
    }

    std::vector<answer> list_;
    std::size_t next_ = 0;
    QPointer<QWidget> before_;
    std::vector<QPointer<QWidget>> handled_;
    std::vector<std::unique_ptr<QTimer>> timers_;
};

// A modal window that nobody answers (the journey went astray) is closed and fails the test
// after a while, so that the journey ends instead of waiting for ever.
class unanswered_windows {
public:
    unanswered_windows()
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { look(); });
        timer_.start(250);
    }

private:
    void look()
    {
        QWidget* m = QApplication::activeModalWidget();
        if (m != seen_) {
            seen_ = m;
            looks_ = 0;
            return;
        }
        if (!m || ++looks_ < 60)
            return;
        ADD_FAILURE() << "a window nobody answered: " << m->windowTitle().toStdString() << ": "
                      << message_text(m).toStdString();
        if (auto* d = qobject_cast<QDialog*>(m))
            d->done(0);
        else
            m->close();
        seen_ = nullptr;
    }

    QTimer timer_;
    QPointer<QWidget> seen_;
    int looks_ = 0;
};

// ---- the outside tools

QString run_tool(const QString& program, const QStringList& args)
{
    QByteArray out;
    const int code = qaltin::testing::run_program(program, args, &out);
    EXPECT_EQ(code, 0) << program.toStdString() << " " << args.join(u' ').toStdString() << "\n" << out.toStdString();
    return QString::fromUtf8(out);
}

QStringList sqlite_rows(const QString& db, const QString& sql)
{
    QByteArray out;
    EXPECT_EQ(
        qaltin::testing::run_program(QStringLiteral("sqlite3"), { QStringLiteral("-readonly"), db, sql }, &out), 0)
        << out.toStdString();
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

// Every element of the file as python3's parser reads it by the file's own declaration: a
// group as its path, a text element as path=text; the root's version first; then whether every
// line ends in CR LF and whether any character stands as a character reference.
const char* const dump_script = R"(
import sys, xml.etree.ElementTree as ET
sys.stdout.reconfigure(encoding='utf-8')
data = open(sys.argv[1], 'rb').read()
root = ET.fromstring(data)
print('@version=' + root.get('version', ''))
def walk(e, path):
    p = path + '/' + e.tag if path else e.tag
    kids = list(e)
    if kids or (e.text or '').strip() == '':
        print(p)
        for k in kids:
            walk(k, p)
    else:
        print(p + '=' + e.text)
walk(root, '')
lines = data.split(b'\n')
print('crlf=' + str(all(l.endswith(b'\r') for l in lines[:-1]) and lines[-1] == b''))
print('charrefs=' + str(b'&#' in data))
)";

QStringList dump_xml(const QString& path)
{
    return run_tool(QStringLiteral("python3"), { QStringLiteral("-c"), QString::fromLatin1(dump_script), path })
        .split(u'\n', Qt::SkipEmptyParts);
}

QString iso_date(const QString& typed)
{
    return QString(typed).replace(u'.', u'-');
}

// What the file must hold, element by element.
QStringList expected_xml(const QString& stop, const QString& elozmirat)
{
    const QString root = QStringLiteral("QEZ_QUB_KER");
    const QString a = root + QStringLiteral("/QUB_AZONOSITOK/QUB_AZONOSITO");
    QStringList e = { QStringLiteral("@version=1.0"), root, root + QStringLiteral("/QUB_KERTIP=U"),
        root + QStringLiteral("/AD_COMPANY=") + partner_nev, root + QStringLiteral("/AD_ZIP=") + partner_ir,
        root + QStringLiteral("/AD_CITY=") + partner_varos, root + QStringLiteral("/AD_STREET=") + partner_utca,
        root + QStringLiteral("/AD_HOUSE=") + partner_hazszam,
        root + QStringLiteral("/BIC_TAX_ADMIN_NUM=") + partner_adoszam, root + QStringLiteral("/QUB_UGYINTEZO"),
        root + QStringLiteral("/QUB_UGYINTEZO/AD_NAME=") + officer.nev,
        root + QStringLiteral("/QUB_UGYINTEZO/AD_PHONE=") + officer.telefon,
        root + QStringLiteral("/QUB_UGYINTEZO/AD_FAX=") + officer.fax,
        root + QStringLiteral("/QUB_UGYINTEZO/AD_EMAIL=") + officer.email, root + QStringLiteral("/QUB_KEPVISELO"),
        root + QStringLiteral("/QUB_KEPVISELO/AD_NAME=") + representative.nev,
        root + QStringLiteral("/QUB_KEPVISELO/AD_PHONE=") + representative.telefon,
        root + QStringLiteral("/QUB_KEPVISELO/AD_EMAIL=") + representative.email,
        root + QStringLiteral("/QUB_AZONOSITOK"), a, a + QStringLiteral("/QUB_TIPUS=1"),
        a + QStringLiteral("/QUB_BRS=") + range.brs, a + QStringLiteral("/QUB_TOL=") + range.start,
        a + QStringLiteral("/QUB_IG=") + stop, a + QStringLiteral("/QUB_SZOLGFAJTA=EMT"),
        a + QStringLiteral("/QUB_TERVDAT=") + iso_date(range.tervdatum),
        a + QStringLiteral("/QUB_ELOZMIRAT=") + range.elozmirat, a, a + QStringLiteral("/QUB_TIPUS=2"),
        a + QStringLiteral("/QUB_BRS=") + short_code.brs, a + QStringLiteral("/QUB_TOL=0"),
        a + QStringLiteral("/QUB_IG=0"), a + QStringLiteral("/QUB_SZOLGFAJTA=EGY"),
        a + QStringLiteral("/QUB_SZOLGLEIR=") + short_code.szolgleir,
        a + QStringLiteral("/QUB_TERVDAT=") + iso_date(short_code.tervdatum) };
    if (!elozmirat.isEmpty())
        e << a + QStringLiteral("/QUB_ELOZMIRAT=") + elozmirat;
    e << QStringLiteral("crlf=True") << QStringLiteral("charrefs=False");
    return e;
}

// The shipped schema, as a file xmllint can read.
QString shipped_schema(const QString& dir)
{
    const QString to = dir + QStringLiteral("/qub_kerelem.xsd");
    if (!QFile::exists(to)) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(":/refdata/azongazd/qub_kerelem.xsd"), to));
    }
    return to;
}

void expect_request_file(const QString& path, const QString& schema_dir, const QString& stop, const QString& elozmirat)
{
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    QByteArray out;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("xmllint"),
                  { QStringLiteral("--noout"), QStringLiteral("--schema"), shipped_schema(schema_dir), path }, &out),
        0)
        << out.toStdString();
    EXPECT_EQ(dump_xml(path), expected_xml(stop, elozmirat));
}

// The event log as python3 decodes it from code page 1250.
QString read_log(const QString& path)
{
    return run_tool(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import sys; sys.stdout.reconfigure(encoding='utf-8', newline=''); "
                           "print(open(sys.argv[1], 'rb').read().decode('cp1250'), end='')"),
            path });
}

// A change by hand through sqlite3, as another program would make it.
alteration by_sqlite(const QString& sql)
{
    return [sql](const QString& path) { (void)run_tool(QStringLiteral("sqlite3"), { path, sql }); };
}

// ---- the journey

class identifiers_journey {
public:
    // The start directory of the program, and the folder the user keeps the files to send in.
    identifiers_journey(const QString& root, const QString& out_dir)
        : start_(root + QStringLiteral("/program"))
        , out_(out_dir)
    {
        QDir().mkpath(out_);
    }

    QString db() const { return start_ + QStringLiteral("/dbc_qub/azongazd.db"); }
    QString xml() const { return out_ + QStringLiteral("/qub_kerelem.xml"); }
    QString log() const { return start_ + QStringLiteral("/tmp/event_azongazd_expimp.txt"); }

    // The first run: the partner with its officer, the representative, the request, its file.
    void first_run(journey& j)
    {
        const start_directory here(start_);
        start_program(true);
        enter_partner_and_officer();
        if (::testing::Test::HasFailure())
            return;
        j.wrote(QStringLiteral("partner"), { db() },
            by_sqlite(QStringLiteral("UPDATE qub_partner SET adoszam = '24681357-2-14'")));
        enter_representative();
        if (::testing::Test::HasFailure())
            return;
        j.wrote(QStringLiteral("employee"), { db() },
            by_sqlite(QStringLiteral("UPDATE qub_dolgozo SET telefon = '+36 20 112 2335' WHERE tip_kepviselo")));
        QWidget* f = enter_request();
        if (::testing::Test::HasFailure())
            return;
        j.wrote(QStringLiteral("request"), { db() },
            by_sqlite(QStringLiteral("UPDATE qub_azonosito SET brs = 1235 WHERE brs = 1234")));
        export_xml(f, {});
        j.wrote(QStringLiteral("export"), { xml() });
        expect_request_file(xml(), start_, range.stop, QString());
        expect_log_of_a_written_file();
        close_form(f);
        quit_program();
    }

    // The next run: the request on screen again, edited and saved; the window that is
    // returned writes its file next.
    QWidget* second_run_edit(journey& j)
    {
        here_ = std::make_unique<start_directory>(start_);
        start_program(false);
        QWidget* f = open_from_menu("bar_qub_kerelem", "f_kerelem");
        if (!f)
            return nullptr;
        EXPECT_EQ(text_of(f, "iratszam"), iratszam);
        auto* grid = child<QTableView>(f, "gr_azonosito");
        if (!grid || grid->model()->rowCount() != 2) {
            ADD_FAILURE() << "the request's two identifiers are not on screen";
            return nullptr;
        }
        edit_cell(grid, 0, 4, edited_stop);
        edit_cell(grid, 1, 8, edited_elozmirat);
        click(f, "pb_save");
        EXPECT_EQ(status_text(), QStringLiteral("Rekord rögzítve"));
        j.wrote(QStringLiteral("edit"), { db() },
            by_sqlite(QStringLiteral("UPDATE qub_azonosito SET stop = 6419998 WHERE brs = 90")));
        return f;
    }

    void second_run_end(QWidget* f)
    {
        close_form(f);
        quit_program();
        here_.reset();
    }

    // "Export -> Xml" with the name typed as before; `more` answers what follows the dialog.
    void export_xml(QWidget* f, std::vector<answers::answer> more)
    {
        std::vector<answers::answer> list = { [folder = QDir(out_).absolutePath()](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Kérem az xml file nevét"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // Into the folder first, as a double click on it in the list does, then the
            // file's name key by key. (A folder's path typed into the name box opens it only
            // once the dialog's file list has read it in the background, and on a busy
            // machine the box's completer and that reading race the typing.)
            if (dialog->directory().absolutePath() != folder)
                dialog->setDirectory(folder);
            ASSERT_EQ(dialog->directory().absolutePath(), folder);
            name->selectAll();
            type(name, QStringLiteral("QUB_Kerelem"));
            EXPECT_EQ(name->text(), QStringLiteral("QUB_Kerelem"));
            press(dialog, QStringLiteral("Ok"));
        } };
        for (auto& a : more)
            list.push_back(std::move(a));
        const answers a(std::move(list));
        click(f, "pb_export");
        settle();
    }

    // The log the export shows at its end.
    void expect_log_of_a_written_file()
    {
        const QStringList lines = read_log(log()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 4) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral(",    Iratszám:") + iratszam)) << lines[1].toStdString();
        EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("- XML file létrehozva az adatcseréhez!")));
        EXPECT_TRUE(lines.last().contains(QStringLiteral("qub_kerelem.xml")));
        // The view the user sees shows the same log.
        bool shown = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = w->findChild<QPlainTextEdit*>(); view && qobject_cast<QDialog*>(w) && w->isVisible()
                && view->toPlainText().contains(QStringLiteral("XML file létrehozva"))) {
                shown = true;
                w->close();
            }
        EXPECT_TRUE(shown) << "the log is not shown";
        settle();
    }

    // The database as sqlite3 reads it: every value typed, the request's links.
    void expect_database(const QString& stop, const QString& elozmirat)
    {
        const auto row = [](const QStringList& values) { return values.join(u'|'); };
        const QString d = db();
        const QStringList partners = { row({ partner_nev, partner_adoszam, partner_telefon, partner_fax, partner_email,
            partner_ir, partner_varos, partner_utca, partner_hazszam }) };
        EXPECT_EQ(sqlite_rows(d,
                      QStringLiteral("SELECT nev, adoszam, telefon, fax, email, tel_ir, tel_varos, tel_utca, "
                                     "tel_hazszam FROM qub_partner")),
            partners);
        const QStringList employees = { row({ officer.nev, officer.telefon, officer.fax, officer.email,
                                            QStringLiteral("1"), QStringLiteral("0"), partner_nev }),
            row({ representative.nev, representative.telefon, representative.fax, representative.email,
                QStringLiteral("0"), QStringLiteral("1"), partner_nev }) };
        EXPECT_EQ(sqlite_rows(d,
                      QStringLiteral("SELECT d.nev, d.telefon, d.fax, d.email, d.tip_ugyintezo, d.tip_kepviselo, p.nev "
                                     "FROM qub_dolgozo d "
                                     "JOIN qub_partner p ON p.partnerid = d.partnerid ORDER BY d.dolgozoid")),
            employees);
        const QStringList requests
            = { row({ iratszam, QStringLiteral("U"), partner_nev, officer.nev, representative.nev }) };
        EXPECT_EQ(
            sqlite_rows(d,
                QStringLiteral(
                    "SELECT k.iratszam, k.kerelemtipus, p.nev, u.nev, r.nev FROM qub_kerelem k "
                    "JOIN qub_partner p ON p.partnerid = k.partnerid JOIN qub_dolgozo u ON u.dolgozoid = k.ugyintezo "
                    "JOIN qub_dolgozo r ON r.dolgozoid = k.kepviselo")),
            requests);
        const QStringList identifiers
            = { row({ QStringLiteral("1"), range.brs, range.start, stop, QStringLiteral("EMT"), QString(),
                    iso_date(range.tervdatum), range.elozmirat }),
                  row({ QStringLiteral("2"), short_code.brs, QStringLiteral("0"), QStringLiteral("0"),
                      QStringLiteral("EGY"), short_code.szolgleir, iso_date(short_code.tervdatum), elozmirat }) };
        EXPECT_EQ(
            sqlite_rows(d,
                QStringLiteral(
                    "SELECT a.tipus, a.brs, a.start, a.stop, a.szolgfajta, coalesce(a.szolgleir, ''), a.tervdatum, "
                    "coalesce(a.elozmirat, '') FROM qub_azonosito a JOIN qub_kerelem k ON k.kerelemid = a.kerelemid "
                    "ORDER BY a.azonid")),
            identifiers);
    }

private:
    void start_program(bool first)
    {
        register_all_forms();
        // A new start directory asks about the postal wizard first.
        std::vector<answers::answer> wizard;
        if (first)
            wizard.emplace_back([](QWidget* w) { click(w, "pb_wizard_off"); });
        const answers a(std::move(wizard));
        run_ = shell::start_qelmo();
        settle();
    }

    void quit_program()
    {
        if (!run_)
            return;
        // The main window's close box: the forms close, then the databases, and the run ends.
        EXPECT_TRUE(run_->window->close()) << "the program goes on";
        // The exit ends the program's event loop; none runs here, so the quit is taken away.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        (void)QCoreApplication::exec();
        run_.reset();
        settle();
    }

    // The menu's bar, and the window it opened.
    QWidget* open_from_menu(const char* bar, const char* window)
    {
        auto* action = run_->window->findChild<QAction*>(QString::fromLatin1(bar));
        EXPECT_NE(action, nullptr) << bar;
        if (!action)
            return nullptr;
        EXPECT_TRUE(action->isEnabled()) << bar;
        action->trigger();
        settle();
        return child(run_->window.get(), window);
    }

    void close_form(QWidget* f)
    {
        if (!f)
            return;
        const QString name = f->objectName();
        click(f, "pb_esc");
        settle();
        EXPECT_EQ(run_->window->findChild<QWidget*>(name), nullptr) << "the window stays open";
    }

    void enter_partner_and_officer()
    {
        QWidget* f = open_from_menu("bar_qub_partner", "f_partner");
        if (!f)
            return;
        click(f, "pb_new");
        type_into(f, "nev", partner_nev);
        type_into(f, "adoszam", partner_adoszam);
        type_into(f, "telefon", partner_telefon);
        type_into(f, "fax", partner_fax);
        type_into(f, "email", partner_email);
        type_into(f, "tel_ir", partner_ir);
        type_into(f, "tel_varos", partner_varos);
        type_into(f, "tel_utca", partner_utca);
        type_into(f, "tel_hazszam", partner_hazszam);
        click(f, "pb_save");
        EXPECT_EQ(status_text(), QStringLiteral("Rekord rögzítve"));
        EXPECT_NE(text_of(f, "recordid"), QStringLiteral("0"));
        {
            // "Új" under the partner's list: the officer, in a window of its own.
            const answers a({ [](QWidget* d) {
                EXPECT_EQ(d->objectName(), QStringLiteral("f_dolgozo"));
                EXPECT_EQ(text_of(d, "partner_nev"), partner_nev);
                type_person(d, officer);
                click(d, "cb_tip_ugyintezo");
                click(d, "pb_save");
            } });
            click(f, "pb_dolgozo_add");
        }
        auto* list = child<QTableView>(f, "gr_dolgozo");
        if (list) {
            EXPECT_EQ(list->model()->rowCount(), 1);
            EXPECT_EQ(list->model()->index(0, 0).data().toString(), officer.nev);
        }
        close_form(f);
    }

    static void type_person(QWidget* d, const person_typed& p)
    {
        type_into(d, "nev", p.nev);
        type_into(d, "telefon", p.telefon);
        type_into(d, "fax", p.fax);
        type_into(d, "email", p.email);
    }

    // The pick list: the start of the name typed into its search box, then its Ok.
    static answers::answer pick(const QString& name)
    {
        return [name](QWidget* w) {
            auto* search = w->findChild<QLineEdit*>(QStringLiteral("keresendo"));
            ASSERT_NE(search, nullptr) << "no search box in " << w->objectName().toStdString();
            search->selectAll();
            type(search, name.left(6));
            click(w, "pb_ok");
        };
    }

    void click_label(QWidget* f, const char* label, const QString& picked)
    {
        const answers a({ pick(picked) });
        if (auto* l = child(f, label))
            QTest::mouseClick(l, Qt::LeftButton);
        settle();
    }

    void enter_representative()
    {
        QWidget* f = open_from_menu("bar_qub_dolgozo", "f_dolgozo");
        if (!f)
            return;
        click(f, "pb_new");
        type_person(f, representative);
        // A new sheet of this window is an officer's: this one represents the partner.
        auto* ugyintezo = child<QCheckBox>(f, "cb_tip_ugyintezo");
        EXPECT_TRUE(ugyintezo && ugyintezo->isChecked());
        click(f, "cb_tip_ugyintezo");
        click(f, "cb_tip_kepviselo");
        click_label(f, "lb_partner_nev", partner_nev);
        EXPECT_EQ(text_of(f, "partner_nev"), partner_nev);
        click(f, "pb_save");
        EXPECT_EQ(status_text(), QStringLiteral("Rekord rögzítve"));
        close_form(f);
    }

    // Opens a grid cell's editor, types over it, leaves it with Enter.
    static void edit_cell(QTableView* grid, int row, int column, const QString& typed)
    {
        const QModelIndex cell = grid->model()->index(row, column);
        // Making the cell current opens its editor (the grid edits on every trigger).
        grid->setCurrentIndex(cell);
        if (!grid->indexWidget(cell))
            grid->edit(cell);
        QWidget* editor = grid->indexWidget(cell);
        ASSERT_NE(editor, nullptr) << "no editor in column " << column;
        const bool combo = qobject_cast<QComboBox*>(editor) != nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
            spin->selectAll();
        type(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        const QString shown = grid->model()->index(row, column).data().toString();
        if (!combo) {
            EXPECT_EQ(shown, typed) << "column " << column;
        }
    }

    static void type_identifier(QTableView* grid, int row, const identifier_typed& t)
    {
        edit_cell(grid, row, 1, t.tipus.left(1));
        EXPECT_EQ(grid->model()->index(row, 1).data().toString(), t.tipus);
        edit_cell(grid, row, 2, t.brs);
        for (const auto& [column, value] : { std::pair { 3, t.start }, std::pair { 4, t.stop },
                 std::pair { 6, t.szolgleir }, std::pair { 7, t.tervdatum }, std::pair { 8, t.elozmirat } })
            if (!value.isEmpty())
                edit_cell(grid, row, column, value);
    }

    QWidget* enter_request()
    {
        QWidget* f = open_from_menu("bar_qub_kerelem", "f_kerelem");
        if (!f)
            return nullptr;
        click(f, "pb_new");
        type_into(f, "iratszam", iratszam);
        if (auto* combo = child<QComboBox>(f, "kerelemtipus")) {
            type(combo->lineEdit(), kerelemtipus_label.left(2));
            QTest::keyClick(combo, Qt::Key_Return);
            EXPECT_EQ(combo->currentText(), kerelemtipus_label);
        }
        click_label(f, "lb_partner_nev", partner_nev);
        click_label(f, "lb_ugyintezo", officer.nev);
        click_label(f, "lb_kepviselo", representative.nev);
        EXPECT_EQ(text_of(f, "partner_nev"), partner_nev);
        EXPECT_EQ(text_of(f, "ugyintezo_nev"), officer.nev);
        EXPECT_EQ(text_of(f, "kepviselo_nev"), representative.nev);
        auto* grid = child<QTableView>(f, "gr_azonosito");
        if (!grid)
            return f;
        click(f, "pb_azonosito_add");
        type_identifier(grid, 0, range);
        EXPECT_EQ(grid->model()->index(0, 5).data().toString(), QStringLiteral("Emelt díjas szolgáltatás"));
        click(f, "pb_azonosito_add");
        type_identifier(grid, 1, short_code);
        EXPECT_EQ(grid->model()->index(1, 5).data().toString(), QStringLiteral("Egyéb szolgáltatás"));
        click(f, "pb_save");
        EXPECT_EQ(status_text(), QStringLiteral("Rekord rögzítve"));
        EXPECT_NE(grid->model()->index(1, 9).data().toLongLong(), 0) << "the second identifier has no key";
        return f;
    }

    QString start_;
    QString out_;
    std::unique_ptr<shell::running_program> run_;
    std::unique_ptr<start_directory> here_;
};

// The question before the first file is replaced.
answers::answer replace_question(const QString& path, const QString& answer)
{
    return [path, answer](QWidget* w) {
        const QString asked = QStringLiteral("A következő fájl már létezik:\n") + QDir::toNativeSeparators(path)
            + QStringLiteral("\nFelülírja?");
        EXPECT_EQ(message_text(w), asked);
        press(w, answer);
    };
}

} // namespace

TEST(identifiers, journey)
{
    const unanswered_windows watch;
    qaltin::testing::temp_dir dir;
    identifiers_journey u(dir.path(), dir.path() + QStringLiteral("/program/kimenet"));
    journey j;
    u.first_run(j);
    if (::testing::Test::HasFailure())
        return;
    const QByteArray first = qaltin::testing::read_file(u.xml());

    QWidget* f = u.second_run_edit(j);
    ASSERT_NE(f, nullptr);
    // "Nem" keeps the first file as it was, and the program says it wrote nothing.
    u.export_xml(f, { replace_question(u.xml(), QStringLiteral("Nem")) });
    EXPECT_EQ(status_text(), QStringLiteral("Az XML file nem készült el."));
    EXPECT_EQ(qaltin::testing::read_file(u.xml()), first);
    // "Igen" replaces it with the request as it now stands.
    u.export_xml(f, { replace_question(u.xml(), QStringLiteral("Igen")) });
    j.wrote(QStringLiteral("export again"), { u.xml() });
    u.expect_log_of_a_written_file();
    u.second_run_end(f);

    expect_request_file(u.xml(), dir.path(), edited_stop, edited_elozmirat);
    u.expect_database(edited_stop, edited_elozmirat);
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/program/kimenet")).entryList(QDir::Files),
        QStringList { QStringLiteral("qub_kerelem.xml") });
}

TEST(identifiers, notices_a_removed_or_changed_file)
{
    EXPECT_EQ(tamper_runs(QStringLiteral("identifiers.journey"),
                  { QStringLiteral("partner"), QStringLiteral("employee"), QStringLiteral("request"),
                      QStringLiteral("export"), QStringLiteral("edit"), QStringLiteral("export again") }),
        QStringList());
}

// The second file cannot be written: its folder on a disk made read-only, or a disk that is
// full. The message says why; the first file, the database and the folder stay as they were.
TEST(identifiers, a_second_file_that_cannot_be_written_leaves_the_first_and_the_database_as_they_were)
{
    struct the_case {
        const char* what;
        std::function<bool(const QString& dir)> make_unwritable;
        QStringList said;
        bool log_started; // the run got as far as its log
    };
    const the_case cases[] = {
        { "a read-only disk",
            [](const QString& d) {
                return ::mount("tmpfs", QFile::encodeName(d).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)
                    == 0;
            },
            { QStringLiteral("Sajnos a megadott nevű XML file nem hozható létre!"), QStringLiteral("csak olvasható") },
            false },
        { "a full disk",
            [](const QString& d) {
                QFile filler(d + QStringLiteral("/kitoltes"));
                if (!filler.open(QIODevice::WriteOnly))
                    return false;
                const QByteArray block(512, 'x');
                while (filler.write(block) == block.size() && filler.flush()) { }
                return true;
            },
            { QStringLiteral("Az XML file nem készült el, a megadott nevű korábbi állomány változatlan maradt."),
                QStringLiteral("A lemez megtelt.") },
            true },
    };
    for (const the_case& c : cases) {
        SCOPED_TRACE(c.what);
        const unanswered_windows watch;
        qaltin::testing::temp_dir dir;
        const QString out = dir.path() + QStringLiteral("/program/kimenet");
        const qaltin::testing::small_disk disk(out, "64k");
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        identifiers_journey u(dir.path(), out);
        journey j;
        u.first_run(j);
        if (::testing::Test::HasFailure())
            return;
        QWidget* f = u.second_run_edit(j);
        ASSERT_NE(f, nullptr);
        const QByteArray first = qaltin::testing::read_file(u.xml());
        const QByteArray database = qaltin::testing::read_file(u.db());
        ASSERT_TRUE(c.make_unwritable(out));
        const QStringList folder = QDir(out).entryList(QDir::Files);
        QString said;
        u.export_xml(f, { replace_question(u.xml(), QStringLiteral("Igen")), [&said](QWidget* w) {
                             said = message_text(w);
                             press(w, QStringLiteral("OK"));
                         } });
        for (const QString& s : c.said)
            EXPECT_TRUE(said.contains(s)) << said.toStdString();
        EXPECT_EQ(qaltin::testing::read_file(u.xml()), first);
        EXPECT_EQ(qaltin::testing::read_file(u.db()), database);
        EXPECT_EQ(QDir(out).entryList(QDir::Files), folder) << "a half file stays";
        // The log of a run that started says what failed, and never that the file was made.
        if (c.log_started) {
            const QString log = read_log(u.log());
            EXPECT_TRUE(log.contains(QStringLiteral("A lemez megtelt."))) << log.toStdString();
            EXPECT_FALSE(log.contains(QStringLiteral("XML file létrehozva"))) << log.toStdString();
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->findChild<QPlainTextEdit*>() && qobject_cast<QDialog*>(w) && w->isVisible())
                w->close();
        u.second_run_end(f);
        u.expect_database(edited_stop, edited_elozmirat);
    }
}
