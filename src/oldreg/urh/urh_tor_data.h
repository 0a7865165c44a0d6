#pragma once
// The tower data generator's logic (`tor_data`): the site's terrain height, the effective
// antenna heights in the twelve directions 0 … 330 and in the three main directions from the
// terrain model, and the ERP in the twelve directions from the main-direction ERPs through
// the antenna pattern, all in the one-row work table `tmptor` of the work directory. "Memo"
// hands the twelve directions to the station's tower record in memory; the registry changes
// only when the window saves.

#include "oldreg/records.h"

#include "geodesy/antenna_pattern.h"
#include "geodesy/terrain/dtm_vez.h"
#include "platform/db/database.h"
#include "shell/environment.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace qaltin::oldreg {

struct tor_inputs {
    double eovx = 0, eovy = 0, antmag = 10;
    double foir[3] = {0, 0, 0};
    double foheff[3] = {0, 0, 0};
    double foerp[3] = {-99.9, -99.9, -99.9};
};

class tor_data {
public:
    // "GEN_FROM_OUALL" with the station and its tower record, or "GEN_FROM_DATABASE" with the
    // alias of an open station table (then "Memo" writes nothing). `kilepes` tells that the
    // window does not open (its status text said why).
    tor_data(const QString& muvelet, const shell::radiokornyezet& env, const urhallomas* station, urhtorony* tower,
             const QString& station_alias = QString());

    bool kilepes = false;
    tor_inputs in;
    // The antenna of the ERP: its pattern key and type; empty when none is identified.
    QString akod, sik, pol, anttipus;
    // The terrain model's directories and interruption; the setup's by default.
    geodesy::terrain::dtm_vez_options terrain;

    // A field of the `tmptor` row, and a hand edit of it.
    QVariant value(const QString& field) const { return row_.value(field); }
    void set(const QString& field, const QVariant& v);

    void heff12();                 // "heff"
    void erp12();                  // "ERP"
    void site_height();            // "Telephely magassága:"
    void main_heff(int n);         // "Főirány" n (1 … 3)
    // The pattern chosen from the list by its key (code, plane, polarisation joined);
    // false after "Nem történt választás!" for an empty or unknown key.
    bool choose_antenna(const QString& aksp);
    // "Memo": the directions, heights and ERPs into the tower record.
    void memo();

    const std::optional<geodesy::antenna_store>& store() const { return store_; }

private:
    void flush();
    QString muvelet_;
    const urhallomas* station_ = nullptr;
    urhtorony* tower_ = nullptr;
    std::optional<geodesy::antenna_store> store_;
    std::optional<db::database> work_;
    QVariantMap row_;
};

}  // namespace qaltin::oldreg
