#pragma once
// The rules of the code-list combo box `listitemcode_combobox` without its widget: filling a
// list, turning a shown text into a code (Valid), showing the text of a stored code
// (Refresh) and completing typed text (InteractiveChange). Where the rows come from is the
// caller's: a reader that answers the rows of a list.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace qaltin::ui {

struct list_item {
    QString listaelem;
    QString propertag;
    QString szurotag;
    QString itemcode;
    bool char_num = false;
};

inline constexpr int listitemcode_open_error = -10;

// The rows a reader answers for a list; error_code is listitemcode_open_error when the
// table could not be read, opened whether the table itself was opened.
struct codelist_rows {
    QList<list_item> rows;
    int error_code = 0;
    bool opened = false;
};
using codelist_reader = std::function<codelist_rows(const QString& tag, const QString& start_dir)>;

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

}  // namespace qaltin::ui
