// The old microwave registry as its user goes through it. In one start directory a partner,
// its network and the network's two hop ends are typed into the maintenance window and
// saved; the network is written for the authority into the five exchange DBF files of a
// floppy. In another start directory the floppy is read into an empty registry, one
// frequency is corrected in the quick grid, and the datasheets are printed. At the end an
// independent reader (python3-dbf, dbview, pdftotext) reads every file: every value typed
// comes back in every table, every frequency with all its decimals, also on the sheet.
// The failure runs: the export whose last file cannot be replaced names it and leaves the
// floppy's earlier set whole; a quick-grid write on a table another program holds says so
// and leaves the table as it was.

#include "journey_support.h"
#include "microwave_registry_support.h"

#include "common/dbf_faults.h"
#include "common/main_window_support.h"
#include "common/small_disk.h"
#include "common/test_support.h"
#include "oldreg/work_areas.h"
#include "platform/report/output.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin;
using namespace qaltin::journeys;
using qaltin::testing::read_file;

namespace {

using fields = QMap<QString, QString>;

// What the user types: the partner, its network, and the two ends of the hop, each the
// other's far end; each frequency with all five decimals its field keeps.
const fields partner = {{"ekod", "12"},          {"nev", "Győri Mikró Kft."}, {"tel_ir", "9021"},
                        {"tel_hely", "Győr"},    {"tel_ut", "Árpád út"},       {"tel_hsz", "5/A"},
                        {"kshszam", "12345678-6120-11308"}};
const fields network = {{"ekod", "12"}, {"hkod", "1"}, {"eszam", "E12/98"}, {"okiratjel", "K"}, {"elozoszam", "E07/93"}};
const fields end_a = {{"ekod", "12"},         {"hkod", "1"},         {"akod", "1"},           {"eszam", "E12/98"},
                      {"okiratjel", "K"},     {"vfr", "7603.96875"}, {"afr", "7442.03125"},   {"allomas", "Győr, Széchenyi tér"},
                      {"eovx", "259870"},     {"eovy", "544530"},    {"v_allomas", "Pannonhalma apátság"},
                      {"v_eovx", "244120"},   {"v_eovy", "553340"},  {"anttipus", "PARABOLA 1.2"}, {"bertipus", "MINI-LINK 7"}};
const fields end_b = {{"ekod", "12"},         {"hkod", "1"},         {"akod", "2"},           {"eszam", "E12/98"},
                      {"okiratjel", "K"},     {"vfr", "7442.03125"}, {"afr", "7603.96875"},   {"allomas", "Pannonhalma apátság"},
                      {"eovx", "244120"},     {"eovy", "553340"},    {"v_allomas", "Győr, Széchenyi tér"},
                      {"v_eovx", "259870"},   {"v_eovy", "544530"},  {"anttipus", "PARABOLA 1.2"}, {"bertipus", "MINI-LINK 7"}};
const fields antenna = {{"anttipus", "PARABOLA 1.2"}, {"ant_gyarto", "Rádiótechnika"}, {"nyereseg", "38.5"}};
const fields equipment = {{"bertipus", "MINI-LINK 7"}, {"gyarto", "Ericsson"}};
// The transmit frequency of the second end as corrected in the quick grid.
const QString corrected_afr = QStringLiteral("7604.15625");

const char* const exchange_files[] = {"engfile.dbf", "halfile.dbf", "allfile.dbf", "antfile.dbf", "berfile.dbf"};
const char* const registry_tables[] = {"mikropar", "mikrohal", "mikroall", "mikroant", "mikrober"};

template <class T = QWidget>
T* window_named(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto* t = qobject_cast<T*>(w))
                return t;
    return nullptr;
}

template <class T>
T* child(QWidget* in, const char* name)
{
    T* c = in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// One run of the program: its start directory, its running environment and user, its main
// window whose area the forms open in.
class program_run {
public:
    explicit program_run(const QString& dir) : start_(dir), main_(1366, 768)
    {
        ctx_.radioenv.set_default();
        ctx_.radioenv.start_dir = QDir::currentPath();
        ctx_.cur_user.jog = 63;
    }
    ~program_run() { oldreg::workspace::instance().close_all(); }
    QString mikrodir() const { return ctx_.radioenv.dir_path(ctx_.radioenv.mikrodir); }
    QWidget* main_window() { return main_.window(); }

private:
    start_directory start_;
    shell::app_context ctx_;
    qaltin::testing::shown_main_window main_;
};

QString table_file(const QString& dir, const char* table)
{
    return QDir(dir).filePath(QLatin1String(table) + QStringLiteral(".dbf"));
}

// The maintenance window, opened as the menu opens it.
class maintenance_window {
public:
    explicit maintenance_window(QWidget* main)
    {
        EXPECT_TRUE(shell::form_registry::instance().open(QStringLiteral("mikrokarbantarto"), main));
        form_ = window_named(QStringLiteral("mikrokarbantarto"));
        EXPECT_NE(form_, nullptr) << "the microwave window did not open";
        if (form_)
            pages_ = form_->findChild<QTabWidget*>(QStringLiteral("pgf"));
    }
    ~maintenance_window()
    {
        if (form_)
            QTest::mouseClick(button("pb_esc"), Qt::LeftButton);
        QApplication::processEvents();
    }
    QWidget* form() const { return form_; }
    bool open() const { return form_ && pages_; }

    void show_page(const char* page)
    {
        for (int i = 0; i < pages_->count(); ++i)
            if (pages_->widget(i)->objectName() == QLatin1String(page))
                pages_->setCurrentIndex(i);
        QApplication::processEvents();
    }
    QLineEdit* box(const char* page, const QString& field)
    {
        QWidget* pg = pages_->findChild<QWidget*>(QString::fromLatin1(page));
        QLineEdit* e = pg ? pg->findChild<QLineEdit*>(field) : nullptr;
        EXPECT_NE(e, nullptr) << page << ' ' << field.toStdString();
        return e;
    }
    // Types into a box of the page as a user does, and leaves it with the Tab key.
    void type(const char* page, const QString& field, const QString& text)
    {
        show_page(page);
        QLineEdit* e = box(page, field);
        if (!e)
            return;
        e->setFocus();
        QApplication::processEvents();
        e->selectAll();
        type_into(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The fields in the order given, the code boxes first as the user goes down the page.
    void fill(const char* page, const fields& values, const QStringList& first)
    {
        for (const QString& f : first)
            if (values.contains(f))
                type(page, f, values.value(f));
        for (auto it = values.begin(); it != values.end(); ++it)
            if (!first.contains(it.key()))
                type(page, it.key(), it.value());
    }
    QPushButton* button(const char* name, const char* page = nullptr)
    {
        QWidget* in = page ? pages_->findChild<QWidget*>(QString::fromLatin1(page)) : form_;
        return child<QPushButton>(in, name);
    }
    // Saves on the page shown; answers the status text the save left.
    QString save(const char* page)
    {
        show_page(page);
        QTest::mouseClick(button("pb_save"), Qt::LeftButton);
        QApplication::processEvents();
        return shown_status();
    }

private:
    QWidget* form_ = nullptr;
    QTabWidget* pages_ = nullptr;
};

// The exchange window: opened from the maintenance window's save button (right click) on
// the export side, from the menu on the import side.
QWidget* exchange_window()
{
    QWidget* w = window_named(QStringLiteral("mikro_floppyio"));
    EXPECT_NE(w, nullptr) << "the exchange window did not open";
    // It has no close box: its exit button closes it.
    QWidget* frame = w;
    while (frame && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    EXPECT_NE(frame, nullptr) << "the exchange window is not in the main window";
    if (frame)
        EXPECT_FALSE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    return w;
}

void set_box(QWidget* window, const char* name, const QString& text)
{
    if (auto* e = child<QLineEdit>(window, name)) {
        e->setFocus();
        e->selectAll();
        type_into(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
}

// Borrows the program's output while it lives: a job for the printer is written into the PDF
// file instead, as a user prints to a PDF printer.
class printer_to_pdf {
public:
    explicit printer_to_pdf(const QString& pdf) : pdf_(pdf)
    {
        program_ = report::set_output_handler([this](const report::document& doc, report::output_kind kind, const QString& target) {
            ++jobs_;
            return program_(doc, kind == report::output_kind::printer ? report::output_kind::pdf : kind,
                            kind == report::output_kind::printer ? pdf_ : target);
        });
    }
    ~printer_to_pdf() { report::set_output_handler(program_); }
    int jobs() const { return jobs_; }

private:
    QString pdf_;
    report::output_handler program_;
    int jobs_ = 0;
};

// Every value of the two hop ends as the registry stores them (codes right-aligned in their
// widths, numbers with their decimals, the second end's transmit frequency as `afr_b`).
QList<fields> stored_stations(const QString& afr_b)
{
    QList<fields> out;
    for (const fields* end : {&end_a, &end_b}) {
        fields f = *end;
        f["ekod"] = QStringLiteral("  12");
        f["hkod"] = QStringLiteral("  1");
        f["akod"] = f["akod"].rightJustified(4, u' ');
        out << f;
    }
    out[1]["afr"] = afr_b;
    return out;
}

// The geographic point of an EOV point on its own datum (HD72), as cs2cs converts it:
// degrees, minutes and whole seconds of the latitude, then of the longitude.
QStringList degrees_minutes_seconds(const QString& eovx, const QString& eovy)
{
    QProcess cs2cs;
    cs2cs.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.8f"), QStringLiteral("EPSG:23700"), QStringLiteral("EPSG:4237")});
    cs2cs.write((eovy + u' ' + eovx + u'\n').toLatin1());
    cs2cs.closeWriteChannel();
    EXPECT_TRUE(cs2cs.waitForFinished(60000));
    const QStringList out = QString::fromLatin1(cs2cs.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList dms;
    for (int i : {0, 1}) {
        const long long seconds = std::llround(out.value(i).toDouble() * 3600);
        dms << QString::number(seconds / 3600) << QString::number(seconds / 60 % 60) << QString::number(seconds % 60);
    }
    return dms;
}

// A hop end as the authority's station file carries it.
fields exchange_station(const fields& end)
{
    fields f = {{"eng_kod", "12"}, {"hal_kod", "1"}, {"all_kod", end["akod"]}, {"okirat_sza", "E12"}, {"okirat_eve", "1998"},
                {"a_bj", "2"}, {"kozponti", "N"}};
    for (const auto& [column, field] : {std::pair{"adofreki", "afr"}, std::pair{"vevofreki", "vfr"}, std::pair{"adoallomas", "allomas"},
                                        std::pair{"ado_k_eovx", "eovx"}, std::pair{"ado_k_eovy", "eovy"}, std::pair{"vevoallom", "v_allomas"},
                                        std::pair{"vevo_eovx", "v_eovx"}, std::pair{"vevo_eovy", "v_eovy"},
                                        std::pair{"ant_tipus", "anttipus"}, std::pair{"ber_tipus", "bertipus"}})
        f[QLatin1String(column)] = end[QLatin1String(field)];
    const QStringList site = degrees_minutes_seconds(end["eovx"], end["eovy"]);
    const QStringList far = degrees_minutes_seconds(end["v_eovx"], end["v_eovy"]);
    for (int i = 0; i < 3; ++i) {
        f[QStringLiteral("ado_koo_e%1").arg(i + 1)] = site[i];
        f[QStringLiteral("ado_koo_n%1").arg(i + 1)] = site[i + 3];
        f[QStringLiteral("vevo_ko_e%1").arg(i + 1)] = far[i];
        f[QStringLiteral("vevo_ko_n%1").arg(i + 1)] = far[i + 3];
    }
    return f;
}

// The text of a PDF as pdftotext lays it out.
QString pdf_text(const QString& pdf)
{
    QByteArray out;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &out), 0)
        << pdf.toStdString();
    return QString::fromUtf8(out);
}

void expect_records(const QString& path, const QList<fields>& expected, const QString& code_page = QStringLiteral("cp1250"))
{
    SCOPED_TRACE(path.toStdString());
    const read_table t = read_dbf(path);
    EXPECT_EQ(t.code_page, code_page);
    ASSERT_EQ(t.records.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QStringList d = record_differences(t.records[i], expected[i]);
        EXPECT_TRUE(d.isEmpty()) << "record " << i + 1 << ":\n" << d.join(u'\n').toStdString();
    }
}

// A hand's change of a PDF that its reader notices: the file cut in half.
void cut_in_half(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
}

class microwave_registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_all_forms();
        if (!have_python_dbf())
            GTEST_SKIP() << "python3-dbf is not installed (/usr/bin/python3 -c 'import dbf' fails)";
        for (const char* tool : {"dbview", "pdftotext", "cs2cs"})
            if (!qaltin::testing::have_program(QLatin1String(tool)))
                GTEST_SKIP() << tool << " is not installed";
        floppy = root.file(QStringLiteral("floppy"));
        ASSERT_TRUE(QDir().mkpath(floppy));
    }

    // The registry typed in the maintenance window of the first start directory: the partner,
    // the network, the two hop ends, the antenna and the equipment type, each saved on its
    // page.
    void type_the_network(maintenance_window& w)
    {
        ASSERT_TRUE(w.open());
        w.fill("pg_par", partner, {"ekod"});
        EXPECT_EQ(w.save("pg_par"), QStringLiteral("Rögzítve."));
        w.fill("pg_hal", network, {"ekod", "hkod"});
        EXPECT_EQ(w.save("pg_hal"), QStringLiteral("Rögzítve."));
        for (const fields* end : {&end_a, &end_b}) {
            w.fill("pg_all1", *end, {"ekod", "hkod", "akod", "vfr", "afr"});
            EXPECT_EQ(w.save("pg_all1"), QStringLiteral("Rögzítve."));
        }
        w.fill("pg_ant", antenna, {"anttipus"});
        w.fill("pg_ber", equipment, {"bertipus"});
        EXPECT_EQ(w.save("pg_all1"), QStringLiteral("Rögzítve."));
        EXPECT_TRUE(person.boxes().isEmpty()) << person.boxes().join(u'\n').toStdString();
    }

    // The export from the maintenance window: the save button's right click opens the
    // exchange window with the shown network's codes; the floppy is the exchange directory.
    void export_the_network(maintenance_window& w)
    {
        QPushButton* save = w.button("pb_save");
        Q_EMIT save->customContextMenuRequested(QPoint(2, 2));
        QWidget* io = exchange_window();
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(child<QLineEdit>(io, "get_pkod")->text(), QStringLiteral("  12"));
        EXPECT_EQ(child<QLineEdit>(io, "get_hkod")->text(), QStringLiteral("  1"));
        set_box(io, "get_qordir", QDir::toNativeSeparators(floppy) + QDir::separator());
        person.forget();
        QTest::mouseClick(child<QPushButton>(io, "pb_output"), Qt::LeftButton);
        QApplication::processEvents();
        QTest::mouseClick(child<QPushButton>(io, "pb_esc"), Qt::LeftButton);
    }

    // The floppy read into the registry of the run's start directory, from the menu's
    // exchange window.
    void import_the_floppy(program_run& run)
    {
        ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("mikro_floppyio"), run.main_window()));
        QWidget* io = exchange_window();
        ASSERT_NE(io, nullptr);
        set_box(io, "get_qordir", QDir::toNativeSeparators(floppy) + QDir::separator());
        person.forget();
        QTest::mouseClick(child<QPushButton>(io, "pb_input"), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(person.boxes().isEmpty()) << person.boxes().join(u'\n').toStdString();
        EXPECT_EQ(shown_status(), QStringLiteral("Konvertálások vége!"));
        QTest::mouseClick(child<QPushButton>(io, "pb_esc"), Qt::LeftButton);
    }

    // The second hop end's transmit frequency typed over in the stations' quick grid, which
    // is closed with its close button while the cell is still being edited.
    void correct_in_the_grid(maintenance_window& w)
    {
        ASSERT_TRUE(w.open());
        w.show_page("pg_all1");
        EXPECT_EQ(w.box("pg_all1", "afr")->text(), end_a.value("afr"));
        QTest::mouseClick(w.button("pb_akodnext", "pg_all1"), Qt::LeftButton);
        ASSERT_EQ(w.box("pg_all1", "akod")->text(), QStringLiteral("   2"));
        person.forget();
        bool edited = false;
        QTimer::singleShot(0, [&] {
            QWidget* grid = QApplication::activeModalWidget();
            ASSERT_NE(grid, nullptr);
            ASSERT_EQ(grid->objectName(), QStringLiteral("mikro_gyors"));
            QTableView* view = child<QTableView>(grid, "grd_gyors");
            QAbstractItemModel* m = view->model();
            int column = -1;
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == u"afr")
                    column = c;
            ASSERT_GE(column, 0);
            // The grid stands on the window's station.
            const QModelIndex cell = m->index(view->currentIndex().row(), column);
            EXPECT_EQ(m->data(cell).toDouble(), end_b.value("afr").toDouble());
            view->setCurrentIndex(cell);
            QTest::keyClick(view, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            type_into(editor, corrected_afr);
            edited = true;
            grid->close();
        });
        QTest::mouseClick(w.button("pb_gyors", "pg_all1"), Qt::LeftButton);
        ASSERT_TRUE(edited);
    }

    QString on_floppy(const char* name) const { return QDir(floppy).filePath(QLatin1String(name)); }
    QStringList floppy_set() const
    {
        QStringList set;
        for (const char* f : exchange_files)
            set << on_floppy(f);
        return set;
    }

    qaltin::testing::temp_dir root;
    QString floppy;
    person_at_the_screen person;
};

TEST_F(microwave_registry, journey)
{
    journey j;
    const QString first = root.file(QStringLiteral("elso")), second = root.file(QStringLiteral("masodik"));
    QString first_mikrodir, second_mikrodir;
    const QString pdf = QDir(second).filePath(QStringLiteral("adatlapok.pdf"));

    {
        program_run run(first);
        first_mikrodir = run.mikrodir();
        maintenance_window w(run.main_window());
        type_the_network(w);
        QStringList tables;
        for (const char* t : registry_tables)
            tables << table_file(first_mikrodir, t);
        j.wrote(QStringLiteral("registry"), tables);

        export_the_network(w);
        // The run names the five files it wrote.
        ASSERT_EQ(person.boxes().size(), 1) << person.boxes().join(u'\n').toStdString();
        for (const QString& f : floppy_set())
            EXPECT_TRUE(person.boxes()[0].contains(QDir::toNativeSeparators(f))) << person.boxes()[0].toStdString();
        j.wrote(QStringLiteral("export"), floppy_set());
    }

    {
        program_run run(second);
        second_mikrodir = run.mikrodir();
        // The floppy read into the empty registry of the second start directory.
        import_the_floppy(run);
        QStringList tables;
        for (const char* t : registry_tables)
            tables << table_file(second_mikrodir, t);
        j.wrote(QStringLiteral("import"), tables);

        // The second hop end's transmit frequency corrected in the quick grid of the stations.
        maintenance_window w(run.main_window());
        correct_in_the_grid(w);
        EXPECT_TRUE(person.boxes().isEmpty()) << person.boxes().join(u'\n').toStdString();
        EXPECT_EQ(w.box("pg_all1", "afr")->text(), corrected_afr) << "the window shows the table as the grid left it";
        j.wrote(QStringLiteral("quick grid"), {table_file(second_mikrodir, "mikroall")});

        // The datasheets of the network, printed from the window's print button.
        printer_to_pdf printer(pdf);
        bool printed = false;
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(d->objectName(), QStringLiteral("mikro_adatlapnyomtatas"));
            EXPECT_EQ(child<QLineEdit>(d, "partnerkod")->text(), QStringLiteral("  12"));
            EXPECT_EQ(child<QLineEdit>(d, "halozatkod")->text(), QStringLiteral("  1"));
            QTest::mouseClick(child<QCheckBox>(d, "cb_preview"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "pb_print"), Qt::LeftButton);
            printed = true;
            QTest::mouseClick(child<QPushButton>(d, "pb_esc"), Qt::LeftButton);
        });
        QTest::mouseClick(w.button("pb_print"), Qt::LeftButton);
        ASSERT_TRUE(printed);
        EXPECT_EQ(printer.jobs(), 1);
        EXPECT_TRUE(person.boxes().isEmpty()) << person.boxes().join(u'\n').toStdString();
        j.wrote(QStringLiteral("datasheet"), {pdf}, cut_in_half);
    }

    // Every file read by an independent reader. The registry typed in the first directory:
    fields stored_partner = partner, stored_network = network;
    stored_partner["ekod"] = QStringLiteral("  12");
    stored_network["ekod"] = QStringLiteral("  12");
    stored_network["hkod"] = QStringLiteral("  1");
    expect_records(table_file(first_mikrodir, "mikropar"), {stored_partner});
    expect_records(table_file(first_mikrodir, "mikrohal"), {stored_network});
    expect_records(table_file(first_mikrodir, "mikroall"), stored_stations(end_b.value("afr")));
    expect_records(table_file(first_mikrodir, "mikroant"), {antenna});
    expect_records(table_file(first_mikrodir, "mikrober"), {equipment});

    // The floppy, as the authority's files name the fields.
    expect_records(on_floppy("engfile.dbf"),
                   {{{"eng_kod", "12"},
                     {"eng_neve", partner["nev"]},
                     {"ksh_szam", partner["kshszam"]},
                     {"tel_haz", partner["tel_hsz"]},
                     {"tel_ir", partner["tel_ir"]},
                     {"tel_hely", partner["tel_hely"]},
                     {"tel_ut", partner["tel_ut"]}}});
    // dbview reads every file of the floppy and shows each frequency with all its decimals.
    for (const QString& f : floppy_set()) {
        QByteArray out;
        EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("dbview"), {QStringLiteral("-b"), QStringLiteral("-t"), f}, &out), 0) << f.toStdString();
        if (f.endsWith(QLatin1String("allfile.dbf"))) {
            for (const QString& fr : {end_a.value("afr"), end_a.value("vfr")})
                EXPECT_EQ(out.count(fr.toLatin1()), 2) << fr.toStdString() << '\n' << out.toStdString();
        }
    }

    fields halfile = {{"eng_kod", "  12"}, {"hal_kod", "  1"}, {"a_bj", "2"}, {"okirat_sza", "E12"}, {"okirat_eve", "1998"},
                      {"el_okir_sz", "E07"}, {"el_okir_ev", "1993"}};
    expect_records(on_floppy("halfile.dbf"), {halfile});
    expect_records(on_floppy("allfile.dbf"), {exchange_station(end_a), exchange_station(end_b)});
    fields antfile = antenna, berfile = equipment;
    antfile["ant_tipus"] = antfile.take("anttipus");
    berfile["berend_tip"] = berfile.take("bertipus");
    expect_records(on_floppy("antfile.dbf"), {antfile});
    expect_records(on_floppy("berfile.dbf"), {berfile});

    // The second directory's registry: the first one's, the corrected frequency aside.
    expect_records(table_file(second_mikrodir, "mikropar"), {stored_partner});
    expect_records(table_file(second_mikrodir, "mikrohal"), {stored_network});
    expect_records(table_file(second_mikrodir, "mikroall"), stored_stations(corrected_afr));
    expect_records(table_file(second_mikrodir, "mikroant"), {antenna});
    expect_records(table_file(second_mikrodir, "mikrober"), {equipment});

    // The sheets: every frequency with all its decimals.
    const QString sheet = pdf_text(pdf);
    for (const QString& fr : {end_a.value("afr"), end_a.value("vfr"), corrected_afr})
        EXPECT_TRUE(sheet.contains(fr)) << fr.toStdString() << '\n' << sheet.toStdString();
    EXPECT_EQ(sheet.count(end_a.value("afr")), 2) << "the first end sends on it, the second receives";
}

TEST_F(microwave_registry, notices_a_removed_or_changed_file)
{
    EXPECT_EQ(tamper_runs(QStringLiteral("microwave_registry.journey"),
                          {QStringLiteral("registry"), QStringLiteral("export"), QStringLiteral("import"), QStringLiteral("quick grid"),
                           QStringLiteral("datasheet")}),
              QStringList());
}

// The failure run of the export: the floppy holds the set of an earlier export, and its last
// file, the equipment types, is held by another program. The new set is not written: the
// message names the file that could not be replaced, and every file of the floppy is as the
// earlier export left it, also the four written before the held one.
TEST_F(microwave_registry, an_export_whose_last_file_is_held_leaves_the_floppy_as_it_was)
{
    program_run run(root.file(QStringLiteral("elso")));
    maintenance_window w(run.main_window());
    type_the_network(w);
    export_the_network(w);
    ASSERT_TRUE(QFileInfo::exists(on_floppy("berfile.dbf")));
    QList<QByteArray> before;
    for (const QString& f : floppy_set())
        before << read_file(f);

    // The second end's receive frequency corrected and saved: the new set would differ.
    w.type("pg_all1", QStringLiteral("vfr"), QStringLiteral("7442.04687"));
    EXPECT_EQ(w.save("pg_all1"), QStringLiteral("Rögzítve."));
    // Permissions do not keep a file from being replaced by a rename: only the immutable flag,
    // which needs root, holds it as another program's lock does.
    if (!qaltin::testing::running_as_root())
        GTEST_SKIP() << "only root can hold a file against its replacement (the immutable flag)";
    qaltin::testing::dbf_fault held(on_floppy("berfile.dbf"), qaltin::testing::dbf_fault::at_open);
    if (!held.unavailable().isEmpty())
        GTEST_SKIP() << held.unavailable().toStdString();
    person.forget();
    person.answer_next(QStringLiteral("Igen"));  // the earlier set may be replaced
    export_the_network(w);
    ASSERT_EQ(person.boxes().size(), 2) << person.boxes().join(u'\n').toStdString();
    EXPECT_TRUE(person.boxes()[0].contains(QDir::toNativeSeparators(on_floppy("engfile.dbf")))) << "the question names the set";
    const QString told = person.boxes()[1];
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(on_floppy("berfile.dbf")))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("könyvtár állományai változatlanok."))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("elkészült"))) << told.toStdString();
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_TRUE(read_file(floppy_set()[i]) == before[i]) << floppy_set()[i].toStdString() << " changed";
    // Nothing of the run is left beside them.
    EXPECT_EQ(QDir(floppy).entryList(QDir::Files).size(), 5) << QDir(floppy).entryList(QDir::Files).join(u' ').toStdString();
}

// The failure run of the export on a floppy with room for four of the five files: the disk
// runs full at the last one. Nothing of the set is left on the floppy, which the import would
// otherwise read as a set without its equipment types, and the message says what failed.
TEST_F(microwave_registry, an_export_onto_a_floppy_that_runs_full_leaves_no_half_set)
{
    qaltin::testing::small_disk disk(floppy, "16k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    program_run run(root.file(QStringLiteral("elso")));
    maintenance_window w(run.main_window());
    type_the_network(w);
    person.forget();
    export_the_network(w);
    ASSERT_EQ(person.boxes().size(), 1) << person.boxes().join(u'\n').toStdString();
    const QString told = person.boxes()[0];
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(on_floppy("berfile.dbf")))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("könyvtár állományai változatlanok."))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("elkészült"))) << told.toStdString();
    EXPECT_EQ(QDir(floppy).entryList(QDir::Files | QDir::Hidden), QStringList()) << "the floppy as it was";
}

// The failure run of the quick grid: the stations' table is held by another program when the
// corrected frequency is written. The message says what failed and that the table stayed as
// it was; the table is byte for byte as the import left it, and the window shows its value.
TEST_F(microwave_registry, a_quick_grid_write_on_a_held_table_says_so_and_leaves_the_table)
{
    {
        program_run run(root.file(QStringLiteral("elso")));
        maintenance_window w(run.main_window());
        type_the_network(w);
        export_the_network(w);
    }
    program_run run(root.file(QStringLiteral("masodik")));
    import_the_floppy(run);
    const QString stations = table_file(run.mikrodir(), "mikroall");
    const QByteArray before = read_file(stations);
    maintenance_window w(run.main_window());
    qaltin::testing::dbf_fault held(stations, qaltin::testing::dbf_fault::at_open);
    if (!held.unavailable().isEmpty())
        GTEST_SKIP() << held.unavailable().toStdString();
    correct_in_the_grid(w);
    EXPECT_TRUE(held.met());
    held.release();
    ASSERT_EQ(person.boxes().size(), 1) << person.boxes().join(u'\n').toStdString();
    // One message: the table, the reason in Hungarian, and once what stayed.
    const QString said = person.boxes()[0];
    EXPECT_TRUE(said.contains(QStringLiteral("A(z) mikroall tábla sorát nem tudtam módosítani:"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Nincs jogosultság a fájl vagy a könyvtár írásához"))) << said.toStdString();
    EXPECT_EQ(said.count(QStringLiteral("változ")), 1) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("A tábla változatlan maradt."))) << said.toStdString();
    EXPECT_TRUE(read_file(stations) == before);
    EXPECT_EQ(w.box("pg_all1", "afr")->text(), end_b.value("afr"));
    expect_records(stations, stored_stations(end_b.value("afr")));
}

}  // namespace
