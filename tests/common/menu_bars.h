#pragma once
// The bars of the main menu's table that open a form (not the toolkit's commands), popups
// walked in order: what the tests of the menu's windows choose one by one.

#include "shell/menu_table.h"

#include <QList>

namespace qaltin::testing {

inline void collect_form_bars(const QList<shell::menu_item>& items, QList<const shell::menu_item*>& out)
{
    for (const shell::menu_item& item : items) {
        if (item.type == shell::menu_item::kind::popup)
            collect_form_bars(item.items, out);
        else if (item.type == shell::menu_item::kind::bar && !item.form.isEmpty()
                 && item.command == shell::menu_command::none)
            out.append(&item);
    }
}

inline QList<const shell::menu_item*> menu_form_bars()
{
    QList<const shell::menu_item*> bars;
    for (const shell::menu_pad& pad : shell::main_menu_table())
        collect_form_bars(pad.items, bars);
    return bars;
}

}  // namespace qaltin::testing
