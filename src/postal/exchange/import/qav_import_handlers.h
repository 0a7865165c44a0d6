#pragma once
// The element handlers of the postal XML import and what they share: the registration of
// every handler under the name the tag table gives it, the failure of a handler (a box with
// icon 64, the run's error counted, nothing read further), the record objects of the working
// copy's tables (a table missing from the copy is an error, never a skip), the postcode
// look-up, and the open and close patterns of a network element (its network row found or
// made, its objects blanked, its row inserted and stored again, its XML id recorded).

#include "postal/exchange/qav_xml_import_frame.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qaltin::postal::import {

// Every handler of the network-data document, added to `handlers` by its name (again and
// again alike).
void qav_xml_register_import_handlers(qav_xml_handlers& handlers);
void register_network_frame_handlers(qav_xml_handlers& handlers);
void register_area_handlers(qav_xml_handlers& handlers);
void register_element_handlers(qav_xml_handlers& handlers);
void register_price_handlers(qav_xml_handlers& handlers);

inline const QString title_xml_data = QStringLiteral("Xml adathiba");
inline const QString title_save = QStringLiteral("Mentési probléma");
inline const QString title_database = QStringLiteral("Adatbázis probléma");
inline const QString title_xml = QStringLiteral("Xml probléma");
inline const QString no_reading_on = QStringLiteral("Nem folytatható a beolvasás!");
inline const QString tell_developer = QStringLiteral("Nem folytatható a beolvasás, jelezze a fejlesztőnek!");
inline const QString crlf = QStringLiteral("\r\n");

// The handler's failure: the box (icon 64) and the error counted; reading stops.
void fail(qav_xml_import_run& run, const QString& text, const QString& title);
// The text "Nincs megnyitva a TABLE tábla, valami bezárta!" ("az" before a vowel) + "Nem
// folytatható a beolvasás!".
QString table_missing_text(const QString& table, bool closing_crlf = true);
// The record object of a table of the copy; a failure (the table is not in the copy) when
// there is none.
qav_xml_record* need(qav_xml_import_run& run, const QString& table, const QString& title, bool closing_crlf = true);
// The object when its table is in the copy, blanked.
void blank(qav_xml_import_run& run, const QString& table);

// A value of the current element that a handler turned into another: a line of the log with
// the file, the line, the element, the text, why, and what `field` now holds (`stored`).
void note_value(qav_xml_import_run& run, const QString& text, const QString& why, const QString& field, const QString& stored);
// A value that cannot be stored truly: the file is refused naming its line and the element
// (`element`, the current one when empty), told and counted; reading stops.
void refuse_value(qav_xml_import_run& run, const QString& text, const QString& why, const QString& element = QString());

// " (FILE N. sor, <element> elem)" of the current element (or `element`), for a line of the
// log about a value left out; empty outside a reading.
QString at_place(const qav_xml_import_run& run, const QString& element = QString());

// A field of an object as a number or as a trimmed text.
qint64 num(const qav_xml_record& o, const char* field);
QString text(const qav_xml_record& o, const char* field);
void set(qav_xml_record& o, const char* field, QVariant value);

// A field of an object by its slot, worked out once while the object keeps its layout (the
// memo holds the layout, so no other can stand at its address): a handler that sets the same
// few fields row after row finds them without comparing their names. An object without a slot
// of the name has its field found by the name, as `set` and `num` find it.
struct slot_memo {
    const char* name;
    std::shared_ptr<const qav_xml_values::layout> layout{};
    int slot = -1;
};
QVariant* field_of(qav_xml_record& o, slot_memo& memo);

// The object as a new row; on failure the box `failure` (+ CRLF "Nem folytatható a
// beolvasás!" + CRLF + the text `detail` gives, asked only then) and false. The database's
// reason goes to the event log.
bool insert(qav_xml_import_run& run, qav_xml_record& o, const QString& failure, const QString& title,
            const std::function<QString()>& detail = {});

// The object's stored row overwritten with it; when the row is not there or cannot be written,
// the box `failure` (the whole text) and false.
bool rewrite(qav_xml_import_run& run, const qav_xml_record& o, const QString& failure, const QString& title);

// The first postcode row (in stored order) of the trimmed code and the trimmed town, both
// compared exactly (an empty town takes the code's first row), loaded into `oirszam`: true
// found, false none; nullopt when the table cannot be read (told and counted).
std::optional<bool> find_postcode(qav_xml_import_run& run, qav_xml_record& oirszam, const QString& code,
                                          const QString& town);
// A new postcode row of the code and the town in Hungary (id_orszag 2000), into `oirszam`.
bool insert_postcode(qav_xml_import_run& run, qav_xml_record& oirszam, const QString& code, const QString& town,
                     const QString& failure);

// The address of the element `owner` (its name; its level in the tag stack): stored when it is
// not stored yet, as an element whose street the document leaves out has it stored by its
// coordinates, its first interval or its end. A street read after that is refused then, as
// coordinates read before the street. False after a failure.
bool ensure_address(qav_xml_import_run& run, const QString& owner, int owner_level);
// The level of the element whose address was stored before its street; 0: none.
int& early_address_level(qav_xml_import_run& run);
// An interval whose start was read and whose end is awaited: the day element it stands in
// (its level and name) and the start as written; empty: none.
struct open_interval {
    int level = 0;
    QString day;
    QString start;
};
std::optional<open_interval>& interval_started(qav_xml_import_run& run);
// What the interval handlers keep for the document, made by them (qav_import_network.cpp).
struct interval_targets;
std::shared_ptr<interval_targets>& interval_memo(qav_xml_import_run& run);

// The service of a catalogue row of the category, element type (any when empty) and kind
// whose trimmed document name is exactly the trimmed `name`; 0 when there is none (the log
// line `log_before` + name + `log_after`), -1 when the read failed (told and counted).
qint64 find_service(qav_xml_import_run& run, const QString& category, const QString& element_type, const QString& kind, const QString& name,
                    const QString& log_before, const QString& log_after);

// What the open and close patterns need of an element kind, with its own message texts
// (first lines; the patterns add the rest).
struct element_kind {
    QString table;            // the element table, "hal_allandohely"
    bool inserted_at_open;    // its row is made when it opens (it has rows of its own)
    QStringList blanked;      // tables whose objects are blanked first, the element's own last
    QString id_kind;          // the cross-reference id kind; empty: none
    QString undeterminable;   // category or element type not known
    QString no_provider;
    QString network_failed;   // the new network row not written
    QString element_failed;   // the element's row not written
    QString gather_failed;    // the element's row not stored again ("(gather)")
    QString close_table_missing;  // the element table missing at close, when it has its own text
};

// The network row of the provider, category and element type of `ohalozat`, found or made
// (open-pattern steps 3 to 6); its id, or 0 after a failure.
qint64 network_row(qav_xml_import_run& run, const element_kind& kind);
// The open pattern: objects blanked, the network id into the element's `id_halozat`, the
// element row inserted at open where the kind says so. False after a failure.
bool open_element(qav_xml_import_run& run, const element_kind& kind);
// The close pattern: network and address ids into the element, its row stored (rewritten or
// inserted), its XML id recorded. False after a failure.
bool close_element(qav_xml_import_run& run, const element_kind& kind);

// A link row of `link_table` from the element of `owner_table` (its id into `owner_field`) to
// the service `service`; after the link's object is blanked where the service is not found.
// Told (the link table missing: `closing_crlf` as for `need`) and false after a failure.
bool link_service(qav_xml_import_run& run, qint64 service, const QString& link_table, bool closing_crlf, const QString& owner_table,
                  const char* owner_field, const QString& failure);

// The open and close handlers of an element kind registered under these names: the open and
// close patterns, their failures told and counted inside.
void add_element_kind(qav_xml_handlers& handlers, const QString& open, const QString& close, const element_kind& kind);

// The post office (a permanent service point read earlier in the document, in the current
// category) that the element of `table` names by the current element's text, into its
// `id_allandohely`; one not found is logged with `left_empty` and leaves it unchanged.
void post_office_reference(qav_xml_import_run& run, const QString& table, const QString& left_empty);

}  // namespace qaltin::postal::import
