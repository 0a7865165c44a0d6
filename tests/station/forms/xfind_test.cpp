// The search and list window: the sort-key rules as a table of cases, taking a term out of
// a long key, the search with wildcards and letter case, the narrowing, the choice handed
// back, and the export of the listed rows.

#include "station/registers/forms/xfind.h"
#include "common/test_support.h"
#include "common/xls_check.h"
#include "platform/text/text.h"
#include "platform/message.h"

#include <QTest>

#include <QPushButton>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace qaltin::station {
namespace {

xf_field field(const char* decl)
{
    auto f = db::parse_field_type(QStringLiteral("f"), QString::fromLatin1(decl));
    return xf_field{QStringLiteral("f"), QStringLiteral("f"), *f};
}

TEST(xfind_sort_key, term_widths_and_refusals)
{
    struct key_case {
        const char* decl;  // nullptr: a field that cannot be identified
        int current_length;
        int width;            // 0: refused
        const char* refusal;  // beginning of the message
    };
    for (const key_case& c : {
             key_case{"C 50", 0, 30, nullptr},
             key_case{"C 12", 0, 12, nullptr},
             key_case{"C 50", 100, 18, nullptr},
             key_case{"C 50", 109, 9, nullptr},
             key_case{"I", 100, 10, nullptr},
             key_case{"I", 109, 0, "A jelenlegi index már olyan hosszú"},
             key_case{"D", 108, 10, nullptr},
             key_case{"N 8.2", 105, 8, nullptr},
             key_case{"L", 110, 1, nullptr},
             key_case{"T", 100, 0, "A jelenlegi index már olyan hosszú"},
             key_case{"T", 0, 19, nullptr},
             key_case{"C 50", 112, 0, "A rendezési logika elérte a maximális hosszát"},
             key_case{"C 50", 118, 0, "A jelenlegi index hossza már maximális hosszúságú"},
             key_case{"M", 0, 0, "Általános és memo mezőt nem lehet az indexbe tenni!"},
             key_case{nullptr, 0, 0, "Meghatározhatatlan a most bekapcsolt mező!"},
         }) {
        const xf_field f = c.decl ? field(c.decl) : xf_field{};
        const auto term = xf_idx_getkey(c.decl ? &f : nullptr, 0, c.current_length);
        const std::string why = std::string(c.decl ? c.decl : "?") + " at " + std::to_string(c.current_length);
        if (c.width > 0) {
            ASSERT_TRUE(std::holds_alternative<sort_term>(term)) << why;
            EXPECT_EQ(std::get<sort_term>(term).width, c.width) << why;
        } else {
            ASSERT_TRUE(std::holds_alternative<xf_refusal>(term)) << why;
            EXPECT_TRUE(std::get<xf_refusal>(term).text.startsWith(QString::fromUtf8(c.refusal))) << why;
        }
    }
    const xf_field c5 = field("C 5");
    const auto sorry = std::get<xf_refusal>(xf_idx_getkey(&c5, 0, 111));
    EXPECT_EQ(sorry.code, ui::msg_info);
    EXPECT_EQ(sorry.title, QStringLiteral("Sajnálom, de ..."));
}

// A listed table in a temporary database.
struct listed_fixture {
    qaltin::testing::temp_dir dir;
    db::database db;
    listed_fixture(bool with_tag = true)
    {
        db = *db::database::open(db::directory_tables_path(dir.path()));
        auto cat = db::catalogue::parse(QStringLiteral("table xfdbf\n  nev C 50\n  allomasnev C 50\n  c3 C 50\n  c4 C 50\n"
                                                       "  kod I\n  ertek N 8.2\n  aktiv L\n  megj M\n  berid I\n  antid I\n")
                                        + (with_tag ? QStringLiteral("  tag nev\n") : QString()));
        const db::table_def& t = *cat->table("xfdbf");
        EXPECT_TRUE(db.create_table(t).ok());
        int n = 0;
        for (const char* nev : {"xyz", "abc", "Abd", "ABX", "a%c", "bcd"}) {
            EXPECT_TRUE(db.insert(t, {{"nev", nev}, {"allomasnev", QStringLiteral("Á%1").arg(n)}, {"kod", 10 - n},
                                      {"berid", n == 1 ? 7 : 0}, {"antid", n == 1 ? 3 : 0}})
                            .ok());
            ++n;
        }
    }
    xfind_list list(const QMap<QString, QString>& captions = {}) const { return *xfind_list::load(db, "xfdbf", captions); }
};

QStringList listed(const xfind_list& l, const char* field = "nev")
{
    QStringList out;
    for (int i : l.view())
        out << l.value(i, l.field_index(QString::fromLatin1(field))).toString();
    return out;
}

TEST(xfind_sort_key, ctrl_click_appends_and_removes_terms)
{
    listed_fixture f;
    xfind_list l = f.list({{"nev", "Név"}, {"allomasnev", "Állomás"}, {"kod", "Kód"}});
    EXPECT_EQ(l.key_captions(true), QStringLiteral("Név"));  // the first tag
    ASSERT_FALSE(l.ctrl_click(l.field_index("allomasnev")));
    ASSERT_FALSE(l.ctrl_click(l.field_index("kod")));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Név + Állomás + Kód"));
    // Taking out the first of three keeps the other two in order; `nev` is no part of `allomasnev`.
    ASSERT_FALSE(l.ctrl_click(l.field_index("nev")));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Állomás + Kód"));
    EXPECT_FALSE(l.is_key_field(l.field_index("nev")));
    ASSERT_FALSE(l.ctrl_click(l.field_index("allomasnev")));
    const auto only = l.ctrl_click(l.field_index("kod"));
    ASSERT_TRUE(only);
    EXPECT_EQ(only->text, QStringLiteral("Nem hagyom a rendezést teljesen kikapcsolni, \r\nhiszen akkor hogyan keresel meg bármit is?!"));
    EXPECT_EQ(l.key_captions(), QStringLiteral("Kód"));

    // A key grown to 118 characters: nothing more goes in, but a term can still come out.
    ASSERT_FALSE(l.left_click(l.field_index("nev")));
    for (const char* name : {"allomasnev", "c3", "kod", "ertek", "aktiv", "c4"})
        ASSERT_FALSE(l.ctrl_click(l.field_index(name))) << name;
    EXPECT_EQ(l.key_length(), 30 + 30 + 30 + 10 + 8 + 1 + 9);
    EXPECT_TRUE(l.ctrl_click(l.field_index("berid")));
    EXPECT_FALSE(l.ctrl_click(l.field_index("c3")));
    EXPECT_EQ(l.key_length(), 88);
    EXPECT_TRUE(l.ctrl_click(l.field_index("megj")));  // memo: refused
}

TEST(xfind_search, wildcards_case_and_narrowing)
{
    listed_fixture f;
    xfind_list l = f.list();
    EXPECT_EQ(listed(l), (QStringList{"ABX", "Abd", "a%c", "abc", "bcd", "xyz"}));

    auto a = l.search("ab", false, true, -1);
    EXPECT_TRUE(a.status.isEmpty());
    EXPECT_EQ(l.value(a.current, 0).toString(), QStringLiteral("ABX"));
    EXPECT_EQ(listed(l), (QStringList{"ABX", "Abd", "abc"}));
    EXPECT_EQ(l.clistaszukito(), QStringLiteral("ab*"));

    a = l.search("ab", true, true, a.current);
    EXPECT_EQ(l.value(a.current, 0).toString(), QStringLiteral("abc"));
    EXPECT_EQ(listed(l), (QStringList{"ABX", "Abd", "abc"}));  // narrowing ignores case

    a = l.search("a?c", false, false, a.current);
    EXPECT_EQ(l.value(a.current, 0).toString(), QStringLiteral("a%c"));
    EXPECT_EQ(l.view().size(), 6);

    // "%" and "_" are plain characters of the search.
    a = l.search("a%", false, true, a.current);
    EXPECT_EQ(listed(l), (QStringList{"a%c"}));
    EXPECT_FALSE(xfind_list::matches("abc", "a_c*", false));

    const int before = a.current;
    a = l.search("qq", false, true, before);
    EXPECT_EQ(a.current, before);
    EXPECT_EQ(a.status, QStringLiteral("Nem található ilyen kezdetű kifejezés!"));
    EXPECT_EQ(l.view().size(), 6);

    // Reversing by a right click, then the physical order.
    ASSERT_TRUE(l.right_click());
    EXPECT_EQ(listed(l).first(), QStringLiteral("xyz"));
    l.other_click();
    EXPECT_EQ(listed(l), (QStringList{"xyz", "abc", "Abd", "ABX", "a%c", "bcd"}));
    EXPECT_EQ(l.search("ab", false, true, 0).status, QStringLiteral("Nincs beállított rekord sorrend, így nem tudok keresni!"));
}

TEST(xfind_window, choice_and_leaving_without_one)
{
    listed_fixture f(false);
    ui::message_recorder rec;
    xfind_para para;
    {
        xfind w(f.list(), para, 2);
        EXPECT_EQ(w.findChild<QLineEdit*>("indextags")->text(), QString());
        w.findChild<QLineEdit*>("searchstring")->setText(QString());
        QTest::keyClicks(w.findChild<QLineEdit*>("searchstring"), "ab");
        EXPECT_TRUE(rec.saw("Nincs beállított rekord sorrend, így nem tudok keresni!"));
        w.strip_click(0, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(w.findChild<QLineEdit*>("indextags")->text(), QStringLiteral("nev"));
        EXPECT_EQ(w.findChild<QLineEdit*>("searchstring")->text(), text::pad("abc", 30));
        w.findChild<QLineEdit*>("searchstring")->clear();
        QTest::keyClicks(w.findChild<QLineEdit*>("searchstring"), "bc");
        w.findChild<QPushButton*>("pb_ok")->click();
        EXPECT_EQ(w.wreturn(), 6);  // the rowid of "bcd"
    }
    xfind esc(f.list(), para, 1);
    esc.findChild<QPushButton*>("pb_esc")->click();
    EXPECT_EQ(esc.wreturn(), xfind_no_choice);

    ASSERT_TRUE(f.db.exec("DELETE FROM xfdbf").ok());
    xfind empty(f.list(), para, 1);
    empty.findChild<QPushButton*>("pb_ok")->click();
    EXPECT_EQ(empty.wreturn(), xfind_no_choice);
}

TEST(xfind_export, writes_the_listed_rows_with_their_equipment_and_antenna)
{
    listed_fixture f;
    qaltin::testing::temp_dir tmp, reg;
    auto registry = *db::database::open(db::directory_tables_path(reg.path()));
    ASSERT_TRUE(registry.exec("CREATE TABLE berendezes (berid INTEGER, tipus CHAR(50))").ok());
    ASSERT_TRUE(registry.exec("CREATE TABLE antenna (antid INTEGER, nev CHAR(30), tipus CHAR(30))").ok());
    ASSERT_TRUE(registry.exec("INSERT INTO berendezes VALUES (7, 'RX-100')").ok());
    ASSERT_TRUE(registry.exec("INSERT INTO antenna VALUES (3, 'Yagi  ', 'Y5')").ok());

    xfind_para para;
    para.xfw_jellege = xfind_kijelzo;
    para.xf_tmpdir = tmp.path();
    para.forras = registry;
    xfind_list l = f.list();
    l.search("ab", false, true, -1);
    ui::message_recorder rec;
    xfind w(std::move(l), para);
    EXPECT_TRUE(w.findChild<QPushButton*>("pb_export_to_excel")->isVisibleTo(&w));
    const QString path = w.export_to_excel();
    ASSERT_EQ(path, tmp.file("data_from_xfind.xls"));
    EXPECT_TRUE(rec.saw("Excel export elkészült!\r\nFile név: "));
    EXPECT_TRUE(qaltin::testing::read_file(path).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")));

    auto out = *db::database::open(db::directory_tables_path(tmp.path()));
    auto q = out.exec("SELECT bertipus, antnevtip FROM tmp_exportdbf ORDER BY rowid");
    QStringList rows;
    while (q->next())
        rows << q->value(0).toString() + u'|' + q->value(1).toString();
    EXPECT_EQ(rows, (QStringList{"|", "|", "RX-100|Yagi, Y5"}));  // ABX, Abd, abc

    // The spreadsheet as an independent reader sees it: the thirty fields as the header row,
    // then the listed rows with their texts, accents included.
    if (const QString why = qaltin::testing::xls_check::missing_libreoffice(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const auto views = qaltin::testing::xls_check::open_with_libreoffice({path}, tmp.path(), false);
    ASSERT_EQ(views.size(), 1);
    const auto& v = views[0];
    ASSERT_TRUE(v.error.isEmpty()) << v.error.toStdString();
    const QStringList header{"afr", "vfr", "txsavszkhz", "orszag", "osztaly", "allomasnev", "eovx", "eovy",
                             "cim", "bertipus", "antnevtip", "hant", "azimut", "polar", "eirp", "tfmag",
                             "txadasmod", "ubedate", "szolgsug", "partnernev", "partnerkod", "halozatkod",
                             "okiratszam", "allomaskod", "partnerid", "halozatid", "siteid", "cellaid",
                             "antid", "berid"};
    ASSERT_EQ(v.csv.size(), 4);
    EXPECT_EQ(v.csv[0].mid(0, 30), header);
    QStringList seen;
    for (int r = 1; r < v.csv.size(); ++r)
        seen << v.csv[r].value(5) + u'|' + v.csv[r].value(9) + u'|' + v.csv[r].value(10);
    EXPECT_EQ(seen, (QStringList{"Á3||", "Á2||", "Á1|RX-100|Yagi, Y5"}));
}

}  // namespace
}  // namespace qaltin::station
