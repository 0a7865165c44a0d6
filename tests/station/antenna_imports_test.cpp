// Antennas from the old reference pattern tables (the reference directory's own tables or the
// real xBase files a user brings), from a second registry database (the program's own file
// or a container of an earlier version in xBase files), and the clean-up of antennas nothing
// uses. Every xBase fixture is written by the program's own DBF writer.

#include "antenna_logic_fixture.h"
#include "common/legacy_container.h"

#include "station/antenna/antenna_imports.h"

#include "geodesy/antenna_pattern.h"

#include "platform/db/field_rules.h"
#include "platform/dbf/code_page.h"
#include "platform/dbf/writer.h"
#include "platform/text/text.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <functional>

using namespace antenna_testing;

namespace {

// Reads one number of the antenna with the given tipus, or -1 if there is no such antenna; a null
// field gives 0. The field name is put into the SQL text because a column cannot be bound as a
// parameter.
qint64 antenna_field(const db::database& db, const QString& tipus, const QString& field)
{
    auto q = db.exec(QStringLiteral("SELECT \"%1\" FROM antenna WHERE tipus = ?").arg(field), { tipus });
    return q && q->next() ? q->value(0).toLongLong() : -1;
}

// Looks up by nev, unlike antenna_field, which goes by tipus. The marker text keeps a missing
// antenna apart from one whose field is empty. If several antennas share the name, the first row
// found is read.
QString antenna_text(const db::database& db, const QString& nev, const QString& field)
{
    auto q = db.exec(QStringLiteral("SELECT \"%1\" FROM antenna WHERE nev = ?").arg(field), { nev });
    return q && q->next() ? q->value(0).toString() : QStringLiteral("<nincs>");
}

// The points of a pattern in the order they were stored.
QList<std::pair<double, double>> stored_points(const db::database& db, qint64 irkarid)
{
    QList<std::pair<double, double>> out;
    // Ordering by irany here would hide an import that stored the points unsorted, hence the
    // rowid.
    auto q = db.exec(
        QStringLiteral("SELECT irany, csill FROM antennairkar WHERE irkarid = ? ORDER BY rowid"), { irkarid });
    while (q && q->next())
        out.append({ q->value(0).toDouble(), q->value(1).toDouble() });
    return out;
}

// Shortens the file from its end, so that the header promises more records than the file still
// holds.
void cut(const QString& path, qint64 by)
{
    QFile f(path);
    ASSERT_TRUE(f.resize(f.size() - by)) << path.toStdString();
}

// A memo file cut back to its header: every memo pointer of the table points past its end.
void memo_to_header(const QString& path)
{
    QFile f(path);
    // Also proves that the fixture wrote a memo file at all; without one the case would damage
    // nothing.
    ASSERT_TRUE(f.exists()) << path.toStdString();
    ASSERT_TRUE(f.resize(512));
}

// Puts the named values into the order of the definition's fields, which is what the writer takes.
// A field without a value gets the blank of its type, and a name the definition lacks is dropped
// without notice, so a misspelt name shows up only as a blank field.
QVariantList record_of(const db::table_def& def, const QVariantMap& values)
{
    QVariantList out;
    for (const db::field_def& f : def.fields)
        out << (values.contains(f.name) ? values.value(f.name) : db::blank_value(f));
    return out;
}

// One row for either kind of fixture. A deleted xBase record stays in the file with a flag, so the
// importers have to skip it themselves; the SQL tables have no such flag and are given only live
// rows.
struct xbase_row {
    QVariantMap values;
    bool deleted = false;
};

// The table as its file holds it in a container: field names cut to ten characters, made
// unique with a digit (`irkarid_vahor` and `irkarid_vaver` would both be `irkarid_va`).
db::table_def short_names(db::table_def def)
{
    // Works on its own copy of the definition. irkarid_vahor becomes irkarid_va; irkarid_vaver
    // would be cut to the same name, so it gives up one more character and becomes irkarid_v1. The
    // order of the fields is unchanged.
    QStringList taken;
    for (db::field_def& f : def.fields) {
        QString n = f.name.left(10);
        for (int k = 1; taken.contains(n); ++k)
            n = f.name.left(9) + QString::number(k);
        taken << n;
        f.name = n;
    }
    return def;
}

// Writes rows given by the fields' names; in_container: under the names a container's table file holds.
void write_xbase(const QString& path, const db::table_def& def, const QList<xbase_row>& rows,
    const dbf::write_options& o, bool in_container = false)
{
    auto w = dbf::writer::create(path, in_container ? short_names(def) : def, o);
    ASSERT_TRUE(w.ok()) << w.error().toStdString();
    // The values are looked up by the long names of def even when the file is created with the
    // short ones. This works because short_names renames fields without moving them, so the
    // positions still agree.
    for (const xbase_row& r : rows)
        ASSERT_TRUE((*w)->append(record_of(def, r.values), r.deleted).ok());
    const outcome done = (*w)->commit();
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
}

// Both texts must be in the same message, under the warning title. Two separate messages, one
// naming the file and one giving the reason, would not count.
bool saw_message(const ui::message_recorder& rec, const QString& a, const QString& b)
{
    for (const auto& m : rec.messages())
        if (m.text.contains(a) && m.text.contains(b) && m.title == QStringLiteral("Figyelem"))
            return true;
    return false;
}

// ---- the old reference tables

struct old_source {
    // One form in which the old tables can reach the import. The defaults describe a marked Visual
    // FoxPro file in lower case, and each instance below changes only what it is about.
    const char* name;
    bool xbase; // real files; else the reference directory's own tables
    dbf::dialect kind = dbf::dialect::visual_foxpro;
    int code_page = 1250;
    bool unmarked = false; // the header records no code page: read in the codec's default
    bool upper_case = false; // ANTENNA.DBF, as a DOS system names it
    // The width matters beyond the header table: the points are keyed by the code padded to this
    // width, so both files have to be written with the same value.
    int akod_width = geodesy::antenna_code_width;
    int anttipus_width = 40;
};

// GoogleTest finds this function through the parameter's type and prints the name in failure
// reports instead of the raw bytes of the struct.
void PrintTo(const old_source& s, std::ostream* os)
{
    *os << s.name;
}

// Ő is in both code page 1250 and 852 but at different byte values, so text read in the wrong code
// page does not match this name.
const QString old_type_name = QStringLiteral("ŐRTORONY ANT");

// One code's six patterns, each with three points stored against their direction order.
QList<xbase_row> old_headers(bool with_deleted)
{
    QList<xbase_row> out;
    // Six headers under one code, one for each pair of sik and pol. The import is expected to make
    // two antennas of them, K1_H and K1_V.
    for (const char* sik : { "0", "1" })
        for (const char* pol : { "0", "1", "2" })
            out.append({ { { QStringLiteral("akod"), QStringLiteral("K1") },
                { QStringLiteral("sik"), QString::fromLatin1(sik) },
                { QStringLiteral("pol"), QString::fromLatin1(pol) }, { QStringLiteral("anttipus"), old_type_name },
                { QStringLiteral("gyarto"), QStringLiteral("Gyártó Kft.") }, { QStringLiteral("fo_g"), 12.0 },
                { QStringLiteral("ref_dipol"), 1 }, { QStringLiteral("a_nyereseg"), 0 },
                { QStringLiteral("ehviszony"), 20.0 }, { QStringLiteral("nyilasszog"), 65.0 },
                { QStringLiteral("frsav"), QStringLiteral("VHF") },
                { QStringLiteral("megjegyzes"), QStringLiteral("Régi megjegyzés") } } });
    if (with_deleted) // a deleted header is no antenna
        out.insert(0,
            { { { QStringLiteral("akod"), QStringLiteral("K0") }, { QStringLiteral("sik"), QStringLiteral("0") },
                  { QStringLiteral("pol"), QStringLiteral("0") },
                  { QStringLiteral("anttipus"), QStringLiteral("TÖRÖLT") } },
                true });
    return out;
}

QList<xbase_row> old_points(int akod_width)
{
    QList<xbase_row> out;
    for (const char* sik : { "0", "1" })
        for (const char* pol : { "0", "1", "2" }) {
            // The key of a point is the padded code followed by sik and pol. With a width of 3,
            // sik 1 and pol 2 it is "K1 12"; the inner blank belongs to the key and must not be
            // trimmed.
            const QString aksp = text::rtrim(
                text::pad(QStringLiteral("K1"), akod_width) + QString::fromLatin1(sik) + QString::fromLatin1(pol));
            // Out of order and with one direction above 360 on purpose, so the import has to sort
            // the points and bring 360.5 back to 360. The values are gains: with fo_g at 12 they
            // become the attenuations 0, 0 and 3.
            for (auto [irany, value] : { std::pair { 360.5, 12.0 }, { 0.0, 12.0 }, { 180.0, 9.0 } })
                out.append({ { { QStringLiteral("aksp"), aksp }, { QStringLiteral("irany"), irany },
                    { QStringLiteral("nyereseg"), value } } });
        }
    return out;
}

// The old tables written into the reference directory.
class OldTables : public AntennaRegister {
protected:
    QString refdir() const { return root + QStringLiteral("ref"); }

    // The reference directory's own tables, with rows of their own.
    void write_own_tables(const QList<xbase_row>& heads, const QList<xbase_row>& points)
    {
        QDir().mkpath(refdir());
        auto ref = db::database::open(db::directory_tables_path(refdir()));
        ASSERT_TRUE(ref);
        // The definitions are taken from the program's own catalogue, so the fixture follows any
        // change in the layout of the reference tables.
        const db::table_def& head = *geodesy::reference_catalogue().table(QStringLiteral("antenna"));
        const db::table_def& pts = *geodesy::reference_catalogue().table(QStringLiteral("antenna_irkar"));
        ASSERT_TRUE(ref->create_table(head));
        ASSERT_TRUE(ref->create_table(pts));
        for (const xbase_row& r : heads)
            ASSERT_TRUE(ref->insert(head, r.values));
        for (const xbase_row& r : points)
            ASSERT_TRUE(ref->insert(pts, r.values));
    }

    void write_xbase_tables(const old_source& s)
    {
        QDir().mkpath(refdir());
        // Copies, because the widths are changed below and the catalogue is shared by the other
        // tests.
        db::table_def head = *geodesy::reference_catalogue().table(QStringLiteral("antenna"));
        db::table_def pts = *geodesy::reference_catalogue().table(QStringLiteral("antenna_irkar"));
        for (db::field_def& f : head.fields)
            f.width = f.name == QStringLiteral("akod") ? s.akod_width
                : f.name == QStringLiteral("anttipus") ? s.anttipus_width
                                                       : f.width;
        // Two characters more than the code, one for sik and one for pol. With the plain code
        // width the key would lose the part that tells the six patterns apart.
        pts.fields[0].width = s.akod_width + 2;
        dbf::write_options o;
        o.kind = s.kind;
        o.code_page = s.code_page;
        const QString head_path
            = refdir() + (s.upper_case ? QStringLiteral("/ANTENNA.DBF") : QStringLiteral("/antenna.dbf"));
        const QString pts_path
            = refdir() + (s.upper_case ? QStringLiteral("/ANTENNA_IRKAR.DBF") : QStringLiteral("/antenna_irkar.dbf"));
        write_xbase(head_path, head, old_headers(true), o);
        write_xbase(pts_path, pts, old_points(s.akod_width), o);
        // Only the mark in the header is reset, after the files are complete. The text in them
        // stays encoded in s.code_page.
        if (s.unmarked) {
            ASSERT_TRUE(dbf::set_code_page_mark(head_path, 0).ok());
            ASSERT_TRUE(dbf::set_code_page_mark(pts_path, 0).ok());
        }
    }
};

class AntennaOldTables : public OldTables, public ::testing::WithParamInterface<old_source> { };

TEST_P(AntennaOldTables, GiveTwoAntennasWithASharedCrossPolarPattern)
{
    const old_source& s = GetParam();
    if (s.xbase) {
        // The real files are read, not the reference directory's own tables beside them.
        write_own_tables(
            { { { { QStringLiteral("akod"), QStringLiteral("SQL") }, { QStringLiteral("sik"), QStringLiteral("0") },
                { QStringLiteral("pol"), QStringLiteral("0") },
                { QStringLiteral("anttipus"), QStringLiteral("BELSŐ") } } } },
            {});
        // The own tables hold one antenna named BELSŐ and no points. Reading them instead of the
        // real files would not give the two antennas counted below.
        write_xbase_tables(s);
    } else {
        write_own_tables(old_headers(false), old_points(geodesy::antenna_code_width));
    }

    old_import_result r = import_regiantennadbf(reg().session(), ctx.radioenv);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.new_antennas, 2);
    EXPECT_TRUE(rec.statuses().contains(QStringLiteral("Feldolgozott antenna rekordok száma:2")));
    const db::database d = db();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 2);
    const QString h = QStringLiteral("K1_H"), v = QStringLiteral("K1_V");
    EXPECT_GT(antenna_field(d, h, QStringLiteral("irkarid_hor")), 0);
    EXPECT_GT(antenna_field(d, h, QStringLiteral("irkarid_ver")), 0);
    EXPECT_GT(antenna_field(d, v, QStringLiteral("irkarid_cross")), 0);
    // The old tables give each plane a cross-polar pattern, but the registry keeps one per code,
    // so both antennas must point at the same key.
    EXPECT_EQ(
        antenna_field(d, h, QStringLiteral("irkarid_cross")), antenna_field(d, v, QStringLiteral("irkarid_cross")));
    // Two antennas with a horizontal and a vertical pattern each make four, and the shared
    // cross-polar one makes five. A sixth would mean that the second cross-polar pattern was
    // stored as well.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(DISTINCT irkarid) FROM antennairkar")), 5);
    // The points in increasing direction; 360.5 is stored at 360; the attenuation is fo_g less the old value.
    const qint64 hor = antenna_field(d, h, QStringLiteral("irkarid_hor"));
    EXPECT_EQ(
        stored_points(d, hor), (QList<std::pair<double, double>> { { 0.0, 0.0 }, { 180.0, 3.0 }, { 360.0, 0.0 } }));
    // All the conditions are joined in one SQL expression, which is 1 only if each of them holds.
    // The values come from the old header: 65 from nyilasszog and 12 from fo_g.
    EXPECT_EQ(scalar(QStringLiteral("SELECT iranyitott = 'D' AND polar = 'H' AND varians = 'Régi adatbázisból másolt' "
                                    "AND rel_dbd AND nysz_hor = 65 AND nyereseg = 12 FROM antenna WHERE tipus = ?"),
                  { h }),
        1);
    EXPECT_EQ(antenna_text(d, old_type_name, QStringLiteral("gyarto")), QStringLiteral("Gyártó Kft."));
    // The registry gets the old band as a further line of the remark, so frsav is not lost.
    EXPECT_EQ(antenna_text(d, old_type_name, QStringLiteral("megjegyzes")),
        QStringLiteral("Régi megjegyzés\r\nFrek.sáv: VHF"));
    // The log is in code page 1250 whatever the source used, so the 852 case is decoded in the
    // same way.
    const QString log = qaltin::text::decode(qaltin::testing::read_file(r.log_path), 1250);
    // The name is padded to the width of the source's own field: 30 characters in the narrow case
    // and 40 in the others. That is why the width is part of the parameter.
    EXPECT_TRUE(log.startsWith(
        QStringLiteral("Antenna: ") + text::pad(old_type_name, s.anttipus_width) + QStringLiteral("K1_H\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("      Nem tudtam beolvasni a függőlegessíkhoz tartozó keresztpolarizációs karakterisztikát,\r\n"
                       "mert már korábban lett egy ilyen beolvasva.")));

    // A second run makes no antenna and stores no pattern again.
    const qint64 rows = scalar(QStringLiteral("SELECT count(*) FROM antennairkar"));
    // Running the import twice must be harmless for the user. Besides the counts, the horizontal
    // key is compared at the end, because replacing the antennas with new copies would leave the
    // counts equal.
    r = import_regiantennadbf(reg().session(), ctx.radioenv);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.new_antennas, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), rows);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 2);
    EXPECT_EQ(antenna_field(d, h, QStringLiteral("irkarid_hor")), hor);
}

// The upper-case instance matters on file systems that distinguish case, where antenna.dbf and
// ANTENNA.DBF are different files. The names use only letters, digits and underscores, as
// GoogleTest requires for the generated test names.
INSTANTIATE_TEST_SUITE_P(AntennaImports, AntennaOldTables,
    ::testing::Values(old_source { "own_tables", false },
        old_source { "visual_foxpro_1250_upper_case", true, dbf::dialect::visual_foxpro, 1250, false, true },
        old_source { "foxpro2_852_narrow_code", true, dbf::dialect::foxpro2, 852, false, false, 3, 30 },
        old_source { "dbase3_unmarked", true, dbf::dialect::dbase3, 1250, true }),
    [](const auto& info) { return std::string(info.param.name); });

// A pattern the registry refuses stops the import with nothing of it kept; the log shown
// after it says why under its own line.
TEST_F(OldTables, ARefusedPatternIsLoggedWithItsReason)
{
    write_own_tables(old_headers(false), old_points(geodesy::antenna_code_width));
    // The trigger refuses the first point written to the registry, at a moment when the source has
    // already been opened and read.
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON antennairkar "
                                         "BEGIN SELECT RAISE(ABORT, 'kényszerített hiba'); END")));
    rec.clear();
    const old_import_result r = import_regiantennadbf(reg().session(), ctx.radioenv);
    // opened and ok are separate answers: the source tables were found and readable, but the
    // import did not finish. The caller needs both to tell a bad source from a failed write.
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.new_antennas, 0);
    // Both tables must be empty, since an antenna without its points would look like a finished
    // import.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), 0);
    const QString log = qaltin::text::decode(qaltin::testing::read_file(r.log_path), 1250);
    // The reason names the table that refused the row.
    EXPECT_TRUE(log.endsWith(QStringLiteral("A beolvasás hiba miatt megszakadt, az adatbázis nem változott.\r\n"
                                             "A(z) antennairkar táblába nem írható sor: Adatbázis-hiba: kényszerített hiba\r\n")))
        << log.toStdString();
}

TEST_F(AntennaRegister, OldTablesMissingShowTheMessage)
{
    // No table of either kind has been written here, so the import has nothing to open and must
    // say so instead of reporting zero antennas.
    rec.clear();
    EXPECT_FALSE(import_regiantennadbf(reg().session(), ctx.radioenv).opened);
    EXPECT_TRUE(rec.saw(QStringLiteral("Nincs meg az összes régi antenna tábla")));
}

// One way to spoil a complete set of real files, together with the evidence expected in the
// message. damage runs after the files are written and receives their directory.
struct damaged_old_case {
    const char* name;
    std::function<void(const QString& refdir)> damage;
    const char* file; // the table named; empty: the tables count as missing
    const char* what; // part of the message
};

void PrintTo(const damaged_old_case& c, std::ostream* os)
{
    *os << c.name;
}

class AntennaOldTablesDamaged : public OldTables, public ::testing::WithParamInterface<damaged_old_case> { };

// Writes a table with the fields of the legacy antenna table (the 36 direction and gain pairs)
// under the pattern header's name.
void write_legacy_layout(const QString& path)
{
    db::table_def t;
    // Turns a FoxPro style declaration into a field, for example "N 5.1" into a number five
    // characters wide with one decimal.
    const auto add = [&](const QString& name, const char* decl) {
        t.fields << *db::parse_field_type(name, QString::fromLatin1(decl));
    };
    add(QStringLiteral("akod"), "C 3");
    add(QStringLiteral("sik"), "C 1");
    add(QStringLiteral("pol"), "C 1");
    add(QStringLiteral("anev"), "C 20");
    add(QStringLiteral("agyarto"), "C 20");
    add(QStringLiteral("fo_g"), "N 5.1");
    add(QStringLiteral("nyilasszog"), "N 5.1");
    add(QStringLiteral("ehviszony"), "N 5.1");
    add(QStringLiteral("frsav"), "C 20");
    add(QStringLiteral("a_nyereseg"), "N 1.0");
    for (int i = 1; i <= 36; ++i) {
        add(QStringLiteral("i%1").arg(i), "N 5.1");
        add(QStringLiteral("g%1").arg(i), "N 5.1");
    }
    add(QStringLiteral("megj"), "M");
    // Ten fields before the loop, 36 pairs and the memo: 10 + 72 + 1 = 83. The check catches a
    // field lost while the list is edited.
    ASSERT_EQ(t.fields.size(), 83);
    // The file replaces the header table written before. It is a sound table whose name field is
    // called anev, so the import must refuse it for the missing anttipus and not for damage.
    write_xbase(path, t,
        { { { { QStringLiteral("akod"), QStringLiteral("K1") },
            { QStringLiteral("anev"), QStringLiteral("RÉGI") } } } },
        {});
}

TEST_P(AntennaOldTablesDamaged, StoreNothingAndNameTheFile)
{
    // The reference directory's own tables are complete: a damaged real file never falls back to them.
    write_own_tables(old_headers(false), old_points(geodesy::antenna_code_width));
    write_xbase_tables(old_source { "vfp", true });
    GetParam().damage(refdir());
    // Remembered so that the end of the test can show that no key was taken for a pattern or an
    // antenna that was never stored.
    const qint64 keys = counter();
    rec.clear();

    const old_import_result r = import_regiantennadbf(reg().session(), ctx.radioenv);
    EXPECT_FALSE(r.opened);
    EXPECT_FALSE(r.ok);
    const QString file = QString::fromUtf8(GetParam().file);
    // With no file to name, the import treats the set of tables as absent, and the message gives
    // the place searched instead of one file.
    if (file.isEmpty()) {
        EXPECT_TRUE(saw_message(rec, QStringLiteral("Nincs meg az összes régi antenna tábla"), GetParam().what));
    } else {
        const QString path = refdir() + u'/' + file;
        // The status line shows the path with native separators, while the message quotes it as it
        // was built; on Windows the two differ.
        EXPECT_TRUE(rec.statuses().contains(
            QDir::toNativeSeparators(path) + QStringLiteral(" táblát nem tudtam megnyitni!   Bill...")))
            << rec.statuses().join(u'\n').toStdString();
        EXPECT_TRUE(saw_message(rec, u'„' + path + u'”', QString::fromUtf8(GetParam().what)))
            << (rec.messages().isEmpty() ? std::string() : rec.messages().last().text.toStdString());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), 0);
    EXPECT_EQ(counter(), keys);
    // The log must not exist either: a source that cannot be opened ends the import before there
    // is anything to report in it.
    EXPECT_FALSE(QFileInfo::exists(QDir(ctx.radioenv.dir_path(ctx.radioenv.tmpdir)).filePath(old_import_log_name)));
}

// The damaged memo case names antenna.dbf and not the memo file, because the fault is found while
// a pointer of that table is followed. The missing point table has an empty file name, which
// selects the other branch of the test.
INSTANTIATE_TEST_SUITE_P(AntennaImports, AntennaOldTablesDamaged,
    ::testing::Values(
        damaged_old_case { "header_table_truncated",
            [](const QString& d) { cut(d + QStringLiteral("/antenna.dbf"), 10); }, "antenna.dbf", "csonka" },
        damaged_old_case { "point_table_truncated",
            [](const QString& d) { cut(d + QStringLiteral("/antenna_irkar.dbf"), 5); }, "antenna_irkar.dbf", "csonka" },
        damaged_old_case { "memo_pointer_past_the_end",
            [](const QString& d) { memo_to_header(d + QStringLiteral("/antenna.fpt")); }, "antenna.dbf", "túl mutat" },
        damaged_old_case { "legacy_table_layout",
            [](const QString& d) { write_legacy_layout(d + QStringLiteral("/antenna.dbf")); }, "antenna.dbf",
            "hiányzik a(z) „anttipus” mező" },
        damaged_old_case { "not_a_table",
            [](const QString& d) {
                // Filler that does not begin with a known table version, so the refusal must come
                // from the content and not from a missing file.
                ASSERT_TRUE(qaltin::testing::write_file(d + QStringLiteral("/antenna.dbf"), QByteArray(600, 'x')));
            },
            "antenna.dbf", "ismeretlen táblaváltozat" },
        damaged_old_case { "point_table_missing",
            [](const QString& d) { ASSERT_TRUE(QFile::remove(d + QStringLiteral("/antenna_irkar.dbf"))); }, "",
            "megadott útvonalon!" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- another registry as the source of a copy

enum class registry_kind { own_file, legacy_container };

// Besides failure reports, the suite below builds its test names from this text through
// PrintToString, so it must stay free of blanks and punctuation other than the underscore.
void PrintTo(registry_kind k, std::ostream* os)
{
    *os << (k == registry_kind::own_file ? "own_file" : "legacy_container");
}

using qaltin::testing::container_property;

// Fixture for copying from a second registry. Its members are public because the damage functions
// of the cases are lambdas outside the class and call them on the running fixture.
class AntennaCopy : public AntennaRegister {
public:
    QString other_dir() const { return root + QStringLiteral("other"); }
    // The source is laid out by the definitions of the open registry, so both databases have the
    // same long field names.
    const db::table_def& ant() { return reg().session().def(QStringLiteral("antenna")); }
    const db::table_def& irkar() { return reg().session().def(QStringLiteral("antennairkar")); }

    // The source's antennas: one the registry lacks, with a horizontal and vertical slot that
    // share a pattern and a cross-polar slot pointing at a pattern without rows; one it holds.
    QList<xbase_row> source_antennas(bool with_deleted)
    {
        QList<xbase_row> out {
            { { { QStringLiteral("antid"), 1 }, { QStringLiteral("nev"), QStringLiteral("Régi Ős antenna") },
                { QStringLiteral("tipus"), QStringLiteral("T") }, { QStringLiteral("nyereseg"), 11.5 },
                { QStringLiteral("irkarid_vahor"), 8 }, { QStringLiteral("irkarid_hor"), 7 },
                { QStringLiteral("irkarid_ver"), 7 }, { QStringLiteral("irkarid_cross"), 9 },
                { QStringLiteral("megjegyzes"), QStringLiteral("Memó szöveg") } } },
            { { { QStringLiteral("antid"), 2 }, { QStringLiteral("nev"), QStringLiteral("HERE") },
                { QStringLiteral("tipus"), QStringLiteral("T") } } }
        };
        // Only the xBase source gets this row. If the copy overlooked the deletion flag, the tick
        // list would hold three antennas and not two.
        if (with_deleted)
            out.append({ { { QStringLiteral("antid"), 3 }, { QStringLiteral("nev"), QStringLiteral("GONE") },
                             { QStringLiteral("tipus"), QStringLiteral("T") } },
                true });
        return out;
    }
    QList<xbase_row> source_points()
    {
        QList<xbase_row> out;
        // The points of pattern 7 are stored as 180, 0, 90, so the copy has to put them in order;
        // their csill is a tenth of the direction. Pattern 8 has one row, and 9 has none at all.
        for (auto [id, d] : { std::pair { 7, 180.0 }, { 7, 0.0 }, { 7, 90.0 }, { 8, 0.0 } })
            out.append({ { { QStringLiteral("irkarid"), id }, { QStringLiteral("irany"), d },
                { QStringLiteral("csill"), id == 8 ? 1.5 : d / 10 } } });
        return out;
    }

    // The chosen qorqev.dbc: the program's own file beside it, or a real container.
    QString make_source(registry_kind kind)
    {
        QDir().mkpath(other_dir());
        if (kind == registry_kind::own_file) {
            // The checks here are EXPECT, because ASSERT can only be used in a function that
            // returns nothing and this one returns the path.
            auto other = db::database::open(db::container_path(other_dir(), QStringLiteral("qorqev")));
            EXPECT_TRUE(other);
            EXPECT_TRUE(other->create_table(ant()));
            EXPECT_TRUE(other->create_table(irkar()));
            for (const xbase_row& r : source_antennas(false))
                EXPECT_TRUE(other->insert(ant(), r.values));
            for (const xbase_row& r : source_points())
                EXPECT_TRUE(other->insert(irkar(), r.values));
        } else {
            // The container lists the members by file name and long field names; the two tables
            // then written beside it carry the short names and a link back to it.
            write_container({ QStringLiteral("antenna"), QStringLiteral("antennairkar") });
            dbf::write_options member;
            member.backlink = QStringLiteral("qorqev.dbc");
            // The two members are written in different code pages, so the reader has to go by the
            // mark of each table and cannot use one code page for the whole container.
            member.code_page = 852;
            write_xbase(other_dir() + QStringLiteral("/antenna.dbf"), ant(), source_antennas(true), member, true);
            member.code_page = 1250;
            write_xbase(other_dir() + QStringLiteral("/antennairkar.dbf"), irkar(), source_points(), member, true);
        }
        // Both kinds return the .dbc path. For the program's own file no .dbc was written, so the
        // import has to find the source from the chosen name.
        return other_dir() + QStringLiteral("/qorqev.dbc");
    }

    // The container object table: the database, its member tables and their fields by long name.
    void write_container(const QStringList& tables)
    {
        const auto field = [](const char* name, const char* decl) {
            dbf::field f;
            f.def = *db::parse_field_type(QString::fromLatin1(name), QString::fromLatin1(decl));
            return f;
        };
        const QList<dbf::field> object_fields = { field("objectid", "I"), field("parentid", "I"),
            field("objecttype", "C 10"), field("objectname", "C 128"), field("property", "M"), field("code", "M"),
            field("riinfo", "C 6"), field("user", "M") };
        auto w = dbf::writer::create(other_dir() + QStringLiteral("/qorqev.dbc"), object_fields);
        ASSERT_TRUE(w.ok()) << w.error().toStdString();
        int id = 1;
        const auto object = [&](int parent, const char* type, const QString& name, const QByteArray& props) {
            ASSERT_TRUE((*w)->append({ id++, parent, QString::fromLatin1(type), name, props, QByteArray(), QString(),
                                         QString() })
                            .ok());
        };
        object(1, "Database", QStringLiteral("Database"), {});
        for (const QString& table : tables) {
            // Taken before object() raises id, because the fields must name their table as parent.
            // With Database as 1, the first table is 2 and its fields start at 3.
            const int table_id = id;
            object(1, "Table", table, container_property(1, (table + QStringLiteral(".dbf")).toLatin1()));
            // The long field names are written only here, since the table file itself holds them
            // cut to ten characters.
            for (const db::field_def& f : reg().session().def(table).fields)
                object(table_id, "Field", f.name, {});
        }
        ASSERT_TRUE((*w)->commit().ok());
    }
};

class AntennaCopyFrom : public AntennaCopy, public ::testing::WithParamInterface<registry_kind> { };

TEST_P(AntennaCopyFrom, CopiesSharedPatternsOnce)
{
    const QString chosen = make_source(GetParam());
    // Makes the registry hold one of the two source antennas already; it has no pattern, so every
    // point counted later comes from the copy.
    save_new(QStringLiteral("HERE"), QStringLiteral("T"));

    // Starting at -1 shows whether the tick function was called at all, since an empty list would
    // give 0.
    int ticked_in_advance = -1, listed = -1;
    // Stands in for the window in which the user ticks antennas. It only reads the list and leaves
    // the ticks as the import set them, so the advance ticks decide what is copied.
    const antenna_tick_list tick = [&](const db::database& list, bool del) {
        EXPECT_FALSE(del);
        auto q = list.exec(QStringLiteral("SELECT count(*), sum(masol) FROM tmpantennalist"));
        listed = q && q->next() ? q->value(0).toInt() : -1;
        ticked_in_advance = q ? q->value(1).toInt() : -1;
        return 1;
    };
    EXPECT_EQ(import_qelmo3_antennadbf(reg().session(), ctx.radioenv, chosen, tick), 1);
    EXPECT_EQ(listed, 2); // a deleted source row is no antenna
    EXPECT_EQ(ticked_in_advance, 1); // only the antenna the registry lacks
    const db::database d = db();
    const QString nev = QStringLiteral("Régi Ős antenna");
    auto q = d.exec(
        QStringLiteral(
            "SELECT irkarid_hor, irkarid_ver, irkarid_cross, irkarid_vahor, nyereseg FROM antenna WHERE nev = ?"),
        { nev });
    ASSERT_TRUE(q && q->next());
    const qint64 hor = q->value(0).toLongLong();
    EXPECT_GT(hor, 0);
    // Both slots pointed at pattern 7 in the source, so they must share one new key as well. The
    // key itself is the registry's own and need not be 7.
    EXPECT_EQ(hor, q->value(1).toLongLong());
    EXPECT_EQ(q->value(2).toLongLong(), 0); // its source pattern has no rows
    EXPECT_GT(q->value(3).toLongLong(), 0);
    EXPECT_NE(q->value(3).toLongLong(), hor);
    EXPECT_EQ(q->value(4).toDouble(), 11.5);
    EXPECT_EQ(antenna_text(d, nev, QStringLiteral("megjegyzes")), QStringLiteral("Memó szöveg"));
    EXPECT_EQ(
        stored_points(d, hor), (QList<std::pair<double, double>> { { 0.0, 0.0 }, { 90.0, 9.0 }, { 180.0, 18.0 } }));
    // Three points of the shared pattern and one of pattern 8. Storing the shared pattern once for
    // each slot would give seven.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), 4);

    // The current database as the source changes nothing.
    rec.clear();
    // Builds the .dbc name a user would choose for the database that is already open, by replacing
    // the last three characters of its path. Copying a registry into itself has to be refused.
    const QString own = db().path().left(db().path().size() - 3) + QStringLiteral(".dbc");
    EXPECT_LT(import_qelmo3_antennadbf(reg().session(), ctx.radioenv, own, tick), 0);
    EXPECT_TRUE(rec.saw(QStringLiteral("Te kis ravasz!")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 2);
}

INSTANTIATE_TEST_SUITE_P(AntennaImports, AntennaCopyFrom,
    ::testing::Values(registry_kind::own_file, registry_kind::legacy_container),
    [](const auto& info) { return ::testing::PrintToString(info.param); });

// The damage function also gets the fixture, because one case writes the container anew instead of
// cutting a file.
struct damaged_registry_case {
    const char* name;
    std::function<void(AntennaCopy& t, const QString& dir)> damage;
    const char* file; // the file the message names
    const char* what;
};

void PrintTo(const damaged_registry_case& c, std::ostream* os)
{
    *os << c.name;
}

class AntennaCopyDamaged : public AntennaCopy, public ::testing::WithParamInterface<damaged_registry_case> { };

TEST_P(AntennaCopyDamaged, CopiesNothingAndNamesTheFile)
{
    const QString chosen = make_source(registry_kind::legacy_container);
    GetParam().damage(*this, other_dir());
    save_new(QStringLiteral("HERE"), QStringLiteral("T"));
    // Read after save_new, so that the comparison at the end covers the copy alone.
    const qint64 keys = counter();
    rec.clear();
    bool asked = false;
    // Ticks everything, so that a copy which wrongly got this far would store antennas and fail
    // the counts below as well as the asked check.
    const antenna_tick_list tick = [&](const db::database& list, bool) {
        asked = true;
        const auto ticked = list.exec(QStringLiteral("UPDATE tmpantennalist SET masol = 1"));
        EXPECT_TRUE(ticked.ok()) << ticked.error().toStdString();
        return 1;
    };
    // Only the sign is checked; which file is at fault and why is judged by the message.
    EXPECT_LT(import_qelmo3_antennadbf(reg().session(), ctx.radioenv, chosen, tick), 0);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(saw_message(rec, u'„' + QDir::cleanPath(other_dir() + u'/' + QString::fromUtf8(GetParam().file)) + u'”',
        QString::fromUtf8(GetParam().what)))
        << (rec.messages().isEmpty() ? std::string("no message") : rec.messages().last().text.toStdString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 1);
    // The one antenna in the registry was saved without a pattern, so even a single row here would
    // come from the refused source.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar")), 0);
    EXPECT_EQ(counter(), keys);
}

// A missing or unlisted member is blamed on the container, which is where the list of tables is
// kept, while a damaged member is blamed on its own file. In the unlisted case antennairkar.dbf is
// still on disk: a table counts only if the container names it.
INSTANTIATE_TEST_SUITE_P(AntennaImports, AntennaCopyDamaged,
    ::testing::Values(
        damaged_registry_case { "member_table_missing",
            [](AntennaCopy&, const QString& d) { ASSERT_TRUE(QFile::remove(d + QStringLiteral("/antennairkar.dbf"))); },
            "qorqev.dbc", "antennairkar.dbf" },
        damaged_registry_case { "member_table_not_listed",
            [](AntennaCopy& t, const QString&) { t.write_container({ QStringLiteral("antenna") }); }, "qorqev.dbc",
            "nincs „antennairkar” nevű táblája" },
        damaged_registry_case { "member_table_truncated",
            [](AntennaCopy&, const QString& d) { cut(d + QStringLiteral("/antenna.dbf"), 7); }, "antenna.dbf",
            "csonka" },
        damaged_registry_case { "member_memo_pointer_past_the_end",
            [](AntennaCopy&, const QString& d) { memo_to_header(d + QStringLiteral("/antenna.fpt")); }, "antenna.dbf",
            "túl mutat" },
        damaged_registry_case { "container_memo_pointer_past_the_end",
            [](AntennaCopy&, const QString& d) { memo_to_header(d + QStringLiteral("/qorqev.dct")); }, "qorqev.dbc",
            "túl mutat" },
        damaged_registry_case { "container_truncated",
            [](AntennaCopy&, const QString& d) { cut(d + QStringLiteral("/qorqev.dbc"), 9); }, "qorqev.dbc",
            "csonka" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Each of the first three antennas is used by a different table, so leaving any one of these
// tables out of the check would offer an antenna that is still needed.
TEST_F(AntennaRegister, CleanUpOffersOnlyAntennasNothingUses)
{
    QList<qint64> ids;
    for (const char* name : { "CELL", "KOORD", "EQUIP" }) {
        reg().new_record();
        ids.append(save_new(QString::fromLatin1(name), QStringLiteral("T")));
    }
    // The unused antenna's pattern, named by no other antenna, goes with it.
    reg().new_record();
    reg().add_rows(slot_hor, rows_every(90, 270));
    ids.append(save_new(QStringLiteral("FREE"), QStringLiteral("T")));
    // Read after saving, when the slot has its stored key instead of the negative working one; the
    // key is needed later to show that the points are gone too.
    const qint64 free_pattern = reg().slot_id(slot_hor);
    ASSERT_GT(free_pattern, 0);
    // The cella row below refers to this site, and without it the orphan check at the end would
    // find a cell with no site.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO site (siteid) VALUES (1)")));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO cella (siteid, antid) VALUES (1, ?)"), { ids[0] }));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO koordall (koordallid, antid) VALUES (1, ?)"), { ids[1] }));
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO berendezes (tipus, antid) VALUES ('B', ?)"), { ids[2] }));
    QList<qint64> offered;
    // Records what is offered before ticking the whole list. Since everything offered is then
    // deleted, an antenna listed by mistake would also show in the count of three that must
    // remain.
    const antenna_tick_list tick = [&](const db::database& list, bool del) {
        EXPECT_TRUE(del);
        auto q = list.exec(QStringLiteral("SELECT antid FROM tmpantennalist"));
        while (q && q->next())
            offered.append(q->value(0).toLongLong());
        const auto ticked = list.exec(QStringLiteral("UPDATE tmpantennalist SET masol = 1"));
        EXPECT_TRUE(ticked.ok()) << ticked.error().toStdString();
        return 1;
    };
    EXPECT_EQ(delete_notusedantenna(reg().session(), ctx.radioenv, tick), 1);
    EXPECT_EQ(offered, QList<qint64> { ids[3] });
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna")), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antenna WHERE antid = ?"), { ids[3] }), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM antennairkar WHERE irkarid = ?"), { free_pattern }), 0);
    // The counts cover only the antennas and the freed pattern; this looks for references left
    // pointing at rows that no longer exist.
    qaltin::testing::expect_no_orphans(db());
}
