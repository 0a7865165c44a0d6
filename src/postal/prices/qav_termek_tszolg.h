#pragma once
// The extra services of a product without widgets: the kinds (`ardef_tobbletszolgtip`), a
// product's rows with their shown texts, which kinds may still be added, the band overlap
// test, and the extra-service editor's checks in their order and the row it writes. What the
// editor gets and gives back travels in its arguments.

#include <QList>
#include <QString>

#include <optional>

namespace qaltin::postal {

// A kind of extra service.
struct qav_tszolg_kind {
    QString tsztipnev;
    bool egyeb = false;      // "other": told apart by its description, counted by `maxoccurs`
    bool pluszinfo = false;  // has detail values on a page of its own
    int maxoccurs = 1;
    QString xmlname;
    QString dimenzio;
    int tsztipid = 0;
};

// The detail page of a kind, chosen by its `xmlname`.
enum class qav_tszolg_page { none, ertbiz, idogar, korfuvar, raktar, ugyint, utanvet, varakozas, unknown };
qav_tszolg_page qav_tszolg_page_of(const qav_tszolg_kind& kind);

// An extra-service row; the defaults are the empty row. A value that does not apply to the
// row's kind is -1 (false for `korf_arpci`).
struct qav_tszolg_row {
    // The shown texts of the list's seven columns.
    QString disp_tipus, disp_leiras, disp_alapdij, disp_fd_alapter, disp_fd_targyer, disp_afakulcs, disp_plusz;
    QString tsztipnev;
    QString leiras;
    double alapdij = 0;
    double fd_alapter = 0;
    double fd_targyer = 0;
    double afakulcs = 27;
    QString fixar;  // "I" fixed, "N" by intervals, "u" not applicable
    double sav_tol = -1;
    double sav_ig = -1;  // 0 or below: open-ended
    int sav_alape = -1;
    QString dimenzio;
    double idogar_ora = -1;
    int korf_minci = -1;
    bool korf_arpci = false;
    int id_idogar = 0;
    int id_tsztip = 0;
    int key = 0;  // a stored row's `tszolgid`, or the window's own key; 0 new
};

// The position in `kinds` of the row's kind, -1 when it is none of them.
int qav_tszolg_kind_of(const QList<qav_tszolg_kind>& kinds, int tsztipid);

// `fill_tszolg_x_disp`: the row's shown texts from its values (kind looked up by its id).
void qav_tszolg_fill_disp(qav_tszolg_row& row, const QList<qav_tszolg_kind>& kinds);
// The detail text of a row of a kind.
QString qav_tszolg_plusz(const qav_tszolg_row& row, const qav_tszolg_kind& kind);

// The kinds still on offer (their positions in `kinds`, in order) for a product's rows;
// `changed_kind` is the kind id of the row being changed, 0 when adding.
QList<int> qav_tszolg_offer(const QList<qav_tszolg_kind>& kinds, const QList<qav_tszolg_row>& rows, int changed_kind);

// `chk_pluszinfo_sav_tolig`: the number (from 1) of the first row of the kind, other than the
// row keyed `own_key`, whose band conflicts with the given one; 0 when none does. `fixar` is
// "I" for a fixed price, "N" by intervals, "u" for the value bands.
int qav_tszolg_overlap(const QList<qav_tszolg_row>& rows, int own_key, int tsztipid, const QString& fixar, double tol, double ig);

// What the editor's boxes hold at "Ok" (numbers read from their cleaned texts).
struct qav_tszolg_entry {
    int kind = -1;  // position among the kinds offered, -1 none chosen
    QString leiras;
    double alapdij = 0;
    double fd_alapter = 0;
    double fd_targyer = 0;
    double afakulcs = 0;
    bool fix = false;
    double sav_tol = 0;
    double sav_ig = 0;
    int sav_alape = 0;
    int korf_minci = 0;
    bool korf_arpci = false;
    int id_idogar = 0;  // 1 to 4, 0 none
    double idogar_ora = 0;
};

// Where a refusal puts the focus.
enum class qav_tszolg_focus {
    none,
    kind,
    leiras,
    alapdij,
    fd_alapter,
    fd_targyer,
    afakulcs,
    sav_tol,
    sav_ig,
    sav_alape,
    korf_minci,
    idogar
};
struct qav_tszolg_refusal {
    QString text;
    qav_tszolg_focus focus = qav_tszolg_focus::none;
};

// The editor's `adatmentes` checks in their order (title "Beviteli hiba"): nothing when the
// entry passes. `rows` are the product's rows, `own_key` the key of the row edited.
std::optional<qav_tszolg_refusal> qav_tszolg_check(const qav_tszolg_entry& e, const QList<qav_tszolg_kind>& offered,
                                                   const QList<qav_tszolg_row>& rows, int own_key);
// The row written from a passed entry: its values and kind; the key stays as given.
qav_tszolg_row qav_tszolg_write(const qav_tszolg_entry& e, const qav_tszolg_kind& kind, int key);

}  // namespace qaltin::postal
