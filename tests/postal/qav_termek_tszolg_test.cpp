// The extra services of a product: which kinds may still be added, the band overlap test,
// the shown texts, the editor's checks in their order with the row they write, and the rows
// added, changed, deleted and saved with the product.

#include "qav_list_support.h"

#include "postal/prices/qav_ar_termek_edit.h"
#include "postal/prices/qav_termek_tszolg.h"

#include <gtest/gtest.h>

using namespace qaltin;
using namespace qaltin::postal;
using qaltin::testing::qav_program;
using qaltin::testing::status_log;

namespace {

// The shipped kinds, by id.
enum kind_id { utanvet = 1, ertbiz = 2, idogar = 3, ugyint = 4, korfuvar = 5, varakozas = 6, raktar = 7, egyeb = 8, terti = 9 };

// Position and id both serve as keys to this list: shown_texts and the editor cases take a
// position, the band and offer cases take tsztipid. Each position is the id minus one, so utanvet
// (1) sits at 0 and terti (9) at 8; an entry put in the middle would shift every position after
// it. The last entry, id 10, has no enumerator; it shares the first flag with "Egyéb" but carries
// a count of 1 instead of 3.
const QList<qav_tszolg_kind> kinds = {
    {QStringLiteral("Utánvétel, címzett fizet"), false, true, 1, QStringLiteral("utanvetel_cimzett_fizet"), QStringLiteral("Ft"), utanvet},
    {QStringLiteral("Értékbiztosítás"), false, true, 1, QStringLiteral("ertekbiztositas_erteknyilvanitas_dija"), QStringLiteral("Ft"),
     ertbiz},
    {QStringLiteral("Időgarancia"), false, true, 4, QStringLiteral("idogarancia"), QStringLiteral("óra"), idogar},
    {QStringLiteral("Ügyintézési díj"), false, true, 1, QStringLiteral("ugyintezesi_dij"), QStringLiteral("óra"), ugyint},
    {QStringLiteral("Körfuvar"), false, true, 1, QStringLiteral("korfuvar"), QStringLiteral("cím"), korfuvar},
    {QStringLiteral("Várakozási díj"), false, true, 1, QStringLiteral("varakozasi_dij"), QStringLiteral("perc"), varakozas},
    {QStringLiteral("Raktározási díj"), false, true, 1, QStringLiteral("raktarozasi_dij"), QStringLiteral("nap"), raktar},
    {QStringLiteral("Egyéb"), true, false, 3, QStringLiteral("tobbletszolg_egyeb"), QString(), egyeb},
    {QStringLiteral("Tértivevény"), false, false, 1, QStringLiteral("tertiveveny"), QString(), terti},
    {QStringLiteral("Egyéb egyszeri"), true, false, 1, QStringLiteral("egyeb_egyszeri"), QString(), 10},
};

// Builds a row with only the fields the band rules look at; description, prices and shown texts
// keep the defaults of qav_tszolg_row. In fixar "I" marks a fixed price, "N" a banded one, and "u"
// is used for kinds without that choice.
qav_tszolg_row band_row(int kind, const char* fixar, double tol, double ig, int key, int alape = -1)
{
    qav_tszolg_row r;
    r.id_tsztip = kind;
    r.fixar = QString::fromLatin1(fixar);
    r.sav_tol = tol;
    r.sav_ig = ig;
    r.sav_alape = alape;
    r.key = key;
    return r;
}

// Both ends of a band belong to it, so 0-100 admits 101-200 but refuses 100-200. An upper end of 0
// leaves the band open: 500-0 clashes with 600-700, and 0-0 covers everything from zero and so
// clashes with 100-200.
TEST(qav_termek_tszolg, bands_overlap)
{
    struct overlap_case {
        const char* what;
        QList<qav_tszolg_row> rows;
        int kind;
        const char* fixar;
        double tol, ig;
        int own_key;
        // Counted from 1 in list order, so 0 is free to mean that the band fits.
        int conflict;  // the row number, 0 none
    };
    // A fixed row leaves no room for another row of its kind, whichever of the two was there
    // first. That is why a fixed row with ends of -1 still blocks 5-10, while the same fixed row
    // is ignored when the new one is of another kind.
    const overlap_case cases[] = {
        {"0-100 then 101-200", {band_row(ugyint, "N", 0, 100, 1)}, ugyint, "N", 101, 200, 0, 0},
        {"0-100 then 100-200", {band_row(ugyint, "N", 0, 100, 1)}, ugyint, "N", 100, 200, 0, 1},
        {"a band inside another", {band_row(ugyint, "N", 0, 100, 1)}, ugyint, "N", 10, 20, 0, 1},
        {"a band around another", {band_row(ugyint, "N", 50, 60, 1)}, ugyint, "N", 10, 200, 0, 1},
        {"from 500 open, then 600-700", {band_row(utanvet, "u", 500, 0, 1)}, utanvet, "u", 600, 700, 0, 1},
        {"600-700, then from 500 open", {band_row(utanvet, "u", 600, 700, 1)}, utanvet, "u", 500, 0, 0, 1},
        {"below an open band", {band_row(utanvet, "u", 500, 0, 1)}, utanvet, "u", 0, 499, 0, 0},
        {"cash on delivery 0-0 against another", {band_row(utanvet, "u", 100, 200, 1)}, utanvet, "u", 0, 0, 0, 1},
        {"another against cash on delivery 0-0", {band_row(utanvet, "u", 0, 0, 1)}, utanvet, "u", 100, 200, 0, 1},
        {"fixed against a banded one", {band_row(ugyint, "N", 0, 2, 1)}, ugyint, "I", 0, 0, 0, 1},
        {"banded against a fixed one", {band_row(raktar, "I", -1, -1, 1)}, raktar, "N", 5, 10, 0, 1},
        {"another kind does not count", {band_row(ugyint, "I", -1, -1, 1)}, raktar, "I", 0, 0, 0, 0},
        {"the row changed is skipped", {band_row(ugyint, "N", 0, 100, 1), band_row(ugyint, "N", 101, 200, 2)}, ugyint, "N", 101, 200, 2,
         0},
        {"the second row conflicts", {band_row(ugyint, "N", 0, 100, 1), band_row(ugyint, "N", 101, 200, 2)}, ugyint, "N", 150, 160, 0, 2},
    };
    for (const overlap_case& c : cases) {
        SCOPED_TRACE(c.what);
        // No row in the table has key 0, so an own_key of 0 stands for a new row and skips
        // nothing. With own_key 2 the unchanged band 101-200 is measured against 0-100 alone and
        // passes; without the skip it would clash with itself.
        EXPECT_EQ(qav_tszolg_overlap(c.rows, c.own_key, c.kind, QString::fromLatin1(c.fixar), c.tol, c.ig), c.conflict);
    }
}

// A banded kind stays on offer as long as its rows end somewhere, since another band can still
// follow. A fixed price or an open end uses it up: handling with end 2 is still offered, with end
// 0 it is withdrawn.
TEST(qav_termek_tszolg, kinds_on_offer)
{
    // The band starts at 0 and the key is 0 in every row made here, because the offer is decided
    // by kind, fixar and upper end and not by which row it is.
    const auto row = [](int kind, const char* fixar = "u", double ig = -1) { return band_row(kind, fixar, 0, ig, 0); };
    struct offer_case {
        const char* what;
        QList<qav_tszolg_row> rows;
        // This is the kind id of the row being changed, not its key, and 0 when a row is being
        // added. The last case passes terti: its own row would withdraw it, yet it stays
        // selectable, while the circuit haul used by the other row stays withdrawn.
        int changed;
        QList<int> withdrawn;  // kind ids no longer offered
    };
    // The kind's count does not limit the detail kinds: five time guarantee rows leave that kind
    // on offer although its entry carries 4. For "Egyéb" the count of 3 does apply, so two rows
    // keep it and the third withdraws it.
    const offer_case cases[] = {
        {"nothing yet", {}, 0, {}},
        {"circuit haul fixed", {row(korfuvar, "I")}, 0, {korfuvar}},
        {"circuit haul by addresses", {row(korfuvar, "N")}, 0, {korfuvar}},
        {"handling fixed", {row(ugyint, "I")}, 0, {ugyint}},
        {"handling closed interval", {row(ugyint, "N", 2)}, 0, {}},
        {"handling open interval", {row(ugyint, "N", 0)}, 0, {ugyint}},
        {"waiting and storage closed, storage open", {row(varakozas, "N", 10), row(raktar, "N", 5), row(raktar, "N", 0)}, 0, {raktar}},
        {"cash on delivery, value and time guarantee again and again",
         {row(utanvet), row(utanvet, "u", 0), row(ertbiz), row(ertbiz), row(idogar), row(idogar), row(idogar), row(idogar), row(idogar)},
         0,
         {}},
        {"a plain kind once", {row(terti)}, 0, {terti}},
        {"an other kind of once", {row(10)}, 0, {10}},
        {"other of three, twice", {row(egyeb), row(egyeb)}, 0, {}},
        {"other of three, three times", {row(egyeb), row(egyeb), row(egyeb)}, 0, {egyeb}},
        // The once-only other kind counts towards the shared count before the threefold one.
        {"other rows counted together", {row(egyeb), row(10), row(egyeb)}, 0, {10}},
        {"a changed row keeps its kind", {row(terti), row(korfuvar, "I")}, terti, {korfuvar}},
    };
    for (const offer_case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<int> expected;
        // The answer is a list of positions in kinds, not of ids, and it has to come in the order
        // of the list. Withdrawing terti (id 9) therefore drops position 8 from the expected
        // numbers.
        for (int i = 0; i < kinds.size(); ++i)
            if (!c.withdrawn.contains(kinds[i].tsztipid))
                expected << i;
        EXPECT_EQ(qav_tszolg_offer(kinds, c.rows, c.changed), expected);
    }
}

// The detail text depends on the kind, and a row holds fields for all kinds at once. Each case
// sets only what its kind reads, so a text built from a field of another kind would show up as a
// mismatch.
TEST(qav_termek_tszolg, shown_texts)
{
    struct text_case {
        const char* what;
        int kind;  // position in kinds, -1 a kind that is not there
        qav_tszolg_row row;
        const char* plusz;
    };
    // Starts from a default row, so whatever the setter leaves alone has the value a fresh row
    // has.
    const auto with = [](auto set) {
        qav_tszolg_row r;
        set(r);
        return r;
    };
    // A kind whose xml name has no text of its own. It must give a visible notice with the name in
    // it instead of an empty column, which would look the same as a plain kind such as terti.
    const qav_tszolg_kind abc{QStringLiteral("Próba"), false, true, 1, QStringLiteral("abc"), QString(), 77};
    // An upper end of 0 and one of -1 both read as open: cash on delivery and handling use 0,
    // declared value and the open storage band use -1. The time guarantee prints its hours with
    // two decimals, so 12.5 becomes 12.50, and only guarantees 1 and 2 show hours at all.
    const text_case cases[] = {
        {"cash on delivery open", 0, with([](qav_tszolg_row& r) { r.sav_tol = 0; r.sav_ig = 0; }), "0 .-Ft felett"},
        {"cash on delivery closed", 0, with([](qav_tszolg_row& r) { r.sav_tol = 0; r.sav_ig = 20000; }), "0 - 20000 Ft"},
        {"declared value", 1, with([](qav_tszolg_row& r) { r.sav_tol = 100; r.sav_ig = -1; }), "100 .-Ft felett"},
        {"time guarantee 1", 2, with([](qav_tszolg_row& r) { r.id_idogar = 1; r.idogar_ora = 24; }), "Feladástól 24.00 óra"},
        {"time guarantee 2", 2, with([](qav_tszolg_row& r) { r.id_idogar = 2; r.idogar_ora = 12.5; }), "Másnap 0. órától 12.50 óra"},
        {"time guarantee 3", 2, with([](qav_tszolg_row& r) { r.id_idogar = 3; }), "Ütemezett kiszállítás időgarancia"},
        {"time guarantee 4", 2, with([](qav_tszolg_row& r) { r.id_idogar = 4; }), "Fix időponthoz kötött kézbesítés időgarancia"},
        {"time guarantee 7", 2, with([](qav_tszolg_row& r) { r.id_idogar = 7; }), "7: Ismeretlen időgarancia kód!"},
        {"handling fixed", 3, with([](qav_tszolg_row& r) { r.fixar = QStringLiteral("I"); }), "Időtől független fix ár."},
        {"handling closed", 3, band_row(ugyint, "N", 0, 2, 1, 1), "0 - 2 óra között, 1 óránként"},
        {"handling open", 3, band_row(ugyint, "N", 2, 0, 1, 1), "2 óra fölött, 1 óránként"},
        {"circuit haul fixed", 4, with([](qav_tszolg_row& r) { r.fixar = QStringLiteral("I"); }), "Cím darabszámtól független fix ár."},
        {"circuit haul per address", 4, with([](qav_tszolg_row& r) { r.fixar = QStringLiteral("N"); r.korf_minci = 3; r.korf_arpci = true; }),
         "Minimális címek száma: 3, címenkénti árképzés"},
        {"circuit haul", 4, with([](qav_tszolg_row& r) { r.fixar = QStringLiteral("N"); r.korf_minci = 3; }), "Minimális címek száma: 3"},
        {"waiting closed", 5, band_row(varakozas, "N", 0, 30, 1, 15), "0 - 30 perc között, 15 percenként"},
        {"waiting open", 5, band_row(varakozas, "N", 30, 0, 1, 15), "30 perc után, 15 percenként"},
        {"storage closed", 6, band_row(raktar, "N", 1, 5, 1, 1), "1 - 5 nap között, 1 naponta"},
        {"storage open", 6, band_row(raktar, "N", 5, -1, 1, 1), "5 nap után, 1 naponta"},
        {"a plain kind", 8, qav_tszolg_row{}, ""},
        {"an unknown xml name", 10, qav_tszolg_row{}, "<abc> xml tag név nincs megadva a kijelzéshez!!!"},
        {"a kind that is not there", -1, qav_tszolg_row{}, ""},
    };
    QList<qav_tszolg_kind> all = kinds;
    // Appended after the ten entries, which makes it position 10, the number used by the case for
    // the unknown xml name.
    all << abc;
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.what);
        qav_tszolg_row r = c.row;
        // The id always comes from the case's position, so the kind passed to band_row in the
        // table has no effect of its own. 4711 belongs to no entry and has to leave the text
        // empty.
        r.id_tsztip = c.kind < 0 ? 4711 : all[c.kind].tsztipid;
        qav_tszolg_fill_disp(r, all);
        EXPECT_EQ(r.disp_plusz, QString::fromUtf8(c.plusz));
    }
    // The second half covers the shown columns that do not depend on the detail fields: type name,
    // description, fee and percentages.
    qav_tszolg_row r;
    r.id_tsztip = terti;
    r.tsztipnev = QStringLiteral("Tértivevény");
    r.leiras = QString(300, u'x');
    r.alapdij = 1500;
    r.fd_alapter = 1.5;
    r.afakulcs = 27;
    qav_tszolg_fill_disp(r, kinds);
    EXPECT_EQ(r.disp_tipus, QStringLiteral("Tértivevény"));
    // The shown description is cut to 250 characters; the row was given 300.
    EXPECT_EQ(r.disp_leiras.size(), 250);
    EXPECT_EQ(r.disp_alapdij, QStringLiteral("1500.00Ft"));
    EXPECT_EQ(r.disp_fd_alapter, QStringLiteral("1.50%"));
    // The row's fd_targyer was not set above, so this is how the default of a fresh row is shown.
    EXPECT_EQ(r.disp_fd_targyer, QStringLiteral("0.00%"));
    EXPECT_EQ(r.disp_afakulcs, QStringLiteral("27.00%"));
}

// The checks return the first refusal together with the field to go back to. Each refused case
// breaks one rule and satisfies those tested before it, so the text tells which check stopped it.
TEST(qav_termek_tszolg, editor_checks_in_their_order)
{
    const auto entry = [](int kind, const char* leiras, auto set) {
        qav_tszolg_entry e;
        // Here kind is a position in kinds, and -1 means nothing chosen. Position 3 is handling,
        // whose id is 4, so the enumerators must not be used for it.
        e.kind = kind;
        e.leiras = QString::fromUtf8(leiras);
        // A rate that passes the VAT check, so that a case is refused only for what its own setter
        // or description does.
        e.afakulcs = 27;
        set(e);
        return e;
    };
    const auto none = [](qav_tszolg_entry&) {};
    // Carries the description that must stay unique among the other kinds. Its key 5 returns as
    // own_key in the case of the row itself, where the same text is accepted because the row is
    // not compared with itself.
    qav_tszolg_row other = band_row(egyeb, "u", -1, -1, 5);
    other.leiras = QStringLiteral("Szombati kézbesítés");
    // The existing handling band 0-2 and cash on delivery band 0-20000 are what the new bands
    // meet. A start of 20000 touches the second one and is refused, 20001 is accepted.
    const QList<qav_tszolg_row> rows = {band_row(ugyint, "N", 0, 2, 1, 1), other, band_row(utanvet, "u", 0, 20000, 3)};
    using f = qav_tszolg_focus;
    const QString overlap =
        QStringLiteral("A most megadott sáv részben vagy teljesen érint a listában már szereplő tartományt, ezért nem rögzíthető!");
    struct check_case {
        const char* what;
        qav_tszolg_entry e;
        int own_key;
        QString text;  // empty: passes
        f focus;
    };
    // The description is measured after trimming: "  abcd  " has eight characters but counts as
    // four. The comparison of descriptions also trims, yet it respects letter case. In the case
    // without a unit the band 3-4 lies clear of 0-2, so it gets as far as the unit check. A fixed
    // row that overlaps names no field, since it has no band to correct.
    const check_case cases[] = {
        {"no kind", entry(-1, "Valami szöveg", none), 0, QStringLiteral("Kötelezö megadni a többletszolgáltatás típusát!"), f::kind},
        {"4 characters", entry(8, "  abcd  ", none), 0, QStringLiteral("A leírás hosszának legalább 5 karakter hosszúnak kell lennie!"),
         f::leiras},
        {"5 characters", entry(8, "abcde", none), 0, QString(), f::none},
        {"the same other description", entry(7, " Szombati kézbesítés ", none), 0,
         QStringLiteral("A terméken belül az egyéb többletszolgáltatás leírásának egyedinek kell lennie.\r\n"
                        "Kérem módosítsa a mező tartalmát a mentés előtt!"),
         f::leiras},
        {"another letter case", entry(7, "szombati kézbesítés", none), 0, QString(), f::none},
        {"the row itself", entry(7, "Szombati kézbesítés", none), 5, QString(), f::none},
        {"negative base fee", entry(8, "Tértivevény", [](qav_tszolg_entry& e) { e.alapdij = -1; }), 0,
         QStringLiteral("Az alapdíj nem lehet negatív érték!"), f::alapdij},
        {"negative VAT", entry(8, "Tértivevény", [](qav_tszolg_entry& e) { e.afakulcs = -1; }), 0,
         QStringLiteral("Az ÁFA kulcs % nem lehet negatív érték!"), f::afakulcs},
        {"handling end below start", entry(3, "Ügyintézés", [](qav_tszolg_entry& e) { e.sav_tol = 5; e.sav_ig = 4; e.sav_alape = 1; }), 0,
         QStringLiteral("Az alsó határétéktől nagyobbnak kell lennie a felső határértéknek!"), f::sav_ig},
        {"handling end at start", entry(3, "Ügyintézés", [](qav_tszolg_entry& e) { e.sav_tol = 5; e.sav_ig = 5; e.sav_alape = 1; }), 0,
         QStringLiteral("Az alsó határétéktől nagyobbnak kell lennie a felső határértéknek!"), f::sav_ig},
        {"handling open above the last", entry(3, "Ügyintézés", [](qav_tszolg_entry& e) { e.sav_tol = 5; e.sav_ig = 0; e.sav_alape = 1; }),
         0, QString(), f::none},
        {"handling overlapping", entry(3, "Ügyintézés", [](qav_tszolg_entry& e) { e.sav_tol = 2; e.sav_ig = 4; e.sav_alape = 1; }), 0,
         overlap, f::sav_ig},
        {"handling without unit", entry(3, "Ügyintézés", [](qav_tszolg_entry& e) { e.sav_tol = 3; e.sav_ig = 4; }), 0,
         QStringLiteral("Az ügyintézés óra alapegységének nullától nagyobb értéket kell adni!"), f::sav_alape},
        {"handling fixed beside a banded one", entry(3, "Ügyintézés", [](qav_tszolg_entry& e) { e.fix = true; }), 0, overlap, f::none},
        {"cash on delivery overlapping", entry(0, "Utánvétel", [](qav_tszolg_entry& e) { e.sav_tol = 20000; e.sav_ig = 0; }), 0, overlap,
         f::sav_ig},
        {"cash on delivery above", entry(0, "Utánvétel", [](qav_tszolg_entry& e) { e.sav_tol = 20001; e.sav_ig = 0; }), 0, QString(),
         f::none},
        {"time guarantee without kind", entry(2, "Időgarancia", none), 0,
         QStringLiteral("Az időgarancia típusát ki kell választani a listából!"), f::idogar},
        {"time guarantee 1 without hours", entry(2, "Időgarancia", [](qav_tszolg_entry& e) { e.id_idogar = 1; }), 0,
         QStringLiteral("Az időgarancia óra értéke csak pozitív szám lehet!"), f::idogar},
        {"time guarantee 3 without hours", entry(2, "Időgarancia", [](qav_tszolg_entry& e) { e.id_idogar = 3; }), 0, QString(), f::none},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = qav_tszolg_check(c.e, kinds, rows, c.own_key);
        if (c.text.isEmpty()) {
            // The streamed text is evaluated only when the expectation fails, which is exactly
            // when refusal holds a value, so reading through it here is sound.
            EXPECT_FALSE(refusal) << refusal->text.toStdString();
            continue;
        }
        // Must be an ASSERT: the next two lines read through refusal, and an empty one has nothing
        // to read.
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(refusal->focus, c.focus);
    }

    // The row written: what does not apply to the kind is -1.
    qav_tszolg_entry g = entry(2, "  Időgarancia 3  ", [](qav_tszolg_entry& e) {
        // Guarantee 3 takes no hours and a time guarantee has no band, yet both are filled in.
        // This imitates values left in the editor's fields after the user switched the kind, and
        // they must not reach the row.
        e.id_idogar = 3;
        e.idogar_ora = 24;
        e.sav_tol = 7;
    });
    // The last argument becomes the row's key. The unit text is copied from the kind, and the
    // description is stored trimmed.
    const qav_tszolg_row w = qav_tszolg_write(g, kinds[2], 9);
    EXPECT_EQ(w.leiras, QStringLiteral("Időgarancia 3"));
    EXPECT_EQ(w.fixar, QStringLiteral("u"));
    EXPECT_DOUBLE_EQ(w.idogar_ora, -1);
    EXPECT_EQ(w.id_idogar, 3);
    EXPECT_DOUBLE_EQ(w.sav_tol, -1);
    EXPECT_EQ(w.dimenzio, QStringLiteral("óra"));
    EXPECT_EQ(w.key, 9);
    // The same rule for a fixed price: the band start 3 and the unit 2 are dropped, because a
    // fixed handling fee has no band.
    const qav_tszolg_row fixed = qav_tszolg_write(entry(3, "Ügyintézés", [](qav_tszolg_entry& e) {
        e.fix = true;
        e.sav_tol = 3;
        e.sav_alape = 2;
    }),
                                                  kinds[3], 0);
    EXPECT_EQ(fixed.fixar, QStringLiteral("I"));
    EXPECT_DOUBLE_EQ(fixed.sav_tol, -1);
    EXPECT_EQ(fixed.sav_alape, -1);
}

// A program with one provider. The base class is constructed before the members, so company can
// already write to the database when ceg is initialised.
struct product_extras : qav_program {
    qint64 ceg = company(QStringLiteral("Posta Kft."), 1);
    std::unique_ptr<qav_ar_termek_edit_logic> edit(const char* mode, qint64 product = 0)
    {
        auto e = std::make_unique<qav_ar_termek_edit_logic>(ctx.radioenv, ctx.cur_user);
        // An EXPECT and not an ASSERT, because a fatal assertion returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(e->open(QString::fromLatin1(mode), int(ceg), int(product)));
        return e;
    }
};

// An editor that writes the given row of the chosen kind.
qav_ar_termek_edit_logic::tszolg_dialog writes(int tsztipid, const qav_tszolg_row& values, QList<int>* offered = nullptr)
{
    // The values are captured by copy, so a temporary row may be passed, but offered is copied as
    // a pointer and its list must outlive the call. The function does not run qav_tszolg_check, so
    // rows the real checks would refuse can be added through it.
    return [=](const QList<qav_tszolg_kind>& on, const QList<qav_tszolg_row>&, qav_tszolg_row& row) {
        // Filled before the kind is looked up, so the caller sees the offer even when the wanted
        // kind is not in it and the call is refused. Clearing first keeps just the latest offer.
        if (offered) {
            offered->clear();
            for (const qav_tszolg_kind& k : on)
                offered->append(k.tsztipid);
        }
        // The position is sought in the offered list, not in the full list of kinds; the two
        // differ as soon as one kind is withdrawn.
        const int pos = qav_tszolg_kind_of(on, tsztipid);
        if (pos < 0)
            return -1;
        // Assigning values replaces the whole row, including the key set by the caller. It is kept
        // aside and put back, otherwise a changed row would lose its identity.
        const int key = row.key;
        row = values;
        row.id_tsztip = tsztipid;
        row.tsztipnev = on[pos].tsztipnev;
        row.key = key;
        // Answers count from 1, so the first offered kind gives 1, and -1 above means nothing was
        // chosen.
        return pos + 1;
    };
}

TEST(qav_termek_tszolg, rows_added_changed_deleted_and_saved)
{
    product_extras t;
    // Answers every question with yes, unless answer_next sets another answer for the next one.
    ui::message_recorder rec(ui::id_yes);
    auto e = t.edit("NewRec");
    // The kinds come from the database here; the list at the top of the file adds a tenth for its
    // own cases.
    ASSERT_EQ(e->tszolg_kinds().size(), 9) << "the shipped kinds";
    e->termeknev = QStringLiteral("Csomag többlettel");
    e->service = 0;
    e->band_append(0, 1000);
    e->km_append({0, 100, 10, 1, 27});
    {
        // The log lives only in this block, so its size counts just the two refusals on the empty
        // list.
        status_log status;
        EXPECT_FALSE(e->tszolg_delete(0));
        EXPECT_FALSE(e->tszolg_change(0, writes(terti, {})));
        ASSERT_EQ(status.seen.size(), 2);
        EXPECT_EQ(status.seen[0].first, QStringLiteral("Üres listából nem lehet törölni."));
        EXPECT_EQ(status.seen[1].first, QStringLiteral("Üres listát nem lehet módosítani."));
    }
    // One row of each detail kind, and a plain one with a description of 512 characters.
    const auto values = [](auto set) {
        // Sets the prices that the shown columns are compared on after reopening; the disp texts
        // stay unset, so they must come from the add itself.
        qav_tszolg_row r;
        r.leiras = QStringLiteral("Leírás szövege");
        r.alapdij = 1500;
        r.fd_alapter = 1.25;
        r.fd_targyer = 0.5;
        r.afakulcs = 27;
        r.fixar = QStringLiteral("u");
        set(r);
        return r;
    };
    // The row for terti holds 511 accented letters and a closing mark, 512 characters but 1023
    // bytes in UTF-8. A limit counted in bytes, or one character too short, would lose the mark at
    // the end.
    const QList<std::pair<int, qav_tszolg_row>> made = {
        {utanvet, values([](qav_tszolg_row& r) { r.sav_tol = 0; r.sav_ig = 20000; })},
        {ertbiz, values([](qav_tszolg_row& r) { r.sav_tol = 100; r.sav_ig = 0; })},
        {idogar, values([](qav_tszolg_row& r) { r.id_idogar = 1; r.idogar_ora = 24; })},
        {ugyint, values([](qav_tszolg_row& r) { r.fixar = QStringLiteral("N"); r.sav_tol = 0; r.sav_ig = 2; r.sav_alape = 1; })},
        {korfuvar, values([](qav_tszolg_row& r) { r.fixar = QStringLiteral("N"); r.korf_minci = 3; r.korf_arpci = true; })},
        {varakozas, values([](qav_tszolg_row& r) { r.fixar = QStringLiteral("I"); })},
        {raktar, values([](qav_tszolg_row& r) { r.fixar = QStringLiteral("N"); r.sav_tol = 1; r.sav_ig = 0; r.sav_alape = 1; })},
        {terti, values([](qav_tszolg_row& r) { r.leiras = QString(511, u'é') + u'!'; })},
    };
    for (const auto& [kind, row] : made)
        ASSERT_TRUE(e->tszolg_add(writes(kind, row))) << kind;
    ASSERT_EQ(e->extras.size(), made.size());
    // Keys are given out from 1 in the order of adding, so the eighth row has key 8.
    EXPECT_EQ(e->extras.last().key, int(made.size()));
    EXPECT_EQ(e->extras[0].disp_plusz, QStringLiteral("0 - 20000 Ft"));
    EXPECT_EQ(e->extras[0].disp_alapdij, QStringLiteral("1500.00Ft"));
    // Nothing left of the plain kind; a time guarantee may still come.
    QList<int> offered;
    // The add fails because the dialog finds terti missing from the offer and returns -1; the
    // lines below then look at that offer.
    EXPECT_FALSE(e->tszolg_add(writes(terti, {}, &offered)));
    EXPECT_FALSE(offered.contains(terti));
    EXPECT_TRUE(offered.contains(idogar));
    EXPECT_FALSE(offered.contains(korfuvar));
    // "Módosít" offers the row's own kind.
    ASSERT_TRUE(e->tszolg_change(7, writes(terti, values([](qav_tszolg_row& r) { r.leiras = QString(511, u'é') + u'?'; }), &offered)));
    EXPECT_TRUE(offered.contains(terti));
    // The row at index 7 was the eighth added. A change replaces its contents in place without
    // giving it a new key.
    EXPECT_EQ(e->extras[7].key, 8) << "its key stays";

    ASSERT_TRUE(e->adatmentes());
    // win_return gives the id of the product just saved, so this opens the rows as the database
    // has them.
    auto again = t.edit("ModRec", e->win_return());
    ASSERT_EQ(again->extras.size(), e->extras.size());
    // Rows are compared by index, which also requires the order of adding to survive the save.
    // Band, hours and address fields are covered through disp_plusz, which is built from them.
    // Keys are left out of the comparison.
    for (int i = 0; i < e->extras.size(); ++i) {
        SCOPED_TRACE(i);
        const qav_tszolg_row& a = e->extras[i];
        const qav_tszolg_row& b = again->extras[i];
        EXPECT_EQ(b.id_tsztip, a.id_tsztip);
        EXPECT_EQ(b.tsztipnev, a.tsztipnev);
        EXPECT_EQ(b.leiras, a.leiras);
        EXPECT_EQ(b.disp_plusz, a.disp_plusz);
        EXPECT_EQ(b.disp_alapdij, a.disp_alapdij);
        EXPECT_EQ(b.disp_fd_alapter, a.disp_fd_alapter);
        EXPECT_EQ(b.disp_fd_targyer, a.disp_fd_targyer);
        EXPECT_EQ(b.disp_afakulcs, a.disp_afakulcs);
        EXPECT_EQ(b.fixar, a.fixar);
    }
    EXPECT_EQ(again->extras[7].leiras.size(), 512) << "the long description whole";

    // Deleting the second of three keeps the first and the third in order.
    again->extras = again->extras.mid(0, 3);
    // The keys are noted before deleting, since the indexes shift: the third row has to end up at
    // index 1 with its own key.
    const int first = again->extras[0].key, third = again->extras[2].key;
    rec.answer_next(ui::id_no);
    EXPECT_FALSE(again->tszolg_delete(1));
    // The "no" was used up by the call before it, so this one gets the default yes and removes the
    // row that had just been kept.
    ASSERT_TRUE(again->tszolg_delete(1));
    ASSERT_EQ(again->extras.size(), 2);
    EXPECT_EQ(again->extras[0].key, first);
    EXPECT_EQ(again->extras[1].key, third);
    EXPECT_TRUE(rec.saw(QStringLiteral("Valóban törli a többletszolgáltatást?")));
}

TEST(qav_termek_tszolg, none_left_is_told_and_a_failed_save_writes_nothing)
{
    product_extras t;
    ui::message_recorder rec(ui::id_yes);
    auto e = t.edit("NewRec");
    e->termeknev = QStringLiteral("Mindennel teli");
    e->service = 0;
    e->band_append(0, 1000);
    e->km_append({0, 100, 10, 1, 27});
    // Every kind used up: a fixed or open-ended row of each, the other kind ten times.
    for (int kind : {utanvet, ertbiz, idogar})
        for (int i = 0; i < 2; ++i) {
            // The same bandless row goes in twice for each of these kinds, which shows that they
            // are not used up by repetition.
            qav_tszolg_row r;
            r.fixar = QStringLiteral("u");
            r.leiras = QStringLiteral("Sor %1").arg(i);
            ASSERT_TRUE(e->tszolg_add(writes(kind, r)));
        }
    // A fixed price withdraws the first four after one row, and terti allows one row anyway.
    for (int kind : {ugyint, korfuvar, varakozas, raktar, terti}) {
        qav_tszolg_row r;
        r.fixar = QStringLiteral("I");
        r.leiras = QStringLiteral("Fix ár");
        ASSERT_TRUE(e->tszolg_add(writes(kind, r)));
    }
    // Value bands stay on offer: only the others are used up here.
    QList<int> offered;
    // The shipped "Egyéb" takes ten rows, unlike the 3 in the list at the top; the eleventh
    // attempt below is refused.
    for (int i = 0; i < 10; ++i) {
        qav_tszolg_row r;
        r.leiras = QStringLiteral("Egyéb %1").arg(i);
        ASSERT_TRUE(e->tszolg_add(writes(egyeb, r, &offered))) << i;
    }
    EXPECT_FALSE(e->tszolg_add(writes(egyeb, {}, &offered)));
    // The ids come out as 2, 3, 1, which is neither id order nor the order of adding.
    EXPECT_EQ(offered, (QList<int>{ertbiz, idogar, utanvet})) << "by name";

    const auto before = t.count(QStringLiteral("SELECT count(*) FROM ar_termek"));
    // Makes SQLite refuse each insert into the extra services table. The message checked below
    // names that table, so the save got as far as these rows before failing.
    ASSERT_TRUE(t.db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON ar_tobbletszolg BEGIN SELECT RAISE(ABORT, 'tele'); END")));
    EXPECT_FALSE(e->adatmentes());
    EXPECT_TRUE(rec.saw(QStringLiteral("Sikertelen mentési kísérlet az ar_tobbletszolg táblába.")));
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_termek")), before);
    // A plain zero is enough, as nothing was saved earlier in this test; the weight band added
    // above must not remain either.
    EXPECT_EQ(t.count(QStringLiteral("SELECT count(*) FROM ar_szolgar")), 0);
    // Six value rows, five fixed ones and ten of the other kind make 21. They must survive the
    // failed save so that the user can try again.
    EXPECT_EQ(e->extras.size(), 21) << "the window's rows stay";
}

TEST(qav_termek_tszolg, no_kind_left_at_all)
{
    // With every kind withdrawn the page says so.
    product_extras t;
    // Done before the editor is opened, so that it loads terti as its only kind; a single row of
    // it then exhausts the offer.
    ASSERT_TRUE(t.db.exec(QStringLiteral("DELETE FROM ardef_tobbletszolgtip WHERE tsztipid <> 9")));
    auto e = t.edit("NewRec");
    ASSERT_TRUE(e->tszolg_add(writes(terti, {})));
    // Created after the successful add, so only the refused one can be counted.
    status_log status;
    EXPECT_FALSE(e->tszolg_add(writes(terti, {})));
    ASSERT_EQ(status.seen.size(), 1);
    EXPECT_EQ(status.seen[0].first, QStringLiteral("Nincs több többletszolgáltatás!"));
    // The flag stored beside the text tells whether the status line rang the bell.
    EXPECT_TRUE(status.seen[0].second);
}

}  // namespace
