/*
 * Applies the cell page's actions to a registry sheet and keeps the values derived from them
 * current. The current cell exists twice, as a row of `cells` and as the memory record `ocella`,
 * accompanied by its antenna in `oantenna` and its first frequency in `otmpfr`. Actions change
 * these records first and only then call szamit_tmptorony or szamit_erpatlag, which read them
 * back. Registry reads come before the changes that depend on them, so that a failed read can stop
 * an action early. Only copy_to_station writes to the database here; the other actions change the
 * sheet in memory.
 */
#include "station/registry/cell_operations.h"

#include "station/registry/field_values.h"

#include "station/registry/registry_duplication.h"

#include "shell/user.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <algorithm>
#include <cmath>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString f_cellaid = QStringLiteral("cellaid");
const QString f_antid = QStringLiteral("antid");

// An id below 1 means the antenna names no pattern: the answer is an empty list without a query,
// not a failure. Points come by direction, and `rowid` gives points of equal direction a fixed
// order.
result<QList<pattern_point>> read_pattern(const db::database& db, qint64 irkarid)
{
    QList<pattern_point> points;
    if (irkarid < 1)
        return points;
    const auto rows = db::read_all(db, QStringLiteral("SELECT irany, csill FROM antennairkar WHERE irkarid = ? ORDER BY irany, rowid"), {irkarid});
    if (!rows)
        return result<QList<pattern_point>>::failure(rows.error());
    for (const QVariantList& row : *rows)
        points.append({row.value(0).toDouble(), row.value(1).toDouble()});
    return points;
}

// An id of 0 or less means the cell names no antenna, which is no error, so nothing is shown.
void missing_antenna_notice(qint64 antid)
{
    if (antid <= 0)
        return;
    ui::bell();
    ui::status(QString::number(antid) + QStringLiteral(" antenna id nem található az antenna táblában!"), 2000);
}

}  // namespace

// ---- the antenna

result<std::optional<cell_antenna>> cell_operations::read_antenna(qint64 antid) const
{
    using answer = result<std::optional<cell_antenna>>;
    // Three outcomes must stay apart: a failure when something could not be read, nullopt when no
    // antenna is named or stored, and otherwise the antenna. Callers show a different notice for
    // each of the first two.
    if (antid < 1)
        return std::optional<cell_antenna>();
    const auto row = sheet_.session().read_row(QStringLiteral("antenna"), f_antid, antid);
    if (!row)
        return answer::failure(row.error());
    if (!*row)
        return std::optional<cell_antenna>();
    const QVariantMap& stored = **row;
    const db::database& db = sheet_.session().db();
    cell_antenna a;
    a.nyereseg_db = num(stored, "nyereseg");
    a.rel_dbd = stored.value(QStringLiteral("rel_dbd")).toBool();
    // Each pair joins a pattern list inside `a` with the column that holds its id. One unreadable
    // pattern fails the whole antenna, so no caller works with a partly filled one.
    for (auto [pattern, field] : {std::pair{&a.horizontal, "irkarid_hor"}, {&a.cross, "irkarid_cross"}, {&a.other, "irkarid_vahor"}}) {
        const auto points = read_pattern(db, id_of(stored, field));
        if (!points)
            return answer::failure(points.error());
        *pattern = *points;
    }
    return std::optional<cell_antenna>(a);
}

double cell_operations::get_gant_egyirany(qint64 antid, const QString& pattern_kind, double main_deg, double asked_deg,
                                          const QString& result_kind, const QString& reference) const
{
    // The antenna and its patterns are read from the registry on each call. A caller asking for
    // many directions should read once and call gant_egyirany_db itself, as szamit_tmptorony does.
    const auto antenna = read_antenna(antid);
    if (!antenna) {
        tell_read_failure(antenna.error());
        return 0;
    }
    if (!*antenna) {
        missing_antenna_notice(antid);
        return 0;
    }
    return gant_egyirany_db(**antenna, pattern_kind, main_deg, asked_deg, result_kind, reference);
}

// ---- direction table and average ERP

void cell_operations::szamit_tmptorony()
{
    // The table is built in two steps: direction_rows lays out the directions from the station's
    // heights and the azimuth, then fill_radiation adds the values that depend on power.
    // Everything comes from the memory records, so `ocella` and `otmpfr` must be up to date before
    // the call.
    QList<height_point> heights;
    for (const heff_row& h : sheet_.a_siteheff)
        heights.append({double(h.irany), h.heff});
    const QVariantMap& c = sheet_.ocella;
    const double azimut = num(c, "azimut");
    tmptorony_ = direction_rows(heights, azimut);
    // The higher of the two frequencies is used for the whole table: with `afr` 450 and `vfr` 460
    // it is 460.
    const double f = std::max(num(sheet_.otmpfr, "afr"), num(sheet_.otmpfr, "vfr"));
    const double erp = num(c, "erp");
    std::optional<cell_antenna> antenna;
    // At an ERP of -99 or less the antenna is not read at all, so neither a read failure nor a
    // missing antenna is reported.
    if (erp > -99) {
        const auto read = read_antenna(id_of(c, "antid"));
        // A table worked out without the antenna's pattern would be wrong: it stays empty.
        if (!read) {
            // The rows laid out above already hold directions, so they have to be dropped again
            // here.
            tmptorony_.clear();
            tell_read_failure(read.error());
            return;
        }
        antenna = *read;
        // One notice for the table, not one per direction.
        if (!antenna)
            missing_antenna_notice(id_of(c, "antid"));
    }
    // The antenna read once above serves every direction. Without one, the gain callback answers 0
    // for each direction.
    fill_radiation(tmptorony_, erp, f, [&](double irany) {
        return antenna ? gant_egyirany_db(*antenna, QStringLiteral("A"), azimut, irany, QStringLiteral("A"), QStringLiteral("I")) : 0.0;
    });
}

void cell_operations::szamit_erpatlag()
{
    // For these two services the function leaves before any write, so an average already in the
    // cell stays as it is.
    const QString service = sheet_.ohalozat.value(QStringLiteral("szolgalat")).toString().trimmed();
    if (service == u"2" || service == u"9")
        return;
    QVariantMap* row = current_row();
    const double erp = num(sheet_.ocella, "erp");
    double p = 0;
    // Without a live row, a named antenna or an ERP of at least -990, the average becomes 0 and is
    // still written below, replacing an earlier one.
    if (row && id_of(*row, "antid") >= 1 && erp >= -990) {
        const auto antenna = read_antenna(id_of(sheet_.ocella, "antid"));
        // The average the cell holds stays: one without the pattern would be stored wrong.
        if (!antenna) {
            tell_read_failure(antenna.error());
            return;
        }
        // An antenna id that is not stored is no failure: the average is then worked out with an
        // empty horizontal pattern.
        p = average_erp_w(erp, true, *antenna ? (*antenna)->horizontal : QList<pattern_point>{});
    }
    // The memory record and the grid row both receive the value, so they do not drift apart.
    sheet_.ocella.insert(QStringLiteral("erpatlag"), p);
    if (row)
        row->insert(QStringLiteral("erpatlag"), p);
}

// ---- the cells grid

QVariantMap* cell_operations::current_row()
{
    // The pointer leads into the sheet's own list, so it must not be kept across a call that adds
    // or removes cells. Null means that no cell is current or that the current one is marked
    // removed.
    const int i = sheet_.current_cell;
    if (i < 0 || i >= sheet_.cells.size() || sheet_.cells.at(i).removed)
        return nullptr;
    return &sheet_.cells[i].values;
}

void cell_operations::take_first_frequency()
{
    const QList<int> own = sheet_.frequencies_of(id_of(sheet_.ocella, "cellaid"));
    // A cell without frequencies gets a record with a blank value for each column of the work
    // table, so nothing of the previous cell's frequency remains in `otmpfr`.
    if (own.isEmpty()) {
        sheet_.otmpfr.clear();
        for (const auto& f : tmpfrekvencia_def().fields)
            sheet_.otmpfr.insert(f.name, db::blank_value(f));
    } else {
        sheet_.otmpfr = sheet_.frequencies.at(own.first()).values;
    }
    // The programme provider goes with the frequency; one that cannot be read shows blank.
    const auto provider = sheet_.session().row_or_blank(QStringLiteral("partner"), QStringLiteral("partnerid"), id_of(sheet_.otmpfr, "pid_prg"));
    if (!provider)
        tell_read_failure(provider.error());
    sheet_.otmpfr_szolgaltato = provider ? *provider : sheet_.session().blank(QStringLiteral("partner"));
}

// Answers how much the page has to redraw: nothing, the direction table alone, or the whole page.
// An index that is out of range or belongs to a removed cell changes nothing.
cell_change cell_operations::cell_chosen(int index)
{
    if (index < 0 || index >= sheet_.cells.size() || sheet_.cells.at(index).removed)
        return cell_change::none;
    const QVariantMap& row = sheet_.cells.at(index).values;
    // The same cell chosen again matters only if the grid edited its azimuth or `hant` since
    // `ocella` was copied. If the row now says 120 and `ocella` still 90, the record is refreshed
    // and the table rebuilt.
    if (index == sheet_.current_cell && id_of(row, "cellaid") == id_of(sheet_.ocella, "cellaid")) {
        if (num(row, "azimut") == num(sheet_.ocella, "azimut") && num(row, "hant") == num(sheet_.ocella, "hant"))
            return cell_change::none;
        sheet_.ocella = row;
        szamit_tmptorony();
        return cell_change::table;
    }
    // The antenna is read before the current index or `ocella` changes, so a failed read leaves
    // the sheet on the old cell. Cells sharing the antenna already in memory need no read.
    if (id_of(sheet_.oantenna, "antid") != id_of(row, "antid")) {
        // The cell whose antenna cannot be read does not become current.
        const auto antenna = sheet_.session().row_or_blank(QStringLiteral("antenna"), f_antid, id_of(row, "antid"));
        if (!antenna) {
            tell_read_failure(antenna.error());
            return cell_change::none;
        }
        sheet_.oantenna = *antenna;
    }
    sheet_.current_cell = index;
    sheet_.ocella = row;
    // The distances follow the frequency of the cell shown.
    take_first_frequency();
    // This has to follow the frequency change, as the table takes its frequency from `otmpfr`.
    szamit_tmptorony();
    return cell_change::page;
}

pick_request antenna_pick_request(const registry_sheet& sheet)
{
    pick_request request = sheet.session().pick_in(QStringLiteral("antenna"), QStringLiteral("antid"), QStringLiteral("nev"));
    request.then_field = QStringLiteral("tipus");
    // Name and type are joined without a separator, in the same order as the list's two key
    // fields.
    request.search = sheet.oantenna.value(QStringLiteral("nev")).toString() + sheet.oantenna.value(QStringLiteral("tipus")).toString();
    request.shown = {QStringLiteral("nev"), QStringLiteral("tipus")};
    return request;
}

bool cell_operations::new_or_duplicate()
{
    // When the check reports no usable cell, the sheet makes an empty one. Otherwise the code
    // below duplicates the row at `current_cell`, which must therefore be a valid index after this
    // call.
    if (sheet_.chk_empty_tmpcella()) {
        if (!sheet_.cr_site_newcella())
            return false;
        szamit_tmptorony();
        return true;
    }
    sheet_row copy = sheet_.cells.at(sheet_.current_cell);
    // New cells carry negative ids until they are stored. Starting from 0 means that stored ids
    // such as 5 and 8 give the copy -1, while live ids 5, -1 and -2 give it -3.
    qint64 lowest = 0;
    for (const sheet_row& c : sheet_.cells)
        if (!c.removed)
            lowest = std::min(lowest, c.id(f_cellaid));
    const qint64 id = lowest < 0 ? lowest - 1 : -1;
    // The prefix takes 5 of the 31 characters, so at most the first 26 characters of the original
    // name survive. Trailing blanks go first.
    copy.values.insert(QStringLiteral("cellanev"),
                       QString(QStringLiteral("Copy_") + text::rtrim(copy.values.value(QStringLiteral("cellanev")).toString())).left(31));
    // The fresh id is also what leaves the copy without frequencies: they are looked up by cell
    // id, and those of the original stay with the original.
    copy.values.insert(f_cellaid, id);
    copy.values.insert(QStringLiteral("rgbhatter"), new_cell_colour(id));
    // The copy follows the stored cells and the new ones made before it, and is the cell
    // the next edit changes.
    sheet_.cells.append(copy);
    sheet_.current_cell = int(sheet_.cells.size() - 1);
    // `oantenna` is left alone, since the copy names the same antenna as the row it was made from.
    sheet_.ocella = copy.values;
    take_first_frequency();
    szamit_tmptorony();
    ui::status(QStringLiteral("Új cella bejegyzés létrehozva az előző telepítési adataival") + crlf + QStringLiteral("frekvencia nélkül."),
               3000);
    return true;
}

bool cell_operations::remove_current()
{
    if (!current_row())
        return false;
    if (ui::message(QStringLiteral("Valóban törölni szeretnéd ezt a cella adatot?"), ui::mb_icon_question + ui::mb_yes_no,
                    QStringLiteral("Megerősítés"))
        != ui::id_yes)
        return false;
    sheet_.remove_cell(sheet_.current_cell);
    // The first cell that is left becomes current, and with it its first frequency.
    sheet_.current_cell = -1;
    // The answer is ignored because the call is made for its effect on the current cell, which was
    // just reset to none. The frequency and the table are then rebuilt even if no cell is left, so
    // they do not keep showing the removed one.
    sheet_.chk_empty_tmpcella();
    take_first_frequency();
    szamit_tmptorony();
    return true;
}

void cell_operations::reverse_azimuth(int index)
{
    if (index < 0 || index >= sheet_.cells.size())
        return;
    QVariantMap& row = sheet_.cells[index].values;
    // The remainder keeps the result below 360: 270 becomes 450 and then 90, and 180 becomes 0.
    // Only the grid row changes here; cell_chosen sees that `ocella` holds another azimuth and
    // rebuilds the table when it is called for this row.
    row.insert(QStringLiteral("azimut"), text::round_to(std::fmod(num(row, "azimut") + 180, 360.0), 2));
}

void cell_operations::negate_elevation(int index)
{
    if (index < 0 || index >= sheet_.cells.size())
        return;
    QVariantMap& row = sheet_.cells[index].values;
    row.insert(QStringLiteral("elevacio"), -num(row, "elevacio"));
}

// ---- the power chain

bool cell_operations::broadcast() const
{
    return sheet_.ohalozat.value(QStringLiteral("szolgalat")).toString().trimmed() == u"1";
}

// Runs only the calculations the edit asked for. Both read `ocella`, so the changed levels must be
// stored there beforehand.
void cell_operations::recompute(const level_effect& effect)
{
    if (effect.radiation)
        szamit_tmptorony();
    if (effect.average)
        szamit_erpatlag();
}

// The edit works on copies of the levels, one from the grid row and one from `ocella`, and reports
// which results it affects. Both copies are written back before recompute, which would otherwise
// calculate from the old values. Without a live current cell the edit does not run.
template <typename Edit>
void cell_operations::on_levels(Edit edit)
{
    QVariantMap* row = current_row();
    if (!row)
        return;
    cell_levels levels = cell_levels::of(*row);
    cell_levels memory = cell_levels::of(sheet_.ocella);
    const level_effect effect = edit(levels, memory);
    levels.into(*row);
    memory.into(sheet_.ocella);
    recompute(effect);
}

void cell_operations::box_left(level_box box)
{
    // The qualified name is needed: inside the class, a plain box_left would find this member
    // rather than the free function that holds the rules.
    on_levels([&](cell_levels& row, cell_levels& memory) { return registry::box_left(box, row, memory, broadcast()); });
}

void cell_operations::box_right_click(level_box box)
{
    on_levels([&](cell_levels& row, cell_levels& memory) { return registry::box_right_click(box, row, memory); });
}

// ---- the antenna

result<double> cell_operations::current_gain() const
{
    // The memory record is the cell's antenna unless its read failed when the cell became
    // current; then the gain is read again, and a failure stops the change.
    const qint64 named = id_of(sheet_.ocella, "antid");
    // A cell that names no antenna also takes this path and answers with the gain of whatever
    // record is in memory.
    if (id_of(sheet_.oantenna, "antid") == named || named < 1)
        return num(sheet_.oantenna, "nyereseg");
    const auto antenna = sheet_.session().row_or_blank(QStringLiteral("antenna"), f_antid, named);
    if (!antenna)
        return result<double>::failure(antenna.error());
    return num(*antenna, "nyereseg");
}

bool cell_operations::take_antenna(qint64 antid)
{
    if (antid < 1)
        return false;
    const auto row = sheet_.session().read_row(QStringLiteral("antenna"), f_antid, antid);
    if (!row)
        return tell_read_failure(row.error());
    if (!*row)
        return false;
    // The old gain must be fetched before `oantenna` is overwritten, because current_gain normally
    // takes it from there. fill_cellaant_from_antenna needs it next to the new record to adjust
    // the cell's levels.
    const auto old_gain = current_gain();
    if (!old_gain)
        return tell_read_failure(old_gain.error());
    sheet_.oantenna = **row;
    if (!sheet_.fill_cellaant_from_antenna(*old_gain))
        return false;
    recompute({true, true});
    return true;
}

void cell_operations::unlink_antenna()
{
    // Works like take_antenna with a blank record as the new antenna. If the old gain cannot be
    // read, the cell keeps its antenna.
    const auto old_gain = current_gain();
    if (!old_gain) {
        tell_read_failure(old_gain.error());
        return;
    }
    sheet_.oantenna = sheet_.session().blank(QStringLiteral("antenna"));
    if (sheet_.fill_cellaant_from_antenna(*old_gain))
        recompute({true, true});
}

// ---- copy and move

std::optional<sheet_target> cell_operations::copy_to_station(qint64 target_siteid, bool move)
{
    const registry_session& session = sheet_.session();
    const db::database& db = session.db();
    const auto target = session.read_row(QStringLiteral("site"), QStringLiteral("siteid"), target_siteid);
    if (!target) {
        tell_read_failure(target.error());
        return std::nullopt;
    }
    if (!*target) {
        ui::message(QStringLiteral("Gond! Nem találom a kért állomást a site táblában!") + crlf + QStringLiteral("Szólj a fejlesztőnek!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return std::nullopt;
    }
    const QVariantMap* row = current_row();
    const qint64 cellaid = row ? id_of(*row, "cellaid") : 0;
    // The stored cell is read, not the one on screen, so unsaved edits are not part of a copy. A
    // new cell with an id such as -1 skips the read and ends in the "not found" message below.
    const auto stored = cellaid < 1 ? result<std::optional<QVariantMap>>(std::nullopt) : session.read_row(QStringLiteral("cella"), f_cellaid, cellaid);
    if (!stored) {
        tell_read_failure(stored.error());
        return std::nullopt;
    }
    if (!*stored) {
        ui::message(QStringLiteral("Nem találom a képernyőn lévő cellát a mentett adatok között!"), ui::msg_warning,
                    QStringLiteral("Figyelem"));
        return std::nullopt;
    }
    db::transaction tx(db);
    // If the transaction could not be started, neither statement runs and the common failure path
    // below reports it.
    bool ok = tx.active();
    if (ok && move) {
        // A move changes only the station id: the cell keeps its `cellaid`, and with it whatever
        // refers to that id.
        ok = bool(db.exec(QStringLiteral("UPDATE cella SET siteid = ? WHERE cellaid = ?"), {target_siteid, cellaid}));
    } else if (ok) {
        cell_copy_counts counts;
        ok = bool(copy_stored_cell(session, **stored, target_siteid, true, counts));
    }
    if (!ok || !tx.commit()) {
        // The reason is taken before the rollback, which is itself a database operation and could
        // replace the last error. A failed commit ends here too.
        const QString reason = db.last_error();
        tx.rollback();
        ui::message((move ? QStringLiteral("Nem sikerült átmozgatni a cellát, az adatbázis változatlan maradt.")
                          : QStringLiteral("Nem sikerült átmásolni a cellát, az adatbázis változatlan maradt."))
                        + (reason.isEmpty() ? QString() : crlf + reason),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        return std::nullopt;
    }
    // The network id comes from the target station's own row, so the answer names the place where
    // the cell now is, even in another network.
    return sheet_target{id_of(**target, "halozatid"), target_siteid};
}

// ---- effective heights

QString heff_caption(double heffatlag)
{
    // The threshold catches the -999 that stands for no mean without an exact comparison of
    // doubles; -998 itself would still be shown as a number.
    if (heffatlag < -998)
        return QStringLiteral("Heff: n.a.");
    return QStringLiteral("Heff: ") + QString::number(heffatlag, 'f', 2);
}

void clear_heights(registry_sheet& sheet)
{
    // List and mean are changed together, since a mean left behind would describe heights that no
    // longer exist.
    sheet.a_siteheff.clear();
    sheet.osite.insert(QStringLiteral("heffatlag"), -999);
}

void take_heff_answer(registry_sheet& sheet, double answer, const QList<heff_row>& heights)
{
    // The exact comparison works because -2002 is a whole number that a double holds without
    // rounding. Any other answer is stored as the mean, including -999 with an empty list.
    if (answer == heff_editor_cancelled)
        return;
    sheet.a_siteheff = heights;
    sheet.osite.insert(QStringLiteral("heffatlag"), answer);
}

}  // namespace qaltin::station::registry
