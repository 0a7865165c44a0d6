// The antenna tick list window: ticks shown from the list, a header click ticks every row,
// and its confirmation writes the ticks or, when the write fails, stays open and says why.

#include "registry_test_env.h"

#include "station/antenna/antenna_imports.h"
#include "station/antenna/forms/selcopy_antenna.h"

#include <QStandardItemModel>

namespace qaltin::station {
namespace {

class TickListWindow : public qaltin::testing::registry_env {
protected:
    void SetUp() override
    {
        registry_env::SetUp();
        auto made = create_work_table(ctx.radioenv, antenna_list_def());
        ASSERT_TRUE(made.ok());
        list = *made;
        for (const bool ticked : {true, false})
            ASSERT_TRUE(list.insert(antenna_list_def(), {{"masol", ticked}, {"nev", QStringLiteral("A")}}));
    }
    qint64 ticked()
    {
        auto q = list.exec(QStringLiteral("SELECT count(*) FROM tmpantennalist WHERE masol"));
        return q && q->next() ? q->value(0).toLongLong() : -1;
    }
    db::database list;
};

TEST_F(TickListWindow, ConfirmWritesTheTicksAndAFailedWriteKeepsTheListOpen)
{
    {
        qupla_selcopy_antenna dlg(nullptr, list);
        ASSERT_EQ(dlg.model()->rowCount(), 2);
        EXPECT_EQ(dlg.model()->item(0, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(dlg.model()->item(1, 0)->checkState(), Qt::Unchecked);
        dlg.tick_all(true);
        dlg.confirm();
        EXPECT_EQ(dlg.win_return(), 1);
        EXPECT_EQ(ticked(), 2);
    }
    ASSERT_TRUE(list.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tmpantennalist "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    qupla_selcopy_antenna dlg(nullptr, list, QStringLiteral("AntDel"));
    dlg.tick_all(false);
    dlg.confirm();
    EXPECT_EQ(dlg.win_return(), -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült a kijelölést menteni")));
    EXPECT_EQ(ticked(), 2);
}

}  // namespace
}  // namespace qaltin::station
