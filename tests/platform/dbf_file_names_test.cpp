// A name looked up in a directory whatever its case finds what a listing of the directory's
// files by name ignoring case finds first: files and links to files, never a directory, a
// broken link or a name that is a path; accented names match in another case too.

#include "platform/dbf/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

// The look-up as a listing of Qt's makes it.
QString listed(const QString& dir, const QString& name)
{
    if (QFile::exists(QDir(dir).path() + u'/' + name))
        return QDir(dir).path() + u'/' + name;
    for (const QString& e : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(dir).path() + u'/' + e;
    return QString();
}

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

}  // namespace

TEST(dbf_file_names, a_name_in_another_case_is_found_as_a_listing_finds_it)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path();
    touch(d + QStringLiteral("/URHPAR.DBF"));
    touch(d + QStringLiteral("/.Rejtett.dbf"));
    touch(d + QStringLiteral("/Árvíztűrő.DBF"));
    touch(d + QStringLiteral("/cél.txt"));
    ASSERT_TRUE(QDir().mkpath(d + QStringLiteral("/URHFR.DBF")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/URHPAR.DBF"), d + QStringLiteral("/Kapocs.Dbf")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/nincs.dbf"), d + QStringLiteral("/Torott.dbf")));

    struct look {
        const char* name;
        const char* found;  // the name found, empty for none
    };
    const look cases[] = {
        {"urhpar.dbf", "URHPAR.DBF"},   {"URHPAR.DBF", "URHPAR.DBF"}, {"UrhPar.Dbf", "URHPAR.DBF"},
        {".rejtett.DBF", ".Rejtett.dbf"}, {"árvíztűrő.dbf", "Árvíztűrő.DBF"}, {"ÁRVÍZTŰRŐ.dbf", "Árvíztűrő.DBF"},
        {"CÉL.TXT", "cél.txt"},         {"kapocs.dbf", "Kapocs.Dbf"}, {"urhfr.dbf", ""},
        {"torott.dbf", ""},             {"urhpar.cdx", ""},           {"urhpar.dbf.", ""},
        {"urhpa.dbf", ""},              {"../URHPAR.DBF", ""},        {"", ""},
    };
    for (const look& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        const QString got = dbf::find_file_nocase(d, name);
        const QString want = *c.found ? d + u'/' + QString::fromUtf8(c.found) : QString();
        EXPECT_EQ(got, want);
        if (!name.contains(u'/') && !name.isEmpty())
            EXPECT_EQ(got, listed(d, name));
    }
    // A directory of the exact name is found, as before: the look-up asks whether the name exists.
    EXPECT_EQ(dbf::find_file_nocase(d, QStringLiteral("URHFR.DBF")), d + QStringLiteral("/URHFR.DBF"));
    // A directory that does not exist holds nothing.
    EXPECT_TRUE(dbf::find_file_nocase(d + QStringLiteral("/nincs"), QStringLiteral("urhpar.dbf")).isEmpty());
}
