#pragma once
// The station registry window's data, without widgets: one network with one of its
// stations, as memory records (copies of the stored rows) and the station's cells,
// frequencies and links as rows held by the sheet while they are edited. Loading fills
// them from the registry; the save writes them back in one transaction; a station is
// deleted with everything below it; new cells and the defaults of a chosen equipment or
// antenna are filled in here. The window and the dialogs only read and change this state.

#include "station/registers/register_frame.h"

#include "shell/user.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qaltin::station::registry {

// Row colours of the cells (platform RGB: red + 256 green + 65536 blue); colour number n
// (1..8) is a_rgbhatter()[n - 1].
const QList<int>& a_rgbhatter();
// The colour number of the k-th loaded cell (k from 0) and of a new cell with id -n.
int loaded_cell_colour(int k);
int new_cell_colour(qint64 temp_id);

// A removed cell or frequency stays in the sheet until the save, marked.
inline constexpr qint64 removed_id = -10000;

// The work rows' layouts: the field rules of their values (widths, decimals) and the names
// shared with the registry tables, through which rows are copied field by field.
const db::table_def& tmpcella_def();
const db::table_def& tmpfrekvencia_def();
const db::table_def& tmpsitekapcsolat_def();

struct sheet_row {
    QVariantMap values;
    bool removed = false;
    qint64 id(const QString& field) const { return values.value(field).toLongLong(); }
};

// One direction's effective height.
struct heff_row {
    int irany = 0;
    double heff = 0;
};

// Where a refused save puts the user: a page and a control.
struct save_focus {
    QString page;     // "pg_hal", "pg_all", "pg_cella", "pg_jarmu"
    QString control;  // the control's name
};

struct save_result {
    bool saved = false;    // every step that had something to write is in the file
    QString summary;       // the lines the user saw
    std::optional<save_focus> focus;
};

struct staged_save;

class registry_sheet {
public:
    // The registry opened under the window's prefix ("fu_"); the sheet holds no table open
    // of its own.
    explicit registry_sheet(const registry_session& session);
    const registry_session& session() const { return *session_; }

    // ---- memory records
    QVariantMap ohalozat, ohaltulaj, ohaluzemelteto, ohalfizeto, ohalbekuldo, ohaltervezo, ohalugyintezo;
    QVariantMap ojarmu, ojarmutulaj;
    QVariantMap osite, ositethtulaj, oberendezes, oberantenna;
    QVariantMap ocella, oantenna, otmpfr, otmpfr_szolgaltato;

    // ---- the station's rows as edited
    QList<sheet_row> cells;        // tmpcella: stored cells by cellaid, then new ones as made
    QList<sheet_row> frequencies;  // tmpfrekvencia, by cell then frequency pair
    QList<sheet_row> links;        // tmpsitekapcsolat
    QList<heff_row> a_siteheff;    // ascending direction; empty: no effective heights
    int current_cell = -1;         // index into cells, -1: none

    // ---- loading
    // `Init`: the most recently added network and its first station by station code; on an
    // empty registry the new-network sheet ("ALL").
    bool init();
    // `database_read`: the network and station of these ids (0: blank) into the records.
    // A table that cannot be read is told, naming it, and answers false: the sheet then
    // stays as it was, never shown in part.
    bool database_read(qint64 halozatid, qint64 siteid);
    // `get_newemptyobject`: "ALL" clears the network and everything below it, any other
    // text ("NEWSITE") the station level only.
    void get_newemptyobject(const QString& muvelet);
    // True when the sheet differs from what was last read or saved.
    bool modified() const;
    // Takes the current sheet as the one last read or saved.
    void mark_unmodified();

    // ---- the save chain (save_chain.h): every step checks and stages, one transaction
    // writes, and only then are its lines told.
    save_result adatmentes(const shell::dolgozo& worker);
    // The rows the chain wrote, with their new ids, become the sheet's; the sheet is then
    // unmodified. Only after the commit.
    void take_saved(const staged_save& saved);

    // ---- deletion and defaults
    // `delete_site_current`: deletes a stored station with its links (and other stations'
    // links to it), heights, cells, radiation rows, frequencies with their broadcast and
    // coordination rows, in one transaction. False with the message shown when it could not
    // be done.
    bool delete_site(qint64 siteid);
    // `chk_empty_tmpcella`: no visible cell. Moves to the first visible one when the
    // current is none or removed.
    bool chk_empty_tmpcella();
    // `cr_site_newcella`: appends a new cell (-1, -2, ...) and makes it current.
    bool cr_site_newcella();
    // `fill_site_from_ber`: after an equipment was chosen (oberendezes, osite.berid set).
    void fill_site_from_ber();
    // `fill_cellaant_from_berant`: the equipment's default antenna on the current cell.
    bool fill_cellaant_from_berant();
    // `fill_cellaant_from_antenna`: after the current cell's antenna changed (oantenna
    // holds the new one, blank after a disconnection).
    bool fill_cellaant_from_antenna(double regi_nyereseg);

    // Removes a cell (with its frequencies) from the sheet; the save deletes the stored ones.
    void remove_cell(int index);
    // Frequencies of a cell that are not removed.
    QList<int> frequencies_of(qint64 cellaid) const;

private:
    const registry_session* session_;
    const db::database& db() const { return session_->db(); }
    // The reads of database_read, into this sheet; the first failure stops them.
    outcome load(qint64 halozatid, qint64 siteid);
    outcome read_cells();
    outcome read_frequencies();
    outcome read_links();
    // The cell of the index (-1: none) becomes current with its antenna; a failed read of
    // the antenna leaves it blank. move_current_cell tells that failure.
    outcome set_current_cell(int index);
    bool move_current_cell(int index);
    void take_saved_rows(const staged_save& saved);
    QString snapshot() const;
    QString saved_snapshot_;
};

// ---- code lists and the stepping chain

// (shown text, stored code) rows of a code list, sorted by text.
struct code_list {
    QList<std::pair<QString, QString>> rows;
    bool loaded = false;  // false: the code-list table could not be read (one empty row)
};
// `load_agsmsys_from_listitemcode` ("FrGsmSys") and `load_aanttelhely_from_listitemcode`
// ("CellaAntTelHely") from the code-list table of the start directory.
code_list load_agsmsys_from_listitemcode(const QString& start_dir);
code_list load_aanttelhely_from_listitemcode(const QString& start_dir);

// One position of the registry's stepping order: partner by partner code, its networks by
// network code and document number, their stations by station code. A partner without
// networks is a position of its own (network 0); so is a network without stations when
// stations are stepped (station 0).
struct chain_position {
    qint64 partnerid = 0;
    qint64 halozatid = 0;
    qint64 siteid = 0;
};
// `setrelation_phs`: "SkipAll" steps through every station, "SkipHal" through networks only,
// each network's position carrying its first station by station code.
// A table that cannot be read is a failure naming it: an order with gaps is no order.
result<QList<chain_position>> setrelation_phs(const db::database& db, const QString& lepestipus);

// `basestation`: the trimmed station class is one of FB, FX, FL, FS, FH, FG, FP, FA, FR, BC, BT.
bool is_basestation(const QString& osztaly);
// The emission designator of an equipment's transmit bandwidth (12.5, 20, 25, 200 kHz).
QString adasmod_of_bandwidth(double txsavszkhz);

}  // namespace qaltin::station::registry
