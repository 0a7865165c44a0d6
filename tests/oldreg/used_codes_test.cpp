// The free codes of a key change: the set of used codes answers as a probe of every code in
// turn would, and a table's sorted orders follow its rows through every change.

#include "oldreg/free_tables.h"
#include "oldreg/record_keys.h"
#include "oldreg/table_image.h"

#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

QString code(int n, int width = 3)
{
    return QString::number(n).rightJustified(width, u' ');
}

}  // namespace

TEST(used_codes, answers_as_a_probe_of_every_code_would)
{
    struct probe {
        QList<int> used;
        const char* from;
        int last;
        const char* expected;
    };
    const probe cases[] = {
        {{}, "  5", 999, "  5"},
        {{5, 6, 7}, "  5", 999, "  8"},
        {{5, 6, 7, 9}, "  6", 999, "  8"},
        {{5, 6, 7}, "  4", 999, "  4"},
        {{998, 999}, "998", 999, ""},
        {{999}, "999", 999, ""},
        {{}, "1000", 999, "1000"},  // beyond the last, a free code is answered as it is
        {{1000}, "1000", 999, ""},
        {{1, 2}, "  1", 2, ""},
        {{3}, "3", 999, "  4"},  // a typed code is read as a number and right-aligned
        {{}, "", 999, ""},
        {{0}, "", 999, ""},  // a used 0 is no blank code
    };
    for (const probe& p : cases) {
        QStringList taken;
        for (int n : p.used)
            taken.append(code(n));
        const used_codes set(taken, 3);
        const auto old_probe = [&](const QString& c) { return taken.contains(c); };
        EXPECT_EQ(free_code(QString::fromLatin1(p.from), set, p.last), QString::fromLatin1(p.expected)) << p.from;
        EXPECT_EQ(free_code(QString::fromLatin1(p.from), old_probe, 3, p.last), QString::fromLatin1(p.expected)) << p.from;
    }
    // A used blank code goes on from 1, past a run.
    const used_codes blank({QStringLiteral("   "), code(1), code(2)}, 3);
    EXPECT_EQ(free_code(QStringLiteral("   "), blank), code(3));
    // A code written other than right-aligned holds no number.
    EXPECT_EQ(free_code(code(4), used_codes({QStringLiteral("4  ")}, 3)), code(4));

    // Taken and let go in a random order, the set answers every start as the probe does.
    QRandomGenerator rnd(20261227);
    QSet<QString> taken;
    used_codes set(QStringList{}, 4);
    for (int step = 0; step < 3000; ++step) {
        const QString c = code(int(rnd.bounded(60)), 4);
        if (rnd.bounded(3) == 0) {
            set.release(c);
            taken.remove(c);
        } else {
            set.take(c);
            taken.insert(c);
        }
        const QString from = code(int(rnd.bounded(62)), 4);
        ASSERT_EQ(free_code(from, set, 58), free_code(from, [&](const QString& x) { return taken.contains(x); }, 4, 58))
            << step << ' ' << from.toStdString();
    }
}

TEST(table_orders, follow_every_change_of_the_rows)
{
    temp_dir dir;
    shell::app_context ctx;
    ctx.radioenv.set_default();
    ctx.radioenv.start_dir = dir.path();
    const QString urhdir = dir.file(QStringLiteral("urhdbf"));
    urh_rows rows;
    for (int i = 1; i <= 40; ++i)
        rows.all.append(urh_station(i % 4 + 1, 1, QStringLiteral("A1"), i % 7 + 1, i));
    make_urh_set(ctx.radioenv, urhdir, rows);
    auto img = table_image::load(QDir(urhdir).filePath(QStringLiteral("urhall.dbf")), *oldreg_catalogue().table(QStringLiteral("urhall")));
    ASSERT_TRUE(img) << img.error().toStdString();
    table_image& t = **img;
    const tag& by_key = *t.find_tag(QStringLiteral("ehsza"));
    const int fa = t.field(QStringLiteral("aakod")), fe = t.field(QStringLiteral("aekod"));
    // The order as a fresh sort of the visible rows makes it.
    const auto fresh = [&] {
        QList<int> visible;
        for (int r = 0; r < t.row_count(); ++r)
            if (!t.deleted(r))
                visible.append(r);
        std::stable_sort(visible.begin(), visible.end(), [&](int a, int b) { return t.key(a, by_key) < t.key(b, by_key); });
        return visible;
    };
    for (const char* tag_name : {"ehsza", "allomasid", ""})
        (void)t.sorted_by(QString::fromLatin1(tag_name));  // the orders are made before the changes
    QRandomGenerator rnd(7);
    for (int step = 0; step < 300; ++step) {
        const int r = int(rnd.bounded(t.row_count()));
        QVariantList values = t.row(r);
        values[fa] = code(int(rnd.bounded(9)));
        values[fe] = code(int(rnd.bounded(5)), 4);
        switch (rnd.bounded(3)) {
        case 0: t.set_row(r, values); break;
        case 1: t.append_row(values); break;
        default: t.set_deleted(r, !t.deleted(r)); break;
        }
        const table_image::sorted& o = t.sorted_by(QStringLiteral("ehsza"));
        ASSERT_EQ(o.rows, fresh()) << step;
        for (qsizetype i = 0; i < o.rows.size(); ++i) {
            ASSERT_EQ(o.keys[i], t.key(o.rows[i], by_key));
            ASSERT_EQ(t.place(QStringLiteral("ehsza"), o.rows[i]), i);
        }
        QList<int> file_order;
        for (int x = 0; x < t.row_count(); ++x)
            if (!t.deleted(x))
                file_order.append(x);
        ASSERT_EQ(t.order(QString()), file_order) << step;
    }
}
