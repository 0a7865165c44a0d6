/*
 * Keeps the program's one notice; both texts are stored before `changed` runs, so it reads the new
 * ones.
 */
#include "shell/main_notice.h"

namespace qaltin::shell {

main_notice& main_notice::instance()
{
    static main_notice n;
    return n;
}

void main_notice::show(const QString& new_title, const QString& new_text)
{
    title = new_title;
    text = new_text;
    if (changed)
        changed();
}

}  // namespace qaltin::shell
