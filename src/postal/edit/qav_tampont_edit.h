#pragma once
// The support-point window `qav_hal_tampont_edit` on the element edit frame, without its
// widgets, and the outer-area dialog `qav_kulterdef`. A support point has its serving post
// office (one of its own provider's permanent service points), its route number and served-
// address count, its stay periods and its outer areas. The outer areas are the work rows of
// `ew_htpkulterlist`, whose `recordid` is their state: above 0 stored, 0 new, below 0 marked
// for deletion. A save writes the address, the periods, the support point and its outer areas
// in one transaction: a failed outer area leaves no new support point behind.

#include "postal/edit/qav_element_edit.h"

namespace qaltin::postal {

const qav_element_edit_def& qav_hal_tampont_edit_def();

// A row of the outer-area work table `ew_htpkulterlist`.
struct qav_kulter_row {
    QString irszam, varos, kulterulet;
    int id_irszam = 0;
    int recordid = 0;
};

// The outer areas of the support point `id_tampont` whose postcode row exists, by postcode and
// name. -1 when they cannot be read (`rows` empty).
int q_make_kulterlist(const db::database& db, int id_tampont, QList<qav_kulter_row>& rows);

// A row put into its place by postcode and name; answers where it went.
int qav_kulter_insert(QList<qav_kulter_row>& rows, const qav_kulter_row& row);

class qav_tampont_edit : public qav_element_edit {
public:
    qav_tampont_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // The outer areas as the grid shows them.
    QList<qav_kulter_row> kulter;
    // The serving post office's name and identifier.
    QString hely_neve, hely_azon;

    // The list's answer: a found office becomes the serving one. False when nothing changed.
    bool take_office(int id);
    // "Töröl" on the outer area at `at`, by its state, with a bell each time.
    enum class kulter_torol { none, removed, marked, unmarked };
    kulter_torol kulter_delete(int at);

protected:
    void read_own() override;
    std::optional<save_answer> check_first() override;
    std::optional<save_answer> check_last() override;
    bool write_own(const db::database& db, const QVariantMap& el) override;
    void commit_own() override;
    void continue_own() override;

private:
    // The outer areas as the save left them, taken over once it is committed.
    QList<qav_kulter_row> written_;
};

// The outer-area dialog's logic: a settlement picked by its postcode, a name, and "Beállítás",
// which appends the area to the support point's outer areas as a new row.
class qav_kulterdef {
public:
    explicit qav_kulterdef(const db::database& db) : db_(db) {}
    // The postcode list's answer: found, the settlement; not found, none. False when it was
    // below 1 and nothing changed.
    bool take_irszam(int irszamid);
    int irszamid() const { return irszamid_; }
    QString irszam() const { return irszam_; }
    QString varos() const { return varos_; }
    QString varosresz() const { return varosresz_; }
    QString megyenev() const { return megyenev_; }
    // "Beállítás" with the typed name: refused without a postcode or a name (told; `name_focus`
    // when the name is to get the focus), else appended to `rows` and true.
    bool beallitas(const QString& name, QList<qav_kulter_row>& rows, bool* name_focus = nullptr) const;

private:
    db::database db_;
    int irszamid_ = 0;
    QString irszam_, varos_, varosresz_, megyenev_;
};

}  // namespace qaltin::postal
