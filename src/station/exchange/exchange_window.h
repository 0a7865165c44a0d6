#pragma once
// What the exchange window decides without its widgets: the three patterns of its opening
// codes, the import page's file list and the export page's visibility rules.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qaltin::station::exchange {

struct opening_patterns {
    QString partnerkod = QStringLiteral("*");
    QString halozatkod = QStringLiteral("*");
    QString okiratszam = QStringLiteral("*");
    bool given = false;  // at least one code came: the rows are ticked at once
};
// The partner code as given; the network code and the document number without their
// trailing blanks and with "*" after them.
opening_patterns patterns_of_opening(const QVariantList& args);

// `xmlfile_multi_fill_a_xmlfile`: the names of the list, one a line (CR LF), trimmed, blank
// lines left out; the last line needs no CR LF.
QStringList file_list_names(const QString& text);
inline const QString msg_empty_file_list = QStringLiteral("Nincs kitöltve az xml file lista!");
// `xmlfile_multi_chkfilenev`: empty when every named file exists, else the first problem.
QString file_list_problem(const QString& text);

// The action list's codes, row 1 to 5.
const QStringList& action_codes();
const QStringList& action_texts();
// The versions 1 and 2 know only full applications: their action goes back to row 1.
int action_row_for_version(int version_index, int action_row);
// The sender box belongs to the rows 3, 4 and 5.
inline bool sender_box_shown(int action_row) { return action_row >= 3 && action_row <= 5; }

}  // namespace qaltin::station::exchange
