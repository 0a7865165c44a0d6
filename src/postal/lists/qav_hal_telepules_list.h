#pragma once
// The served-area list without its widgets: every line of every group of one provider's
// served-area network (one line per stored row, a settlement group's row one line per member
// postcode), its query written into the work table, the columns shown by category, and the
// delete of a whole group, which takes every row of the group id in the list's network in one
// transaction.

#include "postal/base/qav_list.h"
#include "postal/lists/qav_element_list.h"

#include "shell/environment.h"
#include "shell/user.h"

#include <QString>

namespace qaltin::postal {

inline const QString qav_hal_telepules_work_table = QStringLiteral("ew_hteleplist");

// The element code of a category's served areas: 'B' for category '3', else '1'.
QString qav_hal_telepules_element(const QString& category);

// The list's words for a category (its element code, captions, header question, columns).
qav_element_words qav_hal_telepules_words(const QString& category);

// Fills the work table, its structure, the union of the four selections with its binds'
// places (provider, category, element code) and the order into `def`.
void q_qav_hal_ceg_ellatott_telepules_list_def(qav_list_def& def, const QString& work_table);

// The query on its own: the number of lines written into the work table (0 for a network
// without rows), or -1 when no work table was made.
int q_qav_hal_ceg_ellatott_telepules_list(const shell::radiokornyezet& env, const shell::dolgozo& worker, int cegid,
                                          const QString& category, const QString& element,
                                          const QString& work_table = qav_hal_telepules_work_table);

// The list of the header's served areas.
qav_list_def qav_hal_telepules_list_def(const qav_element_header& header);

// The delete question for the group of the current line, counted on the work table's lines.
QString qav_hal_telepules_delete_question(qav_list& list, int csopazon);

// Deletes every row of the group in the network, in one transaction: 1, -2 (no database),
// -3 (no table), -5 (the delete failed; nothing deleted).
int c_del_hal_telepules_group(const QString& data_dir, int halozatid, int csopazon);

// "Töröl" on the list: the group of the current line after the question, its lines leave the
// list and no line is current; on an empty list the header is offered. True when lines or
// the header went.
bool qav_hal_telepules_delete(qav_list& list);

}  // namespace qaltin::postal
