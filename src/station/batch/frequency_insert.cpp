/*
 * Checks one set of form values and inserts a frequency pair, a link to a central station, or
 * both, for the ticked cells. adatmentes drives it: check_freq_insert refuses bad values before
 * the database is touched, then one transaction covers the inserts of all cells, so a press is
 * stored whole or not at all. Rows that are already there are skipped, which makes repeating a
 * batch harmless. The smaller functions supply the form's values: usage entries, station choices,
 * the carrier default and the paired receive frequency.
 */
#include "station/batch/frequency_insert.h"

#include "station/registers/register_frame.h"
#include "station/registry/frequency_grid.h"
#include "station/rules/registry_rules.h"

#include "platform/message.h"
#include "platform/text/text.h"

#include <QSet>

#include <algorithm>

namespace qaltin::station {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString no_more = QStringLiteral("Nem próbálok további rögzítést.");

}  // namespace

// The first character of an entry is the code that usage_code_of reads and adatmentes stores, so a
// new entry must begin with a single digit: "10- x" would be stored as 1.
const QStringList& freq_usage_entries()
{
    static const QStringList entries{QString(),
                                     QStringLiteral("1- Kizárólagos"),
                                     QStringLiteral("2- Megosztott"),
                                     QStringLiteral("3- Közös"),
                                     QStringLiteral("4- Budapesti kizárólagos"),
                                     QStringLiteral("5- Budapesti megosztott"),
                                     QStringLiteral("6- Budapesti közös")};
    return entries;
}

int usage_code_of(const QString& entry)
{
    return int(text::numeric_value(entry.left(1)));
}

// The wider of the two sides decides, and the limit itself does not count: 250 and 1250 give true,
// 1000 and 1000 give false.
bool continuous_carrier_default(double bw_tx_khz, double bw_rx_khz)
{
    return std::max(bw_tx_khz, bw_rx_khz) > 1000;
}

// The second part of the answer is a receive frequency to fill in; nullopt means leave the receive
// value alone. A negative transmit value becomes 0 after a message, with no pair looked up.
tx_left_answer transmit_left(double tx, double rx)
{
    if (tx < 0) {
        ui::message(QStringLiteral("Negatív érték nem adható meg frekvenciaként!") + crlf
                        + QStringLiteral("Átírom 0.0 értékre. Kérem adja meg a kívánt pozitív számot!"),
                    ui::msg_warning, QStringLiteral("Probléma"));
        return {0.0, std::nullopt};
    }
    // Only a missing receive value is filled in: with tx 450 and rx 460 the typed 460 stays. A
    // lookup result of 0 or less counts as no pair.
    if (rx <= 0) {
        const double pair = rules::get_tip_freqpair(tx);
        if (pair > 0)
            return {tx, pair};
    }
    return {tx, std::nullopt};
}

// Lists each station once, under the name of its first cell, whether or not the cell is ticked.
// Sorting compares character codes, not Hungarian alphabet order, so "Ács" comes after "Zala";
// stations with equal names keep the order of the cells.
QList<std::pair<QString, qint64>> central_stations(const QList<freq_batch_cell>& cells)
{
    QList<std::pair<QString, qint64>> out;
    QSet<qint64> seen;
    for (const freq_batch_cell& c : cells)
        if (!seen.contains(c.siteid)) {
            seen.insert(c.siteid);
            out.append({c.allomasnev, c.siteid});
        }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// Returns the first rule that fails, so the order of the checks decides the message: with both
// frequencies negative the answer is -11. Values of a part that is switched off are not looked at,
// and with both parts off nothing is refused.
std::optional<freq_insert_refusal> check_freq_insert(const freq_insert_input& in)
{
    const QString error = QStringLiteral("Hiba");
    const QString negative_bw = QStringLiteral("Negatív sávszélesség érték nem engedélyezett!");
    if (in.ins_freq) {
        const struct {
            bool failed;
            int code;
            const char* text;
            // Name of the box the refusal points to; it has to match the widget's name in the
            // form.
            const char* focus;
        } checks[] = {
            {in.tx_mhz < 0, -11, "Negatív adási frekvencia nem engedélyezett!", "tb_freq_tx"},
            {in.rx_mhz < 0, -12, "Negatív vételi frekvencia nem engedélyezett!", "tb_freq_rx"},
            {in.tx_mhz == 0 && in.rx_mhz == 0, -13, "Legalább az egyik frekvenciának nullánál nagyobb értéknek kell lennie!",
             "tb_freq_tx"},
            {in.bw_tx_khz < 0, -21, "Negatív sávszélesség érték nem engedélyezett!", "tb_bw_tx"},
            {in.bw_rx_khz < 0, -22, "Negatív sávszélesség érték nem engedélyezett!", "tb_bw_rx"},
            {in.bw_tx_khz == 0 && in.tx_mhz > 0, -23, "Kötelező sávszélesség értéket megadni, ha van adófrekvencia!", "tb_bw_tx"},
            {in.bw_rx_khz == 0 && in.rx_mhz > 0, -24, "Kötelező sávszélesség értéket megadni, ha van vevőfrekvencia!", "tb_bw_rx"},
        };
        // Bandwidth is required per side, only where that side has a frequency: tx 450 with
        // bandwidth 0 gives -23, while tx 0 with bandwidth 0 passes if the receive side is
        // complete.
        for (const auto& c : checks)
            if (c.failed)
                return freq_insert_refusal{c.code, QString::fromUtf8(c.text), error, QString::fromLatin1(c.focus)};
    }
    if (in.ins_sitelink && in.ellensiteid < 1)
        return freq_insert_refusal{-31, QStringLiteral("Nincs megadva a központi állomás!"), QStringLiteral("Hiányzó adat"),
                                   QStringLiteral("co_ellensiteid")};
    return std::nullopt;
}

// Refused input returns the refusal's code with both counts at 0. Otherwise tables.session must
// point to a live session, as it is used without a test.
freq_insert_outcome adatmentes(const freq_insert_tables& tables, const QList<freq_batch_cell>& cells, const freq_insert_input& in)
{
    if (const auto refused = check_freq_insert(in)) {
        ui::message(refused->text, ui::msg_warning, refused->title);
        return {refused->code, 0, 0};
    }
    const registry_session& session = *tables.session;
    const db::database& db = session.db();
    // Frequencies are handled as whole millionths of a MHz: 450.0125 becomes 450012500 for the
    // comparison and is divided back by 1e6 for the stored field.
    const qint64 tx_hz = registry::micro_mhz(in.tx_mhz);
    const qint64 rx_hz = registry::micro_mhz(in.rx_mhz);
    // Table names cannot be bound as query parameters, so they are quoted into the text; the
    // values go through the placeholders.
    const QString freq = db::quote_identifier(tables.freq_table);
    const QString link = db::quote_identifier(tables.link_table);
    // The part of the row that is the same for all cells; each cell adds its cellaid to a copy.
    const QVariantMap new_frequency{{QStringLiteral("afr"), double(tx_hz) / 1e6},
                                    {QStringLiteral("vfr"), double(rx_hz) / 1e6},
                                    {QStringLiteral("frhj"), usage_code_of(in.usage)},
                                    {QStringLiteral("txsavsz"), double(registry::hertz_of_khz(in.bw_tx_khz))},
                                    {QStringLiteral("rxsavsz"), double(registry::hertz_of_khz(in.bw_rx_khz))},
                                    {QStringLiteral("folyvivo"), in.folyvivo},
                                    {QStringLiteral("koordallid"), -1}};
    freq_insert_outcome out;
    // Opened before the first insert and committed only after the loop. Any return without a
    // commit undoes all cells, including those that had succeeded.
    db::transaction tx(db);
    for (const freq_batch_cell& cell : cells) {
        if (!cell.aktiv)
            continue;
        if (in.ins_freq) {
            // Both sides are rounded to integers because equal frequencies may differ in their
            // last floating-point digits. Only the same pair in the same cell counts as present;
            // the same transmit value with another receive value is a new row. A cell listed twice
            // finds its own insert the second time.
            auto there = db.exec(QStringLiteral("SELECT count(*) FROM ") + freq
                                     + QStringLiteral(" WHERE cellaid = ? AND CAST(round(afr * 1000000) AS INTEGER) = ? "
                                                      "AND CAST(round(vfr * 1000000) AS INTEGER) = ?"),
                                 {cell.cellaid, tx_hz, rx_hz});
            // From here "stored" means that the cell has its row: true for one found already,
            // which does not raise the count, and false when the query or the insert fails.
            bool stored = there && there->next();
            if (stored && there->value(0).toLongLong() == 0) {
                QVariantMap row = new_frequency;
                row.insert(QStringLiteral("cellaid"), cell.cellaid);
                stored = db.insert(session.def(tables.freq_table), row).ok();
                if (stored)
                    ++out.frequencies;
            }
            if (!stored) {
                ui::message(QStringLiteral("Nem tudtam menteni a frekvenciát az alábbi cellához: ") + text::str(double(cell.cellaid), 10)
                                + crlf + no_more,
                            ui::msg_stop, QStringLiteral("Tájékoztatás"));
                // The negative code replaces the count, which blocks the commit below; the break
                // also skips this cell's link and the remaining cells.
                out.frequencies = -11;
                break;
            }
        }
        // A station is not linked to itself, though its cells still get the frequency. Several
        // cells of one station give one link: three ticked cells at station 7 with central station
        // 3 find the link from the second cell on, so links is 1.
        if (in.ins_sitelink && cell.siteid != in.ellensiteid) {
            auto there = db.exec(QStringLiteral("SELECT count(*) FROM ") + link + QStringLiteral(" WHERE siteid = ? AND ellensiteid = ?"),
                                 {cell.siteid, in.ellensiteid});
            bool stored = there && there->next();
            if (stored && there->value(0).toLongLong() == 0) {
                stored = db.insert(session.def(tables.link_table),
                                   {{QStringLiteral("siteid"), cell.siteid}, {QStringLiteral("ellensiteid"), in.ellensiteid}})
                             .ok();
                if (stored)
                    ++out.links;
            }
            if (!stored) {
                ui::message(QStringLiteral("Nem tudtam menteni az állomás kapcsolatot az alábbihoz: ")
                                + text::str(double(cell.siteid), 10) + crlf + no_more,
                            ui::msg_stop, QStringLiteral("Tájékoztatás"));
                out.links = -12;
                break;
            }
        }
    }
    // The commit is tried only when neither count is negative. If it fails, the code goes into
    // frequencies even when only links were asked for, so that the minimum below turns negative.
    if (out.frequencies >= 0 && out.links >= 0 && !tx.commit()) {
        // Nothing of the press is in the file: the counts say so.
        ui::message(QStringLiteral("Nem tudtam menteni a frekvenciákat és az állomás kapcsolatokat, egyik sem került rögzítésre.")
                        + crlf + tx.error(),
                    ui::msg_stop, QStringLiteral("Tájékoztatás"));
        out.frequencies = -11;
    }
    // Negative as soon as either part failed: -11 and 0 give -11. On success it is the smaller
    // count, so 4 frequencies without links give 0; the two counts tell what was written.
    out.code = std::min(out.frequencies, out.links);
    if (out.code < 0)
        return out;  // the transaction is rolled back: the press left nothing
    // Also reached with 0 and 0, when no cell was ticked or the rows were all there already.
    ui::message(QStringLiteral("Az adatok rögzítése megtörtént.") + crlf + QStringLiteral("Rögzített frekvencia rekordok száma: ")
                    + QString::number(out.frequencies) + crlf + QStringLiteral("Rögzített állomás kapcsolatok száma: ")
                    + QString::number(out.links),
                ui::msg_info, QStringLiteral("Információ"));
    return out;
}

}  // namespace qaltin::station
