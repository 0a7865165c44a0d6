#pragma once
// What every postal list window does, without its widgets: the list's query written into a
// work table of the work directory's file (its alias held in the registry of open aliases
// while the list lives), the order as an index on the sort key's text that header clicks
// rebuild without running the query again, the search by the key text matched here (never
// put into SQL), the refresh of one record, the delete frame and the closing. Each list
// gives its pieces in a qav_list_def; rows are read a page at a time as the grid shows them.

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"
#include "platform/db/sort_key.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

namespace qaltin::postal {

class qav_list;

inline const QString qav_mode_normal = QStringLiteral("Normal");
inline const QString qav_mode_select = QStringLiteral("Select");
inline const QString qav_mode_aktiv = QStringLiteral("Aktiv");

// How a list makes the postal database ready before its query and what it holds meanwhile.
enum class qav_open_way {
    check_and_release,  // ready under "chk_", closed again; the query opens it for itself
    reuse_when_open,    // an open database is kept as the calling window holds it
    registered,         // held through the database registry for the list's life
    query_only,         // the query alone
};

enum class qav_refresh { row, rebuild, none };

struct qav_list_column {
    QString field;
    QString caption;
    bool visible = true;
    bool check_box = false;  // a logical field shown ticked or not
    // What an empty value of a record's row shows (empty: nothing).
    QString empty_text = {};
};

// The pieces a list supplies.
struct qav_list_def {
    QString window_name;      // "qav_ceg_list"
    QString caption;
    QString select_caption;   // empty: the list has no "Select" mode
    int min_width = 700;
    int min_height = 475;
    // The work table: its catalogue text ("table ew_ceglist" and its fields) and the field
    // that holds the record's id.
    QString work_table;
    QString structure;
    QString id_field;
    // The list query over the postal database, whose tables it names with the schema "qav."
    // and whose columns are the work table's fields in order: the SELECT without its
    // condition and order, the condition (may be empty; its binds come from `binds`), the
    // order, and the source column of the id for the refresh of one record.
    QString select;
    QString where;
    QString order_by;
    QString id_column;
    // The initial sort key: a field of the work table and its width (0: the field's own).
    QList<QPair<QString, int>> initial_key;
    QList<qav_list_column> columns;
    QString edit_form;        // the edit window's name in the form registry; empty: none
    // The edit window's call for a new record or the current row's id; empty: the id alone (0
    // for a new record). An empty call opens nothing (the row cannot be edited, told).
    std::function<QVariantList(bool new_record, const QVariant& id)> edit_call;
    // Whether the current row (its work table values by field name) may be opened for editing;
    // a refusal is told by the function. Empty: every row may.
    std::function<bool(const QVariantMap& row)> may_edit;
    // Said (64, "Info") when a row is to be opened and none is current; empty: nothing is said.
    QString no_row_to_edit = {};
    // A double click on a row without a record: this information (empty: nothing is said).
    QString empty_row_title;
    QString empty_row_text;
    // A double click on a check box cell opens the row as one on a text cell does.
    bool check_boxes_open = false;
    qav_refresh refresh = qav_refresh::row;
    QStringList needed_tables;  // the table files a row refresh needs
    QString missing_tables;     // the message's middle line when one of them is missing (empty: the table's name)
    qav_open_way open_way = qav_open_way::check_and_release;
    bool raises_wizard_flag = false;
    // With no database current at the opening, a postal database open then is made current
    // again at the closing (a picking caller keeps it as it held it).
    bool restores_open_postal = false;
    QString new_caption = QStringLiteral("Új");
    QString del_caption = QStringLiteral("Töröl");
    QString failure_title = QStringLiteral("Bocsi, de ...");
    // The list's protections, confirmation and delete routine for the current row (its work
    // table values by field name); true when the record went.
    std::function<bool(qav_list& list, const QVariantMap& row)> delete_row;
    // The delete of an empty list's header (empty: none); true when it went and the window
    // is to close.
    std::function<bool(qav_list& list)> delete_header;
    // A record fills several rows (all of its id): a delete takes them all and stands on the
    // first row, and the one row of a header without records counts as no row.
    bool whole_record_rows = false;
    // After a delete the list stands on no row; the delete of its last record takes the header
    // along through this routine, without a question (empty: the header stays). True when the
    // header went and the window is to close.
    bool no_current_after_delete = false;
    std::function<bool(qav_list& list)> header_with_last;
    // A maintenance window opened by name from a button of the list in "Normal" mode (empty:
    // none); the list is queried again after it closed.
    QString tool_caption;
    QString tool_form;
    // The list's own start steps, run after a successful opening with the call's arguments
    // after the mode; a list that has them takes no query binds from those arguments.
    std::function<void(qav_list& list, const QVariantList& args)> start;
    // Pick lists: the tick field shown as a tick box in the first column and the mark field
    // that paints a row (both empty for the other lists).
    QString tick_field;
    QString mark_field;
    // A list always in its initial order shows no search box and ignores header clicks.
    bool searchable = true;
    bool sortable = true;
};

class qav_list {
public:
    // The list on the window's own environment (a copy of the running one, or the default
    // setup when the window runs alone) and user.
    qav_list(qav_list_def def, const shell::radiokornyezet& env, const shell::dolgozo& worker);
    ~qav_list();
    qav_list(const qav_list&) = delete;
    qav_list& operator=(const qav_list&) = delete;

    const qav_list_def& def() const { return def_; }
    shell::radiokornyezet& env() { return env_; }
    const shell::dolgozo& worker() const { return worker_; }
    QString mode() const { return mode_; }
    void set_mode(const QString& mode) { mode_ = mode; }
    QVariantList& binds() { return binds_; }

    // Makes the database ready the list's way, runs the query into the work table, builds
    // the order on the initial key and stands on the first row: 1, or -10, -11, -14, -15,
    // -21 (with its message where it has one; a selection that cannot be made, its work
    // folder or work file among them, always says why).
    int database_open();
    // Closes the work table, lets go of the database as it was taken and makes the caller's
    // database current again; raises the wizard's refresh flag when `wizard_open`. Runs once.
    void closewindow(bool wizard_open);

    // --- rows in the current order
    int row_count() const { return count_; }
    // A row's values in the work table's field order; rows are read a page at a time.
    QVariantList row_at(int pos);
    QVariant value_at(int pos, const QString& field);
    qint64 rowid_at(int pos);
    int position_of(qint64 rowid) const;
    // How many rows have been read from the work table so far.
    qint64 rows_read() const { return rows_read_; }
    const QList<db::field_def>& fields() const { return fields_; }
    int field_index(const QString& name) const;

    // --- the current row; rowid 0 is past the last row
    qint64 current() const { return current_; }
    int current_position() const { return current_ ? position_of(current_) : -1; }
    void set_current(qint64 rowid) { current_ = rowid; }
    void go_to_position(int pos);
    QVariantMap current_values();
    QVariant current_id();

    // --- order
    const QList<db::sort_part>& key() const { return key_; }
    bool descending() const { return descending_; }
    QString key_text(qint64 rowid) const;
    // The header captions of the key's parts joined by "+ ", "???" for a part no column shows.
    QString key_captions() const;
    bool is_key_field(const QString& field) const { return db::sort_key_find(key_, field) >= 0; }
    // A mouse button on the header of the column of `field`; true when the grid is to be
    // drawn again (the headers too when the key changed).
    struct click_answer {
        bool redraw = false;
        bool key_changed = false;
    };
    click_answer header_click(const QString& field, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // The key change of a header click, "New" or "Add": the new key, or nothing when refused
    // (its message told).
    std::optional<QList<db::sort_part>> tabla_idx_getkey(bool add, const QString& field);

    // The order on these fields (widths 0: the field's own), ascending; the current row stays.
    bool set_order(const QList<QPair<QString, int>>& fields);
    // The first row in the current order whose `field` holds `value`; 0 when none (and when
    // the work table cannot be read: work_unreadable).
    qint64 first_in_order(const QString& field, const QVariant& value);
    // The work table's rows were changed in place (ticks, marks): rows are read again, each
    // at the place it is shown in once the order is held (hold_order), so that a tick moves no
    // row under the pointer; the order is applied when the list is next built or sorted.
    void rows_changed();
    // The rows as shown now keep their places through changes in place, until the list is
    // built again (query, sort, delete, row refresh) or apply_order is called. The rows asked
    // in the order (values_in_order, first_in_order, the search) still come in the order's.
    void hold_order();
    // The held places are let go: the rows stand in the order again.
    void apply_order() { changed(); }

    // --- search: on every change of the search text
    void search(const QString& text, bool case_sensitive);

    // --- records
    // The query again and the initial order; the row of the same id stays current when it
    // is still there. 1, or -21.
    int requery();
    // The record the edit window saved: a row refresh or a rebuild, then the row of the id is
    // current. 1, or -12, -13, -21, -31 with their messages.
    int refresh_by_id(const QVariant& id);
    // The delete frame on the current row; true when the row left the list.
    bool delete_currentrecord();
    // The header went with the last delete: the window closes.
    bool header_gone() const { return header_gone_; }

    // The work table's connection (the work directory's file).
    const db::database& work() const { return work_; }
    // False once a write of the work table failed or its rows could not be read, until the
    // query fills it again: the list's rows are then not what its query and its changes made
    // them, and the pick lists hand none back. work_failure() says what failed.
    bool work_complete() const { return work_complete_; }
    const QString& work_failure() const { return work_failure_; }
    // Records such a failure and, when `tell`, says it naming the work table; answers false.
    bool work_failed(const QString& error, bool tell = true);
    // A read of the work table that failed while moving in the list (a search, a position,
    // the current row): recorded as work_failed records it, and said once, naming the table.
    // The move then finds nothing; the pick lists hand nothing back.
    bool work_unreadable(const QString& error) const;
    // An error of the work table, naming it.
    QString work_error(const QString& error) const;
    // The values of one field of the rows that meet `condition` (the program's own SQL text,
    // never input), in the order shown.
    result<QVariantList> values_in_order(const QString& field, const QString& condition) const;

private:
    QList<db::sort_part> key_of(const QList<QPair<QString, int>>& fields) const;
    QList<db::sort_part> initial_key() const { return key_of(def_.initial_key); }
    int run_query(const QVariantList& extra_binds, const QString& extra_where);
    // The query again on the initial order, standing on the row of `id` (0: none found).
    int requery_on(const QVariant& id);
    bool build_order(const QList<db::sort_part>& key);
    QString order_sql(bool reverse = false) const;
    void changed();
    const db::field_def* field_def_of(const QString& name) const;

    qav_list_def def_;
    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    QString mode_ = qav_mode_normal;
    QVariantList binds_;
    db::database work_;
    std::unique_ptr<db::catalogue> catalogue_;
    QList<db::field_def> fields_;
    QList<db::sort_part> key_;
    bool descending_ = false;
    QString key_sql_;
    int count_ = 0;
    qint64 current_ = 0;
    QString old_dbc_;
    bool alias_held_ = false;
    bool registered_ = false;
    bool closed_ = false;
    bool header_gone_ = false;
    // Pages of rows already read, by page number.
    QHash<int, QList<QPair<qint64, QVariantList>>> pages_;
    // The rows' places while the order is held: rowids in the order shown, and back.
    std::vector<qint64> held_;
    QHash<qint64, int> held_at_;
    // The work table's fields of a row read as "rowid, *", counted as read.
    QVariantList stored_row(const QSqlQuery& q);
    // A page of rows read in the held places.
    bool read_held_page(int page, QList<QPair<qint64, QVariantList>>& rows);
    qint64 rows_read_ = 0;
    mutable bool work_complete_ = true;
    mutable QString work_failure_;
};

// Raises the wizard's refresh flag of the running environment.
void qav_raise_wizard_refresh();

}  // namespace qaltin::postal
