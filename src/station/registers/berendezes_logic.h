#pragma once
// The equipment register without its widgets: the equipment type on screen as an in-memory
// record with its default antenna and its filter curves, the values derived when a field is
// left, and the save, delete (with the re-pointing of its users), copy and stepping of
// `qev_berendezes`. A save writes the row and its curves in one transaction, never from a
// curve work table that missed a write.

#include "station/registers/filter_curves.h"
#include "station/registers/register_frame.h"

#include "shell/user.h"

#include <QVariantMap>

namespace qaltin::station {

inline const QString msg_odd_sensitivity = QStringLiteral(
    "Én elég furának találom azt a érzékenységi adatot!\r\nHa csak adója van, akkor írj be -999.9 dBW-ot!");
inline const QStringList sensitivity_fields{QStringLiteral("reclev_ber106"), QStringLiteral("reclev_ber103"),
                                            QStringLiteral("reclev_min")};

// A sensitivity above -90 dBW, or from -998 to -160 dBW, is not one a receiver has.
bool sensitivity_odd(double dbw);

class berendezes_register : public register_rules {
public:
    explicit berendezes_register(registry_session& session);
    registry_session& session() { return session_; }

    // Creates the filter work table; false with the message shown.
    bool create_work_table(const shell::radiokornyezet& env) override;
    filter_curves& curves() { return curves_; }
    void set_pick_list(pick_list list) { pick_ = std::move(list); }

    bool read(qint64 berid) override;
    bool read_last() override;
    void new_record() override;
    // The shown record as the model of a new one: no key, no type or name, the rest kept.
    void copy_record();
    // The antenna of the key as the type's; false (told) when it could not be read, and the
    // type keeps its antenna.
    bool set_antenna(qint64 antid);

    curve_ids ids() const;
    void set_ids(curve_ids ids);
    // The curve operations of the filter page, on the record's curve ids; false when refused
    // or (told) when the work table did not take them.
    bool set_point(curve_dir d, qint64 deltahz, double csill, bool mirror);
    bool take_over(curve_dir d, bool share);
    bool detach(curve_dir d);

    // Transmit bandwidth left: the receive bandwidth and the protection follow it.
    void txsavsz_left();
    // A sensitivity field left: the warning for an odd value (answers whether it was
    // shown); -999.9 marks a transmitter only in all three.
    bool sensitivity_left(const QString& field);

    // False when refused or failed; the focus field then names where to go.
    bool save(const shell::dolgozo& worker, QString* focus_field = nullptr);
    bool remove(const shell::dolgozo& worker) override;
    void step(int step) override;

    QVariantMap oberendezes;
    QVariantMap oberantenna;
    qint64 key() const override { return oberendezes.value(QStringLiteral("berid")).toLongLong(); }

private:
    // The tables whose rows name an equipment type by `berid`, with their counts for key; a
    // count that cannot be read is a failure.
    result<QList<std::pair<QString, qint64>>> users(qint64 berid) const;
    bool delete_row(qint64 berid, qint64 replacement);

    registry_session& session_;
    filter_curves curves_;
    pick_list pick_;
};

}  // namespace qaltin::station
