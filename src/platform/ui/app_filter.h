#pragma once
// An event filter of the whole application, installed once for the rest of the run.

#include <QCoreApplication>

namespace qaltin::ui {

template <class Filter>
void install_app_filter_once()
{
    static Filter* filter = [] {
        auto* f = new Filter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

}  // namespace qaltin::ui
