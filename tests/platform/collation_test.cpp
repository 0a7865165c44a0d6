// Hungarian alphabetical order, in the program and in the queries that ask for it with
// COLLATE hu: accented vowels beside the plain ones, the double letters ("cs", "gy", "sz")
// after their first letter's words, whatever the environment's language is.

#include "platform/text/collation.h"

#include "platform/db/database.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

struct order_case {
    const char* name;
    QStringList shuffled;
    QStringList sorted;
};

const QList<order_case>& cases()
{
    static const QList<order_case> all = {
        {"counties", {QStringLiteral("Budapest"), QStringLiteral("Borsod-Abaúj-Zemplén"), QStringLiteral("Békés"),
                      QStringLiteral("Baranya"), QStringLiteral("Bács-Kiskun")},
         {QStringLiteral("Bács-Kiskun"), QStringLiteral("Baranya"), QStringLiteral("Békés"), QStringLiteral("Borsod-Abaúj-Zemplén"),
          QStringLiteral("Budapest")}},
        {"double letters", {QStringLiteral("Csongrád"), QStringLiteral("Cegléd"), QStringLiteral("Szeged"), QStringLiteral("Sopron"),
                            QStringLiteral("Győr"), QStringLiteral("Gödöllő")},
         {QStringLiteral("Cegléd"), QStringLiteral("Csongrád"), QStringLiteral("Gödöllő"), QStringLiteral("Győr"),
          QStringLiteral("Sopron"), QStringLiteral("Szeged")}},
        // "ö" and "ő" are one letter, after "o" and "ó".
        {"long and short vowels", {QStringLiteral("Ózd"), QStringLiteral("Orosháza"), QStringLiteral("Öttevény"), QStringLiteral("Őrbottyán"),
                                   QStringLiteral("Ujfehértó"), QStringLiteral("Újpest"), QStringLiteral("Üllő")},
         {QStringLiteral("Orosháza"), QStringLiteral("Ózd"), QStringLiteral("Őrbottyán"), QStringLiteral("Öttevény"),
          QStringLiteral("Ujfehértó"), QStringLiteral("Újpest"), QStringLiteral("Üllő")}},
    };
    return all;
}

}  // namespace

TEST(hungarian_collation, sorts_texts_in_the_alphabets_order)
{
    for (const order_case& c : cases()) {
        SCOPED_TRACE(c.name);
        QStringList texts = c.shuffled;
        text::sort_hungarian(texts);
        EXPECT_EQ(texts.join(u'|').toStdString(), c.sorted.join(u'|').toStdString());
    }
    // Texts the alphabet holds equal still come in one order.
    EXPECT_NE(text::hungarian_compare(u"Kis", u"kis"), 0);
    EXPECT_EQ(text::hungarian_compare(u"Kis", u"Kis"), 0);
}

TEST(hungarian_collation, queries_sort_in_it_and_keys_keep_the_byte_order)
{
    const qaltin::testing::temp_dir dir;
    auto made = db::database::open(dir.file(QStringLiteral("t.db")));
    ASSERT_TRUE(made) << made.error().toStdString();
    const db::database& d = *made;
    ASSERT_TRUE(d.exec(QStringLiteral("CREATE TABLE megye (nev TEXT)")));
    for (const order_case& c : cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(d.exec(QStringLiteral("DELETE FROM megye")));
        for (const QString& t : c.shuffled)
            ASSERT_TRUE(d.exec(QStringLiteral("INSERT INTO megye (nev) VALUES (?)"), {t}));
        QStringList read;
        auto q = d.exec(QStringLiteral("SELECT nev FROM megye ORDER BY nev COLLATE hu"));
        ASSERT_TRUE(q);
        while (q->next())
            read << q->value(0).toString();
        EXPECT_EQ(read.join(u'|').toStdString(), c.sorted.join(u'|').toStdString());
    }
    // A plain comparison is still by bytes: an accented letter is another letter.
    auto same = d.exec(QStringLiteral("SELECT count(*) FROM megye WHERE nev = ?"), {QStringLiteral("Ozd")});
    ASSERT_TRUE(same && same->next());
    EXPECT_EQ(same->value(0).toInt(), 0);
}
