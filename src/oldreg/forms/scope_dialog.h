#pragma once
// The old registries' delete scope dialog "Törlési szándék megerősítése": where the window
// stands, the scopes as numbered options with one chosen, "Törlés" answers the chosen scope,
// "Esc" (also the Escape key) 0.

#include <QList>
#include <QString>

class QWidget;

namespace qaltin::oldreg {

struct scope_dialog_options {
    const char* object_name;          // the dialog's object name
    QString text;                     // where the window stands
    QList<const char*> scopes;        // the options' captions (UTF-8), scope 1 first
    int chosen;                       // the scope chosen when the dialog opens
    int text_height;                  // the text's least height
    bool scroll_bars = true;          // whether the text shows scroll bars when it needs them
};

// Asks the scope: 1 … the number of scopes, 0 for "Esc".
int scope_confirm_del(QWidget* parent, const scope_dialog_options& options);

}  // namespace qaltin::oldreg
