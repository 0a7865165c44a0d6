#pragma once
// The network element list without its widgets: the provider, category and network header
// it works for (the header made on demand), its list pieces over the element list query, the
// element delete under its reference checks and the delete of the emptied header. Each
// element type is one row of words, columns, references and child rows.

#include "postal/base/qav_list.h"
#include "postal/lists/qav_element_query.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace qaltin::postal {

// A grid column of an element list; a check box column shows its logical field ticked or not.
struct qav_element_column {
    QString field;
    QString caption;
    bool visible = true;
    bool check_box = false;
    QString only_in = {};  // shown only for this category (empty: every one)
    QString empty_text = {};  // what an empty value shows
};

// A kind of row that names an element and so keeps it from being deleted: the rows of
// `table` whose `column` holds the element's id (and whose trimmed `tipus` is the given one,
// where one is given), refused with `message`.
struct qav_element_reference {
    QString table;
    QString column;
    QString tipus;
    QString message;
};

// What differs between the element lists: one row per element type.
struct qav_element_words {
    QString code;             // the element type code
    QString caption;          // "Normal" mode
    QString select_caption;   // "Select" mode; empty: the list has none and never picks
    QString new_caption;
    QString new_caption_cat3;  // the new button under a category '3' header (empty: the same)
    QString del_caption = QStringLiteral("Töröl");
    QString edit_form;
    bool edit_category_first = true;  // the edit window takes (category, mode, id), else (mode, id)
    QString default_category = QStringLiteral("1");
    // The table files' message: its lines before "Ezért most nem folytatom.".
    QString missing_tables;
    // Header missing: the words of the "Select" information and of the "Normal" question.
    QString select_missing;   // " számára még nem került rögzítésre csomag automata telephely "
    QString normal_missing;   // " csomagautomata kategóriában."
    QString missing_indent = QStringLiteral("   ");  // before "még" in the question
    // A double click on the row of a header without elements.
    QString empty_row_title;
    QString empty_row_text;
    QString delete_question;
    // Checked in this order before a delete.
    QList<qav_element_reference> references;
    // What goes with the element, in this order: the periods of its address, the address,
    // the child rows (table, column holding the element's id). A type without periods of
    // its own needs no period table to be deleted.
    bool has_periods = true;
    QList<QPair<QString, QString>> children;
    bool check_boxes_open = false;  // a double click on a check box cell opens the row too
    // A postal database open but not current at the opening is made current at the closing.
    bool restores_open_postal = false;
    QList<qav_element_column> columns;
    // The whole "Normal" question of a missing header, where a list words it otherwise
    // (empty: the shared question with `normal_missing`).
    std::function<QString(const QString& cegnev, const QString& tipus)> normal_question;
    // A type whose element is more than its address and child rows deletes it with its own
    // routine, under the same reference checks (empty: c_del_element); an element of several
    // rows leaves the list with all of them.
    std::function<int(const QString& data_dir, const qav_element_words& words, int id)> delete_element;
    bool several_rows = false;
    // A missing header is made at once in "Normal" mode, without a question or a message.
    bool header_made_silently = false;
};

// Every element list, parcel lockers first.
const QList<qav_element_words>& qav_element_lists();
const qav_element_words* qav_element_words_of(const QString& code);
const qav_element_words& qav_hal_csomagautomata_words();
// The mobile-post route list: one row per stop, its route deleted with its own routine. It is
// no member of qav_element_lists(), whose elements each have an address.
const qav_element_words& qav_hal_mobilposta_words();

// The provider, category and header a list works for.
struct qav_element_header {
    int halozatid = 0;
    int cegid = 0;
    QString cegnev;
    QString hsztipkod;
    QString tipus;
};

// Finds the header of the provider, category and element type; in "Normal" mode asks to make
// a missing one and makes it (rights checked). Nothing when the list is not to open (a
// provider `ceg` lacks, a missing category, a refusal or a failed write, each said).
std::optional<qav_element_header> qav_element_header_open(const shell::radiokornyezet& env, const shell::dolgozo& worker,
                                                          const qav_element_words& words, const QString& mode, int cegid,
                                                          const QString& category);

// The list of the header's elements.
qav_list_def qav_element_list_def(const qav_element_words& words, const qav_element_header& header);

// Deletes the element with its address's periods, its address and its child rows, in one
// transaction, unless a row of its references names it (the first kind found is told):
// 1 (also when the element is not there), -2 (no database), -3 (tables), -4 (named) or -5
// (the delete failed; nothing deleted).
int c_del_element(const QString& data_dir, const qav_element_words& words, int id);

// The route delete: the route with every stop, both addresses of each stop and their windows,
// in one transaction, under the references of `words`; the codes of c_del_element.
int c_del_mobilposta(const QString& data_dir, const qav_element_words& words, int id);

// Deletes the header when no element names it: 1, -2, -3, -4 (an element names it) or -5.
int c_del_halozat(const QString& data_dir, const qav_element_words& words, int halozatid);

}  // namespace qaltin::postal
