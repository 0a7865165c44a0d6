// The shared channel-name table of the old registries: opened under `nycsatnev` (from the
// template when missing), its two orders, edits through the field rules written in place in
// the DBF, the blank row at the end, deletion, and the save right.

#include "oldreg/channels/csatnev_table.h"
#include "oldreg/free_tables.h"

#include "change_fault_support.h"
#include "common/test_support.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::oldreg::csatnev_session;
using qaltin::oldreg::csatnev_table;
using qaltin::oldreg::workspace;

namespace {

// Gives each test its own start directory with a reference and a template directory in it, both
// without a table. A test puts the table where its case needs it, works through a session, and
// then reads the file back by a separate reader. The recorder is a member, so it catches the
// messages of the whole test.
class channel_names : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.set_default();
        env.start_dir = dir.path();
        refdir = dir.file(QStringLiteral("refdbf"));
        minta = dir.file(QStringLiteral("refdbf/mintadbf"));
        ASSERT_TRUE(QDir().mkpath(minta));
        // This is the value that carries the save right; the test without the right uses 1 | 8,
        // which lacks it.
        writer.jog = 2;
    }
    // The work areas belong to a shared workspace that outlives the test, so they are closed here,
    // before the temporary directory is destroyed with the fixture.
    void TearDown() override { workspace::instance().close_all(); }

    // A channel row: name, transmit and receive frequency, bandwidth, band, company.
    static QVariantList channel(const char* name, double afr, double vfr, const char* savszel, const char* sav = "M",
                                const char* cegnev = "")
    {
        return {QString::fromUtf8(name), afr, vfr, QStringLiteral("F"), QString::fromUtf8(savszel), QString::fromUtf8(sav),
                QString::fromUtf8(cegnev)};
    }
    void put_table(const QString& in_dir, const QList<QVariantList>& rows)
    {
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        o.code_page = 1250;
        ASSERT_TRUE(dbf::write_table(QDir(in_dir).filePath(QStringLiteral("csatornanev.dbf")),
                                     *oldreg::oldreg_catalogue().table(QStringLiteral("csatornanev")), rows, o));
    }
    // Rows are numbered by the order in force, so this list shows the sorting and not the place of
    // the records in the file.
    static QStringList names(const csatnev_table& t)
    {
        QStringList out;
        for (int i = 0; i < t.row_count(); ++i)
            out.append(t.value(i, QStringLiteral("csatnev")).toString());
        return out;
    }
    // Opens the file anew at each call, so it shows what has reached the disk and not what the
    // work area holds. The index is the record's place in the file, counted from 0, and deleted
    // records keep theirs.
    dbf::record stored(quint32 index) const
    {
        auto r = dbf::reader::open(QDir(refdir).filePath(QStringLiteral("csatornanev.dbf")));
        EXPECT_TRUE(r);
        if (!r)
            return {};
        auto rec = (*r)->read(index);
        EXPECT_TRUE(rec);
        return rec ? *rec : dbf::record{};
    }
    // Deleted records are counted too, so a deletion does not lower this number. A file that
    // cannot be opened gives 0.
    quint32 stored_count() const
    {
        auto r = dbf::reader::open(QDir(refdir).filePath(QStringLiteral("csatornanev.dbf")));
        return r ? (*r)->record_count() : 0;
    }

    temp_dir dir;
    shell::radiokornyezet env;
    shell::dolgozo writer;
    QString refdir, minta;
    ui::message_recorder messages;
};

// The template's rows are stored with CH2 first, so the expected list also shows that a freshly
// copied table is opened in name order.
TEST_F(channel_names, a_missing_table_is_copied_from_the_template_with_its_rows)
{
    put_table(minta, {channel("CH2", 100, 110, "28M0"), channel("CH1", 200, 210, "14M0")});
    auto session = csatnev_session::open(env);
    ASSERT_TRUE(session);
    EXPECT_TRUE(QFile::exists(QDir(refdir).filePath(QStringLiteral("csatornanev.dbf"))));
    csatnev_table t(session->area(), writer);
    EXPECT_EQ(names(t), (QStringList{QStringLiteral("CH1"), QStringLiteral("CH2")}));
    EXPECT_TRUE(messages.messages().isEmpty());
}

TEST_F(channel_names, opening_fails_with_its_message)
{
    // No table and no template: nothing to copy.
    EXPECT_FALSE(csatnev_session::open(env));
    EXPECT_TRUE(messages.saw(QStringLiteral("Nem tudtam létrehozni a Csatornanev.dbf táblát!")));
    messages.clear();
    put_table(refdir, {});
    // The first session has to stay alive for the next line, since it is what keeps the table in
    // use. Even an empty table is enough for that.
    auto first = csatnev_session::open(env);
    ASSERT_TRUE(first);
    EXPECT_FALSE(csatnev_session::open(env));
    EXPECT_TRUE(messages.saw(QStringLiteral("Jelenleg valami használja a Csatornanev.dbf állományt!")));
}

// A table that cannot be laid down from the template says why under its message, and no
// table is left half copied.
TEST_F(channel_names, a_table_that_cannot_come_from_the_template_is_told_with_its_reason)
{
    const struct {
        const char* name;
        std::function<void()> spoil;
        const char* reason;
    } cases[] = {
        {"no template", [] {}, "A minta könyvtárban"},
        {"the template's table cannot be read",
         [&] { ASSERT_TRUE(QDir().mkpath(QDir(minta).filePath(QStringLiteral("csatornanev.dbf")))); },
         "nem másolható"},
        {"the reference directory cannot be made",
         [&] {
             // A plain file stands where the path needs a directory, so the reference directory
             // below it cannot be created.
             QFile f(dir.file(QStringLiteral("fajl")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             env.refdir = f.fileName() + QStringLiteral("/ref");
         },
         "könyvtár nem hozható létre: Az útvonal egyik tagja nem könyvtár."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        messages.clear();
        EXPECT_FALSE(csatnev_session::open(env));
        ASSERT_EQ(messages.messages().size(), 1);
        const QStringList lines = messages.messages()[0].text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << messages.messages()[0].text.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("Nem tudtam létrehozni a Csatornanev.dbf táblát!"));
        EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.reason))) << lines[1].toStdString();
        // Looks in the reference directory as env gives it now, because the last case has moved
        // it.
        EXPECT_FALSE(QFileInfo(QDir(env.dir_path(env.refdir)).filePath(QStringLiteral("csatornanev.dbf"))).isFile());
    }
}

// The same table is opened under two aliases at once. Closing the channel window has to end its
// own alias only and leave the other window's table and its selection alone.
TEST_F(channel_names, the_table_opens_beside_the_microwave_windows_alias_and_closing_keeps_it)
{
    put_table(refdir, {channel("CH1", 200, 210, "14M0")});
    ASSERT_EQ(oldreg::mikro_dbf_open(dir.file(QStringLiteral("mikro")), QStringLiteral("mny"), env), 2060);
    // Selected before the session opens, so the end of the test can tell whether opening and
    // closing put the selection back.
    workspace::instance().select(QStringLiteral("mnyall"));
    {
        auto session = csatnev_session::open(env);
        ASSERT_TRUE(session);
        csatnev_table t(session->area(), writer);
        ASSERT_TRUE(t.set_value(0, QStringLiteral("cegnev"), QStringLiteral("Cég")));
        // The microwave window's alias sees the change at once: one image.
        workspace::instance().find(QStringLiteral("mnycsatnev"))->go_top();
        EXPECT_EQ(workspace::instance().find(QStringLiteral("mnycsatnev"))->value(QStringLiteral("cegnev")).toString().trimmed(),
                  QStringLiteral("Cég"));
    }
    EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("nycsatnev")));
    EXPECT_TRUE(workspace::instance().is_open(QStringLiteral("mnycsatnev")));
    ASSERT_TRUE(workspace::instance().selected());
    EXPECT_EQ(workspace::instance().selected()->alias(), QStringLiteral("mnyall"));
}

// Two channels share both frequencies, so only the bandwidth decides between them: 14M0 comes
// before 28M0. It is the last part of the key, because 7M00 would be the last of the three as text
// and yet C comes first with its 6000.
TEST_F(channel_names, the_frequency_order_puts_a_pair_by_its_bandwidth_text)
{
    put_table(refdir, {channel("B", 7000.5, 7100.5, "28M0"), channel("C", 6000, 6100, "7M00"),
                       channel("A", 7000.5, 7100.5, "14M0")});
    auto session = csatnev_session::open(env);
    ASSERT_TRUE(session);
    csatnev_table t(session->area(), writer);
    EXPECT_EQ(names(t), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    t.set_order_by_user(csatnev_table::order::avfr);
    EXPECT_EQ(names(t), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    t.set_order_by_user(csatnev_table::order::csatnev);
    EXPECT_EQ(names(t), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

// Accepted values are changed to their stored form on the way: letters become capitals and a
// decimal comma is taken as a point. Five digits before the point and five after it are still
// accepted.
TEST_F(channel_names, edits_go_through_the_field_rules_in_place)
{
    put_table(refdir, {channel("CH1", 200, 210, "14M0"), channel("CH2", 300, 310, "28M0")});
    auto session = csatnev_session::open(env);
    ASSERT_TRUE(session);
    csatnev_table t(session->area(), writer);
    EXPECT_TRUE(t.set_value(0, QStringLiteral("savszel"), QStringLiteral("ab")));
    EXPECT_TRUE(t.set_value(0, QStringLiteral("sav"), QStringLiteral("u")));
    EXPECT_TRUE(t.set_value(0, QStringLiteral("afr"), QStringLiteral("12345,12345")));
    EXPECT_TRUE(t.set_value(0, QStringLiteral("vfr"), QStringLiteral("99999.99999")));
    struct refused {
        const char* field;
        const char* value;
    };
    // Each value breaks one rule: a name of 12 characters, six digits before the decimal point, a
    // bandwidth of five characters, and a text that is no number. Each refusal is told exactly
    // once.
    for (const refused& r : {refused{"csatnev", "TIZENEGYBETU"}, refused{"afr", "123456.5"}, refused{"savszel", "ABCDE"},
                             refused{"vfr", "x"}}) {
        messages.clear();
        EXPECT_FALSE(t.set_value(1, QString::fromUtf8(r.field), QString::fromUtf8(r.value))) << r.field;
        EXPECT_EQ(messages.messages().size(), 1) << r.field;
    }
    EXPECT_EQ(stored_count(), 2u);
    // The values stand in the table's field order: 0 is the name, 1 and 2 the frequencies, 4 the
    // bandwidth, 5 the band and 6 the company.
    const dbf::record first = stored(0);
    ASSERT_EQ(first.values.size(), 7);
    EXPECT_EQ(first.values[4].toString().trimmed(), QStringLiteral("AB"));
    EXPECT_EQ(first.values[5].toString(), QStringLiteral("U"));
    EXPECT_DOUBLE_EQ(first.values[1].toDouble(), 12345.12345);
    EXPECT_DOUBLE_EQ(first.values[2].toDouble(), 99999.99999);
    // The refused values left the second row as it was.
    const dbf::record second = stored(1);
    EXPECT_EQ(second.values[0].toString().trimmed(), QStringLiteral("CH2"));
    EXPECT_DOUBLE_EQ(second.values[1].toDouble(), 300);
    EXPECT_EQ(second.values[4].toString().trimmed(), QStringLiteral("28M0"));
}

TEST_F(channel_names, a_blank_row_is_stored_only_once_it_holds_something)
{
    put_table(refdir, {channel("CH1", 200, 210, "14M0")});
    auto session = csatnev_session::open(env);
    ASSERT_TRUE(session);
    csatnev_table t(session->area(), writer);
    const int row = t.append_blank();
    EXPECT_EQ(row, 1);
    // Asking again while the blank row is still empty gives the same row, so there is never a
    // second blank one.
    EXPECT_EQ(t.append_blank(), 1);
    // Spaces and a zero are accepted but count as nothing, so the file still holds one record.
    // Setting the order afterwards drops the row.
    EXPECT_TRUE(t.set_value(row, QStringLiteral("cegnev"), QStringLiteral("   ")));
    EXPECT_TRUE(t.set_value(row, QStringLiteral("afr"), QStringLiteral("0")));
    EXPECT_EQ(stored_count(), 1u);
    t.set_order(csatnev_table::order::csatnev);
    EXPECT_EQ(t.row_count(), 1);
    EXPECT_EQ(stored_count(), 1u);

    const int again = t.append_blank();
    // The first real value stores the row. The name that follows goes into the same record, which
    // is why the count is 2 and not 3.
    EXPECT_TRUE(t.set_value(again, QStringLiteral("afr"), QStringLiteral("7000.5")));
    EXPECT_TRUE(t.set_value(again, QStringLiteral("csatnev"), QStringLiteral("UJ")));
    ASSERT_EQ(stored_count(), 2u);
    const dbf::record added = stored(1);
    EXPECT_EQ(added.values[0].toString().trimmed(), QStringLiteral("UJ"));
    EXPECT_DOUBLE_EQ(added.values[1].toDouble(), 7000.5);
    EXPECT_FALSE(t.is_blank_row(again));
}

// A deletion only marks the record: the row disappears from the list, while the file keeps three
// records and CH3 stays at index 2. The accented company name also has to survive the file's code
// page.
TEST_F(channel_names, an_edit_and_a_deletion_land_in_the_file)
{
    put_table(refdir, {channel("CH1", 200, 210, "14M0"), channel("CH2", 300, 310, "28M0"), channel("CH3", 400, 410, "7M00")});
    auto session = csatnev_session::open(env);
    ASSERT_TRUE(session);
    csatnev_table t(session->area(), writer);
    ASSERT_TRUE(t.set_value(0, QStringLiteral("cegnev"), QStringLiteral("Árvíztűrő Kft")));
    ASSERT_TRUE(t.remove(1));
    EXPECT_EQ(names(t), (QStringList{QStringLiteral("CH1"), QStringLiteral("CH3")}));
    EXPECT_EQ(stored_count(), 3u);
    EXPECT_EQ(stored(0).values[6].toString().trimmed(), QStringLiteral("Árvíztűrő Kft"));
    EXPECT_FALSE(stored(0).deleted);
    EXPECT_TRUE(stored(1).deleted);
    EXPECT_FALSE(stored(2).deleted);
    // No journal is left behind the change.
    EXPECT_EQ(QDir(refdir).entryList(QDir::Files).size(), 1) << QDir(refdir).entryList(QDir::Files).join(u' ').toStdString();
}

// The right is checked at each change and not at the opening, so the table can still be read. Even
// a blank row can be asked for, but no value gets into it.
TEST_F(channel_names, without_the_save_right_nothing_is_stored)
{
    put_table(refdir, {channel("CH1", 200, 210, "14M0"), channel("CH2", 300, 310, "28M0")});
    auto session = csatnev_session::open(env);
    ASSERT_TRUE(session);
    shell::dolgozo reader_only;
    reader_only.jog = 1 | 8;
    csatnev_table t(session->area(), reader_only);
    EXPECT_FALSE(t.may_modify());
    EXPECT_FALSE(t.set_value(0, QStringLiteral("csatnev"), QStringLiteral("X")));
    EXPECT_FALSE(t.remove(1));
    const int row = t.append_blank();
    EXPECT_FALSE(t.set_value(row, QStringLiteral("csatnev"), QStringLiteral("NEW")));
    EXPECT_TRUE(messages.saw(QStringLiteral("Kizárólag arra jogosultsággal rendelkező")));
    EXPECT_EQ(stored_count(), 2u);
    EXPECT_EQ(stored(0).values[0].toString().trimmed(), QStringLiteral("CH1"));
    EXPECT_FALSE(stored(1).deleted);
}

}  // namespace

// An edit and a deletion with the table that cannot be written.
TEST_F(channel_names, a_table_that_cannot_be_written_is_told_truly)
{
    struct change_case {
        const char* what;
        std::function<bool(csatnev_table&)> run;
    };
    const change_case cases[] = {
        {"edit", [](csatnev_table& t) { return t.set_value(0, QStringLiteral("cegnev"), QStringLiteral("Árvíztűrő Kft")); }},
        {"deletion", [](csatnev_table& t) { return t.remove(1); }},
    };
    for (const change_case& m : cases) {
        SCOPED_TRACE(m.what);
        std::unique_ptr<csatnev_session> session;
        // Declared after the session, because it works on the session's area and has to be
        // destroyed before it. The resets below keep the same order.
        std::unique_ptr<csatnev_table> table;
        change_under_fault c;
        c.dir = [&] { return refdir; };
        // Everything is closed before the table is written anew, so each run starts from the same
        // two rows and with no work area on the old file.
        c.reset = [&] {
            table.reset();
            session.reset();
            workspace::instance().close_all();
            put_table(refdir, {channel("CH1", 200, 210, "14M0"), channel("CH2", 300, 310, "28M0")});
            session = csatnev_session::open(env);
            ASSERT_TRUE(session);
            table = std::make_unique<csatnev_table>(session->area(), writer);
        };
        c.run = [&] { (void)m.run(*table); };
        c.reopen = [&] {
            table.reset();
            session.reset();
            EXPECT_TRUE(csatnev_session::open(env));
        };
        c.nothing_written = QStringLiteral("A tábla változatlan.");
        expect_faults_told_truly(c);
        table.reset();
        session.reset();
        // A fatal failure or a skip inside the helper only leaves the helper. Without this check
        // the loop would go on to the next change.
        if (HasFatalFailure() || IsSkipped())
            return;
    }
}
