// Drawing layouts: a document of several sheets is one PDF whose page numbers run on, a
// long table repeats its column heads on every page, a group per page starts new pages,
// columns take the width of their values and a cell that cannot fit is refused.

#include "platform/report/forms/render.h"
#include "platform/report/output.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::report;

namespace {

layout table_layout(const QString& title, bool per_group)
{
    layout l;
    l.name = title;
    l.title = title;
    l.group_field = QStringLiteral("g");
    l.page_per_group = per_group;
    l.add(fields_band(band_kind::group_header, {{QStringLiteral("Csoport:"), QStringLiteral("g")}}));
    l.add(memo_band(band_kind::group_header, QStringLiteral("Jegyzet"), QStringLiteral("memo")));
    l.add(table_band({{QStringLiteral("Sorszám"), QStringLiteral("n"), 1, true}, {QStringLiteral("Szöveg"), QStringLiteral("t"), 3}}));
    return l;
}

QList<data_row> rows(int n, int groups)
{
    QList<data_row> out;
    for (int i = 0; i < n; ++i)
        out.append({{QStringLiteral("g"), QStringLiteral("G%1").arg(i * groups / n)},
                    {QStringLiteral("n"), i},
                    {QStringLiteral("t"), QStringLiteral("Árvíztűrő tükörfúrógép %1").arg(i)},
                    {QStringLiteral("memo"), QStringLiteral("Irány|   0|\r\n heff|  12|")}});
    return out;
}

}  // namespace

TEST(ReportRender, SheetsOfOneJobNumberTheirPagesOnAndRepeatTableHeads)
{
    if (!qaltin::testing::have_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    qaltin::testing::temp_dir dir;
    document doc;
    doc.add(table_layout(QStringLiteral("Hosszú lista"), false), rows(150, 1));
    doc.add(table_layout(QStringLiteral("Csoportonként"), true), rows(3, 3));
    doc.add(table_layout(QStringLiteral("Üres lap"), false), {});
    const QString pdf = dir.file(QStringLiteral("doc.pdf"));
    ASSERT_TRUE(write_pdf(doc, pdf).ok());
    QByteArray out;
    ASSERT_EQ(qaltin::testing::run_program(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &out), 0);
    const QStringList pages = QString::fromUtf8(out).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 6);  // the long list needs several pages, then 3 groups and the empty sheet
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QString::number(i + 1) + QStringLiteral(". oldal"))) << i;
    const int long_pages = int(pages.size()) - 4;
    for (int i = 0; i < long_pages; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Hosszú lista")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Sorszám"))) << "heads on page " << i + 1;
    }
    EXPECT_TRUE(pages[long_pages - 1].contains(QStringLiteral("Árvíztűrő tükörfúrógép 149")));
    for (int g = 0; g < 3; ++g)
        EXPECT_TRUE(pages[long_pages + g].contains(QStringLiteral("G%1").arg(g)));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Nincs nyomtatható adat.")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("heff| 12|")));
}

TEST(ReportRender, AMissingPrinterIsReportedNotPrinted)
{
    document doc;
    doc.add(table_layout(QStringLiteral("Lista"), false), rows(2, 1));
    const outcome r = print_document(doc, QStringLiteral("Nincs-Ilyen"));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error().contains(QStringLiteral("Nincs-Ilyen")));
    EXPECT_FALSE(write_pdf(doc, QStringLiteral("/nonexistent-dir/x.pdf")).ok());
}

namespace {

QString pdf_text(const QString& pdf)
{
    QByteArray out;
    EXPECT_EQ(qaltin::testing::run_program(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}, &out), 0);
    return QString::fromUtf8(out);
}

QStringList page_sizes(const QString& pdf)
{
    QByteArray out;
    qaltin::testing::run_program(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                             QStringLiteral("99"), pdf},
                                 &out);
    QStringList sizes;
    for (const QString& line : QString::fromUtf8(out).split(u'\n'))
        if (line.startsWith(QStringLiteral("Page")) && line.contains(QStringLiteral("size:")))
            sizes.append(line.section(QStringLiteral("size:"), 1).section(QStringLiteral("pts"), 0, 0).simplified());
    return sizes;
}

layout wide_table(int columns)
{
    layout l;
    l.name = QStringLiteral("szeles");
    l.title = QStringLiteral("Széles táblázat");
    QList<column> cols;
    for (int i = 0; i < columns; ++i)
        cols.append({QStringLiteral("Átlagos heff %1 [MHz]").arg(i), QStringLiteral("f%1").arg(i), 1, true});
    l.add(table_band(cols));
    return l;
}

data_row wide_row(int columns)
{
    data_row r;
    for (int i = 0; i < columns; ++i)
        r.insert(QStringLiteral("f%1").arg(i), i % 2 ? QStringLiteral("99999.999999") : QStringLiteral("-100.00"));
    return r;
}

}  // namespace

// Columns as wide as their widest value: a table that does not fit upright turns the page,
// a wider one wraps its heads and then shrinks its type; no value is cut and no ligature
// joins letters.
TEST(ReportRender, TablesTakeTheWidthTheirValuesNeed)
{
    if (!qaltin::testing::have_program(QStringLiteral("pdftotext")) || !qaltin::testing::have_program(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    qaltin::testing::temp_dir dir;
    document doc;
    doc.add(wide_table(4), {wide_row(4)});
    doc.add(wide_table(11), {wide_row(11), wide_row(11)});
    doc.add(wide_table(20), {wide_row(20)});
    doc.add(table_layout(QStringLiteral("Álló"), false), rows(2, 1));
    const QString pdf = dir.file(QStringLiteral("wide.pdf"));
    ASSERT_TRUE(write_pdf(doc, pdf).ok());
    EXPECT_EQ(page_sizes(pdf), (QStringList{"595 x 842", "842 x 595", "842 x 595", "595 x 842"}));
    const QStringList pages = pdf_text(pdf).split(u'\f');
    ASSERT_GE(pages.size(), 4);
    const int columns[] = {4, 11, 20};
    const int table_rows[] = {1, 2, 1};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(int(pages[p].count(QStringLiteral("99999.999999"))), columns[p] / 2 * table_rows[p]) << p;
        EXPECT_EQ(int(pages[p].count(QStringLiteral("-100.00"))), (columns[p] + 1) / 2 * table_rows[p]) << p;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("heff"))) << p;
    }
}

// Only a table with more columns than the page holds at the smallest type shortens values:
// the sheet says so above the table, the values are refused where the tests print and
// otherwise noted for the run to tell.
TEST(ReportRender, ACellThatCannotFitIsReportedAndRefused)
{
    layout l = wide_table(300);
    l.name = QStringLiteral("hosszu");
    document doc;
    doc.add(l, {wide_row(300)});
    qaltin::testing::temp_dir dir;
    const outcome refused = write_pdf(doc, dir.file(QStringLiteral("x.pdf")));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("hosszu, 1. oldal, Átlagos heff 1 [MHz]: 99999.999999")))
        << refused.error().toStdString();

    refuse_unfit_cells(false);
    shortened_values shortened;
    const QString printed = dir.file(QStringLiteral("y.pdf"));
    EXPECT_TRUE(write_pdf(doc, printed).ok()) << "printed, and the values named";
    refuse_unfit_cells(true);
    EXPECT_FALSE(shortened.values().isEmpty());
    EXPECT_TRUE(shortened.values().first().startsWith(QStringLiteral("hosszu, 1. oldal, "))) << shortened.values().first().toStdString();
    EXPECT_TRUE(shortened_message(shortened.values()).contains(shortened.values().last()));
    if (qaltin::testing::have_program(QStringLiteral("pdftotext"))) {
        EXPECT_TRUE(pdf_text(printed).simplified().contains(QStringLiteral("A táblázat oszlopai a legkisebb betűmérettel sem férnek el")));
    }

    // A value that wraps at its blanks fits, and so does one without a blank.
    document fits;
    layout f;
    f.name = QStringLiteral("hosszu");
    f.add(fields_band(band_kind::detail, {{QStringLiteral("Kód:"), QStringLiteral("kod")}}));
    fits.add(f, {data_row{{QStringLiteral("kod"), QStringLiteral("Árvíztűrő tükörfúrógép ").repeated(20)}},
                 data_row{{QStringLiteral("kod"), QString(400, u'X')}}});
    EXPECT_TRUE(write_pdf(fits, dir.file(QStringLiteral("z.pdf"))).ok());
}
