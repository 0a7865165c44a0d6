#pragma once
// One change over an old registry's directory: its transaction, the removals in it, the
// filters of the named areas lifted and the informing messages kept until the change is over.
// The first failure is kept; `finish` then writes nothing and says so. A change left half
// done sets the window's `change_left_half_done`: the window's operation then opens its
// tables again (`reopen_after_half_done`), so that it never shows rows the files will not hold.

#include "oldreg/table_transaction.h"
#include "oldreg/work_areas.h"

#include "platform/message.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

namespace qaltin::oldreg {

// What a window says after a change left half done, when its tables opened again (the
// opening put the files back) or did not.
inline QString reopened_after_half_done_text()
{
    return QStringLiteral("Az ablak újra megnyitotta a táblákat, és ezzel visszaállította őket a félbemaradt változás előtti "
                          "állapotukra. Az ablak most a tárolt adatokat mutatja.");
}
inline QString tables_lost_after_half_done_text()
{
    return QStringLiteral("Az ablak bezárul, mert a táblái a félbemaradt változás visszaállításáig nem nyithatók meg újra.\r\n"
                          "A program a könyvtár következő megnyitásakor visszaállítja őket.");
}

template <class Removal>
class record_change {
public:
    template <class Window>
    record_change(Window& w, std::initializer_list<const char*> areas) : removal_(w, tx_), half_done_(w.change_left_half_done)
    {
        for (const char* s : areas)
            if (work_area* a = w.area(s))
                lifted_.push_back(std::make_unique<unfiltered>(*a));
    }
    table_transaction& tx() { return tx_; }
    Removal& removal() { return removal_; }
    bool ok() const { return failed_.isEmpty() && removal_.failed().isEmpty(); }
    void fail(const QString& why)
    {
        if (failed_.isEmpty())
            failed_ = why.isEmpty() ? QStringLiteral("Sikertelen írás.") : why;
    }
    // Commits; false after the message of the failure: that nothing was written, or that the
    // change was left half done and what becomes of it.
    bool finish(const QString& what)
    {
        lifted_.clear();
        QString why = failed_.isEmpty() ? removal_.failed() : failed_;
        if (why.isEmpty()) {
            if (const outcome o = tx_.commit(); !o)
                why = o.error();
        }
        if (why.isEmpty())
            return true;
        if (tx_.half_done())
            half_done_ = true;
        ui::message(failed_change_text(what, tx_.half_done()) + QStringLiteral("\r\n") + why, ui::msg_warning, QStringLiteral("Figyelem"));
        return false;
    }

private:
    ui::held_messages held_;
    table_transaction tx_;
    Removal removal_;
    std::vector<std::unique_ptr<unfiltered>> lifted_;
    QString failed_;
    bool& half_done_;
};

}  // namespace qaltin::oldreg
