#pragma once
// The pre-selection tick list without its window: the rows of `delpreselect` with their
// ticks, the anchor row, and the range toggle of a press on the tick (Shift toggles every
// row from the anchor to the pressed one). Ok hands back the ids of the ticked rows.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace qaltin::station::picklists {

// The 16 columns: header and field.
struct premarker_column {
    QString header;
    QString field;
};
const QList<premarker_column>& premarker_columns();

class premarker {
public:
    explicit premarker(QList<QVariantMap> rows) : rows_(std::move(rows)) {}

    int count() const { return int(rows_.size()); }
    const QVariantMap& row(int i) const { return rows_.at(i); }
    bool ticked(int i) const { return rows_.at(i).value(QStringLiteral("onoff")).toBool(); }
    int anchor() const { return anchor_; }
    // The row being left becomes the anchor.
    void leave(int row) { anchor_ = row; }
    // `multiselect`: a press of the mouse button (1 left) with the shift state (0 none,
    // 1 Shift) on the tick of the row; other buttons and states do nothing.
    void multiselect(int button, int shift, int row);
    // The ids (`halozatid` of the network rows or `siteid` of the station rows) of the
    // ticked rows, in row order.
    QList<qint64> ticked_ids(const QString& id_field) const;

private:
    void toggle(int row);

    QList<QVariantMap> rows_;
    int anchor_ = 0;
};

// The rows of `delpreselect` in the work directory's tables, in stored order.
result<QList<QVariantMap>> read_premarker_rows(const db::database& db);
// The same from the tables of the work directory tmpdir (which must exist).
result<QList<QVariantMap>> load_premarker_rows(const QString& tmpdir);

}  // namespace qaltin::station::picklists
