// Changing DBF tables in place: what an xBase peer reads afterwards, what stays as it was,
// and a change that fails or is cut off putting every table back.

#include "dbf_test_support.h"

#include "common/dbf_faults.h"
#include "common/test_support.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/table_change.h"
#include "platform/dbf/writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::dbf::dialect;
namespace check = qaltin::testing::dbf_check;

namespace {

check::sample station_rows()
{
    check::sample s;
    s.table.name = QStringLiteral("allomas");
    s.table.fields = {check::def("kod", "C 4"), check::def("nev", "C 20"), check::def("afr", "N 11.5"),
                      check::def("datum", "D"), check::def("aktiv", "L")};
    s.rows = {{QStringLiteral("   1"), QStringLiteral("Győr"), 146.5, QDate(1998, 3, 5), true},
              {QStringLiteral("   2"), QStringLiteral("Pécs"), 160.025, QDate(1999, 12, 31), false},
              {QStringLiteral("   3"), QStringLiteral("Eger"), 0.0, QDate(2001, 1, 1), true}};
    s.deleted = {false, false, false};
    return s;
}

// A FoxPro 2 table in code page 852 with a structural index, as an earlier system leaves it.
QString write_peer_table(const temp_dir& dir, const QString& name, const check::sample& s)
{
    const QString path = dir.file(name + QStringLiteral(".dbf"));
    dbf::write_options o;
    o.kind = dialect::foxpro2;
    o.code_page = 852;
    o.last_update = QDate(2001, 2, 3);
    EXPECT_TRUE(dbf::write_table(path, s.table, s.rows, o));
    QByteArray b = read_file(path);
    b[28] = char(0x01);
    EXPECT_TRUE(write_file(path, b));
    EXPECT_TRUE(write_file(dir.file(name + QStringLiteral(".cdx")), QByteArray(1024, 'x')));
    return path;
}

TEST(dbf_table_change, updates_appends_and_deletes_keeping_the_peer_layout)
{
    temp_dir dir;
    check::sample s = station_rows();
    const QString path = write_peer_table(dir, QStringLiteral("urhall"), s);
    const QByteArray before = read_file(path);

    dbf::table_change c(dir.path());
    const QVariantList changed{QStringLiteral("   2"), QStringLiteral("Árvíztűrő"), 160.03125, QDate(2002, 6, 7), true};
    const QVariantList added{QStringLiteral("   4"), QStringLiteral("Sopron ő"), 446.1, QVariant(), false};
    ASSERT_TRUE(c.overwrite(path, 1, changed));
    const auto index = c.append(path, added);
    ASSERT_TRUE(index);
    EXPECT_EQ(*index, 3u);
    ASSERT_TRUE(c.set_deleted(path, 0, true));
    // Nothing reaches the file before the commit.
    EXPECT_EQ(read_file(path), before);
    ASSERT_TRUE(c.commit());

    const QByteArray after = read_file(path);
    const int header_length = quint8(before[8]) | quint8(before[9]) << 8;
    EXPECT_EQ(after[0], before[0]) << "dialect";
    EXPECT_EQ(after[29], before[29]) << "code-page mark";
    EXPECT_EQ(after.mid(32, header_length - 32), before.mid(32, header_length - 32)) << "fields";
    EXPECT_EQ(quint8(after[4]), 4u) << "record count";
    EXPECT_EQ(quint8(after[28]) & 0x01, 0) << "index flag";
    EXPECT_EQ(after.right(1), QByteArray("\x1A"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("urhall.cdx"))));
    EXPECT_FALSE(dbf::has_journal(dir.path()));
    EXPECT_TRUE(after.contains(QByteArray("\xB5rv\xA1zt\xFBr\x8B"))) << "the text in code page 852";

    s.rows[1] = changed;
    s.rows.append(added);
    s.deleted = {true, false, false, false};
    auto r = dbf::reader::open(path);
    ASSERT_TRUE(r);
    ASSERT_EQ((*r)->record_count(), 4u);
    for (quint32 i = 0; i < 4; ++i) {
        const auto rec = (*r)->read(i);
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->deleted, s.deleted[i]) << i;
        EXPECT_EQ(rec->values.value(1).toString(), s.rows[i].value(1).toString()) << i;
    }
    if (!check::python_with_dbf().isEmpty())
        check::compare(s, check::read_with_python_dbf(path), {.knows_nulls = false}, "python3-dbf");
    if (have_program(QStringLiteral("dbview"))) {
        // dbview trims the leading blanks of the codes too.
        check::sample trimmed = s;
        for (QVariantList& row : trimmed.rows)
            row[0] = row[0].toString().trimmed();
        check::compare(trimmed, check::read_with_dbview(path, s.table, 852), {.knows_nulls = false}, "dbview");
    }
}

struct refused_change {
    const char* name;
    quint32 index;
    QVariantList values;
    const char* error;
};

TEST(dbf_table_change, refuses_values_the_fields_cannot_hold)
{
    const refused_change cases[] = {
        {"text_too_long", 0, {QStringLiteral("   1"), QString(21, u'a'), 1.0, QDate(), true}, "legfeljebb 20 karakter"},
        {"number_too_wide", 0, {QStringLiteral("   1"), QString(), 1e7, QDate(), true}, "nem fér el a mezőben"},
        {"outside_code_page", 0, {QStringLiteral("   1"), QStringLiteral("€"), 1.0, QDate(), true}, "852 kódlapon"},
        {"no_such_record", 7, {QStringLiteral("   1"), QString(), 1.0, QDate(), true}, "nincs 8. rekordja"},
        {"too_few_values", 0, {QStringLiteral("   1")}, "5 mezőhöz 1 érték"},
    };
    for (const auto& c : cases) {
        temp_dir dir;
        const QString path = write_peer_table(dir, QStringLiteral("t"), station_rows());
        const QByteArray before = read_file(path);
        dbf::table_change ch(dir.path());
        const outcome o = ch.overwrite(path, c.index, c.values);
        ASSERT_FALSE(o) << c.name;
        EXPECT_TRUE(o.error().contains(QString::fromUtf8(c.error))) << c.name << ": " << o.error().toStdString();
        ASSERT_TRUE(ch.commit()) << c.name;
        EXPECT_EQ(read_file(path), before) << c.name;
    }
}

TEST(dbf_table_change, a_write_failing_midway_puts_every_table_back)
{
    temp_dir dir;
    const QString first = write_peer_table(dir, QStringLiteral("a"), station_rows());
    const QString second = write_peer_table(dir, QStringLiteral("b"), station_rows());
    const QByteArray first_before = read_file(first);
    const QByteArray second_before = read_file(second);
    // The second table's index cannot be moved aside: a directory holds the name.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("b.cdx.qaltin-regi/x")));

    dbf::table_change c(dir.path());
    ASSERT_TRUE(c.overwrite(first, 0, {QStringLiteral("   9"), QStringLiteral("Új"), 1.0, QDate(2020, 1, 1), false}));
    ASSERT_TRUE(c.append(first, {QStringLiteral("  10"), QStringLiteral("Új"), 1.0, QDate(2020, 1, 1), false}));
    ASSERT_TRUE(c.set_deleted(second, 2, true));
    const outcome o = c.commit();
    ASSERT_FALSE(o);
    EXPECT_TRUE(o.error().contains(u"b.cdx")) << o.error().toStdString();
    EXPECT_TRUE(o.error().contains(u"Egyik tábla sem változott")) << o.error().toStdString();
    EXPECT_EQ(read_file(first), first_before);
    EXPECT_EQ(read_file(second), second_before);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("a.cdx"))));
    EXPECT_FALSE(dbf::has_journal(dir.path()));
}

// A table that cannot be written, met at its open, at its first write, or at its first write
// with the roll-back of the tables before it failing too: the change is refused or put back
// whole, or said to be half done and put back by the next opening.
TEST(dbf_table_change, a_table_that_cannot_be_written_never_leaves_a_silent_half_change)
{
    using fault = qaltin::testing::dbf_fault;
    using ending = dbf::table_change::ending;
    struct fault_case {
        const char* what;
        const char* table;
        fault::where where;
        ending end;
    };
    const fault_case cases[] = {
        {"second, at open", "b", fault::at_open, ending::refused},
        {"last, at open", "c", fault::at_open, ending::refused},
        {"second, at write", "b", fault::at_write, ending::rolled_back},
        {"last, at write", "c", fault::at_write, ending::rolled_back},
        {"second, roll-back fails", "b", fault::at_roll_back, ending::half_done},
        {"last, roll-back fails", "c", fault::at_roll_back, ending::half_done},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        QStringList paths;
        for (const char* t : {"a", "b", "c"})
            paths << write_peer_table(dir, QString::fromLatin1(t), station_rows());
        const auto before = file_digests(dir.path());
        const QString failing = dir.file(QString::fromLatin1(c.table) + QStringLiteral(".dbf"));

        dbf::table_change ch(dir.path());
        for (const QString& p : paths) {
            ASSERT_TRUE(ch.overwrite(p, 1, {QStringLiteral("   8"), QStringLiteral("Új név"), 1.5, QDate(2020, 1, 1), false}));
            ASSERT_TRUE(ch.append(p, {QStringLiteral("   9"), QStringLiteral("Új"), 2.5, QDate(2020, 1, 2), true}));
        }
        fault f(failing, c.where);
        if (!f.unavailable().isEmpty())
            GTEST_SKIP() << f.unavailable().toStdString();
        const outcome o = ch.commit();
        EXPECT_TRUE(f.met());
        f.release();
        ASSERT_FALSE(o);
        const std::string text = o.error().toStdString();
        EXPECT_EQ(ch.last_ending(), c.end) << text;
        EXPECT_TRUE(o.error().contains(QDir::toNativeSeparators(failing))) << text;
        if (c.end == ending::half_done) {
            EXPECT_TRUE(o.error().contains(dbf::half_done_text())) << text;
            EXPECT_FALSE(o.error().contains(u"Egyik tábla sem változott")) << text;
            EXPECT_TRUE(o.error().contains(u"„a.dbf”")) << "the table it could not put back: " << text;
            EXPECT_TRUE(dbf::has_journal(dir.path()));
            EXPECT_NE(file_digests(dir.path()), before);
            // The next opening puts every table back.
            ASSERT_TRUE(dbf::roll_back_journal(dir.path()));
        } else {
            EXPECT_TRUE(o.error().contains(u"Egyik tábla sem változott")) << text;
            // The system's reason in the program's words (a held or read-only file).
            EXPECT_TRUE(o.error().contains(u"Nincs jogosultság a fájl vagy a könyvtár írásához")) << text;
        }
        EXPECT_EQ(file_digests(dir.path()), before);
    }
}

// A table removed between the read and the commit refuses the change and is not made anew.
TEST(dbf_table_change, a_table_gone_since_it_was_read_refuses_the_change)
{
    temp_dir dir;
    const QString first = write_peer_table(dir, QStringLiteral("a"), station_rows());
    const QString second = write_peer_table(dir, QStringLiteral("b"), station_rows());
    const QByteArray first_before = read_file(first);
    dbf::table_change c(dir.path());
    ASSERT_TRUE(c.set_deleted(first, 0, true));
    ASSERT_TRUE(c.set_deleted(second, 0, true));
    ASSERT_TRUE(QFile::remove(second));
    const outcome o = c.commit();
    ASSERT_FALSE(o);
    EXPECT_EQ(c.last_ending(), dbf::table_change::ending::refused);
    EXPECT_TRUE(o.error().contains(u"b.dbf")) << o.error().toStdString();
    EXPECT_TRUE(o.error().contains(u"A fájl vagy a könyvtár nem létezik.")) << o.error().toStdString();
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(read_file(first), first_before);
    EXPECT_FALSE(dbf::has_journal(dir.path()));
}

// A journal cut off at any byte puts back what its whole entries hold, and the tables read as
// they did before the change: the journal reaches the disk before the first data byte.
TEST(dbf_table_change, a_journal_cut_off_anywhere_rolls_back_to_the_old_tables)
{
    temp_dir dir;
    const QString path = write_peer_table(dir, QStringLiteral("t"), station_rows());
    const QByteArray before = read_file(path);
    const QByteArray index_before = read_file(dir.file(QStringLiteral("t.cdx")));
    // The journal a change over this table writes, taken from a change that is then undone.
    QList<dbf::journal_entry> entries = {
        {dbf::journal_entry::length, QStringLiteral("t.dbf"), before.size(), {}, {}},
        {dbf::journal_entry::bytes, QStringLiteral("t.dbf"), 0, before.left(32), {}},
        {dbf::journal_entry::bytes, QStringLiteral("t.dbf"), before.size() - 1, before.right(1), {}},
        {dbf::journal_entry::moved, QStringLiteral("t.cdx"), 0, {}, QStringLiteral("t.cdx.qaltin-regi")},
    };
    const QByteArray journal = dbf::encode_journal(entries);
    for (qsizetype cut = 0; cut <= journal.size(); cut += 7) {
        // The change as far as it got: the data written only once the whole journal was there.
        ASSERT_TRUE(write_file(path, before));
        ASSERT_TRUE(write_file(dir.file(QStringLiteral("t.cdx")), index_before));
        if (cut == journal.size()) {
            QByteArray changed = before;
            changed[4] = char(9);
            changed.append(QByteArray(40, 'z'));
            ASSERT_TRUE(write_file(path, changed));
            ASSERT_TRUE(QFile::rename(dir.file(QStringLiteral("t.cdx")), dir.file(QStringLiteral("t.cdx.qaltin-regi"))));
        }
        ASSERT_TRUE(write_file(dbf::journal_path(dir.path()), journal.left(cut)));
        ASSERT_TRUE(dbf::roll_back_journal(dir.path())) << cut;
        EXPECT_EQ(read_file(path), before) << cut;
        EXPECT_EQ(read_file(dir.file(QStringLiteral("t.cdx"))), index_before) << cut;
        EXPECT_FALSE(dbf::has_journal(dir.path())) << cut;
    }
}

// Without a journal, opening a directory removes the index files a committed change moved
// aside (in any case of the name) and nothing else: not a table, not a name that only holds the
// marker inside, not a directory of that name.
TEST(dbf_table_change, a_directory_without_a_journal_loses_only_its_moved_aside_index_files)
{
    temp_dir dir;
    const QStringList gone = {QStringLiteral("t.cdx.qaltin-regi"), QStringLiteral("U.CDX.QALTIN-REGI"), QStringLiteral("Árvíz.CDX.Qaltin-Regi")};
    const QStringList kept = {QStringLiteral("t.dbf"), QStringLiteral("t.cdx"), QStringLiteral("t.qaltin-regi.cdx"),
                              QStringLiteral(".rejtett.cdx.qaltin-regi"), QStringLiteral("qaltin-regi")};
    for (const QString& n : gone + kept)
        ASSERT_TRUE(write_file(dir.file(n), "x")) << n.toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("d.cdx.qaltin-regi")));
    ASSERT_TRUE(dbf::roll_back_journal(dir.path()));
    for (const QString& n : gone)
        EXPECT_FALSE(QFileInfo::exists(dir.file(n))) << n.toStdString();
    for (const QString& n : kept)
        EXPECT_EQ(read_file(dir.file(n)), QByteArray("x")) << n.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("d.cdx.qaltin-regi"))).isDir());
}

TEST(dbf_table_change, refuses_journals_that_name_files_elsewhere)
{
    const char* names[] = {"../t.dbf", "a/b.dbf", "..", ""};
    for (const char* n : names) {
        const QByteArray j = dbf::encode_journal({{dbf::journal_entry::bytes, QString::fromUtf8(n), 0, "x", {}}});
        EXPECT_FALSE(dbf::parse_journal(j)) << n;
    }
    EXPECT_FALSE(dbf::parse_journal("not a journal at all"));
}

}  // namespace
