// The number cells of the registry window's grids, one table of grids: a stored value is
// shown and edited with every decimal of its field, an editor left unchanged leaves the
// sheet as loaded, and a decimal too many is refused with the field rule's text.

#include "station/registry/forms/cell_page.h"
#include "station/registry/forms/frequency_page.h"
#include "station/registry/forms/qev_adatkarbantarto.h"
#include "station/registry/forms/sheet_models.h"

#include "registry_test_env.h"

#include "common/cell_editing.h"

#include "platform/ui/field_delegate.h"

#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station::registry;

namespace {

// One cell of a grid under test. `header` is the field name expected in the refusal and is read as
// UTF-8, the other texts as Latin-1.
struct grid_case {
    const char* grid;
    int column;
    const char* header;
    const char* shown;     // the stored value with every decimal of its field
    const char* too_fine;  // one decimal more
    int decimals;
};

// The shown texts must equal the values that lay_down() stores; change both together.
const grid_case grid_cases[] = {
    {"grd_freki", 1, "Adófr.", "94.812345", "94.8123451", 6},
    {"grd_cella", 2, "Azimut", "123.45", "123.451", 2},
};

class registry_number_cells : public qaltin::testing::registry_env, public ::testing::WithParamInterface<grid_case> {
protected:
    // Stores a single station with one cell and one frequency, so row 0 is the only row in both
    // grids. The test calls it before it opens the window.
    void lay_down()
    {
        ctx.cur_user.uid = 7;
        station::registry_session s{QStringLiteral("t_")};
        ASSERT_TRUE(s.open(ctx.radioenv));
        const auto put = [&](const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
            return qaltin::testing::put_row(s, table, values);
        };
        const qint64 owner = put("partner", {{"partnerkod", "000017"}, {"nev", "Alfa Kft."}});
        net = put("halozat", {{"halozatkod", "000101"}, {"okiratszam", "OK-1"}, {"pid_tulaj", owner}, {"szolgalat", "3"},
                              {"alszolgalat", "531"}});
        site = put("site", {{"halozatid", net}, {"allomaskod", "0001"}, {"allomasnev", "Kékestető"}, {"darabszam", 1}});
        const qint64 cell = put("cella", {{"siteid", site}, {"cellanev", "Észak"}, {"azimut", 123.45}});
        put("frekvencia", {{"cellaid", cell}, {"afr", 94.812345}, {"vfr", 0.0}});
        s.close();
        rec.clear();
    }
    qint64 net = 0, site = 0;
};

}  // namespace

TEST_P(registry_number_cells, a_value_keeps_every_decimal_and_an_unchanged_cell_changes_nothing)
{
    const grid_case& c = GetParam();
    lay_down();
    auto w = std::make_unique<qev_adatkarbantarto>();
    w->resize(1366, 740);
    w->show();
    w->activateWindow();
    // The cell editor needs the keyboard focus, which only an active window can give.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->read_for_test(net, site);
    w->findChild<QTabWidget*>(QStringLiteral("pgf"))->setCurrentIndex(2);
    auto* grid = w->findChild<QTableView*>(QString::fromLatin1(c.grid));
    ASSERT_NE(grid, nullptr);
    const QModelIndex cell = grid->model()->index(0, c.column);
    // The text is asked from the delegate, because the formatting with every decimal is its work.
    auto* cells = dynamic_cast<ui::field_delegate*>(grid->itemDelegateForIndex(cell));
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->cell_text(cell), QString::fromLatin1(c.shown));
    // Reading alone must not mark the sheet as modified, or the checks after the edits would prove
    // nothing.
    ASSERT_FALSE(w->sheet().modified());
    rec.clear();

    const QString too_fine = QString::fromLatin1(c.too_fine);
    // A null text means that the editor is opened and confirmed without typing; the result is the
    // text the editor held.
    EXPECT_EQ(qaltin::testing::edit_cell(grid, cell, nullptr), QString::fromLatin1(c.shown));
    EXPECT_FALSE(w->sheet().modified()) << "Enter without typing";
    qaltin::testing::edit_cell(grid, cell, &too_fine);
    EXPECT_FALSE(w->sheet().modified());
    // Exactly one message also shows that the unchanged edit before it was silent.
    ASSERT_EQ(rec.messages().size(), 1);
    // For the azimuth this names 2 decimals as the limit and 3 as the number found in 123.451.
    EXPECT_EQ(rec.messages()[0].text,
              QStringLiteral("A(z) „%1” mező: legfeljebb %2 tizedesjegyet tartalmazhat, a(z) „%3” %4 tizedesjegyet tartalmaz.")
                  .arg(QString::fromUtf8(c.header))
                  .arg(c.decimals)
                  .arg(QString::fromLatin1(c.too_fine))
                  .arg(c.decimals + 1));
    // The refused text is gone and the cell shows the stored value again.
    EXPECT_EQ(cells->cell_text(cell), QString::fromLatin1(c.shown));
}

// The grid's name becomes the name of the test case. GoogleTest requires these to be unique and
// made of letters, digits and underscores, so a second column of the same grid would need the
// column in its name too.
INSTANTIATE_TEST_SUITE_P(grids, registry_number_cells, ::testing::ValuesIn(grid_cases),
                         [](const ::testing::TestParamInfo<grid_case>& i) { return std::string(i.param.grid); });
