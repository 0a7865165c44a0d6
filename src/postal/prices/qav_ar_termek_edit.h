#pragma once
// The product window `qav_ar_termek_edit` without its widgets: its working state (the header,
// the weight bands, the km and zone prices of every band, the extra services), the band, km and
// zone operations of the weight page, the rows of the extra-service page, the validation and
// the save. Nothing reaches the database
// before the save; a save writes the product with all its rows in one transaction (a changed
// product deleted and written anew under new ids), so a failure leaves the stored product as it
// was and the window's entries intact.

#include "postal/prices/qav_termek_sav.h"
#include "postal/prices/qav_termek_tszolg.h"
#include "postal/prices/qav_termek_zona.h"

#include "shell/environment.h"
#include "shell/user.h"

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qaltin::postal {

// Keys of the working rows: a loaded row keeps its stored id, a new one the largest key of its
// table plus one.
struct qav_termek_band {
    int suly_tol = 0;
    int suly_ig = 0;
    int key = 0;
    bool operator==(const qav_termek_band&) const = default;
};

struct qav_termek_km {
    int km_tol = 0;
    int km_ig = 0;
    double ar = 0;
    double afakulcs = 27;
    int kmartipus = 1;
    int band = 0;
    int key = 0;
    // " Ft" or " Ft/km".
    QString unit() const { return u' ' + qav_sav_unit(kmartipus); }
};

struct qav_termek_zone {
    QString zonadefnev;
    double ar = 0;
    double afakulcs = 27;
    int zonadefid = 0;
    int band = 0;
    int key = 0;
};

// An entry of a drop-down list: its text, and the group's or service's id (and a service's
// category code).
struct qav_termek_choice {
    QString text;
    int id = 0;
    QString kod_hsztip;
};

// The call of a product window started without arguments: ("ModRec", 100, 20001) when that
// product is stored, otherwise ("NewRec", the default provider, 0).
QVariantList qav_ar_termek_edit_stand_alone(const shell::radiokornyezet& env);

class qav_ar_termek_edit_logic {
public:
    qav_ar_termek_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // ("NewRec", provider, 0) or ("ModRec", provider, product). False when the window is not
    // to open (said in a message).
    bool open(const QString& mode, int cegid, int termekid);
    QString mode() const { return mode_; }
    int cegid() const { return cegid_; }
    int termekid() const { return termekid_; }
    int win_return() const { return win_return_; }

    // --- header
    QString termeknev;
    int group = -1;    // position in groups(), -1 none
    int service = -1;  // position in services(), -1 none
    int atfutido = 0;
    int merkor_sz = 0;
    int merkor_h = 0;
    int merkor_m = 0;
    const QList<qav_termek_choice>& groups() const { return groups_; }
    const QList<qav_termek_choice>& services() const { return services_; }
    // The warnings of leaving the name box and a number box (empty: none).
    static QString name_left(const QString& text);
    static QString range_left(int value, int maximum);

    // --- weight page
    QList<qav_termek_band> bands;
    QList<qav_termek_km> km_all;
    QList<qav_termek_zone> zone_all;
    // The extra services in list order (`ascr_tszolg`).
    QList<qav_tszolg_row> extras;
    // The selected band (-1: none) and its rows: km rows by km from, zone rows by name (a
    // zone row added since the band was selected stays at the end until it is selected again).
    int selected() const { return selected_; }
    void select_band(int pos);
    QList<qav_termek_km> km_shown() const;
    QList<qav_termek_zone> zone_shown() const;

    static constexpr int band_maximum = 40000;
    static constexpr int km_maximum = 30000;
    // "Hozzáad" of the bands: the new band's lower limit, or nothing (refused, told).
    std::optional<int> band_new_lower() const;
    // The dialog's answer: the band appended and selected.
    void band_append(int lower, int upper);
    // "Töröl" of the bands: the last band with its prices, after the question.
    bool band_delete_last();

    // "Hozzáad" of the km rows: the dialog's range and offered values, or nothing (refused,
    // told). The lower limit is always fixed.
    struct km_offer {
        int limit_min = 0;
        int limit_max = km_maximum;
        qav_sav_values values;
    };
    std::optional<km_offer> km_new() const;
    void km_append(const qav_sav_values& v);
    bool km_delete_last();
    // "Módosít" of the shown km row: its range (both limits fixed) and values, or nothing
    // (refused, told); the dialog's answer changes price, kind and VAT rate only.
    std::optional<km_offer> km_change(int shown_pos) const;
    void km_changed(int shown_pos, const qav_sav_values& v);

    // The provider's zones by name (`ascr_zonadef`).
    const QList<qav_termek_zonadef>& zonadef() const { return zones_; }
    // The zone-and-price dialog: the chosen zone's position (1 or more) with the values
    // edited in place, or -1 when closed without "Ok".
    using zone_dialog = std::function<int(qav_zonaar_values&)>;
    // `get_zona_zonaar` for the shown zone row `shown_pos` (-1: a zone is added), its price
    // and VAT rate coming in and, after "Ok", going back: the chosen zone's position in
    // zonadef() counted from 1, -1 (closed without "Ok"), -101 (the provider has no zone) or
    // -102 (no zone left), the last two told.
    int get_zona_zonaar(int shown_pos, double& ar, double& afakulcs, const zone_dialog& dialog);
    // "Hozzáad", "Töröl" (after the question) and "Módosít" of the zone pane: true when the
    // rows changed; a refusal is told.
    bool zone_add(const zone_dialog& dialog);
    bool zone_delete(int shown_pos);
    bool zone_change(int shown_pos, const zone_dialog& dialog);

    // --- extra-service page
    // The kinds by name (`ascr_tobbletszolgtip`).
    const QList<qav_tszolg_kind>& tszolg_kinds() const { return kinds_; }
    // The extra-service editor: given the kinds offered, the product's rows and the row to
    // edit, it answers the chosen kind's position among those offered (1 or more) with the
    // row edited in place (its key left alone), or -1 when closed without "Ok".
    using tszolg_dialog =
        std::function<int(const QList<qav_tszolg_kind>& offered, const QList<qav_tszolg_row>& rows, qav_tszolg_row& row)>;
    // `get_tobbletszolgdata` for `row` (the empty row when adding): the chosen kind's position
    // in tszolg_kinds() counted from 1, -1 (closed without "Ok") or -101 (no kind left).
    int get_tobbletszolgdata(qav_tszolg_row& row, const tszolg_dialog& dialog) const;
    // "Hozzáad", "Töröl" (after the question) and "Módosít" of the extra services: true when
    // the rows changed; a refusal is told.
    bool tszolg_add(const tszolg_dialog& dialog);
    bool tszolg_delete(int pos);
    bool tszolg_change(int pos, const tszolg_dialog& dialog);

    // --- validation and save
    enum class focus { none, name, group, service, atfutido, width, length, height, band_add, km_add };
    struct check {
        int code = 100;
        focus to = focus::none;
    };
    // `adatellenorzes`: 100, or the code of the first failed check (told).
    check adatellenorzes();
    // `adatmentes`: true when saved; the window's result is then the new product id.
    bool adatmentes(focus* to = nullptr);

private:
    int next_key(const QList<int>& keys) const;

    shell::radiokornyezet env_;
    shell::dolgozo worker_;
    std::optional<db::database> db_;
    QString mode_;
    int cegid_ = 0;
    int termekid_ = 0;
    int win_return_ = 0;
    int selected_ = -1;
    QList<qav_termek_choice> groups_;
    QList<qav_termek_choice> services_;
    QList<qav_termek_zonadef> zones_;
    QList<qav_tszolg_kind> kinds_;
    // The keys of the selected band's zone rows in their shown order.
    QList<int> zone_order_;
};

}  // namespace qaltin::postal
