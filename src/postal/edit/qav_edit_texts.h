#pragma once
// The wording of the element edit windows' frame. The windows come in two generations that
// say the same things a little differently (typos and all); each window names the table of
// its generation, so a message reads exactly as that window has always shown it.

#include <QString>
#include <QStringList>

namespace qaltin::postal {

// The lines of a message of several lines, joined by CR LF.
QString qav_lines(const QStringList& lines);

struct qav_edit_texts {
    // The address or the element table is not at hand when saving ("Gond").
    QString cim_not_open;
    QString element_not_open;
    // A stored period of the grid is gone from the table: changed, or marked for deletion
    // ("Update probléma").
    QString period_update_missing;
    QString period_delete_missing;
    // "Töröl" on a stored period, and the undo of a mark refused ("Gond").
    QString period_delete_question;
    QString period_undo_refused;
};

// The parcel-locker, processing-point, support-point, contributor and permanent-service-point
// windows.
const qav_edit_texts& qav_edit_texts_first();
// The customer-service and letter-box windows.
const qav_edit_texts& qav_edit_texts_second();
// The second generation's words, told in the second person where a period is gone from the
// table ("módosítttál", "jelöltél ki"), with `update_second_line` under the first of them:
// the support-point and letter-box windows.
qav_edit_texts qav_edit_texts_second_familiar(const QString& update_second_line);

}  // namespace qaltin::postal
