// Drawing layouts: a document of several sheets is one PDF whose page numbers run on, a
// long table repeats its column heads on every page, and a group per page starts new pages.

#include "platform/report/forms/render.h"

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
