// The old VHF/UHF registry's journey: a partner, a licence and a station with two frequency
// pairs and a tower typed into the maintenance window (the registry's real DBF tables of the
// start directory), the licence written to floppy exchange files, those read into the empty
// registry of a second start directory, and that registry converted into the station
// registry by the exchange window's conversion page. Every file is read back at the end by
// an independent tool: the DBF tables by python3-dbf, the exchange files byte by byte at
// their fixed columns, the station registry by sqlite3, the conversion's log by iconv. The
// failure runs: the exchange directory's disk full before the export's last file (the message
// names it; the earlier set and the tables stay as they were), and a conversion while another
// program holds the station registry's lock (the registry stays as it was, and says so). And
// between windows: the maintenance window open during the import sees the imported station and
// its save keeps it whole. With QALTIN_SCREENSHOT_DIR set, the windows of the main steps are
// saved there as pictures.

#include "journey_support.h"

#include "common/cell_editing.h"
#include "common/main_window_support.h"
#include "common/small_disk.h"
#include "common/test_support.h"
#include "oldreg/urh/forms/furh.h"
#include "oldreg/work_areas.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/forms/startup.h"
#include "station/exchange/forms/qev_xmladatcsere2.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <sys/statvfs.h>
#include <unistd.h>

using namespace qaltin;
using namespace qaltin::journeys;
using qaltin::testing::read_file;
using qaltin::testing::run_program;

namespace {

const QStringList urh_tables = {QStringLiteral("urhpar.dbf"), QStringLiteral("urhhal.dbf"), QStringLiteral("urhall.dbf"),
                                QStringLiteral("urhfr.dbf"), QStringLiteral("urhtor.dbf")};
const QStringList dat_names = {QStringLiteral("upa.dat"), QStringLiteral("uen.dat"), QStringLiteral("ual.dat"),
                               QStringLiteral("ufr.dat"), QStringLiteral("uto.dat")};

// The station the user types, with every digit that must come back.
struct frequency_pair {
    const char* afr;
    const char* vfr;
};
const frequency_pair pairs[] = {{"150.12345", "154.72345"}, {"168.00625", "172.60625"}};
const char* const eovx = "254321";
const char* const eovy = "654123";

void picture(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QALTIN_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QApplication::processEvents();
    w->window()->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

QStringList in_dir(const QString& dir, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << QDir(dir).filePath(n);
    return out;
}

QHash<QString, QByteArray> contents(const QStringList& paths)
{
    QHash<QString, QByteArray> out;
    for (const QString& p : paths)
        out.insert(p, read_file(p));
    return out;
}

// The lines of an exchange file without their CR LF; false when a line does not end in one.
QList<QByteArray> dat_lines(const QString& path, bool* all_crlf)
{
    const QByteArray bytes = read_file(path);
    *all_crlf = bytes.endsWith("\r\n");
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines) {
        *all_crlf = *all_crlf && l.endsWith('\r');
        l.chop(l.endsWith('\r') ? 1 : 0);
    }
    return lines;
}

QByteArray right(const QByteArray& text, int width)
{
    return text.rightJustified(width, ' ');
}

// A DBF table changed by hand where its values stand: the last digit of its last record
// becomes another (the header, and so the table's layout, stays).
void change_a_stored_value(const QString& path)
{
    QByteArray bytes = read_file(path);
    for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
        const char c = bytes.at(i);
        if (c >= '0' && c <= '9') {
            bytes[i] = c == '9' ? '1' : char(c + 1);
            ASSERT_TRUE(qaltin::testing::write_file(path, bytes)) << path.toStdString();
            return;
        }
    }
    FAIL() << "no digit to change in " << path.toStdString();
}

// Every record of each DBF table as python3-dbf reads it (one run for them all): field name to
// its value as text, a list of rows a table.
QList<QList<QJsonObject>> dbf_rows(const QStringList& paths)
{
    QByteArray out;
    const int rc = run_program(QStringLiteral("/usr/bin/python3"),
                               QStringList{QStringLiteral("-c"),
                                           QStringLiteral("import dbf,sys,json\n"
                                                          "tables=[]\n"
                                                          "for p in sys.argv[1:]:\n"
                                                          "    t=dbf.Table(p); t.open()\n"
                                                          "    tables.append([{f: str(r[f]).rstrip() for f in t.field_names}\n"
                                                          "                   for r in t if not dbf.is_deleted(r)])\n"
                                                          "    t.close()\n"
                                                          "print(json.dumps(tables))\n")}
                                   + paths,
                               &out);
    EXPECT_EQ(rc, 0) << paths.join(u' ').toStdString() << ": " << out.toStdString();
    QList<QList<QJsonObject>> tables;
    for (const QJsonValue& t : QJsonDocument::fromJson(out).array()) {
        QList<QJsonObject> rows;
        for (const QJsonValue& r : t.toArray())
            rows << r.toObject();
        tables << rows;
    }
    while (tables.size() < paths.size())
        tables << QList<QJsonObject>{};
    return tables;
}

// A query's rows from sqlite3, "|" between the columns.
QStringList sqlite_rows(const QString& db, const QString& sql)
{
    QByteArray out;
    EXPECT_EQ(run_program(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), db, sql}, &out), 0) << out.toStdString();
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

template <class T>
T* child(QWidget* w, const QString& name)
{
    T* c = w ? w->findChild<T*>(name) : nullptr;
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Keys typed one by one; letters outside ASCII (the Hungarian ones) as the keyboard sends them.
void key_in(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    }
}

// Types into a box as a user does: its page in front, the text over what it holds, Tab.
void type_into(QWidget* form, QLineEdit* e, const QString& text)
{
    ASSERT_NE(e, nullptr);
    if (auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pgf")))
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(e))
                pages->setCurrentIndex(i);
    e->setFocus();
    QApplication::processEvents();
    e->selectAll();
    key_in(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
    QApplication::processEvents();
}

// A directory box of a window, typed over.
void set_box(QWidget* form, const char* name, const QString& text)
{
    QApplication::setActiveWindow(form->window());
    QLineEdit* box = child<QLineEdit>(form, QString::fromLatin1(name));
    type_into(form, box, text);
    // Left, the box ends in a separator.
    EXPECT_EQ(box->text(), text + QDir::separator()) << name;
}

// One run of the program in its start directory, started as the program starts (its setup
// made there, the postal wizard switched off beforehand), with the main window shown.
struct program_run {
    explicit program_run(const QString& start) : at(start)
    {
        register_all_forms();
        shell::radiokornyezet env;
        env.start_dir = QDir::currentPath();
        EXPECT_EQ(env.inic_load(), QStringLiteral("OK"));
        env.qav_wizard_onoff = -1;
        EXPECT_TRUE(env.save_qav_wizard_onoff().ok());
        run = shell::start_qelmo(QDir::currentPath());
        EXPECT_NE(run, nullptr);
    }
    ~program_run()
    {
        run.reset();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        oldreg::workspace::instance().close_all();
        qaltin::testing::forget_the_program_exit();
    }
    shell::app_context& ctx() { return *run->context; }
    QString path(const QString& setting) { return ctx().radioenv.dir_path(setting); }
    // A form the menu opened, by its class; a shown window by its name.
    template <class T>
    T* form()
    {
        return qobject_cast<T*>(first_shown([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; }));
    }
    QWidget* shown(const QString& name)
    {
        return first_shown([&name](QWidget* w) { return w->objectName() == name; });
    }
    QWidget* first_shown(const std::function<bool(QWidget*)>& wanted)
    {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && wanted(top))
                return top;
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->isVisible() && wanted(w))
                    return w;
        }
        return nullptr;
    }

    start_directory at;
    std::unique_ptr<shell::running_program> run;
};

// The maintenance window as the menu opens it, the new sheet typed and saved in one go: the
// keys first (each a search that finds nothing yet; the question before dropping the sheet's
// edits is answered No), then the data, the tower, and the frequency pairs in their editor.
oldreg::furh* type_the_station(program_run& run, ui::message_recorder& rec)
{
    EXPECT_TRUE(shell::form_registry::instance().open(QStringLiteral("urh_karbantarto"), nullptr));
    auto* form = run.form<oldreg::furh>();
    if (!form) {
        ADD_FAILURE() << "the VHF/UHF window did not open";
        return nullptr;
    }
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("pb_new")), Qt::LeftButton);
    const auto type = [form](const char* field, const QString& text) { type_into(form, form->field(QString::fromLatin1(field)), text); };
    // The partner.
    type("PEKOD", QStringLiteral("7"));
    type("NEV1", QStringLiteral("Hétfő Rádió Kft."));
    type("LEV_HELY", QStringLiteral("Győr"));
    type("TEL_IR", QStringLiteral("9021"));
    type("TEL_HELY", QStringLiteral("Győr"));
    type("TEL_UT", QStringLiteral("Árpád út"));
    // The licence.
    type("EEKOD", QStringLiteral("7"));
    type("EHKOD", QStringLiteral("1"));
    type("EESZAM", QStringLiteral("12/2026"));
    type("ETIPUS", QStringLiteral("E"));
    type("FIZ_EKOD", QStringLiteral("7"));
    type("ANTPOL", QStringLiteral("V"));
    type("FELHASZKAT", QStringLiteral("K"));
    type("SZOLGJEL", QStringLiteral("MT"));
    type("ADASMOD", QStringLiteral("F3E"));
    type("FELH_SAVSZ", QStringLiteral("12.5"));
    type("uzemelteto", QStringLiteral("Hétfő Rádió Kft."));
    // The station: its key, then its data.
    type("AEKOD", QStringLiteral("7"));
    type("AHKOD", QStringLiteral("1"));
    type("AAKOD", QStringLiteral("1"));
    type("AESZAM", QStringLiteral("12/2026"));
    type("ALLOSZT", QStringLiteral("FB"));
    type("DBSZAM", QStringLiteral("1"));
    type("VAROS", QStringLiteral("Győr"));
    type("UTCA", QStringLiteral("Szent István út"));
    type("HSZ", QStringLiteral("10"));
    type("EOVX", QString::fromLatin1(eovx));
    type("EOVY", QString::fromLatin1(eovy));
    type("BERJELLEGE", QStringLiteral("A"));
    type("bertip", QStringLiteral("GM340"));
    type("pado", QStringLiteral("14.0"));
    type("ANTMAG", QStringLiteral("30"));
    type("FOIR1", QStringLiteral("90"));
    type("FOHEFF1", QStringLiteral("120"));
    // The tower, attached to the station.
    QCheckBox* tower = child<QCheckBox>(form, QStringLiteral("cb_toronycsatolas"));
    if (tower && !tower->isChecked())
        tower->click();
    for (int i = 1; i <= 12; ++i) {
        type(QStringLiteral("heff%1").arg(i).toLatin1().constData(), QString::number(100 + i));
        type(QStringLiteral("erp%1").arg(i).toLatin1().constData(), QStringLiteral("11.5"));
    }
    // The frequencies, in their editor (a double click on the list).
    auto* list = child<QPlainTextEdit>(form, QStringLiteral("allfr"));
    if (!list)
        return form;
    form->findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(2);
    QApplication::processEvents();
    bool edited = false;
    QTimer::singleShot(0, [&edited] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->objectName(), QStringLiteral("f_frmod"));
        auto* grid = d->findChild<QTableWidget*>(QStringLiteral("Grid1"));
        ASSERT_NE(grid, nullptr);
        for (int row = 0; row < 2; ++row) {
            if (grid->rowCount() <= row) {
                grid->setCurrentCell(grid->rowCount() - 1, 0);
                QTest::keyClick(grid, Qt::Key_Down);
            }
            ASSERT_GT(grid->rowCount(), row);
            const QString texts[] = {QString::fromLatin1(pairs[row].afr), QString::fromLatin1(pairs[row].vfr), QStringLiteral("1")};
            for (int col = 0; col < 3; ++col)
                (void)qaltin::testing::edit_cell(grid, grid->model()->index(row, col), &texts[col]);
        }
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("pb_ok")), Qt::LeftButton);
        edited = true;
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton);
    EXPECT_TRUE(edited) << rec.statuses().join(u'|').toStdString();
    QApplication::processEvents();
    for (const frequency_pair& p : pairs)
        EXPECT_TRUE(list->toPlainText().contains(QString::fromLatin1(p.afr))) << list->toPlainText().toStdString();

    rec.clear();
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("pb_save")), Qt::LeftButton);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rögzítve."))) << rec.statuses().join(u'|').toStdString();
    picture(form, QStringLiteral("journey_urh_saved"));
    return form;
}

// The floppy exchange window of the licence on screen (the save button's right click), its
// export into `datdir`.
void export_the_licence(program_run& run, oldreg::furh* form, const QString& datdir)
{
    ASSERT_NE(form, nullptr);
    QPushButton* save = child<QPushButton>(form, QStringLiteral("pb_save"));
    Q_EMIT save->customContextMenuRequested(QPoint(1, 1));
    QWidget* floppy = run.shown(QStringLiteral("urh_floppyio"));
    ASSERT_NE(floppy, nullptr);
    EXPECT_EQ(child<QLineEdit>(floppy, QStringLiteral("get_pktol"))->text(), QStringLiteral("   7"));
    EXPECT_EQ(child<QLineEdit>(floppy, QStringLiteral("get_esztol"))->text(), QStringLiteral("12/2026*"));
    set_box(floppy, "get_datdir", datdir);
    picture(floppy, QStringLiteral("journey_urh_floppy_export"));
    QTest::mouseClick(child<QPushButton>(floppy, QStringLiteral("pb_output")), Qt::LeftButton);
    floppy->close();
}

// The exchange files byte by byte where their layout is fixed: ":2", the record, CR LF; the
// frequency and tower lines column by column, the partner's name in code page 852.
void check_the_exchange_files(const QString& datdir)
{
    const QByteArray date = QDate::currentDate().toString(QStringLiteral("dd/MM/yy")).toLatin1();
    const QByteArray key = QByteArray("   7") + QByteArray("12/2026").leftJustified(14, ' ') + "  1" + "  1";
    const struct {
        const char* name;
        int length;
        int lines;
    } files[] = {{"upa.dat", 380, 1}, {"uen.dat", 327, 1}, {"ual.dat", 927, 1}, {"ufr.dat", 62, 2}, {"uto.dat", 176, 1}};
    QHash<QString, QList<QByteArray>> lines;
    for (const auto& f : files) {
        bool crlf = false;
        const QList<QByteArray> l = dat_lines(QDir(datdir).filePath(QLatin1String(f.name)), &crlf);
        EXPECT_TRUE(crlf) << f.name;
        ASSERT_EQ(l.size(), f.lines) << f.name;
        for (const QByteArray& line : l) {
            EXPECT_EQ(line.size(), f.length) << f.name;
            EXPECT_TRUE(line.startsWith(":2")) << f.name;
        }
        lines.insert(QLatin1String(f.name), l);
    }
    // The name at its column, "Hétfő Rádió Kft." in code page 852: é 0x82, ő 0x8b, á 0xa0, ó 0xa2.
    EXPECT_EQ(lines.value("upa.dat").value(0).mid(2, 4), QByteArray("   7"));
    EXPECT_EQ(lines.value("upa.dat").value(0).mid(36, 40), QByteArray("H\x82tf\x8b R\xa0\x64i\xa2 Kft.").leftJustified(40, ' '));
    // The licence's bandwidth; the station's town (ő 0x8b in code page 852) and place.
    EXPECT_EQ(lines.value("uen.dat").value(0).mid(111, 10), right("12.5", 10));
    const QByteArray station = lines.value("ual.dat").value(0);
    EXPECT_EQ(station.mid(2, 4), QByteArray("   7"));
    EXPECT_EQ(station.mid(35, 30), QByteArray("Gy\x8br").leftJustified(30, ' '));
    EXPECT_EQ(station.mid(106, 6), QByteArray(eovx));
    EXPECT_EQ(station.mid(112, 6), QByteArray(eovy));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(lines.value("ufr.dat").value(i), ":2" + key + right(pairs[i].afr, 11) + right(pairs[i].vfr, 11) + "1" + date + "    2")
            << i;
    QByteArray tower = ":2" + key;
    for (int i = 1; i <= 12; ++i)
        tower += right(QByteArray::number(30 * (i - 1)), 3) + right(QByteArray::number(100 + i), 3) + right("11.5", 5);
    tower += right("0.0", 5) + date + "    2";
    EXPECT_EQ(lines.value("uto.dat").value(0), tower);
}

// The converted station registry through sqlite3: the partner, the licence's network, the
// station's site at its place, its effective heights over the antenna, its frequency pairs
// with every decimal.
void check_the_station_registry(const QString& registry)
{
    EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT partnerkod, nev, tel_ir, tel_varos, tel_utca, lev_varos FROM partner")),
              QStringList{QStringLiteral("000007|Hétfő Rádió Kft.|9021|Győr|Árpád út|Győr")});
    EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT okiratszam, halozatkod FROM halozat")), QStringList{QStringLiteral("12/2026|000001")});
    EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT allomaskod, varos, utca, hazszam, eovx, eovy FROM site")),
              QStringList{QStringLiteral("0001|Győr|Szent István út|10|%1|%2").arg(QLatin1String(eovx), QLatin1String(eovy))});
    // The cell: antenna height, main direction, power and ERP as typed, the mean ERP of the
    // tower's directions (11.5 dBW each) in watts; the equipment by its type and bandwidth.
    EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT hant, azimut, polar, pado, erp, printf('%.6f', erpatlag) FROM cella")),
              QStringList{QStringLiteral("30|90|V|14|14|14.125375")});
    EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT b.tipus, b.txsavszkhz, s.txsavszkhz, s.heffatlag FROM site s "
                                                   "JOIN berendezes b ON b.berid = s.berid")),
              QStringList{QStringLiteral("GM340|12.5|12.5|76.5")});
    QStringList heff;
    for (int i = 1; i <= 12; ++i)
        heff << QStringLiteral("%1|%2").arg(30 * (i - 1)).arg(100 + i - 30);
    EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT CAST(irany AS INTEGER), CAST(heff AS INTEGER) FROM siteheff ORDER BY irany")), heff);
    QStringList frequencies;
    for (const frequency_pair& p : pairs)
        frequencies << QStringLiteral("0001|%1|%2").arg(QLatin1String(p.afr), QLatin1String(p.vfr));
    EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT s.allomaskod, printf('%.5f', f.afr), printf('%.5f', f.vfr) FROM frekvencia f "
                                                   "JOIN cella c ON c.cellaid = f.cellaid JOIN site s ON s.siteid = c.siteid "
                                                   "ORDER BY f.afr")),
              frequencies);
    // Stored as the numbers typed, not merely near them.
    for (const frequency_pair& p : pairs)
        EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT count(*) FROM frekvencia WHERE afr = %1 AND vfr = %2")
                                            .arg(QLatin1String(p.afr), QLatin1String(p.vfr))),
                  QStringList{QStringLiteral("1")})
            << p.afr;
}


// The floppy exchange window as the menu opens it, reading the files of `datdir` into the
// run's VHF/UHF tables; answers the tables.
QStringList import_the_files(program_run& run, ui::message_recorder& rec, const QString& datdir)
{
    rec.clear();
    EXPECT_TRUE(shell::form_registry::instance().open(QStringLiteral("urh_floppyio"), nullptr));
    QWidget* floppy = run.shown(QStringLiteral("urh_floppyio"));
    if (!floppy) {
        ADD_FAILURE() << "the floppy exchange window did not open";
        return {};
    }
    set_box(floppy, "get_datdir", datdir);
    QTest::mouseClick(child<QPushButton>(floppy, QStringLiteral("pb_input")), Qt::LeftButton);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Konvertálások vége!"))) << rec.statuses().join(u'|').toStdString();
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.messages().value(0).text.toStdString();
    floppy->close();
    return in_dir(run.path(run.ctx().radioenv.urhdir), urh_tables);
}

// The exchange window as the menu opens it, on its conversion page, the run's old registry
// converted with a new partner code; answers the station registry's file.
QString convert_the_registry(program_run& run, ui::message_recorder& rec)
{
    rec.clear();
    EXPECT_TRUE(shell::form_registry::instance().open(QStringLiteral("qev_xmladatcsere2"), nullptr));
    auto* exchange = run.form<station::exchange::qev_xmladatcsere2>();
    if (!exchange) {
        ADD_FAILURE() << "the exchange window did not open";
        return {};
    }
    exchange->pgf->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(exchange->qelmo2_urhdir->text())), run.path(run.ctx().radioenv.urhdir));
    type_into(exchange, exchange->partnerkod_new, QStringLiteral("654321"));
    picture(exchange, QStringLiteral("journey_urh_conversion"));
    QTest::mouseClick(exchange->pb_import_qelmo2, Qt::LeftButton);
    const QString registry = QDir(QDir::fromNativeSeparators(exchange->qev_datadir->text())).filePath(QStringLiteral("qorqev.db"));
    exchange->close();
    return registry;
}

// The conversion's event log, in code page 1250 as iconv reads it: the licence it converted
// by its key, and its end.
void check_the_conversion_log(const QString& log)
{
    QByteArray text;
    ASSERT_EQ(run_program(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"), QStringLiteral("-t"), QStringLiteral("UTF-8"), log},
                          &text),
              0);
    const QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    const auto has = [&lines](const QString& part) {
        return std::any_of(lines.begin(), lines.end(), [&part](const QString& l) { return l.contains(part); });
    };
    EXPECT_TRUE(has(QStringLiteral("- Hálózat feldolgozása. Azonosító:    7.  1.12/2026"))) << text.toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("Hálózat feldolgozása")).size() == 1) << text.toStdString();
    EXPECT_TRUE(has(QStringLiteral("Adatbázisok lezárása."))) << text.toStdString();
}

}  // namespace

TEST(vhf_uhf_registry, journey)
{
    register_all_forms();
    qaltin::testing::temp_dir root;
    ui::message_recorder rec(ui::id_no);
    journey j;
    const QString today = QDate::currentDate().toString(Qt::ISODate);

    // 1. The maintenance window of the first start directory: partner, licence, station with
    //    its frequencies and tower, saved into the registry's DBF tables.
    const QString first = root.file(QStringLiteral("elso"));
    const QString datdir = root.file(QStringLiteral("floppy"));
    ASSERT_TRUE(QDir().mkpath(datdir));
    QStringList tables;
    QList<QList<QJsonObject>> typed;
    std::unique_ptr<program_run> run = std::make_unique<program_run>(first);
    oldreg::furh* form = type_the_station(*run, rec);
    ASSERT_NE(form, nullptr);
    tables = in_dir(run->path(run->ctx().radioenv.urhdir), urh_tables);
    typed = dbf_rows(tables);
    ASSERT_EQ(typed.size(), 5);
    // What went in, as python3-dbf reads it.
    ASSERT_EQ(typed[0].size(), 1);
    EXPECT_EQ(typed[0][0].value("pekod").toString(), QStringLiteral("   7"));
    EXPECT_EQ(typed[0][0].value("nev1").toString(), QStringLiteral("Hétfő Rádió Kft."));
    EXPECT_EQ(typed[0][0].value("tel_ut").toString(), QStringLiteral("Árpád út"));
    ASSERT_EQ(typed[1].size(), 1);
    EXPECT_EQ(typed[1][0].value("eeszam").toString(), QStringLiteral("12/2026"));
    EXPECT_EQ(typed[1][0].value("felh_savsz").toString(), QStringLiteral("12.5"));
    EXPECT_EQ(typed[1][0].value("evalt_dat").toString(), today);
    ASSERT_EQ(typed[2].size(), 1);
    EXPECT_EQ(typed[2][0].value("aeszam").toString(), QStringLiteral("12/2026"));
    EXPECT_EQ(typed[2][0].value("varos").toString(), QStringLiteral("Győr"));
    EXPECT_EQ(typed[2][0].value("eovx").toString(), QString::fromLatin1(eovx));
    EXPECT_EQ(typed[2][0].value("eovy").toString(), QString::fromLatin1(eovy));
    EXPECT_EQ(typed[2][0].value("allomasid").toString(), QStringLiteral("1"));
    ASSERT_EQ(typed[3].size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(typed[3][i].value("afr").toString(), QString::fromLatin1(pairs[i].afr));
        EXPECT_EQ(typed[3][i].value("vfr").toString(), QString::fromLatin1(pairs[i].vfr));
        EXPECT_EQ(typed[3][i].value("allomasid").toString(), QStringLiteral("1"));
    }
    ASSERT_EQ(typed[4].size(), 1);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(typed[4][0].value(QStringLiteral("heff%1").arg(i)).toString(), QString::number(100 + i));
    j.wrote(QStringLiteral("maintenance"), tables, change_a_stored_value);

    // 2. The floppy export of the licence, from the same window.
    rec.clear();
    export_the_licence(*run, form, datdir);
    const QStringList dats = in_dir(datdir, dat_names);
    ASSERT_FALSE(rec.messages().isEmpty()) << rec.statuses().join(u'|').toStdString();
    EXPECT_EQ(rec.messages().last().code, ui::msg_info) << rec.messages().last().text.toStdString();
    for (const QString& d : dats)
        EXPECT_TRUE(rec.messages().last().text.contains(QDir::toNativeSeparators(d))) << rec.messages().last().text.toStdString();
    j.wrote(QStringLiteral("floppy_export"), dats);
    form->close();
    run.reset();

    // 3. The second start directory: its floppy exchange window reads the files into its
    //    empty registry.
    const QString second = root.file(QStringLiteral("masodik"));
    run = std::make_unique<program_run>(second);
    const QStringList copies = import_the_files(*run, rec, datdir);
    j.wrote(QStringLiteral("floppy_import"), copies, change_a_stored_value);

    // 4. The exchange window's conversion page turns the old registry into the station registry.
    const QString registry = convert_the_registry(*run, rec);
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_TRUE(rec.messages().last().text.startsWith(QStringLiteral("A konvertálás elkészült: 1 hálózat, 1 állomás, 0 állomás kapcsolat")))
        << rec.messages().last().text.toStdString();
    const QString log = QDir(run->path(run->ctx().radioenv.tmpdir)).filePath(QStringLiteral("event_qelmo3_expimp.txt"));
    j.wrote(QStringLiteral("conversion"), {registry, log}, [](const QString& path) {
        if (path.endsWith(QStringLiteral(".db"))) {
            // A frequency changed by hand in its last decimal.
            ASSERT_EQ(run_program(QStringLiteral("sqlite3"), {path, QStringLiteral("UPDATE frekvencia SET vfr = vfr + 0.00001 "
                                                                                   "WHERE rowid = (SELECT max(rowid) FROM frekvencia)")}),
                      0);
        } else {
            // The log naming another licence.
            ASSERT_TRUE(qaltin::testing::write_file(path, read_file(path).replace("12/2026", "12/2027")));
        }
    });
    run.reset();

    // Every file, read by an independent tool.
    // The first registry's tables hold what was typed; the second's hold the same, field by
    // field (the exchange carries every field but the status, and the station keeps its id).
    const QList<QList<QJsonObject>> now = dbf_rows(tables), copied = dbf_rows(copies);
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(now[t], typed[t]) << tables[t].toStdString();
        const QList<QJsonObject>& copy = copied[t];
        ASSERT_EQ(copy.size(), typed[t].size()) << copies[t].toStdString();
        for (qsizetype r = 0; r < copy.size(); ++r) {
            EXPECT_EQ(copy[r].keys(), typed[t][r].keys()) << copies[t].toStdString();
            for (const QString& field : typed[t][r].keys()) {
                if (!field.endsWith(QStringLiteral("statusz"))) {
                    EXPECT_EQ(copy[r].value(field).toString(), typed[t][r].value(field).toString())
                        << copies[t].toStdString() << " " << field.toStdString();
                }
            }
        }
    }
    check_the_exchange_files(datdir);
    check_the_station_registry(registry);
    check_the_conversion_log(log);
}

TEST(vhf_uhf_registry, notices_a_removed_or_changed_file)
{
    const QStringList steps = {QStringLiteral("maintenance"), QStringLiteral("floppy_export"), QStringLiteral("floppy_import"),
                               QStringLiteral("conversion")};
    const QStringList passed = tamper_runs(QStringLiteral("vhf_uhf_registry.journey"), steps);
    EXPECT_TRUE(passed.isEmpty()) << passed.join(u'\n').toStdString();
}

// The failure run: the exchange directory sits on a small disk that, after the set of a first
// export and another program's file, has room for every file of a second export but the
// last. The second export stops at the tower file with a message that names it; the first
// set, the registry's tables and the directory are as they were (no half-written file left).
TEST(vhf_uhf_registry, an_export_onto_a_full_disk_names_its_last_file_and_keeps_what_stood)
{
    register_all_forms();
    qaltin::testing::temp_dir root;
    const QString datdir = root.file(QStringLiteral("floppy"));
    const qint64 page = ::getpagesize();
    const QByteArray size = QByteArray::number(64 * page / 1024) + 'k';
    qaltin::testing::small_disk disk(datdir, size.constData());
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    ui::message_recorder rec(ui::id_no);
    program_run run(root.file(QStringLiteral("elso")));
    oldreg::furh* form = type_the_station(run, rec);
    ASSERT_NE(form, nullptr);
    rec.clear();
    export_the_licence(run, form, datdir);
    ASSERT_FALSE(rec.messages().isEmpty());
    ASSERT_EQ(rec.messages().last().code, ui::msg_info) << rec.messages().last().text.toStdString();
    const QStringList dats = in_dir(datdir, dat_names);
    const QStringList tables = in_dir(run.path(run.ctx().radioenv.urhdir), urh_tables);
    // Another program fills the disk up to four pages (each of the second set's first four
    // files takes one, its last file none is left for).
    const QString filler = QDir(datdir).filePath(QStringLiteral("mas_program.tmp"));
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(QFile::encodeName(datdir).constData(), &fs), 0);
    const qint64 free_bytes = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    ASSERT_GT(free_bytes, 4 * page);
    ASSERT_TRUE(qaltin::testing::write_file(filler, QByteArray(free_bytes - 4 * page, 'x')));
    ASSERT_EQ(::statvfs(QFile::encodeName(datdir).constData(), &fs), 0);
    ASSERT_EQ(qint64(fs.f_bavail) * qint64(fs.f_frsize), 4 * page);
    const QHash<QString, QByteArray> before = contents(dats + tables);

    rec.clear();
    export_the_licence(run, form, datdir);
    ASSERT_EQ(rec.messages().size(), 1) << rec.statuses().join(u'|').toStdString();
    const QString said = rec.messages()[0].text;
    EXPECT_EQ(rec.messages()[0].code, ui::msg_warning);
    EXPECT_TRUE(said.startsWith(QStringLiteral("A soros állomány nem írható a lemezre: ")
                                + QDir::toNativeSeparators(QDir(datdir).filePath(QStringLiteral("uto.dat")))))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("A soros állományok nem készültek el."))) << said.toStdString();
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("HIBA! Nem tudtam kiírni a lemezre a teljes torony stringet")));
    for (const QString& p : dats + tables)
        EXPECT_EQ(read_file(p), before.value(p)) << p.toStdString();
    QStringList expected = dat_names;
    expected << QFileInfo(filler).fileName();
    expected.sort();
    EXPECT_EQ(QDir(datdir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    form->close();
}

// The second failure run: a conversion again while another program holds the station
// registry's write lock (sqlite3 in a transaction of its own). The run says the registry stayed
// as it was, and it did: its file (with the first conversion's rows), the old tables it read
// and the exchange files are unchanged.
TEST(vhf_uhf_registry, a_conversion_while_another_program_holds_the_registry_changes_nothing)
{
    register_all_forms();
    qaltin::testing::temp_dir root;
    ui::message_recorder rec(ui::id_no);
    const QString datdir = root.file(QStringLiteral("floppy"));
    ASSERT_TRUE(QDir().mkpath(datdir));
    {
        program_run run(root.file(QStringLiteral("elso")));
        oldreg::furh* form = type_the_station(run, rec);
        ASSERT_NE(form, nullptr);
        export_the_licence(run, form, datdir);
        form->close();
    }
    program_run run(root.file(QStringLiteral("masodik")));
    const QStringList copies = import_the_files(run, rec, datdir);
    // A first conversion makes the registry; the second, under the other program's lock, is
    // the one that must leave it as it was.
    const QString registry = convert_the_registry(run, rec);
    ASSERT_FALSE(rec.messages().isEmpty());
    ASSERT_TRUE(rec.messages().last().text.startsWith(QStringLiteral("A konvertálás elkészült: 1 hálózat, 1 állomás")))
        << rec.messages().last().text.toStdString();
    const QStringList files = copies + in_dir(datdir, dat_names) + QStringList{registry};
    const QHash<QString, QByteArray> before = contents(files);

    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("sqlite3"), {registry});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN IMMEDIATE;\nSELECT 'held';\n");
    QByteArray said;
    while (!said.contains("held") && holder.waitForReadyRead(10000))
        said += holder.readAll();
    ASSERT_TRUE(said.contains("held")) << said.toStdString();

    (void)convert_the_registry(run, rec);
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(10000));

    QStringList texts;
    for (const auto& m : rec.messages())
        texts << m.text;
    ASSERT_EQ(rec.messages().size(), 2) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("A konvertált adatok nem kerültek az adatbázisba:\r\n"
                                                   "Az adatbázist egy másik program használja (zárolja); később próbálja újra.")))
        << texts[0].toStdString();
    EXPECT_TRUE(rec.messages().last().text.startsWith(QStringLiteral("A konvertálás nem fejeződött be, az adatbázis a futás előtti állapotában maradt.")))
        << texts.join(u'|').toStdString();
    for (const QString& p : files)
        EXPECT_EQ(read_file(p), before.value(p)) << p.toStdString();
    EXPECT_EQ(sqlite_rows(registry, QStringLiteral("SELECT count(*) FROM site")), QStringList{QStringLiteral("1")});
}

// Between windows: the maintenance window stands open on the empty registry while the floppy
// window imports into the same tables. A step shows it the imported station, and its save of
// a remark keeps the station's frequencies and tower that the import wrote.
TEST(vhf_uhf_registry, a_window_open_during_the_import_shows_and_keeps_the_imported_station)
{
    register_all_forms();
    qaltin::testing::temp_dir root;
    ui::message_recorder rec(ui::id_no);
    const QString datdir = root.file(QStringLiteral("floppy"));
    ASSERT_TRUE(QDir().mkpath(datdir));
    {
        program_run run(root.file(QStringLiteral("elso")));
        oldreg::furh* form = type_the_station(run, rec);
        ASSERT_NE(form, nullptr);
        export_the_licence(run, form, datdir);
        form->close();
    }
    program_run run(root.file(QStringLiteral("masodik")));
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("urh_karbantarto"), nullptr));
    auto* form = run.form<oldreg::furh>();
    ASSERT_NE(form, nullptr);
    const QStringList copies = import_the_files(run, rec, datdir);
    const QList<QList<QJsonObject>> imported = dbf_rows(copies);
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("pb_idx1")), Qt::LeftButton);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("URH adatok.   Állomás azonosító:    7;   1; 12/2026       ;   1; "));
    EXPECT_EQ(form->field(QStringLiteral("NEV1"))->text(), QStringLiteral("Hétfő Rádió Kft."));
    type_into(form, form->field(QStringLiteral("a_bmegj")), QStringLiteral("Átvett állomás"));
    rec.clear();
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("pb_save")), Qt::LeftButton);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Rögzítve."))) << rec.statuses().join(u'|').toStdString();
    form->close();
    const QList<QList<QJsonObject>> saved = dbf_rows(copies);
    ASSERT_EQ(saved.size(), 5);
    ASSERT_EQ(saved[2].size(), 1);
    EXPECT_EQ(saved[2][0].value("a_bmegj").toString(), QStringLiteral("Átvett állomás"));
    EXPECT_EQ(saved[2][0].value("eovx").toString(), QString::fromLatin1(eovx));
    for (int t : {0, 1}) {
        ASSERT_EQ(saved[t].size(), 1) << t;
        EXPECT_EQ(saved[t][0].value(t == 0 ? "nev1" : "eeszam"), imported[t][0].value(t == 0 ? "nev1" : "eeszam")) << t;
    }
    ASSERT_EQ(saved[3].size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(saved[3][i].value("afr").toString(), QString::fromLatin1(pairs[i].afr));
        EXPECT_EQ(saved[3][i].value("vfr").toString(), QString::fromLatin1(pairs[i].vfr));
    }
    ASSERT_EQ(saved[4].size(), 1);
    EXPECT_EQ(saved[4][0].value("heff12").toString(), QStringLiteral("112"));
}
