// A user who may only look (rights 1) in the registry window: every way the window writes
// to the registry is refused with the rights message, and the file stays as it was.

#include "station/registry/forms/cell_page.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registry/forms/station_page.h"
#include "station/registry/registry_choice.h"

#include "registry_test_env.h"

#include "station/forms/station_forms.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::station::registry;

namespace {

// Fixture with two networks of one partner, a station in each, and one cell with one frequency
// under site. The actions in the test therefore have stored rows to work on, and other_net and
// other_site stand ready as targets for the copies, the moves and the merge.
class RegistryRights : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        QDir().mkpath(root + QStringLiteral("tmp"));
        station::register_forms();
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto put = [&](const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
            return qaltin::testing::put_row(s, table, values);
        };
        const qint64 owner = put("partner", {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        other_net = put("halozat", {{"halozatkod", "000001"}, {"okiratszam", "A"}, {"pid_tulaj", owner}, {"szolgalat", "3"},
                                    {"alszolgalat", "531"}});
        net = put("halozat", {{"halozatkod", "000002"}, {"okiratszam", "B"}, {"pid_tulaj", owner}, {"szolgalat", "3"},
                              {"alszolgalat", "531"}});
        site = put("site", {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Első"}, {"darabszam", 1}});
        other_site = put("site", {{"halozatid", other_net}, {"allomaskod", "0002"}, {"allomasnev", "Másik"}, {"darabszam", 1}});
        const qint64 cell = put("cella", {{"siteid", site}, {"cellanev", "Észak"}});
        put("frekvencia", {{"cellaid", cell}, {"afr", 150.0}, {"vfr", 154.6}, {"txsavsz", 12500}});
        s.close();
        // The rights are lowered only after the rows are in, and before the test body builds the
        // window.
        ctx.cur_user.jog = 1;
        rec.clear();
    }
    // Every row of every table of the registry, as text.
    QString dump() const
    {
        // Both queries are ordered, tables by name and rows by rowid, so unchanged data gives the
        // same string twice. Each line starts with its table name. An empty table adds no line,
        // and a NULL reads the same as an empty text.
        const db::database d = registry_db();
        QStringList out;
        auto tables = d.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        QStringList names;
        while (tables && tables->next())
            names << tables->value(0).toString();
        for (const QString& t : names) {
            auto q = d.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            while (q && q->next()) {
                QStringList row{t};
                for (int c = 0; c < q->record().count(); ++c)
                    row << q->value(c).toString();
                out << row.join(u'|');
            }
        }
        return out.join(u'\n');
    }
    qint64 net = 0, other_net = 0, site = 0, other_site = 0;
};

}  // namespace

TEST_F(RegistryRights, EveryWriteOfTheWindowIsRefusedWithoutTheRight)
{
    // Taken before the window exists, so a write made by merely opening it would show too. The
    // check that follows keeps an empty dump from matching another empty dump.
    const QString before = dump();
    ASSERT_FALSE(before.isEmpty());
    qev_adatkarbantarto w;
    w.show();
    w.read_for_test(net, site);
    // A list or a dialog that opens answers at once: the refusal must come without it.
    w.set_choice_chooser([this](const choice_table&, qint64) { return other_net; });
    // A real station id is handed back, so the cell actions cannot end merely because nothing was
    // chosen.
    w.cells().set_station_chooser([this](const QString&) { return other_site; });
    // The timer also fires inside the event loop of a modal dialog, so a box opened by mistake is
    // closed within about 20 ms instead of hanging the test.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
    closer.start();
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("pgf"));
    // Setting the index in code does not emit tabBarClicked, so the click is sent by hand first,
    // as a mouse press would do.
    const auto on_page = [&](int page) {
        Q_EMIT tabs->tabBarClicked(page);
        tabs->setCurrentIndex(page);
    };
    struct row {
        const char* name;
        std::function<void()> act;
    };
    // The page in front matters: torles() is run once on page 0 for the network and once on page 1
    // for the station. The actions hold w and on_page by reference and run only in the loop below.
    const row rows[] = {
        {"save", [&] { on_page(0); w.adatmentes(); }},
        {"delete the network", [&] { on_page(0); w.torles(); }},
        {"delete the station", [&] { on_page(1); w.torles(); }},
        {"copy the network", [&] { on_page(0); w.new_sheet_menu(QStringLiteral("Hálózat és a hozzá tartozó állomások duplikálása")); }},
        {"move the station", [&] { on_page(1); w.station().station_menu(QStringLiteral("Állomás átmozgatása másik hálózatba")); }},
        {"copy the station", [&] { on_page(1); w.station().station_menu(QStringLiteral("Állomás átmásolása másik hálózatba")); }},
        {"merge networks", [&] { on_page(0); w.halozat_osszefuzes(); }},
        {"pair change", [&] { on_page(2); w.frekvenciavaltas_main(0); }},
        {"batch insert", [&] { on_page(2); w.frekvencia_batch_ins_main(); }},
        {"cell copy", [&] { on_page(2); w.cells().cell_menu_bar(5); }},
        {"cell move", [&] { on_page(2); w.cells().cell_menu_bar(6); }},
        {"network table", [&] { on_page(0); w.quick_table_edit(); }},
        {"tabular editor", [&] { on_page(1); w.station().station_menu(QStringLiteral("Adatok módosítása táblázatban !ÓVATOSAN!")); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Reading the sheet afresh puts each action on the same network and station, whatever the
        // one before it left in the window.
        w.read_for_test(net, site);
        rec.clear();
        for (int i = 0; i < 4; ++i)
            rec.answer_next(ui::id_yes);  // a question before the rights would be answered Yes
        r.act();
        QApplication::processEvents();
        bool refused = false;
        // The refusal counts wherever it stands among the messages; the size check further down
        // then makes it the only one.
        for (const auto& m : rec.messages())
            refused = refused
                      || (m.title == QStringLiteral("Bocsi")
                          && m.text == QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"));
        EXPECT_TRUE(refused) << (rec.messages().isEmpty() ? std::string("no message") : rec.messages().first().text.toStdString());
        // Nothing is asked of a user whose answer could change nothing.
        EXPECT_EQ(rec.messages().size(), 1);
        // Compared with the one dump from the start, so a write that gets through fails its own
        // row and the rows after it; the first trace that fails names the action.
        EXPECT_EQ(dump(), before);
    }
}
