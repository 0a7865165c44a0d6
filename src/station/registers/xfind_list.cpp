/*
 * Holds a whole table in memory as a list that can be sorted and searched by a composed key, and
 * exports the listed rows to an Excel workbook. Loading fills fields, row ids and row values once;
 * a row's position in them is its stored row number, and the view is a list of such numbers in
 * display order. Clicks change the key terms, the direction or whether an order applies, and a
 * search may narrow the list. After such a change the view is rebuilt from the stored rows, so
 * they are never moved themselves. The export follows the view.
 */
#include "station/registers/xfind_list.h"
#include "platform/text/collation.h"

#include "platform/db/field_rules.h"
#include "platform/db/sort_key.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/written_files.h"
#include "platform/text/text.h"
#include "platform/xls/workbook.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>

#include <algorithm>
#include <numeric>
#include <variant>

namespace qaltin::station {

namespace {

using db::field_type;

// Turns one value into its slice of the sort key. Slices are padded to a set width so that the
// next term starts at the same position in every row. Null numbers become blanks, which keeps them
// apart from a stored 0; a type without a case adds nothing.
QString render(const db::field_def& f, const QVariant& v, int width)
{
    switch (f.type) {
    case field_type::character: return text::pad(v.toString(), width);
    case field_type::integer: return text::pad(v.isNull() ? QString() : QString::number(v.toLongLong()), 10, false);
    case field_type::numeric:
    case field_type::floating:
    case field_type::double_:
    case field_type::currency:
        return text::pad(v.isNull() ? QString() : QString::number(v.toDouble(), 'f', f.decimals), width, false);
    case field_type::date: return text::pad(text::format_date(v.toDate()), 10);
    case field_type::logical: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case field_type::datetime: return text::pad(text::format_datetime(v.toDateTime()), 19);
    default: return QString();
    }
}

// The column names also steer the filling: a list field of the same name supplies the value,
// except for bertipus and antnevtip, which are looked up in the registry. The order here is the
// order of the workbook's columns.
const char* export_schema = R"(table tmp_exportdbf
  afr N 11.5
  vfr N 11.5
  txsavszkhz N 8.1
  orszag C 3
  osztaly C 2
  allomasnev C 30
  eovx I
  eovy I
  cim C 50
  bertipus C 50
  antnevtip C 50
  hant N 7.3
  azimut N 6.2
  polar C 2
  eirp N 7.2
  tfmag N 4.0
  txadasmod C 9
  ubedate D
  szolgsug N 5.1
  partnernev C 80
  partnerkod C 6
  halozatkod C 6
  okiratszam C 20
  allomaskod C 4
  partnerid I
  halozatid I
  siteid I
  cellaid I
  antid I
  berid I
)";

// A value of the registry for the export; empty when no row has the key, a failure naming
// the table when it cannot be read (the export then writes no file).
result<QString> lookup(const std::optional<db::database>& registry, const QString& sql, const QVariant& key)
{
    // A missing registry or a null key counts as no value, not as a failure, so the export carries
    // on.
    if (!registry || key.isNull())
        return QString();
    const auto v = db::read_value(*registry, sql, {key}, QString());
    if (!v)
        return result<QString>::failure(v.error());
    return v->toString();
}

}  // namespace

std::variant<sort_term, xf_refusal> xf_idx_getkey(const xf_field* field, int field_index, int current_length)
{
    // The search window's own limits: a text part is cut to what is left of the 118
    // characters, and a full key refuses the addition.
    static const db::sort_key_rules rules = [] {
        db::sort_key_rules r;
        r.char_cut = xfind_max_key;
        r.full_text = QStringLiteral("A rendezési logika elérte a maximális hosszát, újabb mezőt nem lehet hozzáadni");
        r.full_code = ui::msg_info;
        r.full_title = QStringLiteral("Sajnálom, de ...");
        r.full_keeps_key = false;
        return r;
    }();
    db::field_def unknown;
    const db::field_def* def = field ? (field->def ? &*field->def : &unknown) : nullptr;
    if (def == &unknown)
        unknown.name = field->name;
    const auto part = db::sort_key_part(def, current_length, rules, field && field->def.has_value());
    if (const auto* r = std::get_if<db::key_refusal>(&part))
        return xf_refusal{r->text, r->code, r->title};
    return sort_term{field_index, std::get<db::sort_part>(part).width};
}

result<xfind_list> xfind_list::load(const db::database& db, const QString& table, const QMap<QString, QString>& captions)
{
    if (!db.table_exists(table))
        return result<xfind_list>::failure(QStringLiteral("A listázandó tábla (%1) nem található.").arg(table));
    xfind_list l;
    QStringList cols;
    for (const db::field_def& c : db.columns(table)) {
        xf_field f;
        f.name = c.name;
        f.caption = captions.value(c.name, c.name);
        // A column whose declared type is empty or not understood stays without a definition; its
        // values are then kept just as the database returns them.
        if (auto parsed = db::field_from_sql_type(c.sql_type()); parsed && !c.sql_type().isEmpty())
            f.def = c;
        l.fields_.append(f);
        cols << db::quote_identifier(c.name);
    }
    // Column 0 of the result is the rowid, so field i is read from column i + 1. The two lists
    // filled above must stay in step for this to hold.
    auto q = db.exec(QStringLiteral("SELECT rowid, ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                     + db::quote_identifier(table) + QStringLiteral(" ORDER BY rowid"));
    if (!q)
        return result<xfind_list>::failure(q.error());
    while (q->next()) {
        l.rowids_.append(q->value(0).toLongLong());
        QVariantList row;
        for (int i = 0; i < l.fields_.size(); ++i)
            row << (l.fields_[i].def ? db::from_stored(*l.fields_[i].def, q->value(i + 1)) : q->value(i + 1));
        l.rows_.append(row);
    }
    // A read that stopped early would offer a search over part of the table.
    if (q->lastError().isValid())
        return result<xfind_list>::failure(QStringLiteral("A(z) %1 tábla nem olvasható: Adatbázis-hiba: %2").arg(table, q->lastError().text()));
    // The first tag is the initial order, each of its fields one term.
    const QStringList tags = db.tags(table);
    if (!tags.isEmpty()) {
        auto info = db.exec(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                            {db::index_name(table, tags.first())});
        int length = 0;
        while (info && info->next()) {
            const int i = l.field_index(info->value(0).toString());
            // The width used so far is passed on: after terms 30 and 80 wide the third is asked
            // for with length 110. A refused field is skipped and the remaining ones are still
            // tried.
            const auto term = xf_idx_getkey(i >= 0 ? &l.fields_[i] : nullptr, i, length);
            if (const auto* t = std::get_if<sort_term>(&term)) {
                l.key_.append(*t);
                length += t->width;
            }
        }
        if (!l.key_.isEmpty()) {
            // Remembering the table's own order with caller_tag_ set keeps later clicks from
            // overwriting it, so a right click can come back to it.
            l.first_tag_ = l.key_;
            l.caller_tag_ = true;
            l.has_order_ = true;
        }
    }
    l.rebuild_view();
    return l;
}

int xfind_list::field_index(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives -1 when the rowid was not among the rows loaded.
int xfind_list::stored_row_of(qint64 rowid) const
{
    return int(rowids_.indexOf(rowid));
}

int xfind_list::key_length() const
{
    // After other_click the old terms are still in key_, but without an order they count for
    // nothing, here and in is_key_field.
    if (!has_order_)
        return 0;
    int n = 0;
    for (const sort_term& t : key_)
        n += t.width;
    return n;
}

bool xfind_list::is_key_field(int field) const
{
    return has_order_ && std::any_of(key_.begin(), key_.end(), [&](const sort_term& t) { return t.field == field; });
}

// Joins the slices in term order. A text term of width 30 followed by an integer puts the
// integer's ten places from position 30 on. Every term's field must have a definition, since it is
// dereferenced without a check.
QString xfind_list::key_value(int stored_row) const
{
    if (!has_order_)
        return QString();
    QString out;
    for (const sort_term& t : key_)
        out += render(*fields_[t.field].def, rows_[stored_row][t.field], t.width);
    return out;
}

QString xfind_list::key_captions(bool initial) const
{
    QStringList out;
    if (!has_order_)
        return QString();
    // The initial form follows the order of the fields, the other the order of the terms. With
    // fields A, B, C and a key of C then A, the first gives "A+ C" and the second "C + A".
    if (initial) {
        for (int i = 0; i < fields_.size(); ++i)
            if (is_key_field(i))
                out << fields_[i].caption;
        return out.join(QStringLiteral("+ "));
    }
    for (const sort_term& t : key_)
        out << fields_[t.field].caption;
    return out.join(QStringLiteral(" + "));
}

const xf_field* xfind_list::field_at(int field) const
{
    return field >= 0 && field < fields_.size() ? &fields_[field] : nullptr;
}

void xfind_list::take_new_key()
{
    has_order_ = true;
    descending_ = false;
    // When the table brought no order of its own, the latest key chosen becomes the one a right
    // click restores.
    if (!caller_tag_)
        first_tag_ = key_;
    rebuild_view();
}

std::optional<xf_refusal> xfind_list::left_click(int field)
{
    // The new key replaces the old one, so its length is counted from 0. A refusal returns before
    // key_ is touched and leaves the current order standing.
    const auto term = xf_idx_getkey(field_at(field), field, 0);
    if (const auto* r = std::get_if<xf_refusal>(&term))
        return *r;
    key_ = {std::get<sort_term>(term)};
    take_new_key();
    return std::nullopt;
}

std::optional<xf_refusal> xfind_list::ctrl_click(int field)
{
    const xf_field* f = field_at(field);
    if (f && is_key_field(field)) {
        // A term can always be taken out, however long the key has grown; only the last
        // one stays, so that the list keeps an order to search in.
        if (key_.size() == 1)
            return xf_refusal{QStringLiteral("Nem hagyom a rendezést teljesen kikapcsolni, ") + shell::str_crlf
                              + QStringLiteral("hiszen akkor hogyan keresel meg bármit is?!")};
        key_.erase(std::remove_if(key_.begin(), key_.end(), [&](const sort_term& t) { return t.field == field; }),
                   key_.end());
    } else {
        const auto term = xf_idx_getkey(f, field, key_length());
        if (const auto* r = std::get_if<xf_refusal>(&term))
            return *r;
        // Terms left over from before other_click are dropped only now, once the new term is
        // accepted; key_length has already counted them as 0.
        if (!has_order_)
            key_.clear();
        key_.append(std::get<sort_term>(term));
    }
    take_new_key();
    return std::nullopt;
}

bool xfind_list::right_click()
{
    if (first_tag_.isEmpty())
        return false;
    // Coming from no order, the first tag starts ascending; otherwise the direction flips. After
    // loading a table with a tag, the first right click sorts descending and the second ascending.
    descending_ = has_order_ ? !descending_ : false;
    key_ = first_tag_;
    has_order_ = true;
    rebuild_view();
    return true;
}

void xfind_list::other_click()
{
    // The terms and any narrowing are kept but have no effect while there is no order: the view
    // shows all rows in rowid order. A narrowing applies again as soon as an order returns.
    has_order_ = false;
    descending_ = false;
    rebuild_view();
}

xfind_list::click_answer xfind_list::strip_click(int field, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    std::optional<xf_refusal> refusal;
    if (button == Qt::RightButton && modifiers == Qt::NoModifier) {
        if (!right_click())
            return {};
    } else if (button == Qt::LeftButton && modifiers == Qt::NoModifier) {
        refusal = left_click(field);
    } else if (button == Qt::LeftButton && modifiers == Qt::ControlModifier) {
        refusal = ctrl_click(field);
    } else {
        // Modifiers are compared exactly, so Shift with the left button or Ctrl with the right one
        // also lands here and switches the order off.
        other_click();
    }
    return {!refusal, refusal};
}

bool xfind_list::matches(const QString& key_value, const QString& pattern, bool case_sensitive)
{
    return db::key_pattern(pattern, case_sensitive).matches(key_value);
}

void xfind_list::rebuild_view()
{
    QList<int> all(rows_.size());
    std::iota(all.begin(), all.end(), 0);
    if (has_order_) {
        // The keys are rendered once, before sorting, and indexed by stored row. For rows 0, 1, 2
        // with keys B, A, A the stable sort gives 1, 2, 0, equal keys staying in rowid order.
        // Descending is the plain reverse, 0, 2, 1, so equal keys swap too.
        QStringList keys;
        keys.reserve(rows_.size());
        for (int i = 0; i < rows_.size(); ++i)
            keys << key_value(i);
        std::stable_sort(all.begin(), all.end(), [&](int a, int b) { return text::hungarian_less(keys[a], keys[b]); });
        if (descending_)
            std::reverse(all.begin(), all.end());
        if (narrowed_) {
            QList<int> kept;
            for (int i : all)
                if (matches(keys[i], pattern_, false))
                    kept << i;
            all = kept;
        }
    }
    view_ = all;
}

xfind_list::search_answer xfind_list::search(const QString& text, bool case_sensitive, bool narrow, int current, bool anywhere)
{
    if (!has_order_)
        return {current, QStringLiteral("Nincs beállított rekord sorrend, így nem tudok keresni!")};
    const QString t = text::rtrim(text);
    if (t.isEmpty())
        return {current, QString()};
    // The closing star makes this a match on the start of the key: "Ko" becomes "Ko*", or "*Ko*"
    // when it may stand anywhere. Trailing blanks were cut before, as they would become part of
    // the pattern.
    const QString pattern = (anywhere ? QStringLiteral("*") : QString()) + t + u'*';
    // An earlier narrowing is lifted first, so the search runs over all rows and takes the first
    // hit in display order. When nothing is found, the list stays un-narrowed.
    narrowed_ = false;
    rebuild_view();
    for (int i : view_) {
        if (!matches(key_value(i), pattern, case_sensitive))
            continue;
        pattern_ = pattern;
        narrowed_ = narrow;
        rebuild_view();
        return {i, QString()};
    }
    // The un-narrowed view holds every row, so a valid current row is kept; otherwise the last
    // listed row is answered, and -1 only for an empty table. These are stored row numbers, not
    // positions in the view.
    const bool current_listed = current >= 0 && view_.contains(current);
    return {current_listed ? current : (view_.isEmpty() ? -1 : view_.last()),
            QStringLiteral("Nem található ilyen kezdetű kifejezés!")};
}

result<QString> dbc_export_to_excel(const xfind_list& list, const xfind_para& para, QString* replaced)
{
    // `why`: the database's words, when it gave any, on the next line.
    const auto failed = [](const QString& why = QString()) {
        return result<QString>::failure(QStringLiteral("Sikertelen átmeneti adatbázis nyitás miatt nem tudsz xls táblát létrehozni!")
                                        + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
    };
    static const db::catalogue cat = *db::catalogue::parse(QString::fromLatin1(export_schema));
    const db::table_def& def = *cat.table(QStringLiteral("tmp_exportdbf"));
    if (para.xf_tmpdir.isEmpty() || !QDir().mkpath(para.xf_tmpdir))
        return failed();
    const QString path = QDir(para.xf_tmpdir).filePath(para.xf_export_file);
    // A declined replacement is no failure: the empty path tells tell_excel_export that the
    // existing file was kept.
    if (!ui::may_replace({path}))
        return QString();
    auto db = db::database::open(db::directory_tables_path(para.xf_tmpdir));
    if (!db)
        return failed(db.error());
    // Dropping, creating and filling the table share one transaction, and the workbook is written
    // after the commit. A lookup or insert that fails on the way therefore returns before the
    // target file is touched.
    db::transaction tr(*db);
    if (!tr.active())
        return failed(tr.error());
    outcome made = db->table_exists(def.name) ? db->drop_table(def.name) : outcome();
    if (made)
        made = db->create_table(def);
    if (!made)
        return failed(made.error());

    xls::workbook book;
    book.set_header(def.fields);
    // Taking the view rather than the stored rows carries the current order and narrowing into the
    // workbook.
    for (int stored : list.view()) {
        QVariantMap values;
        QVariantList cells;
        for (const db::field_def& f : def.fields) {
            QVariant v;
            if (f.name == u"bertipus") {
                const auto tipus = lookup(para.forras, QStringLiteral("SELECT tipus FROM berendezes WHERE berid = ? LIMIT 1"),
                                          list.value(stored, list.field_index(QStringLiteral("berid"))));
                if (!tipus)
                    return result<QString>::failure(tipus.error());
                v = *tipus;
            } else if (f.name == u"antnevtip") {
                const int a = list.field_index(QStringLiteral("antid"));
                // Without an antid field, a registry or a matching antenna, v stays invalid and
                // the column gets its blank value below.
                if (a >= 0 && para.forras) {
                    const auto antenna = db::read_first(*para.forras, QStringLiteral("SELECT nev, tipus FROM antenna WHERE antid = ? LIMIT 1"),
                                                        {list.value(stored, a)});
                    if (!antenna)
                        return result<QString>::failure(antenna.error());
                    if (*antenna)
                        v = QString(text::rtrim((*antenna)->value(0).toString()) + QStringLiteral(", ")
                                    + text::rtrim((*antenna)->value(1).toString()));
                }
            } else if (const int i = list.field_index(f.name); i >= 0) {
                v = list.value(stored, i);
            }
            // An invalid value must skip this step, or toString would turn it into an empty text
            // before the blank value is chosen. A code of 8 characters is cut to 6 in a C 6
            // column.
            if (f.type == db::field_type::character && v.isValid())
                v = text::rtrim(v.toString()).left(f.width);  // the export's columns are as wide as its table's
            if (!v.isValid() || v.isNull())
                v = db::blank_value(f);
            // The same value goes into the table and the sheet, so both hold the trimmed and cut
            // form.
            values.insert(f.name, v);
            cells << v;
        }
        if (auto ins = db->insert(def, values); !ins)
            return result<QString>::failure(ins.error());
        book.append_row(cells);
    }
    if (!tr.commit())
        return failed(tr.error());
    if (auto w = book.write(path, xls::format::biff5); !w)
        return result<QString>::failure(w.error());
    if (replaced)
        *replaced = book.replaced_characters(xls::format::biff5);
    return path;
}

// Expects the path of an export that did not fail; errors have to be told by the caller. False
// means only that the user kept the old file.
bool tell_excel_export(const QString& path, const QString& replaced)
{
    if (path.isEmpty()) {
        ui::status(QStringLiteral("Az Excel export nem készült el, a meglévő file maradt."), 3000);
        return false;
    }
    QString said = QStringLiteral("Excel export elkészült!\r\nFile név: ") + QDir::toNativeSeparators(path);
    if (replaced.isEmpty()) {
        ui::status(said, 3000, true);
        return true;
    }
    // The file says "?" where the text had these: the user is told, not left to find it.
    said += QStringLiteral("\r\n") + xls::replaced_characters_note(xls::format::biff5, replaced);
    ui::message(said, ui::msg_info, QStringLiteral("Információ"));
    return true;
}

}  // namespace qaltin::station
