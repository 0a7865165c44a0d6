/*
 * Edits the frequency rows held in a registry_sheet and looks up their channels in the table
 * csatornanev. A typed value enters through set_frequency_value, which runs no lookup; the
 * functions named for leaving a field then complete the row from what was typed. Lookups build a
 * channel_key, find_channel turns it into SQL conditions, and take_channel copies the hit into the
 * row. The shared state is sheet.frequencies plus sheet.otmpfr, a copy of the current row, so an
 * edit of a live row ends in follow. Nothing is written to the database here.
 */
#include "station/registry/frequency_grid.h"

#include "station/rules/registry_rules.h"

#include "platform/db/field_rules.h"
#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QDate>

#include <cmath>

namespace qaltin::station::registry {

namespace {

const QString crlf = QStringLiteral("\r\n");
const QString f_afr = QStringLiteral("afr");
const QString f_vfr = QStringLiteral("vfr");
const QString f_csatnev = QStringLiteral("csatnev");
const QString f_cellaid = QStringLiteral("cellaid");
const QString f_frid = QStringLiteral("frid");

// A field that is absent or does not read as a number gives 0, which the lookups treat as "not
// given".
double num(const QVariantMap& m, const QString& field)
{
    return m.value(field).toDouble();
}

bool valid_row(const registry_sheet& sheet, int i)
{
    return i >= 0 && i < sheet.frequencies.size();
}

// The edited row is the current frequency: its copy follows.
void follow(registry_sheet& sheet, int i)
{
    // The id 0 stands for a blank otmpfr and must match no row. A removed row is not copied
    // either, so otmpfr keeps its last live values.
    const qint64 frid = sheet.frequencies.at(i).id(f_frid);
    if (frid != 0 && frid == sheet.otmpfr.value(f_frid).toLongLong() && !sheet.frequencies.at(i).removed)
        sheet.otmpfr = sheet.frequencies.at(i).values;
}

// Leaves afr alone: lookups by frequency already have it in the row, and channel_chosen has to set
// it itself.
void take_channel(QVariantMap& row, const channel_row& c)
{
    row.insert(f_vfr, c.vfr);
    row.insert(QStringLiteral("frhj"), c.frhj);
    row.insert(QStringLiteral("txsavszkhz"), c.txsavszkhz);
    row.insert(QStringLiteral("rxsavszkhz"), c.rxsavszkhz);
    row.insert(f_csatnev, c.csatnev);
}

// `where` goes into the statement as it is, so it must be fixed text with its values in `binds`.
// The full ordering down to rowid makes the choice among duplicate channels repeatable. Callers
// must tell three answers apart: a failure, a success holding nullopt, and a channel.
result<std::optional<channel_row>> first_channel(const db::database& db, const QString& where, const QVariantList& binds)
{
    using answer = result<std::optional<channel_row>>;
    const auto row = db::read_first(db, QStringLiteral("SELECT csatnev, afr, vfr, frhj, txsavsz, rxsavsz FROM csatornanev WHERE ") + where
                                            + QStringLiteral(" ORDER BY afr, vfr, txsavsz, rowid LIMIT 1"),
                                    binds);
    if (!row)
        return answer::failure(row.error());
    if (!*row)
        return std::optional<channel_row>();
    const QVariantList& v = **row;
    channel_row c;
    c.csatnev = v.value(0).toString();
    c.afr = v.value(1).toDouble();
    c.vfr = v.value(2).toDouble();
    c.frhj = v.value(3).toInt();
    // The table holds bandwidths in Hz and the rows in kHz: 12500 becomes 12.5.
    c.txsavszkhz = v.value(4).toDouble() / 1000;
    c.rxsavszkhz = v.value(5).toDouble() / 1000;
    return std::optional<channel_row>(c);
}

// The lookups as a frequency is typed: a channel table that cannot be read is told, and the
// row stays as it was (false).
bool look_up_pair(registry_sheet& sheet, QVariantMap& row)
{
    // The key also carries a bandwidth when one is known, so a pair listed only with another
    // bandwidth counts as a miss. A miss clears the name but keeps the typed frequencies and
    // bandwidths.
    const auto c = find_channel(sheet.session().db(), pair_key(row, sheet.osite));
    if (!c)
        return tell_read_failure(c.error());
    if (*c)
        take_channel(row, **c);
    else
        row.insert(f_csatnev, QString());
    return true;
}

bool transmit_lookup(registry_sheet& sheet, QVariantMap& row)
{
    const double afr = num(row, f_afr);
    // Without a transmit frequency there is nothing to search; true means only that no read
    // failed.
    if (afr <= 0)
        return true;
    // With no receive frequency yet, the transmit frequency alone is the key, and the ordering
    // picks the channel with the lowest vfr. Once a receive frequency is filled in, the next call
    // searches for the pair and no longer replaces it with a computed partner.
    if (micro_mhz(num(row, f_vfr)) == 0) {
        channel_key key;
        key.afr = micro_mhz(afr);
        const auto c = find_channel(sheet.session().db(), key);
        if (!c)
            return tell_read_failure(c.error());
        if (*c) {
            take_channel(row, **c);
        } else {
            row.insert(f_vfr, rules::get_tip_freqpair(afr));
            row.insert(f_csatnev, QString());
        }
        return true;
    }
    return look_up_pair(sheet, row);
}

QString date_text(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

}  // namespace

// Rounds instead of truncating, so a product that lands a hair below the whole number still gives
// it: 154.6 gives 154600000. The SQL in find_channel rounds the same way, and the two must stay
// alike for equal frequencies to match.
qint64 micro_mhz(double mhz)
{
    return std::llround(mhz * 1e6);
}

qint64 hertz_of_khz(double khz)
{
    return std::llround(khz * 1000);
}

// The bandwidth is written only after a receive frequency, the same nesting as in find_channel.
QString channel_key::text() const
{
    const auto mhz = [](qint64 micro) { return QString::number(double(micro) / 1e6, 'f', 6).rightJustified(12, u' '); };
    QString out = mhz(afr);
    if (vfr) {
        out += mhz(*vfr);
        if (txsavsz_hz)
            out += QString::number(*txsavsz_hz).rightJustified(10, u' ');
    }
    return out;
}

// vfr is set even when it is 0, so the search then asks for a channel whose vfr is 0 rather than
// for any partner. With 0 in the row and 12.5 at the station the bandwidth is 12500; with 0 in
// both it is left out and the smallest txsavsz wins.
channel_key pair_key(const QVariantMap& row, const QVariantMap& site)
{
    channel_key key;
    key.afr = micro_mhz(num(row, f_afr));
    key.vfr = micro_mhz(num(row, f_vfr));
    const double own = num(row, QStringLiteral("txsavszkhz"));
    const double station = num(site, QStringLiteral("txsavszkhz"));
    if (own > 0)
        key.txsavsz_hz = hertz_of_khz(own);
    else if (station > 0)
        key.txsavsz_hz = hertz_of_khz(station);
    return key;
}

result<std::optional<channel_row>> find_channel(const db::database& db, const channel_key& key)
{
    QString where = QStringLiteral("CAST(round(afr * 1000000) AS INTEGER) = ?");
    QVariantList binds{key.afr};
    if (key.vfr) {
        where += QStringLiteral(" AND CAST(round(vfr * 1000000) AS INTEGER) = ?");
        binds << *key.vfr;
        // A bandwidth without a receive frequency is ignored, because a key is matched from its
        // beginning.
        if (key.txsavsz_hz) {
            where += QStringLiteral(" AND CAST(round(txsavsz) AS INTEGER) = ?");
            binds << *key.txsavsz_hz;
        }
    }
    return first_channel(db, where, binds);
}

result<std::optional<channel_row>> find_channel_named(const db::database& db, const QString& name)
{
    // Only trailing blanks are dropped from the name; leading ones still count in the comparison.
    return first_channel(db, QStringLiteral("csatnev = ?"), {text::rtrim(name)});
}

result<QStringList> channel_names(const db::database& db)
{
    const auto rows = db::read_all(db, QStringLiteral("SELECT DISTINCT csatnev FROM csatornanev WHERE csatnev <> '' ORDER BY csatnev"));
    if (!rows)
        return result<QStringList>::failure(rows.error());
    QStringList names;
    for (const QVariantList& row : *rows)
        names << row.value(0).toString();
    return names;
}

qint64 next_frequency_id(const registry_sheet& sheet)
{
    // Starting at -1 keeps positive ids out of the result, and removed rows are counted too, so
    // their ids are not given out again while they stay in the list. Ids 51, -2 and -3 give -4.
    qint64 lowest = -1;
    for (const sheet_row& f : sheet.frequencies)
        lowest = std::min(lowest, f.id(f_frid));
    return lowest - 1;
}

bool current_cell_receive_only(const registry_sheet& sheet)
{
    // Reads the copy in ocella, which add_frequency refreshes from the current cell. A missing
    // power reads as 0 and so does not count as receive-only.
    return num(sheet.ocella, QStringLiteral("pado")) <= -999;
}

int add_frequency(registry_sheet& sheet, frequency_origin origin)
{
    // A cell counts only if it is not removed and its id is above -9999.
    const auto live = [](const sheet_row& c) { return !c.removed && c.id(f_cellaid) > -9999; };
    const int at = sheet.current_cell;
    // An index that points at a removed cell is treated like no selection at all.
    if (at < 0 || at >= sheet.cells.size() || !live(sheet.cells.at(at))) {
        const qsizetype count = std::count_if(sheet.cells.cbegin(), sheet.cells.cend(), live);
        if (count == 0) {
            sheet.chk_empty_tmpcella();
            if (!sheet.cr_site_newcella())
                return -1;
        } else if (count == 1) {
            sheet.chk_empty_tmpcella();
        } else {
            ui::message(QStringLiteral("Összesen ") + QString::number(count) + QStringLiteral("db cella szerepel a táblázatban.") + crlf
                            + (origin == frequency_origin::grid
                                   ? QStringLiteral("Azonban nincs kijelölve, hogy melyik cellához szeretnéd rögzíteni a frekvenciát!")
                                   : QStringLiteral("Azonban nincs kijelölve, hogy melyik cellához szeretnéd rögzíteni az frekvenciát!")),
                        ui::msg_warning, QStringLiteral("Figyelem"));
            return -1;
        }
    }
    // The index is read again instead of using `at`, since the calls above may have moved it. They
    // must leave current_cell on an existing cell.
    sheet.ocella = sheet.cells.at(sheet.current_cell).values;
    sheet_row row;
    // Every column gets its blank value first, so that the row is complete before the defaults
    // below overwrite some of them.
    for (const auto& f : tmpfrekvencia_def().fields)
        row.values.insert(f.name, db::blank_value(f));
    row.values.insert(f_cellaid, sheet.ocella.value(f_cellaid));
    row.values.insert(QStringLiteral("frhj"), 1);
    row.values.insert(QStringLiteral("txsavszkhz"), num(sheet.osite, QStringLiteral("txsavszkhz")));
    row.values.insert(QStringLiteral("rxsavszkhz"), num(sheet.osite, QStringLiteral("rxsavszkhz")));
    row.values.insert(QStringLiteral("folyvivo"), sheet.oberendezes.value(QStringLiteral("txfolyvivo")).toBool());
    // An id below 1 means no coordination record; show_coordination answers it with its status
    // text.
    row.values.insert(QStringLiteral("koordallid"), -1);
    row.values.insert(QStringLiteral("rgbhatter"), sheet.ocella.value(QStringLiteral("rgbhatter")));
    // Taken before the row is appended, so the new row does not count itself.
    row.values.insert(f_frid, next_frequency_id(sheet));
    sheet.frequencies.append(row);
    sheet.otmpfr = row.values;
    return int(sheet.frequencies.size()) - 1;
}

int current_frequency(const registry_sheet& sheet)
{
    const qint64 frid = sheet.otmpfr.value(f_frid).toLongLong();
    if (frid == 0)
        return -1;
    for (int i = 0; i < sheet.frequencies.size(); ++i)
        if (!sheet.frequencies.at(i).removed && sheet.frequencies.at(i).id(f_frid) == frid)
            return i;
    return -1;
}

void set_frequency_value(registry_sheet& sheet, int i, const QString& field, const QVariant& value)
{
    if (!valid_row(sheet, i))
        return;
    // A column missing from the definition, or one neither text nor number, takes the value
    // unchanged. Text that is no number becomes 0 in a numeric column.
    const db::field_def* def = tmpfrekvencia_def().field(field);
    QVariant v = value;
    if (def && def->type == db::field_type::character)
        v = value.toString().left(def->width);
    else if (def && def->is_number())
        v = text::round_to(value.toDouble(), def->decimals);
    sheet.frequencies[i].values.insert(field, v);
    follow(sheet, i);
}

void transmit_left(registry_sheet& sheet, int i)
{
    if (!valid_row(sheet, i))
        return;
    // The answer can be ignored: after a failed read the row is as it was, and follow merely
    // copies it again.
    transmit_lookup(sheet, sheet.frequencies[i].values);
    follow(sheet, i);
}

void receive_left(registry_sheet& sheet, int i)
{
    if (!valid_row(sheet, i))
        return;
    QVariantMap& row = sheet.frequencies[i].values;
    // Only a pair of two zeros skips the search; a pair with one zero is still looked up.
    if (micro_mhz(num(row, f_afr)) == 0 && micro_mhz(num(row, f_vfr)) == 0)
        row.insert(f_csatnev, QString());
    else
        look_up_pair(sheet, row);
    follow(sheet, i);
}

bool simplex(registry_sheet& sheet, int i)
{
    // Returns false with the row untouched, so the caller can tell a refused key from a pair that
    // was set. No channel is looked up here.
    if (!valid_row(sheet, i) || num(sheet.frequencies.at(i).values, f_afr) <= 0)
        return false;
    QVariantMap& row = sheet.frequencies[i].values;
    row.insert(f_vfr, row.value(f_afr));
    follow(sheet, i);
    return true;
}

void swap_pair(registry_sheet& sheet, int i)
{
    if (!valid_row(sheet, i))
        return;
    // Swapped with its channel or not at all.
    QVariantMap row = sheet.frequencies[i].values;
    const QVariant afr = row.value(f_afr);
    row.insert(f_afr, row.value(f_vfr));
    row.insert(f_vfr, afr);
    // Works on a copy, so a failed read drops the swap. For 150 and 154.6 the pair 154.6 and 150
    // is searched; if the receive frequency was 0, the new transmit frequency is 0 and the swap is
    // kept without a search.
    if (!transmit_lookup(sheet, row))
        return;
    sheet.frequencies[i].values = row;
    follow(sheet, i);
}

void tx_bandwidth_left(registry_sheet& sheet, int i)
{
    if (!valid_row(sheet, i))
        return;
    QVariantMap& row = sheet.frequencies[i].values;
    // Compared in whole hertz, so 0.0004 kHz also counts as 0 and is replaced.
    if (hertz_of_khz(num(row, QStringLiteral("rxsavszkhz"))) == 0)
        row.insert(QStringLiteral("rxsavszkhz"), row.value(QStringLiteral("txsavszkhz")));
    follow(sheet, i);
}

QString usage_left(const registry_sheet& sheet, int i)
{
    if (!valid_row(sheet, i))
        return {};
    const QVariantMap& row = sheet.frequencies.at(i).values;
    const QString hint = rules::qev_check_bpkornyezet(num(sheet.osite, QStringLiteral("eovx")), num(sheet.osite, QStringLiteral("eovy")),
                                                      num(row, f_afr), num(row, f_vfr), row.value(QStringLiteral("frhj")).toInt());
    if (!hint.isEmpty())
        ui::message(hint, ui::msg_info, QStringLiteral("Tipp"), 2000);
    return hint;
}

void channel_chosen(registry_sheet& sheet, int i, const QString& name)
{
    // A blank choice must stop here, before the branch for unknown names, which would overwrite
    // the channel name.
    if (!valid_row(sheet, i) || name.trimmed().isEmpty())
        return;
    QVariantMap& row = sheet.frequencies[i].values;
    const auto c = find_channel_named(sheet.session().db(), name);
    if (!c) {
        tell_read_failure(c.error());
        return;
    }
    if (*c) {
        row.insert(f_afr, (*c)->afr);
        take_channel(row, **c);
    } else {
        // Only the name changes here; the frequencies and bandwidths keep their values.
        row.insert(f_csatnev, name.left(30));
    }
    follow(sheet, i);
}

void remove_frequency(registry_sheet& sheet, int i)
{
    if (!valid_row(sheet, i))
        return;
    // Overwriting cellaid is what sets a removal apart from a delete mark, which keeps it. The row
    // stays in the list, so the indexes of the other rows remain valid.
    sheet.frequencies[i].values.insert(f_cellaid, removed_id);
    sheet.frequencies[i].removed = true;
}

bool delete_marked(const sheet_row& row)
{
    return row.removed && row.id(f_cellaid) > -9999;
}

void toggle_delete_mark(registry_sheet& sheet, int i)
{
    // A row whose cellaid is -9999 or lower cannot be toggled back. While a row is marked,
    // current_frequency passes over it and its edits do not reach otmpfr.
    if (!valid_row(sheet, i) || sheet.frequencies.at(i).id(f_cellaid) <= -9999)
        return;
    sheet.frequencies[i].removed = !sheet.frequencies.at(i).removed;
}

result<QString> coordination_text(const db::database& db, qint64 koordallid)
{
    const auto rows = db::read_all(db, QStringLiteral("SELECT frektipus, rel_orszag, koordstart, ubedate, koordend, eredmeny, megjegyzes FROM frekkoord "
                                                      "WHERE koordallid = ? ORDER BY koordallid, frektipus, rel_orszag, rowid"),
                                   {koordallid});
    if (!rows)
        return result<QString>::failure(rows.error());
    QString out;
    for (const QVariantList& r : *rows) {
        // Any type other than T, an empty one included, is shown as Rx.
        out += (r.value(0).toString().trimmed() == u"T" ? QStringLiteral("Tx") : QStringLiteral("Rx"));
        out += QStringLiteral(" - Ország:") + r.value(1).toString();
        out += QStringLiteral(" - Kezdés:") + date_text(r.value(2));
        out += QStringLiteral(" - Kiosztás:") + date_text(r.value(3));
        out += QStringLiteral(" - Befejezés:") + date_text(r.value(4));
        out += QStringLiteral(" - Eredmény:") + r.value(5).toString();
        if (const QString remark = r.value(6).toString(); !remark.trimmed().isEmpty())
            out += crlf + QStringLiteral("Megjegyzés: ") + remark;
        // Each record ends with this rule, so an empty text means exactly that no record was
        // found.
        out += crlf + QString(50, u'_') + crlf;
    }
    return out;
}

void show_coordination(const registry_sheet& sheet, qint64 koordallid)
{
    if (koordallid < 1) {
        ui::status(QStringLiteral("Csak már létező, korábban rögzített koordinációs bejegyzést tudok megmutatni!"), 2000, true);
        return;
    }
    const auto text = coordination_text(sheet.session().db(), koordallid);
    if (!text) {
        ui::message(text.error(), ui::msg_warning, QStringLiteral("Figyelem"));
        return;
    }
    if (!text->isEmpty())
        ui::message(*text, 0, QStringLiteral("Koordinációs bejegyzések"));
}

}  // namespace qaltin::station::registry
