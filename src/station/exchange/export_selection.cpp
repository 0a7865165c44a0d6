/*
 * Turns the registry's networks into selection rows and keeps their ticks, sort order and current
 * row. fill_selection reads one row per network that has a site, and export_selection holds those
 * rows and ticks them one at a time or by three code patterns. Sorting goes through text: an
 * order_key lists fields with widths, key_text lays a row out as one string of those widths, and
 * sort compares the strings. A header click passes through tabla_idx_getkey, which returns a new
 * key or only notices, and order_by then applies the key. The rows themselves are not moved;
 * order_ and current_ hold their stored indexes.
 */
#include "station/exchange/export_selection.h"

#include "station/exchange/xml_writer_rows.h"

#include "platform/text/text.h"

#include <QSqlError>

#include <algorithm>

namespace qaltin::station::exchange {

using namespace writer_rows;

namespace {

// Pads on the left to the given width, so that comparing the texts puts non-negative numbers in
// numeric order: at width 12 with 6 decimals, 450 gets two leading blanks and sorts before 1800,
// which gets one.
QString number_text(double v, int width, int decimals_) { return QStringLiteral("%1").arg(v, width, 'f', decimals_); }

// Matches the code from position c against the pattern from position p, to the end of both. A "*"
// stands for any run of characters, including none, and "?" for exactly one; other characters must
// be equal, case included.
bool matches_from(const QString& code, qsizetype c, const QString& pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar ch = pattern.at(p);
        if (ch == QLatin1Char('*')) {
            // A run of stars means the same as one, and skipping it here spares a level of
            // recursion for each extra star.
            while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
                ++p;
            if (p == pattern.size())
                return true;
            // Tries each possible end of the star's run, including the end of the code. For "AB12"
            // against "A*2" the rest "2" is tried at B, then at 1, and fits at the last character.
            for (qsizetype k = c; k <= code.size(); ++k)
                if (matches_from(code, k, pattern, p))
                    return true;
            return false;
        }
        if (c >= code.size() || (ch != QLatin1Char('?') && ch != code.at(c)))
            return false;
        ++c;
        ++p;
    }
    // The pattern is used up, so the match holds only if the code is too: "AB" does not match "A".
    return c == code.size();
}

const QString field_undetermined = QStringLiteral("Meghatározhatatlan a most bekapcsolt mező!");
const QString key_at_maximum =
    QStringLiteral("A jelenlegi index hossza már maximális hosszúságú, nem tehetek már hozzá más mezőt!");
const QString logic_at_maximum =
    QStringLiteral("A rendezési logika elérte a maximális hosszát, újabb mezőt nem lehet hozzáadni");
const QString key_too_long =
    QStringLiteral("A jelenlegi index már olyan hosszú, hogy az új taggal történő bővítése nem lehetséges!");
const QString order_not_off =
    QStringLiteral("Nem hagyom a rendezést teljesen kikapcsolni, \r\nhiszen akkor hogyan keresel meg bármit is?!");
const QString warning_title = QStringLiteral("Figyelem");
const QString sorry_title = QStringLiteral("Sajnálom, de ...");
// Upper limit for the sum of the part widths of a key, in characters.
constexpr int max_key = 118;

// The key part of field for a key of length used, or none (with the notices given).
std::optional<key_part> part_for(const selection_field& f, int used, QList<notice>& notices, bool& refused)
{
    // An empty result has two meanings for the caller: with refused set the click ends there,
    // without it the caller goes on with no new part.
    refused = false;
    if (used > 110) {
        notices.append({sorry_title, logic_at_maximum, false});
        return std::nullopt;
    }
    const QString name = QString::fromLatin1(f.name);
    int width = 0;
    switch (f.kind) {
    case field_kind::character: {
        const int w = std::min(30, f.width);
        if (used + w > max_key && max_key - used < 3) {
            notices.append({sorry_title, logic_at_maximum, false});
            return std::nullopt;
        }
        // A character field takes at most 30 characters and is cut to the room left. With 104
        // used, a field of 85 asks for 30, but 134 is over 118, so it gets 14.
        width = used + w > max_key ? std::min(max_key - used, w) : w;
        break;
    }
    case field_kind::integer:
    case field_kind::logical:
        width = f.kind == field_kind::integer ? 10 : 1;
        // A number or tick is not shortened as character fields are, since cut digits would sort
        // wrongly. An integer still fits at 108 used (118) but is refused at 109.
        if (used + width > max_key) {
            notices.append({warning_title, key_too_long, true});
            refused = true;
            return std::nullopt;
        }
        break;
    }
    return key_part{name, width};
}

// The names here must agree with those in selection_fields. A name missing here gives an invalid
// value, which key_text turns into blanks, so the field would silently stop affecting the order.
QVariant value_of(const selection_row& r, const QString& field)
{
    if (field == QLatin1String("recsel")) return r.recsel;
    if (field == QLatin1String("partnerkod")) return r.partnerkod;
    if (field == QLatin1String("halozatkod")) return r.halozatkod;
    if (field == QLatin1String("okiratszam")) return r.okiratszam;
    if (field == QLatin1String("okitip")) return r.okitip;
    if (field == QLatin1String("ervido")) return r.ervido;
    if (field == QLatin1String("allomaskod")) return r.allomaskod;
    if (field == QLatin1String("allomasnev")) return r.allomasnev;
    if (field == QLatin1String("cim")) return r.cim;
    if (field == QLatin1String("adofr")) return r.adofr;
    if (field == QLatin1String("vevofr")) return r.vevofr;
    if (field == QLatin1String("azimut")) return r.azimut;
    if (field == QLatin1String("pnev")) return r.pnev;
    if (field == QLatin1String("statusz")) return r.statusz;
    if (field == QLatin1String("qorappid")) return r.qorappid;
    if (field == QLatin1String("halozatid")) return r.halozatid;
    if (field == QLatin1String("partnerid")) return r.partnerid;
    if (field == QLatin1String("siteid")) return r.siteid;
    return {};
}

}  // namespace

bool code_matches(const QString& code, const QString& pattern)
{
    // Trailing blanks are dropped on both sides, so padded codes match unpadded patterns; leading
    // blanks still count.
    return matches_from(text::rtrim(code), 0, text::rtrim(pattern), 0);
}

const QList<selection_field>& selection_fields()
{
    // Static because selection_field_named hands out pointers into this list, which must outlive
    // the call. The fields with an empty caption can still be part of a key.
    static const QList<selection_field> fields = {
        {"recsel", "Sel", field_kind::logical, 1},
        {"partnerkod", "P.kód", field_kind::character, 6},
        {"halozatkod", "Hál.kód", field_kind::character, 31},
        {"okiratszam", "Okiratszám", field_kind::character, 31},
        {"okitip", "Oki.tip.", field_kind::character, 3},
        {"ervido", "Érv.idő", field_kind::character, 10},
        {"allomaskod", "Áll.kód", field_kind::character, 6},
        {"allomasnev", "Állomás neve", field_kind::character, 50},
        {"cim", "Cím", field_kind::character, 85},
        {"adofr", "Adó fr.", field_kind::character, 12},
        {"vevofr", "Vevő fr.", field_kind::character, 12},
        {"azimut", "Azimut", field_kind::character, 6},
        {"pnev", "Partner neve", field_kind::character, 100},
        {"statusz", "St", field_kind::character, 1},
        {"qorappid", "Qev ApId", field_kind::integer, 10},
        {"halozatid", "", field_kind::integer, 10},
        {"partnerid", "", field_kind::integer, 10},
        {"siteid", "", field_kind::integer, 10},
    };
    return fields;
}

const selection_field* selection_field_named(const QString& name)
{
    for (const selection_field& f : selection_fields())
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

result<QList<selection_row>> fill_selection(const db::database& registry)
{
    auto networks = registry.exec(QStringLiteral(
        "SELECT p.partnerid, p.partnerkod, p.nev, h.halozatid, h.halozatkod, h.okiratszam, h.alszolgalat, "
        "h.ervdate, h.qorappid FROM partner p JOIN halozat h ON h.pid_tulaj = p.partnerid "
        "ORDER BY p.partnerkod, p.rowid, h.halozatkod, h.okiratszam, h.rowid"));
    if (!networks)
        return result<QList<selection_row>>::failure(msg_selection_fill_failed + QLatin1Char(' ') + networks.error());
    using answer = result<QList<selection_row>>;
    QList<selection_row> out;
    while (networks->next()) {
        // Only the first site by allomaskod stands for the network, with rowid deciding between
        // equal codes, so a network gives one row however many sites it has.
        const auto site = row(registry, QStringLiteral("site"),
                              QStringLiteral("SELECT * FROM site WHERE halozatid = ? ORDER BY allomaskod, rowid LIMIT 1"),
                              {networks->value(3)});
        // A failed read gives up the whole list instead of returning the rows gathered so far, so
        // a caller can't take a partial table for a full one.
        if (!site)
            return answer::failure(msg_selection_fill_failed + QLatin1Char(' ') + site.error());
        // A network without a site gets no row and so can't be ticked.
        if (site->isEmpty())
            continue;
        const auto read_cell = row(registry, QStringLiteral("cella"),
                                   QStringLiteral("SELECT cellaid, azimut FROM cella WHERE siteid = ? ORDER BY rowid LIMIT 1"),
                                   {site->value(QStringLiteral("siteid"))});
        if (!read_cell)
            return answer::failure(msg_selection_fill_failed + QLatin1Char(' ') + read_cell.error());
        const QVariantMap& cell = *read_cell;
        // Without a cell there is no cellaid to look up, so the query is skipped and an empty map
        // stands in; the network still gets its row.
        const auto read_freq =
            cell.isEmpty() ? result<QVariantMap>(QVariantMap{})
                           : row(registry, QStringLiteral("frekvencia"),
                                 QStringLiteral("SELECT afr, vfr FROM frekvencia WHERE cellaid = ? ORDER BY rowid LIMIT 1"),
                                 {cell.value(QStringLiteral("cellaid"))});
        if (!read_freq)
            return answer::failure(msg_selection_fill_failed + QLatin1Char(' ') + read_freq.error());
        const QVariantMap& freq = *read_freq;
        selection_row r;
        r.partnerid = networks->value(0).toLongLong();
        r.partnerkod = networks->value(1).toString();
        r.pnev = networks->value(2).toString();
        r.halozatid = networks->value(3).toLongLong();
        r.halozatkod = networks->value(4).toString();
        r.okiratszam = networks->value(5).toString();
        const QString alszolgalat = text::rtrim(networks->value(6).toString());
        r.okitip = (alszolgalat == QLatin1String("521") || alszolgalat == QLatin1String("529") ||
                    alszolgalat == QLatin1String("531"))
                       ? QStringLiteral("F")
                       : QStringLiteral("R");
        const QDate erv = networks->value(7).toDate();
        // Year first, so that text order is date order; a missing or invalid date becomes an empty
        // text and sorts before the dated rows.
        r.ervido = erv.isValid() ? erv.toString(QStringLiteral("yyyy.MM.dd")) : QString();
        r.qorappid = networks->value(8).toLongLong();
        r.siteid = key(*site, "siteid");
        r.allomaskod = txt(*site, "allomaskod");
        r.allomasnev = txt(*site, "allomasnev");
        QStringList address;
        for (const char* f : {"varos", "utca", "hazszam"})
            address.append(text::rtrim(txt(*site, f)));
        // An empty part still leaves its separator, so the position of each part in the address
        // stays the same.
        r.cim = address.join(QStringLiteral(", "));
        r.adofr = number_text(num(freq, "afr"), 12, 6);
        r.vevofr = number_text(num(freq, "vfr"), 12, 6);
        r.azimut = number_text(num(cell, "azimut"), 6, 2);
        out.append(r);
    }
    // next() answers false for a row that could not be read as for the end: the error tells them apart.
    if (networks->lastError().isValid())
        return answer::failure(msg_selection_fill_failed + QLatin1Char(' ') + networks->lastError().text());
    return out;
}

int key_length(const order_key& key)
{
    int n = 0;
    for (const key_part& p : key)
        n += p.width;
    return n;
}

order_key initial_order()
{
    // These widths add up to 74, which leaves 44 characters for fields added by clicks.
    return {{QStringLiteral("partnerkod"), 6}, {QStringLiteral("halozatkod"), 31}, {QStringLiteral("okiratszam"), 31},
            {QStringLiteral("allomaskod"), 6}};
}

// Each part is brought to its width so that the next one starts at the same column in the rows
// compared. Character values are padded on the right or cut, while integers are padded on the left
// so that 9 sorts before 10.
QString key_text(const selection_row& row, const order_key& key)
{
    QString out;
    for (const key_part& p : key) {
        const selection_field* f = selection_field_named(p.field);
        const QVariant v = value_of(row, p.field);
        if (!f || f->kind == field_kind::character)
            out += v.toString().leftJustified(p.width, QLatin1Char(' '), true);
        else if (f->kind == field_kind::integer)
            out += QString::number(v.toLongLong()).rightJustified(p.width, QLatin1Char(' '));
        else
            out += v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return out;
}

QString order_label(const order_key& key)
{
    QStringList captions;
    for (const key_part& p : key) {
        const selection_field* f = selection_field_named(p.field);
        captions.append(f && *f->caption ? QString::fromUtf8(f->caption) : QStringLiteral("???"));
    }
    return captions.join(QStringLiteral("+ "));
}

// Works out the key after a click without changing anything itself. An answer without a key means
// the current order stays. Adding a field that the key already holds takes it out instead.
key_answer tabla_idx_getkey(key_operation op, const QString& field, const order_key& current)
{
    key_answer answer;
    const selection_field* f = selection_field_named(field);
    if (!f) {
        answer.notices.append({warning_title, field_undetermined, true});
        return answer;
    }
    // Replacing starts from an empty key, so the length of the current one doesn't count against
    // the limit.
    const int used = op == key_operation::replace ? 0 : key_length(current);
    if (used >= max_key) {
        answer.notices.append({warning_title, key_at_maximum, true});
        return answer;
    }
    bool refused = false;
    const std::optional<key_part> c = part_for(*f, used, answer.notices, refused);
    if (refused)
        return answer;
    if (op == key_operation::replace) {
        // Safe to dereference: with nothing used, part_for has room for each kind of field, 30
        // characters at most.
        answer.key = order_key{*c};
        return answer;
    }
    const auto held = std::find_if(current.begin(), current.end(), [&](const key_part& p) { return p.field == field; });
    if (held != current.end()) {
        order_key rest = current;
        rest.removeAt(held - current.begin());
        if (rest.isEmpty()) {
            answer.notices.append({warning_title, order_not_off, true});
            QList<notice> ignored;
            // Taking out the last field would leave no order at all, so the key is rebuilt from
            // that same field. Its width is computed afresh: halozatkod, 31 wide in the initial
            // order, comes back as 30.
            answer.key = order_key{*part_for(*f, 0, ignored, refused)};
        } else {
            answer.key = rest;
        }
        return answer;
    }
    order_key grown = current;
    if (c)
        grown.append(*c);
    answer.key = grown;
    return answer;
}

export_selection::export_selection(QList<selection_row> rows) : rows_(std::move(rows)), key_(initial_order())
{
    sort();
    // current_ is an index into rows_, not a position in order_, and -1 stands for no rows.
    current_ = order_.isEmpty() ? -1 : order_.first();
}

void export_selection::sort()
{
    // The key texts are built once per row before sorting, because the comparison runs many more
    // times than there are rows.
    QList<QString> texts;
    texts.reserve(rows_.size());
    for (const selection_row& r : rows_)
        texts.append(key_text(r, key_));
    order_.resize(rows_.size());
    for (int i = 0; i < rows_.size(); ++i)
        order_[i] = i;
    // Descending order swaps the operands rather than negating the result, which would break the
    // strict ordering std::stable_sort requires. Rows with equal keys therefore keep their stored
    // order in both directions.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        return ascending_ ? texts[a] < texts[b] : texts[b] < texts[a];
    });
}

// Takes the stored index, not the displayed position, and ignores one out of range. The rows are
// not sorted again here, even when the key contains recsel.
void export_selection::set_tick(int stored_index, bool ticked)
{
    if (stored_index >= 0 && stored_index < rows_.size())
        rows_[stored_index].recsel = ticked;
}

int export_selection::ticked_count() const
{
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const selection_row& r) { return r.recsel; }));
}

// Replaces the ticks of all rows, including those set by hand: a row is ticked only if its three
// codes all match. The order also goes back to the initial key, ascending.
QString export_selection::sync_patterns(const QString& partnerkod, const QString& halozatkod, const QString& okiratszam)
{
    int n = 0;
    for (selection_row& r : rows_) {
        r.recsel = code_matches(r.partnerkod, partnerkod) && code_matches(r.halozatkod, halozatkod) &&
                   code_matches(r.okiratszam, okiratszam);
        n += r.recsel ? 1 : 0;
    }
    key_ = initial_order();
    ascending_ = true;
    sort();
    current_ = order_.isEmpty() ? -1 : order_.first();
    // Walks in displayed order, so the current row becomes the topmost ticked one; with none
    // ticked it stays the first row.
    for (int i : order_)
        if (rows_[i].recsel) {
            current_ = i;
            break;
        }
    if (n > 0)
        return QStringLiteral("Összesen %1 hálózat felel meg a szűrési feltételnek.").arg(n);
    return QStringLiteral("Egyetlen hálózat felel meg a szűrési feltételnek!!!");
}

// A new key starts ascending, whatever direction the last one had. The current row stays the same
// network, since its stored index doesn't change with sorting.
void export_selection::order_by(const order_key& key)
{
    key_ = key;
    ascending_ = true;
    sort();
    if (current_ < 0 && !order_.isEmpty())
        current_ = order_.last();
}

export_selection::click_answer export_selection::header_mousedown(const QString& field, int button, int shift)
{
    click_answer answer;
    // Button 1 alone sorts by the clicked field only; with shift 2 the field is added to the key
    // or taken out of it.
    if (button == 1 && (shift == 0 || shift == 2)) {
        key_answer k = tabla_idx_getkey(shift == 0 ? key_operation::replace : key_operation::add, field, key_);
        answer.notices = k.notices;
        if (k.key)
            order_by(*k.key);
        return answer;
    }
    if (button == 2 && shift == 0) {
        // Only the direction turns; the key stays, and so does the current row.
        ascending_ = !ascending_;
        sort();
        return answer;
    }
    // Reached by button 1 with another shift value, button 2 with any shift, and other buttons.
    // The order is left alone, and button 4 gets the status text without the bell.
    answer.status = status_no_combination;
    answer.bell = button != 4;
    return answer;
}

}  // namespace qaltin::station::exchange
