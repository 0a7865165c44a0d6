// The MSI and text pattern files: what each keyword gives, the closing rows at 360, blocks
// that follow a short block, unrecognised lines, and malformed files that change nothing.

#include "antenna_logic_fixture.h"

#include "station/antenna/pattern_files.h"

using namespace antenna_testing;

namespace {

// Builds one block with CRLF line ends: a header with the announced count, then the rows. The
// count and the number of rows are separate, so a header can announce more than follows. With base
// 0.5 the row at 8 reads "8 1.5", since 8 % 7 is 1.
QByteArray block(const char* head, int count, int rows, double base)
{
    QByteArray out = QByteArray(head) + ' ' + QByteArray::number(count) + "\r\n";
    for (int d = 0; d < rows; ++d)
        out += QByteArray::number(d) + ' ' + QByteArray::number(base + d % 7, 'f', 1) + "\r\n";
    return out;
}

}  // namespace

TEST_F(AntennaRegister, MsiFileMakesANewAntennaWithBothPlanes)
{
    reg().add_rows(slot_ver, {{0, 1}, {90, 2}});  // the window's earlier sheet goes
    // The name has spaces on both sides to be trimmed and one inside to be kept. MAKE has no field
    // of its own, so its whole line is expected to join the comment. The unit dBi after the gain
    // decides rel_dbd.
    const QString path = write(QStringLiteral("a.msi"), "NAME  K-742 215 \r\nFREQUENCY 900\r\nGAIN 17.1 dBi\r\n"
                                                        "COMMENT first\r\nMAKE Maker\r\n"
                                                        + block("HORIZONTAL", 360, 360, 0.5) + block("VERTICAL", 360, 360, 2));
    rec.clear();
    EXPECT_EQ(import_msi(reg(), path), 2);
    EXPECT_TRUE(rec.messages().isEmpty());
    const QVariantMap& a = reg().oantenna;
    EXPECT_EQ(a.value(QStringLiteral("nev")).toString(), QStringLiteral("K-742 215"));
    EXPECT_EQ(a.value(QStringLiteral("tipus")).toString(), QStringLiteral("RefMsiFile"));
    EXPECT_EQ(a.value(QStringLiteral("varians")).toString(), QStringLiteral("Msi Import"));
    EXPECT_EQ(a.value(QStringLiteral("polar")).toString(), QStringLiteral("V"));
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("nyereseg")).toDouble(), 17.1);
    EXPECT_FALSE(a.value(QStringLiteral("rel_dbd")).toBool());
    EXPECT_DOUBLE_EQ(a.value(QStringLiteral("frek_min")).toDouble(), 900);
    EXPECT_EQ(a.value(QStringLiteral("megjegyzes")).toString(), QStringLiteral("first\r\nMAKE Maker"));
    // Until they are saved, the horizontal and vertical patterns are held under the keys -3 and
    // -4. The horizontal row at 359 is 2.5, because 359 % 7 is 2, so the 0.5 expected at 360 is no
    // repeat of the last row.
    const QList<antenna_point> hor = *reg().points(-3);
    const QList<antenna_point> ver = *reg().points(-4);
    ASSERT_EQ(hor.size(), 361);
    ASSERT_EQ(ver.size(), 361);
    EXPECT_EQ(hor.last().irany, 360);
    // The closing rows repeat the value read at 0 so far.
    EXPECT_EQ(hor.last().csill, 0.5);
    EXPECT_EQ(ver.last().csill, 2);
    EXPECT_EQ(reg().slot_id(slot_ver), -4);
    EXPECT_EQ(pattern_import_message(2),
              QStringLiteral(" 2 darab karakterisztika beolvasása megtörtént.\r\nHa megfelelő, akkor ne feledd elmenteni!"));

    // A plain gain is referred to the dipole; two empty lines give two warnings.
    const QString plain = write(QStringLiteral("b.msi"), "NAME X\nGAIN 15\n\n\n");
    rec.clear();
    // Zero patterns is a valid result, not an error: the name and the gain of the file are still
    // taken over.
    EXPECT_EQ(import_msi(reg(), plain), 0);
    EXPECT_TRUE(reg().oantenna.value(QStringLiteral("rel_dbd")).toBool());
    EXPECT_EQ(rec.messages().size(), 2);
    EXPECT_TRUE(rec.saw(QStringLiteral("A teljes sor: ><")));
}

TEST_F(AntennaRegister, TextFileBlocks)
{
    struct text_case {
        const char* name;
        QByteArray body;
        int result;
        int hor_rows;
        int ver_rows;
        bool asks;
    };
    // With a count of 0 the lines hold a value alone, without a direction. The 360 values and the
    // closing row make 361.
    QByteArray singles = "HORIZONTAL 0\n";
    for (int d = 0; d < 360; ++d)
        singles += QByteArray::number(d % 5) + "\n";
    // The header announces 360 rows but only 180 follow, so the reader meets the VERTICAL line
    // while it still expects points. It must end the block there, close it (180 + 1 rows) and
    // treat that line as a new header.
    QByteArray short_hor = "HORIZONTAL 360\n";
    for (int d = 0; d < 180; ++d)
        short_hor += QByteArray::number(d) + " 1.5\n";
    short_hor += "VERTICAL 3\n0 0\n10 1\n20 2\n";
    const text_case cases[] = {
        {"singles", singles, 1, 361, 0, false},
        // The vertical block after a short horizontal block is read as well.
        {"short horizontal", short_hor, 2, 181, 4, false},
        {"long block line", "HORIZONTAL 360 pts\n0 1\n", 0, 0, 0, true},
        {"cross", "CROSSPOL 2\n0 20\n180 25\n", 1, 0, 0, false},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the slots, otherwise the rows of one case would be counted in the next.
        reg().new_record();
        rec.clear();
        EXPECT_EQ(import_txt_kar(reg(), write(QStringLiteral("p.txt"), c.body)), c.result);
        EXPECT_EQ(reg().points(-3)->size(), c.hor_rows);
        EXPECT_EQ(reg().points(-4)->size(), c.ver_rows);
        EXPECT_EQ(rec.saw(QStringLiteral("A folytassam a felolvasást?")), c.asks);
    }
    // Reads what the last case of the loop left in the cross-polar slot, so "cross" has to stay
    // last. Its two rows get a closing one at 360 with the 20 read at 0.
    EXPECT_EQ(reg().points(-5)->size(), 3);
    const QList<antenna_point> cross = *reg().points(-5);
    EXPECT_EQ(cross.last().irany, 360);
    EXPECT_EQ(cross.last().csill, 20);
}

TEST_F(AntennaRegister, TextFileIntoSharedSlotsKeepsTheVerticalPattern)
{
    reg().add_rows(slot_hor, {{0, 0}, {180, 10}});
    save_new(QStringLiteral("ANT"), QStringLiteral("T"));
    const qint64 key = reg().slot_id(slot_hor);
    // Both planes now point at one stored pattern. The import must give the horizontal slot a
    // working pattern of its own instead of writing into the shared one, which would change the
    // vertical plane too.
    ASSERT_TRUE(reg().same_as_other_plane(slot_ver));
    EXPECT_EQ(import_txt_kar(reg(), write(QStringLiteral("h.txt"), "HORIZONTAL 2\n0 1\n90 2\n")), 1);
    EXPECT_EQ(reg().slot_id(slot_hor), -3);
    EXPECT_EQ(reg().slot_id(slot_ver), key);
    EXPECT_EQ(reg().points(key)->size(), 2);
    EXPECT_EQ(reg().points(-3)->size(), 3);
}

TEST_F(AntennaRegister, MalformedOrMissingFilesChangeNothing)
{
    reg().oantenna.insert(QStringLiteral("nev"), QStringLiteral("KEEP"));
    // Two rows and a name that must survive each bad file; a closing row or a partial import would
    // change the count.
    reg().add_rows(slot_hor, {{0, 1}, {90, 2}});
    struct bad_case {
        const char* name;
        QByteArray body;
        bool msi;
        const char* line;
    };
    const bad_case cases[] = {
        {"msi attenuation", "NAME X\nHORIZONTAL 2\n0 1.0\n10 abc\n", true, "4. sorában"},
        {"msi missing attenuation", "HORIZONTAL 1\n45\n", true, "2. sorában"},
        {"msi direction", "VERTICAL 1\n400 1\n", true, "2. sorában"},
        {"msi count", "HORIZONTAL many\n0 1\n", true, "1. sorában"},
        {"text attenuation", "HORIZONTAL 2\n0 1\n10 1e999\n", false, "3. sorában"},
        {"text range", "NAME Y\nVERTICAL 1\n0 1200\n", false, "3. sorában"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        const QString path = write(QStringLiteral("bad.pat"), c.body);
        EXPECT_EQ(c.msi ? import_msi(reg(), path) : import_txt_kar(reg(), path), pattern_file_malformed);
        EXPECT_TRUE(rec.saw(QString::fromUtf8(c.line)));
        EXPECT_EQ(reg().oantenna.value(QStringLiteral("nev")).toString(), QStringLiteral("KEEP"));
        EXPECT_EQ(reg().points(-3)->size(), 2);
        EXPECT_TRUE(reg().points(-4)->isEmpty());
    }
    rec.clear();
    EXPECT_EQ(import_msi(reg(), root + QStringLiteral("none.msi")), pattern_file_unopened);
    EXPECT_TRUE(rec.saw(QStringLiteral("nevű file-t! Kilépek a beolvasásból.")));
    EXPECT_EQ(reg().points(-3)->size(), 2);
}
