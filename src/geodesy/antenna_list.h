#pragma once
// The rows of the antenna pick lists without their window: `antenna_grid` over the headers
// of the pattern store, `ant_grid` over the reference table `ant`, in the order the caller
// asks for, and the type-ahead search over the list's keys.

#include "geodesy/antenna_pattern.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qaltin::geodesy {

// The order the caller has the header table in.
enum class antenna_order { aksp, anttipus };

struct antenna_pick {
    qint64 rowid = 0;
    QString akod, sik, pol;
    // code (padded to its width) + plane + polarisation, as the callers seek it
    QString key(int code_width = antenna_code_width) const;
};

// The type-ahead of `antenna_grid` over the keys of the rows in the list's order.
class antenna_type_ahead {
public:
    static QString felirat() { return QStringLiteral("Antenna kiválasztása listából      "); }

    explicit antenna_type_ahead(QStringList keys) : keys_(std::move(keys)) {}
    // A typed character or Backspace; answers the row to show (current_row when nothing
    // moves; -1 for none). A miss shows "Nem található ilyen kezdetű kifejezés!".
    int type(QChar c, int current_row);
    int backspace(int current_row);

    QString kifejezes() const { return kifejezes_; }
    QString caption() const;

private:
    int seek(int current_row) const;

    QStringList keys_;
    QString kifejezes_;
};

enum class antenna_list_kind { antenna_grid, ant_grid };

// What a pick list shows: its column headers, the rows (their picks, their cells and the
// keys the type-ahead searches) and the row to start on.
struct antenna_list {
    QStringList headers;
    QList<antenna_pick> picks;
    QList<QStringList> cells;
    QStringList keys;
    int start_row = 0;
};

// The rows of the store's header table (antenna_grid) or of `ant` (ant_grid) in the given
// order, starting on the row current_rowid (the first row when absent). A missing table
// gives an empty list.
antenna_list read_antenna_list(antenna_list_kind kind, const db::database& db, antenna_order order,
                               qint64 current_rowid = 0);

// The reference directory's tables of the running environment, where `ant` lives.
result<db::database> open_reference_tables();

}  // namespace qaltin::geodesy
