// Sheets whose values are wider than their cells: texts break inside a word where they must
// (after "@", ".", "/", "-" first), tables narrow their columns instead of losing them or
// running past the margin, and the preview shows the very pages the PDF gets, each sheet in
// its own orientation.

#include "platform/report/forms/render.h"

#include "common/sheet_check.h"
#include "common/test_support.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::report;
using qaltin::testing::wide_kind;

namespace {

// A partner list as wide as a network sheet's: seven text columns under a field band and
// a memo.
layout partner_sheet()
{
    layout l;
    l.name = QStringLiteral("partnerek");
    l.title = QStringLiteral("Partnerek");
    l.group_field = QStringLiteral("g");
    l.add(fields_band(band_kind::group_header, {{QStringLiteral("Hálózatkód:"), QStringLiteral("kod")},
                                                {QStringLiteral("Ügyintéző:"), QStringLiteral("ugyintezo")}}));
    l.add(memo_band(band_kind::group_header, QStringLiteral("Járművek"), QStringLiteral("jarmuvek")));
    l.add(table_band({{QStringLiteral("Szerep"), QStringLiteral("szerep"), 1.2},
                      {QStringLiteral("Partnerkód"), QStringLiteral("pkod"), 0.9},
                      {QStringLiteral("Név"), QStringLiteral("nev"), 2.2},
                      {QStringLiteral("Székhely"), QStringLiteral("szekhely"), 2.2},
                      {QStringLiteral("Adószám"), QStringLiteral("adoszam"), 1.2},
                      {QStringLiteral("Elérhetőség"), QStringLiteral("elerhetoseg"), 1.8},
                      {QStringLiteral("Ügyintéző"), QStringLiteral("dnev"), 1.5}}));
    return l;
}

// A station list: eight text columns and three of numbers.
layout station_list()
{
    layout l;
    l.name = QStringLiteral("lista");
    l.title = QStringLiteral("Gyors lista");
    QList<column> cols;
    // Each heading also serves as the name of its data field.
    for (const char* c : {"Partnerkód", "Hálózatkód", "Okiratszám", "Ákód", "Állomásnév", "Település", "Berendezés", "Antenna"})
        cols.append({QString::fromUtf8(c), QString::fromUtf8(c), 1});
    for (const char* c : {"ERP [dBW]", "Adófr. [MHz]", "Vevőfr. [MHz]"})
        cols.append({QString::fromUtf8(c), QString::fromUtf8(c), 1, true});
    l.add(table_band(cols));
    return l;
}

// Result of comparing two page images: how many blocks were looked at, and how many of them
// differ.
struct diff {
    int blocks = 0, differing = 0;
};

// Compares two page images in blocks of 4×4 pixels, so that antialiasing along the glyphs'
// edges does not count, but a line, a word or a cell out of place does.
diff compare(const QImage& a, const QImage& b)
{
    diff d;
    // Only the area common to both images is compared, since the caller lets their sizes differ by
    // a pixel.
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    // Pixels left over at the right and bottom edges are skipped: a width of 827 gives 206 blocks
    // and leaves 3 columns out.
    for (int by = 0; by + 4 <= h; by += 4)
        for (int bx = 0; bx + 4 <= w; bx += 4) {
            int sa = 0, sb = 0;
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x) {
                    sa += qGray(a.pixel(x, y));
                    sb += qGray(b.pixel(x, y));
                }
            ++d.blocks;
            // Dividing by the block's 16 pixels gives the difference in mean grey, which must
            // reach 49 of 255 to count. A black line one pixel wide on white adds up to 4 × 255 =
            // 1020, or 63, and counts when it is missing from the other image; moved by a pixel
            // within the same block, it leaves the sum as it was.
            if (std::abs(sa - sb) / 16 > 48)
                ++d.differing;
        }
    return d;
}

}  // namespace

TEST(ReportFit, WideValuesBreakInsideTheirCellsAndTablesKeepEveryColumn)
{
    qaltin::testing::temp_dir dir;
    const struct {
        const char* name;
        // A function instead of a finished layout, so each run below builds its sheet afresh.
        layout (*make)();
    } sheets[] = {{"partner", partner_sheet}, {"list", station_list}};
    for (const auto& s : sheets)
        for (wide_kind kind : {wide_kind::words, wide_kind::tokens}) {
            SCOPED_TRACE(std::string(s.name) + (kind == wide_kind::words ? " (words)" : " (tokens)"));
            const layout l = s.make();
            document doc;
            doc.add(l, qaltin::testing::widest_rows(l, kind, 4));
            // The sheet's name and the kind's number together give each combination its own PDF in
            // the shared directory.
            qaltin::testing::expect_sheets_fit(doc, dir.file(QString::fromLatin1(s.name) + QString::number(int(kind)) + QStringLiteral(".pdf")));
        }
}

// An address wider than its cell breaks after its "@", a dot or a hyphen, not in the middle
// of a word.
TEST(ReportFit, ALongAddressBreaksAfterItsPunctuation)
{
    if (!qaltin::testing::have_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    layout l;
    l.name = QStringLiteral("cim");
    l.add(fields_band(band_kind::detail, {{QStringLiteral("Elérhetőség:"), QStringLiteral("e")}}));
    // Three copies in a row without a blank, so a line can end only inside the address.
    const QString mail = QStringLiteral("kovacs.janos.ugyintezo@tavkozlesi-hatosag-kozponti-iroda.example.hu/").repeated(3);
    document doc;
    doc.add(l, {data_row{{QStringLiteral("e"), mail}}});
    qaltin::testing::temp_dir dir;
    const QString pdf = dir.file(QStringLiteral("cim.pdf"));
    ASSERT_TRUE(write_pdf(doc, pdf).ok());
    QByteArray out;
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}, &out), 0);
    QStringList pieces;
    // A line break in the cell comes out as whitespace in the extracted text, so each printed line
    // of the address becomes one word here.
    for (const QString& word : QString::fromUtf8(out).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (word.size() > 3 && mail.contains(word))
            pieces.append(word);
    // A single piece would mean that the address was never broken, and the check of the break
    // places would then pass without testing anything.
    ASSERT_GE(pieces.size(), 2) << QString::fromUtf8(out).toStdString();
    // Joined without a separator, the pieces must give the address back: no character lost,
    // repeated or added at a break, and the lines in reading order.
    EXPECT_EQ(pieces.join(QString()), mail);
    // The last piece is left out because it ends where the address ends, not at a break.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QChar last = pieces[i].back();
        EXPECT_TRUE(last == u'@' || last == u'.' || last == u'-') << pieces[i].toStdString();
    }
}

TEST(ReportFit, ThePreviewShowsThePagesThePdfGets)
{
    if (!qaltin::testing::have_program(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    qaltin::testing::temp_dir dir;
    document doc;
    const layout upright = partner_sheet(), across = station_list();
    // One document with both sheets, so that upright and turned pages occur in the same run.
    doc.add(upright, qaltin::testing::widest_rows(upright, wide_kind::tokens, 2));
    doc.add(across, qaltin::testing::widest_rows(across, wide_kind::words, 40));
    const QString pdf = dir.file(QStringLiteral("kep.pdf"));
    ASSERT_TRUE(write_pdf(doc, pdf).ok());
    // Drawn at 100 dots per inch, the resolution also asked of page_images() below; with different
    // values the two images could not be compared pixel by pixel.
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                                                                       dir.file(QStringLiteral("pdf"))}),
              0);
    render_result drawn;
    const QList<QImage> shown = page_images(doc, 100, &drawn);
    // A shortened value could look the same on both sides, so the comparison alone would not
    // reveal it.
    EXPECT_TRUE(drawn.unfit.isEmpty());
    ASSERT_EQ(shown.size(), drawn.pages);
    // At least one page for each of the two sheets.
    ASSERT_GE(shown.size(), 2);
    bool turned = false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // pdftoppm counts pages from 1 and pads the number to the digits of the page count: the
        // first of 9 pages is "pdf-1.png", the first of 12 is "pdf-01.png".
        const QString png = dir.file(QStringLiteral("pdf-%1.png").arg(i + 1, int(QString::number(shown.size()).size()), 10, QChar(u'0')));
        const QImage paper(png);
        // QImage gives a null image when the file is missing or unreadable, so a wrong name stops
        // the test here.
        ASSERT_FALSE(paper.isNull()) << png.toStdString();
        // Page sizes in points seldom give whole pixels, and the two drawings may round them
        // differently, hence the one pixel allowed.
        EXPECT_LE(std::abs(paper.width() - shown[i].width()), 1) << "page " << i + 1;
        EXPECT_LE(std::abs(paper.height() - shown[i].height()), 1) << "page " << i + 1;
        turned = turned || shown[i].width() > shown[i].height();
        const diff d = compare(paper, shown[i]);
        // At most one block in 500 may differ. An image of 827 by 1169 pixels has 206 × 292 =
        // 60152 blocks, so 120 are let through.
        EXPECT_LE(d.differing, d.blocks / 500) << "page " << i + 1 << ": " << d.differing << " of " << d.blocks << " blocks differ";
    }
    // One page wider than it is high is enough; with every page upright, the preview would have
    // lost the list's orientation.
    EXPECT_TRUE(turned) << "the wide list is shown across the page";
}
