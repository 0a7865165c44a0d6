// The README and the pages beside it lead somewhere: every relative link names a file of the
// source tree, and every item of the main menu has its line in the README's menu table, so a
// reader looking for a window finds it there.

#include "shell/menu_table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace qaltin;

namespace {

QString source_root()
{
    return QDir::cleanPath(QStringLiteral(QALTIN_FIXTURES_DIR "/../.."));
}

QString read_text(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The Markdown pages a reader is sent to: the README, docs/ and the benchmark and fuzzing pages.
QStringList pages()
{
    const QDir root(source_root());
    QStringList out = {root.filePath(QStringLiteral("README.md"))};
    for (const char* page : {"bench/README.md", "fuzz/README.md"})
        if (QFileInfo::exists(root.filePath(QString::fromLatin1(page))))
            out << root.filePath(QString::fromLatin1(page));
    QDirIterator it(root.filePath(QStringLiteral("docs")), {QStringLiteral("*.md")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

// The targets of a page's links that lie outside it and are not addresses of the web.
QStringList relative_targets(const QString& text)
{
    static const QRegularExpression link(QStringLiteral(R"(\]\(([^)\s]+)(?:\s+"[^"]*")?\))"));
    QStringList out;
    for (auto m = link.globalMatch(text); m.hasNext();) {
        QString target = m.next().captured(1);
        if (target.startsWith(u'#') || target.contains(QStringLiteral("://")) || target.startsWith(QStringLiteral("mailto:")))
            continue;
        if (const qsizetype hash = target.indexOf(u'#'); hash >= 0)
            target.truncate(hash);
        out << target;
    }
    return out;
}

void collect_captions(const QList<shell::menu_item>& items, QStringList& out)
{
    for (const shell::menu_item& item : items) {
        if (item.type == shell::menu_item::kind::popup)
            collect_captions(item.items, out);
        else if (item.type == shell::menu_item::kind::bar && !item.caption.isEmpty())
            out << item.caption;
    }
}

}  // namespace

TEST(docs, relative_links_point_at_files_that_exist)
{
    const QStringList files = pages();
    ASSERT_GE(files.size(), 3) << "README.md and the pages of docs/ were not found under " << source_root().toStdString();
    int links = 0;
    for (const QString& page : files) {
        const QString text = read_text(page);
        ASSERT_FALSE(text.isEmpty()) << page.toStdString();
        const QDir dir = QFileInfo(page).absoluteDir();
        for (const QString& target : relative_targets(text)) {
            ++links;
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(target)))
                << page.toStdString() << " links to " << target.toStdString() << ", which is not there";
        }
    }
    EXPECT_GT(links, 10);
}

TEST(docs, every_menu_item_has_its_line_in_the_readme)
{
    const QString readme = read_text(source_root() + QStringLiteral("/README.md"));
    const qsizetype from = readme.indexOf(QStringLiteral("<!-- menu-table -->"));
    const qsizetype to = readme.indexOf(QStringLiteral("<!-- /menu-table -->"));
    ASSERT_TRUE(from >= 0 && to > from) << "the README's menu table has lost its marks";
    const QString table = readme.mid(from, to - from);

    QStringList captions;
    for (const shell::menu_pad& pad : shell::main_menu_table()) {
        EXPECT_TRUE(table.contains(QStringLiteral("| ") + pad.caption)) << "pad " << pad.caption.toStdString();
        collect_captions(pad.items, captions);
    }
    ASSERT_GT(captions.size(), 40);
    for (const QString& caption : captions)
        EXPECT_TRUE(table.contains(caption)) << "the menu item \"" << caption.toStdString() << "\" has no line in the README's table";
}
