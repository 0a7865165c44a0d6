// A grid's columns as wide as what they hold within its room: a column with data shows its
// widest value and its caption, an empty one is narrow, a grid without data (no rows, or only
// an empty list's blank row) shows every caption, and the room left goes to the column with the widest values.

#include "platform/ui/grid_columns.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace qaltin;

TEST(grid_columns, each_column_as_wide_as_what_it_holds)
{
    struct grid_case {
        const char* name;
        QList<QStringList> rows;  // name, code, note
        int room;
        bool names_take_the_rest;
    };
    const QString long_name = QStringLiteral("Borsod-Abaúj-Zemplén Megyei Kormányhivatal");
    const grid_case cases[] = {
        {"names and codes, an empty note", {{long_name, QStringLiteral("000017"), QString()}, {QStringLiteral("Béta Bt."), QStringLiteral("000018"), QString()}}, 900, true},
        {"no room to give", {{long_name, QStringLiteral("000017"), QString()}}, 200, false},
        {"no rows yet", {}, 900, false},
        {"only the blank row of an empty list", {{QString(), QString(), QString()}}, 900, false},
    };
    for (const grid_case& c : cases) {
        SCOPED_TRACE(c.name);
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("Név"), QStringLiteral("Partnerkód"), QStringLiteral("Megjegyzés a partnerhez")});
        for (const QStringList& r : c.rows) {
            QList<QStandardItem*> items;
            for (const QString& t : r)
                items << new QStandardItem(t);
            model.appendRow(items);
        }
        QTableView view;
        view.setModel(&model);
        ui::fit_columns(&view, c.room);
        const QFontMetrics fm(view.font());
        const int narrow = fm.horizontalAdvance(QStringLiteral("MMMM")) + 8;
        QFont bold = view.horizontalHeader()->font();
        bold.setBold(true);
        const int note_caption = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Megjegyzés a partnerhez"));
        const bool no_data = std::all_of(c.rows.begin(), c.rows.end(), [](const QStringList& r) {
            return std::all_of(r.begin(), r.end(), [](const QString& t) { return t.isEmpty(); });
        });
        if (no_data) {
            for (int col = 0; col < 3; ++col)
                EXPECT_GE(view.columnWidth(col), QFontMetrics(bold).horizontalAdvance(model.headerData(col, Qt::Horizontal).toString()));
            continue;
        }
        EXPECT_LE(view.columnWidth(2), narrow) << "the empty note";
        EXPECT_LT(view.columnWidth(2), note_caption);
        EXPECT_GE(view.columnWidth(1), fm.horizontalAdvance(QStringLiteral("000018")));
        EXPECT_GE(view.columnWidth(1), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Partnerkód")));
        const int sum = view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2);
        if (c.names_take_the_rest) {
            EXPECT_GE(view.columnWidth(0), fm.horizontalAdvance(long_name));
            EXPECT_EQ(sum, c.room);
        } else {
            EXPECT_LE(view.columnWidth(0), c.room * 2 / 5 + 1) << "at most two fifths of the room";
        }
        EXPECT_FALSE(view.horizontalHeader()->stretchLastSection());
    }
}
