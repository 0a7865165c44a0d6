// A planner's way from the station registry to a coverage map: a network of two stations
// shown on the map from the registry window, the stations the map shows listed, written to
// KML and to a spreadsheet; the network through the station data export window as KML and as
// spreadsheets; then, on a terrain model, each station's terrain sections, their
// Okumura field strength kept as a saved calculation, the field-strength rasters of both,
// their summary with its statistics, and the rasters as KML for the virtual-globe viewer.
// Every file is read back at the end by independent tools: ogrinfo and xmllint for the KML,
// LibreOffice for the spreadsheet, python's dbf module for the calculations, rasters and the
// summary (each raster sample worked out anew from the calculation it came from).

#include "journey_support.h"
#include "maps_and_planning_checks.h"

#include "common/menu_choice.h"
#include "common/small_disk.h"
#include "common/test_support.h"
#include "common/xls_check.h"
#include "geodesy/terrain/dtm_vez.h"
#include "geodesy/terrain/work_tables.h"
#include "geodesy/terrain_test_support.h"
#include "maps/forms/terkep2.h"
#include "maps/kml_writer.h"
#include "maps/terkep2_map.h"
#include "planning/coverage/input_para.h"
#include "planning/coverage/sections.h"
#include "planning/rasters/etomap.h"
#include "platform/db/database.h"
#include "platform/dbf/writer.h"
#include "shell/app_context.h"
#include "shell/form_registry.h"
#include "shell/forms/main_window.h"
#include "shell/forms/startup.h"
#include "station/mapsel/forms/map_selection_window.h"
#include "station/registers/forms/xfind.h"
#include "station/registers/register_frame.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registers/forms/register_frame_ui.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>

#include <sys/mount.h>

using namespace qaltin;
namespace fx = qaltin::testing::terrain_fixture;
using qaltin::testing::choose_in_next_menu;

namespace {

// Answers the program's modal windows as the user does: a message box by its default button
// (or the one named next), a file dialog by the path given next.
class modal_answers {
public:
    modal_answers()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    QStringList seen;         // every message box's text, in order
    QStringList buttons;      // the buttons to press in the next boxes
    QStringList files;        // the paths to choose in the next file dialogs
    // Any other modal window (one at a time; the windows it opens are answered meanwhile).
    std::function<bool(QWidget*)> other;
    bool saw(const QString& text) const { return seen.contains(text); }

private:
    void look()
    {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || !m->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(m)) {
            seen << box->text();
            std::printf("box: %s\n", qPrintable(box->text()));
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
        if (auto* dialog = qobject_cast<QFileDialog*>(m)) {
            // A dialog still loading its directory may not take the name at once: it is
            // given the same name again until it closes.
            if (dialog != dialog_) {
                if (files.isEmpty()) {
                    ADD_FAILURE() << "a file dialog nobody expected: " << dialog->windowTitle().toStdString();
                    dialog->reject();
                    return;
                }
                dialog_ = dialog;
                chosen_ = files.takeFirst();
            }
            // The user goes to the directory and types the name into the name box.
            dialog->setDirectory(QFileInfo(chosen_).path());
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(chosen_).fileName());
            else
                dialog->selectFile(chosen_);
            static_cast<QDialog*>(dialog)->accept();  // the dialog's own accept checks the name
            return;
        }
        // The start-up's question about the postal wizard: this user plans radio coverage.
        if (m->objectName() == u"w_info_start_qavwizard") {
            if (auto* off = m->findChild<QPushButton*>(QStringLiteral("pb_wizard_off")))
                off->click();
            return;
        }
        // Run from an event of its own: this timer does not fire again while its handler
        // runs, and the windows the answer opens need it.
        if (other && !in_other_) {
            in_other_ = true;
            QTimer::singleShot(0, m, [this, m] {
                if (other)
                    (void)other(m);
                in_other_ = false;
            });
            return;
        }
        if (m != last_other_) {
            last_other_ = m;
            std::printf("modal window %s: %s\n", m->metaObject()->className(), qPrintable(m->windowTitle()));
            std::fflush(stdout);
        }
    }
    QTimer timer_;
    QWidget* last_other_ = nullptr;
    QPointer<QFileDialog> dialog_;
    QString chosen_;
    bool in_other_ = false;
};

// The network's stations as they go into the registry.
struct station_in {
    const char* code;
    QString name;
    qint64 eovx, eovy;
    double tx, rx;  // MHz
};
const station_in stations[] = {
    {"0001", QStringLiteral("Tető-hegy"), 240000, 640000, 450.1125, 460.1125},
    {"0002", QStringLiteral("Kisbér-völgy"), 240000, 656000, 451.2375, 461.2375},
};

// Rolling ground with its land cover: heights from 120 to 280 m. (The independent check of the
// sections works the same heights out again: maps_and_planning_checks.h.)
fx::point_values hills(double x, double y)
{
    const double h = 200 + 60 * std::sin(x / 2300.0) * std::cos(y / 3100.0) + 20 * std::sin((x + y) / 1700.0);
    return {int(x + y) / 1000 % 2 ? 3 : 5, int(std::lround(h)), true};
}

constexpr int raster_step = 500;      // m
constexpr int statistics_limit = 45;  // dBµV/m

// What the journey wrote, for the checks at its end.
struct planning_files {
    QString station_kml, station_xls;
    QString export_kml, export_xls, export_telep_xls;  // the station data export window's
    QStringList meh;          // the saved calculations' head files
    QStringList rasters;      // their raster head files
    QString rszdir, mapdir;
    QString raster_kml;
    QJsonObject expected;     // what went in, with every digit
};


// The program's start directory with its registry holding the network; the answer is the
// network's and its stations' keys.
struct registry_keys {
    qint64 owner = 0, network = 0;
    QList<qint64> sites;
};

registry_keys fill_registry(const shell::radiokornyezet& env)
{
    registry_keys keys;
    station::registry_session s{QStringLiteral("t_")};
    EXPECT_TRUE(s.open(env));
    const auto put = [&s](const char* table, const QVariantMap& values) {
        auto id = s.db().insert(s.def(QString::fromLatin1(table)), values);
        EXPECT_TRUE(id.ok()) << table << ": " << id.error().toStdString();
        return id ? *id : 0;
    };
    keys.owner = put("partner", {{QStringLiteral("partnerkod"), QStringLiteral("000017")}, {QStringLiteral("nev"), QStringLiteral("Hegyvidék Rádió Kft.")}});
    keys.network = put("halozat", {{QStringLiteral("pid_tulaj"), keys.owner}, {QStringLiteral("halozatkod"), QStringLiteral("000101")},
                                   {QStringLiteral("okiratszam"), QStringLiteral("OK-7")}});
    for (const station_in& st : stations) {
        const qint64 site = put("site", {{QStringLiteral("halozatid"), keys.network}, {QStringLiteral("allomaskod"), QString::fromLatin1(st.code)},
                                         {QStringLiteral("allomasnev"), st.name}, {QStringLiteral("varos"), QStringLiteral("Kisbér")},
                                         {QStringLiteral("eovx"), st.eovx}, {QStringLiteral("eovy"), st.eovy}});
        const qint64 cell = put("cella", {{QStringLiteral("siteid"), site}, {QStringLiteral("azimut"), 0}, {QStringLiteral("polar"), QStringLiteral("V")},
                                          {QStringLiteral("hant"), 30.5}, {QStringLiteral("erp"), 16.0}});
        put("frekvencia", {{QStringLiteral("cellaid"), cell}, {QStringLiteral("afr"), st.tx}, {QStringLiteral("vfr"), st.rx},
                           {QStringLiteral("txsavsz"), 12500}});
        if (!keys.sites.isEmpty())
            put("sitekapcsolat", {{QStringLiteral("siteid"), keys.sites.first()}, {QStringLiteral("ellensiteid"), site}});
        keys.sites << site;
    }
    s.close();
    return keys;
}

// A station moved by hand in a KML file: a digit of its last coordinates changed. (The file's
// second half begins among the styles, whose colours say nothing of the stations.)
void move_the_last_station(const QString& path)
{
    QByteArray kml = qaltin::testing::read_file(path);
    const qsizetype at = kml.lastIndexOf("</coordinates>");
    ASSERT_GT(at, 0) << path.toStdString();
    char& digit = kml[at - 3];
    ASSERT_TRUE(digit >= '0' && digit <= '9');
    digit = digit == '9' ? '1' : char(digit + 1);
    ASSERT_TRUE(qaltin::testing::write_file(path, kml));
}

// The station data export window, opened from the registry's save menu for the network:
// first the network's stations as KML, then as spreadsheets (one row a frequency, and the
// sheet of the distinct stations).
void station_export_steps(journeys::journey& j, shell::running_program& run, modal_answers& answers, planning_files& out)
{
    auto* registry = run.window->findChild<station::registry::qev_adatkarbantarto*>();
    ASSERT_NE(registry, nullptr);
    auto* pb_save = registry->findChild<station::action_button*>(QStringLiteral("pb_save"));
    ASSERT_NE(pb_save, nullptr);
    out.export_kml = QDir::current().filePath(QStringLiteral("allomasok.kml"));
    out.export_xls = QDir::current().filePath(QStringLiteral("allomasok.xls"));
    out.export_telep_xls = QDir::current().filePath(QStringLiteral("allomasok_telep.xls"));
    const qsizetype seen = answers.seen.size();
    bool driven = false;
    // The window is modal: it is filled in and run while it is open.
    answers.other = [&](QWidget* form) {
        if (form->objectName() != u"f_sitedataexport")
            return false;
        driven = true;
        const auto type_into = [form](const char* name, const QString& text) {
            auto* e = form->findChild<QLineEdit*>(QString::fromLatin1(name));
            EXPECT_NE(e, nullptr) << name;
            if (!e)
                return;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        auto* run_button = form->findChild<QPushButton*>(QStringLiteral("pb_levalogatas"));
        EXPECT_NE(run_button, nullptr);
        if (run_button) {
            form->findChild<QAbstractButton*>(QStringLiteral("og_export_2"))->click();
            type_into("kmlfilename", out.export_kml);
            run_button->click();
            QApplication::processEvents();
            if (QFileInfo::exists(out.export_kml))
                j.wrote(QStringLiteral("export_kml"), {out.export_kml}, move_the_last_station);
            form->findChild<QAbstractButton*>(QStringLiteral("og_export_1"))->click();
            type_into("xlsfilename", out.export_xls);
            run_button->click();
            QApplication::processEvents();
        }
        form->close();
        return true;
    };
    choose_in_next_menu(QStringLiteral("Hálózat állomásainak adatai -> xls"));
    Q_EMIT pb_save->right_clicked();
    QApplication::processEvents();
    answers.other = nullptr;
    ASSERT_TRUE(driven) << "the export window did not open";
    // Each run says what it wrote, where, and how many rows.
    const QString native_kml = QDir::toNativeSeparators(out.export_kml), native_xls = QDir::toNativeSeparators(out.export_xls),
                  native_telep = QDir::toNativeSeparators(out.export_telep_xls);
    EXPECT_EQ(answers.seen.mid(seen),
              (QStringList{QStringLiteral("Az export elkészült.\nA kiírt fájl:\n%1\nLeválogatott rekordok száma: 2").arg(native_kml),
                           QStringLiteral("Az export elkészült.\nA kiírt fájlok:\n%1\n%2\nLeválogatott rekordok száma: 2").arg(native_xls, native_telep)}));
    ASSERT_TRUE(QFileInfo::exists(out.export_kml)) << answers.seen.mid(seen).join(u'|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(out.export_xls)) << answers.seen.mid(seen).join(u'|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(out.export_telep_xls));
    j.wrote(QStringLiteral("export_xls"), {out.export_xls, out.export_telep_xls});
}

// The map from the registry window, its list of the stations shown, the network's KML and
// the spreadsheet of the stations the map shows.
void map_steps(journeys::journey& j, shell::running_program& run, modal_answers& answers, planning_files& out)
{
    ASSERT_TRUE(shell::form_registry::instance().open(QStringLiteral("qev_adatkarbantarto"), run.window.get()));
    QApplication::processEvents();
    auto* registry = run.window->findChild<station::registry::qev_adatkarbantarto*>();
    ASSERT_NE(registry, nullptr);
    // The window opens on the registry's first network, the one just made.
    auto* network_code = registry->findChild<QLineEdit*>(QStringLiteral("halozatkod"));
    ASSERT_NE(network_code, nullptr);
    EXPECT_EQ(network_code->text(), QStringLiteral("000101"));
    auto* pb_mapview = registry->findChild<station::action_button*>(QStringLiteral("pb_mapview"));
    ASSERT_NE(pb_mapview, nullptr);
    ASSERT_TRUE(pb_mapview->isEnabled());
    pb_mapview->click();
    QApplication::processEvents();
    ASSERT_TRUE(registry->map_link().mapview());
    // The map window shows both stations, in red, where they stand.
    const QList<maps::terkep2*> maps_shown = run.window->findChildren<maps::terkep2*>();
    ASSERT_EQ(maps_shown.size(), 1);
    const QImage& picture = maps_shown[0]->canvas().image();
    for (const station_in& st : stations) {
        const QPoint at = maps_shown[0]->map().view.eov_to_pixel(double(st.eovx), double(st.eovy)).toPoint();
        int red = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                red += picture.valid(at.x() + dx, at.y() + dy) && picture.pixelColor(at.x() + dx, at.y() + dy) == QColor(255, 0, 0);
        EXPECT_GT(red, 10) << st.name.toStdString() << " at " << at.x() << "," << at.y();
    }
    auto* selection = dynamic_cast<station::mapsel::map_selection_window*>(registry->map_link().selection());
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->list(), nullptr);
    EXPECT_EQ(selection->list()->windowTitle(), QStringLiteral("Térképen megjelenő állomások táblázata"));
    auto* grid = selection->list()->findChild<QTableView*>(QStringLiteral("gr_xf"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    QStringList listed;
    for (int r = 0; r < 2; ++r)
        listed << grid->model()->index(r, 5).data().toString().trimmed();
    EXPECT_EQ(listed, (QStringList{stations[0].name, stations[1].name}));

    // The network as KML, to a file the user names.
    out.station_kml = QDir::current().filePath(QStringLiteral("halozat.kml"));
    answers.files << out.station_kml;
    choose_in_next_menu(QStringLiteral("Aktuális hálózat kiírása a kml file-ba"));
    Q_EMIT pb_mapview->right_clicked();
    QApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(out.station_kml));
    j.wrote(QStringLiteral("station_kml"), {out.station_kml});

    // The stations the map shows, as a spreadsheet of the work directory.
    out.station_xls = QDir(run.context->radioenv.dir_path(run.context->radioenv.tmpdir)).filePath(QStringLiteral("sitelist_from_terkep.xls"));
    choose_in_next_menu(QStringLiteral("Térképen megjelenő állomások kiírása xls file-ba"));
    Q_EMIT pb_mapview->right_clicked();
    QApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(out.station_xls));
    j.wrote(QStringLiteral("station_xls"), {out.station_xls});
    registry->map_link().close_map();
    QApplication::processEvents();
}


// The rows of a table of the work directory's file in the order given, each in the field
// order of its layout, as the saved calculation's file holds them.
QList<QVariantList> table_rows(const db::database& work, const db::table_def& def, const QString& order)
{
    QList<QVariantList> rows;
    auto q = work.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(def.name, order));
    EXPECT_TRUE(q.ok()) << q.error().toStdString();
    while (q && q->next()) {
        QVariantList row;
        for (const db::field_def& f : def.fields)
            row << q->value(f.name);
        rows << row;
    }
    return rows;
}

// One station's coverage calculation: its input filled from the registry's station, the
// fan of terrain sections read from the model, the section figures and the Okumura field
// strength; then kept as a saved calculation (head and sample files) where the input names
// it, as the planning product keeps it. The saved values go into `expected`.
void calculate_station(const shell::radiokornyezet& env, const fx::model_dirs& terrain, qint64 site, planning_files& out)
{
    planning::coverage::qupla_fbterv_inputpara in;
    in.Init();
    auto registry = db::database::open(db::container_path(env.dir_path(env.qev_datadir), QStringLiteral("qorqev")));
    ASSERT_TRUE(registry.ok()) << registry.error().toStdString();
    ASSERT_TRUE(in.fill_from_qorqev_site(*registry, QStringLiteral("qorqev"), QStringLiteral("t_"), site).ok());
    // The planner narrows the fan to twelve directions within 10 km.
    in.calc_sugar = 10000;
    in.calc_lepeskoz = 250;
    in.calc_irany_start = 0;
    in.calc_irany_stop = 330;
    in.calc_irany_lepeskoz = 30;
    const geodesy::terrain::dtm_vez_result fan =
        geodesy::terrain::dtm_vez({geodesy::terrain::dtm_type::fan, in.fb_eovx, in.fb_eovy, in.calc_sugar, in.calc_lepeskoz,
                                   in.calc_irany_start, in.calc_irany_stop, in.calc_irany_lepeskoz},
                                  {terrain.dtm(), terrain.ref(), in.work_dir(), {}});
    ASSERT_TRUE(fan.ok) << fan.dtmret.status.toStdString();
    planning::coverage::head_record head;
    in.fill_to_proh_memvar(head);
    ASSERT_TRUE(in.metxdbf_to_metszetxdbf(head));
    ASSERT_TRUE(in.metszetx_szamitasok());
    ASSERT_TRUE(in.okumura_maincalcul());

    auto work = geodesy::terrain::open_directory_tables(in.work_dir());
    ASSERT_TRUE(work.ok()) << work.error().toStdString();
    const db::table_def& hdef = planning::coverage::head_table();
    const db::table_def& sdef = planning::coverage::sample_table();
    const QList<QVariantList> heads = table_rows(*work, hdef, QStringLiteral("okirany"));
    QList<QVariantList> samples;
    const int kod = int(hdef.field_names().indexOf(QStringLiteral("kod")));
    for (const QVariantList& h : heads) {
        auto q = work->exec(QStringLiteral("SELECT * FROM metszet WHERE kod = ? ORDER BY tav"), {h[kod]});
        ASSERT_TRUE(q.ok());
        while (q->next()) {
            QVariantList row;
            for (const db::field_def& f : sdef.fields)
                row << q->value(f.name);
            samples << row;
        }
    }
    ASSERT_EQ(heads.size(), 12);
    ASSERT_EQ(samples.size(), 12 * 41);
    const QString meh = in.meh_filenev.startsWith(u'/') ? in.meh_filenev : env.dir_path(in.meh_filenev);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(meh).path()));
    ASSERT_TRUE(dbf::write_table(meh, hdef, heads).ok());
    ASSERT_TRUE(dbf::write_table(meh.chopped(1), sdef, samples).ok());
    out.meh << meh;

    // What the calculation holds, each value as the file's text shows it: every field of
    // every row, numbers with their field's decimals.
    const auto as_text = [](const db::table_def& def, const QList<QVariantList>& rows) {
        QJsonArray all;
        for (const QVariantList& r : rows) {
            QJsonArray row;
            for (qsizetype f = 0; f < def.fields.size(); ++f) {
                const db::field_def& fd = def.fields[f];
                row << (fd.is_text() ? r[f].toString().trimmed() : QString::number(r[f].toDouble(), 'f', fd.decimals));
            }
            all << row;
        }
        return all;
    };
    QJsonArray je, tav, kods;
    const int s_je = int(sdef.field_names().indexOf(QStringLiteral("je")));
    const int s_tav = int(sdef.field_names().indexOf(QStringLiteral("tav")));
    const int s_kod = int(sdef.field_names().indexOf(QStringLiteral("kod")));
    for (const QVariantList& r : samples) {
        je << QString::number(r[s_je].toDouble(), 'f', 1);
        tav << QString::number(r[s_tav].toDouble(), 'f', 1);
        kods << r[s_kod].toString();
    }
    QJsonArray directions;
    const int okirany = int(hdef.field_names().indexOf(QStringLiteral("okirany")));
    for (const QVariantList& h : heads)
        directions << QString::number(h[okirany].toDouble(), 'f', 1);
    QJsonObject calc{{QStringLiteral("file"), meh}, {QStringLiteral("je"), je}, {QStringLiteral("tav"), tav},
                     {QStringLiteral("kod"), kods}, {QStringLiteral("okirany"), directions},
                     {QStringLiteral("head_rows"), as_text(hdef, heads)}, {QStringLiteral("sample_rows"), as_text(sdef, samples)},
                     {QStringLiteral("kpnev"), in.fb_nev}, {QStringLiteral("kpeovx"), qint64(in.fb_eovx)},
                     {QStringLiteral("kpeovy"), qint64(in.fb_eovy)}};
    QJsonArray calcs = out.expected.value(QStringLiteral("calculations")).toArray();
    calcs << calc;
    out.expected.insert(QStringLiteral("calculations"), calcs);
}

// A summary file changed by hand: a digit of its tables, or in its memo (which holds the
// rasters' names and no digit where the temporary directory has none) a raster's name.
void change_the_summary(const QString& path)
{
    if (!path.endsWith(QStringLiteral(".fpt"))) {
        journeys::change_a_digit(path);
        return;
    }
    QByteArray memo = qaltin::testing::read_file(path);
    const qsizetype at = memo.indexOf("_besug.rsh");
    ASSERT_GE(at, 0) << path.toStdString();
    memo[at + 3] = 'i';
    ASSERT_TRUE(qaltin::testing::write_file(path, memo));
}

// The planning half of the journey: calculations, rasters, summary and the rasters' KML,
// the last written where `kml_target` says.
void planning_steps(journeys::journey& j, shell::running_program& run, modal_answers& answers, const registry_keys& keys,
                    planning_files& out, const std::function<QString()>& kml_target)
{
    const shell::radiokornyezet& env = run.context->radioenv;
    fx::model_dirs terrain;
    terrain.table_model({{97, QStringLiteral("t97")}}, hills);
    const qsizetype boxes_before = answers.seen.size();
    for (qint64 site : keys.sites) {
        calculate_station(env, terrain, site, out);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // A fresh start directory holds no calculation of the user's from an older version: the
    // first calculation has nothing to tell about converting one.
    for (qsizetype k = boxes_before; k < answers.seen.size(); ++k)
        EXPECT_FALSE(answers.seen[k].startsWith(QStringLiteral("A Te régi verziós számítási táblád"))) << answers.seen[k].toStdString();
    QStringList calc_files;
    for (const QString& m : out.meh)
        calc_files << m << m.chopped(1);
    j.wrote(QStringLiteral("calculations"), calc_files);

    planning::rasters::qupla_etomap e;
    e.map_raszterfelbontas = raster_step;
    e.a_ecs_ejap[0] = {true, 60, 255, 0, {}};                          // red
    e.a_ecs_ejap[2] = {true, 45, 65280, 0, QStringLiteral("Gyenge")};  // green
    out.expected.insert(QStringLiteral("resolution"), raster_step);
    out.expected.insert(QStringLiteral("bands"), QJsonArray{QJsonArray{60, 300}, QJsonArray{45, 60}});
    out.expected.insert(QStringLiteral("limit"), statistics_limit);
    e.mehfilelist = out.meh.join(QStringLiteral("\r\n"));
    ASSERT_EQ(e.amf_fill_a_mehfile(), 2);
    out.rszdir = e.rszdir();
    ASSERT_TRUE(QDir().mkpath(out.rszdir));
    ASSERT_TRUE(e.make_raszterfiles());
    QStringList raster_files;
    for (const auto& m : e.a_mehfile) {
        out.rasters << m.rsh_path;
        raster_files << m.rsh_path << m.rsh_path.chopped(1);
    }
    j.wrote(QStringLiteral("rasters"), raster_files);

    out.mapdir = env.dir_path(env.mapdir);
    out.expected.insert(QStringLiteral("rszdir"), out.rszdir);
    out.expected.insert(QStringLiteral("mapdir"), out.mapdir);
    QJsonArray rasters;
    for (const QString& r : out.rasters)
        rasters << r;
    out.expected.insert(QStringLiteral("rasters"), rasters);
    ASSERT_EQ(e.eps_maincalcul(QStringLiteral("NEW")), 0);
    const int boxes = int(answers.seen.size());
    const qint64 served = e.eps_maincalcul(QStringLiteral("STAT"), statistics_limit);
    EXPECT_GT(served, 0);
    ASSERT_EQ(answers.seen.size(), boxes + 1);
    out.expected.insert(QStringLiteral("statistics"), answers.seen.last());
    out.expected.insert(QStringLiteral("served_m2"), served);
    const QStringList summary{out.rszdir + QStringLiteral("sumrsz.dbf"), out.rszdir + QStringLiteral("sumrszh.dbf"),
                              out.rszdir + QStringLiteral("sumrszh.fpt"), out.rszdir + QStringLiteral("sumrsz_city.dbf")};
    j.wrote(QStringLiteral("summary"), summary, change_the_summary);

    out.raster_kml = kml_target();
    e.kmlfilenev = out.raster_kml;
    const int before = int(answers.seen.size());
    out.expected.insert(QStringLiteral("raster_kml_written"), e.main_makeraszter_kmlfile());
    // Both rasters are there: the user is asked for each whether to work it out anew, and
    // keeps it ("Nem" is the default).
    QJsonArray said;
    for (qsizetype k = before; k < answers.seen.size(); ++k)
        said << answers.seen[k];
    out.expected.insert(QStringLiteral("raster_kml_messages"), said);
}

}  // namespace

namespace {

void walk(journeys::journey& j, modal_answers& answers, planning_files& out, const QString& start,
          const std::function<QString()>& kml_target)
{
    journeys::start_directory here(start);
    auto run = shell::start_qelmo(start);
    ASSERT_TRUE(run);
    const registry_keys keys = fill_registry(run->context->radioenv);
    ASSERT_EQ(keys.sites.size(), 2);
    map_steps(j, *run, answers, out);
    if (::testing::Test::HasFatalFailure())
        return;
    station_export_steps(j, *run, answers, out);
    if (::testing::Test::HasFatalFailure())
        return;
    planning_steps(j, *run, answers, keys, out, kml_target);
}

}  // namespace

namespace {

QByteArray run_checker(const QString& program, const QStringList& args, const char* what)
{
    QByteArray output;
    const int code = qaltin::testing::run_program(program, args, &output, 120000);
    EXPECT_EQ(code, 0) << what << ":\n" << output.toStdString();
    return output;
}

// The features ogrinfo reads from a KML file, after xmllint has checked it against the KML
// schema and recoded it to UTF-8 (GDAL takes no ISO-8859-2 declaration).
QByteArray ogr_listing(const QString& kml, const QString& scratch)
{
    const QString xsd = QStringLiteral(QALTIN_FIXTURES_DIR "/../../refdata/kml/kml22_subset.xsd");
    run_checker(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, kml}, "xmllint --schema");
    const QByteArray utf8 = run_checker(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"), kml}, "xmllint --encode");
    const QString copy = QDir(scratch).filePath(QFileInfo(kml).completeBaseName() + QStringLiteral(".utf8.kml"));
    EXPECT_TRUE(qaltin::testing::write_file(copy, utf8));
    return run_checker(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), copy}, "ogrinfo");
}

// The numbers of a geometry line of ogrinfo ("  POINT (18.9147 47.5038)").
QList<double> numbers_in(const QByteArray& line)
{
    QByteArray inside = line.mid(line.indexOf('('));
    inside.replace('(', ' ').replace(')', ' ').replace(',', ' ');
    QList<double> out;
    for (const QByteArray& part : inside.simplified().split(' ')) {
        bool ok = false;
        const double v = part.toDouble(&ok);
        if (ok)
            out << v;
    }
    return out;
}

// The station's place as the viewer gets it, from the independent projection tool: EOV
// (EPSG:23700) to WGS84.
std::pair<double, double> cs2cs_lon_lat(qint64 eovx, qint64 eovy, const QString& scratch)
{
    const QString input = QDir(scratch).filePath(QStringLiteral("eov.txt"));
    EXPECT_TRUE(qaltin::testing::write_file(input, QByteArray::number(eovy) + ' ' + QByteArray::number(eovx) + " 150\n"));
    const QByteArray out = run_checker(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.9f"), QStringLiteral("EPSG:23700"),
                                                                  QStringLiteral("EPSG:4326"), input}, "cs2cs");
    const QList<QByteArray> v = out.simplified().split(' ');
    return v.size() >= 2 ? std::pair{v[1].toDouble(), v[0].toDouble()} : std::pair{0.0, 0.0};
}

// A KML of the network's stations: a point for each station with its name and place to the
// last digit written, and (from the map) the line of their link.
void check_station_kml(const QString& kml, bool with_link, const QString& scratch)
{
    const QByteArray listing = ogr_listing(kml, scratch);
    const QList<QByteArray> lines = listing.split('\n');
    QList<std::pair<QString, QList<double>>> features;  // name, geometry numbers
    QString name;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("OGRFeature("))
            name.clear();
        else if (line.startsWith("Name (String) = "))
            name = QString::fromUtf8(line.mid(16));
        else if (line.startsWith("POINT") || line.startsWith("LINESTRING"))
            features.append({name, numbers_in(line)});
    }
    ASSERT_EQ(features.size(), with_link ? 3 : 2) << listing.toStdString();
    QList<double> link;
    for (const station_in& st : stations) {
        SCOPED_TRACE(st.name.toStdString());
        const QStringList written = maps::kml_lon_lat(double(st.eovx), double(st.eovy), 150).split(u',');
        const double lon = written[0].toDouble(), lat = written[1].toDouble();
        const auto [lon_ref, lat_ref] = cs2cs_lon_lat(st.eovx, st.eovy, scratch);
        EXPECT_NEAR(lon, lon_ref, 1e-5);
        EXPECT_NEAR(lat, lat_ref, 1e-5);
        bool found = false;
        for (const auto& [n, g] : features) {
            if (n != st.name)
                continue;
            found = true;
            ASSERT_EQ(g.size(), 2);
            EXPECT_NEAR(g[0], lon, 5e-9);  // the eight decimals written
            EXPECT_NEAR(g[1], lat, 5e-9);
        }
        EXPECT_TRUE(found) << listing.toStdString();
        link << lon << lat << 0;
    }
    bool line_found = false;
    for (const auto& [n, g] : features) {
        if (!n.startsWith(QStringLiteral("PP-")))
            continue;
        line_found = true;
        EXPECT_EQ(n, QStringLiteral("PP-") + stations[0].name + u'-' + stations[1].name);
        ASSERT_EQ(g.size(), link.size());
        for (qsizetype k = 0; k < g.size(); ++k)
            EXPECT_NEAR(g[k], link[k], 5e-9) << k;
    }
    EXPECT_EQ(line_found, with_link) << listing.toStdString();
}

// The spreadsheets, as LibreOffice reads them: the stations the map showed, and the station
// data export's sheet of frequencies and its sheet of the distinct stations.
void check_station_sheets(const planning_files& out, const QString& scratch)
{
    const QString why = qaltin::testing::xls_check::missing_libreoffice();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const auto views = qaltin::testing::xls_check::open_with_libreoffice({out.station_xls, out.export_xls, out.export_telep_xls}, scratch, false);
    ASSERT_EQ(views.size(), 3);
    for (const auto& v : views)
        ASSERT_EQ(v.csv.size(), 3) << v.error.toStdString();
    const auto cell = [&](int sheet, int row, const char* column) {
        const QList<QStringList>& csv = views[sheet].csv;
        const qsizetype c = csv[0].indexOf(QLatin1String(column));
        return c >= 0 && c < csv[row].size() ? csv[row][c] : QStringLiteral("<no %1>").arg(QLatin1String(column));
    };
    struct column {
        const char* map, *exported;  // its name in the map's sheet and in the export's
        std::function<QString(const station_in&)> value;
        bool in_station_sheet;
    };
    const QList<column> columns{
        {"allomasnev", "allomasnev", [](const station_in& st) { return st.name; }, true},
        {"allomaskod", "allkod", [](const station_in& st) { return QString::fromLatin1(st.code); }, true},
        {"eovx", "eovx", [](const station_in& st) { return QString::number(st.eovx); }, true},
        {"eovy", "eovy", [](const station_in& st) { return QString::number(st.eovy); }, true},
        {"afr", "freq_tx", [](const station_in& st) { return QString::number(st.tx, 'f', 4); }, false},
        {"vfr", "freq_rx", [](const station_in& st) { return QString::number(st.rx, 'f', 4); }, false},
        {"hant", "hant", [](const station_in&) { return QStringLiteral("30.5"); }, false},
        {"partnerkod", "parkod", [](const station_in&) { return QStringLiteral("000017"); }, true},
        {"halozatkod", "halkod", [](const station_in&) { return QStringLiteral("000101"); }, true},
        {"okiratszam", "okiratszam", [](const station_in&) { return QStringLiteral("OK-7"); }, true},
        {"txsavszkhz", "savszel", [](const station_in&) { return QStringLiteral("12.5"); }, false},
        {"cim", "cim", [](const station_in&) { return QStringLiteral("Kisbér, ,"); }, true},
        {"polar", "polar", [](const station_in&) { return QStringLiteral("V"); }, false},
        {"eirp", "eirp", [](const station_in&) { return QStringLiteral("16"); }, false},
    };
    for (int k = 0; k < 2; ++k) {
        const station_in& st = stations[k];
        SCOPED_TRACE(st.name.toStdString());
        for (const column& c : columns) {
            EXPECT_EQ(cell(0, k + 1, c.map), c.value(st)) << c.map;
            EXPECT_EQ(cell(1, k + 1, c.exported), c.value(st)) << c.exported;
            if (c.in_station_sheet) {
                EXPECT_EQ(cell(2, k + 1, c.exported), c.value(st)) << "station sheet " << c.exported;
            }
        }
        EXPECT_EQ(cell(0, k + 1, "partnernev"), QStringLiteral("Hegyvidék Rádió Kft."));
        // The place in degrees, as the KML has it.
        const QStringList lon_lat = maps::kml_lon_lat(double(st.eovx), double(st.eovy), 150).split(u',');
        EXPECT_DOUBLE_EQ(cell(1, k + 1, "koor_hossz").toDouble(), lon_lat[0].toDouble());
        EXPECT_DOUBLE_EQ(cell(1, k + 1, "koor_szel").toDouble(), lon_lat[1].toDouble());
    }
    // The first station's link: the hop to the second, 16 km north-east.
    EXPECT_EQ(cell(1, 1, "vp_allkod"), QStringLiteral("0002"));
    EXPECT_EQ(cell(1, 1, "vp_allnev"), stations[1].name);
    EXPECT_EQ(cell(1, 1, "oktav"), QStringLiteral("16000"));
}

// The calculations, rasters and summary through python3-dbf, and the raster KML's strips
// against what the rasters give.
void check_planning_files(const planning_files& out, const QString& scratch)
{
    const QString json = QDir(scratch).filePath(QStringLiteral("expected.json"));
    ASSERT_TRUE(qaltin::testing::write_file(json, QJsonDocument(out.expected).toJson()));
    const QString python = QStringLiteral("/usr/bin/python3");
    ASSERT_EQ(qaltin::testing::run_program(python, {QStringLiteral("-c"), QStringLiteral("import dbf")}), 0) << "python3-dbf is missing";
    const QByteArray said = run_checker(python, {QStringLiteral("-c"), QString::fromUtf8(journeys::maps_and_planning::planning_checks), json, scratch},
                                        "the planning files");
    ASSERT_TRUE(out.expected.value(QStringLiteral("raster_kml_written")).toBool());
    const QByteArray kml = qaltin::testing::read_file(out.raster_kml);
    const QByteArray listing = ogr_listing(out.raster_kml, scratch);
    int strips = 0;
    for (int band = 1; band <= 2; ++band) {
        const QByteArray line = "strips " + QByteArray::number(band) + ' ';
        const qsizetype at = said.indexOf(line);
        ASSERT_GE(at, 0) << said.toStdString();
        const int expected = said.mid(at + line.size(), said.indexOf('\n', at) - at - line.size()).toInt();
        EXPECT_GT(expected, 10) << band;
        EXPECT_EQ(int(kml.count(QByteArray("<styleUrl>#rsz_a_eclr" + QByteArray::number(band) + "</styleUrl>"))), expected) << band;
        strips += expected;
    }
    // Each strip is a placemark the viewer reads, and so are the stations' and the scale's.
    EXPECT_EQ(int(listing.count("OGRFeature(")), int(kml.count("<Placemark>")));
    EXPECT_GT(int(kml.count("<Placemark>")), strips);
    for (const station_in& st : stations)
        EXPECT_TRUE(listing.contains(st.name.toUtf8())) << st.name.toStdString();
}

// A strip of the upper band taken out of the raster KML by hand.
void drop_a_strip(const QString& path)
{
    QByteArray kml = qaltin::testing::read_file(path);
    const qsizetype style = kml.lastIndexOf("<styleUrl>#rsz_a_eclr1</styleUrl>");
    ASSERT_GE(style, 0);
    const qsizetype from = kml.lastIndexOf("<Placemark>", style), to = kml.indexOf("</Placemark>", style);
    ASSERT_TRUE(from >= 0 && to > from);
    kml.remove(from, to + qsizetype(strlen("</Placemark>")) - from);
    ASSERT_TRUE(qaltin::testing::write_file(path, kml));
}

}  // namespace

TEST(maps_and_planning, journey_read_by_libreoffice)
{
    journeys::register_all_forms();
    qaltin::testing::temp_dir root;
    modal_answers answers;
    journeys::journey j;
    planning_files out;
    walk(j, answers, out, root.file(QStringLiteral("planner")), [] { return QDir::current().filePath(QStringLiteral("lefedettseg.kml")); });
    ASSERT_FALSE(HasFatalFailure());
    const QJsonArray said = out.expected.value(QStringLiteral("raster_kml_messages")).toArray();
    ASSERT_EQ(said.size(), 2) << QJsonDocument(said).toJson().toStdString();
    for (const auto& text : said)
        EXPECT_EQ(text.toString(), QStringLiteral("Már létező raszter file-t találtam!\nÚjra számítsam a jelenlegi beállításokkal?"));
    j.wrote(QStringLiteral("raster_kml"), {out.raster_kml}, drop_a_strip);

    const QString scratch = root.file(QStringLiteral("checks"));
    ASSERT_TRUE(QDir().mkpath(scratch));
    check_station_kml(out.station_kml, true, scratch);
    check_station_kml(out.export_kml, false, scratch);
    check_planning_files(out, scratch);
    // LibreOffice comes last and only when nothing failed before: it runs one conversion at a
    // time for every test process of the machine, and a run that failed already (as every
    // run with a changed file must) learns nothing more from it.
    if (HasFailure())
        return;
    check_station_sheets(out, scratch);

}

TEST(maps_and_planning, notices_a_removed_or_changed_file_libreoffice)
{
    const QStringList passed = journeys::tamper_runs(QStringLiteral("maps_and_planning.journey_read_by_libreoffice"),
                                                     {QStringLiteral("station_kml"), QStringLiteral("station_xls"), QStringLiteral("export_kml"),
                                                      QStringLiteral("export_xls"), QStringLiteral("calculations"),
                                                      QStringLiteral("rasters"), QStringLiteral("summary"), QStringLiteral("raster_kml")});
    EXPECT_TRUE(passed.isEmpty()) << passed.join(u'\n').toStdString();
}

// The raster KML, the journey's last write, cannot be made: its directory is a disk that is
// full, or a file system that is read-only. The user is told which write failed, of which
// file and why, the old KML there is kept whole, and every file of the steps before is byte
// for byte as it was.
TEST(maps_and_planning, a_raster_kml_that_cannot_be_written_leaves_every_earlier_file)
{
    const struct {
        const char* name;
        bool read_only;
        QString message;
        QString cause;
    } cases[] = {{"a full disk", false, QStringLiteral("Nem tudtam a teljes adatsort kiírni a kml file-ba!"),
                  QStringLiteral("A lemez megtelt, az adat nem írható ki.")},
                 {"a read-only file system", true, QStringLiteral("Sikertelen volt a kml file létrehozása!"),
                  QStringLiteral("A lemez csak olvasható, nem írható.")}};
    journeys::register_all_forms();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qaltin::testing::temp_dir root;
        const QString target_dir = root.file(QStringLiteral("kml"));
        qaltin::testing::small_disk disk(target_dir, "64k");
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        const QString target = QDir(target_dir).filePath(QStringLiteral("lefedettseg.kml"));
        const QByteArray old_kml = "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document/></kml>\n";
        ASSERT_TRUE(qaltin::testing::write_file(target, old_kml));
        if (c.read_only) {
            ASSERT_EQ(::mount("tmpfs", QFile::encodeName(target_dir).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
                << std::strerror(errno);
        } else {
            // What is left of the disk holds no raster KML.
            QFile filler(QDir(target_dir).filePath(QStringLiteral("mas.bin")));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
            }
            filler.close();
        }

        modal_answers answers;
        journeys::journey j;
        planning_files out;
        std::map<QString, QByteArray> before;
        walk(j, answers, out, root.file(QStringLiteral("planner")), [&] {
            for (const QString& f : j.files())
                before[f] = qaltin::testing::read_file(f);
            return target;
        });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(out.expected.value(QStringLiteral("raster_kml_written")).toBool());
        const QJsonArray said = out.expected.value(QStringLiteral("raster_kml_messages")).toArray();
        ASSERT_FALSE(said.isEmpty());
        // The program's text, the file, then the system's cause in Hungarian.
        const QStringList lines = said.last().toString().split(QRegularExpression(QStringLiteral("\r?\n")));
        ASSERT_GE(lines.size(), 3) << said.last().toString().toStdString();
        EXPECT_EQ(lines[0], c.message);
        EXPECT_EQ(lines[1], QDir::toNativeSeparators(target));
        EXPECT_TRUE(lines.last().startsWith(c.cause)) << said.last().toString().toStdString();
        EXPECT_EQ(qaltin::testing::read_file(target), old_kml) << "the old KML is kept";
        QStringList left = QDir(target_dir).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("mas.bin"));
        EXPECT_EQ(left, QStringList{QStringLiteral("lefedettseg.kml")}) << "no half-written file is left";
        ASSERT_EQ(before.size(), size_t(j.files().size()));
        ASSERT_GT(before.size(), 10u);
        for (const auto& [file, bytes] : before)
            EXPECT_EQ(qaltin::testing::read_file(file), bytes) << file.toStdString();
    }
}
