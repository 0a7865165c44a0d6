/*
 * Supplies the shared steps the import handlers are built from: reaching record objects, telling
 * failures, finding or adding postcodes, networks and services, and opening and closing an
 * element. Handlers pass data to each other through the run's record objects: opening blanks them
 * and ties the element to its network, the handlers in between fill them, and closing saves the
 * element and files its document id for later references. Look-ups lean on a cache hung on the
 * run, which is begun anew when the run has another database. A failed step shows its message
 * itself, and its return value lets the caller stop without telling it twice.
 */
#include "postal/exchange/import/qav_import_handlers.h"

#include "postal/base/qav_database.h"

#include "platform/message.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace qaltin::postal::import {

namespace {

// What the handlers keep through one document: the address stored early, the interval
// awaiting its end, and the postcode rows of the copy by their trimmed code, in stored order,
// asked of the table code by code as a document names them (most documents name a few) and
// kept for the document, a code the table lacks too; the rows added since are followed (a
// look-up asks the table's last rowid first). A document that names many codes has the whole
// table read once instead, after `codes_asked_one_by_one` of them.
struct document_cache {
    const db::database* db = nullptr;
    // 0 stands for none; open_element puts it back to 0, so a level noted in one element does not
    // carry over into the next.
    int early_address_level = 0;
    std::optional<open_interval> interval_started;
    std::shared_ptr<interval_targets> intervals;
    // Whether last_rowid has been taken from the table yet; until then no code has been looked up.
    bool started = false;
    // Set once by_code holds every row up to last_rowid; from then on a code missing from the hash
    // is missing from the table too, and needs no query.
    bool whole = false;
    // Counts the codes that had to be asked of the table, not the look-ups: a code already kept
    // adds nothing.
    int codes_asked = 0;
    // The border between two readers of the table: rows_of asks only for rows up to it, refresh
    // adds only rows above it, so no row is kept twice.
    qint64 last_rowid = 0;
    QHash<QString, std::vector<QVariantMap>> by_code;
    // The record objects the handlers name, by their table's name, while the run's objects
    // stay those made.
    int objects_made = -1;
    QHash<QString, qav_xml_record*> objects;
    // The last names asked, by where their text stands: a handler names its tables by texts
    // of its own, the same text at each call. A name held keeps its text where it is, so a
    // name of the same address and length is the same name.
    struct recent_object {
        QString table;
        qav_xml_record* o = nullptr;
    };
    // Each name has one possible place here; two names that share it push each other out, which
    // costs only a look-up in the hash above.
    std::array<recent_object, 16> recent_objects{};
    // The services of the catalogue found so far by what they were asked with, while the
    // document's tag table writes no row of the catalogue (no handler does).
    // Whether a postcode row may have been added since the table was last asked: only the
    // handlers' own insert adds one while the document's tag table writes no postcode row.
    int postcodes_made = -1;
    bool postcodes_fixed = false;
    bool postcodes_added = true;
    int services_made = -1;
    bool services_fixed = false;
    // A service that was not found is kept as well, with id 0, so it is not asked for again.
    QHash<QString, qint64> services;
};

// Codes 1 to 64 get a query each; the 65th that is not yet kept sets off the reading of the whole
// table.
constexpr int codes_asked_one_by_one = 64;

// The run holds the cache without its type, so the cast relies on nothing but a document_cache
// being stored in handler_cache. References into it end when a cache for another database takes
// its place.
document_cache& cache_of(qav_xml_import_run& run)
{
    auto* c = static_cast<document_cache*>(run.handler_cache.get());
    if (!c || c->db != run.db) {
        run.handler_cache = std::make_shared<document_cache>();
        c = static_cast<document_cache*>(run.handler_cache.get());
        c->db = run.db;
    }
    return *c;
}

// Every character QString::trimmed() takes off, for SQLite's trim(): a stored code is
// compared as the program trims it.
const QString& space_characters()
{
    // Built once, by asking each code unit from 1 to 0xFFFF. SQLite's trim() takes off plain
    // spaces only unless it is given such a set as its second argument.
    static const QString spaces = [] {
        QString s;
        for (char32_t u = 1; u <= 0xFFFF; ++u)
            if (QChar(char16_t(u)).isSpace())
                s += QChar(char16_t(u));
        return s;
    }();
    return spaces;
}

// Leaves out column 0: the queries on irszam put the rowid there, ahead of the table's own
// columns, and it is not a field of the record.
QVariantMap postcode_row(const db::row_view& v)
{
    QVariantMap m;
    for (int i = 1; i < v.count(); ++i)
        m.insert(v.name(i), v.value(i));
    return m;
}

void unreadable(qav_xml_import_run& run, const outcome& r)
{
    fail(run, QStringLiteral("Az irszam tábla nem olvasható!") + crlf + no_reading_on + crlf + r.error(), title_database);
}

// Brings the codes kept up to the table; false (told) when the table cannot be read.
bool writes_table(const qav_xml_import_run& run, const char* table)
{
    // True when a tag row that inserts names the table, in upper or lower case. Then rows can
    // appear that the handlers did not add themselves, and what was kept of the table must be
    // checked each time.
    return std::any_of(run.tags.cbegin(), run.tags.cend(), [&](const qav_xml_tag_row& t) {
        return t.beszuras && t.tabla.compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
    });
}

// Returns without a query when nothing can have been added since the last good read. Otherwise the
// first call only notes the highest rowid, and later ones read just the rows above it: with 3500
// noted and one row added as 3501, that one row is read and joins the rows of its code if the code
// is kept.
bool refresh(qav_xml_import_run& run, document_cache& c)
{
    // A changed count of objects makes the earlier answers void: the tag table is looked through
    // again and the postcode table is asked at least once.
    if (c.postcodes_made != run.objects_made) {
        c.postcodes_made = run.objects_made;
        c.postcodes_fixed = !writes_table(run, "irszam");
        c.postcodes_added = true;
    }
    if (c.started && c.postcodes_fixed && !c.postcodes_added)
        return true;
    if (!run.settle())
        return false;
    qint64 last = 0;
    // An empty table gives 0 rather than NULL, so the first row added later still lies above the
    // mark.
    outcome r = run.db->read(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM irszam"), {},
                             [&](const db::row_view& v) { last = v.value(0).toLongLong(); });
    if (r && !c.started) {
        // Nothing is kept yet: every row up to here is asked for with its code.
        c.started = true;
        c.last_rowid = last;
    } else if (r && last != c.last_rowid) {
        r = run.db->read(QStringLiteral("SELECT rowid AS qaltin_rowid, * FROM irszam WHERE rowid > ? ORDER BY rowid"), {c.last_rowid},
                         [&](const db::row_view& v) {
                             // The mark moves with each row taken, so it stands at the last one
                             // handled.
                             c.last_rowid = v.value(0).toLongLong();
                             QVariantMap m = postcode_row(v);
                             const QString code = m.value(QStringLiteral("irszam")).toString().trimmed();
                             // A code not asked for yet is asked of the table with its older rows.
                             if (const auto it = c.by_code.find(code); it != c.by_code.end())
                                 it->push_back(std::move(m));
                             else if (c.whole)
                                 c.by_code[code].push_back(std::move(m));
                         });
    }
    // The flag is cleared only after a good read, so after a failed one the next look-up asks the
    // table again.
    if (!r)
        unreadable(run, r);
    else
        c.postcodes_added = false;
    return bool(r);
}

// The rows of a trimmed code up to the last rowid seen; nullptr (told) when the table cannot
// be read.
const std::vector<QVariantMap>* rows_of(qav_xml_import_run& run, document_cache& c, const QString& code)
{
    // One shared empty list, so that "no such code" can be told apart from nullptr, which means
    // the table could not be read.
    static const std::vector<QVariantMap> none;
    if (const auto it = c.by_code.constFind(code); it != c.by_code.cend())
        return &*it;
    if (c.whole)
        return &none;
    if (!run.settle())
        return nullptr;
    if (++c.codes_asked > codes_asked_one_by_one) {
        // The rows kept code by code come again with the whole table and would otherwise stand
        // twice.
        c.by_code.clear();
        const outcome r = run.db->read(QStringLiteral("SELECT rowid AS qaltin_rowid, * FROM irszam WHERE rowid <= ? ORDER BY rowid"),
                                       {c.last_rowid}, [&](const db::row_view& v) {
                                           QVariantMap m = postcode_row(v);
                                           c.by_code[m.value(QStringLiteral("irszam")).toString().trimmed()].push_back(std::move(m));
                                       });
        if (!r) {
            // A half-read table must not pass for a whole one. As codes_asked is already over the
            // limit, the next code looked up tries the whole reading again.
            c.by_code.clear();
            unreadable(run, r);
            return nullptr;
        }
        c.whole = true;
        const auto it = c.by_code.constFind(code);
        return it != c.by_code.cend() ? &*it : &none;
    }
    // instr() passes only the rows holding the code, cheaply, before they are trimmed.
    std::vector<QVariantMap> rows;
    // An empty code goes round the instr() test, because instr() on a NULL irszam gives NULL and
    // would drop the rows that coalesce() counts as empty. Rows above last_rowid are left to
    // refresh, which would add them a second time.
    const outcome r = run.db->read(QStringLiteral("SELECT rowid AS qaltin_rowid, * FROM irszam WHERE (? = '' OR instr(irszam, ?) > 0) "
                                                  "AND trim(coalesce(irszam, ''), ?) = ? AND rowid <= ? ORDER BY rowid"),
                                   {code, code, space_characters(), code, c.last_rowid},
                                   [&](const db::row_view& v) { rows.push_back(postcode_row(v)); });
    if (!r) {
        unreadable(run, r);
        return nullptr;
    }
    // An empty list is stored too, which is how a code the table lacks is remembered. The pointer
    // leads into the hash and is good only until the hash next changes, so callers use it at once.
    return &*c.by_code.insert(code, std::move(rows));
}

}  // namespace

// Counts as the telling: a function that returns false, 0 or nullptr after this call has already
// shown its message, and a second one from the caller would repeat it.
void fail(qav_xml_import_run& run, const QString& text, const QString& title)
{
    run.error();
    ui::message(text, ui::msg_info, title);
}

// Without a callback the note is dropped, unlike a refusal, which then becomes a failure.
void note_value(qav_xml_import_run& run, const QString& text, const QString& why, const QString& field, const QString& stored)
{
    if (run.note_value)
        run.note_value(run.current().name, text, why, field, stored);
}

// An empty element name means the element being read. With a callback the refusal is handed over
// and fail() is not called here; without one the text is shown cut to 200 characters.
void refuse_value(qav_xml_import_run& run, const QString& text, const QString& why, const QString& element)
{
    const QString named = element.isEmpty() ? run.current().name : element;
    if (run.refuse_value) {
        run.refuse_value(named, text, why);
        return;
    }
    // Outside a reading there is no line to name.
    fail(run, QStringLiteral("A(z) <%1> elem \"%2\" szövege %3.").arg(named, text.left(200), why) + crlf + no_reading_on, title_xml_data);
}

// Made to be appended straight to a log line, so it brings its own leading space and brackets, and
// is empty when the run cannot tell places. An empty element name is replaced by the current one
// only when the reading is inside an element.
QString at_place(const qav_xml_import_run& run, const QString& element)
{
    if (!run.place_of)
        return QString();
    return QStringLiteral(" (") + run.place_of(element.isEmpty() && run.axml_curlevel > 0 ? run.stack[size_t(run.axml_curlevel)].name : element)
           + u')';
}

QString table_missing_text(const QString& table, bool closing_crlf)
{
    // "az" before a vowel: "az ar_termek", "az orszag".
    const bool vowel = !table.isEmpty() && QStringLiteral("aeiou").contains(table.front());
    return QStringLiteral("Nincs megnyitva a") + (vowel ? QStringLiteral("z ") : QStringLiteral(" ")) + table
           + QStringLiteral(" tábla, valami bezárta!") + crlf + no_reading_on
           + (closing_crlf ? crlf : QString());
}

namespace {

// Looks in the recent names, then in the hash, then asks the run for the object called "o" plus
// the table name, "irszam" giving "oirszam". A missing object is not remembered, so it is found if
// it turns up later.
qav_xml_record* object_of(qav_xml_import_run& run, const QString& table)
{
    document_cache& c = cache_of(run);
    if (c.objects_made != run.objects_made) {
        // The kept pointers belong to the earlier set of objects, so both stores are emptied
        // together before either is read.
        c.objects.clear();
        c.recent_objects.fill({});
        c.objects_made = run.objects_made;
    }
    // The place comes from the address of the text without its low four bits: 0x1230 becomes
    // 0x123, which is 291, and 291 % 16 gives place 3.
    auto& recent = c.recent_objects[(quintptr(table.constData()) >> 4) % c.recent_objects.size()];
    if (recent.o && recent.table.constData() == table.constData() && recent.table.size() == table.size())
        return recent.o;
    qav_xml_record* o = nullptr;
    if (const auto it = c.objects.constFind(table); it != c.objects.cend()) {
        o = *it;
    } else {
        o = run.object(QStringLiteral("o") + table);
        if (o)
            c.objects.insert(table, o);
    }
    if (o)
        recent = {table, o};
    return o;
}

}  // namespace

// The caller need only stop on nullptr, as the message has been shown.
qav_xml_record* need(qav_xml_import_run& run, const QString& table, const QString& title, bool closing_crlf)
{
    qav_xml_record* o = object_of(run, table);
    if (!o)
        fail(run, table_missing_text(table, closing_crlf), title);
    return o;
}

// Passes over a missing object in silence, so callers that depend on it ask need() first.
void blank(qav_xml_import_run& run, const QString& table)
{
    if (qav_xml_record* o = object_of(run, table))
        o->clear();
}

// A missing field and one without a number both read as 0, which is why ids are tested as greater
// than 0 or less than 1 rather than for presence.
qint64 num(const qav_xml_record& o, const char* field)
{
    const QVariant* v = o.field(field);
    return v ? v->toLongLong() : 0;
}

QString text(const qav_xml_record& o, const char* field)
{
    const QVariant* v = o.field(field);
    return v ? v->toString().trimmed() : QString();
}

// The slot number holds only for the field layout it was found in, so it is looked up again when
// the record has another layout. A name without a slot, kept as -1, is left to the search by name.
QVariant* field_of(qav_xml_record& o, slot_memo& memo)
{
    if (!memo.layout || memo.layout.get() != o.values.fields()) {
        memo.layout = o.values.held_fields();
        memo.slot = memo.layout ? memo.layout->slot(QLatin1String(memo.name)) : -1;
    }
    if (memo.slot >= 0)
        return &o.values.slot(memo.slot);
    return o.field(memo.name);
}

// Overwrites the field in place when the record has it, and otherwise adds it under that name.
void set(qav_xml_record& o, const char* field, QVariant value)
{
    if (QVariant* v = o.field(field))
        *v = std::move(value);
    else
        o.values[QString::fromLatin1(field)] = std::move(value);
}

// The database's own error goes to the log, while the user sees the caller's text. detail is
// called only on failure, so the extra lines cost nothing when the row is saved.
bool insert(qav_xml_import_run& run, qav_xml_record& o, const QString& failure, const QString& title,
            const std::function<QString()>& detail)
{
    // Callers count on the new key being in the record afterwards: network_row reads halozatid
    // from it, and the area rows take their group number from id.
    auto id = qav_xml_insert_object(*run.db, o, nullptr, qav_xml_after_insert::key, run.writer);
    if (id)
        return true;
    if (run.log)
        run.log->timed(QStringLiteral("- Sikertelen mentés: ") + id.error());
    fail(run, failure + crlf + no_reading_on + crlf + (detail ? detail() : QString()), title);
    return false;
}

int& early_address_level(qav_xml_import_run& run)
{
    return cache_of(run).early_address_level;
}

std::optional<open_interval>& interval_started(qav_xml_import_run& run)
{
    return cache_of(run).interval_started;
}

std::shared_ptr<interval_targets>& interval_memo(qav_xml_import_run& run)
{
    return cache_of(run).intervals;
}

// A rewrite that changes no row is a failure as well, but only a database error has a text for the
// log.
bool rewrite(qav_xml_import_run& run, const qav_xml_record& o, const QString& failure, const QString& title)
{
    auto changed = qav_xml_rewrite_object(*run.db, o, run.writer);
    if (changed && *changed > 0)
        return true;
    if (run.log && !changed)
        run.log->timed(QStringLiteral("- Sikertelen mentés: ") + changed.error());
    fail(run, failure, title);
    return false;
}

// Gives nullopt when the table could not be read, false when no row fits, leaving the record as it
// was, and true with the row copied into it. With an empty town the first stored row of the code
// is taken: if "8000" has towns A and B in that order, asking for B takes the second row and
// asking for none takes A.
std::optional<bool> find_postcode(qav_xml_import_run& run, qav_xml_record& oirszam, const QString& code, const QString& town)
{
    document_cache& c = cache_of(run);
    if (!refresh(run, c))
        return std::nullopt;
    const QString want_code = code.trimmed(), want_town = town.trimmed();
    const std::vector<QVariantMap>* rows = rows_of(run, c, want_code);
    if (!rows)
        return std::nullopt;
    for (const QVariantMap& row : *rows)
        if (want_town.isEmpty() || row.value(QStringLiteral("varos")).toString().trimmed() == want_town) {
            // Only fields the record already has are copied, so other columns of the table do not
            // widen it.
            for (auto f = row.cbegin(); f != row.cend(); ++f)
                if (oirszam.values.contains(f.key()))
                    oirszam.values[f.key()] = f.value();
            return true;
        }
    return false;
}

bool insert_postcode(qav_xml_import_run& run, qav_xml_record& oirszam, const QString& code, const QString& town, const QString& failure)
{
    // Clears what the last settlement left behind, so the new row holds nothing but the fields set
    // here.
    oirszam.clear();
    set(oirszam, "irszam", code.trimmed());
    set(oirszam, "varos", town.trimmed());
    set(oirszam, "id_orszag", 2000);
    // Without this, refresh could take the kept rows as current and the new postcode would not be
    // found, and so be added again, when the document names it next.
    cache_of(run).postcodes_added = true;
    return insert(run, oirszam, failure, title_save, [&]() -> QString {
        return QStringLiteral("Irányítószám: ") + code.trimmed() + crlf + QStringLiteral("Település: ") + town.trimmed() + crlf;
    });
}

// Finds the network by provider, category and element type, or adds it, and returns its halozatid;
// 0 means a failure already told. The record must hold the category and type beforehand.
qint64 network_row(qav_xml_import_run& run, const element_kind& kind)
{
    qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_xml_data);
    qav_xml_record* oceg = ohalozat ? need(run, QStringLiteral("ceg"), title_xml_data) : nullptr;
    if (!oceg)
        return 0;
    const QString category = text(*ohalozat, "kod_hsztip"), type = text(*ohalozat, "kod_heltip");
    if (category.isEmpty() || type.isEmpty()) {
        fail(run, kind.undeterminable + crlf + no_reading_on + crlf, title_xml_data);
        return 0;
    }
    const qint64 cegid = num(*oceg, "cegid");
    if (cegid < 1) {
        fail(run, kind.no_provider + crlf + no_reading_on + crlf, title_xml_data);
        return 0;
    }
    if (!run.settle())
        return 0;
    bool found = false;
    // When several rows fit, the one stored first is used, so repeated imports settle on the same
    // network.
    const outcome r = run.db->read(QStringLiteral("SELECT * FROM halozat WHERE id_ceg = ? AND kod_hsztip = ? AND kod_heltip = ? "
                                                  "ORDER BY rowid LIMIT 1"),
                                   {cegid, category, type}, [&](const db::row_view& v) {
                                       found = true;
                                       qav_xml_take_row(*ohalozat, v);
                                   });
    if (!r) {
        fail(run, QStringLiteral("A halozat tábla nem olvasható!") + crlf + no_reading_on + crlf + r.error(), title_database);
        return 0;
    }
    // Category and type were read from this same record, so only the provider is still to be
    // filled in.
    if (!found) {
        set(*ohalozat, "id_ceg", cegid);
        if (!insert(run, *ohalozat, kind.network_failed, title_save))
            return 0;
    }
    return num(*ohalozat, "halozatid");
}

// Prepares the records for a new element and ties it to its network. A halozatid already in the
// network record is used again, so elements that follow under the same network share one row.
bool open_element(qav_xml_import_run& run, const element_kind& kind)
{
    // All tables are checked before one is blanked, so a missing one leaves the records untouched.
    for (const QString& table : kind.blanked)
        if (!need(run, table, title_save))
            return false;
    for (const QString& table : kind.blanked)
        blank(run, table);
    early_address_level(run) = 0;
    // Not tested for null: kind.table has to be among kind.blanked, where need() has just checked
    // it.
    qav_xml_record* element = run.object(QStringLiteral("o") + kind.table);
    qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_xml_data);
    if (!ohalozat)
        return false;
    qint64 network = num(*ohalozat, "halozatid");
    if (network <= 0 && (network = network_row(run, kind)) <= 0)
        return false;
    set(*element, "id_halozat", network);
    // Kinds inserted at opening have an id while their inner elements are read, which rows linked
    // to them need, such as the services of a permanent point. The others are saved once, at
    // closing.
    if (!kind.inserted_at_open)
        return true;
    return insert(run, *element, kind.element_failed, title_save);
}

// Completes the element with its address and network, then saves it: an update for kinds inserted
// at opening, an insert for the rest. Its document id is filed last.
bool close_element(qav_xml_import_run& run, const element_kind& kind)
{
    // Asked of the run directly, not through need(), so that a kind with its own text for a
    // missing table can show that one.
    qav_xml_record* element = run.object(QStringLiteral("o") + kind.table);
    if (!element) {
        fail(run, kind.close_table_missing.isEmpty() ? table_missing_text(kind.table) : kind.close_table_missing + crlf + no_reading_on + crlf,
             title_save);
        return false;
    }
    qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_save);
    qav_xml_record* ocim = ohalozat ? need(run, QStringLiteral("cim"), title_save) : nullptr;
    if (!ocim)
        return false;
    // An element whose street the document leaves out has its address stored now (routes and
    // notices have no address of their own).
    const bool own_address = element->values.contains(QStringLiteral("id_cim"));
    // A cimid of 0 means no address was stored for this element. That can be relied on only for
    // kinds that blank the address record at opening; for others it could be left from an earlier
    // element.
    if (own_address && num(*ocim, "cimid") == 0 && kind.blanked.contains(QStringLiteral("cim"))) {
        qav_xml_record* oirszam = need(run, QStringLiteral("irszam"), title_save);
        if (!oirszam)
            return false;
        // With neither postcode nor town there is nothing to store, and the element goes on
        // without an address.
        if ((!text(*oirszam, "irszam").isEmpty() || !text(*oirszam, "varos").isEmpty())
            && !ensure_address(run, run.current().name, run.axml_curlevel))
            return false;
    }
    // Only positive ids are copied, so a 0 here does not wipe out the link made at opening.
    if (num(*ohalozat, "halozatid") > 0)
        set(*element, "id_halozat", num(*ohalozat, "halozatid"));
    if (own_address && num(*ocim, "cimid") > 0)
        set(*element, "id_cim", num(*ocim, "cimid"));
    if (kind.inserted_at_open) {
        // An update needs the row made at opening; without an id that insert did not happen, and
        // there is nothing to rewrite.
        if (num(*element, "id") < 1) {
            fail(run,
                 QStringLiteral("Nem történt meg korábban az insert művelet a ") + kind.table + QStringLiteral(" táblánál!") + crlf
                     + tell_developer + crlf,
                 title_save);
            return false;
        }
        if (!rewrite(run, *element, kind.gather_failed + crlf + tell_developer + crlf, title_save))
            return false;
    } else if (!insert(run, *element, kind.element_failed, title_save)) {
        return false;
    }
    // Comes after the save because the filed entry carries the row's id. A permanent point in a
    // network of category 1 and type 2 with the id "P1" is later found by post_office_reference
    // under 1, 2, posta_azon and "P1". Elements without a document id are not filed.
    const QString xml_id = text(*element, "xmloutref");
    if (!kind.id_kind.isEmpty() && !xml_id.isEmpty())
        run.acrossreft.add({text(*ohalozat, "kod_hsztip"), text(*ohalozat, "kod_heltip"), kind.id_kind, xml_id, QString(), kind.table,
                            QStringLiteral("id"), num(*element, "id")});
    return true;
}

// Returns the service's id, 0 when the catalogue has none, which is only logged, or -1 when the
// look-up could not be done. Callers must keep 0 and -1 apart.
qint64 find_service(qav_xml_import_run& run, const QString& category, const QString& element_type, const QString& kind, const QString& name,
                    const QString& log_before, const QString& log_after)
{
    if (!need(run, QStringLiteral("szolgaltatas"), title_database, false))
        return -1;
    document_cache& c = cache_of(run);
    if (c.services_made != run.objects_made) {
        c.services.clear();
        c.services_made = run.objects_made;
        c.services_fixed = !writes_table(run, "szolgaltatas");
    }
    // The separator keeps the parts from running together: type "" with kind "B" and type "B" with
    // kind "" would otherwise give one key.
    const QString key = category + QChar(0x1f) + element_type + QChar(0x1f) + kind + QChar(0x1f) + name.trimmed();
    // While the tag table can write to the catalogue, each service counts as unknown and is asked
    // of the table every time.
    const auto known = c.services_fixed ? c.services.constFind(key) : c.services.cend();
    qint64 id = 0;
    if (known == c.services.cend() && !run.settle())
        return -1;
    // An empty element type becomes "%" and so fits every row, those with NULL included thanks to
    // coalesce(); "2" fits only rows holding 2.
    const outcome r = known != c.services.cend() ? outcome{} : run.db->read(QStringLiteral("SELECT id FROM szolgaltatas WHERE kod_hsztip = ? AND coalesce(kod_hetip, '') LIKE ? AND "
                                                  "kod_sztip = ? AND trim(szolgnev_xml) = ? ORDER BY rowid LIMIT 1"),
                                   {category, element_type.isEmpty() ? QStringLiteral("%") : element_type, kind, name.trimmed()},
                                   [&](const db::row_view& v) { id = v.value(0).toLongLong(); });
    if (!r) {
        fail(run, QStringLiteral("A szolgaltatas tábla nem olvasható!") + crlf + no_reading_on + crlf + r.error(), title_database);
        return -1;
    }
    if (known != c.services.cend())
        id = *known;
    else if (c.services_fixed)
        c.services.insert(key, id);
    // Stands outside the query, so a miss answered from the cache is logged again with the place
    // where it occurred this time.
    if (id == 0 && run.log)
        run.log->timed(log_before + name + log_after + at_place(run));
    return id;
}

// Takes the result of find_service as it is: a positive id is linked to the owner, 0 writes
// nothing and counts as success, and a negative one returns false. The owner must have been
// inserted already, since its id goes into the link row.
bool link_service(qav_xml_import_run& run, qint64 service, const QString& link_table, bool closing_crlf, const QString& owner_table,
                  const char* owner_field, const QString& failure)
{
    qav_xml_record* link = run.object(QStringLiteral("o") + link_table);
    // Keeps the link record from still carrying the id of the link written before.
    if (service == 0 && link)
        set(*link, "id", 0);
    if (service <= 0)
        return service == 0;
    link = need(run, link_table, title_database, closing_crlf);
    qav_xml_record* owner = link ? need(run, owner_table, title_save) : nullptr;
    if (!owner)
        return false;
    set(*link, "id", 0);
    set(*link, owner_field, num(*owner, "id"));
    set(*link, "id_szolgal", service);
    return insert(run, *link, failure, title_save);
}

void add_element_kind(qav_xml_handlers& handlers, const QString& open, const QString& close, const element_kind& kind)
{
    // The kinds are constants of their handlers' files: the handlers keep a reference.
    handlers.add(open, [&kind](qav_xml_import_run& run) { (void)open_element(run, kind); });     // told inside
    handlers.add(close, [&kind](qav_xml_import_run& run) { (void)close_element(run, kind); });   // told inside
}

// Resolves a document id against the permanent points filed so far, so only those closed earlier
// in the document can be found. An unknown id is logged and the field left alone; an empty one
// passes without a word.
void post_office_reference(qav_xml_import_run& run, const QString& table, const QString& left_empty)
{
    qav_xml_record* ohalozat = need(run, QStringLiteral("halozat"), title_save);
    qav_xml_record* element = ohalozat ? need(run, table, title_save) : nullptr;
    if (!element)
        return;
    // The category is part of the key searched for, so the network has to be settled first.
    if (num(*ohalozat, "halozatid") < 1) {
        fail(run,
             QStringLiteral("Nem azonosítható, hogy melyik szolgáltatáshoz tartozó (egyetemes, helyettesít, nem helyettesítő) csoportból "
                            "kell keresni az állandó helyet!")
                 + crlf + tell_developer + crlf,
             title_save);
        return;
    }
    if (num(*element, "id") < 1) {
        fail(run, QStringLiteral("Nem történt meg korábban az insert művelet a ") + table + QStringLiteral(" táblánál!") + crlf + tell_developer + crlf,
             title_save);
        return;
    }
    const QString xml_id = run.current().text;
    const qint64 office = run.acrossreft.seek(text(*ohalozat, "kod_hsztip"), QStringLiteral("2"), QStringLiteral("posta_azon"), xml_id);
    // Changes only the record; for a support point the value reaches the table when close_element
    // rewrites the row.
    if (office > 0)
        set(*element, "id_allandohely", office);
    else if (!xml_id.isEmpty() && run.log)
        run.log->timed(QStringLiteral("- A(z) ") + xml_id + QStringLiteral(" posta_azon nem található a korábban beolvasott állandó helyek között, ")
                       + left_empty + at_place(run));
}

void qav_xml_register_import_handlers(qav_xml_handlers& handlers)
{
    register_network_frame_handlers(handlers);
    register_area_handlers(handlers);
    register_element_handlers(handlers);
    register_price_handlers(handlers);
}

}  // namespace qaltin::postal::import
