/*
 * Supplies the rows of the code lists from a database table that is filled from built-in files on
 * first use. read_listitemcode picks the directory, has open_listitemcode open or create the
 * table, and hands the rows found by read_code_list to the combo box. The built-in files are read
 * only when the table does not exist, so rows already in it are not replaced by shipped ones.
 * Errors travel as results up to read_listitemcode, which turns them into an error code.
 */
#include "geodesy/listitemcode.h"

#include "platform/text/text.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qaltin::geodesy {

namespace {

// Loaded once, on first use, and kept until the program ends; the reference that listitemcode_def
// hands out points into it.
const db::catalogue& catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/listitemcode.schema"));
    return cat;
}

// Compares by character code, not by the rules of a language, so accented capitals sort after
// plain z.
bool text_less(const list_item& a, const list_item& b)
{
    if (a.propertag != b.propertag)
        return a.propertag < b.propertag;
    return a.listaelem < b.listaelem;
}

// One shipped file: a header line, then "itemcode;listaelem;szurotag;char_num" rows.
result<QList<list_item>> parse_list_file(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return result<QList<list_item>>::failure(QStringLiteral("A(z) %1 kódlista nem olvasható.").arg(path));
    // The file name without its last extension is the list id of each row in the file.
    const QString tag = QFileInfo(path).completeBaseName();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QList<list_item> out;
    bool header = true;
    // The counter also runs over blank and comment lines, so n + 1 in an error text is the line
    // number seen in an editor.
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // The first line that is neither blank nor a comment is taken as the header, whatever it
        // holds.
        if (header) {
            header = false;
            continue;
        }
        const QStringList cols = line.split(u';');
        if (cols.size() < 2)
            return result<QList<list_item>>::failure(
                QStringLiteral("A(z) %1 kódlista %2. sora hibás.").arg(tag).arg(n + 1));
        // The code and its text are required; a missing filter tag becomes empty and a missing
        // fourth column means a text code.
        list_item row;
        row.propertag = tag;
        row.itemcode = cols[0];
        row.listaelem = text::rtrim(cols[1]);
        row.szurotag = cols.size() > 2 ? text::rtrim(cols[2]) : QString();
        row.char_num = cols.size() > 3 && cols[3].trimmed() == u"1";
        if (row.char_num) {
            // A numeric code is written anew from its parsed value instead of being copied, so
            // that its stored form does not depend on how the file spells it. One that cannot be
            // parsed fails the whole file.
            const auto v = text::parse_number(row.itemcode);
            if (!v)
                return result<QList<list_item>>::failure(
                    QStringLiteral("A(z) %1 kódlista %2. sorának kódja nem szám.").arg(tag).arg(n + 1));
            row.itemcode = numeric_code_text(*v);
        } else {
            row.itemcode = text::rtrim(row.itemcode);
        }
        out.append(row);
    }
    return out;
}

}  // namespace

const db::table_def& listitemcode_def()
{
    return *catalogue().table(QStringLiteral("listitemcode"));
}

result<QList<list_item>> shipped_list_items()
{
    const QDir dir(QStringLiteral(":/refdata/listitemcode"));
    QList<list_item> all;
    // One unreadable or faulty file fails the whole set, so a caller does not get a partial one.
    for (const QString& name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        auto rows = parse_list_file(dir.filePath(name));
        if (!rows)
            return rows;
        all += *rows;
    }
    // The sort is stable: rows with the same list id and text keep their order in the file.
    std::stable_sort(all.begin(), all.end(), text_less);
    return all;
}

result<db::database> open_listitemcode(const QString& start_dir)
{
    auto db = db::database::open(db::directory_tables_path(start_dir));
    if (!db)
        return db;
    const db::table_def& def = listitemcode_def();
    if (!db->table_exists(def.name)) {
        // The files are read before the table is created. A later open looks only at whether the
        // table exists, so an empty one left by a bad file would pass for a filled one.
        const auto rows = shipped_list_items();
        if (!rows)
            return result<db::database>::failure(rows.error());
        // Table and rows share one transaction for the same reason: the early returns below leave
        // it without a commit.
        db::transaction tr(*db);
        if (auto r = db->create_table(def); !r)
            return result<db::database>::failure(r.error());
        for (const list_item& row : *rows) {
            auto ins = db->insert(def, {{QStringLiteral("listaelem"), row.listaelem},
                                        {QStringLiteral("propertag"), row.propertag},
                                        {QStringLiteral("szurotag"), row.szurotag},
                                        {QStringLiteral("itemcode"), row.itemcode},
                                        {QStringLiteral("char_num"), row.char_num}});
            if (!ins)
                return result<db::database>::failure(ins.error());
        }
        if (!tr.commit())
            return result<db::database>::failure(db->last_error());
    } else if (auto r = db->create_missing_tags(def); !r) {
        return result<db::database>::failure(r.error());
    }
    return db;
}

result<QList<list_item>> read_code_list(const db::database& db, const QString& tag)
{
    // Every code-list box of a window reads here as it is made: the statements are kept. A
    // list is the rows whose tag begins with the given one; they lie in the tag index between
    // the tag and the tag with its last letter the next one, so only they are read, not every
    // list's rows (an empty tag, or one ending in a letter without a plain successor, is
    // looked for in every row).
    QList<list_item> out;
    // For the tag "abc" the range runs from "abc" up to, but not including, "abd". The limit keeps
    // the raised last unit below the surrogates, which begin at 0xD800 and are no characters by
    // themselves.
    const bool ranged = !tag.isEmpty() && tag.back().unicode() < 0xD7FF;
    QString after = tag;
    if (ranged)
        after.back() = QChar(char16_t(tag.back().unicode() + 1));
    // The substr test stands in both statements and decides what belongs to the list; the range
    // merely narrows the rows it is tried on. The values must follow the order of the question
    // marks: tag, upper end, then the tag twice.
    const outcome read = db.read(
        ranged ? QStringLiteral("SELECT listaelem, propertag, szurotag, itemcode, char_num FROM listitemcode WHERE propertag >= ? "
                                "AND propertag < ? AND substr(propertag, 1, length(?)) = ? ORDER BY propertag, listaelem, rowid")
               : QStringLiteral("SELECT listaelem, propertag, szurotag, itemcode, char_num FROM listitemcode "
                                "WHERE substr(propertag, 1, length(?)) = ? ORDER BY propertag, listaelem, rowid"),
        ranged ? QVariantList{tag, after, tag, tag} : QVariantList{tag, tag}, [&out](const db::row_view& q) {
                                     list_item row;
                                     row.listaelem = q.value(0).toString();
                                     row.propertag = q.value(1).toString();
                                     row.szurotag = q.value(2).toString();
                                     row.itemcode = q.value(3).toString();
                                     row.char_num = q.value(4).toBool();
                                     out.append(row);
                                 });
    if (!read)
        return result<QList<list_item>>::failure(read.error());
    return out;
}

QString code_list_start_dir()
{
    // The paths of the running program come first, then its radio environment. An empty directory
    // counts as not set, and without a context the current directory is used.
    if (const auto* ctx = shell::app_context::current()) {
        if (ctx->paths && !ctx->paths->start_dir.isEmpty())
            return ctx->paths->start_dir;
        if (!ctx->radioenv.start_dir.isEmpty())
            return ctx->radioenv.start_dir;
    }
    return QDir::currentPath();
}

// The two failures can be told apart: if the table cannot be opened, opened stays false, while a
// failed read leaves it true with the error code set and no rows.
ui::codelist_rows read_listitemcode(const QString& tag, const QString& start_dir)
{
    ui::codelist_rows answer;
    auto db = open_listitemcode(start_dir.isEmpty() ? code_list_start_dir() : start_dir);
    if (!db) {
        answer.error_code = listitemcode_open_error;
        return answer;
    }
    answer.opened = true;
    if (auto rows = read_code_list(*db, tag))
        answer.rows = *rows;
    else
        answer.error_code = listitemcode_open_error;
    return answer;
}

}  // namespace qaltin::geodesy
