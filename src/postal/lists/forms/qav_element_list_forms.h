#pragma once
// The network element list windows: the element list of one provider, category and header,
// opened by the menu and the wizard ("Normal") or by a caller that picks ("Select").

#include "postal/lists/qav_element_list.h"

#include <QVariant>

class QWidget;

namespace qaltin::postal {

// Opens the list with (mode, provider id, category): the header is found or made first; a
// list that is not to open shows nothing. "Select" runs modal and answers the picked id (0:
// none); "Normal" answers 0.
int qav_element_list_open(const qav_element_words& words, QWidget* parent, const QVariantList& args);

void register_element_list_forms();

}  // namespace qaltin::postal
