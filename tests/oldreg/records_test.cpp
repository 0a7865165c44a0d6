// The old registries' memory records over an open VHF/UHF set: defaults at a table's end,
// writes by key, the frequency list of a station brought in line with the table, and ids.

#include "oldreg/free_tables.h"
#include "oldreg/records.h"
#include "oldreg/work_areas.h"

#include "common/test_support.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// Writes and reads the old registries' records through open tables, then checks the outcome in the
// stored files. SetUp creates a VHF/UHF and a microwave set in a temporary directory, and the
// tests reach their tables by alias, with the prefixes "uny" and "mny". Writes go through a
// table_transaction and reach the file with its commit, so a test commits first and then opens the
// file with a separate dbf::reader, or moves the work area and reads the record back. The
// workspace is one instance shared by the tests, which is why TearDown closes its areas.
class old_records : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        ui::message_recorder rec;
        ASSERT_EQ(urh_dbf_open(dir.file(QStringLiteral("urhdbf")), QStringLiteral("uny"), ctx.radioenv), 3061);
        ASSERT_EQ(mikro_dbf_open(dir.file(QStringLiteral("mikrodbf")), QStringLiteral("mny"), ctx.radioenv), 2060);
    }
    void TearDown() override { workspace::instance().close_all(); }
    // The alias has to belong to an open area, because the pointer that find gives is used without
    // a test.
    work_area& area(const char* alias) { return *workspace::instance().find(QString::fromLatin1(alias)); }
    // The frequency rows as the file holds them: (allomasid, afr, vfr, marker, deleted).
    QStringList stored_frequencies()
    {
        QStringList out;
        auto r = dbf::reader::open(QDir(dir.file(QStringLiteral("urhdbf"))).filePath(QStringLiteral("urhfr.dbf")));
        // An EXPECT followed by a plain return, because gtest's ASSERT macros leave with an empty
        // return and so do not compile in a function that gives a value.
        EXPECT_TRUE(r);
        if (!r)
            return out;
        for (quint32 i = 0; i < (*r)->record_count(); ++i) {
            const auto rec = (*r)->read(i);
            // Five decimals make the text comparable with the expected rows, so 150.0 becomes
            // "150.00000". A row marked as deleted is still listed, with " *" at its end, so a
            // test can tell a deleted row from one that is gone.
            out.append(QStringLiteral("%1 %2 %3 %4%5")
                           .arg(rec->values[0].toLongLong())
                           .arg(rec->values[1].toDouble(), 0, 'f', 5)
                           .arg(rec->values[2].toDouble(), 0, 'f', 5)
                           .arg(rec->values[6].toInt())
                           .arg(rec->deleted ? QStringLiteral(" *") : QString()));
        }
        return out;
    }
    // Appends one row in a transaction of its own, so the rows stand in the file in the order of
    // the calls. A failed ASSERT here leaves this helper but not the test that called it.
    void add_frequency(qint64 station, double afr, double vfr)
    {
        urhfrekvencia f;
        f.set(QStringLiteral("allomasid"), double(station));
        f.set(QStringLiteral("afr"), afr);
        f.set(QStringLiteral("vfr"), vfr);
        table_transaction tx;
        ASSERT_EQ(f.write_to_dbf(tx, QStringLiteral("unyfr")), 1);
        ASSERT_TRUE(tx.commit());
    }

    // The reconcile test swaps this with a fresh directory for each of its cases, and
    // stored_frequencies follows because it builds its path from here at the time of the call.
    temp_dir dir;
    shell::app_context ctx;
};

TEST_F(old_records, the_end_of_a_table_reads_as_the_defaults)
{
    area("unytor").go_end();
    urhtorony t;
    // A value other than the default is set first, so the 0.0 found after the read proves that the
    // read replaced it and did not merely leave the record alone.
    t.set(QStringLiteral("allomasid"), 5.0);
    ASSERT_EQ(t.read_from_dbf(QStringLiteral("unytor")), 1);
    EXPECT_EQ(t.value(QStringLiteral("allomasid")).toDouble(), 0.0);
    for (int i = 1; i <= 12; ++i) {
        // The twelve directions go round in steps of 30 degrees: ir1 is 0, ir4 is 90 and ir12 is
        // 330.
        EXPECT_EQ(t.value(QStringLiteral("ir%1").arg(i)).toDouble(), 30.0 * (i - 1)) << i;
        EXPECT_DOUBLE_EQ(t.value(QStringLiteral("erp%1").arg(i)).toDouble(), -99.9) << i;
    }
    urhallomas a;
    ASSERT_EQ(a.read_from_dbf(QStringLiteral("unyall")), 1);
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("pado")).toDouble(), -99.9);
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("szerp5")).toDouble(), -99.9);
    EXPECT_EQ(a.value(QStringLiteral("uhido")).toDate(), QDate::currentDate());
    // The microwave station has defaults of its own: its date stays invalid where the VHF/UHF
    // uhido gets today's date, and its pado is 0.0 where the other is -99.9.
    mikroallomas m;
    ASSERT_EQ(m.read_from_dbf(QStringLiteral("mnyall")), 1);
    EXPECT_FALSE(m.value(QStringLiteral("uzembehely")).toDate().isValid());
    EXPECT_EQ(m.value(QStringLiteral("pado")).toDouble(), 0.0);
}

TEST_F(old_records, every_record_refuses_an_alias_of_a_wrong_type)
{
    // Factories rather than finished objects, so that the loop gets a newly built record of each
    // type and handles them through the common base old_record.
    const std::function<std::unique_ptr<old_record>()> makers[] = {
        [] { return std::make_unique<urhpartner>(); },   [] { return std::make_unique<urhhalozat>(); },
        [] { return std::make_unique<urhallomas>(); },   [] { return std::make_unique<urhfrekvencia>(); },
        [] { return std::make_unique<urhtorony>(); },    [] { return std::make_unique<mikropartner>(); },
        [] { return std::make_unique<mikrohalozat>(); }, [] { return std::make_unique<mikroallomas>(); },
        [] { return std::make_unique<mikroantenna>(); }, [] { return std::make_unique<mikroberendezes>(); },
    };
    for (const auto& make : makers) {
        auto r = make();
        ui::message_recorder rec;
        table_transaction tx;
        // A date stands where the alias should be. The write has to answer -1 and show its message
        // before it touches a table, and the refused write leaves the transaction usable: the
        // commit below still succeeds with nothing in it.
        EXPECT_EQ(r->write_to_dbf(tx, QDate(2020, 1, 1)), -1) << r->table().toStdString();
        EXPECT_TRUE(rec.saw(QStringLiteral("Nem történt adatmentés!"))) << r->table().toStdString();
        ASSERT_TRUE(tx.commit());
        EXPECT_EQ(area("unyfr").image().row_count(), 0);
    }
}

TEST_F(old_records, a_write_finds_its_row_by_key_or_appends_one)
{
    urhpartner p;
    // Codes are character fields aligned to the right with blanks, so 12 in four places is "  12".
    // The same blanks are needed in a seek, since the key is compared as text.
    p.set(QStringLiteral("pekod"), QStringLiteral("  12"));
    p.set(QStringLiteral("nev1"), QStringLiteral("Első"));
    {
        // Both partners are written in one transaction, which shows that a change can collect
        // several rows before its commit.
        table_transaction tx;
        ASSERT_EQ(p.write_to_dbf(tx, QStringLiteral("unypar")), 1);
        urhpartner q;
        q.set(QStringLiteral("pekod"), QStringLiteral("   3"));
        ASSERT_EQ(q.write_to_dbf(tx, QStringLiteral("unypar")), 1);
        ASSERT_TRUE(tx.commit());
    }
    // A blank sorts before a digit, so "   3" comes before "  12" in key order although it was
    // appended later. The write below therefore starts from the wrong row and has to look up its
    // own key; overwriting the current row would destroy partner 3.
    area("unypar").go_top();  // stands on "   3" now
    p.set(QStringLiteral("nev1"), QStringLiteral("Második"));
    table_transaction tx;
    ASSERT_EQ(p.write_to_dbf(tx, QStringLiteral("unypar")), 1);
    ASSERT_TRUE(tx.commit());
    auto r = dbf::reader::open(QDir(dir.file(QStringLiteral("urhdbf"))).filePath(QStringLiteral("urhpar.dbf")));
    ASSERT_TRUE(r);
    ASSERT_EQ((*r)->record_count(), 2u) << "the found row overwritten, no third row";
    // The reader goes by place in the file, not by key: record 0 is "  12", which was appended
    // first, and record 1 is "   3". Value 4 of a partner row is its nev1.
    EXPECT_EQ((*r)->read(0)->values[4].toString(), QStringLiteral("Második"));
    EXPECT_EQ((*r)->read(1)->values[0].toString(), QStringLiteral("   3"));
    urhpartner back;
    area("unypar").seek(QStringLiteral("  12"));
    ASSERT_EQ(back.read_from_dbf(QStringLiteral("unypar")), 1);
    EXPECT_TRUE(back.osszehasonlitas(p));
    back.set(QStringLiteral("nev1"), QStringLiteral("Második   "));
    EXPECT_TRUE(back.osszehasonlitas(p)) << "trailing blanks do not count";
    // A difference in a field that is not part of the key is enough to make two records unequal.
    back.set(QStringLiteral("pvalt_uid"), 2.0);
    EXPECT_FALSE(back.osszehasonlitas(p));
}

// One run of the reconciliation. listed and markers go together by index, so they need the same
// length; expected follows the order of the rows in the file, with deleted rows included.
struct reconcile_case {
    const char* name;
    QList<std::pair<double, double>> listed;
    QList<int> markers;  // the listed objects' markers
    QStringList expected;  // the file's frequency rows afterwards
};

TEST_F(old_records, the_frequency_list_brings_the_table_in_line)
{
    // Each case starts from the same three rows: two pairs of station 1 and one of station 2,
    // which repeats the first pair. A stored pair missing from the list gets marker 3 and is
    // deleted, a listed one takes the marker of its entry, and a new one is appended at the end,
    // after station 2. An entry listed with marker 3 is deleted as well. The row of station 2
    // stays at 0 throughout, so the match must look at the station and not just at the pair.
    const reconcile_case cases[] = {
        {"empty_list", {}, {}, {"1 150.00000 155.00000 3 *", "1 160.00000 165.00000 3 *", "2 150.00000 155.00000 0"}},
        {"stored_and_listed", {{150.0, 155.0}, {160.0, 165.0}}, {2, 2},
         {"1 150.00000 155.00000 2", "1 160.00000 165.00000 2", "2 150.00000 155.00000 0"}},
        {"new_pair", {{150.0, 155.0}, {160.0, 165.0}, {170.0, 175.0}}, {0, 0, 0},
         {"1 150.00000 155.00000 0", "1 160.00000 165.00000 0", "2 150.00000 155.00000 0", "1 170.00000 175.00000 0"}},
        {"listed_with_3", {{150.0, 155.0}, {160.0, 165.0}}, {3, 0},
         {"1 150.00000 155.00000 3 *", "1 160.00000 165.00000 0", "2 150.00000 155.00000 0"}},
    };
    for (const auto& c : cases) {
        // The areas of the previous round have to be closed before the set is opened again under
        // the same "uny" aliases in another directory.
        TearDown();
        temp_dir fresh;
        ctx.radioenv.start_dir = fresh.path();
        {
            ui::message_recorder rec;
            ASSERT_EQ(urh_dbf_open(fresh.file(QStringLiteral("urhdbf")), QStringLiteral("uny"), ctx.radioenv), 3061);
        }
        // From here dir names the set of this round, which is where stored_frequencies looks for
        // the file.
        std::swap(dir, fresh);
        add_frequency(1, 150.0, 155.0);
        add_frequency(1, 160.0, 165.0);
        add_frequency(2, 150.0, 155.0);
        urhallomasfreki list;
        list.allomasid = 1;
        for (qsizetype i = 0; i < c.listed.size(); ++i) {
            // The entries carry no allomasid. The appended row of the case new_pair is still
            // expected to begin with 1, so the list's write has to supply the station itself.
            urhfrekvencia f;
            f.set(QStringLiteral("afr"), c.listed[i].first);
            f.set(QStringLiteral("vfr"), c.listed[i].second);
            f.set(QStringLiteral("fvalt_uid"), double(c.markers[i]));
            list.fr.append(f);
        }
        // The list keeps its count apart from the entries, so a list built by hand must set it to
        // match them.
        list.fr_darab = int(list.fr.size());
        table_transaction tx;
        ASSERT_EQ(list.write_to_dbf(tx, QStringLiteral("unyfr"), 1), 1) << c.name;
        ASSERT_TRUE(tx.commit()) << c.name;
        EXPECT_EQ(stored_frequencies(), c.expected) << c.name;
        // Gives the fixture its own directory back; the one of this round then goes out of scope
        // with fresh.
        std::swap(dir, fresh);
    }
}

TEST_F(old_records, frequency_lists_read_with_channel_names_and_compare_in_order)
{
    // The pair with the higher frequencies is added first, and the list below is expected to begin
    // with it, so the reading does not sort by frequency.
    add_frequency(4, 160.0, 155.4);
    add_frequency(4, 150.0, 155.0);
    urhallomasfreki a;
    ASSERT_EQ(a.read_from_dbf(QStringLiteral("unyfr"), 4), 1);
    ASSERT_EQ(a.fr_darab, 2);
    // One line for a pair, ended by CR and LF: two frequencies right-aligned in 11 places with
    // five decimals, then columns of 2 and 10 characters, both blank here.
    EXPECT_EQ(a.lista, QStringLiteral("  160.00000|  155.40000|  |          \r\n"
                                      "  150.00000|  155.00000|  |          \r\n"));
    urhallomasfreki b = a;
    EXPECT_TRUE(a.osszehasonlitas(b));
    std::swap(b.fr[0], b.fr[1]);
    EXPECT_FALSE(a.osszehasonlitas(b)) << "the same pairs in another order";
    b = a;
    // Frequencies compare at five decimals: 155.000001 rounds to 155.00000 and counts as equal,
    // while 155.00001 further down differs in the last place kept.
    b.fr[1].set(QStringLiteral("vfr"), 155.000001);
    EXPECT_TRUE(a.osszehasonlitas(b)) << "below the tables' precision";
    b.fr[1].set(QStringLiteral("vfr"), 155.00001);
    EXPECT_FALSE(a.osszehasonlitas(b));
    ui::message_recorder rec;
    EXPECT_EQ(a.read_from_dbf(QDate(2020, 1, 1), 4), -1);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem történt adatolvasás!")));
    table_transaction tx;
    // This alias is open and of the right type, but it names another table. The refusal must come
    // before a row is appended, which the row count of the partners confirms.
    EXPECT_EQ(a.write_to_dbf(tx, QStringLiteral("unypar"), 4), -1) << "the partners are no frequency table";
    EXPECT_TRUE(rec.saw(QStringLiteral("Nem történt adatmentés!")));
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(area("unypar").image().row_count(), 0);
}

TEST_F(old_records, a_table_another_program_changed_is_read_again_before_a_write)
{
    urhpartner first;
    first.set(QStringLiteral("pekod"), QStringLiteral("   1"));
    {
        table_transaction tx;
        // Fills the work area and the file with the same single row, so the program's image is out
        // of date once the file is replaced below.
        ASSERT_EQ(first.write_to_dbf(tx, QStringLiteral("unypar")), 1);
        ASSERT_TRUE(tx.commit());
    }
    // A peer appends a partner behind the program's back.
    const QString path = area("unypar").image().path();
    {
        auto r = dbf::reader::open(path);
        ASSERT_TRUE(r);
        QList<QVariantList> rows{(*r)->read(0)->values};
        // The peer's row is a copy of the stored one with another code, so it fits the layout of
        // the table field by field.
        QVariantList peer = rows[0];
        peer[0] = QStringLiteral("   9");
        rows.append(peer);
        // The definition is copied out first because the reader is released on the next line, and
        // that has to happen before its file is written anew.
        const db::table_def def = (*r)->layout().table_def();
        r->reset();
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        ASSERT_TRUE(dbf::write_table(path, def, rows, o));
    }
    urhpartner second;
    second.set(QStringLiteral("pekod"), QStringLiteral("   5"));
    table_transaction tx;
    // The image still knows one row at this point. Writing from it would lose partner 9, so the
    // table has to be read again first; the new row then lands at index 2, behind the peer's row
    // at index 1.
    ASSERT_EQ(second.write_to_dbf(tx, QStringLiteral("unypar")), 1);
    ASSERT_TRUE(tx.commit());
    auto r = dbf::reader::open(path);
    ASSERT_TRUE(r);
    ASSERT_EQ((*r)->record_count(), 3u) << "the peer's row kept";
    EXPECT_EQ((*r)->read(1)->values[0].toString(), QStringLiteral("   9"));
    EXPECT_EQ((*r)->read(2)->values[0].toString(), QStringLiteral("   5"));
    EXPECT_EQ(area("unypar").image().row_count(), 3) << "the program sees the peer's row too";
    EXPECT_TRUE(area("unypar").seek(QStringLiteral("   9")));
}

// A user's tower table whose station id is an integer field, as a Visual FoxPro peer makes it.
TEST_F(old_records, an_integer_id_field_of_a_users_table_stays_integer)
{
    // The set made by SetUp must be closed before one of its files is replaced.
    workspace::instance().close_all();
    const QString path = QDir(dir.file(QStringLiteral("urhdbf"))).filePath(QStringLiteral("urhtor.dbf"));
    // Works on a copy, so the catalogue keeps its own definition. An integer field of Visual
    // FoxPro is stored as four binary bytes, hence the width of 4.
    db::table_def def = *oldreg_catalogue().table(QStringLiteral("urhtor"));
    def.fields[0].type = db::field_type::integer;
    def.fields[0].width = 4;
    dbf::write_options o;
    o.kind = dbf::dialect::visual_foxpro;
    ASSERT_TRUE(dbf::write_table(path, def, {}, o));
    {
        ui::message_recorder rec;
        ASSERT_EQ(urh_dbf_open(dir.file(QStringLiteral("urhdbf")), QStringLiteral("uny"), ctx.radioenv), 3060);
    }
    urhtorony t;
    // The record takes the id as a double, as in the other tests; turning it into the field's
    // integer form is left to the write.
    t.set(QStringLiteral("allomasid"), 42.0);
    t.set(QStringLiteral("heff3"), 120.0);
    table_transaction tx;
    ASSERT_EQ(t.write_to_dbf(tx, QStringLiteral("unytor")), 1);
    ASSERT_TRUE(tx.commit());
    auto r = dbf::reader::open(path);
    ASSERT_TRUE(r);
    // The write has to keep the user's dialect and field type and must not recast the table in the
    // catalogue's form.
    EXPECT_EQ((*r)->layout().kind, dbf::dialect::visual_foxpro);
    EXPECT_EQ((*r)->fields()[0].def.type, db::field_type::integer);
    ASSERT_EQ((*r)->record_count(), 1u);
    EXPECT_EQ((*r)->read(0)->values[0].toLongLong(), 42);
    // The key is built 10 places wide although the field itself has width 4, so the search key
    // does not follow the width of the stored field.
    ASSERT_TRUE(area("unytor").seek(number_key(42, 10, 0)));
    urhtorony back;
    ASSERT_EQ(back.read_from_dbf(QStringLiteral("unytor")), 1);
    EXPECT_TRUE(back.osszehasonlitas(t));
}

// A table of an earlier system with a field of the user's own in front of the program's: a
// record reads each of its fields from that field's own place, and its write keeps the user's
// field as it was.
TEST_F(old_records, a_users_own_field_in_front_moves_no_value_of_the_record)
{
    workspace::instance().close_all();
    const QString path = QDir(dir.file(QStringLiteral("urhdbf"))).filePath(QStringLiteral("urhtor.dbf"));
    db::table_def def = *oldreg_catalogue().table(QStringLiteral("urhtor"));
    db::field_def own;
    own.name = QStringLiteral("MEGJ");
    own.width = 12;
    def.fields.prepend(own);
    QVariantList row;
    // A numeric field gets its own index as its value, since row.size() is the number of values
    // appended before it: the field at index 3 holds 3.0. A record that read by the catalogue's
    // places would be off by one and show at once. The station id gets 7 instead, to serve as the
    // key for the seek.
    for (const db::field_def& f : def.fields)
        row.append(f.name == u"MEGJ"                          ? QVariant(QStringLiteral("saját adat"))
                   : f.name.compare(u"allomasid", Qt::CaseInsensitive) == 0 ? QVariant(7.0)
                   : f.type == db::field_type::numeric        ? QVariant(double(row.size()))
                                                              : QVariant());
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    ASSERT_TRUE(dbf::write_table(path, def, {row}, o));
    {
        ui::message_recorder rec;
        ASSERT_GT(urh_dbf_open(dir.file(QStringLiteral("urhdbf")), QStringLiteral("uny"), ctx.radioenv), 0);
    }
    ASSERT_TRUE(area("unytor").seek(number_key(7, 10, 0)));
    urhtorony t;
    ASSERT_EQ(t.read_from_dbf(QStringLiteral("unytor")), 1);
    // Starts at 1 to leave out the user's field at index 0. The station id is skipped here and
    // checked on its own below.
    for (int i = 1; i < def.fields.size(); ++i) {
        if (def.fields[i].type == db::field_type::numeric && def.fields[i].name.compare(u"allomasid", Qt::CaseInsensitive) != 0) {
            EXPECT_EQ(t.value(def.fields[i].name.toLower()).toDouble(), double(i)) << def.fields[i].name.toStdString();
        }
    }
    EXPECT_EQ(t.value(QStringLiteral("allomasid")).toDouble(), 7.0);
    EXPECT_FALSE(t.value(QStringLiteral("megj")).isValid());  // not a field of the record

    t.set(QStringLiteral("ir2"), 45.0);
    table_transaction tx;
    // The area still stands on the row found by the seek, and the write goes to that row: the file
    // must hold one record afterwards.
    ASSERT_TRUE(t.write_here(tx, area("unytor")));
    ASSERT_TRUE(tx.commit());
    auto r = dbf::reader::open(path);
    ASSERT_TRUE(r);
    ASSERT_EQ((*r)->record_count(), 1u);
    const auto stored = (*r)->read(0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->values[0].toString(), QStringLiteral("saját adat"));
    // Looks ir2 up by name in the widened definition, because its place there is one further than
    // in the catalogue.
    for (int i = 1; i < def.fields.size(); ++i) {
        if (def.fields[i].name.compare(u"ir2", Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(stored->values[i].toDouble(), 45.0);
        }
    }
}

TEST_F(old_records, a_new_station_id_passes_the_deleted_ones)
{
    for (int id = 1; id <= 7; ++id) {
        urhallomas a;
        // Pads the station code to three places, so id 1 gives "  1" and the seven codes differ.
        a.set(QStringLiteral("aakod"), QStringLiteral("%1").arg(id, 3));
        a.set(QStringLiteral("allomasid"), double(id));
        table_transaction tx;
        ASSERT_EQ(a.write_to_dbf(tx, QStringLiteral("unyall")), 1);
        ASSERT_TRUE(tx.commit());
    }
    work_area& all = area("unyall");
    // The seek below is by station id, so the area has to be switched to that order first.
    all.set_order(QStringLiteral("allomasid"));
    ASSERT_TRUE(all.seek(number_key(7, 10, 0)));
    table_transaction tx;
    ASSERT_TRUE(tx.remove(all));
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(all.image().order(QStringLiteral("allomasid")).size(), 6);
    // After the removal the order holds six ids, the highest being 6. Counting on from those would
    // give 7 again, the id of the deleted station; 8 shows that deleted rows are taken into
    // account too.
    EXPECT_EQ(next_allomasid(all), 8);
}

}  // namespace
