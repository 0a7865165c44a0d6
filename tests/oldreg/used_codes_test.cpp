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

// A start directory of the test's own, with the VHF/UHF set's directory in it.
struct urh_start {
    temp_dir dir;
    shell::app_context ctx;
    QString urhdir;
    urh_start()
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        urhdir = dir.file(QStringLiteral("urhdbf"));
    }
    // The stations' table of the set made with the rows, read as the registry reads it.
    std::shared_ptr<table_image> stations(const urh_rows& rows)
    {
        make_urh_set(ctx.radioenv, urhdir, rows);
        auto img = table_image::load(QDir(urhdir).filePath(QStringLiteral("urhall.dbf")),
                                     *oldreg_catalogue().table(QStringLiteral("urhall")));
        EXPECT_TRUE(img) << img.error().toStdString();
        return img ? *img : nullptr;
    }
};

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
    urh_start start;
    urh_rows rows;
    for (int i = 1; i <= 40; ++i)
        rows.all.append(urh_station(i % 4 + 1, 1, QStringLiteral("A1"), i % 7 + 1, i));
    const auto img = start.stations(rows);
    ASSERT_TRUE(img);
    table_image& t = *img;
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

namespace {

// The places of the order whose keys begin with the prefix, walked one by one.
QList<int> walked_beginning(const table_image::sorted& o, const QString& prefix)
{
    QList<int> places;
    for (int i = 0; i < o.keys.size(); ++i)
        if (o.keys[i].startsWith(prefix))
            places.append(i);
    return places;
}

}  // namespace

// Licence numbers of either letter case and with accents do not stand together in the
// alphabetical order ("a1" before "B1", "Á1" between "A1" and "B1"): a search by beginning
// still finds every key that begins so, in the order, through any change of the rows.
TEST(table_orders, a_search_by_beginning_finds_every_key_that_begins_so)
{
    urh_start start;
    const QStringList licences = {QStringLiteral("A1"), QStringLiteral("a1"), QStringLiteral("Á1"), QStringLiteral("B1"),
                                  QStringLiteral("b1"), QStringLiteral("B12"), QStringLiteral("Cs1"), QStringLiteral("Cz1")};
    QRandomGenerator rnd(28);
    urh_rows rows;
    for (int i = 1; i <= 240; ++i)
        rows.all.append(urh_station(int(rnd.bounded(3)) + 1, int(rnd.bounded(2)) + 1, licences[int(rnd.bounded(licences.size()))],
                                    int(rnd.bounded(40)) + 1, i));
    const auto img = start.stations(rows);
    ASSERT_TRUE(img);
    table_image& t = *img;
    const int fa = t.field(QStringLiteral("aakod")), fs = t.field(QStringLiteral("aeszam"));
    for (int step = 0; step < 400; ++step) {
        const table_image::sorted& o = t.sorted_by(QStringLiteral("ehsza"));
        // Prefixes of a key in the order: its partner, its licence's network, the licence, the
        // whole key; and a beginning no key has.
        const QString key = o.keys[int(rnd.bounded(o.keys.size()))];
        for (const QString& prefix : {key.left(4), key.left(7), key.left(9), key.left(10), key, QStringLiteral("   9"), QString()})
            ASSERT_EQ(o.beginning_with(prefix), walked_beginning(o, prefix)) << step << " '" << prefix.toStdString() << "'";
        const int r = int(rnd.bounded(t.row_count()));
        QVariantList values = t.row(r);
        values[fa] = code(int(rnd.bounded(40)) + 1);
        values[fs] = licences[int(rnd.bounded(licences.size()))].leftJustified(values[fs].toString().size(), u' ');
        switch (rnd.bounded(4)) {
        case 0: t.set_row(r, values); break;
        case 1: t.append_row(values); break;
        case 2: t.set_deleted(r, !t.deleted(r)); break;
        default: values[fa] = t.row(r)[fa], t.set_row(r, values); break;  // a change the key does not see
        }
    }
}

// The codes in use under a licence are those of that licence, whichever licences of other
// letter case stand beside it in the order: a key change gives out no code that is taken.
TEST(used_codes, under_a_licence_are_its_own_whatever_its_letter_case)
{
    urh_start start;
    urh_rows rows;
    rows.par = {urh_partner(1, "Egy")};
    rows.hal = {urh_licence(1, 1, "a1"), urh_licence(1, 1, "B1"), urh_licence(1, 1, "Á1")};
    qint64 id = 0;
    for (const char* licence : {"a1", "B1", "Á1"})
        for (int s = 1; s <= 3; ++s)
            rows.all.append(urh_station(1, 1, QString::fromUtf8(licence), s + (licence[0] == 'B' ? 10 : 0), ++id));
    make_urh_set(start.ctx.radioenv, start.urhdir, rows);
    ui::message_recorder quiet;
    ASSERT_GT(urh_dbf_open(start.urhdir, QStringLiteral("uc"), start.ctx.radioenv), 0);
    work_area& all = *workspace::instance().find(QStringLiteral("ucall"));
    const tag& by_key = *all.image().find_tag(QStringLiteral("ehsza"));
    // Partner, network and the licence number in its 14 characters.
    const QString b1 = code(1, 4) + code(1) + QStringLiteral("B1").leftJustified(14, u' ');
    QStringList found;
    for (int r : rows_under(all, QStringLiteral("ehsza"), b1))
        found << all.image().key(r, by_key).mid(b1.size());
    EXPECT_EQ(found, (QStringList{code(11), code(12), code(13)}));
    const used_codes used(all, QStringLiteral("ehsza"), b1, 3);
    EXPECT_TRUE(used.used(code(11)));
    EXPECT_EQ(used.next_free(code(11), 999), code(14));
    EXPECT_EQ(used.next_free(code(1), 999), code(1));
    workspace::instance().close_all();
}
