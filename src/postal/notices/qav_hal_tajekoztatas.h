#pragma once
// The temporary-closure notices of a provider without their widgets: the notice editor
// `qav_hal_tajekoztatas_edit` on the element edit frame (database opened and given back, the
// notice's record copy, "Teszt", a vanished notice shown read-only), its two element lists
// (the closed elements and the one substitute, an element or an other address with opening
// periods), the element-type picker, the other-address dialog and the notice list's query,
// delete and network entry.
//
// A save rewrites a stored notice as a new one in one transaction: the stored rows with their
// other addresses and periods go and the new rows come together, so a failure keeps the stored
// notice whole. Every "cim" row keeps its own address: the first substitute's is the one the
// editor shows and the dialog edits, any further one (a notice brought in from elsewhere) is
// copied as it was stored.

#include "postal/base/qav_list.h"
#include "postal/edit/qav_element_edit.h"
#include "postal/lists/qav_element_list.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace qaltin::postal {

inline const QString qav_notice_cim = QStringLiteral("cim");
inline const QString qav_side_helyettesitett = QStringLiteral("helyettesitett");
inline const QString qav_side_helyettesito = QStringLiteral("helyettesito");

// A kind of element a notice names: its table, its line in the type picker, its caption in the
// editor's lists, the information when the provider has none, its name in the duplicate
// message and the list that picks one (empty for the other address).
struct qav_notice_type {
    QString table;
    QString picker_caption;
    QString row_caption;
    QString nothing_to_choose;
    QString duplicate_name;
    QString list_window;
};
// The five element kinds in the picker's order, then the other address.
const QList<qav_notice_type>& qav_notice_types();
const qav_notice_type* qav_notice_type_of(const QString& table);

// The element-type picker `qav_hal_tajekoztatas_get_elemtipus`: the kinds offered on a side
// ("helyettesito" and an empty side offer the other address too), and its "OK" on the chosen
// table (empty: nothing chosen, told; nothing answered).
QList<qav_notice_type> qav_elemtipus_choices(const QString& side);
std::optional<QString> qav_elemtipus_ok(const QString& chosen);

// A time box left with `typed` ("hh:mm", blanks count as 0): the stored form "hh:mm:00", or
// nothing after the message on an hour or minute out of range.
std::optional<QString> qav_notice_time_left(const QString& typed);

// One row of the editor's element lists.
struct qav_notice_row {
    QString tipus;
    int id = 0;  // "cim": 1 the address held in the editor, above 99 a stored address
    QString caption, description;
    // A "cim" row other than the first substitute: its stored address and periods.
    std::optional<qav_cim_record> own_cim;
    QList<qav_idokoz_row> own_periods;
};

class qav_hal_tajekoztatas_edit : public qav_element_edit {
public:
    qav_hal_tajekoztatas_edit(const shell::radiokornyezet& env, const shell::dolgozo& worker);

    // The call (category, "NewRec", network id), (category, "ModRec", notice id) or none
    // ("Teszt"): the frame's opening, then the notice's elements. 1, the frame's refusals, or
    // -15 when the element rows cannot be read (told; the editor does not open).
    int start(const QVariantList& args);

    // The closed elements and the substitutes, each in the order of their rows.
    QList<qav_notice_row> helysitett, helysito;
    QList<qav_notice_row>& rows(bool substituting) { return substituting ? helysito : helysitett; }

    // The record's fields as the controls edit them.
    QDate date(const char* field) const { return element.value(QLatin1String(field)).toDate(); }
    QString text(const char* field) const { return element.value(QLatin1String(field)).toString(); }
    void set(const char* field, const QVariant& v) { element.insert(QLatin1String(field), v); }

    // What shows: the closed list, the substitute list and its "Hozzáad", the periods panel.
    bool helysitett_shown() const { return !helysitett.isEmpty(); }
    bool helysito_shown() const { return !helysito.isEmpty(); }
    bool helysito_add_shown() const { return helysito.isEmpty(); }
    bool periods_shown() const { return !helysito.isEmpty() && helysito.first().tipus == qav_notice_cim; }

    // The provider whose elements may be picked: that of the notice's network.
    int picker_provider() const { return own_provider(); }
    // Whether the provider has an element of `table` in the editor's category; false after the
    // kind's information (or a read failure, told).
    bool has_choice(const QString& table) const;
    // A picked element (or, for "cim", the address the dialog accepted: id 1) appended to a
    // list; false when either list holds it already (told).
    bool add_element(bool substituting, const QString& table, int id);

    // "Töröl" of a list on the row at `at` (-1: none selected).
    enum class list_torol { none, empty, no_selection, declined, removed };
    list_torol delete_element(bool substituting, int at);

    enum class notice_focus {
        none, add_helysitett, period_new, datum_tol, datum_ig, ido_tol, ido_ig, akadalytip, akadalyoka, kiterjedes, tajmod
    };
    struct notice_answer {
        bool close = false;
        bool continued = false;  // saved, and the next new notice is entered in the same window
        notice_focus to = notice_focus::none;
    };
    // `adatellenorzes`: the first failing check's answer (told), nothing when all pass.
    std::optional<notice_answer> adatellenorzes() const;
    // `adatmentes`: the checks, the rewrite in one transaction and, for a new notice, the
    // question whether another follows.
    notice_answer save();

    // The description of a list row from its table and id.
    void describe(qav_notice_row& row) const;

protected:
    void read_own() override;

private:
    // The writes of one save on copies; false when a step failed (told).
    bool write_all(QVariantMap& notice, QList<qav_notice_row>& closed, QList<qav_notice_row>& subs, qav_cim_record& cim,
                   QList<qav_idokoz_row>& periods) const;
};

// The other-address dialog `qav_hal_tajekoztatas_get_egyebcim` over the editor's address
// record: its postcode from the postcode list and its street. It writes nothing to the
// database.
class qav_hal_tajekoztatas_get_egyebcim {
public:
    explicit qav_hal_tajekoztatas_get_egyebcim(qav_hal_tajekoztatas_edit& editor);
    // An address whose postcode is no longer stored loses it.
    void open();
    QString irszam() const;
    QString varos() const;
    int irszamid() const { return editor_.ocim.id_irszam; }
    QString& uhsz() { return editor_.ocim.uhsz; }
    // The postcode list's answer: false when nothing changed.
    bool take_irszam(int irszamid) { return editor_.take_irszam(irszamid); }
    enum class focus { none, street };
    struct ok_answer {
        bool accepted = false;
        focus to = focus::none;
    };
    // "OK": the postcode and the street checked (told); accepted, the street is trimmed.
    ok_answer ok();

private:
    qav_hal_tajekoztatas_edit& editor_;
};

// --- the notice list

// The words of the notice network's header (element type "8"), made silently.
const qav_element_words& qav_hal_tajekoztatas_words();
// The notice network of the provider and the category, made silently when missing; nothing
// (told) when the provider, the category or a notice table is missing.
std::optional<qav_element_header> qav_hal_tajekoztatas_header(const shell::radiokornyezet& env, const shell::dolgozo& worker,
                                                              int cegid, const QString& category);
// The list of the header's notices, one row per notice by start date and time, with the
// description of its substitute.
qav_list_def qav_hal_tajekoztatas_list_def(const qav_element_header& header);
// The description of a notice's substitute as the list shows it, over the postal database
// attached as "qav": an SQL expression on the substitute row `s` (empty when nothing matches).
QString qav_helysito_description_sql();

// A notice with its element rows, the addresses of its "cim" rows and their periods, in one
// transaction: 1 (also when it is not there), -2 (no database), -3 (tables), -5 (failed;
// nothing deleted).
int c_del_hal_tajekoztatas(const QString& data_dir, int id);

}  // namespace qaltin::postal
