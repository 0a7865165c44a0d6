#pragma once
// The pick lists that a window asks for a row of a table: what it asks (table, order, the
// row to start on, a filter), the rows a plain list shows, and the installed list that
// answers (the registry installs its own; until then the plain list of platform/ui does).

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace qaltin::db {

struct pick_request {
    const database* db = nullptr;
    QString table;        // the table the list shows
    QString alias;        // the alias the window holds it under
    QString key_field;    // the answer is this field of the chosen row
    QString order_field;  // the index order the list follows
    QString then_field;   // its second field, when the index has one (empty: none)
    QString search;       // the list starts on the first row whose order key begins with this
    QStringList shown;    // the fields shown in the search box, joined
    // The columns' headers: a field's caption as its form names it (a field without one is
    // headed by its name).
    QHash<QString, QString> captions;
    QVariantMap roles;    // partner pick list: the record whose role flags preset its ticks
    // The caller's filter over a row (field → value, at least its key and shown fields);
    // the list shows and seeks only the rows it lets through. Empty: every row.
    std::function<bool(const QVariantMap&)> filter;
};

// Answers the chosen row's key, or -1 when the user closed the list without choosing.
using pick_list = std::function<qint64(const pick_request&)>;

// The rows a plain pick list shows: each row's key and its shown fields joined, in the
// list's order (order field, then key).
struct pick_list_row {
    qint64 key = 0;
    QStringList shown;
    QString text() const { return shown.join(QString()); }
};
result<QList<pick_list_row>> read_pick_rows(const pick_request& request);
// The first row whose shown text begins with `text` (case ignored), -1 when none.
int find_pick_row(const QList<pick_list_row>& rows, const QString& text);

// The key of the row the user picks, -1 (with the status "Nem történt választás!") when none.
qint64 pick_row(const pick_list& pick, const pick_request& request);

// The generic pick list; empty until one is installed.
void set_generic_pick_list(pick_list list);
pick_list generic_pick_list();

}  // namespace qaltin::db
