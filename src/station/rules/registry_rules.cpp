/*
 * Decides registry questions from the arguments alone and answers with a verdict, a corrected
 * value or a Hungarian advice text. The only state kept between calls is constant lookup data
 * built on first use. Polarisation checks branch on the mode: interactive modes show a message box
 * and refuse, while exchange modes repair or keep the code and write to the caller's log. The
 * remaining rules are independent lookups, sharing small helpers for exact text matching, leading
 * numbers and whole-hertz rounding.
 */
#include "station/rules/registry_rules.h"

#include "platform/text/text.h"
#include "platform/message.h"

#include <QSet>

#include <cmath>
#include <initializer_list>

namespace qaltin::station::rules {

namespace {

const QString crlf = QStringLiteral("\r\n");

// The codes are spelled out in the text and not taken from polar_codes(), so a change to that list
// has to be made here as well.
void invalid_polar_message()
{
    ui::message(QStringLiteral("Helytelenül megadott antenna polarizáció!") + crlf
                    + QStringLiteral("Lehetséges érték: CL, CR, D, H, L, M, SL, SR, V.") + crlf + QStringLiteral("\n")
                    + QStringLiteral("Kérem, javítsa a megadott értéket!"),
                ui::msg_info, QStringLiteral("Adat probléma"));
}

// Any place other than "C" is worded as an antenna.
QString location_line(const QString& place, const polar_location& where)
{
    QString text = QStringLiteral("    Probléma helye: ");
    if (place == u"C")
        return text + QStringLiteral("Áll.kód: ") + where.allomaskod + QStringLiteral(". Cella neve: ")
               + text::rtrim(where.cellanev);
    return text + QStringLiteral("Antenna neve/típusa: ") + text::rtrim(where.antenna_nev) + u'/'
           + text::rtrim(where.antenna_tipus);
}

QString exchange_polar(const QString& code, const QString& place, const antpolar_context& context)
{
    // Blank codes leave here as an empty text and are not logged, since polar_acceptable() accepts
    // them.
    const QString c = code.trimmed();
    if (c.isEmpty() || polar_acceptable(c))
        return c;
    QString result = c;
    // A null report only silences the log; the replacement of "F" below happens either way.
    if (context.report) {
        // Every line ends with CR LF in the log.
        if (c == u"F") {
            context.report->write(QStringLiteral("Figyelem!!!  Helytelen Ant.Polarizáció: ") + c
                                  + QStringLiteral(".  De módosítottam az alkalmazható V értékre.") + crlf);
            context.report->count_warning();
        } else {
            context.report->write(QStringLiteral("Hiba!!!  Helytelen Ant.Polarizáció: ") + c + crlf);
            context.report->count_error();
        }
        context.report->write(location_line(place, context.where) + crlf);
    }
    // Done after the logging, which quotes the code as it came in.
    if (c == u"F")
        result = QStringLiteral("V");
    return result;
}

// Codes are compared as text, not as numbers: "02" does not match "2". Callers trim the value
// first.
bool one_of(const QString& value, std::initializer_list<const char*> allowed)
{
    for (const char* a : allowed)
        if (value == QLatin1String(a))
            return true;
    return false;
}

// The number formed by a text's leading characters, 0 when they form none.
double leading_number(const QString& text)
{
    // Reads an optional sign, digits and at most one point, then stops: "530/a" gives 530, "1.2.3"
    // gives 1.2 and "5e3" gives 5. A lone sign fails the conversion and gives 0.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    bool point = false;
    while (end < t.size() && (t[end].isDigit() || (!point && t[end] == u'.'))) {
        point = point || t[end] == u'.';
        ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

// Rounding to integers keeps binary fractions such as 146.8 from missing a band edge by a tiny
// error.
qint64 hertz(double mhz)
{
    return std::llround(mhz * 1e6);
}

struct band {
    double from, to;
};

// The bands are only viewed, not owned: their storage belongs to the table that initialises them,
// so a copy of a line must not outlive that table. The shift is in MHz and may be negative or 0.
struct pair_line {
    std::initializer_list<band> bands;
    double shift;
};

}  // namespace

// ---- polarisation

const QStringList& polar_codes()
{
    static const QStringList codes{QStringLiteral("CL"), QStringLiteral("CR"), QStringLiteral("D"),
                                   QStringLiteral("H"),  QStringLiteral("L"),  QStringLiteral("M"),
                                   QStringLiteral("SL"), QStringLiteral("SR"), QStringLiteral("V")};
    return codes;
}

bool polar_acceptable(const QString& code)
{
    const QString c = code.trimmed();
    return c.isEmpty() || polar_codes().contains(c);
}

antpolar_result qev_check_antpolar(const QString& code, const QString& mode, const QString& place,
                                   const antpolar_context& context)
{
    antpolar_result r;
    // An antenna has a single code, so its check before a save is the same as the field check. The
    // trimmed code is returned even when it is refused.
    if (mode == u"i" || (mode == u"w" && place == u"A")) {
        r.code = code.trimmed();
        r.ok = polar_acceptable(code);
        if (!r.ok)
            invalid_polar_message();
        return r;
    }
    if (mode == u"w") {
        // With nothing to check, the result is ok and its code stays empty; in this mode a cell's
        // code is not handed back for storing.
        if (place != u"C" || !context.cell_polars)
            return r;
        const QStringList& polars = *context.cell_polars;
        // Stops at the first bad row, so one message appears however many cells are wrong; bad_row
        // counts from 0.
        for (int row = 0; row < polars.size(); ++row) {
            if (!polar_acceptable(polars.at(row))) {
                invalid_polar_message();
                r.ok = false;
                r.bad_row = row;
                return r;
            }
        }
        return r;
    }
    if (mode == u"x" || mode == u"X") {
        r.code = exchange_polar(code, place, context);
        return r;
    }
    // An unknown mode, including a capital "I" or "W", only trims the code and checks nothing.
    r.code = code.trimmed();
    return r;
}

// ---- fee categories

bool qev_check_costcode(const QString& szolgalat, const QString& alszolgalat, const QString& haldijkat,
                        const QString& alldijkat, const QString& berdijkat)
{
    const QString service = szolgalat.trimmed();
    const QString net = haldijkat.trimmed();
    const QString site = alldijkat.trimmed();
    const QString equipment = berdijkat.trimmed();
    // Only service 3 looks at the sub-service. A text without a leading number becomes 0, which
    // lies in neither range, so the combination is refused.
    const double sub = leading_number(alszolgalat);
    // The station's and the equipment's categories must each be in their list; an empty one fails,
    // as no list holds an empty text.
    const auto both = [&](std::initializer_list<const char*> sites, std::initializer_list<const char*> equipments) {
        return one_of(site, sites) && one_of(equipment, equipments);
    };

    if (service == u"2") {
        if (net == u"7")
            return both({"14", "15"}, {"2", "12"});
        if (net == u"6")
            return both({"9", "5"}, {"2", "12"});
        return false;
    }
    if (service == u"3") {
        // For example sub-service 532 with network category 13 allows only station category 13
        // with equipment category 2 or 3.
        if (sub >= 530 && sub <= 535) {
            if (net == u"1" || net == u"3")
                return both({"1", "4", "3", "13"}, {"2", "3", "4", "5", "6", "13"});
            if (net == u"4")
                return both({"1", "4", "3", "2", "13"}, {"2", "3", "4", "5", "6", "10", "11", "13"});
            if (net == u"13" || net == u"14")
                return both({"13"}, {"2", "3"});
            if (net == u"16")
                return both({"1", "4", "3", "13"}, {"2", "12"});
            return false;
        }
        if (sub >= 520 && sub <= 525) {
            if (net == u"1" || net == u"3" || net == u"6")
                return both({"3", "5"}, {"2", "5", "6", "7", "13"});
            if (net == u"7")
                return both({"3"}, {"2", "5", "6", "10", "13"});
            return false;
        }
        return false;
    }
    // The network's category is not looked at for this service.
    if (service == u"1")
        return site.isEmpty() && (equipment.isEmpty() || equipment == u"2");
    if (service == u"9") {
        if (net == u"11" || net == u"12")
            return one_of(site, {"10", "11", "12", "13", "16", "17"}) && equipment.isEmpty();
        return false;
    }
    // A service without a rule here, an empty one included, accepts every combination.
    return true;
}

// ---- Budapest area

QString qev_check_bpkornyezet(double eovx, double eovy, double afr, double vfr, int frhj)
{
    // The higher of the two frequencies decides the radius, so one of them may be 0.
    const double f = std::max(afr, vfr);
    if (f < 1 || eovx < 1 || eovy < 1 || frhj < 1 || frhj > 6)
        return {};
    // The first offset belongs to eovx and the second to eovy; swapped arguments would put every
    // Budapest station far outside.
    const double d = std::hypot(eovx - 239542.0, eovy - 652626.0);
    const QString better = crlf + QStringLiteral("A helyes kód inkább: ");
    // Beyond the largest radius the frequency no longer matters, so the text names the distance
    // alone.
    if (d > 28000) {
        if (frhj > 3)
            return QStringLiteral("Szerintem nem bp-i körzetbe esik az állomás a távolság alapján!") + better
                   + QString::number(frhj - 3);
        return {};
    }
    // The radius shrinks as the frequency rises. Codes 4 to 6 are the Budapest forms of 1 to 3,
    // hence the step of 3. At distance 20000, code 2 on 900 MHz lies within 23000 and gets the
    // advice 5; code 5 on 1800 MHz lies outside 18000 and gets 2.
    const double radius = f <= 400 ? 28000 : f <= 960 ? 23000 : 18000;
    if (d > radius && frhj > 3)
        return QStringLiteral("Szerintem nem bp-i körzetbe esik az állomás a távolság és freki alapján!") + better
               + QString::number(frhj - 3);
    if (d <= radius && frhj < 4)
        return QStringLiteral("Szerintem bp-i körzetbe esik az állomás a távolság és freki alapján!") + better
               + QString::number(frhj + 3);
    return {};
}

// ---- duplex pairs

double get_tip_freqpair(double mhz)
{
    // The first matching line wins, so order matters. The zero-shift line must stay first: its
    // 148.215 to 148.232 band lies inside the 4.6 line's 146.8 to 149.4. Shared edges also go to
    // the earlier line: 25500 gives 26508, not 24492. Inside the bands the shifts mirror each
    // other: 147 gives 151.6, and 151.6 gives 147.
    static const pair_line lines[] = {
        {{{146, 146.8}, {149.4, 150}, {165.2, 174}, {148.215, 148.232}, {152.815, 152.832}, {442.0, 442.5}, {447.0, 447.5}},
         0},
        {{{146.8, 149.4}, {156.0, 160.596}}, 4.6},
        {{{151.4, 154}, {160.6, 165.196}}, -4.6},
        {{{417.0, 420.0}}, 10.0},
        {{{427.0, 430.0}}, -10.0},
        {{{442.501, 445.0}}, 5.0},
        {{{447.501, 449.999}}, -5.0},
        {{{450.0, 458.480}, {458.56, 460}}, 10.0},
        {{{460.0, 468.480}, {468.56, 470}}, -10.0},
        {{{24500, 25500}}, 1008.0},
        {{{25500, 26500}}, -1008.0},
        {{{37058, 38177}}, 1260.0},
        {{{38177, 39440}}, -1260.0},
    };
    const qint64 f = hertz(mhz);
    for (const pair_line& line : lines)
        for (const band& b : line.bands)
            if (f >= hertz(b.from) && f <= hertz(b.to))
                return double(f + hertz(line.shift)) / 1e6;
    return mhz;
}

// ---- bandwidth of an emission designator

double adasmod_to_savszelesseg(const QString& designator)
{
    if (designator.isEmpty())
        return 0;
    if (!designator.at(0).isDigit())
        return -1;
    // The unit letter stands where the decimal point belongs, so replacing it yields the number:
    // "16K0" becomes 16.0 kHz, and "2M75" becomes 2.75 times 1000, or 2750 kHz. A letter O typed
    // for a zero is accepted, except as the first character, which was refused above.
    QString head = designator.left(4).toUpper();
    head.replace(u'O', u'0');
    double factor = 1;
    if (head.contains(u'M')) {
        head.replace(u'M', u'.');
        factor = 1000;
    } else if (head.contains(u'K')) {
        head.replace(u'K', u'.');
    } else {
        return -2;
    }
    return leading_number(head) * factor;
}

// ---- coordination names

QChar ekezetes_to_ekezetlen(QChar c)
{
    // The two strings are matched by position and must keep equal length and order. Lower-case
    // accented letters map straight to capitals, while a character not listed keeps its case.
    static const QString with = QStringLiteral("áÁéÉíÍóÓöÖőŐúÚüÜűŰ");
    static const QString without = QStringLiteral("AAEEIIOOOOOOUUUUUU");
    const qsizetype at = with.indexOf(c);
    return at >= 0 ? without.at(at) : c;
}

QString qev_ekezetmentesito(const QString& text)
{
    // The letters and digits the registry's code page can hold.
    static const QSet<QChar> kept = [] {
        // Decodes each of the 256 byte values once to learn which letters and digits the code page
        // has. Accented letters outside the Hungarian list, such as "č", are in the set too and so
        // keep their accent.
        QSet<QChar> s;
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        for (QChar c : text::decode(all, 1250))
            if (c.isLetterOrNumber())
                s.insert(c);
        return s;
    }();
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The accent goes first, then the set is consulted, then the case is raised. Each
        // character gives exactly one, so the length is kept: "Győr-2" becomes "GYOR_2".
        const QChar plain = ekezetes_to_ekezetlen(c);
        out += kept.contains(plain) ? plain.toUpper() : QChar(u'_');
    }
    return out;
}

QString qev_frhaszjelleg_to_string(int frhj)
{
    switch (frhj) {
    case 1: return QStringLiteral("Kiz.");
    case 2: return QStringLiteral("Mego.");
    case 3: return QStringLiteral("Közös");
    case 4: return QStringLiteral("Kiz.Bp.");
    case 5: return QStringLiteral("Mego.Bp.");
    case 6: return QStringLiteral("Közös Bp.");
    default: return QStringLiteral("????");
    }
}

bool qev_frekdij_2012becsles(const QString&, qint64)
{
    return true;
}

// ---- partner addresses

namespace {

// A field missing from the row reads as an empty text, so two absent addresses count as equal. The
// fields in the loop must match exactly; only the house number may differ in trailing blanks.
bool same_address(const QVariantMap& p, const QString& prefix)
{
    for (const char* f : {"tel_ir", "tel_orszag", "tel_varos", "tel_utca", "lev_ir", "lev_varos", "lev_pf"}) {
        const QString field = QString::fromLatin1(f);
        if (p.value(field).toString() != p.value(prefix + field).toString())
            return false;
    }
    return text::rtrim(p.value(QStringLiteral("tel_hazszam")).toString())
           == text::rtrim(p.value(prefix + QStringLiteral("tel_hazszam")).toString());
}

}  // namespace

bool qevrep_halozat_chk_uacim_szamla(const QVariantMap& partner)
{
    return same_address(partner, QStringLiteral("sz_"));
}

bool qevrep_halozat_chk_uacim_iroda(const QVariantMap& partner)
{
    return same_address(partner, QStringLiteral("er_"));
}

}  // namespace qaltin::station::rules
