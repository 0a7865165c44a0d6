// The pre-selection tick list without its window: the range toggle from the anchor row and
// the ids of the ticked rows.

#include "station/picklists/premarker.h"

#include <gtest/gtest.h>

namespace qaltin::station::picklists {
namespace {

QString ticks(const premarker& m)
{
    QString t;
    for (int i = 0; i < m.count(); ++i)
        t += m.ticked(i) ? u'x' : u'.';
    return t;
}

TEST(premarker, presses_on_the_tick_toggle_one_row_or_a_range_from_the_anchor)
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= 8; ++i)
        rows.append({{QStringLiteral("onoff"), false}, {QStringLiteral("siteid"), 100 + i}});
    premarker m(rows);
    struct press {
        int leave;  // the row left before the press, -1 none
        int button, shift, row;
        const char* after;
        int anchor;
    };
    // Rows are counted from 0 here: the anchor on the third row, Shift on the seventh.
    const press presses[] = {
        {2, 1, 1, 6, "..xxxxx.", 6},
        {6, 1, 1, 0, "xx.....", 0},
        {-1, 2, 1, 4, "xx......", 0},  // the right button does nothing
        {-1, 1, 2, 4, "xx......", 0},  // neither does another shift state
        {-1, 1, 0, 5, "xx...x..", 5},
    };
    for (const press& p : presses) {
        if (p.leave >= 0)
            m.leave(p.leave);
        m.multiselect(p.button, p.shift, p.row);
        QString expected = QString::fromLatin1(p.after);
        expected = expected.leftJustified(8, u'.');
        EXPECT_EQ(ticks(m), expected) << p.row;
        EXPECT_EQ(m.anchor(), p.anchor);
    }
    EXPECT_EQ(m.ticked_ids(QStringLiteral("siteid")), (QList<qint64>{101, 102, 106}));
    EXPECT_EQ(premarker_columns().size(), 16);
}

}  // namespace
}  // namespace qaltin::station::picklists
