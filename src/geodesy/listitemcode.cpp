#include "geodesy/listitemcode.h"

#include "platform/text/text.h"
#include "shell/app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qaltin::geodesy {

namespace {

const db::catalogue& catalogue()
{
    static const db::catalogue cat = db::catalogue::load_builtin(QStringLiteral(":/refdata/schema/listitemcode.schema"));
    return cat;
}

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
    const QString tag = QFileInfo(path).completeBaseName();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QList<list_item> out;
    bool header = true;
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList cols = line.split(u';');
        if (cols.size() < 2)
            return result<QList<list_item>>::failure(
                QStringLiteral("A(z) %1 kódlista %2. sora hibás.").arg(tag).arg(n + 1));
        list_item row;
        row.propertag = tag;
        row.itemcode = cols[0];
        row.listaelem = text::rtrim(cols[1]);
        row.szurotag = cols.size() > 2 ? text::rtrim(cols[2]) : QString();
        row.char_num = cols.size() > 3 && cols[3].trimmed() == u"1";
        if (row.char_num) {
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

QString numeric_code_text(double value)
{
    return QStringLiteral("%1").arg(qlonglong(text::round_to(value, 0)), 10);
}

result<QList<list_item>> shipped_list_items()
{
    const QDir dir(QStringLiteral(":/refdata/listitemcode"));
    QList<list_item> all;
    for (const QString& name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        auto rows = parse_list_file(dir.filePath(name));
        if (!rows)
            return rows;
        all += *rows;
    }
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
        const auto rows = shipped_list_items();
        if (!rows)
            return result<db::database>::failure(rows.error());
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
    auto q = db.exec(QStringLiteral("SELECT listaelem, propertag, szurotag, itemcode, char_num FROM listitemcode "
                                    "WHERE substr(propertag, 1, length(?)) = ? ORDER BY propertag, listaelem, rowid"),
                     {tag, tag});
    if (!q)
        return result<QList<list_item>>::failure(q.error());
    QList<list_item> out;
    while (q->next()) {
        list_item row;
        row.listaelem = q->value(0).toString();
        row.propertag = q->value(1).toString();
        row.szurotag = q->value(2).toString();
        row.itemcode = q->value(3).toString();
        row.char_num = q->value(4).toBool();
        out.append(row);
    }
    return out;
}

QString code_list_start_dir()
{
    if (const auto* ctx = shell::app_context::current()) {
        if (ctx->paths && !ctx->paths->start_dir.isEmpty())
            return ctx->paths->start_dir;
        if (!ctx->radioenv.start_dir.isEmpty())
            return ctx->radioenv.start_dir;
    }
    return QDir::currentPath();
}

// ---------------------------------------------------------------------------------------

void codelist_logic::init(QList<list_item> rows, int error_code)
{
    hibakod_ = error_code;
    rows_ = std::move(rows);
    if (rows_.isEmpty())
        rows_.append(list_item{});
    index_ = 0;
    selected_ = code_value(rows_.first());
    display_ = rows_.first().listaelem;
    display_is_unknown_code_ = false;
}

QVariant codelist_logic::code_value(const list_item& row) const
{
    if (row.char_num)
        return text::parse_number(row.itemcode).value_or(0.0);
    return text::rtrim(row.itemcode);
}

int codelist_logic::find_text(const QString& text) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].listaelem.startsWith(text))
            return i;
    return -1;
}

int codelist_logic::find_code(const QString& code) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (text::rtrim(rows_[i].itemcode) == text::rtrim(code))
            return i;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].itemcode.startsWith(code))
            return i;
    return -1;
}

codelist_logic::valid_answer codelist_logic::valid(const QString& shown_text)
{
    const QString t = text::rtrim(shown_text);
    if (t.isEmpty()) {
        selected_ = numeric() ? QVariant(0.0) : QVariant(QString());
        display_.clear();
        index_ = -1;
    } else if (const int i = find_text(t); i >= 0) {
        selected_ = code_value(rows_[i]);
        display_ = rows_[i].listaelem;
        index_ = i;
    } else if (display_is_unknown_code_ && t == text::rtrim(display_)) {
        // The field's own code, not in the list, shown and left unchanged: nothing to write.
        return {};
    } else if (closed_list) {
        return {false, QStringLiteral("A(z) „%1” nem szerepel a listában, kérem válasszon a listából!").arg(t)};
    } else {
        selected_ = t;
        display_ = t;
        index_ = -1;
    }
    display_is_unknown_code_ = false;
    if (forrasvaltozo)
        forrasvaltozo.set(selected_);
    return {};
}

void codelist_logic::refresh()
{
    if (!forrasvaltozo)
        return;
    const QVariant v = forrasvaltozo.get();
    selected_ = v;
    const QString code = numeric() ? numeric_code_text(v.toDouble()) : v.toString();
    // An empty code is shown empty: taking the first entry for it would write that entry's
    // code at the next Valid although the user chose nothing.
    const int i = text::rtrim(code).isEmpty() && !numeric() ? -1 : find_code(code);
    if (i >= 0) {
        display_ = rows_[i].listaelem;
        index_ = i;
        display_is_unknown_code_ = false;
    } else {
        display_ = code;
        index_ = text::rtrim(code).isEmpty() ? -1 : 0;
        display_is_unknown_code_ = !text::rtrim(code).isEmpty();
    }
}

std::optional<codelist_logic::completion> codelist_logic::interactive_change(const QString& typed) const
{
    const QString t = text::rtrim(typed);
    if (t.isEmpty())
        return std::nullopt;
    const int i = find_text(t);
    if (i < 0)
        return std::nullopt;
    const QString full = text::rtrim(rows_[i].listaelem);
    return completion{full, int(t.size()), int(full.size() - t.size())};
}

}  // namespace qaltin::geodesy
