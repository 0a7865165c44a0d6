#pragma once
// The window that opened a map, as the map sees it: whether it takes events, its event
// method, and the two properties the map clears when it closes (`mapview`, `mapwindow`).
// The map's events go to `eventinterface` with "F_MAP" and the event's name.

#include "shell/environment.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace qaltin::maps {

class map_caller {
public:
    virtual ~map_caller() = default;
    // `vaneventinterface`: the map raises events only while it is true.
    virtual bool vaneventinterface() const = 0;
    virtual QVariant eventinterface(const QString& ob, const QString& eventid, double para3 = 0, double para4 = 0,
                                    double para5 = 0) = 0;
    // `mapview` set false, and `mapwindow` let go, as the map closes.
    virtual void set_mapview(bool) {}
    virtual void forget_mapwindow() {}
    // The caller's environment object, whose directories the map takes; nullptr: none.
    virtual const shell::radiokornyezet* oenv() const { return nullptr; }
};

// A caller whose events are one function (it takes events).
class function_caller : public map_caller {
public:
    using handler = std::function<QVariant(const QString&, const QString&, double, double, double)>;
    explicit function_caller(handler h) : handler_(std::move(h)) {}
    bool vaneventinterface() const override { return bool(handler_); }
    QVariant eventinterface(const QString& ob, const QString& eventid, double p3, double p4, double p5) override
    {
        return handler_ ? handler_(ob, eventid, p3, p4, p5) : QVariant();
    }

private:
    handler handler_;
};

}  // namespace qaltin::maps
