/*
 * Runs three operations that reach past the open sheet to a whole network: replacing a frequency
 * pair, adding frequencies to many cells, and merging networks. Each checks the user's right to
 * modify first, asks may_discard before it touches the database, and then hands the choice to a
 * dialog hook. The two build functions collect the rows for the dialogs, and write_pair_change
 * stores a new pair. The answer is the network and station to go to, or nullopt when the operation
 * stopped early.
 */
#include "station/registry/network_batch.h"

#include "station/registry/frequency_grid.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"

#include <QSqlError>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString info = QStringLiteral("Tájékoztatás");

// A missing or empty field reads as 0, so the checks for an id below 1 also cover records without
// one.
qint64 id_of(const QVariantMap& record, const char* field)
{
    return record.value(QString::fromLatin1(field)).toLongLong();
}

}  // namespace

// Frequencies are matched in whole micro-MHz on both sides, so a stored 154.6 matches a typed
// 154.600000. The inner joins leave out a frequency whose cell or station does not exist.
result<QList<frekvaltas_row>> build_cu_frekvaltas(const db::database& db, qint64 halozatid, double tx_mhz, double rx_mhz)
{
    // A step that fails ends the rows as the last one does: a change over part of them is refused.
    const auto read = db::read_all(db, QStringLiteral("SELECT s.allomaskod, s.allomasnev, c.cellanev, c.azimut, s.halozatid, s.siteid, c.cellaid, f.frid "
                                                      "FROM frekvencia f JOIN cella c ON c.cellaid = f.cellaid JOIN site s ON s.siteid = c.siteid "
                                                      "WHERE s.halozatid = ? AND CAST(round(f.afr * 1000000) AS INTEGER) = ? "
                                                      "AND CAST(round(f.vfr * 1000000) AS INTEGER) = ? "
                                                      "ORDER BY s.allomaskod, s.allomasnev, c.cellanev, f.rowid"),
                                   {halozatid, micro_mhz(tx_mhz), micro_mhz(rx_mhz)});
    if (!read)
        return result<QList<frekvaltas_row>>::failure(read.error());
    QList<frekvaltas_row> rows;
    for (const QVariantList& r : *read)
        rows.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toDouble(),
                     r.value(4).toLongLong(), r.value(5).toLongLong(), r.value(6).toLongLong(), r.value(7).toLongLong()});
    return rows;
}

// All updates share one transaction, because the caller tells the user on failure that no entry
// changed; a return before commit must therefore leave nothing written. An empty list commits and
// gives 0.
result<int> write_pair_change(const db::database& db, const QList<frekvaltas_row>& rows, double tx_mhz, double rx_mhz)
{
    db::transaction tx(db);
    int changed = 0;
    for (const frekvaltas_row& r : rows) {
        // The new pair is stored rounded to six decimals, so that later comparisons in micro-MHz
        // find it: 154.6000004 is written as 154.6. Rows are addressed by frid alone, without
        // comparing the old pair again.
        auto q = db.exec(QStringLiteral("UPDATE frekvencia SET afr = ?, vfr = ? WHERE frid = ?"),
                         {double(micro_mhz(tx_mhz)) / 1e6, double(micro_mhz(rx_mhz)) / 1e6, r.frid});
        if (!q)
            return result<int>::failure(q.error());
        changed += q->numRowsAffected();
    }
    if (!tx.commit())
        return result<int>::failure(tx.error());
    return changed;
}

// Frequencies are not joined, so cells that have none yet are listed too. A network without cells
// gives an empty list, which is a success and not a failure.
result<QList<freq_batch_cell>> build_tmpcurfreqbatins(const db::database& db, qint64 halozatid)
{
    auto q = db.exec(QStringLiteral("SELECT s.allomaskod, s.allomasnev, c.cellanev, c.azimut, s.halozatid, s.siteid, c.cellaid "
                                    "FROM cella c JOIN site s ON s.siteid = c.siteid WHERE s.halozatid = ? "
                                    "ORDER BY s.allomaskod, s.allomasnev, c.cellanev, c.rowid"),
                     {halozatid});
    if (!q)
        return result<QList<freq_batch_cell>>::failure(q.error());
    QList<freq_batch_cell> rows;
    while (q->next())
        rows.append({true, q->value(0).toString(), q->value(1).toString(), q->value(2).toString(), q->value(3).toDouble(),
                     q->value(4).toLongLong(), q->value(5).toLongLong(), q->value(6).toLongLong()});
    // next() returns false at the end and on an error alike. Without this check a read that broke
    // off would pass for a complete, shorter list.
    if (q->lastError().isValid())
        return result<QList<freq_batch_cell>>::failure(QStringLiteral("Adatbázis-hiba: %1").arg(q->lastError().text()));
    return rows;
}

std::optional<sheet_target> frekvenciavaltas_main(registry_sheet& sheet, const shell::dolgozo& worker, int frequency_index,
                                                  const network_batch_hooks& hooks)
{
    if (!shell::check_modify_right(worker) || frequency_index < 0 || frequency_index >= sheet.frequencies.size())
        return std::nullopt;
    const QVariantMap& row = sheet.frequencies.at(frequency_index).values;
    pair_change change;
    change.form_oldtx = row.value(QStringLiteral("afr")).toDouble();
    change.form_oldrx = row.value(QStringLiteral("vfr")).toDouble();
    const QString stop = QStringLiteral("Megállok!!!");
    // Only two zeros are refused; a pair with one zero can be replaced.
    if (micro_mhz(change.form_oldtx) == 0 && micro_mhz(change.form_oldrx) == 0) {
        ui::message(QStringLiteral("Rosszul megadott kezdeti frekvenciák! ?Tx=Rx=0?"), ui::msg_info, stop);
        return std::nullopt;
    }
    const qint64 cellaid = id_of(row, "cellaid");
    // A cell id below 1 has no stored row from which the network could be found.
    if (cellaid < 1) {
        ui::message(QStringLiteral("Csak olyan Tx/Rx értékeket tudok módosítani, amelyek már korábban el voltak mentve!"), ui::msg_info,
                    stop);
        return std::nullopt;
    }
    // Asked after the checks that need no database, so the user is not asked about discarding for
    // a request that is refused anyway. Without a hook the operation goes on.
    if (hooks.may_discard && !hooks.may_discard())
        return std::nullopt;
    const registry_session& session = sheet.session();
    const auto cell = session.read_row(QStringLiteral("cella"), QStringLiteral("cellaid"), cellaid);
    if (!cell) {
        tell_read_failure(cell.error());
        return std::nullopt;
    }
    // A cell that is not found gives a successful empty answer here, so it does not count as a
    // read failure and ends in the message about the missing channel.
    const auto site = *cell ? session.read_row(QStringLiteral("site"), QStringLiteral("siteid"), id_of(**cell, "siteid"))
                            : result<std::optional<QVariantMap>>(std::nullopt);
    if (!site) {
        tell_read_failure(site.error());
        return std::nullopt;
    }
    const qint64 halozatid = *site ? id_of(**site, "halozatid") : 0;
    const qint64 siteid = *site ? id_of(**site, "siteid") : 0;
    // The empty error text marks a missing station. The branch below relies on it to tell this
    // case from a failed read, which brings its own text.
    auto list = *site ? build_cu_frekvaltas(session.db(), halozatid, change.form_oldtx, change.form_oldrx)
                      : result<QList<frekvaltas_row>>::failure(QString());
    if (!list) {
        // A selection that could not be read says why, and is no missing channel.
        if (!list.error().isEmpty()) {
            tell_read_failure(QStringLiteral("Sikertlen leválogatás!") + crlf + list.error());
            return std::nullopt;
        }
        ui::message(QStringLiteral("Sikertlen leválogatás!") + crlf + QStringLiteral("Nem találtam a hálózatban ilyen cserélendő csatornát!"),
                    ui::msg_info, QStringLiteral("Nem tudok mást tenni..."));
        return std::nullopt;
    }
    // The rows travel inside `change`, and the same list is written after the dialog closes. The
    // new pair is not set here: form_newtx and form_newrx hold what the dialog leaves in them.
    change.cu_frekvaltas = std::move(*list);
    // A missing hook counts as a cancelled dialog, as does any answer below 1.
    if (!hooks.pair_dialog || hooks.pair_dialog(change) < 1) {
        ui::status(QStringLiteral("Nem történt módosítás."), 2000, true);
        return std::nullopt;
    }
    // One zero is accepted in the new pair, as in the old one; only two zeros are refused.
    if (micro_mhz(change.form_newtx) == 0 && micro_mhz(change.form_newrx) == 0) {
        ui::message(QStringLiteral("Rosszul megadott frekvenciák!"), ui::msg_info, QStringLiteral("Megszakítás"));
        return std::nullopt;
    }
    const auto written = write_pair_change(session.db(), change.cu_frekvaltas, change.form_newtx, change.form_newrx);
    if (!written) {
        ui::message(QStringLiteral("Nem tudtam módosítani a frekvencia bejegyzéseket, egyik sem változott.") + crlf + written.error(),
                    ui::msg_warning, QStringLiteral("Hiba"));
        return std::nullopt;
    }
    ui::message(QString::number(*written) + QStringLiteral(" db frekvencia bejegyzést módosítottam."), ui::msg_info,
                QStringLiteral("Infó"));
    // These ids were read through the cell's stored row, not taken from the sheet's current
    // network and station.
    return sheet_target{halozatid, siteid};
}

std::optional<sheet_target> frekvencia_batch_ins_main(registry_sheet& sheet, const shell::dolgozo& worker,
                                                      const network_batch_hooks& hooks)
{
    if (!shell::check_modify_right(worker))
        return std::nullopt;
    // Both ids come from the sheet and must be at least 1 before anything else happens, since the
    // cells are selected by the network id.
    const qint64 halozatid = id_of(sheet.ohalozat, "halozatid");
    const qint64 siteid = id_of(sheet.osite, "siteid");
    if (halozatid < 1) {
        ui::message(QStringLiteral("Nincs mentve a hálózat adatlap, így nem lehet még állomása sem, amelyhez adatokat tudnánk hozzáadni!"),
                    ui::msg_warning, info);
        return std::nullopt;
    }
    if (siteid < 1) {
        ui::message(QStringLiteral("Nincs mentve az állomás adat, így nem lehet megkezdeni a frekvenciák hozzáadását!"), ui::msg_warning,
                    info);
        return std::nullopt;
    }
    if (hooks.may_discard && !hooks.may_discard())
        return std::nullopt;
    auto cells = build_tmpcurfreqbatins(sheet.session().db(), halozatid);
    if (!cells) {
        ui::message(QStringLiteral("Sikertlen leválogatás!") + crlf
                        + QStringLiteral("Nem találtam a hálózatban egyetlen cellát sem, amelyhez frekvenciát lehetne hozzáadni!"),
                    ui::msg_info, info);
        return std::nullopt;
    }
    // The read succeeded but the network has no cells, so the dialog would have nothing to offer.
    if (cells->isEmpty()) {
        ui::message(QStringLiteral("A hálózat állomásaihoz nem tartozik egyetlen cella adat sem, így nem lehet frekvencia adatokat hozzáadni!"),
                    ui::msg_warning, info);
        return std::nullopt;
    }
    // Holds a pointer to the sheet's session, not a copy, so the dialog must not keep it beyond
    // the sheet's life. This function inserts nothing itself; the dialog gets the table names for
    // that.
    const freq_insert_tables tables{&sheet.session(), QStringLiteral("frekvencia"), QStringLiteral("sitekapcsolat")};
    if (hooks.insert_dialog)
        hooks.insert_dialog(*cells, tables, sheet.osite.value(QStringLiteral("txsavszkhz")).toDouble(),
                            sheet.osite.value(QStringLiteral("rxsavszkhz")).toDouble());
    // Returned whatever the dialog did, even when there is no hook, so a target here does not
    // prove that a frequency was added.
    return sheet_target{halozatid, siteid};
}

// hof_procedure belongs to the caller: it is created on the first run and reused afterwards.
// Values of an earlier run may still be in it, which is why the fields below are set anew each
// time.
std::optional<sheet_target> halozat_osszefuzes(registry_sheet& sheet, const shell::dolgozo& worker, const QString& tmpdir,
                                               const merge_base& base, std::unique_ptr<halo_osszefuzo_kozos>& hof_procedure,
                                               const network_batch_hooks& hooks)
{
    if (!shell::check_modify_right(worker))
        return std::nullopt;
    if (hooks.may_discard && !hooks.may_discard())
        return std::nullopt;
    if (!hof_procedure)
        hof_procedure = std::make_unique<halo_osszefuzo_kozos>();
    // From here on the selection table is open, and each way out has to pass xf_dbc_close. Only a
    // null answer leaves nothing to close.
    auto table = xf_select_halozat(sheet, tmpdir, true);
    if (!table)
        return std::nullopt;
    // In the statement below, the table name cannot be a bound value, so it is quoted into the
    // text while the id is bound.
    const qint64 current = id_of(sheet.ohalozat, "halozatid");
    // The network on screen is the base of the merge: the list opens with it ticked.
    if (auto ticked = table->db.exec(QStringLiteral("UPDATE ") + db::quote_identifier(table->table) +
                                         QStringLiteral(" SET aktiv = 1 WHERE halozatid = ?"),
                                     {current});
        !ticked) {
        ui::message(QStringLiteral("Sikertelen leválogatás, az összefűzés nem indítható!") + crlf +
                        QStringLiteral("A(z) %1 táblába nem írható: %2").arg(table->table, ticked.error()),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        xf_dbc_close(*table);
        return std::nullopt;
    }
    halo_osszefuzo_kozos& merge = *hof_procedure;
    merge.dbfnevelo = sheet.session().prefix();
    merge.partnerkod = base.partnerkod;
    merge.halozatkod = base.halozatkod;
    merge.okiratszam = base.okiratszam;
    merge.halozatid = current;
    merge.registry = sheet.session().db();
    // The answer is compared as a number of chosen networks: below 1 ends silently, 1 brings the
    // message, 2 or more starts the merge. Without a hook, -1 takes the silent way.
    const int chosen = hooks.merge_dialog ? hooks.merge_dialog(merge, *table) : -1;
    // Closed before the answer is examined, so one call serves both outcomes. osszefuzes_main
    // therefore runs with the list closed, and what it needs of the choice must already be in
    // `merge`.
    xf_dbc_close(*table);
    if (chosen < 2) {
        if (chosen >= 1)
            ui::message(QStringLiteral("Legalább 2 hálózatot ki kellett volna választani az összefűzéshez."), ui::msg_info,
                        QStringLiteral("Művelet leállítás"));
        return std::nullopt;
    }
    if (merge.osszefuzes_main() <= 0)
        return std::nullopt;
    // The network id is read from `merge` after the run instead of from `current`, so a change
    // made to it by the dialog or the merge is respected.
    return sheet_target{merge.halozatid, merge.first_station()};
}

}  // namespace qaltin::station::registry
