/*
 * Holds one product while it is edited: its base data, its weight bands with km and zone prices,
 * and its extra services. open() must succeed first, as it reads the lookup lists and the stored
 * product. The page methods then change the lists in memory, asking the user through dialogs
 * passed in as callables. adatmentes() runs adatellenorzes() and writes the whole product in one
 * transaction. Km and zone rows point to their band by key, not by position, and the selected band
 * decides which of them are shown.
 */
#include "postal/prices/qav_ar_termek_edit.h"

#include "postal/base/qav_database.h"
#include "postal/prices/qav_ar_termek_list.h"
#include "postal/prices/qav_price_db.h"

#include "shell/app_context.h"

#include "platform/db/statement_error.h"
#include "platform/message.h"
#include "platform/text/text.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace qaltin::postal {

using shell::str_crlf;

namespace {

const QString problema = QStringLiteral("Probléma");
const QString tajekoztatas = QStringLiteral("Tájékoztatás");
const QString input_hiba = QStringLiteral("Input hiba");
const QString confirm_last = QStringLiteral("Valóban töröljem az utolsó tartományt a kapcsolódó adatokkal együtt?");

// Lists by a text field in Hungarian order.
template <typename T>
void sort_by(QList<T>& list, QString T::*text)
{
    // Plain QString comparison goes by code units and would put accented letters after z; the
    // collator follows the Hungarian alphabet. The sort is stable, so equal names stay in the
    // order they were read.
    QCollator hungarian{QLocale(QLocale::Hungarian, QLocale::Hungary)};
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return hungarian.compare(a.*text, b.*text) < 0; });
}

void sort_by_text(QList<qav_termek_choice>& list)
{
    sort_by(list, &qav_termek_choice::text);
}

bool yes(const QString& question)
{
    return ui::message(question, ui::msg_question, QStringLiteral("Megerősítés kérés")) == ui::id_yes;
}

// A stored extra service as the page holds it: its kind's name and unit, and its shown texts.
qav_tszolg_row tszolg_from_stored(const QVariantMap& m, const QList<qav_tszolg_kind>& kinds)
{
    // Values are looked up by column name. A column that the map lacks gives an invalid QVariant,
    // which converts to 0, false or an empty text.
    qav_tszolg_row r;
    const auto v = [&](const char* field) { return m.value(QString::fromLatin1(field)); };
    r.id_tsztip = v("id_tsztip").toInt();
    // A stored kind that is not among the known kinds gets no name or unit here, but its id stays
    // in the row and is written back on save.
    if (const int k = qav_tszolg_kind_of(kinds, r.id_tsztip); k >= 0) {
        r.tsztipnev = kinds[k].tsztipnev;
        r.dimenzio = kinds[k].dimenzio;
    }
    r.leiras = text::rtrim_space(v("leiras").toString());
    r.alapdij = v("alapdij").toDouble();
    r.fd_alapter = v("fd_alapter").toDouble();
    r.fd_targyer = v("fd_targyer").toDouble();
    r.afakulcs = v("afakulcs").toDouble();
    r.fixar = v("fixar").toString().trimmed();
    r.sav_tol = v("sav_tol").toDouble();
    r.sav_ig = v("sav_ig").toDouble();
    r.sav_alape = v("sav_alape").toInt();
    r.idogar_ora = v("idogar_ora").toDouble();
    r.korf_minci = v("korf_minci").toInt();
    r.korf_arpci = v("korf_arpci").toBool();
    r.id_idogar = v("id_idogar").toInt();
    r.key = v("tszolgid").toInt();
    // The shown texts are worked out from the fields above, so this comes after all of them are
    // set.
    qav_tszolg_fill_disp(r, kinds);
    return r;
}

// A list row to delete or change: true, or false with the status text of an empty list or
// of no row selected.
bool chosen(qsizetype count, int pos, const QString& empty, const QString& none)
{
    // The empty list is tested first, since no position is valid there and it has its own text.
    // With 3 rows the positions 0 to 2 pass; -1 and 3 get the "none selected" text.
    if (count == 0) {
        ui::status(empty, 2000, true);
        return false;
    }
    if (pos < 0 || pos >= count) {
        ui::status(none + str_crlf + QStringLiteral("Ki kell jelölni a megfelelő sort a listában"), 2000, true);
        return false;
    }
    return true;
}

}  // namespace

// Gives start arguments in the order open() takes them: mode, provider, product. If product 20001
// of provider 100 exists it is opened for change. When it does not, or when the database or the
// count cannot be read, a new product is started for the default provider.
QVariantList qav_ar_termek_edit_stand_alone(const shell::radiokornyezet& env)
{
    if (const auto db = qav_price_db_open(env, {QStringLiteral("ar_termek")})) {
        const auto there =
            db::read_value(*db, QStringLiteral("SELECT count(*) FROM ar_termek WHERE termekid = 20001 AND id_ceg = 100"), {}, 0);
        if (there && there->toInt() > 0)
            return {QStringLiteral("ModRec"), 100, 20001};
    }
    return {QStringLiteral("NewRec"), env.qav_defszolgaltatocegid, 0};
}

qav_ar_termek_edit_logic::qav_ar_termek_edit_logic(const shell::radiokornyezet& env, const shell::dolgozo& worker)
    : env_(env), worker_(worker)
{
}

// Reads the lookup lists first and then, for "ModRec", the product with its bands, prices and
// extra services. Rows are appended to the member lists without clearing them, so call it once for
// an object. On false the user has been told of a failed read, and the half-filled object must not
// be used.
bool qav_ar_termek_edit_logic::open(const QString& mode, int cegid, int termekid)
{
    db_ = qav_price_db_open_checked(
        env_, QStringLiteral("et_orszag"),
        {QStringLiteral("orszag"), QStringLiteral("zonadef"), QStringLiteral("zonadef_orszag"), QStringLiteral("ar_termek"),
         QStringLiteral("ar_szolgar"), QStringLiteral("ar_szolgar_km"), QStringLiteral("ar_szolgar_zona"), QStringLiteral("ar_tobbletszolg"),
         QStringLiteral("ardef_termekcsoport"), QStringLiteral("halszolgtip"), QStringLiteral("szolgaltatas"),
         QStringLiteral("ardef_tobbletszolgtip")});
    if (!db_)
        return false;
    // Any mode other than "ModRec" counts as a new product, so later code needs to test for that
    // one value only.
    mode_ = mode == u"ModRec" ? mode : QStringLiteral("NewRec");
    cegid_ = cegid;
    const db::database& db = *db_;
    QString failure;
    // The first error is kept and makes later calls return an empty list without touching the
    // database. The reads below can therefore follow one another unchecked, with a single test of
    // `failure` at the end; until then an empty list may mean "no rows" or "not read".
    const auto rows = [&](const QString& sql, const QVariantList& binds) {
        auto r = failure.isEmpty() ? db::read_all(db, sql, binds) : result<QList<QVariantList>>::failure(failure);
        if (!r) {
            failure = r.error();
            return QList<QVariantList>();
        }
        return *r;
    };
    for (const QVariantList& g : rows(QStringLiteral("SELECT tercsopnev, tercsopid FROM ardef_termekcsoport"), {}))
        groups_ << qav_termek_choice{text::rtrim_space(g[0].toString()).trimmed(), g[1].toInt(), {}};
    sort_by_text(groups_);
    // The inner join leaves out services whose kod_hsztip has no row in halszolgtip. The shown
    // text joins type and name as "tipus, szolgnev", and the sort goes by that whole text, so
    // services of one type stand together.
    for (const QVariantList& s : rows(QStringLiteral("SELECT h.tipus, s.szolgnev, s.kod_hsztip, s.id FROM szolgaltatas s "
                                                     "JOIN halszolgtip h ON h.hsztipkod = s.kod_hsztip "
                                                     "WHERE s.kod_sztip = 'B' AND s.statusz = 'A'"),
                                      {}))
        services_ << qav_termek_choice{text::rtrim_space(s[0].toString()) + QStringLiteral(", ") + text::rtrim_space(s[1].toString()),
                                       s[3].toInt(), s[2].toString()};
    sort_by_text(services_);
    // Only the given provider's zones are read, so a stored price may refer to a zone that is not
    // in this list.
    for (const QVariantList& z : rows(QStringLiteral("SELECT zonadefnev, fixonlyhun, zonadefid FROM zonadef WHERE id_ceg = ?"), {cegid}))
        zones_ << qav_termek_zonadef{text::rtrim_space(z[0].toString()).trimmed(), z[1].toBool(), z[2].toInt()};
    sort_by(zones_, &qav_termek_zonadef::zonadefnev);
    for (const QVariantList& k : rows(QStringLiteral("SELECT tsztipnev, egyeb, pluszinfo, maxoccurs, xmlname, dimenzio, tsztipid "
                                                     "FROM ardef_tobbletszolgtip"),
                                      {}))
        kinds_ << qav_tszolg_kind{text::rtrim_space(k[0].toString()).trimmed(), k[1].toBool(), k[2].toBool(), k[3].toInt(),
                                  text::rtrim_space(k[4].toString()).trimmed(), text::rtrim_space(k[5].toString()), k[6].toInt()};
    sort_by(kinds_, &qav_tszolg_kind::tsztipnev);
    // group and service are positions in the sorted lists, not ids, so they may be set only after
    // the sorting above. A new product starts with the first group, or -1 when there is none.
    group = groups_.isEmpty() ? -1 : 0;
    if (mode_ == u"ModRec") {
        const QList<QVariantList> product =
            rows(QStringLiteral("SELECT termekid, termeknev, id_tercsop, id_szolgal, atfutido, merkor_sz, merkor_h, merkor_m "
                                "FROM ar_termek WHERE termekid = ? LIMIT 1"),
                 {termekid});
        if (!product.isEmpty()) {
            const QVariantList& p = product.first();
            termekid_ = p[0].toInt();
            termeknev = text::rtrim_space(p[1].toString());
            // The stored id is turned into a list position. An id of 0 or less, or one missing
            // from the list, changes nothing: the group stays at the first entry.
            for (int i = 0; i < groups_.size(); ++i)
                if (p[2].toInt() > 0 && groups_[i].id == p[2].toInt())
                    group = i;
            for (int i = 0; i < services_.size(); ++i)
                if (p[3].toInt() > 0 && services_[i].id == p[3].toInt())
                    service = i;
            atfutido = p[4].toInt();
            merkor_sz = p[5].toInt();
            merkor_h = p[6].toInt();
            merkor_m = p[7].toInt();
        }
        // Row order is the order in which adatmentes() wrote the bands. It matters, because
        // band_new_lower() and band_delete_last() take the last element as the topmost band.
        for (const QVariantList& b : rows(QStringLiteral("SELECT szolgarid, suly_tol, suly_ig FROM ar_szolgar WHERE id_termek = ? "
                                                         "ORDER BY rowid"),
                                          {termekid_}))
            bands << qav_termek_band{b[1].toInt(), b[2].toInt(), b[0].toInt()};
        // A band read from the database uses its szolgarid as key, and its km and zone rows carry
        // the same number as their band. Bands added later get keys from next_key(), above those
        // already there.
        for (const qav_termek_band& b : std::as_const(bands)) {
            // A kmartipus other than 2 is read as 1, the same rule that km_append() and
            // km_changed() apply, so the lists hold just these two values.
            for (const QVariantList& k : rows(QStringLiteral("SELECT id, km_tol, km_ig, ar, afakulcs, kmartipus FROM ar_szolgar_km "
                                                             "WHERE id_szolgar = ? ORDER BY rowid"),
                                              {b.key}))
                km_all << qav_termek_km{k[1].toInt(), k[2].toInt(), k[3].toDouble(), k[4].toDouble(), k[5].toInt() == 2 ? 2 : 1,
                                        b.key, k[0].toInt()};
            for (const QVariantList& z : rows(QStringLiteral("SELECT id, id_zonadef, ar, afakulcs FROM ar_szolgar_zona "
                                                             "WHERE id_szolgar = ? ORDER BY rowid"),
                                              {b.key})) {
                // A price of a zone the provider does not have (written from outside) is kept
                // and shown by its id.
                QString name = QStringLiteral("Ismeretlen zóna (%1)").arg(z[1].toInt());
                for (const qav_termek_zonadef& c : std::as_const(zones_))
                    if (c.zonadefid == z[1].toInt())
                        name = c.zonadefnev;
                zone_all << qav_termek_zone{name, z[2].toDouble(), z[3].toDouble(), z[1].toInt(), b.key, z[0].toInt()};
            }
        }
        // This read does not go through the `rows` helper, as it needs maps with column names, so
        // it has to test for and record a failure itself.
        if (failure.isEmpty()) {
            auto stored = db::read_all_maps(db, QStringLiteral("SELECT * FROM ar_tobbletszolg WHERE id_termek = ? ORDER BY rowid"),
                                            {termekid_});
            if (stored)
                for (const QVariantMap& m : std::as_const(*stored))
                    extras << tszolg_from_stored(m, kinds_);
            else
                failure = stored.error();
        }
    }
    if (!failure.isEmpty()) {
        // A product that is not read whole is not shown: a save would lose what was not read.
        ui::message(QStringLiteral("Nem tudtam beolvasni a termék adatait, ezért az ablakot nem nyitom meg.") + str_crlf + failure,
                    ui::msg_warning, problema);
        return false;
    }
    // Done once all prices are in, because select_band() builds the zone list of the selected band
    // from zone_all.
    select_band(bands.isEmpty() ? -1 : 0);
    return true;
}

// Gives the hint for a name being left, or an empty text when it is acceptable. It only warns;
// adatellenorzes() applies the same limit of 5 characters at save time. Spaces at the ends do not
// count, so "  abc  " has a length of 3 and is too short.
QString qav_ar_termek_edit_logic::name_left(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("A mezőt kötelező kitölteni!  Az adatok mentéséig meg kell adni a helyes értéket.");
    if (t.size() < 5)
        return QStringLiteral("Túl rövid a elnevezés!  Az adatok mentéséig meg kell adni a helyes értéket.");
    return {};
}

// Both ends belong to the range: with a maximum of 60, the values 0 and 60 give an empty text,
// while -1 and 61 give the hint. The value itself is not changed, and adatellenorzes() stops the
// save if it is still wrong.
QString qav_ar_termek_edit_logic::range_left(int value, int maximum)
{
    if (value >= 0 && value <= maximum)
        return {};
    return QStringLiteral("A mező értékének [0....%1] tartományba kell esnie!").arg(maximum) + str_crlf
           + QStringLiteral("Folytathatja a rögzítést, de mentésig ki kell javítani az értéket!");
}

// --- weight page

void qav_ar_termek_edit_logic::select_band(int pos)
{
    // A position outside the list means "no band selected" (-1), and both price lists are then
    // empty. zone_order_ is rebuilt here and nowhere else, so call this after bands are added or
    // removed, or the zones shown would belong to the former band.
    selected_ = pos >= 0 && pos < bands.size() ? pos : -1;
    zone_order_.clear();
    if (selected_ < 0)
        return;
    QList<qav_termek_zone> rows;
    for (const qav_termek_zone& z : std::as_const(zone_all))
        if (z.key >= 1 && z.band == bands[selected_].key)
            rows << z;
    // The sorted order is stored as keys rather than worked out at each display. A zone added or
    // changed later thus keeps its place on the screen until a band is selected again.
    sort_by(rows, &qav_termek_zone::zonadefnev);
    for (const qav_termek_zone& z : std::as_const(rows))
        zone_order_ << z.key;
}

// Works out the selected band's km rows afresh at each call, ordered by lower limit. km_new() and
// km_delete_last() rely on last() being the topmost range. The rows are copies, so a change has to
// find the original in km_all by key.
QList<qav_termek_km> qav_ar_termek_edit_logic::km_shown() const
{
    QList<qav_termek_km> out;
    if (selected_ < 0)
        return out;
    for (const qav_termek_km& k : km_all)
        if (k.key >= 1 && k.band == bands[selected_].key)
            out << k;
    std::stable_sort(out.begin(), out.end(), [](const qav_termek_km& a, const qav_termek_km& b) { return a.km_tol < b.km_tol; });
    return out;
}

// Follows zone_order_, so a position in this result is also a position in that list. The band
// needs no test here: keys are unique over all bands, and zone_order_ holds keys of the selected
// one.
QList<qav_termek_zone> qav_ar_termek_edit_logic::zone_shown() const
{
    QList<qav_termek_zone> out;
    for (int key : zone_order_)
        for (const qav_termek_zone& z : zone_all)
            if (z.key == key)
                out << z;
    return out;
}

// One more than the highest key: 3 and 7 give 8, and an empty list gives 1. Keys therefore start
// at 1, which matters because rows with a key below 1 are neither shown nor saved. The key of a
// deleted top row can come back, so nothing that refers to it may be left behind.
int qav_ar_termek_edit_logic::next_key(const QList<int>& keys) const
{
    int top = 0;
    for (int k : keys)
        top = std::max(top, k);
    return top + 1;
}

// Gives the lower limit for the next band, or no value when there is no room, after telling the
// user. The first band starts at 0; after a band ending at 2000 the next one starts at 2001, which
// leaves no gap or overlap. A last band that ends within 2 of the maximum blocks a new one.
std::optional<int> qav_ar_termek_edit_logic::band_new_lower() const
{
    if (bands.isEmpty())
        return 0;
    if (bands.last().suly_ig >= band_maximum - 2) {
        ui::message(QStringLiteral("Nincs lehetőség már új tartomány létrehozására!"), ui::msg_info, tajekoztatas);
        return std::nullopt;
    }
    return bands.last().suly_ig + 1;
}

// The limits are stored as given, so `lower` has to be the value from band_new_lower() for the
// bands to follow on from each other. The new band becomes the selected one, and has no prices
// yet.
void qav_ar_termek_edit_logic::band_append(int lower, int upper)
{
    QList<int> keys;
    for (const qav_termek_band& b : std::as_const(bands))
        keys << b.key;
    bands << qav_termek_band{lower, upper, next_key(keys)};
    select_band(int(bands.size()) - 1);
}

// Bands can be removed only from the end, which keeps the rest continuous from 0 upwards. Returns
// true only if a band was really removed; an empty list or a "no" changes nothing.
bool qav_ar_termek_edit_logic::band_delete_last()
{
    if (bands.isEmpty()) {
        ui::status(QStringLiteral("Nincs mit törölni, a termékhez még nem rendelt súlytartományt!"), 2000, true);
        return false;
    }
    if (!yes(confirm_last))
        return false;
    const int key = bands.takeLast().key;
    // Its prices go with it: a band added later under the same key starts empty.
    km_all.removeIf([key](const qav_termek_km& k) { return k.band == key; });
    zone_all.removeIf([key](const qav_termek_zone& z) { return z.band == key; });
    // Keeps the selection where it was if that band still exists. With three bands and position 2
    // selected, two remain and min(2, 1) selects position 1; a selection of -1 stays -1.
    select_band(bands.isEmpty() ? -1 : std::min(selected_, int(bands.size()) - 1));
    return true;
}

// Gives the limits and start values for a new km range of the selected band, without storing
// anything; km_append() does that later. No value means that the user has already been told why.
std::optional<qav_ar_termek_edit_logic::km_offer> qav_ar_termek_edit_logic::km_new() const
{
    if (selected_ < 0) {
        ui::status(QStringLiteral("Nincs kijelölve, hogy melyik súlytartományhoz szeretne km tartomáyt megadni!") + str_crlf
                       + QStringLiteral("Ki kell jelölni a megfelelő sort a listában."),
                   2000, true);
        return std::nullopt;
    }
    const QList<qav_termek_km> shown = km_shown();
    km_offer offer;
    if (!shown.isEmpty()) {
        if (shown.last().km_ig >= km_maximum - 2) {
            ui::message(QStringLiteral("Az utolsó km/ár sor felső km értéke miatt nem alakítható ki új sáv a táblázatban."), ui::msg_info,
                        tajekoztatas);
            return std::nullopt;
        }
        // The new range begins right after the topmost one: if that ends at 50, the lower limit is
        // 51.
        offer.limit_min = shown.last().km_ig + 1;
    }
    // The values stand in the order lower limit, upper limit, price, price kind, VAT rate: the
    // range reaches up to the maximum, with price 0, kind 1 and 27 percent.
    offer.values = qav_sav_values{offer.limit_min, km_maximum, 0, 1, 27};
    return offer;
}

// Stores the dialog's values for the band selected at this moment, so the selection must not
// change between km_new() and this call.
void qav_ar_termek_edit_logic::km_append(const qav_sav_values& v)
{
    if (selected_ < 0)
        return;
    QList<int> keys;
    for (const qav_termek_km& k : std::as_const(km_all))
        keys << k.key;
    // Here the VAT rate stands before the price kind, while qav_sav_values has them the other way
    // round; swapping them would compile without an error. The key is taken over the km rows of
    // all bands, because km_changed() and km_delete_last() search by key alone.
    km_all << qav_termek_km{v.also, v.felso, v.ar, v.afakulcs, v.fixar == 2 ? 2 : 1, bands[selected_].key, next_key(keys)};
}

// Removes the range with the highest lower limit in the selected band. That need not be the last
// element of km_all, which holds all bands mixed together, so the row is removed by its key.
bool qav_ar_termek_edit_logic::km_delete_last()
{
    const QList<qav_termek_km> shown = km_shown();
    if (shown.isEmpty()) {
        ui::status(QStringLiteral("Üres listából nem lehet törölni."), 2000, true);
        return false;
    }
    if (!yes(confirm_last))
        return false;
    const int key = shown.last().key;
    km_all.removeIf([key](const qav_termek_km& k) { return k.key == key; });
    return true;
}

// Offers the chosen row for change with its own limits as the limits of the offer, together with
// its present values. As in km_new(), nothing is stored until the result is passed on, here to
// km_changed().
std::optional<qav_ar_termek_edit_logic::km_offer> qav_ar_termek_edit_logic::km_change(int shown_pos) const
{
    const QList<qav_termek_km> shown = km_shown();
    if (!chosen(shown.size(), shown_pos, QStringLiteral("Üres listát nem lehet módosítani."),
                QStringLiteral("Nincs kijelölve, hogy melyik sávot szeretné módosítani.")))
        return std::nullopt;
    const qav_termek_km& k = shown[shown_pos];
    return km_offer{k.km_tol, k.km_ig, qav_sav_values{k.km_tol, k.km_ig, k.ar, k.kmartipus, k.afakulcs}};
}

// shown_pos must come from the same list that km_change() saw. The position is turned into a key,
// since the row has to be changed in km_all and not in the sorted copy.
void qav_ar_termek_edit_logic::km_changed(int shown_pos, const qav_sav_values& v)
{
    const QList<qav_termek_km> shown = km_shown();
    if (shown_pos < 0 || shown_pos >= shown.size())
        return;
    for (qav_termek_km& k : km_all)
        if (k.key == shown[shown_pos].key) {
            // The limits stay: only the price, its kind and the VAT rate change.
            k.ar = v.ar;
            k.kmartipus = v.fixar == 2 ? 2 : 1;
            k.afakulcs = v.afakulcs;
            return;
        }
    // Not expected to be reached: the shown rows were copied from km_all just above, so one of
    // them must match.
    ui::message(QStringLiteral("Nincs meg a tömb sora!!!!"), ui::msg_info, QStringLiteral("Oooooh"));
}

// Lets the user choose a zone and returns its position in zones_ counted from 1, -101 if the
// provider has no zones, -102 if all are used in this band, or -1 if nothing was chosen. shown_pos
// is the row being changed, or -1 for a new one. ar and afakulcs carry the start values in and are
// overwritten only on success.
int qav_ar_termek_edit_logic::get_zona_zonaar(int shown_pos, double& ar, double& afakulcs, const zone_dialog& dialog)
{
    const QString sorrend = QStringLiteral("Adatbeviteli sorrend");
    QList<qav_zona_used> used;
    // The used zones are collected in the order shown, so that shown_pos points to the same row in
    // `used`.
    for (const qav_termek_zone& z : zone_shown())
        used << qav_zona_used{z.zonadefid, z.zonadefnev};
    qav_zona_offer offer = qav_zona_offer_for(zones_, used, shown_pos, ar, afakulcs);
    if (offer.code == -101) {
        ui::message(QStringLiteral("A céghez még egyetlen zóna sem került rögzítése!") + str_crlf
                        + QStringLiteral("Kérem, hogy a zónaárak rögzítése előtt adja meg a lehetséges zónákat az országokkal együtt!"),
                    ui::msg_info, sorrend);
        return -101;
    }
    if (offer.code == -102) {
        ui::message(QStringLiteral("A céghez tartozó összes zóna már kiosztásra került ebben a súlytartományban!") + str_crlf
                        + QStringLiteral("Amennyiben további zónákat szeretne megadni, azokat előbb létre kell hozni a megfelelő "
                                         "menüpont alatt!"),
                    ui::msg_info, sorrend);
        return -102;
    }
    // The dialog works on a copy, so a cancelled dialog leaves the caller's price and VAT rate as
    // they were.
    qav_zonaar_values v = offer.values;
    const int chosen = dialog(v);
    if (chosen < 1 || chosen > offer.positions.size())
        return -1;
    ar = v.ar;
    afakulcs = v.afakulcs;
    // The dialog counts within the offered zones, which may be only a part of zones_. If positions
    // holds 0, 2 and 5, the choice 2 means position 2 in zones_, returned as 3; callers subtract 1
    // before indexing.
    return offer.positions[chosen - 1] + 1;
}

bool qav_ar_termek_edit_logic::zone_add(const zone_dialog& dialog)
{
    if (selected_ < 0) {
        ui::status(QStringLiteral("Nincs kijelölve, hogy melyik súlytartományhoz szeretne zónát és árat megadni!") + str_crlf
                       + QStringLiteral("Ki kell jelölni a megfelelő sort a súly listában"),
                   2000, true);
        return false;
    }
    const QList<qav_termek_zone> shown = zone_shown();
    // A row counts as fixed by its name or by the definition that has its zone id. One such row in
    // the band blocks further zones.
    const auto fixed = [this](const qav_termek_zone& z) {
        return qav_zona_is_fixed_name(z.zonadefnev)
               || std::any_of(zones_.begin(), zones_.end(),
                              [&](const qav_termek_zonadef& d) { return d.zonadefid == z.zonadefid && qav_zona_is_fixed(d); });
    };
    if (std::any_of(shown.begin(), shown.end(), fixed)) {
        ui::status(QStringLiteral("A súlytartományhoz már kijelölésre került a fix áras 'Magyarország'.") + str_crlf
                       + QStringLiteral("Ezért további zónákat nem lehet felvenni."),
                   2000, true);
        return false;
    }
    double ar = -1;
    double afakulcs = 27;
    const int pos = get_zona_zonaar(-1, ar, afakulcs, dialog);
    if (pos < 1)
        return false;
    QList<int> keys;
    for (const qav_termek_zone& z : std::as_const(zone_all))
        keys << z.key;
    const qav_termek_zonadef& zone = zones_[pos - 1];
    zone_all << qav_termek_zone{zone.zonadefnev, ar, afakulcs, zone.zonadefid, bands[selected_].key, next_key(keys)};
    // Without its key in zone_order_ the new zone would be stored but not shown. It goes to the
    // end of the list, whatever its name.
    zone_order_ << zone_all.last().key;
    return true;
}

bool qav_ar_termek_edit_logic::zone_delete(int shown_pos)
{
    if (!chosen(zone_order_.size(), shown_pos, QStringLiteral("Üres listából nem lehet törölni."),
                QStringLiteral("Nincs kijelölve, hogy melyik zónát szeretné törölni")))
        return false;
    if (!yes(QStringLiteral("Valóban töröli a zónát ebből a súlytartományból ?")))
        return false;
    // The key has to leave both lists. One left in zone_order_ could be given out again by
    // next_key() and then bring up another row in its place.
    const int key = zone_order_.takeAt(shown_pos);
    zone_all.removeIf([key](const qav_termek_zone& z) { return z.key == key; });
    return true;
}

bool qav_ar_termek_edit_logic::zone_change(int shown_pos, const zone_dialog& dialog)
{
    if (!chosen(zone_order_.size(), shown_pos, QStringLiteral("Üres listát nem lehet módosítani."),
                QStringLiteral("Nincs kijelölve, hogy melyik zónát szeretné módosítani")))
        return false;
    const int key = zone_order_[shown_pos];
    // The iterator stays in use while the dialog runs, so the dialog callable must not add zones
    // to zone_all or remove them.
    const auto row = std::find_if(zone_all.begin(), zone_all.end(), [key](const qav_termek_zone& z) { return z.key == key; });
    if (row == zone_all.end())
        return false;
    double ar = row->ar;
    double afakulcs = row->afakulcs;
    const int pos = get_zona_zonaar(shown_pos, ar, afakulcs, dialog);
    if (pos < 1)
        return false;
    // The row keeps its key and its band, so zone_order_ stays valid and the row keeps its place
    // even if the new name would sort elsewhere.
    row->zonadefnev = zones_[pos - 1].zonadefnev;
    row->zonadefid = zones_[pos - 1].zonadefid;
    row->ar = ar;
    row->afakulcs = afakulcs;
    return true;
}

// --- extra-service page

int qav_ar_termek_edit_logic::get_tobbletszolgdata(qav_tszolg_row& row, const tszolg_dialog& dialog) const
{
    // Returns the chosen kind's position in kinds_ counted from 1, -101 if no kind can be offered,
    // or -1 if nothing was chosen. `on` holds positions in kinds_, and `offered` is filled in the
    // same order, which allows the way back from the dialog's answer.
    const QList<int> on = qav_tszolg_offer(kinds_, extras, row.id_tsztip);
    if (on.isEmpty())
        return -101;
    QList<qav_tszolg_kind> offered;
    for (int k : on)
        offered << kinds_[k];
    // The dialog edits a copy that replaces the caller's row only after a valid choice, so a
    // cancel cannot leave it half changed.
    qav_tszolg_row edited = row;
    const int chosen = dialog(offered, extras, edited);
    if (chosen < 1 || chosen > on.size())
        return -1;
    // The key stays the caller's.
    edited.key = row.key;
    row = edited;
    // If `on` holds 1 and 4, the dialog's answer 2 means position 4 in kinds_, returned as 5.
    return on[chosen - 1] + 1;
}

bool qav_ar_termek_edit_logic::tszolg_add(const tszolg_dialog& dialog)
{
    qav_tszolg_row row;
    const int pos = get_tobbletszolgdata(row, dialog);
    // "No more extra services" makes sense only when the product already has some, so the text is
    // shown only then.
    if (pos == -101 && !extras.isEmpty())
        ui::status(QStringLiteral("Nincs több többletszolgáltatás!"), 2000, true);
    if (pos < 1)
        return false;
    // The same rule as in next_key(): one above the highest key, so the first row gets 1 and is
    // not left out by the save.
    int top = 0;
    for (const qav_tszolg_row& r : std::as_const(extras))
        top = std::max(top, r.key);
    row.key = top + 1;
    qav_tszolg_fill_disp(row, kinds_);
    extras << row;
    return true;
}

// The extra services are shown in the order of the list itself, so pos indexes extras directly and
// no second list has to be kept in step.
bool qav_ar_termek_edit_logic::tszolg_delete(int pos)
{
    if (!chosen(extras.size(), pos, QStringLiteral("Üres listából nem lehet törölni."),
                QStringLiteral("Nincs kijelölve, hogy melyik többletszolgáltatást szeretné törölni")))
        return false;
    if (!yes(QStringLiteral("Valóban törli a többletszolgáltatást?")))
        return false;
    extras.removeAt(pos);
    return true;
}

bool qav_ar_termek_edit_logic::tszolg_change(int pos, const tszolg_dialog& dialog)
{
    if (!chosen(extras.size(), pos, QStringLiteral("Üres listát nem lehet módosítani."),
                QStringLiteral("Nincs kijelölve, hogy melyik többletszolgáltatást szeretné módosítani.")))
        return false;
    qav_tszolg_row row = extras[pos];
    if (get_tobbletszolgdata(row, dialog) < 1)
        return false;
    // The dialog may have changed the kind or the fees, so the shown texts are worked out again
    // before the row goes back into the list.
    qav_tszolg_fill_disp(row, kinds_);
    extras[pos] = row;
    return true;
}

// --- validation and save

qav_ar_termek_edit_logic::check qav_ar_termek_edit_logic::adatellenorzes()
{
    // The checks run in a fixed order and stop at the first refusal, which shows its message and
    // returns a negative code with the control to focus. Passing has two lasting effects on the
    // object: the name is stored trimmed, and a band without prices becomes the selected one when
    // it causes a refusal.
    const auto refuse = [](int code, const QString& text, const QString& title, focus to) {
        ui::message(text, ui::msg_warning, title);
        return check{code, to};
    };
    if (!worker_.may_modify())
        return refuse(-1, QStringLiteral("Kizárólag arra jogosultsággal rendelkező hajthat végre módosítást az adatbázisban!"),
                      QStringLiteral("Bocsi"), focus::none);
    const QString name = termeknev.trimmed();
    if (name.isEmpty())
        return refuse(-2, QStringLiteral("A termék nevét kötelező kitölteni!"), tajekoztatas, focus::name);
    if (name.size() < 5)
        return refuse(-3, QStringLiteral("Túl rövid a termék elnevezése!  Legalább 5 karakter hosszú legyen."), tajekoztatas, focus::name);
    // The names are compared here and not in the query, because stored names may have spaces at
    // their ends. The comparison is case-sensitive. If the names cannot be read the save is
    // refused, as uniqueness is then unknown.
    const auto same = db::read_all(*db_, QStringLiteral("SELECT termekid, termeknev FROM ar_termek WHERE id_ceg = ?"), {cegid_});
    if (!same)
        return refuse(-4, QStringLiteral("Nem tudtam ellenőrizni a termék nevét.") + str_crlf + same.error(), input_hiba, focus::name);
    // A product being changed is found under its own name too, so its own id is passed over; for a
    // new product any match refuses.
    for (const QVariantList& p : *same)
        if (p[1].toString().trimmed() == name && (mode_ != u"ModRec" || p[0].toInt() != termekid_))
            return refuse(-4,
                          QStringLiteral("A termék nevének egyedinek kell lennie a cégen belül és már korábban rögzítésre került egy ilyen "
                                         "név!"),
                          input_hiba, focus::name);
    termeknev = name;
    if (group < 0 || group >= groups_.size())
        return refuse(-5, QStringLiteral("Nincs kijelölve a termékcsoport!"), input_hiba, focus::group);
    if (service < 0 || service >= services_.size())
        return refuse(-6, QStringLiteral("Nincs kiválasztva a szolgáltatás típusa!"), input_hiba, focus::service);
    if (atfutido < 0 || atfutido > 60)
        return refuse(-21, QStringLiteral("Az átfutási idő értékének [0....60] nap tartományba kell esnie!"), tajekoztatas, focus::atfutido);
    if (merkor_sz < 0 || merkor_sz > 500)
        return refuse(-22, QStringLiteral("A szélességnek [0....500] cm tartományba kell esnie!"), tajekoztatas, focus::width);
    if (merkor_h < 0 || merkor_h > 500)
        return refuse(-23, QStringLiteral("A hosszúságnak [0....500] cm tartományba kell esnie!"), tajekoztatas, focus::length);
    if (merkor_m < 0 || merkor_m > 500)
        return refuse(-24, QStringLiteral("A magasságnak [0....500] cm tartományba kell esnie!"), tajekoztatas, focus::height);
    // Either no size limit (0, 0, 0) or three positive sizes: 30, 20, 10 passes, while 30, 20, 0
    // is neither and is refused.
    const bool none = merkor_sz == 0 && merkor_h == 0 && merkor_m == 0;
    const bool all = merkor_sz > 0 && merkor_h > 0 && merkor_m > 0;
    if (!none && !all)
        return refuse(-7, QStringLiteral("Ha méretkorlátozott a termék, akkor az összes dimenzió méretét meg kell adni!"), tajekoztatas,
                      focus::width);
    if (bands.isEmpty())
        return refuse(-11, QStringLiteral("Legalább egy súly tartománynak tartoznia kell termékhez."), tajekoztatas, focus::band_add);
    // A band needs at least one km or zone price. The first one without any is selected before the
    // refusal, so that the focus on adding a km price concerns the right band.
    for (int i = 0; i < bands.size(); ++i) {
        const int key = bands[i].key;
        const bool priced = std::any_of(km_all.begin(), km_all.end(), [&](const qav_termek_km& k) { return k.key >= 1 && k.band == key; })
                            || std::any_of(zone_all.begin(), zone_all.end(),
                                           [&](const qav_termek_zone& z) { return z.key >= 1 && z.band == key; });
        if (!priced) {
            select_band(i);
            return refuse(-21, QStringLiteral("Minden súly tartományhoz vagy km/ár vagy zóna/ár táblázatnak kell tartoznia!"),
                          tajekoztatas, focus::km_add);
        }
    }
    return {};
}

// Returns true only after a successful commit. `to` may be null; otherwise it receives the control
// that the checks want focused. Messages are shown here, so the caller need not repeat them.
bool qav_ar_termek_edit_logic::adatmentes(focus* to)
{
    const check c = adatellenorzes();
    if (to)
        *to = c.to;
    if (c.code < 0)
        return false;
    const db::database& db = *db_;
    const QString gond = QStringLiteral("Gond");
    if (mode_ == u"ModRec") {
        if (termekid_ < 1) {
            ui::message(QStringLiteral("Nincs megadva a módosítandó termekid!"), ui::msg_info, gond);
            return false;
        }
    }
    // One transaction: a changed product is deleted and written anew, all or nothing.
    db::transaction tx(db);
    // These two carry the first failure through the rest of the save: an empty `why` means that
    // all has gone well so far, and `table` names the place for the message.
    QString table, why;
    if (!tx.active()) {
        table = QStringLiteral("ar_termek");
        why = db.last_error();
    }
    if (why.isEmpty() && mode_ == u"ModRec") {
        // The product may have been deleted elsewhere since it was opened. Without this test the
        // save would quietly create it again, as the delete and the inserts below would still
        // succeed.
        const auto there = db::read_value(db, QStringLiteral("SELECT count(*) FROM ar_termek WHERE termekid = ?"), {termekid_}, 0);
        if (there && there->toInt() < 1) {
            tx.rollback();
            ui::message(QStringLiteral("Az adatok között nem található meg a módosítandó termék!"), ui::msg_info, gond);
            return false;
        }
        // A failed count is passed on as a failure too, so nothing is deleted when it is not known
        // whether the product exists.
        const outcome gone = there ? qav_ar_termek_delete_rows(db, termekid_) : outcome::failure(there.error());
        if (!gone) {
            table = QStringLiteral("ar_termek");
            why = gone.error();
        }
    }
    int product = 0;
    // Returns the new row's id, or 0 on failure. After the first failure further calls do nothing,
    // so the loops below can run to their end without tests, and no child row is written with the
    // parent id 0.
    const auto insert = [&](const char* t, const QVariantMap& values) {
        if (!why.isEmpty())
            return 0;
        const auto id = qav_price_insert(db, QString::fromLatin1(t), values);
        if (!id) {
            table = QString::fromLatin1(t);
            why = id.error();
            return 0;
        }
        return int(*id);
    };
    // The two list lookups depend on adatellenorzes() having checked group and service. termekid
    // is not among the values: the product's id is the one that the insert returns.
    product = insert("ar_termek", {{QStringLiteral("id_ceg"), cegid_},
                                   {QStringLiteral("termeknev"), termeknev},
                                   {QStringLiteral("id_tercsop"), groups_[group].id},
                                   {QStringLiteral("kod_hsztip"), services_[service].kod_hsztip},
                                   {QStringLiteral("id_szolgal"), services_[service].id},
                                   {QStringLiteral("atfutido"), atfutido},
                                   {QStringLiteral("merkor_sz"), merkor_sz},
                                   {QStringLiteral("merkor_h"), merkor_h},
                                   {QStringLiteral("merkor_m"), merkor_m}});
    for (const qav_termek_band& b : std::as_const(bands)) {
        if (b.key < 1)
            continue;
        // From here on the id from the database stands for the band. The children are picked by
        // the key in memory, b.key, but written with this id.
        const int band = insert("ar_szolgar", {{QStringLiteral("id_termek"), product},
                                               {QStringLiteral("suly_tol"), b.suly_tol},
                                               {QStringLiteral("suly_ig"), b.suly_ig}});
        QList<qav_termek_km> kms;
        for (const qav_termek_km& k : std::as_const(km_all))
            if (k.key >= 1 && k.band == b.key)
                kms << k;
        // Written in ascending order, because open() reads the rows back by rowid.
        std::stable_sort(kms.begin(), kms.end(), [](const qav_termek_km& x, const qav_termek_km& y) { return x.km_tol < y.km_tol; });
        for (const qav_termek_km& k : std::as_const(kms))
            insert("ar_szolgar_km", {{QStringLiteral("id_szolgar"), band},
                                     {QStringLiteral("km_tol"), k.km_tol},
                                     {QStringLiteral("km_ig"), k.km_ig},
                                     {QStringLiteral("ar"), k.ar},
                                     {QStringLiteral("afakulcs"), k.afakulcs},
                                     {QStringLiteral("kmartipus"), k.kmartipus}});
        for (const qav_termek_zone& z : std::as_const(zone_all))
            if (z.key >= 1 && z.band == b.key)
                insert("ar_szolgar_zona", {{QStringLiteral("id_szolgar"), band},
                                           {QStringLiteral("id_zonadef"), z.zonadefid},
                                           {QStringLiteral("ar"), z.ar},
                                           {QStringLiteral("afakulcs"), z.afakulcs}});
    }
    // Extra services belong to the product as a whole, so they carry the product's id and not a
    // band's.
    for (const qav_tszolg_row& e : std::as_const(extras))
        if (e.key >= 1)
            insert("ar_tobbletszolg", {{QStringLiteral("id_termek"), product},
                                       {QStringLiteral("id_tsztip"), e.id_tsztip},
                                       {QStringLiteral("leiras"), e.leiras},
                                       {QStringLiteral("alapdij"), e.alapdij},
                                       {QStringLiteral("fd_alapter"), e.fd_alapter},
                                       {QStringLiteral("fd_targyer"), e.fd_targyer},
                                       {QStringLiteral("afakulcs"), e.afakulcs},
                                       {QStringLiteral("fixar"), e.fixar},
                                       {QStringLiteral("sav_tol"), e.sav_tol},
                                       {QStringLiteral("sav_ig"), e.sav_ig},
                                       {QStringLiteral("sav_alape"), e.sav_alape},
                                       // The one-digit field holds the kinds 1 to 4; none is 0.
                                       {QStringLiteral("id_idogar"), std::max(0, e.id_idogar)},
                                       {QStringLiteral("idogar_ora"), e.idogar_ora},
                                       {QStringLiteral("korf_minci"), e.korf_minci},
                                       {QStringLiteral("korf_arpci"), e.korf_arpci}});
    // The commit can fail as well, and belongs to no single table, so the product's main table is
    // named in the message.
    if (why.isEmpty() && !tx.commit()) {
        table = QStringLiteral("ar_termek");
        why = tx.error();
    }
    if (!why.isEmpty()) {
        // The rollback comes before the message, so that no transaction stays open while the user
        // reads it. It also brings back the rows deleted above, as the message promises.
        tx.rollback();
        ui::message(QStringLiteral("Sikertelen mentési kísérlet az %1 táblába.").arg(table) + str_crlf
                        + QStringLiteral("A további mentések leálltak.") + str_crlf
                        + QStringLiteral("Az adatbázisban semmi sem változott.") + str_crlf + why,
                    ui::msg_warning, QStringLiteral("Mentési probléma"));
        return false;
    }
    // The new id is taken over only after the commit. The old one stays valid until then, so after
    // a failed save the user can try again on the same product.
    termekid_ = product;
    win_return_ = product;
    ui::status(QStringLiteral("Rekord rögzítve"), 1000);
    return true;
}

}  // namespace qaltin::postal
