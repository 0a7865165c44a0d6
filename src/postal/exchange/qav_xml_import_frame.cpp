#include "postal/exchange/qav_xml_import_frame.h"

#include "postal/base/qav_database.h"

#include "platform/db/row_writer.h"
#include "platform/message.h"
#include "platform/system_error.h"
#include "platform/xml/encoding_rule.h"
#include "platform/xml/xml_stream.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

namespace qaltin::postal {

namespace {

const QString crlf = QStringLiteral("\r\n");
constexpr int stack_rows = 100;

QString strip_right(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    s.truncate(n);
    return s;
}

// `to` takes `from` unless it shares its text already.
void keep(QString& to, const QString& from)
{
    if (!to.isSharedWith(from))
        to = from;
}

bool blank(const std::string& s)
{
    for (const char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

QVariant blank_value(const db::field_def& f)
{
    switch (f.type) {
    case db::field_type::character:
    case db::field_type::memo: return QString();
    case db::field_type::logical: return false;
    case db::field_type::date:
    case db::field_type::datetime: return QVariant();
    default: return f.decimals > 0 || f.type == db::field_type::floating || f.type == db::field_type::double_ ? QVariant(0.0)
                                                                                                        : QVariant(qlonglong(0));
    }
}

// The size from which a document's reading lifts the key tags of the copy (see lift_key_tags):
// some ten thousand rows.
constexpr qint64 lift_tags_from_bytes = qint64(1) << 20;

// The longest text of one element the reader takes, as the station exchange reader.
constexpr size_t max_text = 16 * 1024 * 1024;

// The record object of a table of the postal catalogue blanked, under its name ("o" + the
// table's), made once: the catalogue's tables live as long as the program, and a copy shares
// the blank values until a field is set.
const std::pair<QString, qav_xml_record>& blank_record(const db::table_def* def)
{
    static std::unordered_map<const db::table_def*, std::pair<QString, qav_xml_record>> made;
    auto [it, fresh] = made.try_emplace(def);
    if (fresh) {
        it->second.first = QStringLiteral("o") + def->name;
        it->second.second.def = def;
        it->second.second.clear();
    }
    return it->second;
}

class document_reader : public platform::xml::stream_handler {
public:
    explicit document_reader(qav_xml_import_run& run) : run_(run) {}

    bool read(const QString& file_path);

private:
    qav_xml_import_run& run_;
    platform::xml::xml_stream* stream_ = nullptr;
    std::vector<std::string> texts_;  // per level: the text after the element's last child
    // The parser hands each name over as the same pointer for the whole document: its text and
    // the tag-table row of a name under a parent are worked out once.
    std::vector<const platform::xml::xml_char*> raw_names_;  // per level
    struct named {
        QString name;
        int row = 0;
    };
    std::deque<named> named_;  // where each stays put
    QHash<QPair<const void*, const void*>, const named*> names_;
    // The pairs met last, by a few bits of their pointers: a document repeats the same few
    // names under the same parents row after row, and these are found without hashing.
    struct recent {
        const void* raw = nullptr;
        const void* parent = nullptr;
        const named* n = nullptr;
    };
    std::array<recent, 256> recent_{};
    const named& name_of(const platform::xml::xml_char* raw, int parent_level);
    // Per row of the tag table, what its actions name, looked up once: the record objects
    // live as long as the document is read.
    struct row_targets {
        qav_xml_record* object = nullptr;    // objektum
        qav_xml_record* partner = nullptr;   // partnerobj
        const db::table_def* table = nullptr;  // tabla
        bool table_in_copy = false;            // the table has a record object
        const qav_xml_handler* open = nullptr;   // nyitoeljaras
        const qav_xml_handler* close = nullptr;  // zaroeljaras
        qav_xml_store_target field;              // mezo in the object
        QString constant;                        // konstans, trimmed
        // sajatmezo in the object and partnermezo in the partner: their slots in the layouts
        // the objects have at the document's start (-1: none, found by name).
        const qav_xml_values::layout* own_layout = nullptr;
        int own_slot = -1;
        const qav_xml_values::layout* partner_layout = nullptr;
        int partner_slot = -1;
    };
    std::vector<row_targets> targets_;
    bool in_empty_ = false;
    bool error_stop_ = false;         // stopped because an error was counted
    // The tags away for the reading, table by table: its key tag and the tags made after it.
    struct lifted_tags {
        const db::table_def* def = nullptr;
        std::vector<const db::index_def*> tags;  // in the order they were made
    };
    std::vector<lifted_tags> lifted_;
    // The rows the tag table's look-ups found, by the row of the look-up and the value looked
    // up (its kind and text), with what they stand on: the settles asked and the writer's rows
    // of the table when it was read.
    struct found_key {
        const qav_xml_tag_row* row;
        int type;
        QString text;
        bool operator==(const found_key&) const = default;
    };
    struct found_key_hash {
        size_t operator()(const found_key& k) const noexcept { return qHashMulti(0, quintptr(k.row), k.type, k.text); }
    };
    struct found_row {
        std::vector<std::pair<QString, QVariant>> row;  // empty: none found
        qint64 settles = 0;
        qint64 writes = 0;
    };
    static constexpr size_t found_limit = 4096;
    std::unordered_map<found_key, found_row, found_key_hash> found_;

    bool stop_on_error();
    bool read_stream(QFile& file, const QString& file_path);
    void lift_key_tags();
    bool restore_key_tags();
    void start(const platform::xml::xml_char* name, const platform::xml::xml_char*, int, const platform::xml::xml_char**,
               bool empty) override;
    void characters(const platform::xml::xml_char* text, int len) override;
    void end(const platform::xml::xml_char*) override;
    int seek_row(const QString& name, const QString& parent) const;
    void find_targets();
    void run_handler(const qav_xml_handler* handler);
    void look_up(const qav_xml_tag_row& row, const row_targets& t);
    void insert(const qav_xml_tag_row& row, const row_targets& t);
    void hand_over(const qav_xml_tag_row& row, const row_targets& t, bool in);
    void refuse(const QString& log_text, const QString& box_text = QString());
    // A refusal that names the file, the line and the element: logged and shown in its box.
    void refuse_at(qint64 line, const QString& element, const QString& text);
    // A value converted or dropped on its way into its field: a line of the log.
    void note_value(const qav_xml_level& e, const QString& text, const qav_xml_stored& stored);
    void note(const QString& element, const QString& text, const QString& why, const QString& field, const QString& stored);
    QString place(const QString& element) const;
    // The element's text into the object's field of its row (`target`: that field's).
    void store(qav_xml_record& o, const qav_xml_store_target& target, const qav_xml_level& e, const QString& type, const QString& text);
    QString file_shown() const;
    QString path_;
};

bool document_reader::stop_on_error()
{
    if (run_.ndb_messerror == 0)
        return false;
    error_stop_ = true;
    stream_->stop(QStringLiteral("-"));
    return true;
}

// seek_tagnev_in_aqalireftag: the first row of the name whose parent is empty or the parent.
int document_reader::seek_row(const QString& name, const QString& parent) const
{
    for (int i = 0; i < run_.tags.size(); ++i) {
        const qav_xml_tag_row& r = run_.tags.at(i);
        if (r.tagnev == name && (r.szulotag.isEmpty() || r.szulotag == parent))
            return i + 1;
    }
    return 0;
}

// What a tag table's rows name outside the run (the catalogue's table, the handlers), worked
// out once for the tag table a run after run reads with (the same rows, shared): a run of one
// small document would otherwise spend more on it than on the document. The rows are held, so
// that other rows can never stand where they stood.
struct tag_table_targets {
    QList<qav_xml_tag_row> tags;
    struct row {
        const db::table_def* table = nullptr;
        QString table_object;  // "o" + its name
        const qav_xml_handler* open = nullptr;
        const qav_xml_handler* close = nullptr;
    };
    std::vector<row> rows;
};

const tag_table_targets& targets_of(const QList<qav_xml_tag_row>& tags)
{
    static tag_table_targets last;
    if (last.tags.isSharedWith(tags) && last.rows.size() == size_t(tags.size()))
        return last;
    last.tags = tags;
    last.rows.assign(size_t(tags.size()), {});
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const qav_xml_tag_row& r = tags.at(i);
        tag_table_targets::row& t = last.rows[size_t(i)];
        t.table = r.tabla.isEmpty() ? nullptr : qav_table_def(r.tabla);
        if (t.table)
            t.table_object = QStringLiteral("o") + t.table->name;
        // The table was refused at load when a name is not registered. A handler added again
        // under its name keeps its place.
        t.open = r.nyitoeljaras.isEmpty() ? nullptr : qav_xml_handlers::instance().find(r.nyitoeljaras);
        t.close = r.zaroeljaras.isEmpty() ? nullptr : qav_xml_handlers::instance().find(r.zaroeljaras);
    }
    return last;
}

void document_reader::find_targets()
{
    const tag_table_targets& known = targets_of(run_.tags);
    targets_.assign(size_t(run_.tags.size()), row_targets{});
    for (qsizetype i = 0; i < run_.tags.size(); ++i) {
        const qav_xml_tag_row& r = run_.tags.at(i);
        const tag_table_targets::row& k = known.rows[size_t(i)];
        row_targets& t = targets_[size_t(i)];
        t.object = run_.object(r.objektum);
        t.partner = run_.object(r.partnerobj);
        t.table = k.table;
        t.table_in_copy = t.table && run_.object(k.table_object);
        t.open = k.open;
        t.close = k.close;
        t.constant = r.konstans.trimmed();
        const auto slot_in = [](const qav_xml_record* o, const QString& name, const qav_xml_values::layout*& layout, int& slot) {
            layout = o ? o->values.fields() : nullptr;
            if (layout)
                slot = layout->slot(name);
        };
        if (t.object) {
            t.field = qav_xml_store_target_of(*t.object, r.mezo);
            slot_in(t.object, r.sajatmezo, t.own_layout, t.own_slot);
        }
        slot_in(t.partner, r.partnermezo, t.partner_layout, t.partner_slot);
    }
}

void document_reader::run_handler(const qav_xml_handler* handler)
{
    if (handler)
        (*handler)(run_);
}

const document_reader::named& document_reader::name_of(const platform::xml::xml_char* raw, int parent_level)
{
    const void* parent = parent_level > 0 ? raw_names_[size_t(parent_level)] : nullptr;
    recent& r = recent_[(quintptr(raw) ^ (quintptr(parent) >> 3)) >> 3 & 255];
    if (r.n && r.raw == raw && r.parent == parent)
        return *r.n;
    const QPair<const void*, const void*> key(raw, parent);
    const named* n = names_.value(key, nullptr);
    if (!n) {
        named made;
        made.name = QString::fromUtf8(reinterpret_cast<const char*>(raw));
        made.row = seek_row(made.name, parent_level > 0 ? run_.stack[size_t(parent_level)].name : QString());
        n = &named_.emplace_back(std::move(made));
        names_.insert(key, n);
    }
    r = {raw, parent, n};
    return *n;
}

void document_reader::start(const platform::xml::xml_char* raw, const platform::xml::xml_char*, int,
                            const platform::xml::xml_char**, bool empty)
{
    if (stop_on_error())
        return;
    // An empty element takes no level and runs nothing, whatever its row says.
    if (empty) {
        in_empty_ = true;
        return;
    }
    const int parent_level = run_.axml_curlevel;
    const named& known = name_of(raw, parent_level);
    const QString& name = known.name;
    if (parent_level > 0)
        texts_[size_t(parent_level)].clear();
    if (parent_level + 1 >= int(run_.stack.size())) {
        refuse(QStringLiteral("- Az xml állományban az elemek %1 szintnél mélyebben ágyazódnak egymásba.  Import megszakítása.")
                   .arg(stack_rows));
        return;
    }
    run_.axml_curlevel = parent_level + 1;
    qav_xml_level& e = run_.current();
    e.level = run_.axml_curlevel;
    // A level mostly takes the same names again: what it holds already is not assigned anew.
    keep(e.name, name);
    static const QString none;
    keep(e.parent, parent_level > 0 ? run_.stack[size_t(parent_level)].name : none);
    texts_[size_t(e.level)].clear();
    if (e.level == 3) {
        QString path = run_.stack[1].name + u'.' + run_.stack[2].name;
        if (run_.stack[2].name != u"szolgaltato")
            path += u'.' + name;
        run_.progress_line(QStringLiteral("- Feldolgozás alatt: ") + path);
    }
    raw_names_[size_t(e.level)] = raw;
    e.row = known.row;
    if (e.row == 0) {
        e.object.clear();
        e.field.clear();
        return;
    }
    const qav_xml_tag_row& row = run_.tags.at(e.row - 1);
    keep(e.object, row.objektum);
    keep(e.field, row.objektum.isEmpty() ? none : row.mezo);
    if (!row.nyitoeljaras.isEmpty()) {
        run_handler(targets_[size_t(e.row - 1)].open);
        return;
    }
    qav_xml_record* o = targets_[size_t(e.row - 1)].object;
    if (o && row.mezo.isEmpty())
        o->clear();
    if (o && !row.mezo.isEmpty() && !row.konstans.isEmpty())
        store(*o, targets_[size_t(e.row - 1)].field, e, row.tipus, targets_[size_t(e.row - 1)].constant);
    hand_over(row, targets_[size_t(e.row - 1)], true);
}

void document_reader::characters(const platform::xml::xml_char* text, int len)
{
    if (in_empty_ || run_.axml_curlevel <= 0 || run_.ndb_messerror > 0)
        return;
    std::string& to = texts_[size_t(run_.axml_curlevel)];
    if (to.size() + size_t(len) > max_text) {
        refuse_at(stream_ ? stream_->line() : 0, run_.current().name,
                  QStringLiteral("a(z) %1 elem szövege hosszabb %2 bájtnál, ilyet a program nem olvas be.").arg(run_.current().name).arg(max_text));
        return;
    }
    to.append(reinterpret_cast<const char*>(text), size_t(len));
}

void document_reader::end(const platform::xml::xml_char*)
{
    if (in_empty_) {
        in_empty_ = false;
        return;
    }
    if (stop_on_error() || run_.axml_curlevel <= 0)
        return;
    qav_xml_level& e = run_.current();
    if (e.row > 0) {
        // Only an element with a row runs anything at its end: the others' texts are not needed.
        const std::string& raw = texts_[size_t(e.level)];
        QString text = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        // A text that begins and ends with a character of ASCII that is no blank has nothing
        // to trim (an ASCII byte is the same character decoded).
        const auto kept_edge = [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x80 && u != ' ' && (u < 0x09 || u > 0x0d);
        };
        if (!raw.empty() && kept_edge(raw.front()) && kept_edge(raw.back()))
            e.text = std::move(text);
        else
            e.text = blank(raw) ? std::move(text) : std::move(text).trimmed();
        const qav_xml_tag_row& row = run_.tags.at(e.row - 1);
        if (!e.object.isEmpty() && !e.field.isEmpty() && row.konstans.isEmpty())
            if (qav_xml_record* o = targets_[size_t(e.row - 1)].object) {
                store(*o, targets_[size_t(e.row - 1)].field, e, row.tipus, e.text);
                if (run_.ndb_messerror > 0)
                    return;
            }
        if (!row.zaroeljaras.isEmpty()) {
            run_handler(targets_[size_t(e.row - 1)].close);
        } else {
            look_up(row, targets_[size_t(e.row - 1)]);
            insert(row, targets_[size_t(e.row - 1)]);
        }
        hand_over(row, targets_[size_t(e.row - 1)], false);
    }
    texts_[size_t(run_.axml_curlevel)].clear();
    --run_.axml_curlevel;
}

// The first row of the table whose key field holds the object's value, compared exactly
// (texts without their outer blanks): the object takes all its values.
void document_reader::look_up(const qav_xml_tag_row& row, const row_targets& t)
{
    if (!row.kereses || row.objektum.isEmpty() || row.mezo.isEmpty() || run_.ndb_messerror > 0)
        return;
    qav_xml_record* o = t.object;
    const db::table_def* def = t.table;
    if (!o || !def || !def->field(row.kulcsmezo))
        return;
    const db::field_def* key = def->field(row.kulcsmezo);
    const QVariant value = o->values.value(row.mezo);
    const QVariant bound = key->is_text() ? QVariant(value.toString().trimmed()) : value;
    // A value looked up before is answered as it was read while nothing can have changed the
    // table since: the writer was given no row of it and nothing read or changed the copy on
    // its own (which settles first). Each answer read otherwise waits for the writer.
    const bool memo = run_.writer && !run_.writer->writes_at_once();
    const found_key memo_key{&row, bound.typeId(), bound.toString()};
    if (memo)
        if (const auto it = found_.find(memo_key); it != found_.end() && it->second.settles == run_.settles
                                                    && it->second.writes == run_.writer->writes_to(*def)) {
            for (const auto& [name, v] : it->second.row)
                if (QVariant* to = o->values.find(name))
                    *to = v;
            return;
        }
    if (!run_.settle())
        return;
    const QString column = db::quote_identifier(key->name);
    const QString where = key->is_text() ? QStringLiteral("TRIM(%1) = ?").arg(column) : column + QStringLiteral(" = ?");
    found_row read_row;
    // A value not found leaves the object as it was.
    const outcome r = run_.db->read(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY rowid LIMIT 1").arg(db::quote_identifier(def->name), where), {bound},
        [&](const db::row_view& v) {
            qav_xml_take_row(*o, v);
            if (memo)
                for (int i = 0; i < v.count(); ++i)
                    read_row.row.emplace_back(v.name(i), v.value(i));
        });
    if (r && memo) {
        if (found_.size() >= found_limit)
            found_.clear();
        read_row.settles = run_.settles;
        read_row.writes = run_.writer->writes_to(*def);
        found_[memo_key] = std::move(read_row);
    }
    if (!r) {
        run_.error();
        ui::message(QStringLiteral("Sikertelen keresés a(z) %1 táblában!").arg(def->name) + crlf + QStringLiteral("Nem folytatható a beolvasás!")
                        + crlf + r.error(),
                    ui::msg_info, QStringLiteral("Olvasási probléma"));
    }
}

// A new row of the table from the object's fields; the object then holds the stored row,
// its key included.
void document_reader::insert(const qav_xml_tag_row& row, const row_targets& t)
{
    if (!row.beszuras || row.tabla.isEmpty() || row.objektum.isEmpty() || run_.ndb_messerror > 0)
        return;
    const db::table_def* def = t.table;
    qav_xml_record* o = t.object;
    auto failed = [&](const QString& why) {
        run_.error();
        if (run_.log)
            run_.log->timed(QStringLiteral("- Sikertelen mentés: ") + row.tabla + QStringLiteral(" - ") + why);
        ui::message(QStringLiteral("Sikertelen mentési kísérlet az új irányítószám adatainak kiírásakor!") + crlf
                        + QStringLiteral("Nem folytatható a beolvasás!") + crlf + QStringLiteral("Tábla: ") + row.tabla + crlf
                        + QStringLiteral("Objektum: ") + row.objektum + crlf + why,
                    ui::msg_info, QStringLiteral("Mentési probléma"));
    };
    // The working copy's tables are those with a record object, made at the document's start.
    if (!def || !o || !t.table_in_copy)
        return failed(QStringLiteral("a tábla nincs a munka adatbázisban"));
    if (auto id = qav_xml_insert_object(*run_.db, *o, def, qav_xml_after_insert::take_stored_row, run_.writer); !id)
        return failed(id.error());
}

// The id hand-over between the element's object and its partner: in at the start (own field
// from the partner's), out at the end (partner's field from the own).
void document_reader::hand_over(const qav_xml_tag_row& row, const row_targets& t, bool in)
{
    if (row.partnermezo.isEmpty() || row.sajatmezo.isEmpty())
        return;
    qav_xml_record* own = t.object;
    qav_xml_record* partner = t.partner;
    if (!own || !partner)
        return;
    // The slots found at the document's start, while the objects keep their layouts.
    const auto at = [](qav_xml_record& o, const qav_xml_values::layout* layout, int slot, const QString& name) -> QVariant& {
        return slot >= 0 && layout == o.values.fields() ? o.values.slot(slot) : o.values[name];
    };
    if (in)
        at(*own, t.own_layout, t.own_slot, row.sajatmezo) = std::as_const(*partner).values.value(row.partnermezo);
    else
        at(*partner, t.partner_layout, t.partner_slot, row.partnermezo) = std::as_const(*own).values.value(row.sajatmezo);
}

// A fault of the document: logged, told in the message box, counted; reading ends.
void document_reader::refuse(const QString& log_text, const QString& box_text)
{
    if (run_.log)
        run_.log->timed(log_text);
    if (run_.progress)
        run_.progress(QStringLiteral("    ") + QDateTime::currentDateTime().toString(u"yyyy.MM.dd HH:mm:ss") + log_text);
    if (!box_text.isEmpty())
        ui::message(box_text, ui::msg_info, platform::xml::msg_xml_problem_title);
    run_.error();
    if (stream_)
        stream_->stop(log_text);
}

QString document_reader::file_shown() const
{
    return run_.file_name.isEmpty() ? QDir::toNativeSeparators(path_) : run_.file_name;
}

void document_reader::refuse_at(qint64 line, const QString& element, const QString& text)
{
    const QString place = QStringLiteral("a(z) %1. sorban").arg(line) + (element.isEmpty() ? QString() : QStringLiteral(", a(z) <%1> elemben").arg(element));
    refuse(QStringLiteral("- ") + file_shown() + QStringLiteral(" ") + place + QStringLiteral(": ") + text + QStringLiteral("  Import megszakítása."),
           QStringLiteral("XML fájl: ") + file_shown() + crlf + QStringLiteral("A fájl ") + place + QStringLiteral(": ") + text + crlf
               + platform::xml::msg_read_failed);
}

void document_reader::note_value(const qav_xml_level& e, const QString& text, const qav_xml_stored& stored)
{
    const QString value = stored.value.typeId() == QMetaType::Double ? QString::number(stored.value.toDouble(), 'f', 5)
                          : stored.value.typeId() == QMetaType::Bool ? (stored.value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                                     : stored.value.toString();
    note(e.name, text, stored.why, e.field, value);
}

QString document_reader::place(const QString& element) const
{
    return QStringLiteral("%1 %2. sor, <%3> elem").arg(file_shown()).arg(stream_ ? stream_->line() : 0).arg(element);
}

void document_reader::note(const QString& element, const QString& text, const QString& why, const QString& field, const QString& stored)
{
    if (!run_.log)
        return;
    const QString head = QStringLiteral("- %1: a(z) \"%2\" szöveg %3, ").arg(place(element), text.left(200), why);
    run_.log->timed(head + (field.isEmpty() ? QStringLiteral("nem került mentésre.")
                                            : QStringLiteral("a(z) %1 mezőbe %2 került.").arg(field, stored)));
}

void document_reader::store(qav_xml_record& o, const qav_xml_store_target& target, const qav_xml_level& e, const QString& type,
                            const QString& text)
{
    const qav_xml_stored stored = qav_xml_store(o, target, e.field, type, text);
    if (stored.how == qav_xml_stored::refused)
        refuse_at(stream_ ? stream_->line() : 0, e.name,
                  type == u"C" ? QStringLiteral("a(z) \"%1\" szöveg %2, a(z) %3 mezőbe más nem kerülhet.").arg(text.left(200), stored.why, e.field)
                               : QStringLiteral("a(z) \"%1\" szöveg %2, a(z) %3 azonosító csak a mező tartományába eső egész szám lehet.")
                                     .arg(text.left(200), stored.why, e.field));
    else if (stored.how != qav_xml_stored::exact)
        note_value(e, text, stored);
}

bool document_reader::read(const QString& file_path)
{
    path_ = file_path;
    QFile file(file_path);
    run_.note_value = [this](const QString& element, const QString& text, const QString& why, const QString& field, const QString& stored) {
        note(element, text, why, field, stored);
    };
    run_.place_of = [this](const QString& element) { return place(element); };
    run_.refuse_value = [this](const QString& element, const QString& text, const QString& why) {
        refuse_at(stream_ ? stream_->line() : 0, element, QStringLiteral("a(z) \"%1\" szöveg %2.").arg(text.left(200), why));
    };
    if (!file.open(QIODevice::ReadOnly)) {
        run_.error();
        if (run_.log)
            run_.log->timed(QStringLiteral(" - Sikertelen xml file nyitás!  ") + file_path);
        ui::message(QStringLiteral("Sajnos ") + QDir::toNativeSeparators(file_path) + QStringLiteral(" nevű XML file nem nyitható meg!"),
                    ui::msg_warning, QStringLiteral("Hiba"));
        return false;
    }
    // What the handlers kept of an earlier document (its postcodes, an address stored early, an
    // interval awaiting its end, the services of an area) is not this one's: an earlier
    // document may have been refused halfway or rolled back.
    run_.handler_cache.reset();
    run_.aszolg.clear();
    run_.objects.clear();
    ++run_.objects_made;
    for (const QString& table : run_.db->tables())
        if (const db::table_def* def = qav_table_def(table)) {
            const auto& [name, blank] = blank_record(def);
            run_.objects.emplace(name, blank);
        }
    if (run_.objects.empty()) {
        if (run_.log)
            run_.log->timed(QStringLiteral("- Sikertelen volt az adatbázishoz kapcsolódó objektumok létrehozása. Beolvasásás leállítás."));
        run_.progress_line(QStringLiteral("- Sikertelen volt az adatbázishoz kapcsolódó objektumok létrehozása."));
        run_.error();
        return false;
    }
    run_.progress_line(QStringLiteral("- Adatbázishoz kapcsolódó objektumok létrehozása."));
    find_targets();
    run_.acrossreft = qav_xml_crossref();
    run_.axml_curlevel = 0;
    run_.stack.assign(stack_rows + 1, qav_xml_level{});
    texts_.assign(stack_rows + 1, std::string());
    raw_names_.assign(stack_rows + 1, nullptr);

    // Inside the caller's transaction, for a document large enough to gain from it: whatever
    // way the reading ends, the tags are whole again.
    const bool lift = run_.db->in_transaction() && file.size() >= lift_tags_from_bytes;
    if (lift)
        lift_key_tags();
    bool read = false;
    {
        // The document's rows are written beside the reading; all of them stand in the copy
        // before the tags come back and the caller ends the transaction.
        db::row_writer writer(*run_.db);
        run_.writer = &writer;
        read = read_stream(file, file_path);
        (void)run_.settle();  // a row not written is told inside
        run_.writer = nullptr;
    }
    if (lift && !restore_key_tags())
        return false;
    return read;
}

// A table's tag on its autoincrement key (the row's own number, which the engine finds
// without any tag) is kept up row by row for nothing while a document fills the copy: it goes
// for the reading and is made again after it, under its name and on its key. The tags made
// after it go and come back with it, so that the table's tags stay in the order they were
// made (the first one is a table's initial order); the tags before it stay. Only a document of
// `lift_tags_from_bytes` or more gains: for a smaller one, dropping and making the tags (each a
// change of the copy's schema, after which every kept statement is prepared again) costs more
// than keeping them up for its rows.
void document_reader::lift_key_tags()
{
    lifted_.clear();
    // The copy's tags are listed once for all its tables: asking the engine table by table
    // would cost more than reading a small document.
    QSet<QString> tags;
    for (auto q = run_.db->exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL")); q && q->next();)
        tags.insert(q->value(0).toString().toLower());
    for (const auto& [name, object] : run_.objects) {
        const db::table_def* def = object.def;
        const db::field_def* key = def ? def->autoinc_field() : nullptr;
        if (!key)
            continue;
        qsizetype first = -1;
        for (qsizetype i = 0; i < def->indexes.size() && first < 0; ++i)
            if (def->indexes.at(i).expression.trimmed().compare(key->name, Qt::CaseInsensitive) == 0)
                first = i;
        if (first < 0)
            continue;
        // Only tags the copy holds as the catalogue has them: another layout is left alone.
        bool all_there = true;
        for (qsizetype i = first; i < def->indexes.size() && all_there; ++i)
            all_there = tags.contains(db::index_name(def->name, def->indexes.at(i).tag).toLower());
        if (!all_there)
            continue;
        // The last made goes first: a tag that does not go stays with those before it, and
        // the ones gone are made again after it in their order. The reading is only slower.
        lifted_tags gone{def, {}};
        for (qsizetype i = def->indexes.size() - 1; i >= first; --i) {
            const db::index_def& tag = def->indexes.at(i);
            if (!run_.db->exec(QStringLiteral("DROP INDEX %1").arg(db::quote_identifier(db::index_name(def->name, tag.tag)))))
                break;
            gone.tags.insert(gone.tags.begin(), &tag);
        }
        if (!gone.tags.empty())
            lifted_.push_back(std::move(gone));
    }
}

bool document_reader::restore_key_tags()
{
    for (const lifted_tags& gone : lifted_)
        for (const db::index_def* tag : gone.tags)
            if (const outcome made = run_.db->create_tag(*gone.def, *tag); !made) {
                if (run_.log)
                    run_.log->timed(QStringLiteral("- ") + made.error());
                ui::message(made.error() + crlf + QStringLiteral("Nem folytatható a beolvasás!"), ui::msg_info,
                            QStringLiteral("Adatbázis probléma"));
                run_.error();
                lifted_.clear();
                return false;
            }
    lifted_.clear();
    return true;
}

bool document_reader::read_stream(QFile& file, const QString& file_path)
{
    // The rule of the program's XML readers on encodings: a 16- or 32-bit file is refused by
    // its head, a file declared ISO-8859-2 by a C1 control byte as the parser reads it.
    const QByteArray head = file.peek(1024);
    if (const auto refused = platform::xml::check_head(head)) {
        refuse_at(refused->line, QString(), refused->text);
        return false;
    }
    std::optional<platform::xml::latin2_checked_file> checked;
    QFile* source = &file;
    if (platform::xml::declares_latin2(head)) {
        checked.emplace(file_path);
        if (!checked->open(QIODevice::ReadOnly)) {
            refuse_at(0, QString(), QStringLiteral("a fájl nem olvasható: ") + platform::file_error_text(*checked));
            return false;
        }
        source = &*checked;
    }
    // A big document is parsed on a thread of its own while the handlers run on this one; a
    // small one is read faster in place, the thread costing more than it would hide.
    constexpr qint64 parsed_aside_from = qint64(1) << 20;
    platform::xml::xml_stream stream(*this, {stack_rows, 256, file.size() >= parsed_aside_from});
    stream_ = &stream;
    const platform::xml::stream_result r = stream.read(*source, run_.file_name.isEmpty() ? file_path : run_.file_name);
    stream_ = nullptr;
    using platform::xml::stream_fault;
    if (checked && checked->refusal && run_.ndb_messerror == 0) {
        refuse_at(checked->refusal->line, r.open_element, checked->refusal->text);
        return false;
    }
    if (r.ok() || error_stop_)
        return true;
    if (run_.ndb_messerror > 0)
        return false;  // refused by the reader itself (refuse), already told
    const QString open = r.open_element;
    const QString box = QStringLiteral("XML fájl: ") + file_shown() + crlf;
    switch (r.fault) {
    case stream_fault::mismatch:
    case stream_fault::cut_off:
        refuse(QStringLiteral("- xml állományban nincs lezárása <") + open + QStringLiteral("> tagnak!  Import megszakítása."),
               box + r.error + crlf + platform::xml::msg_read_failed);
        break;
    case stream_fault::unterminated_comment:
        refuse(QStringLiteral("- xml állományban hosszú, vagy lezárás nélküli megjegyzés <") + open
                   + QStringLiteral("> tagban!  Import megszakítása."),
               box + platform::xml::msg_unterminated_comment + crlf + platform::xml::msg_read_failed);
        break;
    default:
        refuse(QStringLiteral("- ") + r.error, box + r.error + (open.isEmpty() ? QString() : QStringLiteral(" (elem: <%1>)").arg(open)) + crlf
                                                   + platform::xml::msg_read_failed);
        break;
    }
    return false;
}

}  // namespace

qav_xml_handlers& qav_xml_handlers::instance()
{
    static qav_xml_handlers h;
    return h;
}

void qav_xml_handlers::add(const QString& name, qav_xml_handler handler)
{
    handlers_[name] = std::move(handler);
}

const qav_xml_handler* qav_xml_handlers::find(const QString& name) const
{
    const auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

result<QList<qav_xml_tag_row>> qav_xml_load_tags(const db::database& ref, const qav_xml_handlers& handlers)
{
    auto q = ref.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quote_identifier(qav_xml_tag_table)));
    if (!q)
        return result<QList<qav_xml_tag_row>>::failure(q.error());
    QList<qav_xml_tag_row> rows;
    while (q->next()) {
        const QVariantMap m = db::row_map(*q);
        const auto text = [&](const char* f) { return strip_right(m.value(QString::fromLatin1(f)).toString()); };
        qav_xml_tag_row r;
        r.tagnev = text("tagnev");
        r.szulotag = text("szulotag");
        r.tabla = text("tabla");
        r.objektum = text("objektum");
        r.mezo = text("mezo");
        r.partnerobj = text("partnerobj");
        r.partnermezo = text("partnermezo");
        r.tipus = text("tipus");
        r.kereses = m.value(QStringLiteral("kereses")).toBool();
        r.beszuras = m.value(QStringLiteral("beszuras")).toBool();
        r.sajatmezo = text("sajatmezo");
        r.kulcsmezo = text("kulcsmezo");
        r.nyitoeljaras = text("nyitoeljaras");
        r.zaroeljaras = text("zaroeljaras");
        r.konstans = text("konstans");
        for (const QString& h : {r.nyitoeljaras, r.zaroeljaras})
            if (!h.isEmpty() && handlers.find(h) == nullptr)
                return result<QList<qav_xml_tag_row>>::failure(
                    QStringLiteral("A(z) %1 tábla %2. sora (%3) ismeretlen eljárást nevez meg: %4")
                        .arg(qav_xml_tag_table)
                        .arg(rows.size() + 1)
                        .arg(r.tagnev, h));
        rows.append(r);
    }
    return rows;
}

qav_xml_values::qav_xml_values(std::shared_ptr<const layout> fields, QVariantList ordered)
    : layout_(std::move(fields)), slots_(std::move(ordered))
{
}

qav_xml_values& qav_xml_values::operator=(const QVariantMap& named)
{
    layout_.reset();
    slots_.clear();
    others_ = named;
    return *this;
}

const QVariant* qav_xml_values::find(const QString& name) const
{
    if (const int at = layout_ ? layout_->slot(name) : -1; at >= 0)
        return &slots_.at(at);
    const auto it = others_.constFind(name);
    return it == others_.cend() ? nullptr : &*it;
}

QVariant* qav_xml_values::find(const QString& name)
{
    if (const int at = layout_ ? layout_->slot(name) : -1; at >= 0)
        return &slots_[at];
    const auto it = others_.find(name);
    return it == others_.end() ? nullptr : &*it;
}

QVariant& qav_xml_values::operator[](const QString& name)
{
    if (QVariant* v = find(name))
        return *v;
    return others_[name];
}

void qav_xml_record::clear()
{
    if (blank_of_ != def || (def && !blank_.fields() && !def->fields.isEmpty())) {
        blank_ = qav_xml_values();
        if (def) {
            auto fields = std::make_shared<qav_xml_values::layout>();
            QVariantList blanks;
            for (const db::field_def& f : def->fields) {
                // A name met twice keeps its first slot.
                if (fields->slot_of.contains(f.name))
                    continue;
                fields->slot_of.insert(f.name, int(fields->names.size()));
                fields->names.append(f.name);
                blanks.append(blank_value(f));
            }
            blank_ = qav_xml_values(std::move(fields), std::move(blanks));
        }
        blank_of_ = def;
    }
    values = blank_;
}

int qav_xml_record::slot_spelt(const char* name) const
{
    if (spelt_for_ != values.fields()) {
        spelt_.clear();
        spelt_at_.fill(0);
        spelt_for_ = values.fields();
    }
    if (!spelt_for_)
        return -1;
    std::uint16_t& hint = spelt_at_[spelt_hint(name)];
    if (hint > 0 && hint <= spelt_.size()) {
        const spelt_name& s = spelt_[hint - 1];
        if (s.at == name && std::strcmp(name, s.spelling.c_str()) == 0)
            return s.slot;
    }
    for (size_t i = 0; i < spelt_.size(); ++i)
        if (spelt_[i].at == name && std::strcmp(name, spelt_[i].spelling.c_str()) == 0) {
            if (i < 0xffff)
                hint = std::uint16_t(i + 1);
            return spelt_[i].slot;
        }
    // A text at an address met before may spell another name now: it is looked up again.
    const int at = spelt_for_->slot(QString(QLatin1String(name)));
    if (std::erase_if(spelt_, [name](const spelt_name& s) { return s.at == name; }) > 0)
        spelt_at_.fill(0);  // the places after it moved
    spelt_.push_back({name, name, at});
    if (spelt_.size() <= 0xffff)
        spelt_at_[spelt_hint(name)] = std::uint16_t(spelt_.size());
    return at;
}

const QVariant* qav_xml_record::field(const char* name) const
{
    const int at = slot_spelt(name);
    return at >= 0 ? &values.ordered().at(at) : values.find(QString(QLatin1String(name)));
}

QVariant* qav_xml_record::field(const char* name)
{
    const int at = slot_spelt(name);
    return at >= 0 ? &values.slot(at) : values.find(QString(QLatin1String(name)));
}

qav_xml_crossref::qav_xml_crossref()
{
    blocks_.push_back(std::make_unique<kept_row[]>(size_t(step)));
}

namespace {
size_t crossref_hash(int kategoria, int heltip, int azon_fajta, const QString& xml_azon)
{
    return size_t(qHashMulti(0, kategoria, heltip, azon_fajta, xml_azon));
}
}  // namespace

int qav_xml_crossref::text_number(const QString& text) const
{
    return text.isEmpty() ? 0 : text_numbers_.value(text, -1);
}

int qav_xml_crossref::add_text(const QString& text)
{
    if (const int known = text_number(text); known >= 0)
        return known;
    texts_.push_back(text);
    text_numbers_.insert(text, int(texts_.size()) - 1);
    return int(texts_.size()) - 1;
}

qav_xml_crossref_row qav_xml_crossref::row(int i) const
{
    const kept_row& k = kept(i);
    return {texts_[size_t(k.kategoria)], texts_[size_t(k.heltip)], texts_[size_t(k.azon_fajta)], k.xml_azon, k.szabad,
            texts_[size_t(k.tabla)],     texts_[size_t(k.kulcsmezo)], k.recordid};
}

int qav_xml_crossref::first_row(size_t hash, int kategoria, int heltip, int azon_fajta, const QString& xml_azon) const
{
    int first = -1;
    for (auto [it, end] = index_.equal_range(hash); it != end; ++it) {
        const kept_row& r = kept(it->second);
        if ((first < 0 || it->second < first) && r.kategoria == kategoria && r.heltip == heltip && r.azon_fajta == azon_fajta
            && r.xml_azon == xml_azon)
            first = it->second;
    }
    return first;
}

void qav_xml_crossref::add(const qav_xml_crossref_row& r)
{
    if (last_ >= size())
        blocks_.push_back(std::make_unique<kept_row[]>(size_t(step)));
    kept_row& k = blocks_[size_t(last_ / step)][size_t(last_ % step)];
    k = {add_text(r.kategoria), add_text(r.heltip), add_text(r.azon_fajta), add_text(r.tabla), add_text(r.kulcsmezo), r.xml_azon, r.szabad,
         r.recordid};
    const int at = last_++;
    // The first row of the four texts is the one found: a later one of the same texts is not
    // indexed.
    if (r.xml_azon.isEmpty())
        return;
    const size_t hash = crossref_hash(k.kategoria, k.heltip, k.azon_fajta, k.xml_azon);
    if (first_row(hash, k.kategoria, k.heltip, k.azon_fajta, k.xml_azon) < 0)
        index_.emplace(hash, at);
}

qint64 qav_xml_crossref::seek(const QString& kategoria, const QString& heltip, const QString& azon_fajta,
                              const QString& xml_azon) const
{
    if (xml_azon.isEmpty())
        return 0;
    // A text never added is in no row.
    const int c = text_number(kategoria), h = text_number(heltip), a = text_number(azon_fajta);
    if (c < 0 || h < 0 || a < 0)
        return 0;
    const int at = first_row(crossref_hash(c, h, a, xml_azon), c, h, a, xml_azon);
    return at < 0 ? 0 : kept(at).recordid;
}

qav_xml_record* qav_xml_import_run::object(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    const auto it = objects.find(name);
    return it == objects.end() ? nullptr : &it->second;
}

bool qav_xml_import_run::settle()
{
    ++settles;
    if (!writer)
        return true;
    const outcome written = writer->settle();
    if (written)
        return true;
    // Told once: the reading stops at the first error.
    if (ndb_messerror == 0) {
        if (log)
            log->timed(QStringLiteral("- Sikertelen mentés: ") + written.error());
        ui::message(QStringLiteral("Sikertelen mentési kísérlet a munka adatbázisba!") + crlf + QStringLiteral("Nem folytatható a beolvasás!") + crlf
                        + written.error(),
                    ui::msg_info, QStringLiteral("Mentési probléma"));
        error();
    }
    return false;
}

void qav_xml_import_run::progress_line(const QString& text)
{
    if (progress)
        progress(QStringLiteral("    ") + QTime::currentTime().toString(u"HH:mm:ss") + text);
}

void qav_xml_take_row(qav_xml_record& o, const db::row_view& v)
{
    for (int i = 0; i < v.count(); ++i)
        if (QVariant* to = o.values.find(v.name(i)))
            *to = v.value(i);
}

namespace {

const db::field_def* key_field(const db::table_def& def)
{
    for (const db::field_def& f : def.fields)
        if (f.autoinc)
            return &f;
    return nullptr;
}

}  // namespace

result<qint64> qav_xml_insert_object(const db::database& db, qav_xml_record& object, const db::table_def* into, qav_xml_after_insert after,
                                     db::row_writer* writer)
{
    const db::table_def* def = into ? into : object.def;
    if (!def)
        return result<qint64>::failure(QStringLiteral("Az objektumhoz nem tartozik tábla."));
    // The whole row in the table's order on the table's kept statement; the key is the table's
    // (the writer's). An object blanked for its own table holds its values in the table's order.
    const bool in_slots = def == object.def && object.blanked_for() == def && object.values.ordered().size() == def->fields.size();
    QVariantList values;
    if (in_slots) {
        values = object.values.ordered();
        // The writer gives the key itself; anything else needs it blank.
        if (!writer)
            for (qsizetype i = 0; i < def->fields.size(); ++i)
                if (def->fields.at(i).autoinc)
                    values[i] = QVariant();
    } else {
        values.resize(def->fields.size());
        for (qsizetype i = 0; i < def->fields.size(); ++i)
            if (!def->fields.at(i).autoinc)
                values[i] = object.values.value(def->fields.at(i).name);
    }
    if (after == qav_xml_after_insert::take_stored_row) {
        // The object takes the row as it was stored, field by field of the same name.
        QVariantList stored;
        auto id = writer ? writer->insert_row(*def, values, &stored) : db.insert_row(*def, values, stored);
        if (!id)
            return id;
        if (in_slots) {
            object.values.set_ordered(stored);
        } else {
            for (qsizetype i = 0; i < def->fields.size(); ++i)
                if (QVariant* to = object.values.find(def->fields.at(i).name))
                    *to = stored.at(i);
        }
        return id;
    }
    auto id = writer ? writer->insert_row(*def, values) : db.insert_row(*def, values);
    if (!id)
        return id;
    if (in_slots) {
        // The slots are the table's fields: the key's is the key field's place. The row given
        // no longer shares them, so that they are not copied to take the key.
        values = QVariantList();
        for (qsizetype i = 0; i < def->fields.size(); ++i)
            if (def->fields.at(i).autoinc) {
                object.values.slot(int(i)) = qlonglong(*id);
                break;
            }
    } else if (const db::field_def* key = key_field(*def); key && object.values.contains(key->name)) {
        object.values[key->name] = qlonglong(*id);
    }
    return id;
}

result<int> qav_xml_rewrite_object(const db::database& db, const qav_xml_record& object, db::row_writer* writer)
{
    const db::field_def* key = object.def ? key_field(*object.def) : nullptr;
    if (!key)
        return result<int>::failure(QStringLiteral("Az objektum táblájának nincs kulcsa."));
    QVariantList values;
    if (object.blanked_for() == object.def && object.values.ordered().size() == object.def->fields.size()) {
        values = object.values.ordered();
    } else {
        values.reserve(object.def->fields.size());
        for (const db::field_def& f : object.def->fields)
            values.append(object.values.value(f.name));
    }
    const qint64 rowid = object.values.value(key->name).toLongLong();
    return writer ? writer->update_row(*object.def, values, rowid) : db.update_row(*object.def, values, rowid);
}

namespace {

// A text field with a closed list of codes takes only those: another text would be stored,
// and every later export of it would break the schema.
struct closed_codes {
    const char* table;
    const char* field;
    QStringList codes;
};

const closed_codes* closed_codes_of(const db::table_def* def, const QString& field)
{
    static const closed_codes closed[] = {
        {"hal_tajekoztatas", "akadalytip", {QStringLiteral("Tervezett"), QStringLiteral("Nem tervezett")}},
    };
    for (const closed_codes& c : closed)
        if (def && def->name.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

}  // namespace

qav_xml_store_target qav_xml_store_target_of(const qav_xml_record& object, const QString& field)
{
    qav_xml_store_target t;
    t.table = object.def;
    t.layout = object.values.fields();
    if (t.layout)
        t.slot = t.layout->slot(field);
    t.def = object.def ? object.def->field(field) : nullptr;
    t.closed = closed_codes_of(object.def, field);
    t.id_field = field == u"id" || field.startsWith(QStringLiteral("id_")) || field.endsWith(QStringLiteral("id"));
    return t;
}

qav_xml_stored qav_xml_store(qav_xml_record& object, const QString& field, const QString& type, const QString& text)
{
    return qav_xml_store(object, qav_xml_store_target_of(object, field), field, type, text);
}

qav_xml_stored qav_xml_store(qav_xml_record& object, const qav_xml_store_target& target, const QString& field, const QString& type,
                             const QString& text)
{
    // A target worked out for another table or layout is worked out again.
    if (target.table != object.def || target.layout != object.values.fields())
        return qav_xml_store(object, qav_xml_store_target_of(object, field), field, type, text);
    qav_xml_stored out;
    QVariant* const it = target.slot >= 0 ? &object.values.slot(target.slot) : object.values.find(field);
    if (!it)
        return out;
    if (type == u"C") {
        if (const auto* c = static_cast<const closed_codes*>(target.closed); c && !c->codes.contains(text)) {
            out.how = qav_xml_stored::refused;
            out.why = QStringLiteral("nem a megengedett értékek egyike (\"%1\")").arg(c->codes.join(QStringLiteral("\", \"")));
            return out;
        }
        *it = text;
    } else if (type == u"L") {
        *it = text == u"true";
        if (text != u"true" && text != u"false") {
            out.how = qav_xml_stored::converted;
            out.why = QStringLiteral("nem \"true\" vagy \"false\"");
            out.value = *it;
        }
    } else if (type == u"N") {
        const db::field_def* f = target.def;
        const bool whole_field = it->typeId() == QMetaType::LongLong || (f && f->decimals == 0 && f->type == db::field_type::numeric);
        const int decimals = f ? f->decimals : (whole_field ? 0 : 15);
        // Digits before the point the field holds: its width less the point and the decimals.
        const int int_digits = f && f->type == db::field_type::numeric ? f->width - (f->decimals > 0 ? f->decimals + 1 : 0)
                                                                         : 15;
        const bool id_field = target.id_field;
        const auto zero = [&] { return whole_field ? QVariant(qlonglong(0)) : QVariant(0.0); };
        const auto give_up = [&](const QString& why) {
            out.why = why;
            if (id_field) {
                out.how = qav_xml_stored::refused;
                return out;
            }
            out.how = qav_xml_stored::dropped;
            *it = zero();
            out.value = *it;
            return out;
        };
        QString t = text.trimmed();
        if (t.isEmpty()) {
            *it = zero();
            out.value = *it;
            return out;
        }
        static const QRegularExpression plain(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?$"));
        bool comma = false;
        if (t.count(u',') == 1 && !t.contains(u'.')) {
            t.replace(u',', u'.');
            comma = true;
        }
        const QRegularExpressionMatch m = plain.match(t);
        if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
            return give_up(QStringLiteral("nem szám"));
        QString int_part = m.captured(2);
        while (int_part.size() > 1 && int_part.startsWith(u'0'))
            int_part.remove(0, 1);
        QString frac = m.captured(3);
        while (frac.endsWith(u'0'))
            frac.chop(1);
        if (int_part.size() > int_digits)
            return give_up(QStringLiteral("több jegyű, mint amennyit a(z) %1 mező tárol (%2 egész jegy)").arg(field).arg(int_digits));
        const bool negative = m.captured(1) == u"-";
        if (whole_field && !frac.isEmpty() && id_field)
            return give_up(QStringLiteral("nem egész szám"));
        if (!whole_field && frac.size() > decimals)
            return give_up(QStringLiteral("több tizedesjegyet tartalmaz, mint amennyit a(z) %1 mező tárol (%2)").arg(field).arg(decimals));
        if (whole_field) {
            // At most 15 digits here: the rounding stays exact in a double.
            const double v = t.toDouble();
            const qlonglong n = qlonglong(std::llround(v));
            *it = n;
            if (!frac.isEmpty()) {
                out.how = qav_xml_stored::converted;
                out.why = QStringLiteral("egész számra kerekítve");
            }
        } else {
            const QString digits = (int_part.isEmpty() ? QStringLiteral("0") : int_part) + u'.' + frac + u'0';
            *it = (negative ? -1.0 : 1.0) * digits.toDouble();
        }
        if (comma && out.how == qav_xml_stored::exact) {
            out.how = qav_xml_stored::converted;
            out.why = QStringLiteral("a tizedesvessző tizedespontként olvasva");
        }
        out.value = *it;
    }
    return out;
}

bool qav_xml_read_document(qav_xml_import_run& run, const QString& file_path)
{
    document_reader reader(run);
    const bool read = reader.read(file_path);
    // The reader goes: the handlers no longer reach it.
    run.note_value = nullptr;
    run.refuse_value = nullptr;
    run.place_of = nullptr;
    return read;
}

}  // namespace qaltin::postal
