// The old registries' sets of free tables: made in an empty directory, opened under a prefix
// through the routine library, related by the relation codes and closed.

#include "oldreg/free_tables.h"
#include "oldreg/work_areas.h"

#include "common/test_support.h"
#include "platform/db/alias_registry.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"
#include "platform/message.h"
#include "shell/app_context.h"
#include "shell/qumrutin.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::oldreg::workspace;

namespace {

// The tests call the registered routines by name and check the returned number, the messages shown
// and the state of the work areas. Several of them open a set once to have empty tables made,
// close all areas, change the files on disk and open again, since only a fresh opening reads the
// changed files. Negative results tell which step failed: -3020 comes from the licence table,
// -3032 from the station table, -3051 from the tower table. The workspace and the routine table
// outlive a test, so both are put back after each one.
class old_tables : public ::testing::Test {
protected:
    // The routines have to be registered before the first qumrutin call by name. The two paths are
    // only formed here. refdir is not handed to any opening: the tests expect the channel-name
    // table to turn up there by itself.
    void SetUp() override
    {
        oldreg::register_routines();
        ctx.radioenv.set_default();
        ctx.radioenv.start_dir = dir.path();
        ctx.radioenv.tmpdir = QStringLiteral(".\\tmp\\");
        urhdir = dir.file(QStringLiteral("urhdbf"));
        refdir = dir.file(QStringLiteral("refdbf"));
    }
    // Runs before the members are destroyed, so the areas are closed while the temporary directory
    // still exists.
    void TearDown() override
    {
        workspace::instance().close_all();
        shell::qum_reset_routines();
    }
    // A null relation is passed as an empty argument, as if the caller had left it out, while an
    // empty but not null string would be handed on as text.
    int open_urh(const QString& prefix, const QString& relation = QString())
    {
        return shell::qumrutin(QStringLiteral("URH_DBF_OPEN"), urhdir, prefix,
                               relation.isNull() ? shell::qum_arg{} : shell::qum_arg{relation})
            .toInt();
    }
    // Appends rows to a table of the set as an earlier system would have left them.
    void put_rows(const QString& path, const QList<QMap<QString, QVariant>>& rows)
    {
        auto r = dbf::reader::open(path);
        // A failing ASSERT leaves this helper only, and the calling test goes on; the failure is
        // still recorded.
        ASSERT_TRUE(r);
        // The field list is copied out and the reader released before the same path is written
        // anew. The file therefore keeps its structure but holds just the rows given here.
        const QList<dbf::field> fields = (*r)->fields();
        r->reset();
        dbf::write_options o;
        o.kind = dbf::dialect::foxpro2;
        auto w = dbf::writer::create(path, fields, o);
        ASSERT_TRUE(w);
        for (const auto& row : rows) {
            QVariantList values;
            for (const dbf::field& f : fields)
                values.append(row.value(f.def.name.toLower()));
            ASSERT_TRUE((*w)->append(values));
        }
        ASSERT_TRUE((*w)->commit());
    }

    // Declared first and so destroyed last, after the context that holds its path.
    temp_dir dir;
    shell::app_context ctx;
    QString urhdir, refdir;
};

// One expected table: its directory below the temporary one, its number of fields, and a single
// field whose type text stands for the rest.
struct made_table {
    const char* dir;
    const char* file;
    int fields;
    const char* probe_field;
    const char* probe_type;
};

TEST_F(old_tables, an_empty_directory_gets_its_tables_with_their_fields)
{
    ui::message_recorder rec;
    EXPECT_EQ(open_urh(QStringLiteral("uny")), 3061) << "the channel-name table was made too";
    // The set has to be closed before the same prefix is opened again, otherwise the opening would
    // ask about busy areas.
    EXPECT_EQ(shell::qumrutin(QStringLiteral("URH_DBF_CLOSE"), QStringLiteral("uny")).toInt(), 0);
    // One less than the first time, because the channel-name table now exists and is not made
    // again.
    EXPECT_EQ(open_urh(QStringLiteral("uny")), 3060);
    const QString mikrodir = dir.file(QStringLiteral("mikrodbf"));
    // The URH opening has already made the channel-name table, so the microwave set also returns
    // the number without the extra one.
    EXPECT_EQ(shell::qumrutin(QStringLiteral("MIKRO_DBF_OPEN"), mikrodir, QStringLiteral("mny")).toInt(), 2060);
    EXPECT_TRUE(rec.messages().isEmpty());
    // Each set holds the shared channel-name table under an alias of its own, unycsatnev and
    // mnycsatnev.
    for (const char* s : {"unypar", "unyhal", "unyall", "unyfr", "unytor", "unycsatnev", "mnypar", "mnyber", "mnycsatnev"})
        EXPECT_TRUE(db::alias_registry::instance().is_open(QString::fromLatin1(s))) << s;

    // The mintadbf row checks a second station table that the opening makes below the reference
    // directory, with the same 111 fields.
    const made_table cases[] = {
        {"urhdbf", "urhpar.dbf", 20, "pvalt_uid", "N 5"},
        {"urhdbf", "urhhal.dbf", 34, "felh_savsz", "N 10.1"},
        {"urhdbf", "urhall.dbf", 111, "allomasid", "N 10"},
        {"urhdbf", "urhfr.dbf", 7, "afr", "N 11.5"},
        {"urhdbf", "urhtor.dbf", 41, "erp12", "N 5.1"},
        {"refdbf", "csatornanev.dbf", 7, "savszel", "C 4"},
        {"refdbf/mintadbf", "urhall.dbf", 111, "besugarzo", "L"},
        {"mikrodbf", "mikropar.dbf", 11, "lev_ir", "N 4"},
        {"mikrodbf", "mikrohal.dbf", 23, "idoszakos", "C 40"},
        {"mikrodbf", "mikroall.dbf", 54, "uzembehely", "D"},
        {"mikrodbf", "mikroant.dbf", 9, "nyereseg", "F 4.1"},
        {"mikrodbf", "mikrober.dbf", 17, "csa_osztas", "F 10.3"},
    };
    for (const auto& c : cases) {
        const QString path = QDir(dir.file(QString::fromLatin1(c.dir))).filePath(QString::fromLatin1(c.file));
        auto r = dbf::reader::open(path);
        ASSERT_TRUE(r) << c.file;
        EXPECT_EQ((*r)->layout().version, 0x03) << c.file << ": FoxPro 2 without memo";
        EXPECT_EQ((*r)->code_page(), 1250) << c.file;
        EXPECT_EQ((*r)->fields().size(), c.fields) << c.file;
        const int f = (*r)->layout().field_index(QString::fromLatin1(c.probe_field));
        // Ends the test on a missing field, since field_index then gives no usable position for
        // the next line.
        ASSERT_GE(f, 0) << c.file << " " << c.probe_field;
        EXPECT_EQ((*r)->fields()[f].def.type_text(), QString::fromLatin1(c.probe_type)) << c.file;
        // An independent reader confirms the structure where it is installed; without it this part
        // is passed over and the checks above stand alone.
        if (have_program(QStringLiteral("dbview"))) {
            // dbview's field description: name, type, length and decimals a line.
            QByteArray info;
            EXPECT_EQ(run_program(QStringLiteral("dbview"), {QStringLiteral("-e"), QStringLiteral("-o"), QStringLiteral("-r"), path},
                                  &info), 0)
                << c.file;
            int listed = 0;
            QString probe;
            for (const QByteArray& line : info.split('\n')) {
                const QList<QByteArray> cells = line.split('\t');
                // Field lines have exactly four cells parted by tabs. The heading has four too, so
                // it is left out by its text, and other output does not count.
                if (cells.size() != 4 || cells[0].startsWith("Field Name"))
                    continue;
                ++listed;
                if (cells[0].trimmed().toLower() == c.probe_field) {
                    const QString type = QString::fromLatin1(cells[1].trimmed());
                    const int width = cells[2].trimmed().toInt(), decimals = cells[3].trimmed().toInt();
                    // Builds the same text that type_text gives: dates and logicals have the
                    // letter only, width 5 with 1 decimal gives "N 5.1", and width 5 with none
                    // gives "N 5".
                    probe = type == u"D" || type == u"L" ? type
                            : decimals ? QStringLiteral("%1 %2.%3").arg(type).arg(width).arg(decimals)
                                       : QStringLiteral("%1 %2").arg(type).arg(width);
                }
            }
            EXPECT_EQ(listed, c.fields) << c.file << ": " << info.toStdString();
            EXPECT_EQ(probe, QString::fromLatin1(c.probe_type)) << c.file;
        }
    }
    // With its closing backslash the directory names the same files, read once for both prefixes.
    EXPECT_EQ(shell::qumrutin(QStringLiteral("URH_DBF_OPEN"), urhdir + QStringLiteral("\\"), QStringLiteral("ur")).toInt(), 3060);
    // The addresses are compared, not the contents: both aliases have to share one image in
    // memory.
    EXPECT_EQ(&workspace::instance().find(QStringLiteral("urall"))->image(), &workspace::instance().find(QStringLiteral("unyall"))->image());
    // The first tag is the order the set opens in.
    EXPECT_EQ(workspace::instance().find(QStringLiteral("unyfr"))->order(), QStringLiteral("allomasid"));
    EXPECT_EQ(workspace::instance().find(QStringLiteral("mnyall"))->order(), QStringLiteral("eha"));
}

TEST_F(old_tables, a_table_without_its_index_keeps_its_rows_and_a_busy_area_may_be_kept)
{
    {
        ui::message_recorder rec;
        ASSERT_EQ(open_urh(QStringLiteral("u")), 3061);
    }
    workspace::instance().close_all();
    // The rows are written with "  12" before "   3", so file order and key order differ. A blank
    // sorts before the digit 1, which puts "   3" first once the table is ordered by pekod.
    put_rows(QDir(urhdir).filePath(QStringLiteral("urhpar.dbf")),
             {{{"pekod", QStringLiteral("  12")}, {"nev1", QStringLiteral("Első Kft.")}},
              {{"pekod", QStringLiteral("   3")}, {"nev1", QStringLiteral("Ármány Bt.")}}});
    // This text is no index at all, and the opening below must still succeed.
    ASSERT_TRUE(write_file(QDir(urhdir).filePath(QStringLiteral("urhhal.cdx")), "stale"));
    // The recorder answers No to every question, which matters for the second opening further
    // down.
    ui::message_recorder rec(ui::id_no);
    ASSERT_EQ(open_urh(QStringLiteral("uny")), 3060);
    oldreg::work_area* par = workspace::instance().find(QStringLiteral("unypar"));
    ASSERT_NE(par, nullptr);
    // The rows are read through the order in force, so the first one is the smallest key and not
    // the first record.
    par->go_top();
    EXPECT_EQ(par->value(QStringLiteral("pekod")).toString(), QStringLiteral("   3")) << "ordered by pekod";
    par->skip();
    EXPECT_EQ(par->value(QStringLiteral("nev1")).toString(), QStringLiteral("Első Kft."));

    // Only the first area is freed. The next opening takes it again, then meets unyhal still in
    // use, asks, gets No and stops there with -3020.
    workspace::instance().close(QStringLiteral("unypar"));
    EXPECT_EQ(open_urh(QStringLiteral("uny")), -3020);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("unyhal munkaterület már használt!\r\n"
                                                     "Megnyissam az URH hálózat adatokat ezen a területen?"));
    EXPECT_TRUE(workspace::instance().is_open(QStringLiteral("unypar")));
    // Refusing leaves the busy area open with the table it had.
    EXPECT_TRUE(workspace::instance().is_open(QStringLiteral("unyhal")));
}

TEST_F(old_tables, a_table_that_cannot_be_read_fails_its_step)
{
    {
        // A directory that is not a text names no directory (not the root of the file system).
        ui::message_recorder rec;
        EXPECT_EQ(shell::qumrutin(QStringLiteral("URH_DBF_OPEN"), 5.0, QStringLiteral("uny")).toInt(), -3012);
        EXPECT_TRUE(rec.saw(QStringLiteral("Nincs megadva az adatbázisok könyvtára.")));
        EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("unypar")));
    }
    ASSERT_TRUE(QDir().mkpath(urhdir));
    // The partner and licence tables can still be made in this directory, so the opening gets as
    // far as the station table before it fails.
    ASSERT_TRUE(write_file(QDir(urhdir).filePath(QStringLiteral("urhall.dbf")), "no table at all"));
    ui::message_recorder rec;
    EXPECT_EQ(open_urh(QStringLiteral("uny")), -3032);
    ASSERT_FALSE(rec.messages().isEmpty());
    // Only the start of the text is compared, as further details may follow the error number.
    EXPECT_TRUE(rec.messages().last().text.startsWith(QStringLiteral("Nem tudtam megnyitni az urhall.dbf állományt!\r\n"
                                                                     "Hibakód:      -3032")))
        << rec.messages().last().text.toStdString();
    EXPECT_FALSE(workspace::instance().is_open(QStringLiteral("unyall")));
}

// Changes cut off in the set's directory (two of its tables) and in the reference directory
// are all undone by the next opening before it reads a table, and what they moved aside goes.
TEST_F(old_tables, an_opening_undoes_the_cut_off_changes_of_each_of_its_directories)
{
    {
        ui::message_recorder rec;
        ASSERT_EQ(open_urh(QStringLiteral("uny")), 3061);
    }
    workspace::instance().close_all();
    // One change broken off halfway, kept as what was done to which file, so that the loop below
    // can spoil the file and write the matching journal entry.
    struct cut_off {
        QString dir;
        const char* file;
        bool header;  // its record count overwritten, else a record half appended
    };
    const cut_off changes[] = {{urhdir, "urhall.dbf", true}, {urhdir, "urhtor.dbf", false}, {refdir, "csatornanev.dbf", true}};
    QMap<QString, QByteArray> before;
    QMap<QString, QList<dbf::journal_entry>> journals;
    for (const cut_off& c : changes) {
        const QString path = QDir(c.dir).filePath(QString::fromLatin1(c.file));
        const QByteArray bytes = read_file(path);
        // A table's header starts with 32 bytes, so the four bytes from offset 4 are sure to
        // exist.
        ASSERT_GT(bytes.size(), 32);
        before.insert(path, bytes);
        QByteArray now = bytes;
        dbf::journal_entry e;
        e.file = QString::fromLatin1(c.file);
        if (c.header) {
            // For overwritten bytes the entry keeps the position and the old contents. The new
            // count is stored low byte first, so 07 00 00 00 reads as seven. The length 4 has to
            // be given because the text contains zero bytes and would otherwise end after the
            // first.
            e.what = dbf::journal_entry::bytes;
            e.offset = 4;
            e.data = bytes.mid(4, 4);
            now.replace(4, 4, QByteArray("\x07\x00\x00\x00", 4));  // seven records the file does not hold
        } else {
            // For an appended piece the old length is enough: cutting the file back to it removes
            // the 14 bytes added below.
            e.what = dbf::journal_entry::length;
            e.offset = bytes.size();
            now += QByteArray(" half a record");
        }
        ASSERT_TRUE(write_file(path, now));
        // A directory has one journal for all its tables, so the entries are gathered by
        // directory: two for urhdir and one for refdir.
        journals[c.dir].append(e);
    }
    for (auto j = journals.cbegin(); j != journals.cend(); ++j) {
        ASSERT_TRUE(write_file(dbf::journal_path(j.key()), dbf::encode_journal(j.value())));
        // An index moved aside is left in both directories, to show that the clean-up reaches each
        // of them.
        ASSERT_TRUE(write_file(QDir(j.key()).filePath(QStringLiteral("urhall.cdx") + QLatin1String(dbf::index_aside_suffix)), "old index"));
    }
    ui::message_recorder rec;
    EXPECT_EQ(open_urh(QStringLiteral("uny")), 3060) << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
    // The files must match byte for byte, so the opening may not write anything of its own into
    // these tables.
    for (auto b = before.cbegin(); b != before.cend(); ++b)
        EXPECT_EQ(read_file(b.key()), b.value()) << b.key().toStdString();
    for (const QString& d : {urhdir, refdir}) {
        EXPECT_FALSE(dbf::has_journal(d)) << d.toStdString();
        EXPECT_TRUE(QDir(d).entryList({QStringLiteral("*") + QLatin1String(dbf::index_aside_suffix)}, QDir::Files).isEmpty()) << d.toStdString();
    }
    // The count read is the restored 0 and not the seven that the spoiled header claimed, so the
    // undoing came before the reading.
    EXPECT_EQ(workspace::instance().find(QStringLiteral("unyall"))->image().row_count(), 0);
}

TEST_F(old_tables, a_busy_plain_work_area_may_keep_its_table_from_being_made)
{
    {
        ui::message_recorder quiet;
        ASSERT_EQ(open_urh(QStringLiteral("u")), 3061);
    }
    workspace::instance().close_all();
    // Another part of the program holds the tower table under its plain name.
    ASSERT_TRUE(workspace::instance().open(QStringLiteral("urhtor"), QDir(urhdir).filePath(QStringLiteral("urhtor.dbf")),
                                           *oldreg::oldreg_catalogue().table(QStringLiteral("urhtor"))));
    // The file vanishes under its old name while the plain area stays open. The opening therefore
    // has to make the table anew, and for that it needs the area urhtor, which is taken.
    ASSERT_TRUE(QFile::rename(QDir(urhdir).filePath(QStringLiteral("urhtor.dbf")), QDir(urhdir).filePath(QStringLiteral("elteve.dbf"))));
    // No is the answer to the question whether the busy area may be overwritten.
    ui::message_recorder rec(ui::id_no);
    EXPECT_EQ(open_urh(QStringLiteral("uny")), -3051);
    // First comes the question, then the report of the step that failed because of the answer.
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[0].text, QStringLiteral("URHTor munkaterület foglalt!\r\nFelülírhatom az új URHTor.dbf állománnyal?"));
    EXPECT_EQ(rec.messages()[1].text, QStringLiteral("Nem tudtam megnyitni az urhtor.dbf állományt!\r\nHibakód:      -3051"));
    EXPECT_FALSE(QFile::exists(QDir(urhdir).filePath(QStringLiteral("urhtor.dbf"))));
    EXPECT_TRUE(workspace::instance().is_open(QStringLiteral("unyfr"))) << "what earlier steps opened stays open";
}

TEST_F(old_tables, a_microwave_station_finds_the_channel_of_its_band)
{
    const QString mikrodir = dir.file(QStringLiteral("mikrodbf"));
    {
        ui::message_recorder rec;
        ASSERT_EQ(shell::qumrutin(QStringLiteral("MIKRO_DBF_OPEN"), mikrodir, QStringLiteral("m")).toInt(), 3061);
    }
    workspace::instance().close_all();
    // The station names no channel. It has to be found by its two frequencies and the start of its
    // adasmod, "28M0".
    put_rows(QDir(mikrodir).filePath(QStringLiteral("mikroall.dbf")),
             {{{"ekod", QStringLiteral("   1")}, {"hkod", QStringLiteral("  1")}, {"akod", QStringLiteral("   1")},
               {"afr", 7000.0}, {"vfr", 7100.0}, {"adasmod", QStringLiteral("28M0F7W")}, {"anttipus", QStringLiteral("PAR-1")}}});
    put_rows(QDir(mikrodir).filePath(QStringLiteral("mikroant.dbf")), {{{"anttipus", QStringLiteral("PAR-1")}, {"nyereseg", 38.5}}});
    // Both channels have the same pair of frequencies and differ only in savszel. "14M0" comes
    // first in the file, so a match by frequency alone could end on M14 instead of M28.
    put_rows(QDir(refdir).filePath(QStringLiteral("csatornanev.dbf")),
             {{{"csatnev", QStringLiteral("M14")}, {"afr", 7000.0}, {"vfr", 7100.0}, {"savszel", QStringLiteral("14M0")}},
              {{"csatnev", QStringLiteral("M28")}, {"afr", 7000.0}, {"vfr", 7100.0}, {"savszel", QStringLiteral("28M0")}}});
    ui::message_recorder rec;
    // With a relation code the opening returns the relation's number, 2101, in place of the 2060
    // of a plain opening.
    ASSERT_EQ(shell::qumrutin(QStringLiteral("MIKRO_DBF_OPEN"), mikrodir, QStringLiteral("mny"), QStringLiteral("ALL_EHA")).toInt(), 2101);
    auto& ws = workspace::instance();
    EXPECT_EQ(ws.find(QStringLiteral("mnycsatnev"))->value(QStringLiteral("csatnev")).toString(), QStringLiteral("M28"));
    EXPECT_DOUBLE_EQ(ws.find(QStringLiteral("mnyant"))->value(QStringLiteral("nyereseg")).toDouble(), 38.5);
    // The partner table was left empty, so the relation has nothing to stand on there and the area
    // is at its end.
    EXPECT_TRUE(ws.find(QStringLiteral("mnypar"))->eof()) << "no partner row";
}

struct relation_case {
    const char* name;
    // The code is a routine argument and not a plain string, which lets a case pass a number as
    // well.
    shell::qum_arg code;
    int result;
    const char* message;  // part of the message shown, empty for none
};

TEST_F(old_tables, relation_codes_through_the_routine_library)
{
    {
        ui::message_recorder rec;
        ASSERT_EQ(open_urh(QStringLiteral("uny")), 3061);
    }
    const relation_case cases[] = {
        {"off", QStringLiteral("OFF"), 3101, ""},
        {"none", QStringLiteral("NONE"), 3101, ""},
        {"empty", QString(), 3101, ""},
        {"number", 5.0, 3101, ""},
        {"lower_case", QStringLiteral("par_pekod"), 3100, ">par_pekod< relációs kapcsolat még nincs leprogramozva!"},
        {"programmed", QStringLiteral("ALL_EHSZA"), 3101, ""},
    };
    for (const auto& c : cases) {
        // Every case starts from a working relation, so that a code meant to clear it has
        // something to clear.
        ASSERT_EQ(shell::qumrutin(QStringLiteral("URH_DBF_RELATION"), QStringLiteral("uny"), QStringLiteral("ALL_EHSZA")).toInt(),
                  3101);
        ui::message_recorder rec;
        EXPECT_EQ(shell::qumrutin(QStringLiteral("URH_DBF_RELATION"), QStringLiteral("uny"), c.code).toInt(), c.result) << c.name;
        const bool related = workspace::instance().find(QStringLiteral("unyall"))->has_relations();
        // Only the programmed code leaves relations behind. The unknown lower-case code removes
        // the old ones too, although it returns 3100 and shows a message.
        EXPECT_EQ(related, QLatin1String(c.name) == QLatin1String("programmed")) << c.name;
        if (*c.message) {
            EXPECT_TRUE(rec.saw(QString::fromUtf8(c.message))) << c.name;
        } else {
            EXPECT_TRUE(rec.messages().isEmpty()) << c.name;
        }
    }
    // One closed table is enough to make the relation fail, here the tower table, while the rest
    // of the set stays open.
    workspace::instance().close(QStringLiteral("unytor"));
    ui::message_recorder rec;
    EXPECT_EQ(shell::qumrutin(QStringLiteral("URH_DBF_RELATION"), QStringLiteral("uny"), QStringLiteral("ALL_EHSZA")).toInt(), -3101);
    EXPECT_TRUE(rec.saw(QStringLiteral("Valamelyik URH adatbázis nincs megnyitva!")));
    rec.clear();
    // No microwave set was opened in this test, so the same check fails with that family's own
    // number.
    EXPECT_EQ(shell::qumrutin(QStringLiteral("MIKRO_DBF_RELATION"), QStringLiteral("mny"), QStringLiteral("ALL_EHA")).toInt(), -2101);
    EXPECT_TRUE(rec.saw(QStringLiteral("Valamelyik mikro adatbázis nincs megnyitva!")));
}

TEST_F(old_tables, a_station_brings_its_partner_licence_frequency_tower_and_channel)
{
    {
        ui::message_recorder rec;
        ASSERT_EQ(open_urh(QStringLiteral("u")), 3061);
    }
    workspace::instance().close_all();
    const QDir d(urhdir);
    put_rows(d.filePath(QStringLiteral("urhpar.dbf")), {{{"pekod", QStringLiteral("   7")}, {"nev1", QStringLiteral("Hetes Kft.")}}});
    put_rows(d.filePath(QStringLiteral("urhhal.dbf")),
             {{{"eekod", QStringLiteral("   7")}, {"ehkod", QStringLiteral("  1")}, {"eeszam", QStringLiteral("A-1")}}});
    // Two stations of one licence: the first has frequencies and a tower row, the second has a
    // frequency but no tower, so that moving on shows both a new match and a missing one.
    put_rows(d.filePath(QStringLiteral("urhall.dbf")),
             {{{"aekod", QStringLiteral("   7")}, {"ahkod", QStringLiteral("  1")}, {"aeszam", QStringLiteral("A-1")},
               {"aakod", QStringLiteral("  1")}, {"allomasid", 1}},
              {{"aekod", QStringLiteral("   7")}, {"ahkod", QStringLiteral("  1")}, {"aeszam", QStringLiteral("A-1")},
               {"aakod", QStringLiteral("  2")}, {"allomasid", 2}}});
    put_rows(d.filePath(QStringLiteral("urhfr.dbf")),
             {{{"allomasid", 1}, {"afr", 160.0}, {"vfr", 155.4}}, {{"allomasid", 1}, {"afr", 150.0}, {"vfr", 155.0}},
              {{"allomasid", 2}, {"afr", 170.0}, {"vfr", 165.0}}});
    put_rows(d.filePath(QStringLiteral("urhtor.dbf")), {{{"allomasid", 1}, {"elevacio", 2.5}}});
    // Both channels fit the pair 160.0 and 155.4. K12 comes first in the file, but "12K5" sorts
    // before "25K0", so K12B is the one expected.
    put_rows(QDir(refdir).filePath(QStringLiteral("csatornanev.dbf")),
             {{{"csatnev", QStringLiteral("K12")}, {"afr", 160.0}, {"vfr", 155.4}, {"savszel", QStringLiteral("25K0")}},
              {{"csatnev", QStringLiteral("K12B")}, {"afr", 160.0}, {"vfr", 155.4}, {"savszel", QStringLiteral("12K5")}}});

    ui::message_recorder rec;
    ASSERT_EQ(open_urh(QStringLiteral("uny"), QStringLiteral("ALL_EHSZA")), 3101);
    auto& ws = workspace::instance();
    // Reads a field from the row an alias stands on at the moment of the call, so the same call
    // gives other values once the main table has moved.
    const auto v = [&](const char* alias, const char* field) { return ws.find(QString::fromLatin1(alias))->value(QString::fromLatin1(field)); };
    EXPECT_EQ(ws.selected(), ws.find(QStringLiteral("unyall"))) << "the code's main table selected";
    EXPECT_EQ(v("unyall", "aakod").toString(), QStringLiteral("  1"));
    EXPECT_EQ(v("unypar", "nev1").toString(), QStringLiteral("Hetes Kft."));
    EXPECT_EQ(v("unyhal", "eeszam").toString(), QStringLiteral("A-1"));
    EXPECT_DOUBLE_EQ(v("unyfr", "afr").toDouble(), 160.0) << "the station's first row in file order";
    EXPECT_DOUBLE_EQ(v("unytor", "elevacio").toDouble(), 2.5);
    EXPECT_EQ(v("unycsatnev", "csatnev").toString(), QStringLiteral("K12B")) << "the bandwidth that sorts first";

    // Only the main table is moved; the related tables have to follow it by themselves.
    ws.find(QStringLiteral("unyall"))->skip();
    EXPECT_EQ(v("unyall", "aakod").toString(), QStringLiteral("  2"));
    EXPECT_DOUBLE_EQ(v("unyfr", "afr").toDouble(), 170.0);
    EXPECT_TRUE(ws.find(QStringLiteral("unytor"))->eof()) << "no tower row: the tower table at its end";
    // At the end of a table a numeric field reads as zero, which is no station key used here.
    EXPECT_EQ(v("unytor", "allomasid").toDouble(), 0.0);
    EXPECT_EQ(v("unycsatnev", "csatnev").toString(), QString()) << "no channel for the pair";

    // Each family of codes from its main table's first row: a partner brings its first
    // licence and station, a frequency row its station and through it the rest.
    struct chain_case {
        const char* code;
        const char* main;
        const char* station;
        double frequency;
        const char* channel;
    };
    // The frequency codes start from another row than the rest. By afr the rows run 150, 160, 170
    // and by vfr 155.0, 155.4, 165, so either way the 150.0 row is first. It belongs to station 1,
    // and no channel has its pair, hence the empty name.
    const chain_case chains[] = {
        {"PAR_PEKOD", "unypar", "  1", 160.0, "K12B"},
        {"HAL_EESZAM", "unyhal", "  1", 160.0, "K12B"},
        {"ALL_AESZAM", "unyall", "  1", 160.0, "K12B"},
        {"FR_ADOVEVO", "unyfr", "  1", 150.0, ""},
        {"FR_VEVOADO", "unyfr", "  1", 150.0, ""},
    };
    for (const auto& c : chains) {
        // Calls the function directly instead of through the routine library. Each code replaces
        // the relation set by the one before, so no reopening is needed between the cases.
        ASSERT_EQ(oldreg::urh_dbf_relation(QStringLiteral("uny"), QString::fromLatin1(c.code)), 3101) << c.code;
        EXPECT_EQ(ws.selected(), ws.find(QString::fromLatin1(c.main))) << c.code;
        EXPECT_EQ(v("unyall", "aakod").toString(), QString::fromLatin1(c.station)) << c.code;
        EXPECT_EQ(v("unypar", "nev1").toString(), QStringLiteral("Hetes Kft.")) << c.code;
        EXPECT_EQ(v("unyhal", "eeszam").toString(), QStringLiteral("A-1")) << c.code;
        EXPECT_DOUBLE_EQ(v("unyfr", "afr").toDouble(), c.frequency) << c.code;
        EXPECT_DOUBLE_EQ(v("unytor", "elevacio").toDouble(), 2.5) << c.code;
        EXPECT_EQ(v("unycsatnev", "csatnev").toString(), QString::fromLatin1(c.channel)) << c.code;
    }
    EXPECT_TRUE(rec.messages().isEmpty());
}

// A text and the date expected from it; a default QDate is invalid and stands for a text that is
// not accepted.
struct date_case {
    const char* text;
    QDate date;
};

TEST(old_registry_dates, texts_of_the_microwave_networks)
{
    // The form is strict: two digits for the day, the month in lower case and a day that exists.
    // "1-jan-2000", "05-Mar-1998" and "31-feb-1998" therefore give no date, while blanks after a
    // full date do no harm.
    const date_case cases[] = {
        {"05-mar-1998", QDate(1998, 3, 5)}, {"05-Mar-1998", QDate()}, {"", QDate()},         {"           ", QDate()},
        {"31-feb-1998", QDate()},          {"01-dec-2001   ", QDate(2001, 12, 1)},           {"1-jan-2000", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oldreg::qum_Char_nnhhheeee_to_Date(QString::fromLatin1(c.text)), c.date) << c.text;
    // This test does not use the fixture and registers nothing, so DateToHunChar has to be known
    // to qumrutin without the old registries' own routines.
    EXPECT_EQ(shell::qumrutin(QStringLiteral("DateToHunChar"), QDate(1999, 12, 31)).toString(), QStringLiteral("1999. december 31"));
}

}  // namespace
