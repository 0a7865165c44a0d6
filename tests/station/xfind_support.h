/*
 * Builds a table of six rows, xfdbf, in a temporary directory and reads a search list's view back
 * as strings. The constructor creates and fills the table, list() loads a search list from it, and
 * listed() walks the view in its current order, so a test can compare a whole ordering at once.
 */
#pragma once
// A small listed table for the tests of the search list and of its window.

#include "station/registers/xfind_list.h"
#include "common/test_support.h"

#include <gtest/gtest.h>

namespace qaltin::station {

struct listed_fixture {
    // Declared before db, so the database is destroyed first, while its directory still exists.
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
            // kod runs from 10 down to 5 in the order of insertion; berid 7 and antid 3 go to
            // "abc" alone.
            EXPECT_TRUE(db.insert(t, {{"nev", nev}, {"allomasnev", QStringLiteral("Á%1").arg(n)}, {"kod", 10 - n},
                                      {"berid", n == 1 ? 7 : 0}, {"antid", n == 1 ? 3 : 0}})
                            .ok());
            ++n;
        }
    }
    xfind_list list(const QMap<QString, QString>& captions = {}) const { return *xfind_list::load(db, "xfdbf", captions); }
};

inline QStringList listed(const xfind_list& l, const char* field = "nev")
{
    QStringList out;
    for (int i : l.view())
        out << l.value(i, l.field_index(QString::fromLatin1(field))).toString();
    return out;
}

}  // namespace qaltin::station
