#pragma once
// The channel-name table `csatornanev` without its widgets: its rows in one of the two
// orders, every edit written at once through the field rules, new and next channels, and the
// deletion of a marked row. Each change needs the user's right to modify the registry.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/result.h"
#include "shell/user.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace qaltin::station {

// The name of the next channel: the number at the end of the name counted up, its zeros
// kept ("CH07" → "CH08", "CH99" → "CH100"); "?Ch0001" for an empty name; a "?" appended to
// a name shorter than three characters or not ending in a digit.
QString next_channel_name(const QString& name);
// The row of the next channel: the next name and both frequencies raised by the transmit
// bandwidth (Hz); every other field as it is.
QVariantMap next_channel(const QVariantMap& row);

inline const QStringList csatornanev_columns{
    QStringLiteral("csatnev"), QStringLiteral("afr"),     QStringLiteral("vfr"),     QStringLiteral("frhj"),
    QStringLiteral("sav"),     QStringLiteral("txadasmod"), QStringLiteral("txsavsz"), QStringLiteral("rxsavsz"),
    QStringLiteral("cegnev")};
// The captions of those fields in the window's grid, by which messages name them.
inline const QStringList csatornanev_captions{
    QStringLiteral("Csatornanév"),   QStringLiteral("Adófr. [MHz]"),  QStringLiteral("Vevőfr. [MHz]"),
    QStringLiteral("Hasz.jellege"),  QStringLiteral("Sáv"),           QStringLiteral("Tx adásmód"),
    QStringLiteral("Tx sávsz. [Hz]"), QStringLiteral("Rx sávsz. [Hz]"), QStringLiteral("Cégnév")};

class csatornanev_table {
public:
    enum class order { csatnev, avfr };

    csatornanev_table(db::database db, db::table_def def, shell::dolgozo worker);

    void set_order(order o);
    order current_order() const { return order_; }
    void reload();

    int row_count() const { return int(rows_.size()); }
    const QVariantMap& row(int i) const { return rows_[i]; }
    // The row of a stored rowid, -1 when it is not shown.
    int index_of(qint64 rowid) const;

    // Writes one field of a row at once; refused (with the message shown) without the
    // right or when the value breaks the field's rules; the row keeps its stored value.
    bool set_value(int row, const QString& field, const QVariant& value);
    // New empty channel "NewCsatNev"; answers its row, -1 when refused.
    int add_new();
    // The next channel after a row; answers its row, -1 when refused.
    int add_next(int row);
    // Deletes a marked row; false when refused.
    bool remove(int row);

private:
    int insert_row(const QVariantMap& values);

    db::database db_;
    db::table_def def_;
    shell::dolgozo worker_;
    order order_ = order::csatnev;
    QList<QVariantMap> rows_;  // field → value, plus "rowid"
};

}  // namespace qaltin::station
