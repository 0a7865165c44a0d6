/*
 * Builds a small registry in DBF tables, reads tables back as maps, and runs imports that are
 * killed part way. For each test floppy_fixture fills `source` through write_floppy_fixture, which
 * works on open work areas inside one transaction, and closes the areas at the end. table_rows and
 * write_dbf go straight to the files through the DBF reader and writer. kill_at_every_change is
 * the parent side: it counts the changes of one round, then repeats reset, killed child and check
 * for each of them, while killed_import_child is the body the child process runs.
 */
#include "dat_exchange_support.h"

#include "oldreg/free_tables.h"
#include "oldreg/records.h"
#include "oldreg/table_transaction.h"
#include "oldreg/work_areas.h"

#include "common/kill_point.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

namespace qaltin::testing {

using namespace qaltin::oldreg;

// A failed ASSERT leaves only this function, but the failure still counts for the calling test.
void write_floppy_fixture(const QString& urhdir, const shell::radiokornyezet& env)
{
    ui::message_recorder rec;
    // The prefix "fx" names the work areas written to below: fxpar, fxhal, fxall, fxfr and fxtor.
    // The same prefix closes them at the end.
    ASSERT_GT(urh_dbf_open(urhdir, QStringLiteral("fx"), env), 0);
    table_transaction tx;
    urhpartner p;
    p.set(QStringLiteral("pekod"), QStringLiteral("   7"));
    p.set(QStringLiteral("nev1"), QStringLiteral("Győri Rádió Kft."));
    p.set(QStringLiteral("lev_hely"), QStringLiteral("Győr"));
    p.set(QStringLiteral("pvalt_dat"), QDate(1999, 3, 5));
    p.set(QStringLiteral("pvalt_uid"), 2.0);
    ASSERT_EQ(p.write_to_dbf(tx, QStringLiteral("fxpar")), 1);
    for (int l = 1; l <= 2; ++l) {
        urhhalozat h;
        h.set(QStringLiteral("eekod"), QStringLiteral("   7"));
        h.set(QStringLiteral("ehkod"), QStringLiteral("  1"));
        // The loop number completes the licence: 1 gives 12/2001 and 2 gives 12/2002.
        h.set(QStringLiteral("eeszam"), QStringLiteral("12/200%1").arg(l));
        h.set(QStringLiteral("hivonev"), QStringLiteral("Őrség"));
        h.set(QStringLiteral("felh_cel"), 12.0);
        h.set(QStringLiteral("felh_savsz"), 12.5);
        h.set(QStringLiteral("ervido"), QDate(2005, 12, 31));
        h.set(QStringLiteral("evalt_dat"), QDate(2001, 1, 2));
        ASSERT_EQ(h.write_to_dbf(tx, QStringLiteral("fxhal")), 1);
    }
    // Station code "  1" stands under both licences, so the code alone does not identify a
    // station; the running id (1, 2, 3) does, and frequencies and towers refer to it.
    const struct {
        int licence;
        const char* akod;
        const char* varos;
    } stations[] = {{1, "  1", "Győr"}, {1, "  2", "Sopron"}, {2, "  1", "Tűzkő"}};
    int id = 0;
    for (const auto& s : stations) {
        ++id;
        urhallomas a;
        a.set(QStringLiteral("aekod"), QStringLiteral("   7"));
        a.set(QStringLiteral("ahkod"), QStringLiteral("  1"));
        a.set(QStringLiteral("aeszam"), QStringLiteral("12/200%1").arg(s.licence));
        a.set(QStringLiteral("aakod"), QString::fromLatin1(s.akod));
        a.set(QStringLiteral("allomasid"), double(id));
        a.set(QStringLiteral("varos"), QString::fromUtf8(s.varos));
        a.set(QStringLiteral("besugarzo"), id == 1);
        a.set(QStringLiteral("eovx"), 250000.0 + id);
        a.set(QStringLiteral("eovy"), 650000.0 + id);
        a.set(QStringLiteral("pado"), id == 2 ? -99.9 : 10.5);
        a.set(QStringLiteral("foerp1"), -3.5);
        a.set(QStringLiteral("fbekod1"), QStringLiteral("0000"));
        a.set(QStringLiteral("uhido"), QDate(1998, 6, 30));
        a.set(QStringLiteral("avalt_dat"), QDate(2000, 2, 29));
        a.set(QStringLiteral("avalt_uid"), 2.0);
        ASSERT_EQ(a.write_to_dbf(tx, QStringLiteral("fxall")), 1);
        // Station 3, of the second licence, stops here without frequency or tower. The set ends
        // with three stations, four frequencies and two towers.
        if (s.licence != 1)
            continue;
        for (int k = 0; k < 2; ++k) {
            urhfrekvencia f;
            f.set(QStringLiteral("allomasid"), double(id));
            // Stations overlap on purpose of the sum: station 1 gets 151.0125 and 152.0125,
            // station 2 gets 152.0125 and 153.0125, so a frequency alone does not tell the
            // station.
            f.set(QStringLiteral("afr"), 150.0125 + id + k);
            f.set(QStringLiteral("vfr"), 154.61875 + id + k);
            f.set(QStringLiteral("frhj"), QStringLiteral("A"));
            f.set(QStringLiteral("fvalt_dat"), QDate(2001, 7, 1));
            f.set(QStringLiteral("fvalt_uid"), 2.0);
            ASSERT_EQ(f.write_to_dbf(tx, QStringLiteral("fxfr")), 1);
        }
        urhtorony t;
        t.set(QStringLiteral("allomasid"), double(id));
        t.set(QStringLiteral("heff1"), 45.0);
        t.set(QStringLiteral("erp2"), 12.3);
        t.set(QStringLiteral("elevacio"), -1.5);
        t.set(QStringLiteral("tvalt_dat"), QDate(2001, 7, 1));
        ASSERT_EQ(t.write_to_dbf(tx, QStringLiteral("fxtor")), 1);
    }
    // All rows belong to this one transaction, which must be committed while the work areas are
    // still open.
    ASSERT_TRUE(tx.commit());
    (void)urh_dbf_close(QStringLiteral("fx"));  // answers 0 in every case
}

// A table that cannot be opened gives an empty list and a failed expectation, so a caller
// expecting no rows still fails.
QList<QVariantMap> table_rows(const QString& urhdir, const QString& table)
{
    QList<QVariantMap> out;
    auto r = dbf::reader::open(QDir(urhdir).filePath(table + QStringLiteral(".dbf")));
    EXPECT_TRUE(r) << table.toStdString();
    if (!r)
        return out;
    for (quint32 i = 0; i < (*r)->record_count(); ++i) {
        auto rec = (*r)->read(i);
        EXPECT_TRUE(rec);
        // An unreadable record is reported by the expectation above and then passed over like a
        // deleted one; the rows after it are still read.
        if (!rec || rec->deleted)
            continue;
        QVariantMap m;
        // Names are lowered so that callers can look up "nev1" whatever case the file's header
        // uses. Values and fields share one index.
        for (int f = 0; f < (*r)->fields().size(); ++f)
            m.insert((*r)->fields()[f].def.name.toLower(), rec->values[f]);
        out.append(m);
    }
    return out;
}

void floppy_fixture::SetUp()
{
    ctx.radioenv.set_default();
    ctx.radioenv.start_dir = dir.path();
    ctx.cur_user.jog = 63;
    source = dir.file(QStringLiteral("urhdbf"));
    datdir = dir.file(QStringLiteral("dat"));
    ASSERT_TRUE(QDir().mkpath(datdir));
    // When this fails fatally, GoogleTest does not run the test body.
    write_floppy_fixture(source, ctx.radioenv);
}

void floppy_fixture::TearDown()
{
    // The shared workspace outlives the fixture. The areas are closed while `dir` still exists, as
    // members are destroyed only after TearDown.
    workspace::instance().close_all();
}

db::field_def text_field(const char* name, int width)
{
    db::field_def f;
    f.name = QLatin1String(name);
    f.type = db::field_type::character;
    f.width = width;
    return f;
}

db::field_def number_field(const char* name, int width, int decimals)
{
    db::field_def f;
    f.name = QLatin1String(name);
    f.type = db::field_type::numeric;
    f.width = width;
    f.decimals = decimals;
    return f;
}

void write_dbf(const QString& path, const QList<db::field_def>& fields, const QList<QVariantList>& rows, int code_page)
{
    db::table_def def;
    // The table is named after the file without its last suffix: "x/urhpar.dbf" gives "urhpar".
    def.name = QFileInfo(path).completeBaseName();
    def.fields = fields;
    dbf::write_options o;
    o.kind = dbf::dialect::foxpro2;
    o.code_page = code_page;
    const outcome w = dbf::write_table(path, def, rows, o);
    ASSERT_TRUE(w) << w.error().toStdString();
}

void killed_import_child(const char* dir_var, const std::function<bool(const QString& root, shell::app_context& ctx)>& import)
{
    const QString root = qEnvironmentVariable(dir_var);
    // An unset and an empty variable both end here, so an ordinary run of all tests passes over
    // the child.
    if (root.isEmpty())
        GTEST_SKIP() << "runs only as the child of a killed import";
    install_kill_point();
    ui::message_recorder rec;
    shell::app_context ctx;
    ctx.radioenv.set_default();
    ctx.radioenv.start_dir = root;
    ctx.cur_user.jog = 63;
    // Counting starts only after the context is ready, so the numbered changes are those of the
    // import rounds.
    start_kill_count();
    for (int round = 0; round < child_rounds(); ++round) {
        ASSERT_TRUE(import(root, ctx));
        std::printf("imported %d\n", round);
        // Flushed after each round, because a killed process loses what is still in its output
        // buffer and the parent reads these lines.
        std::fflush(stdout);
    }
    end_kill_count();
}

void kill_at_every_change(const QString& child_filter, const QStringList& env, const std::function<void()>& counted,
                          const std::function<void()>& reset, const std::function<void()>& check)
{
    // One round gives the number of kill points: with 5 changes the loop runs for 1 to 5. Zero is
    // refused below, since the loop would then pass without checking anything.
    const auto changes = changes_in_rounds(child_filter, env, 1);
    ASSERT_TRUE(changes.ok()) << changes.error().toStdString();
    ASSERT_GT(*changes, 0);
    counted();
    // An import's commit makes few changes: it is cut off at every one of them.
    for (qint64 kill_at = 1; kill_at <= *changes && !::testing::Test::HasFailure(); ++kill_at) {
        SCOPED_TRACE("killed at change " + std::to_string(kill_at));
        // The counted run and each earlier kill leave their changes behind, so every kill has to
        // start from a fresh state.
        reset();
        const auto lines = killed_child_lines(child_filter, env, kill_at);
        ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
        check();
    }
}

}  // namespace qaltin::testing
