// The channel-name editor: edits written at once through the field rules, the rights test,
// the two sort orders and the window's result (the next names: ../csatornanev_logic_test.cpp).

#include "station/reports/csatornanev_logic.h"
#include "station/reports/forms/qev_csatornanev.h"

#include "report_test_env.h"
#include "shell/app_context.h"
#include "shell/dbctable.h"
#include "shell/qev_database.h"

#include "platform/db/alias_registry.h"
#include "platform/message.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::station;

namespace {

class ChannelEditor : public qaltin::testing::report_env {
protected:
    void SetUp() override
    {
        report_env::SetUp();
        ctx.radioenv.pr_ceg_nev = QStringLiteral("Hatóság");
    }
};

}  // namespace

TEST_F(ChannelEditor, EditsGoStraightIntoTheTableAndNextChannelFollows)
{
    qev_csatornanev w;
    ASSERT_TRUE(w.opened());
    auto* grid = w.findChild<QTableView*>(QStringLiteral("gr"));
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel* m = grid->model();
    w.new_channel();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("NewCsatNev"));
    EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral("CH99"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, 2), QStringLiteral("450,0"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, 3), QStringLiteral("460"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, 6), QStringLiteral("f3e"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, 7), 25000, Qt::EditRole));
    EXPECT_EQ(m->index(0, 6).data().toString(), QStringLiteral("F3E"));
    // A value the field cannot hold is refused and the stored one stays.
    EXPECT_FALSE(m->setData(m->index(0, 1), QString(31, u'X'), Qt::EditRole));
    EXPECT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("CH99"));

    grid->setCurrentIndex(m->index(0, 1));
    w.next_channel();
    ASSERT_EQ(m->rowCount(), 2);
    const int added = grid->currentIndex().row();  // in name order "CH100" comes before "CH99"
    EXPECT_EQ(added, 0);
    EXPECT_EQ(m->index(added, 1).data().toString(), QStringLiteral("CH100"));
    EXPECT_EQ(m->index(added, 2).data().toString(), QStringLiteral("450.025000"));
    EXPECT_EQ(m->index(added, 3).data().toString(), QStringLiteral("460.025000"));
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Új csatorna bejegyezve!")));

    // Sorting by frequencies puts the lower one first; the headers show which order holds.
    m->setData(m->index(1, 2), QStringLiteral("100"), Qt::EditRole);  // CH99 down to 100 MHz
    w.sort_by_column(2);
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("CH99"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
    w.sort_by_column(1);
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("CH100"));

    // Ticking the deletion mark deletes the row.
    EXPECT_TRUE(m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m->rowCount(), 1);
    w.table()->reload();
    EXPECT_EQ(w.table()->row_count(), 1);
    qaltin::testing::expect_no_orphans(registry_db());

    w.findChild<QPushButton*>(QStringLiteral("pb_esc"))->click();
    EXPECT_EQ(w.win_return(), -1001);
}

TEST_F(ChannelEditor, WithoutTheRightNothingChanges)
{
    ctx.cur_user.jog = 1;
    qev_csatornanev w;
    ASSERT_TRUE(w.opened());
    EXPECT_EQ(w.table()->add_new(), -1);
    EXPECT_EQ(w.table()->row_count(), 0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].title, QStringLiteral("Bocsi"));
}
