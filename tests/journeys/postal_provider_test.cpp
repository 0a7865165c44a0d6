// A postal provider's way through the program, as a new user goes it: the program started on
// an empty start directory says yes to the wizard; from the wizard the provider is entered and
// made the default, then its customer service, served area, a permanent service point, a
// parcel locker, a mobile post route with its stop and weekly windows, and a closure notice;
// the zones and a product with a weight band, a km price, a zone price and an extra service.
// The postal XML export writes the network file and the price file; the import reads each
// back, the user takes the view of what was read and exports it again (equal to the first),
// the settings window is saved while the view is shown, and a second import and a new run of
// the program leave the user's postal database byte for byte as it was. Every file is read at
// the end by xmllint against the shipped schemas and the database by sqlite3, with every
// digit typed.
// The failure runs: the export's last file meeting a full disk, and the import meeting a
// working copy that another program holds locked; each says what failed and leaves every
// earlier file as it was.

#include "journey_support.h"

#include "common/small_disk.h"
#include "common/test_support.h"
#include "postal/forms/qav_form_support.h"

#include "postal/base/forms/qav_picklist_window.h"
#include "postal/base/forms/qav_wizard_forms.h"
#include "postal/exchange/qav_xml_import.h"
#include "postal/prices/forms/qav_termek_tszolg_dialog.h"

#include "shell/app_context.h"
#include "shell/forms/main_window.h"
#include "shell/forms/startup.h"
#include "shell/main_notice.h"

#include "platform/message.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qaltin;
using qaltin::testing::child;
using qaltin::testing::pick_postcode;
using qaltin::testing::read_file;
using qaltin::testing::run_program;
using qaltin::testing::type_into;
using qaltin::testing::when_modal_named;

namespace {

const QString schema_dir = QStringLiteral(QALTIN_FIXTURES_DIR "/../../refdata/quva_qav_xml/");

// Every message box the user sees, answered as the user would: its text kept; a question
// answered by the first rule whose text it holds, and one that no rule knows fails the
// journey (answered "Nem").
class answers {
public:
    answers()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer_the_shown_box(); });
        poll_.start(10);
    }
    answers(const answers&) = delete;
    answers& operator=(const answers&) = delete;

    void answer(const QString& text, int button) { rules_.prepend({text, button}); }
    void clear() { seen_.clear(); }
    // The texts of the boxes since the last clear(), one after the other.
    QString texts() const { return seen_.join(u'\n'); }

private:
    void answer_the_shown_box()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        seen_ << box->text();
        // A long text wraps: the box fits the screen with its buttons.
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->text().left(60).toStdString();
        const auto button = [box](const QString& caption) -> QAbstractButton* {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == caption)
                    return b;
            return nullptr;
        };
        if (QAbstractButton* ok = button(QStringLiteral("OK"))) {
            ok->click();
            return;
        }
        int answer = 0;
        for (const auto& [text, button_id] : rules_)
            if (box->text().contains(text)) {
                answer = button_id;
                break;
            }
        if (answer == 0)
            ADD_FAILURE() << "an unexpected question: " << box->text().toStdString();
        if (QAbstractButton* b = button(answer == ui::id_yes ? QStringLiteral("Igen") : QStringLiteral("Nem")))
            b->click();
    }

    QTimer poll_;
    QStringList seen_;
    QList<QPair<QString, int>> rules_;
};

// The shown window of that name, wherever it is (a form in the main window's area, a dialog).
QWidget* opened(const QString& name)
{
    QApplication::processEvents();
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// A window the journey meant to close that stayed (its save refused) is closed, so that
// nothing waits on it, and fails the journey.
void close_if_still_open(const QPointer<QWidget>& w)
{
    QApplication::processEvents();
    if (!w || !w->isVisible())
        return;
    ADD_FAILURE() << w->objectName().toStdString() << " stayed open";
    if (auto* d = qobject_cast<QDialog*>(w))
        d->done(QDialog::Rejected);
    else
        w->hide();
}

// Does `press` and acts on the window `name` it opens, modal (while it is shown) or not (once
// the press is over); a test failure when none opened. `act` closes the window.
void in_window(const std::function<void()>& press, const QString& name, const std::function<void(QWidget*)>& act)
{
    auto seen = std::make_shared<bool>(false);
    auto waiting = std::make_shared<bool>(true);
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name, act, seen, waiting] {
        QWidget* m = QApplication::activeModalWidget();
        if (*waiting && !(m && m->objectName() == name))
            return;
        poll->stop();
        poll->deleteLater();
        if (*waiting) {
            *seen = true;
            const QPointer<QWidget> shown(m);
            act(m);
            close_if_still_open(shown);
        }
    });
    poll->start(10);
    press();
    *waiting = false;
    if (*seen)
        return;
    QWidget* w = opened(name);
    ASSERT_NE(w, nullptr) << name.toStdString() << " never opened";
    const QPointer<QWidget> shown(w);
    act(w);
    close_if_still_open(shown);
}

void in_window(QAbstractButton* button, const QString& name, const std::function<void(QWidget*)>& act)
{
    ASSERT_NE(button, nullptr);
    in_window([button] { button->click(); }, name, act);
}

void tick_days(QWidget* dialog, std::initializer_list<int> days)
{
    for (int day : days)
        child<QCheckBox>(dialog, QStringLiteral("cb_nap%1").arg(day).toLatin1().constData())->setChecked(true);
}

// The hours dialog of a window: the days ticked, from `start` to `stop` o'clock (the
// dialog's own 8 to 17 when both are 0).
void hours(QWidget* window, const char* dialog, std::initializer_list<int> days, int start = 0, int stop = 0)
{
    in_window(child<QPushButton>(window, "pb_ujidoszak"), QLatin1String(dialog), [&](QWidget* d) {
        tick_days(d, days);
        if (stop > 0) {
            child<QSpinBox>(d, "tb_stop_oo")->setValue(stop);
            child<QSpinBox>(d, "tb_start_oo")->setValue(start);
        }
        child<QPushButton>(d, "pb_ok")->click();
    });
}

// A file's text without the header line that carries the moment of its writing (a comment
// in the network file, a processing instruction in the price file).
QByteArray without_moment(const QByteArray& xml)
{
    QList<QByteArray> lines = xml.split('\n');
    const qsizetype before = lines.size();
    lines.removeIf([](const QByteArray& l) { return l.startsWith("<?Qax-Qav ") || l.startsWith("<!-- Qax-Qav "); });
    EXPECT_EQ(lines.size(), before - 1) << "one header line with the moment";
    return lines.join('\n');
}

// xmllint's answer on the file: valid against the schema.
void expect_schema_valid(const QString& file, const char* schema)
{
    QByteArray out;
    EXPECT_EQ(run_program(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema_dir + QLatin1String(schema), file},
                          &out),
              0)
        << file.toStdString() << "\n"
        << out.toStdString();
}

// Each path's text in the file as xmllint reads it equals its value.
void expect_values(const QString& file, const QList<QPair<const char*, const char*>>& values)
{
    QStringList paths;
    QStringList expected;
    for (const auto& [path, value] : values) {
        paths << QStringLiteral("string(%1)").arg(QLatin1String(path));
        expected << QString::fromUtf8(value);
    }
    QByteArray out;
    ASSERT_EQ(run_program(QStringLiteral("xmllint"),
                          {QStringLiteral("--xpath"), QStringLiteral("concat(%1)").arg(paths.join(QStringLiteral(",'|',"))), file}, &out),
              0)
        << out.toStdString();
    const QStringList got = QString::fromUtf8(out).trimmed().split(u'|');
    ASSERT_EQ(got.size(), expected.size()) << out.toStdString();
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << file.toStdString() << " " << values[i].first;
}

// The values typed into the windows, as the network file holds them.
const QList<QPair<const char*, const char*>> network_values = {
    {"/halozati/szolgaltato/id", "4711"},
    {"/halozati/szolgaltato/nev", "Aranyhal Posta Kft."},
    {"//ugyfelszolgalat/cim", "Fő utca 1."},
    {"//ugyfelszolgalat/telefon", "+36 1 234 5678"},
    {"//ugyfelszolgalat/email", "ugyfel@aranyhal.example"},
    {"//ugyfelszolgalat/nyitva/szerda/veg", "17:00"},
    {"//szolgaltatas_teruletek//irsz", "1011"},
    {"//allando_hely/neve", "Szeged 1 posta"},
    {"//allando_hely/irszam", "6720"},
    {"//allando_hely/cim", "Kárász utca 2."},
    {"//allando_hely/telefon", "+36 62 123 456"},
    {"//allando_hely//WGS84/N", "46.25301020"},
    {"//allando_hely//WGS84/E", "20.14142530"},
    {"//allando_hely/felvetel", "true"},
    {"//allando_hely/kezbesites", "true"},
    {"count(//allando_hely/nyitva/*)", "5"},
    {"//allando_hely/nyitva/pentek/veg", "17:00"},
    {"//mobilposta/mobiljarat_azon", "MP-12"},
    {"//mobiljaratadat/tartozkodasi_cim", "Petőfi Sándor sugárút 10."},
    {"//mobiljaratadat/telepules_ido/kedd/kezd", "08:00"},
    {"//mobiljaratadat/telepules_ido/kedd/veg", "12:00"},
    {"//mobiljaratadat/tartozkodasi_ido/kedd/kezd", "09:00"},
    {"//mobiljaratadat/tartozkodasi_ido/kedd/veg", "10:00"},
    {"//csomag_automata/cim", "Tisza Lajos körút 5."},
    {"//csomag_automata//EOV/x", "101234.5678"},
    {"//csomag_automata//EOV/y", "734567.1250"},
    {"count(//csomag_automata/nyitva/*)", "7"},
    {"//csomag_automata/akadalymentesitett", "true"},
    {"//tajekoztatas/helyettesitett_elemek/posta_azon", "1"},
    {"//egyeb_helyettesito/ideiglenes_cim", "Dugonics tér 13."},
    {"//egyeb_helyettesito/ideiglenes_nyitva/hetfo/kezd", "08:00"},
    {"//egyeb_helyettesito/ideiglenes_nyitva/hetfo/veg", "12:00"},
    {"//tajekoztatas/akadaly_oka", "Felújítás"},
    {"//tajekoztatas/szunet_kezd", "2027-02-01T07:30:00"},
    {"//tajekoztatas/szunet_vege", "2027-02-14T23:59:00"},
    {"//tajekoztatas/kiterjedes", "Levélfelvétel"},
    {"//tajekoztatas/tajekoztat", "Hirdetmény"},
};

const QList<QPair<const char*, const char*>> price_values = {
    {"/arinformacio/szolgaltato/id", "4711"},
    {"//termek/termeknev", "Ajánlott levél"},
    {"//termek/becsult_atfutasiido", "2"},
    {"//szolg_ar/suly_gramm_tol", "0"},
    {"//szolg_ar/suly_gramm_ig", "2000"},
    {"//arzona/zona", "Magyarország"},
    {"//arzona/ar", "2345.67890"},
    {"//arzona/ertekhez_tartozo_afakulcs", "27.00000"},
    {"//km_arak/km_ar/km_ig", "150"},
    {"//km_arak/km_ar/km_ar", "12.34567"},
    {"//km_arak/km_ar/km_ar_tipus", "ár/km"},
    {"//tobbletszolg_utanvet/utanvet_ig", "20000"},
    {"//tobbletszolg/tobbletszolg_leiras", "Utánvét díja"},
    {"//tobbletszolg/tobbletszolg_alapdij", "1500.12500"},
    {"//zonak/zona/zonanev", "Magyarország"},
};

// A run of the program on its start directory, driven through its windows.
class provider_program {
public:
    explicit provider_program(const QString& start_dir) : here_(start_dir), start_dir_(start_dir)
    {
        journeys::register_all_forms();
        said.answer(QStringLiteral("Ennek megfelelően jelölte ki a kategóriákat?"), ui::id_yes);
        said.answer(QStringLiteral("Kíván további adatokat rögzíteni?"), ui::id_no);
        said.answer(QStringLiteral("Létrehozzam most ezt a bejegyzést az adatbázisban?"), ui::id_yes);
        said.answer(QStringLiteral("Meg kívánja tekinteni a beolvasott adatokat?"), ui::id_yes);
        start();
    }

    answers said;

    QString users_database() const { return start_dir_ + QStringLiteral("/dbc_qav/quva_qav.db"); }
    QString setup_file() const { return start_dir_ + QStringLiteral("/tables.db"); }
    QString working_copy() const { return start_dir_ + QStringLiteral("/tmp/qavxmlimp/quva_qav.db"); }
    postal::qav_wizard_window* wizard() const { return run_->window->findChild<postal::qav_wizard_window*>(); }

    // The notice a run leaves on the main window goes with the run.
    ~provider_program()
    {
        run_.reset();
        shell::main_notice::instance().show(QString(), QString());
    }
    provider_program(const provider_program&) = delete;
    provider_program& operator=(const provider_program&) = delete;

    // The program ends and starts again on the same directory.
    void restart()
    {
        run_.reset();
        shell::main_notice::instance().show(QString(), QString());
        start();
    }

    // The provider, its network and its prices, entered from the wizard.
    void enter_everything()
    {
        postal::qav_wizard_window* wiz = wizard();
        ASSERT_NE(wiz, nullptr) << "the wizard opens on the first start";
        ASSERT_TRUE(wiz->group(QStringLiteral("cont_ceg"))->isVisible());
        in_window(child<QPushButton>(wiz, "pb_cegadatok"), QStringLiteral("qav_ceg_list"), [](QWidget* list) {
            in_window(child<QPushButton>(list, "pb_new"), QStringLiteral("f_ceg_edit"), [](QWidget* m) {
                type_into(child<QLineEdit>(m, "tb_cegnev"), QStringLiteral("Aranyhal Posta Kft."));
                type_into(child<QLineEdit>(m, "tb_quva_cegid"), QStringLiteral("4711"));
                child<QCheckBox>(m, "cb_jel_epsz")->setChecked(true);
                child<QPushButton>(m, "pb_ok")->click();
            });
            child<QPushButton>(list, "pb_esc")->click();
        });
        in_window(child<QPushButton>(wiz, "pb_cegkijeloles"), QStringLiteral("qav_defszolgceg_kijelol"), [](QWidget* pick) {
            child<QComboBox>(pick, "co_ceg")->setCurrentIndex(0);
            child<QPushButton>(pick, "pb_kijeloles")->click();
        });
        wiz->activateWindow();
        QApplication::processEvents();
        QGroupBox* universal = wiz->group(QStringLiteral("cont_hal_epsz"));
        ASSERT_TRUE(universal->isVisible()) << "the provider of universal service has its group";
        enter_network(universal);
        enter_prices(wiz->group(QStringLiteral("cont_ar")));
        wiz->activateWindow();
        QApplication::processEvents();
        qaltin::testing::picture(wiz, QStringLiteral("postal_provider_wizard"));
        // The wizard counts what was entered.
        for (const char* key : {"ugyfelszolgalat_1", "allandopszh_1", "szolgtipter_1", "mobilposta_1", "csomagautomata_1", "tajekoztatas_1",
                                "zonadef", "termek"})
            EXPECT_EQ(wiz->counter(QLatin1String(key))->text(), QStringLiteral("1")) << key;
        EXPECT_EQ(wiz->counter(QStringLiteral("tampont_1"))->text(), QStringLiteral("0"));
    }

    // A bar of a menu pad, as it stands when the user opens the pad.
    void menu(const char* name, const char* pad_name = "pad_postai_adatok")
    {
        auto* pad = run_->window->findChild<QMenu*>(QLatin1String(pad_name));
        ASSERT_NE(pad, nullptr) << pad_name;
        Q_EMIT pad->aboutToShow();
        auto* action = run_->window->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        QApplication::processEvents();
    }

    // "XML-adatok generálása": the network file, the price file, or both (an empty name
    // writes none of its kind). Answers the form's caption, which names its database.
    QString export_files(const QString& network, const QString& price)
    {
        [&] { menu("bar_qav_xml_export"); }();
        QWidget* w = opened(QStringLiteral("f_xmlexport"));
        EXPECT_NE(w, nullptr);
        if (!w)
            return QString();
        const QString caption = w->windowTitle();
        qaltin::testing::picture(w, QStringLiteral("postal_provider_export"));
        if (!network.isEmpty()) {
            type_into(child<QLineEdit>(w, "tb_halfile"), network);
            child<QPushButton>(w, "pb_halexport")->click();
        }
        if (!price.isEmpty()) {
            child<QRadioButton>(w, "opt_arinformacio")->click();
            type_into(child<QLineEdit>(w, "tb_arfile"), price);
            child<QPushButton>(w, "pb_arexport")->click();
        }
        w->close();
        QApplication::processEvents();
        return caption;
    }

    // The rows of the wizard's list of permanent service points: their names.
    QStringList service_points()
    {
        QStringList names;
        postal::qav_wizard_window* wiz = wizard();
        EXPECT_NE(wiz, nullptr);
        if (!wiz)
            return names;
        wiz->activateWindow();
        QApplication::processEvents();
        in_window(child<QPushButton>(wiz->group(QStringLiteral("cont_hal_epsz")), "pb_allandopszh"), QStringLiteral("qav_hal_allandohely_list"),
                  [&](QWidget* w) {
                      auto* list = static_cast<postal::qav_list_window*>(w);
                      for (int r = 0; r < list->model()->rowCount(); ++r)
                          names << list->list().value_at(r, QStringLiteral("hely_neve")).toString();
                      child<QPushButton>(w, "pb_esc")->click();
                  });
        return names;
    }

    // "XML-adatok beolvasása" of the file; answers the lines of the form's message box.
    QString import_file(const QString& file)
    {
        [&] { menu("bar_qav_xml_import"); }();
        QWidget* w = opened(QStringLiteral("f_qav_xml_import"));
        EXPECT_NE(w, nullptr);
        if (!w)
            return QString();
        const QPointer<QWidget> form(w);
        type_into(child<QLineEdit>(w, "tb_xmlfile"), file);
        auto* lines = child<QPlainTextEdit>(w, "edit_infomess");
        QString text;
        QObject::connect(lines, &QPlainTextEdit::textChanged, lines, [&text, lines] { text = lines->toPlainText(); });
        child<QPushButton>(w, "pb_import")->click();
        QApplication::processEvents();
        if (form && form->isVisible())
            qaltin::testing::picture(w, QStringLiteral("postal_provider_import"));
        if (form && form->isVisible())
            form->close();
        QApplication::processEvents();
        return text;
    }

    // "Környezeti változók...", saved with "Ment + Beállít".
    void save_settings()
    {
        in_window([this] { menu("bar_qelmo_ini", "pad_fajl"); }, QStringLiteral("form_radioini"),
                  [](QWidget* f) { child<QPushButton>(f, "pbsave_radioini")->click(); });
    }

private:
    void start()
    {
        // The first start asks about the wizard: yes.
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("w_info_start_qavwizard"))
                    child<QPushButton>(w, "pb_wizard_on")->click();
        });
        run_ = shell::start_qelmo(start_dir_);
        QApplication::processEvents();
    }

    void enter_network(QGroupBox* universal)
    {
        const qint64 szeged = 3;  // 6720 Szeged of the shipped postcodes
        in_window(child<QPushButton>(universal, "pb_ugyfelszolgalat"), QStringLiteral("qav_hal_ugyfelszolgalat_list"), [&](QWidget* list) {
            in_window(child<QPushButton>(list, "pb_new"), QStringLiteral("qav_hal_ugyfelszolgalat_edit"), [&](QWidget* m) {
                pick_postcode(m, szeged);
                type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Fő utca 1."));
                type_into(child<QLineEdit>(m, "tb_telefon"), QStringLiteral("+36 1 234 5678"));
                type_into(child<QLineEdit>(m, "tb_honlap"), QStringLiteral("www.aranyhal.example"));
                type_into(child<QLineEdit>(m, "tb_email"), QStringLiteral("ugyfel@aranyhal.example"));
                hours(m, "w_def_idoszak", {3});
                child<QPushButton>(m, "pb_ment")->click();
            });
            child<QPushButton>(list, "pb_esc")->click();
        });
        in_window(child<QPushButton>(universal, "pb_szolgtipter"), QStringLiteral("qav_hal_telepules_list"), [&](QWidget* list) {
            in_window(child<QPushButton>(list, "pb_new"), QStringLiteral("qav_hal_telepules_edit"), [&](QWidget* m) {
                child<QComboBox>(m, "cb_szolgaltatas")->setCurrentIndex(1);
                child<QRadioButton>(m, "opt_irszam")->click();
                qaltin::testing::when_modal([](QWidget* l) {
                    auto* p = dynamic_cast<postal::qav_picklist_window*>(l);
                    ASSERT_NE(p, nullptr);
                    p->pick().toggle_tick(p->list().rowid_at(0));  // 1011 Budapest
                    child<QPushButton>(l, "pb_ok")->click();
                });
                child<QPushButton>(m, "pb_lista")->click();
                child<QPushButton>(m, "pb_ment")->click();
            });
            child<QPushButton>(list, "pb_esc")->click();
        });
        in_window(child<QPushButton>(universal, "pb_allandopszh"), QStringLiteral("qav_hal_allandohely_list"), [&](QWidget* list) {
            in_window(child<QPushButton>(list, "pb_new"), QStringLiteral("qav_hal_allandohely_edit_v2"), [&](QWidget* m) {
                type_into(child<QLineEdit>(m, "tb_hely_neve"), QStringLiteral("Szeged 1 posta"));
                type_into(child<QLineEdit>(m, "tb_telefon"), QStringLiteral("+36 62 123 456"));
                child<QCheckBox>(m, "cb_felvetel")->click();
                child<QCheckBox>(m, "cb_kezbesites")->click();
                pick_postcode(m, szeged);
                type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Kárász utca 2."));
                child<QRadioButton>(m, "rb_wgs84")->click();
                type_into(child<QLineEdit>(m, "tb_wgs_lati"), QStringLiteral("46.2530102"));
                type_into(child<QLineEdit>(m, "tb_wgs_longi"), QStringLiteral("20.1414253"));
                hours(m, "w_def_idoszak", {1, 2, 3, 4, 5});
                auto* services = child<QTableView>(m, "grd_szolg");
                QTest::mouseClick(services->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  services->visualRect(services->model()->index(0, 0)).center());
                child<QPushButton>(m, "pb_ment")->click();
            });
            child<QPushButton>(list, "pb_esc")->click();
        });
        in_window(child<QPushButton>(universal, "pb_csomagautomata"), QStringLiteral("qav_hal_csomagautomata_list"), [&](QWidget* list) {
            in_window(child<QPushButton>(list, "pb_new"), QStringLiteral("qav_hal_csomagautomata_edit"), [&](QWidget* m) {
                pick_postcode(m, szeged);
                type_into(child<QLineEdit>(m, "tb_uhsz"), QStringLiteral("Tisza Lajos körút 5."));
                child<QCheckBox>(m, "chk_akadmentes")->click();
                child<QRadioButton>(m, "rb_eov")->click();
                type_into(child<QLineEdit>(m, "tb_eov_x"), QStringLiteral("101234.5678"));
                type_into(child<QLineEdit>(m, "tb_eov_y"), QStringLiteral("734567.125"));
                hours(m, "w_def_idoszak", {1, 2, 3, 4, 5, 6, 7});
                child<QPushButton>(m, "pb_ment")->click();
            });
            child<QPushButton>(list, "pb_esc")->click();
        });
        // The route starts from the service point; its stop has a settlement window and a stay.
        in_window(child<QPushButton>(universal, "pb_mobilposta"), QStringLiteral("qav_hal_mobilposta_list"), [&](QWidget* list) {
            in_window(child<QPushButton>(list, "pb_new"), QStringLiteral("qav_hal_mobilposta_edit"), [&](QWidget* m) {
                when_modal_named(QStringLiteral("qav_hal_allandohely_list"),
                                 [](QWidget* l) { child<QPushButton>(l, "pb_select_recordid")->click(); });
                QTest::mouseClick(child<QLabel>(m, "lb_hely_neve"), Qt::LeftButton);
                EXPECT_EQ(child<QLineEdit>(m, "tb_hely_neve")->text(), QStringLiteral("Szeged 1 posta"));
                type_into(child<QLineEdit>(m, "tb_jaratszam"), QStringLiteral("MP-12"));
                in_window(child<QPushButton>(m, "pb_ujteltar"), QStringLiteral("qav_mobilposta_teltarcimdef"), [&](QWidget* d) {
                    pick_postcode(d, szeged);
                    type_into(child<QLineEdit>(d, "tb_uhsz"), QStringLiteral("Petőfi Sándor sugárút 10."));
                    child<QPushButton>(d, "pb_ok")->click();
                });
                auto* stops = child<QTableView>(m, "grd");
                ASSERT_EQ(stops->model()->rowCount(), 1);
                stops->setCurrentIndex(stops->model()->index(0, 0));
                hours(child<QGroupBox>(m, "cont_telido"), "qav_timedef_mobilposta", {2}, 8, 12);
                hours(child<QGroupBox>(m, "cont_nyitvatartas"), "qav_timedef_mobilposta", {2}, 9, 10);
                child<QPushButton>(m, "pb_ment")->click();
            });
            child<QPushButton>(list, "pb_esc")->click();
        });
        // The service point closed for a fortnight, an other address standing in on Mondays.
        in_window(child<QPushButton>(universal, "pb_tajekoztatas"), QStringLiteral("qav_hal_tajekoztatas_list"), [&](QWidget* list) {
            in_window(child<QPushButton>(list, "pb_new"), QStringLiteral("qav_hal_tajekoztatas_edit"), [&](QWidget* m) {
                const auto pick_type = [](const QString& caption) {
                    when_modal_named(QStringLiteral("qav_hal_tajekoztatas_get_elemtipus"), [caption](QWidget* d) {
                        auto* types = child<QComboBox>(d, "cb_elemtipus");
                        types->setCurrentIndex(types->findText(caption));
                        child<QPushButton>(d, "pb_ok")->click();
                    });
                };
                pick_type(QStringLiteral("Állandó postai szolgáltatóhely"));
                when_modal_named(QStringLiteral("qav_hal_allandohely_list"),
                                 [](QWidget* l) { child<QPushButton>(l, "pb_select_recordid")->click(); });
                child<QPushButton>(m, "pb_add_helysitett")->click();
                pick_type(QStringLiteral("Egyéb helyettesítő"));
                when_modal_named(QStringLiteral("qav_hal_tajekoztatas_get_egyebcim"), [&](QWidget* d) {
                    pick_postcode(d, szeged);
                    type_into(child<QLineEdit>(d, "tb_uhsz"), QStringLiteral("Dugonics tér 13."));
                    child<QPushButton>(d, "pb_ok")->click();
                });
                child<QPushButton>(m, "pb_add_helysito")->click();
                hours(m, "w_def_idoszak", {1}, 8, 12);
                type_into(child<QLineEdit>(m, "tb_akadalyoka"), QStringLiteral("Felújítás"));
                type_into(child<QLineEdit>(m, "tb_kiterjedes"), QStringLiteral("Levélfelvétel"));
                type_into(child<QLineEdit>(m, "tb_tajmod"), QStringLiteral("Hirdetmény"));
                child<QDateEdit>(m, "tb_datum_tol")->setDate(QDate(2027, 2, 1));
                type_into(child<QLineEdit>(m, "tb_ido_tol"), QStringLiteral("07:30"));
                child<QDateEdit>(m, "tb_datum_ig")->setDate(QDate(2027, 2, 14));
                child<QPushButton>(m, "pb_ment")->click();
            });
            child<QPushButton>(list, "pb_esc")->click();
        });
    }

    // The zones (the home zone made at their first opening), and a product with a band of up
    // to 2000 g, its km price up to 150 km, the home zone's price and a cash-on-delivery fee.
    void enter_prices(QGroupBox* prices)
    {
        in_window(child<QPushButton>(prices, "pb_zonadef"), QStringLiteral("qav_ar_zonadef_list"),
                  [](QWidget* zones) { static_cast<QDialog*>(zones)->reject(); });
        in_window(child<QPushButton>(prices, "pb_termek"), QStringLiteral("qav_ar_termek_list"), [](QWidget* products) {
            in_window(child<QPushButton>(products, "pb_new"), QStringLiteral("qav_ar_termek_edit"), [](QWidget* e) {
                type_into(child<QLineEdit>(e, "tb_termeknev"), QStringLiteral("Ajánlott levél"));
                child<QComboBox>(e, "cb_szolgaltatas")->setCurrentIndex(0);
                type_into(child<QLineEdit>(e, "tb_atfutido"), QStringLiteral("2"));
                in_window(child<QPushButton>(e, "pb_suly_add"), QStringLiteral("termek_sav_ujhatarertek"), [](QWidget* d) {
                    type_into(child<QLineEdit>(d, "tb_new"), QStringLiteral("2000"));
                    child<QPushButton>(d, "pb_ok")->click();
                });
                in_window(child<QPushButton>(e, "pb_km_add"), QStringLiteral("termek_sav_ertekszerkeszto"), [](QWidget* d) {
                    type_into(child<QLineEdit>(d, "tb_felso"), QStringLiteral("150"));
                    child<QRadioButton>(d, "rb_kmartipus_2")->click();
                    type_into(child<QLineEdit>(d, "tb_ar"), QStringLiteral("12.34567"));
                    type_into(child<QLineEdit>(d, "tb_afakulcs"), QStringLiteral("27"));
                    child<QPushButton>(d, "pb_ok")->click();
                });
                in_window(child<QPushButton>(e, "pb_zona_add"), QStringLiteral("termek_zona_ertekszerkeszto"), [](QWidget* d) {
                    child<QComboBox>(d, "cmb_zonadefnev")->setCurrentText(QStringLiteral("Magyarország"));
                    type_into(child<QLineEdit>(d, "tb_ar"), QStringLiteral("2345.6789"));
                    type_into(child<QLineEdit>(d, "tb_afakulcs"), QStringLiteral("27"));
                    child<QPushButton>(d, "pb_ok")->click();
                });
                child<QTabWidget>(e, "pgf_termek")->setCurrentIndex(1);
                in_window(child<QPushButton>(e, "pb_tszolg_add"), QStringLiteral("termek_tobbletszolg_ertekszerkeszto"), [](QWidget* d) {
                    auto* editor = static_cast<postal::termek_tobbletszolg_ertekszerkeszto*>(d);
                    auto* kinds = child<QComboBox>(d, "cmb_tsztipnev");
                    kinds->setCurrentIndex(kinds->findText(QStringLiteral("Utánvétel, címzett fizet")));
                    child<QPlainTextEdit>(d, "tb_leiras")->setPlainText(QStringLiteral("Utánvét díja"));
                    type_into(child<QLineEdit>(d, "tb_alapdij"), QStringLiteral("1500.125"));
                    type_into(editor->shown_page()->tb_sav_tol, QStringLiteral("0"));
                    type_into(editor->shown_page()->tb_sav_ig, QStringLiteral("20000"));
                    child<QPushButton>(d, "pb_ok")->click();
                });
                child<QPushButton>(e, "pb_ment")->click();
            });
            static_cast<QDialog*>(products)->reject();
        });
    }

    journeys::start_directory here_;
    QString start_dir_;
    std::unique_ptr<shell::running_program> run_;
};

// The user's database as sqlite3 reads it: whole, with the coordinates and prices typed.
void expect_users_database(const QString& file)
{
    QByteArray out;
    ASSERT_EQ(run_program(QStringLiteral("sqlite3"),
                          {file, QStringLiteral("PRAGMA integrity_check; "
                                                "SELECT printf('%.7f %.7f', wgs_lati, wgs_longi) FROM cim WHERE uhsz = 'Kárász utca 2.'; "
                                                "SELECT printf('%.4f %.4f', eov_x, eov_y) FROM cim WHERE uhsz = 'Tisza Lajos körút 5.'; "
                                                "SELECT printf('%.5f', ar) FROM ar_szolgar_km; SELECT printf('%.5f', ar) FROM ar_szolgar_zona; "
                                                "SELECT printf('%.5f', alapdij) FROM ar_tobbletszolg; "
                                                "SELECT jaratszam FROM hal_mobilposta;")},
                          &out),
              0)
        << out.toStdString();
    EXPECT_EQ(QString::fromUtf8(out).trimmed().split(u'\n'),
              (QStringList{QStringLiteral("ok"), QStringLiteral("46.2530102 20.1414253"), QStringLiteral("101234.5678 734567.1250"),
                           QStringLiteral("12.34567"), QStringLiteral("2345.67890"), QStringLiteral("1500.12500"), QStringLiteral("MP-12")}));
}

// A hand's change the user's database must show: the service point's street number.
void change_the_street(const QString& path)
{
    QByteArray bytes = read_file(path);
    const QByteArray street = QStringLiteral("Kárász utca 2.").toUtf8();
    ASSERT_TRUE(bytes.contains(street));
    bytes.replace(street, QStringLiteral("Kárász utca 3.").toUtf8());
    ASSERT_TRUE(qaltin::testing::write_file(path, bytes));
}

const QStringList journey_steps = {QStringLiteral("entered"), QStringLiteral("exported"), QStringLiteral("network viewed"),
                                   QStringLiteral("prices viewed"), QStringLiteral("run again")};

}  // namespace

TEST(postal_provider, journey)
{
    qaltin::testing::temp_dir root;
    const QString sent = root.path() + QStringLiteral("/kuldes/");
    ASSERT_TRUE(QDir().mkpath(sent));
    const auto file = [&](const char* kind, int n) -> QString { return sent + QStringLiteral("qax_qav_%1_%2.xml").arg(QLatin1String(kind)).arg(n); };
    journeys::journey j;
    provider_program program(root.path() + QStringLiteral("/szolgaltato"));
    const QString users_database = program.users_database();

    program.enter_everything();
    expect_users_database(users_database);
    j.wrote(QStringLiteral("entered"), {users_database}, change_the_street);

    // The export: what it wrote is kept here as it came, to compare every later file with.
    const QString network = file("halozati", 1);
    const QString price = file("arinformacio", 1);
    program.said.clear();
    program.export_files(network, price);
    EXPECT_TRUE(program.said.texts().contains(QStringLiteral("Az adatok kiírása megtörtént az XML-állományba.\n") + network))
        << program.said.texts().toStdString();
    EXPECT_TRUE(program.said.texts().contains(QStringLiteral("Az adatok kiírása megtörtént az XML-állományba.\n") + price));
    const QByteArray network_written = read_file(network);
    const QByteArray price_written = read_file(price);
    const QByteArray users_bytes = read_file(users_database);
    j.wrote(QStringLiteral("exported"), {network, price});

    // Each file read back and viewed: the view's export is the first export again.
    const QString imported = program.import_file(network);
    EXPECT_TRUE(imported.contains(QStringLiteral("Feldolgozás alatt: halozati.halozati_egyetemes.mobilpostak"))) << imported.toStdString();
    EXPECT_EQ(shell::main_notice::instance().text, postal::qav_xml_import_notice_text) << "the main window says what it shows";
    EXPECT_EQ(program.service_points(), QStringList{QStringLiteral("Szeged 1 posta")}) << "the wizard's list shows what was read";
    const QString network_seen = file("halozati", 2);
    EXPECT_TRUE(program.export_files(network_seen, QString()).contains(QStringLiteral("qavxmlimp"))) << "the view's database";
    j.wrote(QStringLiteral("network viewed"), {network_seen});
    // The settings saved while the view is shown keep the user's own postal directory.
    program.save_settings();
    QByteArray stored;
    ASSERT_EQ(run_program(QStringLiteral("sqlite3"), {program.setup_file(), QStringLiteral("SELECT qavdirdata FROM radioini WHERE defaultenv")}, &stored), 0);
    EXPECT_EQ(stored.trimmed(), QByteArray(".\\dbc_qav\\"));
    program.import_file(price);
    const QString price_seen = file("arinformacio", 2);
    program.export_files(QString(), price_seen);
    j.wrote(QStringLiteral("prices viewed"), {price_seen});
    EXPECT_EQ(read_file(users_database), users_bytes) << "two imports and a saved setup leave the user's database as it was";

    // The next run of the program shows the user's own data again; the first export's file
    // is not written over without the user's yes.
    program.restart();
    const QByteArray first_network = read_file(network);
    program.said.answer(QStringLiteral("A megadott helyen létezik már ilyen nevű xml fájl. Felül kívánja írni?"), ui::id_no);
    program.said.clear();
    program.export_files(network, QString());
    EXPECT_TRUE(program.said.texts().contains(QStringLiteral("Felül kívánja írni?"))) << program.said.texts().toStdString();
    EXPECT_EQ(read_file(network), first_network);
    const QString network_again = file("halozati", 3);
    const QString price_again = file("arinformacio", 3);
    const QString caption = program.export_files(network_again, price_again);
    EXPECT_TRUE(caption.contains(QStringLiteral("dbc_qav")) && !caption.contains(QStringLiteral("qavxmlimp"))) << caption.toStdString();
    j.wrote(QStringLiteral("run again"), {network_again, price_again});
    EXPECT_EQ(read_file(users_database), users_bytes);

    // Every file, read by an independent tool.
    expect_users_database(users_database);
    for (const QString& f : {network, network_seen, network_again}) {
        SCOPED_TRACE(f.toStdString());
        expect_schema_valid(f, "qav_halozati.xsd");
        expect_values(f, network_values);
        EXPECT_EQ(without_moment(read_file(f)), without_moment(network_written));
    }
    for (const QString& f : {price, price_seen, price_again}) {
        SCOPED_TRACE(f.toStdString());
        expect_schema_valid(f, "qav_arinformacio.xsd");
        expect_values(f, price_values);
        EXPECT_EQ(without_moment(read_file(f)), without_moment(price_written));
    }
}

TEST(postal_provider, notices_a_removed_or_changed_file)
{
    const QStringList passed = journeys::tamper_runs(QStringLiteral("postal_provider.journey"), journey_steps);
    EXPECT_TRUE(passed.isEmpty()) << passed.join(u'\n').toStdString();
}

// The export's last file, the price file, meets a full disk: the message says the file was
// not made and why; the price file of the earlier export on that disk, the network file just
// written and the user's database are as they were, and no partial file is left.
TEST(postal_provider, the_exports_last_file_on_a_full_disk_leaves_every_earlier_file)
{
    qaltin::testing::temp_dir root;
    const QString full = root.path() + QStringLiteral("/tele");
    qaltin::testing::small_disk disk(full, "64k");
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString sent = root.path() + QStringLiteral("/kuldes/");
    ASSERT_TRUE(QDir().mkpath(sent));
    provider_program program(root.path() + QStringLiteral("/szolgaltato"));
    program.enter_everything();
    const QString old_price = full + QStringLiteral("/qax_qav_arinformacio_1.xml");
    program.export_files(sent + QStringLiteral("qax_qav_halozati_1.xml"), old_price);
    const QByteArray old_price_bytes = read_file(old_price);
    ASSERT_FALSE(old_price_bytes.isEmpty());
    const QByteArray users_bytes = read_file(program.users_database());

    // The rest of the small disk taken by another file.
    {
        QFile filler(full + QStringLiteral("/kitolto.bin"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QString network = sent + QStringLiteral("qax_qav_halozati_2.xml");
    const QString price = full + QStringLiteral("/qax_qav_arinformacio_2.xml");
    program.said.clear();
    program.export_files(network, price);
    const QString said = program.said.texts();
    EXPECT_TRUE(said.contains(QStringLiteral("Az adatok kiírása megtörtént az XML-állományba.\n") + network)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Az adatok kiírása közben hiba történt, ezért az QUVA által előírt XML állomány nem jött létre!\n")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Az xml file nem zárható le: ") + price)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("A lemez megtelt"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Az adatok kiírása megtörtént az XML-állományba.\n") + price)) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(price));
    EXPECT_EQ(QDir(full).entryList(QDir::Files), (QStringList{QStringLiteral("kitolto.bin"), QStringLiteral("qax_qav_arinformacio_1.xml")}));
    EXPECT_EQ(read_file(old_price), old_price_bytes);
    EXPECT_EQ(read_file(program.users_database()), users_bytes);
    expect_schema_valid(network, "qav_halozati.xsd");
    expect_values(network, network_values);
    expect_schema_valid(old_price, "qav_arinformacio.xsd");
}

// A program of its own holding the working copy in a transaction: the import of the price
// file refuses to replace the copy and says so; the copy (the network file's data, still the
// view) and the user's database are as they were, and the view exports the first file again.
TEST(postal_provider, an_import_over_a_locked_working_copy_leaves_it_and_the_users_data)
{
    if (!qaltin::testing::have_program(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed: no other program to hold the working copy";
    qaltin::testing::temp_dir root;
    const QString sent = root.path() + QStringLiteral("/kuldes/");
    ASSERT_TRUE(QDir().mkpath(sent));
    provider_program program(root.path() + QStringLiteral("/szolgaltato"));
    program.enter_everything();
    const QString network = sent + QStringLiteral("qax_qav_halozati_1.xml");
    const QString price = sent + QStringLiteral("qax_qav_arinformacio_1.xml");
    program.export_files(network, price);
    program.import_file(network);
    const QByteArray copy_bytes = read_file(program.working_copy());
    ASSERT_FALSE(copy_bytes.isEmpty());
    const QStringList copy_files = QDir(QFileInfo(program.working_copy()).absolutePath()).entryList(QDir::Files);
    const QByteArray users_bytes = read_file(program.users_database());

    QProcess holder;
    holder.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sqlite3, sys\n"
                                                       "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                                       "c.execute('BEGIN EXCLUSIVE')\n"
                                                       "print('held', flush=True)\n"
                                                       "sys.stdin.read()\n"),
                  program.working_copy()});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");

    program.said.clear();
    const QString lines = program.import_file(price);
    const QString said = program.said.texts();
    holder.closeWriteChannel();
    holder.waitForFinished();
    EXPECT_FALSE(said.contains(QStringLiteral("A beolvasás megtörtént."))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Valamely alkalmazás megakadályozta az átmeneti könyvtárban már meglévő adatbázis lezárását")))
        << said.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("- Sikertelen volt az adatbázis lezárása az átmeneti könyvtárban"))) << lines.toStdString();
    EXPECT_EQ(read_file(program.working_copy()), copy_bytes);
    EXPECT_EQ(QDir(QFileInfo(program.working_copy()).absolutePath()).entryList(QDir::Files), copy_files);
    EXPECT_EQ(read_file(program.users_database()), users_bytes);

    // The view is still the network file's.
    const QString seen = sent + QStringLiteral("qax_qav_halozati_2.xml");
    program.export_files(seen, QString());
    EXPECT_EQ(without_moment(read_file(seen)), without_moment(read_file(network)));
}
