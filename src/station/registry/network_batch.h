#pragma once
// The registry window's three batch operations on the stored tables of the network on screen,
// without widgets: the change of one frequency pair throughout the network, the batch insert
// of a pair and of a link to a central station, and the network merge. Each tests the right
// to change the registry, asks before its reload drops unsaved edits, opens its dialog
// through a hook and answers the sheet to read again; what it writes is one transaction.

#include "station/batch/frequency_insert.h"
#include "station/batch/network_merge.h"
#include "station/registry/registry_choice.h"
#include "station/registry/registry_navigation.h"
#include "station/registry/registry_sheet.h"

#include <functional>
#include <memory>
#include <optional>

namespace qaltin::station::registry {

// A stored frequency row carrying the pair to replace (the list `cu_frekvaltas`).
struct frekvaltas_row {
    QString allomaskod, allomasnev, cellanev;
    double azimut = 0;
    qint64 halozatid = 0, siteid = 0, cellaid = 0, frid = 0;
};

// The pair change's shared values (MHz) and its list.
struct pair_change {
    double form_oldtx = 0, form_oldrx = 0;
    double form_newtx = 0, form_newrx = 0;
    QList<frekvaltas_row> cu_frekvaltas;
};

// The base network's identifiers as the network page shows them.
struct merge_base {
    QString partnerkod, halozatkod, okiratszam;
};

// What the operations need from the window: the question before a reload over unsaved edits
// (false: the user keeps them) and the three dialogs.
struct network_batch_hooks {
    std::function<bool()> may_discard;
    // `qev_halfrekmod_input`: 1 confirmed, below 1 not; only form_newtx and form_newrx change.
    std::function<int(pair_change&)> pair_dialog;
    // `qev_halfrekins_input` over the cells, with the station's bandwidths in kHz.
    std::function<void(QList<freq_batch_cell>&, const freq_insert_tables&, double bw_tx_khz, double bw_rx_khz)> insert_dialog;
    // `qev_halozategybefuzo` over the selection table: the number of ticked networks, -1 closed.
    std::function<int(halo_osszefuzo_kozos&, const choice_table&)> merge_dialog;
};

// The stored rows of the network's stations carrying the pair exactly (in whole hertz), by
// station code, station name and cell name.
result<QList<frekvaltas_row>> build_cu_frekvaltas(const db::database& db, qint64 halozatid, double tx_mhz, double rx_mhz);
// The new pair into every listed row, in one transaction; the number of rows changed.
result<int> write_pair_change(const db::database& db, const QList<frekvaltas_row>& rows, double tx_mhz, double rx_mhz);
// Every stored cell of the network's stations, ticked, by station code, station name and cell name.
result<QList<freq_batch_cell>> build_tmpcurfreqbatins(const db::database& db, qint64 halozatid);

// `frekvenciavaltas_main`, from the sheet's frequency row `frequency_index`.
std::optional<sheet_target> frekvenciavaltas_main(registry_sheet& sheet, const shell::dolgozo& worker, int frequency_index,
                                                  const network_batch_hooks& hooks);
// `frekvencia_batch_ins_main`, for the sheet's network and station.
std::optional<sheet_target> frekvencia_batch_ins_main(registry_sheet& sheet, const shell::dolgozo& worker,
                                                      const network_batch_hooks& hooks);
// `halozat_osszefuzes`, from the sheet's network; the merge object is the window's own
// (`hof_procedure`), made at the first merge and preset before every one.
std::optional<sheet_target> halozat_osszefuzes(registry_sheet& sheet, const shell::dolgozo& worker, const QString& tmpdir,
                                               const merge_base& base, std::unique_ptr<halo_osszefuzo_kozos>& hof_procedure,
                                               const network_batch_hooks& hooks);

}  // namespace qaltin::station::registry
