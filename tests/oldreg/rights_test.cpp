// Without the save right (bit 1 or 2 of `jog`) every public operation of the old registries
// that writes stored data refuses by itself, whoever calls it: nothing of any file changes and
// the refusal says why. The windows test the right before these are reached; the operations
// must not rely on it.

#include "oldreg/channels/csatnev_table.h"
#include "oldreg/codepage/cpconvert_dbf.h"
#include "oldreg/free_tables.h"
#include "oldreg/microwave/exchange/mikro_exchange.h"
#include "oldreg/microwave/mikro_gyors.h"
#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/microwave/mikro_rogzites.h"
#include "oldreg/table_transaction.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/urh/urh_rogzites.h"
#include "oldreg/urh/urh_torles.h"
#include "oldreg/vhfuhf/exchange/floppy_run.h"
#include "oldreg/vhfuhf/msdos_import/urh_dbf_konvertalo.h"
#include "oldreg/work_areas.h"

#include "station/exchange/qelmo2_import.h"

#include "common/test_support.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "urh_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace qaltin;
using namespace qaltin::testing;
using namespace qaltin::oldreg;

namespace {

// Every file under the directory with the digest of its bytes.
QMap<QString, QByteArray> digests(const QString& dir)
{
    // Keyed by path, so two results differ when a file was added or removed as well as when a byte
    // changed. A file that cannot be opened gets no entry.
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.insert(path, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5));
    }
    return out;
}

// Fills a small VHF/UHF and a small microwave set, then provides the worker `reader`, who lacks
// the save right, for the operations under test. The sets are complete enough that each operation
// would have rows to work on if it were let through.
class rights : public ::testing::Test {
protected:
    void SetUp() override
    {
        register_routines();
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        // 63 sets the six lowest bits, among them bits 1 and 2, while the reader's 1 sets bit 0
        // alone. As the user of the context has the save right, a refusal has to come from the
        // worker handed to the operation.
        ctx.cur_user.jog = 63;
        urhdir = ctx.radioenv.dir_path(ctx.radioenv.urhdir);
        mikrodir = ctx.radioenv.dir_path(ctx.radioenv.mikrodir);
        // The rows hang together by their codes: one partner, one licence, two stations under it,
        // and a frequency and a tower for station 1. A delete that got past the check would thus
        // have dependent rows to remove.
        urh_rows u;
        u.par = {urh_partner(1, "Egy")};
        u.hal = {urh_licence(1, 1, "A1")};
        u.all = {urh_station(1, 1, "A1", 1, 1), urh_station(1, 1, "A1", 2, 2)};
        u.fr = {urh_frequency(1, 150.1, 155.1)};
        u.tor = {urh_tower(1)};
        make_urh_set(ctx.radioenv, urhdir, u);
        mikro_rows m;
        m.par = {mikro_partner(5, "Öt")};
        m.hal = {mikro_network(5, 12, "E1")};
        m.all = {mikro_station(5, 12, 1, 7425.125, 7600.5), mikro_station(5, 12, 2, 7430.0, 7610.0)};
        make_mikro_set(ctx.radioenv, mikrodir, m);
        reader.jog = 1;  // may read, may not change
    }
    // Undoes both things that outlive the fixture: the open work areas and the routines registered
    // in SetUp.
    void TearDown() override
    {
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }

    temp_dir dir;
    shell::app_context ctx;
    shell::dolgozo reader;
    QString urhdir, mikrodir;
};

// What a refusal leaves to be seen: the rights message in a box, or in the failure's text.
bool refused_by_right(const ui::message_recorder& rec, const QString& failure)
{
    // Operations report in two ways: some show a box and some hand back a text, so either place is
    // enough. Only the rights message counts; a refusal for another reason, such as a missing
    // source, does not pass.
    for (const auto& m : rec.messages())
        if (m.text.contains(shell::modify_right_text))
            return true;
    return failure.contains(shell::modify_right_text);
}

}  // namespace

TEST_F(rights, every_writing_operation_refuses_without_the_save_right)
{
    // Builds a VHF/UHF window for the reader, opened and positioned on a row. Opening and reading
    // must work without the save right, so these steps are expected to succeed.
    const auto urh = [&] {
        auto w = std::make_unique<urh_karbantarto>(ctx.radioenv, reader);
        EXPECT_TRUE(w->database_open());
        w->position({});
        w->set_refreshed();
        return w;
    };
    // The microwave counterpart: the relation is set and the first station row chosen before
    // database_read fills the window's records from it.
    const auto mikro = [&] {
        auto w = std::make_unique<mikro_karbantarto>(ctx.radioenv, reader);
        EXPECT_TRUE(w->database_open());
        w->database_relation(QStringLiteral("ALL_EHA"));
        w->area("all")->go_top();
        w->database_read();
        return w;
    };
    // Stands in for the key change dialog, so a save that got as far as asking would go on without
    // a user.
    const auto no_dialog = [](key_change_kind, const QString&, const QString&, key_change_vars& v) { v.vreturn = 1; };
    struct operation {
        const char* name;
        // Runs the operation as a user without the right; answers the failure text it gave.
        std::function<QString()> run;
    };
    // Operations that show their refusal in a box return an empty text; those that work inside a
    // caller's transaction return the reason they were given.
    const QList<operation> operations = {
        {"VHF/UHF save", [&] {
             auto w = urh();
             // The record is changed first so that there is something to save; without a
             // difference, unchanged files would prove nothing.
             w->ouall.set(QStringLiteral("varos"), QStringLiteral("Máshol"));
             rogzites(*w, no_dialog, urh_front::station);
             return QString();
         }},
        {"VHF/UHF partner key change", [&] {
             auto w = urh();
             // A key change needs both parts: the name of the change in kodvaltas and a new code
             // in the record. No partner has the code 9 in the set.
             w->kodvaltas = QStringLiteral("VP_EKOD");
             w->oupar.set(QStringLiteral("pekod"), QStringLiteral("   9"));
             rogzites(*w, no_dialog, urh_front::partner);
             return QString();
         }},
        {"VHF/UHF delete", [&] {
             auto w = urh();
             // The scope comes from a callable in place of the question to the user; the next
             // entry passes the scope directly, so both ways in are covered.
             torles(*w, [] { return scope_station; });
             return QString();
         }},
        {"VHF/UHF delete of a chosen scope", [&] {
             auto w = urh();
             torles_scope(*w, scope_partner);
             return QString();
         }},
        {"VHF/UHF removal in a change", [&] {
             auto w = urh();
             table_transaction tx;
             // The removal works inside a transaction that belongs to the caller. Refused calls
             // answer 0 rows, the reason is read from failed(), and the commit still succeeds
             // because nothing was added to it.
             urh_removal r(*w, tx);
             EXPECT_EQ(r.del_allomas(station_key_of(w->ouall)), 0);
             EXPECT_EQ(r.del_torony(1), 0);
             const QString why = r.failed();
             EXPECT_TRUE(tx.commit());
             return why;
         }},
        {"VHF/UHF licence copy", [&] {
             auto w = urh();
             table_transaction tx;
             QString failed;
             // Copies the existing licence to partner 7, which is not in the set. The refusal is
             // given by the false result, and its reason by the last argument.
             EXPECT_FALSE(copy_halozat(*w, tx, QStringLiteral("   1"), QStringLiteral("  1"), QStringLiteral("A1"), QStringLiteral("   7"),
                                       QStringLiteral("  1"), QStringLiteral("A1"), 1, 1, 1, failed));
             EXPECT_TRUE(tx.commit());
             return failed;
         }},
        {"microwave save", [&] {
             auto w = mikro();
             w->omall.set(QStringLiteral("allomas"), QStringLiteral("Máshol"));
             mikro_adatmentes(*w, 3, no_dialog);
             return QString();
         }},
        {"microwave delete", [&] {
             auto w = mikro();
             mikro_torles(*w, [] { return mikro_scope_network; });
             return QString();
         }},
        {"microwave operations in a change", [&] {
             auto w = mikro();
             table_transaction tx;
             // Copy and delete are tried on the same object, so the reason taken afterwards stands
             // for a row of refused calls.
             mikro_row_ops ops(*w, tx);
             EXPECT_FALSE(ops.copy_halozat(QStringLiteral("   5"), QStringLiteral(" 12"), QStringLiteral("   8"), QStringLiteral(" 12"), 1, 1, 1));
             EXPECT_EQ(ops.del_allomas(mikro_station_key(w->omall)), 0);
             const QString why = ops.failed();
             EXPECT_TRUE(tx.commit());
             return why;
         }},
        {"microwave quick grid", [&] {
             auto w = mikro();
             mikro_gyors grid(*w->area("all"), reader);
             // The grid writes by row and column number, so the column is looked up by its field
             // name.
             EXPECT_FALSE(grid.write(0, int(grid.fields().indexOf(QStringLiteral("pado"))), 12.5));
             return QString();
         }},
        {"channel names", [&] {
             auto session = csatnev_session::open(ctx.radioenv);
             EXPECT_TRUE(session);
             if (!session)
                 return QString();
             csatnev_table t(session->area(), reader);
             // The blank row is appended so that set_value has a row to address. Neither step may
             // reach the file, which the digests check after the areas are closed.
             t.append_blank();
             EXPECT_FALSE(t.set_value(t.row_count() - 1, QStringLiteral("csatnev"), QStringLiteral("K1")));
             return QString();
         }},
        {"code-page mark", [&] {
             // The digest covers the whole file with its header, so a change of the mark alone
             // would show as well.
             EXPECT_FALSE(record_code_page(QDir(urhdir).filePath(QStringLiteral("urhall.dbf")), 852, reader));
             return QString();
         }},
        {"floppy import", [&] {
             floppy_import_request r;
             // Nothing was put into this directory, and the same holds for the sources of the
             // other imports below. As only the rights message is accepted, the right has to be
             // tested before the source is found missing.
             r.datdir = dir.file(QStringLiteral("floppy"));
             r.urhdir = urhdir;
             EXPECT_FALSE(floppy_import(r, ctx.radioenv, reader).committed);
             return QString();
         }},
        {"deleting the whole VHF/UHF registry", [&] {
             EXPECT_FALSE(delete_all_urh(urhdir, ctx.radioenv, reader));
             return QString();
         }},
        {"MS-DOS import", [&] {
             msdos_import_request r;
             r.olddir = dir.file(QStringLiteral("regi"));
             r.urhdir = urhdir;
             EXPECT_FALSE(urh_dbf_konvertalo(r, ctx.radioenv, reader).committed);
             return QString();
         }},
        {"microwave DBF import", [&] {
             mikro_import_settings s;
             s.qordir = dir.file(QStringLiteral("qor"));
             // The result is dropped here, so this entry rests on the message and the digests
             // alone.
             s.mikrodir = mikrodir;
             (void)mikro_import(s, ctx.radioenv, reader);
             return QString();
         }},
        {"conversion into the station registry", [&] {
             station::exchange::qelmo2_request r;
             r.qelmo2_urhdir = urhdir;
             r.qev_datadir = dir.file(QStringLiteral("data"));
             r.partnerkod_new = QStringLiteral("123456");
             r.env = ctx.radioenv;
             // This request carries the environment and the worker in itself instead of taking
             // them as arguments.
             r.worker = reader;
             EXPECT_FALSE(station::exchange::ctrl_import_qelmo2(r).ok);
             return QString();
         }},
    };
    for (const operation& op : operations) {
        // Taken before the windows are opened, so opening and positioning may not change a file
        // either. It covers the whole temporary directory, so a new file outside the two sets is
        // noticed too.
        const auto before = digests(dir.path());
        // A new recorder for each operation, so the refusal of an earlier one cannot be counted
        // for a later one.
        ui::message_recorder rec;
        const QString failure = op.run();
        // Closing comes before the second digest, so that the files are compared in their final
        // state and the next operation opens its tables anew.
        workspace::instance().close_all();
        EXPECT_TRUE(refused_by_right(rec, failure)) << op.name;
        EXPECT_EQ(digests(dir.path()), before) << op.name << ": a file changed";
    }
}
