#pragma once
// The network element list without its widgets: the provider, category and network header
// it works for (the header made on demand), its list pieces over the element list query, the
// element delete under the closure-notice check and the delete of the emptied header. Each
// element type brings its words; the parcel lockers are the first of them.

#include "postal/base/qav_list.h"
#include "postal/lists/qav_element_query.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QString>

#include <functional>
#include <optional>

namespace qaltin::postal {

// What differs between the element lists.
struct qav_element_words {
    QString code;             // the element type code
    QString caption;          // "Normal" mode
    QString select_caption;   // "Select" mode
    QString new_caption;
    QString edit_form;
    // Header missing: the words of the "Select" information and of the "Normal" question.
    QString select_missing;   // " számára még nem került rögzítésre csomag automata telephely "
    QString normal_missing;   // " csomagautomata kategóriában."
    QString delete_question;
    // The `tipus` the closure notices name the element by.
    QString notice_tipus;
    QList<qav_list_column> columns;
    // The whole "Normal" question of a missing header, where a list words it otherwise
    // (empty: the shared question with `normal_missing`).
    std::function<QString(const QString& cegnev, const QString& tipus)> normal_question;
};

const qav_element_words& qav_hal_csomagautomata_words();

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

// Deletes the element with its address and the address's periods, in one transaction,
// unless a closure notice names it: 1 (also when the element is not there), -2 (no database),
// -3 (tables), -4 (named by a notice) or -5 (the delete failed; nothing deleted).
int c_del_element(const QString& data_dir, const qav_element_words& words, int id);

// Deletes the header when no element names it: 1, -2, -3, -4 (an element names it) or -5.
int c_del_halozat(const QString& data_dir, const qav_element_words& words, int halozatid);

}  // namespace qaltin::postal
