// The registry window's batch operations: the frequency grid's pair change and batch insert
// and the network menu's merge, each through its dialog and followed by a reload of the
// network and station from the stored tables.

#include "station/registry/forms/qev_adatkarbantarto.h"

#include "station/batch/forms/frequency_batch_dialogs.h"
#include "station/batch/forms/qev_halozategybefuzo.h"

#include <QLineEdit>

namespace qaltin::station::registry {

network_batch_hooks qev_adatkarbantarto::batch_hooks()
{
    network_batch_hooks hooks;
    hooks.may_discard = [this] { return may_discard(); };
    hooks.pair_dialog = [this](pair_change& change) { return qev_halfrekmod_input::run(&change, this); };
    hooks.insert_dialog = [this](QList<freq_batch_cell>& cells, const freq_insert_tables& tables, double bw_tx, double bw_rx) {
        qev_halfrekins_input dialog(cells, tables, bw_tx, bw_rx, this);
        dialog.exec();
    };
    hooks.merge_dialog = [this](halo_osszefuzo_kozos& merge, const choice_table& table) {
        return qev_halozategybefuzo::run(merge, table, this);
    };
    return hooks;
}

void qev_adatkarbantarto::frekvenciavaltas_main(int frequency_index)
{
    store();
    if (const auto target = registry::frekvenciavaltas_main(*sheet_, worker_, frequency_index, batch_hooks()))
        read(target->halozatid, target->siteid);
}

void qev_adatkarbantarto::frekvencia_batch_ins_main()
{
    store();
    if (const auto target = registry::frekvencia_batch_ins_main(*sheet_, worker_, batch_hooks()))
        read(target->halozatid, target->siteid);
}

void qev_adatkarbantarto::halozat_osszefuzes()
{
    store();
    // The base network as the network page shows it, edits not yet saved included.
    const auto text = [this](const char* name) {
        const auto* box = findChild<QLineEdit*>(QString::fromLatin1(name));
        return box ? box->text() : QString();
    };
    const merge_base base{text("ohaltulaj_pkod"), text("halozatkod"), text("okiratszam")};
    if (const auto target = registry::halozat_osszefuzes(*sheet_, worker_, oenv_.dir_path(oenv_.tmpdir), base, hof_procedure_,
                                                         batch_hooks()))
        read(target->halozatid, target->siteid);
    show_focus({QStringLiteral("pg_hal"), QStringLiteral("halozatkod")});
}

}  // namespace qaltin::station::registry
