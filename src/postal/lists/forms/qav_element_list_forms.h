#pragma once
// The network element list windows: the element list of one provider, category and header,
// opened by the menu and the wizard ("Normal") or by a caller that picks ("Select").

#include "postal/lists/qav_element_list.h"

#include <QVariant>

class QWidget;

namespace qaltin::postal {

class qav_list_window;

// The disabled boxes with the provider's and the category's names above the list's grid.
void qav_element_header_boxes(qav_list_window& w, const qav_element_header& header);

// A list's call: the mode ("Select", else "Normal"), the provider (the default one when none
// is given or it is not a number) and the category (the list's default when it is not a text).
struct qav_element_call {
    QString mode;
    int cegid = 0;
    QString category;
};
qav_element_call qav_element_call_of(const shell::radiokornyezet& env, const QVariantList& args,
                                     const QString& default_category = QStringLiteral("1"));

// Opens the list with (mode, provider id, category): the header is found or made first; a
// list that is not to open shows nothing. "Select" runs modal and answers the picked id (0:
// none); "Normal" answers 0.
int qav_element_list_open(const qav_element_words& words, QWidget* parent, const QVariantList& args);

void register_element_list_forms();

}  // namespace qaltin::postal
