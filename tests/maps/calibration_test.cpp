// The pictures' calibration browser: the row it starts on, a missing catalogue, and the
// saving of an edited row through the fields' rules, one row at a time.

#include "layers_support.h"

#include "common/qstring_print.h"
#include "maps/layers/calibration.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::maps;
using namespace qaltin::maps::layers;
using qaltin::maps::testing::map_dir;

namespace {

// Fills a picture catalogue with five sheets and drives calibration_browser over it: start_row
// chooses a row from a position, the ticks and the metres per pixel, and save writes one edited
// row if its fields and the user's rights allow. The browser opens the catalogue by its directory
// while the tests keep their own handle in pics, so stored values are read back by SQL apart from
// the browser's rows. Browser rows count from 0 in the order of insertion and rowid counts from 1,
// so row(1) is rowid 2.
struct catalogue_dir : map_dir {
    catalogue_dir()
    {
        // The table must be open before the first add, which inserts through pics.
        pics = *db::database::open(db::directory_tables_path(pictures()));
        // Group 1: a 1:100000 sheet at X 190000 … 200000, Y 600000 … 615000; group 2 two
        // 1:10000 sheets over the same place; group 3 a 1:100000 sheet elsewhere.
        add(1, "Győr", 200000, 600000, 100000);
        // The corner is the upper end of X and the lower end of Y: this sheet spans X 240000 …
        // 250000, Y 700000 … 715000. It misses the position 195000, 605000, so a search of group 2
        // has to go on to its next row.
        add(2, "Részlet", 250000, 700000, 10000);
        add(2, "Részlet", 200000, 600000, 10000);
        // Spans X 90000 … 100000, so at X 195000 group 3 is found only through its second row,
        // index 4.
        add(3, "Pécs", 100000, 600000, 100000);
        add(3, "Pécs", 200000, 600000, 100000);
    }
    // A helper returning void, because ASSERT_TRUE needs a plain return and cannot stand in a
    // constructor. A failed insert ends only this call; the constructor goes on to the next row.
    void add(qint64 kod, const char* nev, double x, double y, double marany)
    {
        ASSERT_TRUE(pics.insert(*mappic_catalogue().table(QStringLiteral("mappich")),
                                {{"mph_kod", kod}, {"mph_nev", nev}, {"mph_file", "x.png"}, {"mph_bfeovx", x},
                                 {"mph_bfeovy", y}, {"mph_deovx", 10000}, {"mph_deovy", 15000},
                                 {"mph_marany", marany}}));
    }
    db::database pics;
};

// The star marks the group as ticked; the last start_row case has a blank there and its group is
// passed over.
tick_row ticked(qint64 kod) { return {QStringLiteral("*"), picture_group_key(kod)}; }

}  // namespace

TEST(calibration_browser, starts_on_the_first_ticked_picture_under_the_position)
{
    catalogue_dir d;
    std::optional<calibration_browser> b = calibration_browser::open(d.pictures());
    ASSERT_TRUE(b);
    ASSERT_EQ(b->row_count(), 5);
    // With groups 3 and 1 ticked in that order, row 3 misses the position and row 4 holds it, so
    // the answer is 4 although row 0 of group 1 fits too.
    const struct {
        double x, y;
        QList<tick_row> ticks;
        double m_pixel;
        int row;
        bool told;
    } cases[] = {
        {no_position, no_position, {ticked(1)}, 10, 0, false},  // no position: first row, nothing said
        {195000, 605000, {ticked(1)}, 10, 0, false},
        {195000, 605000, {ticked(3), ticked(1)}, 10, 4, false},  // the list's order, not the table's
        {195000, 605000, {ticked(2)}, 1, 2, false},              // the group's second row
        {195000, 605000, {ticked(2), ticked(1)}, 10, 0, false},  // group 2 too detailed at 10 m a pixel
        {200000, 600000, {ticked(1)}, 10, 0, false},             // its corner is in it
        {189999, 605000, {ticked(2)}, 1, 0, true},               // below every picture
        {195000, 605000, {{QStringLiteral(" "), picture_group_key(3)}}, 10, 0, true},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so that a status told in one case is not counted in the
        // next.
        ui::message_recorder rec;
        // Row 0 is both a real find and the fallback when nothing fits; only the status checked
        // next tells the two apart.
        EXPECT_EQ(b->start_row(c.x, c.y, c.ticks, c.m_pixel), c.row) << c.x << ' ' << c.y;
        EXPECT_EQ(rec.statuses(), c.told ? QStringList{QStringLiteral("Nem találtam a pozicióhoz *.bmp file-t!")}
                                         : QStringList{})
            << c.x << ' ' << c.y;
    }
}

TEST(calibration_browser, no_catalogue_is_told_and_opens_nothing)
{
    QTemporaryDir empty;
    ui::message_recorder rec;
    EXPECT_FALSE(calibration_browser::open(empty.path()));
    EXPECT_EQ(rec.statuses(), QStringList{QStringLiteral("Nem található mappich.dbf állomány!")});
}

TEST(calibration_browser, an_edit_is_stored_in_its_row_only_when_the_fields_rules_pass)
{
    shell::dolgozo all_rights;
    // 63 has the six lowest bits set, the save right 4 among them, so a refusal here comes from
    // the fields' rules.
    all_rights.jog = 63;
    catalogue_dir d;
    std::optional<calibration_browser> b = calibration_browser::open(d.pictures());
    ASSERT_TRUE(b);
    // The cases share one row and build on each other: after 12500.5 is stored, the refused 0 must
    // leave 12500.5 in place.
    const struct {
        const char* field;
        QVariant value;
        bool stored;
    } cases[] = {
        {"mph_deovx", QStringLiteral("12500.5"), true},
        {"mph_deovx", 0, false},
        {"mph_deovy", -5, false},
        {"mph_marany", 0, false},
        {"mph_bfeovx", QStringLiteral("nem szám"), false},
        {"mph_nev", QString(31, u'x'), false},  // wider than its field
        {"mph_nev", QStringLiteral("Győr új"), true},
    };
    // The field's name is put into the text because SQL cannot bind a column name as a parameter.
    const auto stored_value = [&](const char* field) {
        return *db::read_value(d.pics, QStringLiteral("SELECT %1 FROM mappich WHERE rowid = 2").arg(QLatin1String(field)));
    };
    for (const auto& c : cases) {
        const QString f = QString::fromLatin1(c.field);
        const QVariant before = stored_value(c.field);
        QVariantMap edited = b->row(1);
        edited[f] = c.value;
        const outcome saved = b->save(1, edited, all_rights);
        EXPECT_EQ(bool(saved), c.stored) << c.field << ' ' << c.value.toString().toStdString();
        if (c.stored) {
            EXPECT_EQ(stored_value(c.field).toString(), c.value.toString()) << c.field;
        } else {
            EXPECT_FALSE(saved.error().isEmpty());
            EXPECT_EQ(stored_value(c.field), before) << c.field;
            // A refused value must not linger in the browser's own row either, or the next edit
            // would start from it.
            EXPECT_NE(b->row(1).value(f), c.value) << c.field;
        }
    }
    // The other rows are untouched.
    EXPECT_EQ(db::read_value(d.pics, QStringLiteral("SELECT mph_nev FROM mappich WHERE rowid = 3"))->toString(),
              QStringLiteral("Részlet"));
}

TEST(calibration_browser, an_edit_is_stored_only_with_the_save_right)
{
    catalogue_dir d;
    std::optional<calibration_browser> b = calibration_browser::open(d.pictures());
    ASSERT_TRUE(b);
    const QVariant before = *db::read_value(d.pics, QStringLiteral("SELECT mph_nev FROM mappich WHERE rowid = 2"));
    QVariantMap edited = b->row(1);
    edited[QStringLiteral("mph_nev")] = QStringLiteral("Győr új");
    // No right at all, then single bits other than 4. 8 is larger than 4 but lacks its bit, so a
    // comparison by size would wrongly let it save.
    for (int jog : {0, 1, 8}) {
        shell::dolgozo reader;
        reader.jog = jog;
        const outcome refused = b->save(1, edited, reader);
        EXPECT_FALSE(refused) << jog;
        EXPECT_EQ(refused.error(), shell::modify_right_text);
        EXPECT_EQ(*db::read_value(d.pics, QStringLiteral("SELECT mph_nev FROM mappich WHERE rowid = 2")), before);
        EXPECT_NE(b->row(1).value(QStringLiteral("mph_nev")), edited.value(QStringLiteral("mph_nev")));
    }
    shell::dolgozo writer;
    // The bit 4 alone is enough, and the same edited map that was refused above now goes through.
    writer.jog = 4;
    EXPECT_TRUE(b->save(1, edited, writer));
    EXPECT_EQ(db::read_value(d.pics, QStringLiteral("SELECT mph_nev FROM mappich WHERE rowid = 2"))->toString(), QStringLiteral("Győr új"));
}
