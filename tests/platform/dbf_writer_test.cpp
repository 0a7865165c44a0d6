// Writing: values that the table cannot hold are refused, the old files survive a write that
// does not finish, autoincrement counters carry on, and large tables read point by point.

#include "dbf_test_support.h"

#include "common/test_support.h"
#include "platform/dbf/reader.h"
#include "platform/dbf/writer.h"

#include <QDir>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::testing;
using qaltin::dbf::dialect;
namespace check = qaltin::testing::dbf_check;

namespace {

// Drives the DBF writer in temporary directories and judges it by its error texts, by what a
// reader gets back and by the files left on disk. A table is described by a table_def or by the
// fields of a table already read; writer::create opens it, append takes one record at a time and
// commit puts the result at its path, while write_table writes a whole table in one call. Refusals
// come back as error values holding Hungarian sentences, so the case tables pair an input with the
// text it must produce. The tests share no state, and each can run alone.
struct refused_layout {
    const char* name;
    db::field_def field;
    dialect kind;
    // UTF-8 piece of the expected message, looked for anywhere in the error, so the words around
    // it may change without breaking the case.
    const char* error;
};

TEST(dbf_writer, refuses_layouts_the_dialect_cannot_hold)
{
    const refused_layout cases[] = {
        {"integer_in_dbase3", check::def("szam", "I"), dialect::dbase3, "a(z) „szam” mező típusa (I) dBase III táblában nem írható"},
        {"null_in_foxpro2", check::def("nev", "C 5", true), dialect::foxpro2, "a(z) „nev” mező null értékű nem lehet FoxPro 2 táblában"},
        {"general_field", db::field_def{QStringLiteral("kep"), db::field_type::general, 4}, dialect::visual_foxpro,
         "a(z) „kep” mező típusa (G) Visual FoxPro táblában nem írható"},
        {"long_name", check::def("tulhosszunev", "C 5"), dialect::visual_foxpro, "a(z) „tulhosszunev” mezőnév nem megengedett"},
        {"accented_name", check::def("név", "C 5"), dialect::visual_foxpro, "a(z) „név” mezőnév nem megengedett"},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so the emptiness check at the end speaks of this case
        // alone: create has to refuse the layout without leaving even a partial table behind.
        temp_dir dir;
        db::table_def t;
        t.fields << c.field;
        qaltin::dbf::write_options o;
        o.kind = c.kind;
        auto w = qaltin::dbf::writer::create(dir.file(QStringLiteral("t.dbf")), t, o);
        ASSERT_FALSE(w.ok()) << c.name;
        EXPECT_TRUE(w.error().contains(QString::fromUtf8(c.error))) << c.name << ": " << w.error().toStdString();
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << c.name;
    }
}

TEST(dbf_writer, refuses_values_the_fields_cannot_hold)
{
    struct row { const char* name; QVariantList values; const char* error; };
    // The fields are C 5, N 4.1 and M. The first text has 13 characters for 5 places, and 12345.6
    // needs seven characters where N 4.1 gives four, decimal point included. Code page 1252 has ö
    // and ó but no ő, so both the character field and the memo must refuse it.
    const row cases[] = {
        {"text_too_long", {QStringLiteral("hosszú szöveg"), 1.0, QString()}, "legfeljebb 5 karakter lehet"},
        {"number_too_wide", {QStringLiteral("a"), 12345.6, QString()}, "a(z) 12345.6 érték nem fér el a mezőben"},
        {"letter_not_in_page", {QStringLiteral("ő"), 1.0, QString()}, "a(z) „ő” szöveg nem írható a(z) 1252 kódlapon"},
        {"memo_letter_not_in_page", {QStringLiteral("a"), 1.0, QStringLiteral("Győr")}, "a(z) „Győr” szöveg nem írható"},
        {"not_a_number", {QStringLiteral("a"), QStringLiteral("sok"), QString()}, "„sok” nem szám"},
        {"value_count", {QStringLiteral("a")}, "3 mezőhöz 1 érték tartozik"},
    };
    temp_dir dir;
    db::table_def t;
    t.fields << check::def("nev", "C 5") << check::def("ertek", "N 4.1") << check::def("megj", "M");
    qaltin::dbf::write_options o;
    o.code_page = 1252;
    // One writer takes all the bad records and then the good one, so a refusal that left half a
    // record or a moved position behind would show up in the later checks.
    auto w = qaltin::dbf::writer::create(dir.file(QStringLiteral("t.dbf")), t, o);
    ASSERT_TRUE(w.ok()) << w.error().toStdString();
    for (const auto& c : cases) {
        const outcome ok = (*w)->append(c.values);
        ASSERT_FALSE(ok.ok()) << c.name;
        EXPECT_TRUE(ok.error().contains(QString::fromUtf8(c.error))) << c.name << ": " << ok.error().toStdString();
        // The number in the message stays 1 through all six cases, since it counts the record
        // being written and refused ones do not advance it.
        EXPECT_TRUE(ok.error().contains(QStringLiteral("1. rekordja"))) << ok.error().toStdString();
    }
    // A refused record is not written; the table goes on with the next good one.
    ASSERT_TRUE((*w)->append({QStringLiteral("jó"), 1.25, QStringLiteral("memó")}).ok());
    ASSERT_TRUE((*w)->commit().ok());
    auto r = qaltin::dbf::reader::open(dir.file(QStringLiteral("t.dbf")));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_EQ((*r)->record_count(), 1u);
    EXPECT_EQ((*r)->value(0, 0)->toString(), QStringLiteral("jó"));
    // 1.25 is exact in binary, so this is a true tie: rounding half away from zero gives 1.3,
    // while rounding half to even would give 1.2.
    EXPECT_DOUBLE_EQ((*r)->value(0, 1)->toDouble(), 1.3);  // rounded to the field's decimal
    EXPECT_EQ((*r)->value(0, 2)->toString(), QStringLiteral("memó"));
}

TEST(dbf_writer, an_unfinished_write_leaves_the_old_table)
{
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("mikropar.dbf"));
    db::table_def t;
    t.fields << check::def("nev", "C 10") << check::def("megj", "M");
    ASSERT_TRUE(qaltin::dbf::write_table(path, t, {{QStringLiteral("régi"), QStringLiteral("régi memó")}}).ok());
    // Both files are kept as raw bytes, so that even a touched header or a memo block added at the
    // end would be noticed, which reading the records back might miss.
    const QByteArray old_dbf = read_file(path);
    const QByteArray old_fpt = read_file(dir.file(QStringLiteral("mikropar.fpt")));
    {
        // The writer lives only in this inner block; its destruction comes before the comparisons,
        // so anything its cleanup does to the old files is seen too.
        auto w = qaltin::dbf::writer::create(path, t);
        ASSERT_TRUE(w.ok());
        ASSERT_TRUE((*w)->append({QStringLiteral("új"), QStringLiteral("új memó")}).ok());
        // Dropped before commit, as when a later step of an export fails.
    }
    EXPECT_EQ(read_file(path), old_dbf);
    EXPECT_EQ(read_file(dir.file(QStringLiteral("mikropar.fpt"))), old_fpt);

    // A finished write replaces both files and leaves nothing else behind.
    ASSERT_TRUE(qaltin::dbf::write_table(path, t, {{QStringLiteral("új"), QStringLiteral("új memó")}}).ok());
    auto r = qaltin::dbf::reader::open(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ((*r)->read(0)->values, (QVariantList{QStringLiteral("új"), QStringLiteral("új memó")}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("mikropar.dbf"), QStringLiteral("mikropar.fpt")}));
}

TEST(dbf_writer, a_place_that_takes_no_file_is_told_in_hungarian)
{
    // Each place the table cannot be laid down in, with the sentence that must say why; the
    // system's or Qt's English words never reach the text, and nothing is left beside it.
    temp_dir dir;
    // The two obstacles are made first: a directory bearing the table's own name, and a plain file
    // that a later path uses as if it were a directory. The third place, nincs, is deliberately
    // never created.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmpmrep.dbf")));
    ASSERT_TRUE(write_file(dir.file(QStringLiteral("fajl")), "x"));
    const struct {
        const char* what;
        QString path;
        const char* reason;
    } cases[] = {
        {"a name that is a directory", dir.file(QStringLiteral("tmpmrep.dbf")), "A megadott név egy könyvtáré, nem fájlé."},
        {"a directory that is missing", dir.file(QStringLiteral("nincs/t.dbf")), "A fájl vagy a könyvtár nem létezik."},
        {"a file in the path", dir.file(QStringLiteral("fajl/t.dbf")), "Az útvonal egyik tagja nem könyvtár."},
    };
    db::table_def t;
    t.fields << check::def("nev", "C 5");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const outcome written = qaltin::dbf::write_table(c.path, t, {{QStringLiteral("a")}});
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().startsWith(QStringLiteral("A(z) „%1” DBF állomány nem írható: ").arg(c.path)))
            << written.error().toStdString();
        EXPECT_TRUE(written.error().endsWith(QString::fromUtf8(c.reason))) << written.error().toStdString();
        // The search is case-sensitive, so the pieces are spelt as the system and Qt write them.
        for (const char* english : {"Filename", "directory", "No such", "Not a"})
            EXPECT_FALSE(written.error().contains(QLatin1String(english))) << written.error().toStdString();
    }
    // The listing is sorted by name and must hold just the two obstacles; a nincs directory made
    // on the way would fail here. The next check looks inside tmpmrep.dbf for leftovers.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("fajl"), QStringLiteral("tmpmrep.dbf")}));
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("tmpmrep.dbf"))).isEmpty());
}

TEST(dbf_writer, autoincrement_counters_carry_on)
{
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("szamlalo.dbf"));
    db::table_def t;
    t.fields << check::def("id", "I", false, true) << check::def("nev", "C 5");
    // A null id takes the counter, a given one is kept and pushes the counter past itself: null
    // gives 1, then 10 is stored as given, then null gives 11. The next value saved with the field
    // is therefore 12.
    ASSERT_TRUE(qaltin::dbf::write_table(path, t, {{QVariant(), QStringLiteral("a")}, {10, QStringLiteral("b")},
                                                   {QVariant(), QStringLiteral("c")}})
                    .ok());
    auto r = qaltin::dbf::reader::open(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ((*r)->layout().version, 0x31);
    EXPECT_EQ((*r)->value(0, 0)->toLongLong(), 1);
    EXPECT_EQ((*r)->value(1, 0)->toLongLong(), 10);
    EXPECT_EQ((*r)->value(2, 0)->toLongLong(), 11);
    EXPECT_EQ((*r)->fields()[0].autoinc_next, 12u);
    EXPECT_EQ((*r)->fields()[0].autoinc_step, 1);

    // A copy made from the read layout goes on counting where the table stopped.
    const QString copy = dir.file(QStringLiteral("masolat.dbf"));
    // Creating from the reader's fields instead of a table_def carries autoinc_next over, so the
    // first record of the empty copy gets 12 and not 1.
    auto w = qaltin::dbf::writer::create(copy, (*r)->fields());
    ASSERT_TRUE(w.ok()) << w.error().toStdString();
    ASSERT_TRUE((*w)->append({QVariant(), QStringLiteral("d")}).ok());
    ASSERT_TRUE((*w)->commit().ok());
    auto c = qaltin::dbf::reader::open(copy);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ((*c)->value(0, 0)->toLongLong(), 12);
}

TEST(dbf_writer, large_tables_read_point_by_point)
{
    // A terrain tile: fixed four-byte records read in any order.
    temp_dir dir;
    const QString path = dir.file(QStringLiteral("tile.dbf"));
    db::table_def t;
    // Three digits hold the largest value written, 999, and with the one-byte deletion mark in
    // front a record is 4 bytes long.
    t.fields << check::def("mag", "N 3");
    const quint32 count = 150000;
    {
        qaltin::dbf::write_options o;
        o.kind = dialect::foxpro2;
        auto w = qaltin::dbf::writer::create(path, t, o);
        ASSERT_TRUE(w.ok());
        // The value repeats every 1000 records and the deletion mark every 7, so the pair repeats
        // only every 7000; a reader that lands on a neighbouring record gives a wrong value.
        for (quint32 i = 0; i < count; ++i)
            ASSERT_TRUE((*w)->append({int(i % 1000)}, i % 7 == 0).ok());
        ASSERT_TRUE((*w)->commit().ok());
    }
    auto r = qaltin::dbf::reader::open(path);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_EQ((*r)->record_count(), count);
    EXPECT_EQ((*r)->layout().record_length, 4);
    // A fixed seed gives the same positions in every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (int k = 0; k < 2000; ++k) {
        // The upper bound is exclusive, so the index runs from 0 to 149999. Record 7007, for
        // example, holds 7, is marked deleted and has two spaces before the digit in its raw
        // field; deleted records must still give their values.
        const quint32 i = rng.bounded(count);
        ASSERT_EQ((*r)->value(i, 0)->toLongLong(), qlonglong(i % 1000)) << i;
        ASSERT_EQ((*r)->deleted(i), i % 7 == 0) << i;
        ASSERT_EQ((*r)->raw(i, 0), QByteArray::number(i % 1000).rightJustified(3, ' ')) << i;
    }
    // count is one past the last record: value reports an error there, while raw has no error to
    // return and gives empty bytes.
    EXPECT_FALSE((*r)->value(count, 0).ok());
    EXPECT_TRUE((*r)->raw(count).isEmpty());
}

}  // namespace
