// The number cells of the station registry's grids, one table of grids: a stored value is
// shown and edited with every decimal of its field, an editor left unchanged writes nothing
// (the table's rows as they were, read back from the database), a decimal too many is refused
// with the field rule's text and the stored value stays, and a changed value lands with all
// its digits.

#include "station/antenna/forms/antenna_table_edit.h"
#include "station/dialogs/forms/f_heff.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/reports/forms/qev_csatornanev.h"

#include "common/cell_editing.h"
#include "registry_test_env.h"

#include "platform/ui/field_delegate.h"

#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qaltin;
using namespace qaltin::station;
using namespace qaltin::station::registry;

namespace {

// Every row of a table, each field's stored value as text, in stored order.
QStringList rows_of(const db::database& db, const QString& table)
{
    QStringList rows;
    // The fixed order lets two snapshots be compared as lists. The table name is pasted in because
    // a name cannot be bound as a parameter, so callers pass only names written in the code.
    auto q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    EXPECT_TRUE(q.ok());
    while (q && q->next()) {
        QStringList fields;
        for (int c = 0; c < q->record().count(); ++c)
            fields << q->record().fieldName(c) + u'=' + q->value(c).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

// Reads the field from the row with the lowest rowid. With no row or a failed query it gives
// -1e300, which never matches an expected number.
double first_value(const db::database& db, const QString& table, const QString& field)
{
    auto q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1").arg(field, table));
    return q && q->next() ? q->value(0).toDouble() : -1e300;
}

// One grid opened over a cell holding a value with every decimal of its field.
struct grid_under_test {
    // Stays null when the named grid was not found. The test asserts the view and the cell before
    // it uses them.
    QTableView* view = nullptr;
    QModelIndex cell;
    std::function<void()> save;  // the window's save, for a grid that writes only with it
    std::function<QStringList()> rows;
    std::function<double()> value;  // the edited cell's stored value
};

// Declared ahead because the two types need each other: a case's opener takes the fixture, and the
// fixture is parameterized by the case.
class RegistryNumberCells;

// One grid with its opener and expected texts. The opener is handed the checks as a callback
// instead of returning the grid, because the windows are its local objects and live only until it
// returns.
struct grid_case {
    const char* name;
    // Opens the grid and hands it to the body while it is shown.
    std::function<void(RegistryNumberCells&, const std::function<void(grid_under_test&)>&)> run;
    const char* header;    // the column's caption, as the refusal names it
    const char* shown;     // the stored value with every decimal of its field
    const char* too_fine;  // one decimal more
    const char* changed;   // another value with every decimal
    // The limit quoted in the refusal, and the precision at which the stored number is compared.
    int decimals;
};

// Seeds one row in each edited table, with values that use every decimal of their field. The texts
// in grid_cases repeat these numbers, so a change here needs the same change there. The static
// openers are public because the case table outside the class refers to them.
class RegistryNumberCells : public qaltin::testing::registry_env, public ::testing::WithParamInterface<grid_case> {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        ctx.cur_user.uid = 7;
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto put = [&](const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
            return qaltin::testing::put_row(s, table, values);
        };
        const qint64 owner = put("partner", {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net = put("halozat", {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", "3"},
                              {"alszolgalat", "531"}});
        site = put("site", {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Kékestető"}, {"darabszam", 1},
                            {"ci_hosszu", 1234.12345}, {"heffatlag", -999}});
        put("cella", {{"siteid", site}, {"cellanev", "Észak"}, {"azimut", 123.45}, {"pado", 32}, {"erp", 20}});
        put("antenna", {{"nev", "YAGI"}, {"tipus", "Y-9"}, {"polar", "V"}, {"nyereseg", 12.25}});
        put("csatornanev", {{"csatnev", "K1"}, {"afr", 7425.123456}, {"vfr", 7100.5}, {"frhj", 2}, {"txsavsz", 12500}});
        s.close();
        rec.clear();
    }

    // A grid of the registry window that edits one registry table.
    grid_under_test registry_grid(QTableView* view, int column, const QString& table, const QString& field)
    {
        grid_under_test g;
        g.view = view;
        // A missing view leaves the cell invalid rather than crashing here, and the test's own
        // assert then reports it. Row 0 is expected to be the seeded row that first_value reads.
        if (view)
            g.cell = view->model()->index(0, column);
        // Does nothing by default, for grids that write when the edit ends. An opener whose window
        // saves separately replaces it.
        g.save = [] {};
        // Table and field are captured by value, since these functions are called after this one
        // has returned.
        g.rows = [this, table] { return rows_of(registry_db(), table); };
        g.value = [this, table, field] { return first_value(registry_db(), table, field); };
        return g;
    }

public:
    using body = std::function<void(grid_under_test&)>;
    // The openers of the grids, one a case.
    static void station_quick_table(RegistryNumberCells& env, const body& run)
    {
        auto w = env.registry_window();
        // Has to be set before quick_table_edit is called, which passes the grid to it. The checks
        // therefore run inside that call, and the driver shows the window itself.
        w->set_quick_edit_driver([&](QTableView& grid) {
            grid.window()->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.window()));
            grid_under_test g = env.registry_grid(&grid, column_named(grid, "ci_hosszu"), QStringLiteral("site"), QStringLiteral("ci_hosszu"));
            run(g);
        });
        w->quick_table_edit(site_quick_table(), QStringLiteral("Qelmo3 site tábla gyors módosítása"));
    }
    static void cell_page_grid(RegistryNumberCells& env, const body& run)
    {
        auto w = env.registry_window();
        // The cell grid is on the third page, which is brought up first so that its cells can be
        // edited as on screen. The azimuth is addressed by position, column 2.
        w->findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(2);
        grid_under_test g =
            env.registry_grid(w->findChild<QTableView*>(QStringLiteral("grd_cella")), 2, QStringLiteral("cella"), QStringLiteral("azimut"));
        // The grid edits the sheet; the save writes it.
        g.save = [&w] { w->adatmentes(); };
        run(g);
    }
    static void antenna_grid(RegistryNumberCells& env, const body& run)
    {
        // Declared before the editor that works on it, so it is destroyed after the editor.
        registry_session session{QStringLiteral("a_")};
        ASSERT_TRUE(session.open(env.ctx.radioenv));
        antenna_table_editor editor(nullptr, session);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        auto* view = editor.findChild<QTableView*>(QStringLiteral("grd_antenna"));
        ASSERT_NE(view, nullptr);
        grid_under_test g = env.registry_grid(view, column_named(*view, "nyereseg"), QStringLiteral("antenna"), QStringLiteral("nyereseg"));
        run(g);
    }
    static void heff_grid(RegistryNumberCells&, const body& run)
    {
        // The height comes in through the constructor, not from the registry tables, so the
        // fixture is not needed. It has to match the text of the heff case, 1234.56.
        f_heff f(nullptr, heff_call_kind, {heff_row{90, 1234.56}}, geodesy::eov_point{240050, 648050});
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        grid_under_test g;
        g.view = f.findChild<QTableWidget*>(QStringLiteral("gr_heff"));
        ASSERT_NE(g.view, nullptr);
        g.cell = g.view->model()->index(0, 1);
        g.save = [] {};
        // The heights live in the editor's work table until OK hands them back.
        g.rows = [&f] { return rows_of(f.logic().work(), QStringLiteral("tmpscxsiteheff")); };
        g.value = [&f] { return first_value(f.logic().work(), QStringLiteral("tmpscxsiteheff"), QStringLiteral("heff")); };
        run(g);
        // Leaves without accepting, once the checks are done.
        f.reject();
    }
    static void channel_grid(RegistryNumberCells& env, const body& run)
    {
        qev_csatornanev w;
        // Checked before the window is shown, since the grid is of use only if its data could be
        // opened.
        ASSERT_TRUE(w.opened());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        grid_under_test g = env.registry_grid(w.findChild<QTableView*>(QStringLiteral("gr")), 2, QStringLiteral("csatornanev"),
                                              QStringLiteral("afr"));
        run(g);
    }

protected:
    static int column_named(const QTableView& grid, const char* header)
    {
        // Matches the caption shown in the header, and the first match wins. With no match the
        // failure is recorded, and 0 is returned only so that the caller can go on.
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            if (grid.model()->headerData(c, Qt::Horizontal).toString() == QLatin1String(header))
                return c;
        ADD_FAILURE() << "no column " << header;
        return 0;
    }
    std::unique_ptr<qev_adatkarbantarto> registry_window()
    {
        auto w = std::make_unique<qev_adatkarbantarto>();
        w->resize(1366, 740);
        w->show();
        // An EXPECT and not an ASSERT, because the function returns a value and a fatal assertion
        // needs a void one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->read_for_test(net, site);
        return w;
    }

    qint64 net = 0, site = 0;
};

// In each case the changed value differs from the shown one by one unit in the last allowed
// decimal, such as 123.45 and 123.46. A grid that rounded even one digit away would be caught.
const grid_case grid_cases[] = {
    {"site_quick_table", RegistryNumberCells::station_quick_table, "ci_hosszu", "1234.12345", "1234.123456", "1234.12346", 5},
    {"cell_page", RegistryNumberCells::cell_page_grid, "Azimut", "123.45", "123.451", "123.46", 2},
    {"antenna_table", RegistryNumberCells::antenna_grid, "nyereseg", "12.25", "12.251", "12.26", 2},
    {"heff", RegistryNumberCells::heff_grid, "Heff", "1234.56", "1234.567", "1234.57", 2},
    {"channel_names", RegistryNumberCells::channel_grid, "Adófr. [MHz]", "7425.123456", "7425.1234567", "7425.123457", 6},
};

// Takes one cell through four edits in turn: left alone, retyped as an equal number, given one
// decimal too many, and really changed. The first three must leave the rows as they were, so all
// are compared with a single snapshot taken at the start.
TEST_P(RegistryNumberCells, AValueKeepsEveryDecimalAndAnUnchangedCellWritesNothing)
{
    const grid_case& c = GetParam();
    // A failed assert in an opener ends just the opener, before the checks run. The flag lets the
    // last line notice that they were skipped.
    bool ran = false;
    c.run(*this, [&](grid_under_test& g) {
        ran = true;
        ASSERT_NE(g.view, nullptr);
        ASSERT_TRUE(g.cell.isValid());
        // The cast reaches cell_text, which gives the text the grid would paint; a cell with
        // another kind of delegate fails here.
        auto* cells = dynamic_cast<ui::field_delegate*>(g.view->itemDelegateForIndex(g.cell));
        ASSERT_NE(cells, nullptr);
        const QString shown = QString::fromLatin1(c.shown);
        EXPECT_EQ(cells->cell_text(g.cell), shown);
        const QStringList before = g.rows();
        ASSERT_FALSE(before.isEmpty());

        rec.clear();
        // A null text means that the editor is opened and left without typing. The returned text
        // is what the editor held, and it must carry every decimal just as the cell does.
        EXPECT_EQ(qaltin::testing::edit_cell(g.view, g.cell, nullptr), shown);
        g.save();
        EXPECT_EQ(g.rows(), before) << "Enter without typing";
        // 123.45 becomes "123,4500": a comma and two extra zeros. It has more digits than the
        // field takes but the same value, so it must be accepted without a write.
        const QString same = QString(shown).replace(u'.', u',') + QStringLiteral("00");
        qaltin::testing::edit_cell(g.view, g.cell, &same);
        g.save();
        EXPECT_EQ(g.rows(), before) << "the same number typed another way";

        rec.clear();
        const QString too_fine = QString::fromLatin1(c.too_fine);
        qaltin::testing::edit_cell(g.view, g.cell, &too_fine);
        // Exactly one message: the refusal must not be repeated, and the two earlier edits were
        // cleared away before it.
        ASSERT_EQ(rec.messages().size(), 1);
        // The text names the column, the limit and the typed number. For the cell page these are
        // Azimut, 2 and 123.451, with 3 decimals counted.
        EXPECT_EQ(rec.messages()[0].text,
                  QStringLiteral("A(z) „%1” mező: legfeljebb %2 tizedesjegyet tartalmazhat, a(z) „%3” %4 tizedesjegyet tartalmaz.")
                      .arg(QString::fromUtf8(c.header))
                      .arg(c.decimals)
                      .arg(too_fine)
                      .arg(c.decimals + 1));
        // Saving after the refusal shows that the refused number did not stay behind in a sheet
        // that is written later.
        g.save();
        EXPECT_EQ(g.rows(), before);
        EXPECT_EQ(cells->cell_text(g.cell), shown);

        const QString changed = QString::fromLatin1(c.changed);
        qaltin::testing::edit_cell(g.view, g.cell, &changed);
        g.save();
        EXPECT_NE(g.rows(), before);
        // Compared as text with the field's number of decimals, so the tiny error of a binary
        // double does not matter but a lost digit does.
        EXPECT_EQ(QString::number(g.value(), 'f', c.decimals), changed);
        EXPECT_EQ(cells->cell_text(g.cell), changed);
    });
    EXPECT_TRUE(ran);
}

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(grids, RegistryNumberCells, ::testing::ValuesIn(grid_cases),
                         [](const ::testing::TestParamInfo<grid_case>& i) { return std::string(i.param.name); });

}  // namespace
