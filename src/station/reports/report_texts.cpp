/*
 * Turns registry values into the fixed-width Hungarian texts of the datasheets. Nothing here keeps
 * state: a function reads its arguments and the constant tables and returns a string or rows.
 * Lists that need sorting arrive by value, so the caller's order is untouched. The grids of
 * heights, filter curves and antenna patterns share blocks, which cuts a list into pairs of lines;
 * the partner functions share the roles table. safety_text decides between a fixed phrase, a
 * single distance and the direction grid, and both distances go through safety_distance_text.
 */
#include "station/reports/report_texts.h"

#include "platform/text/text.h"

#include "geodesy/eutavolsag.h"

#include <algorithm>
#include <cmath>

namespace qaltin::station {

namespace {

const QString crlf = QStringLiteral("\r\n");

QString fixed(double v, int decimals, int width)
{
    // A value wider than its column widens the column rather than losing digits.
    return QString::number(v, 'f', decimals).rightJustified(width);
}

// Rounds halves away from zero, so 2.5 gives 3, and goes through an integer so that -0.4 prints as
// 0 and not as -0.
QString whole(double v, int width)
{
    return QString::number(std::llround(v)).rightJustified(width);
}

// Same frequency as the registry keeps it: six decimals.
bool same_mhz(double a, double b)
{
    // Rounding to whole hertz before comparing hides floating-point noise: 100.1 and a sum that
    // lands a hair beside it both become 100100000.
    return std::llround(a * 1e6) == std::llround(b * 1e6);
}

// Two-line blocks of n values: "<head1>" + cells, CR LF, "<head2>" + cells; blocks
// separated by sep.
template <class T, class F1, class F2>
QString blocks(const QList<T>& items, qsizetype n, const QString& head1, const QString& head2, F1 cell1, F2 cell2,
               const QString& sep)
{
    QString out;
    // n must be positive or start would not advance. The last block may be shorter: 50 items by 18
    // give 18, 18 and 14. An empty list gives an empty string without the heads.
    for (qsizetype start = 0; start < items.size(); start += n) {
        if (start > 0)
            out += sep;
        QString l1 = head1, l2 = head2;
        for (qsizetype i = start; i < std::min(start + n, items.size()); ++i) {
            l1 += cell1(items[i]) + u'|';
            l2 += cell2(items[i]) + u'|';
        }
        // No line end follows the second line, so sep has to bring the line break as well as the
        // gap.
        out += l1 + crlf + l2;
    }
    return out;
}

}  // namespace

// ---- code patterns

QString complete_filter(const QString& filter, bool complete)
{
    // Blanks go first, so that "AB* " is seen to end with a star and does not become "AB* *".
    QString f = text::rtrim_space(filter);
    if (complete && !f.endsWith(u'*'))
        f += u'*';
    return f;
}

// A bracket opens a character set in GLOB, so each one is wrapped in a set of its own: "A[1]"
// becomes "A[[]1[]]".
QString filter_glob(const QString& filter)
{
    QString out;
    for (const QChar c : filter) {
        if (c == u'[')
            out += QStringLiteral("[[]");
        else if (c == u']')
            out += QStringLiteral("[]]");
        else
            out += c;
    }
    return out;
}

// ---- partner roles

namespace {

// Ties a member of network_partners to its bit and its text, so bits, texts and rows are all
// driven by one table.
struct role_def {
    qint64 network_partners::*field;
    int value;
    const char16_t* text;
};

// The order here is the order of the rows and of the lines in a role text. The values are distinct
// powers of two, which lets bitset_pidtipus add them instead of or-ing.
const role_def roles[] = {
    {&network_partners::tulaj, 2, u"Tulajdonos"},   {&network_partners::uzemelteto, 4, u"Üzemeltető"},
    {&network_partners::fizeto, 8, u"Fizető"},      {&network_partners::bekuldo, 16, u"Beküldő"},
    {&network_partners::tervezo, 64, u"Tervező"},
};

}  // namespace

int bitset_pidtipus(const network_partners& n, qint64 partnerid)
{
    int bits = 0;
    // An unfilled role holds 0, so without this test the id 0 would collect the bit of every empty
    // role.
    if (partnerid <= 0)
        return 0;
    for (const role_def& r : roles)
        if (n.*(r.field) == partnerid)
            bits += r.value;
    return bits;
}

// Bits without an entry in roles are ignored. 10 is 2 + 8 and gives "Tulajdonos" and "Fizető" on
// two lines, with no line end after the last.
QString get_pidszoveg(int bits)
{
    QStringList texts;
    for (const role_def& r : roles)
        if (bits & r.value)
            texts.append(QString::fromUtf16(r.text));
    return texts.join(crlf);
}

QList<role_row> fill_tmprep_halpid(const network_partners& n)
{
    QList<role_row> rows;
    QList<qint64> seen;
    for (const role_def& r : roles) {
        const qint64 pid = n.*(r.field);
        if (pid <= 0 || seen.contains(pid))
            continue;
        // The first role that names a partner makes its row with all its bits, so later roles of
        // that partner are skipped. With tulaj 5, uzemelteto 7 and fizeto 5 the rows are 5 with
        // bits 10 and 7 with bits 4.
        seen.append(pid);
        const int bits = bitset_pidtipus(n, pid);
        rows.append(role_row{pid, bits, get_pidszoveg(bits), 0});
    }
    if (n.ugyintezo > 0 && n.bekuldo > 0)
        for (role_row& row : rows)
            if (row.partnerid == n.bekuldo)
                row.dolgozoid = n.ugyintezo;
    return rows;
}

// ---- effective heights

QString fill_tmprep_siteheff(QList<heff_point> points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const heff_point& a, const heff_point& b) { return a.irany < b.irany; });
    // Cut after sorting, so the 50 lowest directions stay, whatever order the points came in.
    if (points.size() > 50)
        points.resize(50);
    return blocks(
        points, 18, QStringLiteral("Irány|"), QStringLiteral(" heff|"), [](const heff_point& p) { return whole(p.irany, 4); },
        [](const heff_point& p) { return whole(p.heff, 4); }, QStringLiteral("\r\n\n"));
}

// ---- links

QString fill_tmprep_sitekapcsolat(const QList<freq_pair>& own_all, const QList<counter_station>& counters)
{
    const auto used = [](const freq_pair& f) { return f.afr != 0 || f.vfr != 0; };
    QList<freq_pair> own;
    std::copy_if(own_all.begin(), own_all.end(), std::back_inserter(own), used);
    if (own.isEmpty())
        return {};
    // As wide as the first line of an entry: 28 for the two frequencies with their separators, 7 +
    // 32 + 21 + 5 for the codes with their bars and 10 for the siteid make 103. A changed field
    // width has to be followed here and in the head.
    const QString rule = QString(103, u'_');
    QString entries;
    for (const counter_station& cs : counters) {
        for (const freq_pair& theirs : cs.frequencies) {
            if (!used(theirs))
                continue;
            for (const freq_pair& mine : own) {
                // The match is crosswise, our transmit against their receive and the reverse, and
                // one direction is enough. The test for > 0 keeps two missing frequencies from
                // matching as 0 = 0. A pair that matches both ways still gives one entry.
                const bool tx_match = mine.afr > 0 && same_mhz(mine.afr, theirs.vfr);
                const bool rx_match = mine.vfr > 0 && same_mhz(mine.vfr, theirs.afr);
                if (!tx_match && !rx_match)
                    continue;
                entries += fixed(theirs.afr, 6, 12) + QStringLiteral(" /") + fixed(theirs.vfr, 6, 12) +
                           QStringLiteral(" |") + cs.partnerkod.leftJustified(width_partnerkod) + u'|' +
                           cs.halozatkod.leftJustified(width_halozatkod) + u'|' +
                           cs.okiratszam.leftJustified(width_okiratszam) + u'|' +
                           cs.allomaskod.leftJustified(width_allomaskod) + u'|' +
                           QString::number(cs.siteid).rightJustified(10) + crlf;
                // 27 blanks put this bar under the one that follows the frequencies: 12 + 2 + 12 +
                // 1.
                entries += QString(27, u' ') + QStringLiteral("| ") + text::rtrim_space(cs.allomasnev) +
                           QStringLiteral(", ") + text::rtrim_space(cs.varos) + QStringLiteral(", ") +
                           text::rtrim_space(cs.utca) + crlf;
                entries += rule + crlf;
            }
        }
    }
    if (entries.isEmpty())
        return {};
    // The captions are padded to the same columns: 22 characters and 5 blanks reach the bar after
    // 27, and " Hkód" with 26 blanks fills the 31 of width_halozatkod.
    const QString head = QStringLiteral("Állomás Tx/Rx csatorna") + QString(5, u' ') + QStringLiteral("| Pkód | Hkód") +
                         QString(26, u' ') + QStringLiteral("| Okiratszám") + QString(9, u' ') +
                         QStringLiteral("|Ákód| Ellensid.|") + crlf + QString(27, u' ') +
                         QStringLiteral("| Állomás neve, telephelye") + crlf + rule + crlf;
    return head + entries;
}

// ---- filter curves

QString get_char_szurokarakterisztika(QList<filter_point> points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const filter_point& a, const filter_point& b) { return a.deltahz < b.deltahz; });
    return blocks(
        points, 10, QStringLiteral("Rel.fr.|"), QStringLiteral(" Csill.|"),
        [](const filter_point& p) { return QString::number(p.deltahz).rightJustified(10); },
        [](const filter_point& p) { return fixed(p.csill, 2, 10); }, crlf + crlf);
}

// ---- health safety distance

QString safety_distance_text(double afr, double p_dbw)
{
    // A failed calculation becomes text_not_available, the very constant safety_text compares with
    // to pick its wording.
    const result<double> d = geodesy::eutavolsag(1, afr, p_dbw);
    return d ? QString::number(*d, 'f', 2) : text_not_available;
}

QString fill_tmprep_eutavolsag(const safety_cell& cell)
{
    QList<pattern_point> points = cell.horizontal;
    // Sorted by the direction relative to the antenna, before the azimuth is added, so the printed
    // directions can wrap: azimuth 350 with points 0, 10 and 20 prints 350, 0 and 10.
    std::stable_sort(points.begin(), points.end(),
                     [](const pattern_point& a, const pattern_point& b) { return a.irany < b.irany; });
    const QString gap(10, u' ');
    const QString head_one = QStringLiteral(" Irány |  EIRP | Min.Táv|");
    QString out = head_one + gap + head_one + gap + head_one;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const pattern_point& p = points[i];
        // fmod keeps the sign of its first argument, so -10 stays -10 and needs the 360 added to
        // give 350.
        double dir = std::fmod(cell.azimut + p.irany, 360.0);
        if (dir < 0)
            dir += 360.0;
        // The 2.15 dB turns a gain relative to a dipole into one relative to an isotropic antenna.
        // 20 dBW with rel_dbd set and an attenuation of 3 gives 19.15.
        const double eirp = cell.erp + (cell.rel_dbd ? 2.15 : 0.0) - p.csill;
        if (i % 3 == 0)
            out += crlf;
        out += fixed(dir, 2, 7) + u'|' + fixed(eirp, 2, 7) + u'|' +
               safety_distance_text(cell.afr, eirp).rightJustified(8) + u'|';
        // Ten blanks after the first and the second entry of a line, and after the last
        // entry of a shorter last line.
        if (i % 3 != 2)
            out += gap;
    }
    return out;
}

QString safety_text(const safety_cell& cell)
{
    // Has to come before the next test, which a power below -99 would pass too. Exactly -99 counts
    // as low power, and exactly -10 goes on to the calculation.
    if (cell.erp < -99)
        return text_receiver_only;
    if (cell.erp < -10)
        return text_low_power;
    if (cell.irkarid_hor > 0 && !cell.horizontal.isEmpty())
        return fill_tmprep_eutavolsag(cell);
    // No horizontal pattern to spread the power over directions (none at all, or only a
    // vertical one): the distance of the full power in every direction.
    const QString d = safety_distance_text(cell.afr, cell.erp);
    if (d == text_not_available)
        return text_not_available + QStringLiteral(".  Antenna karakterisztika nincs megadva.");
    return QStringLiteral("< ") + d + text_no_pattern;
}

// ---- antenna patterns

QString slot_names(int irkartipus)
{
    // A value may carry several bits: 10 lists the slots of 2 and 8, separated by a comma. Unknown
    // bits add nothing.
    static const std::pair<int, const char16_t*> slots[] = {
        {2, u"Bécsi kód szerinti vízszintes"}, {4, u"Bécsi kód szerinti függőleges"}, {8, u"Vízszintes"},
        {16, u"Függőleges"},                   {32, u"Keresztpolarizációs"},
    };
    QStringList names;
    for (const auto& [bit, text] : slots)
        if (irkartipus & bit)
            names.append(QString::fromUtf16(text));
    return names.join(QStringLiteral(", "));
}

// Unlike the other grids this one does not sort; the points print in the order of the list.
QString pattern_points_text(const QList<pattern_point>& points)
{
    return blocks(
        points, 12, QStringLiteral(" Irány|"), QStringLiteral("Csill.|"),
        [](const pattern_point& p) { return fixed(p.irany, 1, 6); },
        [](const pattern_point& p) { return fixed(p.csill, 1, 6); }, crlf + crlf);
}

}  // namespace qaltin::station
