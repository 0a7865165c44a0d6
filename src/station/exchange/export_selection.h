#pragma once
// The export page's choice of networks: the selection table `halselect2xmlexp` (one row per
// registry network that has a station, with the data of its first station), the ticks set
// by the three code patterns (`sync_sqlpho_tabla`) and the grid's order, whose key is built
// from fixed-width parts by header clicks (`tabla_idx_getkey`). Widget-free: the window
// shows the rows, the messages and the status texts these functions hand back.

#include "platform/db/database.h"
#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qaltin::station::exchange {

struct selection_row {
    bool recsel = false;
    QString partnerkod, halozatkod, okiratszam, okitip, ervido, allomaskod, allomasnev, cim;
    QString adofr, vevofr, azimut, pnev, statusz;
    qint64 qorappid = 0, halozatid = 0, partnerid = 0, siteid = 0;
};

inline const QString msg_selection_fill_failed =
    QStringLiteral("Sikertelen volt az átmeneti adatbázis feltöltése a választáshoz.");
// The window's warning when its selection cannot be made at all; it closes by itself.
inline const QString msg_selection_not_made = QStringLiteral("Nem tudtam megnyitni az összes átmenti táblát, ezért kilépek!");

// `cr_dbf_halselect2xmlexp` with its filling: partners by code, their networks by network
// code and document number, each network with a station as one row.
result<QList<selection_row>> fill_selection(const db::database& registry);

// The code rule of the patterns: "*" any run, "?" one character, the rest itself (case
// counts); trailing blanks of either side do not count.
bool code_matches(const QString& code, const QString& pattern);

// One field of the table as the grid and the order key know it.
enum class field_kind { character, integer, logical };
struct selection_field {
    const char* name;
    const char* caption;  // the grid's header; empty for a field the grid does not show
    field_kind kind;
    int width;  // of a character field
};
const QList<selection_field>& selection_fields();
const selection_field* selection_field_named(const QString& name);

// A key part: a field turned into fixed-width text.
struct key_part {
    QString field;
    int width = 0;
    bool operator==(const key_part&) const = default;
};
using order_key = QList<key_part>;
int key_length(const order_key& key);
// partnerkod + halozatkod + okiratszam + allomaskod at their full widths (74 characters).
order_key initial_order();
QString key_text(const selection_row& row, const order_key& key);
// The captions of the key's columns joined by "+ " ("???" for a part the grid lacks).
QString order_label(const order_key& key);

// A box the window shows: its title, its text, and whether it is a warning or information.
struct notice {
    QString title;
    QString text;
    bool warning = true;
};

enum class key_operation { replace, add };  // "New", "Add"
struct key_answer {
    std::optional<order_key> key;  // none: the order stays as it is
    QList<notice> notices;
};
// `tabla_idx_getkey`: the new key for a click on the column of field.
key_answer tabla_idx_getkey(key_operation op, const QString& field, const order_key& current);

inline const QString status_no_combination = QStringLiteral("Na erre a kombinációra még nem oktatott ki senki!");

// The table as the window holds it: the rows in stored order, the order in force and the
// current row.
class export_selection {
public:
    explicit export_selection(QList<selection_row> rows = {});

    const QList<selection_row>& rows() const { return rows_; }
    // The rows in the order in force.
    QList<int> ordered() const { return order_; }
    const order_key& key() const { return key_; }
    bool ascending() const { return ascending_; }
    // The stored index of the current row, -1 when there is none.
    int current() const { return current_; }
    void set_current(int stored_index) { current_ = stored_index; }
    void set_tick(int stored_index, bool ticked);
    int ticked_count() const;
    QString label() const { return order_label(key_); }

    // `sync_sqlpho_tabla`: the ticks by the three patterns, the first ticked row current;
    // the status text to show with a bell.
    QString sync_patterns(const QString& partnerkod, const QString& halozatkod, const QString& okiratszam);

    // A header's mouse-down (button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4
    // Alt) on the column of field.
    struct click_answer {
        QList<notice> notices;
        QString status;  // shown in the status bar
        bool bell = false;
    };
    click_answer header_mousedown(const QString& field, int button, int shift);
    // The order on key, ascending, keeping the current row.
    void order_by(const order_key& key);

private:
    QList<selection_row> rows_;
    QList<int> order_;
    order_key key_;
    bool ascending_ = true;
    int current_ = -1;
    void sort();
};

}  // namespace qaltin::station::exchange
