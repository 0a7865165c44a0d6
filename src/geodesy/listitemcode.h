#pragma once
// The code-list table `listitemcode` of the start directory and the rules of the code-list
// combo box without its widget: filling a list, turning a shown text into a code (Valid),
// showing the text of a stored code (Refresh) and completing typed text (InteractiveChange).

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qaltin::geodesy {

struct list_item {
    QString listaelem;
    QString propertag;
    QString szurotag;
    QString itemcode;
    bool char_num = false;
};

inline constexpr int listitemcode_open_error = -10;

const db::table_def& listitemcode_def();

// The rows the program ships (refdata/listitemcode/<list id>.csv), every list in text order.
// A numeric code (char_num) is kept right-aligned in ten characters, the way the refresh
// search finds it again.
result<QList<list_item>> shipped_list_items();

// Opens the code-list table of the directory (its tables.db). A missing table is created
// and filled with the shipped rows, so that a new user has usable lists; missing tags are
// rebuilt and the rows kept.
result<db::database> open_listitemcode(const QString& start_dir);

// The rows of a list (those whose list id begins with tag) in text order.
result<QList<list_item>> read_code_list(const db::database& db, const QString& tag);

// The start directory of the run: the running environment's, else the current directory.
QString code_list_start_dir();

// 10-character right-aligned decimal text of a number, the written form of numeric codes.
QString numeric_code_text(double value);

// The receiving field of a combo: how to read and write the record field it is bound to.
struct code_binding {
    std::function<QVariant()> get;
    std::function<void(const QVariant&)> set;
    explicit operator bool() const { return get && set; }
};

// One combo's list and choice, without the widget.
class codelist_logic {
public:
    struct completion {
        QString text;
        int selection_start = 0;
        int selection_length = 0;
    };
    struct valid_answer {
        bool accepted = true;
        QString error;  // the refusal's text when not accepted
    };

    // Init: the list's rows (an empty list becomes one empty entry) and the first entry
    // as the choice.
    void init(QList<list_item> rows, int error_code = 0);

    // Valid: the shown text becomes the choice and is written to the bound field. A text
    // that matches no entry becomes the code itself, except in a closed list, which refuses
    // it and leaves the field as it was.
    valid_answer valid(const QString& shown_text);
    // Refresh: the text of the bound field's code (the code itself when no entry has it).
    void refresh();
    // InteractiveChange: the first entry that begins with the typed text, with the
    // completed remainder selected; nullopt leaves the text as typed.
    std::optional<completion> interactive_change(const QString& typed) const;

    const QList<list_item>& a_listitems() const { return rows_; }
    int a_listitems_size() const { return int(rows_.size()); }
    int hibakod() const { return hibakod_; }
    QVariant selecteditemcode() const { return selected_; }
    // The text shown and the entry chosen (-1 when the shown text is no entry's).
    QString display() const { return display_; }
    int list_index() const { return index_; }

    code_binding forrasvaltozo;
    bool closed_list = false;

    // First entry in list order whose text / code begins with the searched text; a code
    // is first sought whole, so that "1" is not taken for "13".
    int find_text(const QString& text) const;
    int find_code(const QString& code) const;

private:
    QVariant code_value(const list_item& row) const;
    bool numeric() const { return !rows_.isEmpty() && rows_.first().char_num; }

    QList<list_item> rows_;
    int hibakod_ = 0;
    QVariant selected_;
    QString display_;
    int index_ = -1;
    bool display_is_unknown_code_ = false;
};

}  // namespace qaltin::geodesy
