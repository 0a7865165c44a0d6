// The logic behind the antenna register's tick list and table editor: the rows they show,
// and their writes, which land whole or not at all.

#include "antenna_logic_fixture.h"

#include "station/antenna/antenna_imports.h"
#include "station/antenna/antenna_table.h"

namespace antenna_testing {
namespace {

// A trigger that refuses to change the row with the given key: the write fails midway.
void refuse_updates_of(const db::database& db, const QString& table, const QString& key_field, qint64 key)
{
    // Filling the placeholders takes two steps: the table and key field go in together as %1 and
    // %2, then the key as %3. RAISE(ABORT) undoes only the statement that hit the trigger, so
    // earlier updates of the same transaction stay until the code under test rolls them back. That
    // is what makes the all-or-nothing tests meaningful. A failed ASSERT_TRUE leaves only this
    // helper, and the calling test carries on.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON %1 WHEN OLD.%2 = %3 "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(table, key_field)
                            .arg(key)));
}

// Each test starts with a work table of three unticked rows.
class AntennaTickList : public AntennaRegister {
protected:
    void SetUp() override
    {
        AntennaRegister::SetUp();
        auto made = create_work_table(ctx.radioenv, antenna_list_def());
        ASSERT_TRUE(made.ok());
        list = *made;
        // The rows share antid 7, so the tests tell them apart by name and rowid.
        for (const char* name : {"Első", "Második", "Harmadik"})
            ASSERT_TRUE(list.insert(antenna_list_def(), {{"masol", false}, {"nev", QString::fromUtf8(name)}, {"antid", 7}}));
    }
    // Reads the table again on each call, so the ticks compared are the stored ones and not those
    // of rows fetched before the write.
    QList<bool> ticks()
    {
        QList<bool> out;
        const auto rows = read_antenna_list(list);
        for (const antenna_list_row& r : *rows)
            out.append(r.masol);
        return out;
    }
    db::database list;
};

TEST_F(AntennaTickList, RowsInListOrderAndTicksWrittenTogether)
{
    const auto rows = read_antenna_list(list);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 3);
    // Insertion order puts Második at index 1; sorting by name would put Harmadik there.
    EXPECT_EQ(rows->at(1).shown.first(), QStringLiteral("Második"));
    EXPECT_EQ(rows->at(1).shown.size(), 10);
    EXPECT_EQ(rows->at(1).shown.last(), QStringLiteral("7"));

    // The middle row is left out of the call and must keep its false.
    EXPECT_TRUE(write_antenna_ticks(list, {{rows->at(0).rowid, true}, {rows->at(2).rowid, true}}).ok());
    EXPECT_EQ(ticks(), (QList<bool>{true, false, true}));
}

TEST_F(AntennaTickList, AFailedWriteLeavesEveryTickAsItWas)
{
    const auto rows = read_antenna_list(list);
    ASSERT_TRUE(rows.ok());
    // The refused row comes second in the list below, so a write that goes in list order has
    // already ticked the first row when it fails.
    refuse_updates_of(list, QStringLiteral("tmpantennalist"), QStringLiteral("rowid"), rows->at(1).rowid);
    const outcome written = write_antenna_ticks(list, {{rows->at(0).rowid, true}, {rows->at(1).rowid, true}});
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(written.error().contains(QStringLiteral("Nem sikerült a kijelölést menteni")));
    EXPECT_EQ(ticks(), (QList<bool>{false, false, false}));
    // A row that is gone is a failure too, not a silent skip.
    EXPECT_FALSE(write_antenna_ticks(list, {{rows->at(0).rowid, true}, {9999, true}}).ok());
    // The trigger guards only the middle row, so this failure comes from 9999 alone. An UPDATE
    // that matches no row is not an SQL error, so the write has to notice the missing row itself
    // and take back the first tick.
    EXPECT_EQ(ticks(), (QList<bool>{false, false, false}));
}

class AntennaTable : public AntennaRegister {
protected:
    // Reads the field from the registry, past anything the table editor may hold. The row must
    // exist, because the result is dereferenced unchecked.
    QVariant stored(qint64 antid, const QString& field)
    {
        return (*reg().session().read_row(QStringLiteral("antenna"), QStringLiteral("antid"), antid))->value(field);
    }
};

TEST_F(AntennaTable, RowsInNameOrderAndACheckedChangeIsWritten)
{
    // B is saved before A, so the order of saving and the order of names differ and the expected
    // {a, b} can only come from sorting.
    const qint64 b = save_new(QStringLiteral("B"), QStringLiteral("T"));
    reg().new_record();
    const qint64 a = save_new(QStringLiteral("A"), QStringLiteral("T"));
    EXPECT_EQ(*antenna_table_ids(reg().session()), (QList<qint64>{a, b}));

    EXPECT_TRUE(antenna_table_change(reg().session(), b, QStringLiteral("gyarto"), QStringLiteral("Gyár")));
    EXPECT_EQ(stored(b, QStringLiteral("gyarto")).toString(), QStringLiteral("Gyár"));
    // The number is typed with a decimal comma and must arrive in the registry as 12.5.
    EXPECT_TRUE(antenna_table_change(reg().session(), b, QStringLiteral("nyereseg"), QStringLiteral("12,5")));
    EXPECT_DOUBLE_EQ(stored(b, QStringLiteral("nyereseg")).toDouble(), 12.5);
    // A change that succeeds shows no message.
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(AntennaTable, RefusedOrFailedChangesLeaveTheRow)
{
    const qint64 id = save_new(QStringLiteral("A"), QStringLiteral("T"));
    struct refusal {
        const char* field;
        const char* entered;
        const char* message;
    };
    // Two kinds of refusal: 12x does not parse as a number, while 4711 parses but names no stored
    // pattern.
    for (const refusal& c : {refusal{"nyereseg", "12x", "Hibás szám: >12x<"},
                             refusal{"irkarid_hor", "4711", "Nincs 4711 azonosítójú iránykarakterisztika!"}}) {
        // Without this, a message from the previous case could satisfy the check below.
        rec.clear();
        EXPECT_FALSE(antenna_table_change(reg().session(), id, QString::fromLatin1(c.field), QString::fromLatin1(c.entered)))
            << c.field;
        EXPECT_TRUE(rec.saw(QString::fromUtf8(c.message))) << c.field;
    }
    EXPECT_DOUBLE_EQ(stored(id, QStringLiteral("nyereseg")).toDouble(), 0);
    EXPECT_EQ(stored(id, QStringLiteral("irkarid_hor")).toLongLong(), 0);

    rec.clear();
    // From here the entered value is acceptable and the database refuses the write, so the message
    // is about saving and not about the input.
    refuse_updates_of(db(), QStringLiteral("antenna"), QStringLiteral("antid"), id);
    EXPECT_FALSE(antenna_table_change(reg().session(), id, QStringLiteral("gyarto"), QStringLiteral("Gyár")));
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem sikerült elmenteni az antenna adatait")));
    EXPECT_EQ(stored(id, QStringLiteral("gyarto")).toString(), QString());
}

}  // namespace
}  // namespace antenna_testing
