#pragma once
// The frame the postal XML import reads a document in: the tag table `qavxmlimptag` (rows of
// data, not code, that say for each element under which parent what is done with it), the
// tag stack `aqalit`, one record object per table of the working copy (`o` + table name),
// the cross-reference table `acrossreft` from the ids written in the document to the stored
// rows, the element handlers registered by name, and the reader that walks a document with
// the program's streaming XML reader and runs, for each element, the handlers its row names
// or the default open and close actions. The reader knows no element of either document.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/xml/event_log.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qaltin::db {
class row_writer;
}

namespace qaltin::postal {

// One row of the tag table; the names say what the column is used for.
struct qav_xml_tag_row {
    QString tagnev;        // element name, as written (case matters)
    QString szulotag;      // parent's name; empty: any parent
    QString tabla;         // table of the look-up and the insert
    QString objektum;      // record object: "o" + a table name
    QString mezo;          // the object's field that takes the element's text
    QString partnerobj;    // partner object of the id hand-over
    QString partnermezo;   // its field
    QString tipus;         // "N", "C" or "L"
    bool kereses = false;  // look-up flag
    bool beszuras = false; // insert flag
    QString sajatmezo;     // the own object's field of the hand-over
    QString kulcsmezo;     // key field of the look-up
    QString nyitoeljaras;  // open handler; empty: the default open actions
    QString zaroeljaras;   // close handler; empty: the default close actions
    QString konstans;      // constant set at the element's start
};

inline const QString qav_xml_tag_table = QStringLiteral("qavxmlimptag");

struct qav_xml_import_run;
using qav_xml_handler = std::function<void(qav_xml_import_run&)>;

// The element handlers by the names the tag table gives them.
class qav_xml_handlers {
public:
    static qav_xml_handlers& instance();
    void add(const QString& name, qav_xml_handler handler);
    const qav_xml_handler* find(const QString& name) const;

private:
    std::map<QString, qav_xml_handler> handlers_;
};

// The rows of the tag table in their stored order, trailing blanks stripped. A row that names
// a handler not registered (in `handlers`) refuses the whole table, naming it.
result<QList<qav_xml_tag_row>> qav_xml_load_tags(const db::database& ref, const qav_xml_handlers& handlers);

// A row of the tag stack: one open element.
struct qav_xml_level {
    int level = 0;
    QString name;
    QString parent;
    QString text;      // set when its end tag is read, where it has a row
    QString object;    // from the row; empty without one
    QString field;
    int row = 0;       // 1-based row of the tag table; 0: none
};

// The values of a record object: a slot for each field of its table, in the table's order,
// found by the field's name; a name its table has no field of (a tag-table row may name one,
// an object of no table holds only such) is kept beside them, by its name.
class qav_xml_values {
public:
    // The names of a table's fields and the slot of each, made once for a table.
    struct layout {
        QStringList names;
        QHash<QString, int> slot_of;
        // The slot of the name; -1 when the layout has none.
        int slot(const QString& name) const { return slot_of.value(name, -1); }
    };
    qav_xml_values() = default;
    qav_xml_values(std::shared_ptr<const layout> fields, QVariantList ordered);
    // Every value by its name, none in a slot.
    qav_xml_values& operator=(const QVariantMap& named);

    // The value of the name; nullptr when the object has none.
    const QVariant* find(const QString& name) const;
    QVariant* find(const QString& name);
    QVariant value(const QString& name) const
    {
        const QVariant* v = find(name);
        return v ? *v : QVariant();
    }
    QVariant value(QLatin1String name) const { return value(QString(name)); }
    QVariant value(const char* name) const { return value(QString::fromLatin1(name)); }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    // The value of the name, made (null) beside the slots when the object has none.
    QVariant& operator[](const QString& name);

    const layout* fields() const { return layout_.get(); }
    // The layout held, for one who keeps a slot of it: while held, no other layout stands at
    // its address.
    const std::shared_ptr<const layout>& held_fields() const { return layout_; }
    // The slots in the table's order, and one of them.
    const QVariantList& ordered() const { return slots_; }
    QVariant& slot(int i) { return slots_[i]; }
    void set_ordered(const QVariantList& values) { slots_ = values; }

private:
    std::shared_ptr<const layout> layout_;
    QVariantList slots_;
    QVariantMap others_;
};

// One record object: the fields of its table with their values, blank at first.
struct qav_xml_record {
    const db::table_def* def = nullptr;
    qav_xml_values values;
    void clear();
    // The table the slots were made for (the last blanking's); nullptr before it.
    const db::table_def* blanked_for() const { return blank_of_; }
    // The value of a field whose name the program spells (a handler's), found by the text's
    // address once its spelling was compared; nullptr when the object has none.
    QVariant* field(const char* name);
    const QVariant* field(const char* name) const;

private:
    // The blank values of `blank_of`, made once: blanking shares them until a field is set.
    qav_xml_values blank_;
    const db::table_def* blank_of_ = nullptr;
    // The slot of a name the program spells; -1: none among the slots.
    int slot_spelt(const char* name) const;
    struct spelt_name {
        const char* at;        // the name's address
        std::string spelling;  // what it spelt when its slot was found
        int slot;              // -1: none
    };
    mutable std::vector<spelt_name> spelt_;
    mutable const qav_xml_values::layout* spelt_for_ = nullptr;
    // Where a name met last stands in spelt_ (its place + 1; 0: not known), by a few bits of
    // its address: a handler names the same few fields row after row, found without a search.
    mutable std::array<std::uint16_t, 64> spelt_at_{};
    static size_t spelt_hint(const char* name) { return (quintptr(name) ^ (quintptr(name) >> 6)) & 63; }
};

struct qav_xml_crossref_row {
    QString kategoria, heltip, azon_fajta, xml_azon, szabad, tabla, kulcsmezo;
    qint64 recordid = 0;
};

// `acrossreft`: grows by 500 rows at a time, a block of 500 rows added to those it holds (the
// rows already there stay where they are: a country's network never has its rows copied). A
// row keeps its few kinds of text (category, element type, id kind, table, key field) as
// numbers of the distinct texts, its id and its free text as they are.
class qav_xml_crossref {
public:
    static constexpr int step = 500;
    qav_xml_crossref();
    void add(const qav_xml_crossref_row& row);
    // qalo_acrossreft_seek_azon: the record id of the first row of the four texts, compared
    // exactly; 0 for an empty id or none.
    qint64 seek(const QString& kategoria, const QString& heltip, const QString& azon_fajta, const QString& xml_azon) const;
    int size() const { return int(blocks_.size()) * step; }  // size_acrossreft_n
    int last() const { return last_; }                        // lastidrow_acrossreft
    // The row as it was added (i from 0 to last() - 1).
    qav_xml_crossref_row row(int i) const;

private:
    struct kept_row {
        int kategoria = 0, heltip = 0, azon_fajta = 0, tabla = 0, kulcsmezo = 0;  // in texts_
        QString xml_azon, szabad;
        qint64 recordid = 0;
    };
    const kept_row& kept(int i) const { return blocks_[size_t(i / step)][size_t(i % step)]; }
    // The number of a text among the distinct ones; -1 for one not among them (`add`: made one).
    int text_number(const QString& text) const;
    int add_text(const QString& text);
    // The first row of the four texts; -1: none.
    int first_row(size_t hash, int kategoria, int heltip, int azon_fajta, const QString& xml_azon) const;
    std::vector<std::unique_ptr<kept_row[]>> blocks_;
    int last_ = 0;
    std::vector<QString> texts_{QString()};  // 0: the empty text
    QHash<QString, int> text_numbers_;
    // The rows of each hash of the four texts, the first row of the texts among them.
    std::unordered_multimap<size_t, int> index_;
};

// What the control, the reader and the handlers share during a run.
struct qav_xml_import_run {
    const db::database* db = nullptr;             // the working copy
    // While a document is read, its rows are written by a writer thread of the working copy's
    // connection (keys given by the writer): whatever reads or changes the copy on its own
    // settles first (`settle`), so that it sees every row made before it.
    db::row_writer* writer = nullptr;
    platform::xml::log_sink* log = nullptr;       // the run's event log
    std::function<void(const QString&)> progress; // a line for the form's message box
    QList<qav_xml_tag_row> tags;                  // aqalireftag
    std::vector<qav_xml_level> stack;             // aqalit, index 0 unused
    int ndb_messerror = 0;
    int xmlszolgaltatoceg_id = 0;
    int lastidx_csopazon = 0;
    int axml_curlevel = 0;
    std::map<QString, qav_xml_record> objects;    // by object name ("ohalozat")
    int objects_made = 0;                         // how many times `objects` was made anew
    qav_xml_crossref acrossreft;
    QString file_name;                            // the file's full name, for the status texts
    // aszolg: the services of the served-area element being read, as many as it names.
    std::vector<qint64> aszolg;
    // What the handlers keep for a document (the postcodes read so far, an interval awaiting
    // its end), made by them; gone when the next document's reading starts.
    std::shared_ptr<void> handler_cache;
    // Set by the reader while it reads a document. A value that a handler turned into another
    // (or left out, `field` empty) is a line of the log naming the file, the line, the element,
    // the text, why and what `field` now holds (`stored`). A value that cannot be stored
    // truly refuses the file naming the same: logged, its box shown, the error counted and
    // reading stopped.
    std::function<void(const QString& element, const QString& text, const QString& why, const QString& field, const QString& stored)>
        note_value;
    std::function<void(const QString& element, const QString& text, const QString& why)> refuse_value;
    // Where the reader stands: "FILE N. sor, <element> elem", for a line of the log about a
    // value left out.
    std::function<QString(const QString& element)> place_of;

    qav_xml_level& current() { return stack[size_t(axml_curlevel)]; }
    // The name of the element `up` levels above the current one (0: the current one); empty
    // above the root.
    QString ancestor(int up) const
    {
        const int level = axml_curlevel - up;
        return level >= 1 && level < int(stack.size()) ? stack[size_t(level)].name : QString();
    }
    qav_xml_record* object(const QString& name);
    // Counts the error; the reader stops before the next tag.
    void error() { ++ndb_messerror; }
    // Every row made so far stands in the copy; false when one could not be written (told
    // once, logged, the error counted).
    bool settle();
    // How many times settle was asked: whatever reads or changes the copy on its own asks it
    // first, so an answer read from the copy stands until it is asked again (or the writer is
    // given a row of the table read).
    qint64 settles = 0;
    // Progress line: four blanks, the time and the text.
    void progress_line(const QString& text);
};

// What became of an element's text in its field.
struct qav_xml_stored {
    enum kind { exact, converted, dropped, refused } how = exact;
    QVariant value;  // what the field holds now
    QString why;     // for all but `exact`: what was done, in Hungarian
};
// Sets a field of a record object from a text as the value type says: "C" the text (a field
// with a closed list of codes, the notice's obstacle kind, refuses any other: `refused`), "L" true
// exactly for "true" (any text but "true" and "false" is false, `converted`), "N" a number. A number is checked as a text before it is converted: a
// plain decimal (a sign, digits, at most one point) whose digits the field holds. An empty
// text is 0. A decimal comma is taken for a point, and a fraction in a whole-number field is
// rounded (both `converted`); any other text, one too wide for the field and one of more
// decimals than it holds leave 0 (`dropped`), and in an id field (its name "id", "id_…" or
// "…id") refuse the file (`refused`, nothing stored). Another type stores nothing.
qav_xml_stored qav_xml_store(qav_xml_record& object, const QString& field, const QString& type, const QString& text);
// What qav_xml_store works out of the field's name, once for a field stored again and again:
// its slot in the object's layout (used while the object keeps that layout), its definition,
// its closed list of codes and whether it holds an id.
struct qav_xml_store_target {
    const db::table_def* table = nullptr;  // the object's table it was worked out for
    const qav_xml_values::layout* layout = nullptr;
    int slot = -1;  // -1: none among the slots
    const db::field_def* def = nullptr;
    const void* closed = nullptr;  // the field's closed list of codes; nullptr: none
    bool id_field = false;
};
qav_xml_store_target qav_xml_store_target_of(const qav_xml_record& object, const QString& field);
// The same as above for a field whose target was worked out (for this object's table).
qav_xml_stored qav_xml_store(qav_xml_record& object, const qav_xml_store_target& target, const QString& field, const QString& type,
                             const QString& text);

// The object takes a read row's values, field by field of the same name.
void qav_xml_take_row(qav_xml_record& object, const db::row_view& row);

// What the object holds after its insert: its new key, or the whole row as the table
// stored it.
enum class qav_xml_after_insert { key, take_stored_row };
// The record object written as a new row of its table (or of `into`, from the object's
// fields of the same names) through the field rules, its key (0 or stale) left to the
// table; the new key goes into the object (with the rest of the stored row, where `after`
// asks for it) and is answered.
// With a `writer`, the row is written by it (its key given by the writer) and `db` is not used.
result<qint64> qav_xml_insert_object(const db::database& db, qav_xml_record& object, const db::table_def* into = nullptr,
                                     qav_xml_after_insert after = qav_xml_after_insert::key, db::row_writer* writer = nullptr);
// The stored row of the object's key overwritten with all the object's fields; answers how
// many rows were changed (0: the row is not there). With a `writer`, written by it.
result<int> qav_xml_rewrite_object(const db::database& db, const qav_xml_record& object, db::row_writer* writer = nullptr);

// Reads one document into the working copy under the run's tag table; the caller holds the
// transaction. False when the document is refused (a fault of its XML: an end tag of another
// name, an element left open, an unterminated comment, a document type, too deep a nesting)
// or a record object cannot be made; true when it was read to its end or a handler or an
// insert counted an error. Every refusal is counted in ndb_messerror, logged and shown.
bool qav_xml_read_document(qav_xml_import_run& run, const QString& file_path);

}  // namespace qaltin::postal
