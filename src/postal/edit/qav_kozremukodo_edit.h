#pragma once
// The contributor window `qav_hal_kozremukodo_edit` on the element edit frame, without its
// widgets: the company data, the kind (category '1' only), the activity flags and the services
// of kind 'B' of the window's category, ticked by the contributor's links. Its checks come
// before the address and after the coordinates; a save writes the address, the contributor and
// the links that the ticks add or take away in one transaction, links to services outside the
// grid kept. A tax number is eight digits, a hyphen, one digit, a hyphen and two digits.

#include "postal/edit/qav_element_edit.h"

namespace qaltin::postal {

// The contributor window's table, words and sections.
const qav_element_edit_def& qav_hal_kozremukodo_edit_def();

// A row of the services work table `ew_hkmszolgfulllist`.
using qav_kmszolg_row = qav_szolg_row;

// The services of kind 'B' of a category, whatever their `statusz`, by kind and name, unticked.
// False when they cannot be read (`rows` empty).
bool q_make_ew_hkmszolgfulllist(const db::database& db, const QString& category, QList<qav_kmszolg_row>& rows);

// A kind of the kind list `akmtipus`.
struct qav_kmtipus {
    QString kmtipus;
    int kmtipusid = 0;
};

// The whole form "99999999-9-99" of a tax number.
bool qav_adoszam_valid(const QString& adoszam);
// What the save takes: the whole form, or the first eight digits with the mask's empty rest
// ("12345678--").
bool qav_adoszam_savable(const QString& adoszam);

class qav_kozremukodo_edit : public qav_element_edit {
public:
    qav_kozremukodo_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // The services grid and the kind list, by name.
    QList<qav_kmszolg_row> szolgaltatasok;
    QList<qav_kmtipus> akmtipus;

    // The kind is asked for in category '1' only.
    bool kind_shown() const { return category() == QStringLiteral("1"); }
    // The company boxes left with `typed`: what the save will refuse is told as a status text.
    void cegnev_left(const QString& typed) const;
    void adoszam_left(const QString& typed) const;
    void cgjszam_left(const QString& typed) const;
    // A kind chosen in the list (0: none): a kind not stored is told and not taken.
    void kmtipus_chosen(int kmtipusid);

protected:
    bool open_own() override;
    void read_own() override;
    std::optional<save_answer> check_first() override;
    std::optional<save_answer> check_last() override;
    bool write_own(const db::database& db, const QVariantMap& el) override;
};

}  // namespace qaltin::postal
