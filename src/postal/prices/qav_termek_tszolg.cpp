/*
 * Decides which extra-service kinds a product can still take, whether an edited entry passes, what
 * row it becomes and how that row reads in the list. qav_tszolg_offer gives positions in the full
 * list of kinds, while an entry's own kind number counts among the offered ones, and
 * qav_tszolg_check looks it up there. A passed entry goes to qav_tszolg_write, whose row has empty
 * shown texts until qav_tszolg_fill_disp sets them. The check and the write both branch on
 * qav_tszolg_page_of, so the details tested and the details stored belong to the same page.
 */
#include "postal/prices/qav_termek_tszolg.h"

#include <cmath>

namespace qaltin::postal {

namespace {

// A whole number without decimals; anything else as it is.
QString whole(double v)
{
    // 3.0 shows as "3" and 2.5 as "2.5". The integer form also keeps a large whole amount such as
    // 1500000 from being shown with an exponent.
    return v == std::floor(v) ? QString::number(qint64(v)) : QString::number(v);
}

QString two(double v)
{
    return QString::number(v, 'f', 2);
}

// The interval text of the handling, waiting and storage fees: "from - to <unit> között" or
// "from <unit> <open>", then ", <base> <per>".
QString interval(const qav_tszolg_row& r, const QString& unit, const QString& open, const QString& per)
{
    // With the unit "óra", 2 to 5 per 1 reads "2 - 5 óra között, 1 óránként"; with an end of 0 it
    // reads "2 óra fölött, 1 óránként".
    QString t = whole(r.sav_tol);
    if (r.sav_ig > 0)
        t += QStringLiteral(" - ") + whole(r.sav_ig) + u' ' + unit + QStringLiteral(" között");
    else
        t += u' ' + unit + u' ' + open;
    return t + QStringLiteral(", ") + whole(r.sav_alape) + u' ' + per;
}

}  // namespace

// Names match exactly after trimming, case included. Without `pluszinfo` the name is not looked
// at; with it, a name outside the list gives unknown, which the check and the write treat like
// none. A new name needs a branch here and another in qav_tszolg_plusz, which compares the names
// itself.
qav_tszolg_page qav_tszolg_page_of(const qav_tszolg_kind& kind)
{
    if (!kind.pluszinfo)
        return qav_tszolg_page::none;
    const QString x = kind.xmlname.trimmed();
    if (x == u"ertekbiztositas_erteknyilvanitas_dija")
        return qav_tszolg_page::ertbiz;
    if (x == u"idogarancia")
        return qav_tszolg_page::idogar;
    if (x == u"korfuvar")
        return qav_tszolg_page::korfuvar;
    if (x == u"raktarozasi_dij")
        return qav_tszolg_page::raktar;
    if (x == u"ugyintezesi_dij")
        return qav_tszolg_page::ugyint;
    if (x == u"utanvetel_cimzett_fizet")
        return qav_tszolg_page::utanvet;
    if (x == u"varakozasi_dij")
        return qav_tszolg_page::varakozas;
    return qav_tszolg_page::unknown;
}

int qav_tszolg_kind_of(const QList<qav_tszolg_kind>& kinds, int tsztipid)
{
    // The first match wins if an id occurs twice. Callers have to test for -1 before they index
    // with the result.
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i].tsztipid == tsztipid)
            return i;
    return -1;
}

QString qav_tszolg_plusz(const qav_tszolg_row& r, const qav_tszolg_kind& kind)
{
    if (!kind.pluszinfo)
        return {};
    const bool fixed = r.fixar == u"I";
    const QString fix_time = QStringLiteral("Időtől független fix ár.");
    const QString x = kind.xmlname.trimmed();
    // Value bands are shown without regard to `fixar`: 0 to 10000 reads "0 - 10000 Ft", and an end
    // of 0 or -1 gives "0 .-Ft felett".
    if (x == u"utanvetel_cimzett_fizet" || x == u"ertekbiztositas_erteknyilvanitas_dija")
        return whole(r.sav_tol)
               + (r.sav_ig > 0 ? QStringLiteral(" - ") + whole(r.sav_ig) + QStringLiteral(" Ft") : QStringLiteral(" .-Ft felett"));
    // Hours appear for codes 1 and 2 alone, the two for which qav_tszolg_write stores them; 24
    // reads "24.00 óra".
    if (x == u"idogarancia") {
        switch (r.id_idogar) {
            case 1:
                return QStringLiteral("Feladástól ") + two(r.idogar_ora) + QStringLiteral(" óra");
            case 2:
                return QStringLiteral("Másnap 0. órától ") + two(r.idogar_ora) + QStringLiteral(" óra");
            case 3:
                return QStringLiteral("Ütemezett kiszállítás időgarancia");
            case 4:
                return QStringLiteral("Fix időponthoz kötött kézbesítés időgarancia");
            default:
                return QString::number(r.id_idogar) + QStringLiteral(": Ismeretlen időgarancia kód!");
        }
    }
    if (x == u"ugyintezesi_dij")
        return fixed ? fix_time : interval(r, QStringLiteral("óra"), QStringLiteral("fölött"), QStringLiteral("óránként"));
    if (x == u"korfuvar") {
        // The fixed price has to be answered first: its row holds -1 in `korf_minci`, which would
        // otherwise show up in the text.
        if (fixed)
            return QStringLiteral("Cím darabszámtól független fix ár.");
        return QStringLiteral("Minimális címek száma: ") + QString::number(r.korf_minci)
               + (r.korf_arpci ? QStringLiteral(", címenkénti árképzés") : QString());
    }
    if (x == u"varakozasi_dij")
        return fixed ? fix_time : interval(r, QStringLiteral("perc"), QStringLiteral("után"), QStringLiteral("percenként"));
    if (x == u"raktarozasi_dij")
        return fixed ? fix_time : interval(r, QStringLiteral("nap"), QStringLiteral("után"), QStringLiteral("naponta"));
    // A kind with details but an unlisted name still gets a text, so the name to be added can be
    // read in the list.
    return u'<' + x + QStringLiteral("> xml tag név nincs megadva a kijelzéshez!!!");
}

void qav_tszolg_fill_disp(qav_tszolg_row& row, const QList<qav_tszolg_kind>& kinds)
{
    // When the row's kind is not in the list, the detail text is empty, but the type column still
    // shows the name kept in the row itself.
    const int k = qav_tszolg_kind_of(kinds, row.id_tsztip);
    row.disp_tipus = row.tsztipnev;
    // The cut at 250 characters touches the shown text alone; `leiras` keeps its full length,
    // which the uniqueness test in qav_tszolg_check compares.
    row.disp_leiras = row.leiras.left(250);
    row.disp_alapdij = two(row.alapdij) + QStringLiteral("Ft");
    row.disp_fd_alapter = two(row.fd_alapter) + u'%';
    row.disp_fd_targyer = two(row.fd_targyer) + u'%';
    row.disp_afakulcs = two(row.afakulcs) + u'%';
    row.disp_plusz = k < 0 ? QString() : qav_tszolg_plusz(row, kinds[k]);
}

QList<int> qav_tszolg_offer(const QList<qav_tszolg_kind>& kinds, const QList<qav_tszolg_row>& rows, int changed_kind)
{
    // Each kind starts on offer and rows can only switch kinds off, so a kind without rows stays
    // offered.
    QList<bool> on(kinds.size(), true);
    // With `maxoccurs` 3, the first two "other" rows raise this to 2, and the third finds 2 not
    // below 2 and closes its kind. With `maxoccurs` 1 the first row already does.
    int others = 0;
    for (const qav_tszolg_row& r : rows) {
        // Skipping the rows of `changed_kind` also keeps them out of the shared count. Rows of an
        // unlisted kind have no flag to switch and must not reach the indexing below.
        const int k = qav_tszolg_kind_of(kinds, r.id_tsztip);
        // A changed row can always keep its kind.
        if (k < 0 || (changed_kind > 0 && r.id_tsztip == changed_kind) || !on[k])
            continue;
        const qav_tszolg_kind& kind = kinds[k];
        // Rows marked "u" do not close their kind here; for value bands qav_tszolg_overlap decides
        // at "Ok". A "korfuvar" row closes its kind either way, because qav_tszolg_write leaves
        // its `sav_ig` at -1 and an "N" row then counts as open.
        if (kind.pluszinfo) {
            // A fixed price or an open interval leaves no room for another row of the kind.
            if (r.fixar == u"I" || (r.fixar == u"N" && r.sav_ig < 1))
                on[k] = false;
        } else if (kind.egyeb) {
            // One count for all "other" kinds.
            if (others < kind.maxoccurs - 1)
                ++others;
            else
                on[k] = false;
        } else {
            // A kind with neither flag fits into a product once.
            on[k] = false;
        }
    }
    QList<int> out;
    for (int i = 0; i < kinds.size(); ++i)
        if (on[i])
            out << i;
    return out;
}

// The returned number counts through the whole list, rows of other kinds included. If either side
// is a fixed price, any other row of the kind conflicts and the limits do not matter.
int qav_tszolg_overlap(const QList<qav_tszolg_row>& rows, int own_key, int tsztipid, const QString& fixar, double tol, double ig)
{
    for (int i = 0; i < rows.size(); ++i) {
        // Against a stored 1 to 10, a new 10 to 20 conflicts because 10 <= 10, while 11 to 20
        // passes. Against a stored 11 with an open end, 1 to 10 passes and 1 to 11 does not.
        const qav_tszolg_row& r = rows[i];
        // The edited row is left out by its key, so its own old band cannot block the change.
        if (r.id_tsztip != tsztipid || r.key == own_key)
            continue;
        // Closed intervals of whole numbers, an end below 1 open; a fixed price stands alone.
        const bool conflict = r.fixar == u"I" || fixar == u"I" || r.sav_tol == tol || r.sav_ig == ig
                              || (r.sav_tol < tol && (r.sav_ig < 1 || tol <= r.sav_ig)) || (r.sav_tol > tol && (ig < 1 || r.sav_tol <= ig));
        if (conflict)
            return i + 1;
    }
    return 0;
}

// Stops at the first failure, so the order of the tests decides which message and focus the user
// gets. `offered` must be the list `e.kind` was chosen from, not the full list of kinds.
std::optional<qav_tszolg_refusal> qav_tszolg_check(const qav_tszolg_entry& e, const QList<qav_tszolg_kind>& offered,
                                                   const QList<qav_tszolg_row>& rows, int own_key)
{
    using f = qav_tszolg_focus;
    if (e.kind < 0 || e.kind >= offered.size())
        return qav_tszolg_refusal{QStringLiteral("Kötelezö megadni a többletszolgáltatás típusát!"), f::kind};
    const qav_tszolg_kind& kind = offered[e.kind];
    const QString leiras = e.leiras.trimmed();
    // The length counts after trimming, and qav_tszolg_write stores the same trimmed text.
    if (leiras.size() < 5)
        return qav_tszolg_refusal{QStringLiteral("A leírás hosszának legalább 5 karakter hosszúnak kell lennie!"), f::leiras};
    // The comparison is exact, so two descriptions that differ only in case are both accepted.
    if (kind.egyeb && !kind.pluszinfo)
        for (const qav_tszolg_row& r : rows)
            if (r.id_tsztip == kind.tsztipid && r.key != own_key && r.leiras.trimmed() == leiras)
                return qav_tszolg_refusal{
                    QStringLiteral("A terméken belül az egyéb többletszolgáltatás leírásának egyedinek kell lennie.\r\n"
                                   "Kérem módosítsa a mező tartalmát a mentés előtt!"),
                    f::leiras};
    // Zero passes this test and the three after it.
    if (e.alapdij < 0)
        return qav_tszolg_refusal{QStringLiteral("Az alapdíj nem lehet negatív érték!"), f::alapdij};
    if (e.fd_alapter < 0)
        return qav_tszolg_refusal{QStringLiteral("Az alaptermék értékéhez kötött díj % nem lehet negatív érték!"), f::fd_alapter};
    if (e.fd_targyer < 0)
        return qav_tszolg_refusal{QStringLiteral("Az alaptermék értéknyilvánításhoz kötött díj % nem lehet negatív érték!"), f::fd_targyer};
    if (e.afakulcs < 0)
        return qav_tszolg_refusal{QStringLiteral("Az ÁFA kulcs % nem lehet negatív érték!"), f::afakulcs};

    const QString overlap =
        QStringLiteral("A most megadott sáv részben vagy teljesen érint a listában már szereplő tartományt, ezért nem rögzíthető!");
    // The band tests of the banded pages: negative limits, the end above the start, no overlap.
    const auto band = [&](const QString& tol_text, const QString& ig_text, const QString& mode) -> std::optional<qav_tszolg_refusal> {
        if (e.sav_tol < 0)
            return qav_tszolg_refusal{tol_text, f::sav_tol};
        if (e.sav_ig < 0)
            return qav_tszolg_refusal{ig_text, f::sav_ig};
        // An end of 0 is open and skips this test; 5 to 5 is refused, since the end must be
        // greater than the start.
        if (e.sav_ig > 0 && e.sav_tol >= e.sav_ig)
            return qav_tszolg_refusal{QStringLiteral("Az alsó határétéktől nagyobbnak kell lennie a felső határértéknek!"), f::sav_ig};
        if (qav_tszolg_overlap(rows, own_key, kind.tsztipid, mode, e.sav_tol, e.sav_ig) > 0)
            return qav_tszolg_refusal{overlap, f::sav_ig};
        return std::nullopt;
    };
    const auto timed = [&](const QString& tol_text, const QString& ig_text, const QString& unit_text) -> std::optional<qav_tszolg_refusal> {
        if (e.fix) {
            // The zeros carry no meaning: with "I", any other row of the kind is a conflict.
            if (qav_tszolg_overlap(rows, own_key, kind.tsztipid, QStringLiteral("I"), 0, 0) > 0)
                return qav_tszolg_refusal{overlap, f::none};
            return std::nullopt;
        }
        // The limits come before the base unit, so a wrong band is reported first.
        if (auto r = band(tol_text, ig_text, QStringLiteral("N")))
            return r;
        if (e.sav_alape < 1)
            return qav_tszolg_refusal{unit_text, f::sav_alape};
        return std::nullopt;
    };
    switch (qav_tszolg_page_of(kind)) {
        case qav_tszolg_page::ugyint: {
            const QString t = QStringLiteral("Az ügyintézési díj határértéke nem lehet negatív érték!");
            return timed(t, t, QStringLiteral("Az ügyintézés óra alapegységének nullától nagyobb értéket kell adni!"));
        }
        case qav_tszolg_page::varakozas:
            return timed(QStringLiteral("A várokozási díj határértéke nem lehet negatív érték!"),
                         QStringLiteral("A várakozási díj határértéke nem lehet negatív érték!"),
                         QStringLiteral("A várakozási perc alapegységének nullától nagyobb értéket kell adni!"));
        case qav_tszolg_page::raktar: {
            const QString t = QStringLiteral("A raktározási díj határértéke nem lehet negatív érték!");
            return timed(t, t, QStringLiteral("A raktározási nap alapegységének nullától nagyobb értéket kell adni!"));
        }
        case qav_tszolg_page::utanvet: {
            const QString t = QStringLiteral("A fizetenedő díjtartomány határértéke nem lehet negatív érték!");
            return band(t, t, QStringLiteral("u"));
        }
        case qav_tszolg_page::ertbiz: {
            const QString t = QStringLiteral("Az értéknyilvánítás határértéke nem lehet negatív érték!");
            return band(t, t, QStringLiteral("u"));
        }
        case qav_tszolg_page::idogar:
            if (e.id_idogar < 1 || e.id_idogar > 4)
                return qav_tszolg_refusal{QStringLiteral("Az időgarancia típusát ki kell választani a listából!"), f::idogar};
            // Codes 3 and 4 take no hours, so whatever the box holds is ignored for them. Codes
            // below 1 were already refused.
            if (e.id_idogar <= 2 && e.idogar_ora <= 0)
                return qav_tszolg_refusal{QStringLiteral("Az időgarancia óra értéke csak pozitív szám lehet!"), f::idogar};
            return std::nullopt;
        case qav_tszolg_page::korfuvar:
            // Zero is accepted, and a fixed price skips the test because its count is not stored.
            if (!e.fix && e.korf_minci < 0)
                return qav_tszolg_refusal{QStringLiteral("A minimális címek száma nem lehet negatív érték!"), f::korf_minci};
            return std::nullopt;
        // These kinds have no details to test; the common tests above are all they need to pass.
        case qav_tszolg_page::none:
        case qav_tszolg_page::unknown:
            break;
    }
    return std::nullopt;
}

// Expects an entry that qav_tszolg_check has passed, together with the kind it was checked
// against; neither is tested again. Details outside the kind's page stay at the row's defaults,
// whatever the boxes held.
qav_tszolg_row qav_tszolg_write(const qav_tszolg_entry& e, const qav_tszolg_kind& kind, int key)
{
    qav_tszolg_row r;
    r.tsztipnev = kind.tsztipnev;
    r.id_tsztip = kind.tsztipid;
    r.leiras = e.leiras.trimmed();
    r.alapdij = e.alapdij;
    r.fd_alapter = e.fd_alapter;
    r.fd_targyer = e.fd_targyer;
    r.afakulcs = e.afakulcs;
    // Stands for the value bands, time guarantees and kinds without details; the other pages
    // overwrite it below.
    r.fixar = QStringLiteral("u");
    r.dimenzio = kind.dimenzio;
    r.key = key;
    switch (qav_tszolg_page_of(kind)) {
        case qav_tszolg_page::utanvet:
        case qav_tszolg_page::ertbiz:
            r.sav_tol = e.sav_tol;
            r.sav_ig = e.sav_ig;
            break;
        case qav_tszolg_page::idogar:
            r.id_idogar = e.id_idogar;
            if (e.id_idogar == 1 || e.id_idogar == 2)
                r.idogar_ora = e.idogar_ora;
            break;
        case qav_tszolg_page::ugyint:
        case qav_tszolg_page::varakozas:
        case qav_tszolg_page::raktar:
            r.fixar = e.fix ? QStringLiteral("I") : QStringLiteral("N");
            // A fixed row keeps -1 in its limits, which also reads as an open end, so readers have
            // to look at `fixar` first.
            if (!e.fix) {
                r.sav_tol = e.sav_tol;
                r.sav_ig = e.sav_ig;
                r.sav_alape = e.sav_alape;
            }
            break;
        case qav_tszolg_page::korfuvar:
            r.fixar = e.fix ? QStringLiteral("I") : QStringLiteral("N");
            if (!e.fix) {
                r.korf_minci = e.korf_minci;
                r.korf_arpci = e.korf_arpci;
            }
            break;
        case qav_tszolg_page::none:
        case qav_tszolg_page::unknown:
            break;
    }
    return r;
}

}  // namespace qaltin::postal
