#pragma once
// A shown main window whose area the forms open in, for form tests that depend on the main
// window: its size, or where a form lands in it. The forms' area is set back when it goes.

#include "platform/ui/form_host.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

namespace qaltin::testing {

class shown_main_window {
public:
    shown_main_window(int width, int height) : area_(new QMdiArea(&main_))
    {
        main_.setCentralWidget(area_);
        main_.resize(width, height);
        main_.show();
        ui::set_form_area(area_);
    }
    ~shown_main_window() { ui::set_form_area(nullptr); }
    shown_main_window(const shown_main_window&) = delete;
    shown_main_window& operator=(const shown_main_window&) = delete;

    QMainWindow* window() { return &main_; }
    QMdiArea* area() const { return area_; }

private:
    QMainWindow main_;
    QMdiArea* area_;
};

// The program's exit ends its event loop with QApplication::exit(). A test that goes on after
// it runs no such loop, and the quit stays pending: every later modal window's exec() would
// return at once. Running the application's loop once takes the pending quit away.
inline void forget_the_program_exit()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    (void)QCoreApplication::exec();  // the loop's answer is the 0 given just above
}

}  // namespace qaltin::testing
