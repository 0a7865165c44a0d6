#pragma once
// What the search and list window does, without its widgets: the listed table's rows and
// fields, the sort key built from clicks above the column headers (with its length rules),
// the search by the beginning of the key value, the narrowing of the list, and the export
// of the listed rows to a spreadsheet. The listed data is never changed, except by a tick
// list over its own tick column.

#include "platform/db/database.h"
#include "platform/result.h"
#include "station/registers/xfind_para.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

namespace qaltin::station {

inline constexpr int xfind_no_choice = -1;
inline constexpr int xfind_max_key = 118;

struct xf_field {
    QString name;
    QString caption;  // the field name when the caller gave none
    std::optional<db::field_def> def;  // nullopt: a kind the window cannot render
};

struct sort_term {
    int field = -1;
    int width = 0;
};

// A refused sort change: the message, its icon code and title.
struct xf_refusal {
    QString text;
    int code = 48;
    QString title = QStringLiteral("Figyelem");
};

// The term of a field for a key of current_length characters (xf_idx_getkey).
std::variant<sort_term, xf_refusal> xf_idx_getkey(const xf_field* field, int field_index, int current_length);

class xfind_list {
public:
    // Reads the listed table; its first index tag, when it has one, is the initial order.
    static result<xfind_list> load(const db::database& db, const QString& table,
                                   const QMap<QString, QString>& captions = {});

    const QList<xf_field>& fields() const { return fields_; }
    int field_index(const QString& name) const;
    // Rows as listed: current order and narrowing. Indices go into the stored rows.
    const QList<int>& view() const { return view_; }
    QVariant value(int stored_row, int field) const { return rows_[stored_row][field]; }
    // A tick list's own column: the value changes, the order is built again at its next change.
    void set_value(int stored_row, int field, const QVariant& v) { rows_[stored_row][field] = v; }
    qint64 rowid(int stored_row) const { return rowids_[stored_row]; }
    int stored_row_of(qint64 rowid) const;

    // --- order
    bool has_order() const { return has_order_; }
    bool descending() const { return descending_; }
    const QList<sort_term>& key() const { return key_; }
    int key_length() const;
    bool is_key_field(int field) const;
    QString key_value(int stored_row) const;
    // indextags: the key's captions; `initial` joins them the way the opening does.
    QString key_captions(bool initial = false) const;

    // Sort strip clicks; a refusal leaves key and order as they were.
    std::optional<xf_refusal> left_click(int field);
    std::optional<xf_refusal> ctrl_click(int field);
    // Right click: the first tag, ascending from no order, else reversed. False when the
    // table has no tag to take.
    bool right_click();
    // Every new key becomes the first tag in place of the table's own (the right click then
    // reverses the key last built).
    void new_keys_replace_first_tag() { caller_tag_ = false; }
    void other_click();  // physical order
    // A click on the strip over a field's column: right alone, left alone, Ctrl and left, or
    // any other. False when nothing changed (a refusal, or no tag for the right click).
    struct click_answer {
        bool changed = false;
        std::optional<xf_refusal> refusal;
    };
    click_answer strip_click(int field, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    // --- search
    struct search_answer {
        int current = -1;   // stored row to make current (-1 none)
        QString status;     // status text to show with a bell, empty when found
    };
    // Runs the search for a changed search text from the current stored row: the key value
    // begins with the text, or contains it anywhere.
    search_answer search(const QString& text, bool case_sensitive, bool narrow, int current, bool anywhere = false);
    QString clistaszukito() const { return pattern_; }
    bool narrowed() const { return narrowed_; }

    // Whether a key value matches a search pattern ("*" any run, "?" any one character,
    // everything else literally).
    static bool matches(const QString& key_value, const QString& pattern, bool case_sensitive);

private:
    void rebuild_view();
    // A click that made a new key: an ascending order in it, kept as the first key when the
    // caller gave none.
    void take_new_key();
    const xf_field* field_at(int field) const;

    QList<xf_field> fields_;
    QList<QVariantList> rows_;
    QList<qint64> rowids_;
    QList<int> view_;
    QList<sort_term> key_;
    QList<sort_term> first_tag_;  // the caller's first tag, else the last built order
    bool caller_tag_ = false;
    bool has_order_ = false;
    bool descending_ = false;
    QString pattern_ = QStringLiteral("*");
    bool narrowed_ = false;
};

// The export of display mode: the listed rows, in the listed order, through the work table
// `tmp_exportdbf` of xf_tmpdir into xf_export_file there. Answers the file's path, or an
// empty one when the file exists and the user keeps it (asked first, "Nem" preselected).
// `replaced` receives the characters the Excel 5 file holds as '?'.
result<QString> dbc_export_to_excel(const xfind_list& list, const xfind_para& para, QString* replaced = nullptr);
// What the export says once it has run without an error: the file's name and the characters
// the Excel 5 file keeps as '?', or that nothing was made (`path` empty: the user kept the
// file there). True when the file was written.
bool tell_excel_export(const QString& path, const QString& replaced);

}  // namespace qaltin::station
