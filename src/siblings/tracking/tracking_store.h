#pragma once
// What the tracking modem form writes into the tracking database open under its prefix:
// a service (`szolgalat`) started and stopped, and GPS positions as messages (`uzenet`)
// under the running service. Each store takes its key from the counter and writes its row in
// one transaction: a row that cannot be written gives its key back. Every store needs the
// worker's save right (bit 1 or 2 of `jog`); without it the rights message titled "Bocsi" is
// shown and nothing is written.

#include "shell/user.h"

#include <QString>

namespace qaltin::siblings::tracking {

// The radio code as its box keeps it: trimmed, upper case, left-filled with "0" to four.
QString normalized_radiokod(const QString& text);

class tracking_store {
public:
    tracking_store(QString prefix, shell::dolgozo worker) : prefix_(std::move(prefix)), worker_(std::move(worker)) {}
    const QString& prefix() const { return prefix_; }
    const shell::dolgozo& worker() const { return worker_; }

    // Whether the database's tables are open under the prefix.
    bool is_open() const;

    // The new service's id; -12 without the save right, -10 when no id could be had, -11 when
    // its row was not written (the message shown).
    qint64 meres_start(const QString& radiokod, const QString& megjegyzes);
    // Writes the stop time of the service; false (with the message) when it could not.
    bool meres_stop(qint64 szolgid);

    // Stores a position in EOV metres as a GPS message under the service (-1: none):
    // 1 stored; -1 no valid position (x below 1 or y below 350000), nothing stored;
    // -10 not stored (the message shown; the rights message included). On 1, *uzenetid is the
    // new message's id.
    int savecurgpspoz(double eovx, double eovy, const QString& radiokod, qint64 szolgid, qint64* uzenetid = nullptr);

private:
    QString prefix_;
    shell::dolgozo worker_;
};

}  // namespace qaltin::siblings::tracking
