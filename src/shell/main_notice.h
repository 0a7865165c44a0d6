#pragma once
// A notice the main window shows on its cleared background in place of the splash, a title
// and a line under it, until the program ends: the running program tells the user there
// what it is showing (the data read from a postal XML file).

#include <QString>

#include <functional>

namespace qaltin::shell {

struct main_notice {
    QString title;  // empty: the splash
    QString text;
    std::function<void()> changed;  // set by the main window while it exists

    static main_notice& instance();
    void show(const QString& new_title, const QString& new_text);
};

}  // namespace qaltin::shell
