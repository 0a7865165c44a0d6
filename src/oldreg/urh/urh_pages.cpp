/*
 * Carries out what happens when a key or computed field of the VHF/UHF pages is left, and fills
 * heights, ERP and frequency on request. A key's leave function first normalises the code, then
 * follows `nyomkov`: an online search moves the table and reads its records, while a key change
 * sets `kodvaltas` and reports whether the key exists. A search goes through may_search,
 * database_relation, a seek and a read, in that order, and the typed key is put back afterwards.
 * The `bak_` records are the measure of what has changed. Results go into the window's records,
 * and refresh then redraws the form.
 */
#include "oldreg/urh/urh_pages.h"

#include "oldreg/navigation.h"
#include "oldreg/record_keys.h"
#include "oldreg/urh/urh_karbantarto.h"
#include "oldreg/records.h"

#include "oldreg/urh/urh_erp.h"
#include "oldreg/work_areas.h"

#include "geodesy/terrain/dtm_vez.h"
#include "platform/message.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace qaltin::oldreg {

namespace {

// Line break used inside the message and status texts below.
const QString crlf = QStringLiteral("\r\n");

// The leading number of a text as the table engine reads it: blanks, a sign, digits, a point
// and decimals; 0 when the text does not begin with a number.
double leading_number(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit())
            ++i;
    }
    // A lone sign, a lone point or no digits at all makes the conversion fail, and the answer is
    // then 0. normalize_code therefore treats "abc" just like a typed 0.
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

// Table fields come padded to their width and typed ones may not, so trailing blanks are ignored.
// Leading blanks count: "  12" and "12" differ, which is why codes are normalised before they are
// compared.
bool same(const QString& a, const QString& b)
{
    return rtrimmed(a) == rtrimmed(b);
}

QString row_text(work_area& a, int row, const char* field)
{
    return stored_row_text(a, row, field);
}

// Normalises a code field of a record in place and answers the stored form.
QString normalize_field(old_record& r, const char* field, int width, code_kind kind)
{
    // The record is overwritten even when the entry is refused, in which case it then holds
    // blanks. A caller that must tell a refused entry from an empty one has to look before calling
    // this, as leave_aakod does.
    const QString code = normalize_code(field_text(r, field), width, kind);
    r.set(QString::fromLatin1(field), code);
    return code;
}

// Compares the three parts of the licence key with their state at the last read. A change of one
// part leaves the key change pending even if the part just left is back at its old value.
bool licence_same_as_read(const urh_karbantarto& w)
{
    return same(field_text(w.ouhal, "eekod"), field_text(w.bak_ouhal, "eekod")) && same(field_text(w.ouhal, "ehkod"), field_text(w.bak_ouhal, "ehkod"))
        && same(field_text(w.ouhal, "eeszam"), field_text(w.bak_ouhal, "eeszam"));
}

// The question before an online search drops edits: the key just typed is no edit of its own.
bool may_search(urh_karbantarto& w, old_record& r, const old_record& bak, const QStringList& keys)
{
    // The typed keys are set aside and the read values put in their place, because may_drop_edits
    // judges the records as they stand. Otherwise the typed search key itself would raise the
    // question.
    QList<QVariant> typed;
    for (const QString& f : keys) {
        typed.append(r.value(f));
        r.set(f, bak.value(f));
    }
    const bool ok = w.may_drop_edits();
    // The typed values return whatever the answer was. After a yes they are the search key; after
    // a no they stay in the box.
    for (qsizetype i = 0; i < keys.size(); ++i)
        r.set(keys[i], typed[i]);
    return ok;
}

// `on_refresh` may be unset when the logic runs without a form, and calling an empty std::function
// would throw.
void refresh(urh_karbantarto& w)
{
    if (w.on_refresh)
        w.on_refresh();
}

// An online search found (or did not find) a licence: the records are read at the table's
// row and the typed key parts come back into the licence.
void read_keeping(urh_karbantarto& w, old_record& r, const QStringList& fields)
{
    // The values are taken before the read, which loads the records afresh. When nothing was
    // found, the user still sees the key that was searched for, not that of the row the table
    // ended on.
    QList<QVariant> typed;
    for (const QString& f : fields)
        typed.append(r.value(f));
    w.database_read();
    for (qsizetype i = 0; i < fields.size(); ++i)
        r.set(fields[i], typed[i]);
    refresh(w);
}

// Shorthand for the licence record, used by the three licence key fields.
void read_keeping(urh_karbantarto& w, const QStringList& fields)
{
    read_keeping(w, w.ouhal, fields);
}

// A document number "K" + eight digits from the clock + `suffix`, stepped on past one stored.
QString unique_document_number(urh_karbantarto& w, const QString& suffix)
{
    // Hundredths of a second of the clock, stepped on past a number already stored.
    qint64 n = (QDateTime::currentMSecsSinceEpoch() / 10) % 100000000;
    // A number counts as taken if a licence or a station has it, so a generated one is new to both
    // tables. Deleted rows do not block a number. A table that is not open is passed over.
    const auto taken = [&w](const QString& number) {
        for (const char* s : {"hal", "all"}) {
            work_area* a = w.area(s);
            if (!a)
                continue;
            // The document number has a different field name in the two tables; the first letter
            // of the area name decides which is used.
            const int f = a->image().field(QString::fromLatin1(s[0] == 'h' ? "eeszam" : "aeszam"));
            for (int r = 0; r < a->image().row_count(); ++r)
                if (!a->image().deleted(r) && rtrimmed(a->image().row(r)[f].toString()) == number)
                    return true;
        }
        return false;
    };
    QString number;
    // The bound equals the count of eight-digit numbers, so the search ends even if all of them
    // were taken. With n = 1234567 and the suffix "/99" the first candidate is "K01234567/99".
    for (int tries = 0; tries < 100000000; ++tries) {
        number = u'K' + QString::number(n).rightJustified(8, u'0') + suffix;
        if (!taken(number))
            break;
        // Wraps from 99999999 to 0, which keeps the digits at eight.
        n = (n + 1) % 100000000;
    }
    return number;
}

// The four parts that identify a station. They serve for comparing with the read state and as the
// fields leave_aeszam keeps over a read; ehsza_of fixes the order within the key itself.
const QStringList station_key_fields = {QStringLiteral("aekod"), QStringLiteral("ahkod"), QStringLiteral("aeszam"),
                                        QStringLiteral("aakod")};

// True when no key part of the station differs from the last read. station_key_changed uses it to
// clear a pending change.
bool station_same_as_read(const urh_karbantarto& w)
{
    for (const QString& f : station_key_fields)
        if (!same(w.ouall.value(f).toString(), w.bak_ouall.value(f).toString()))
            return false;
    return true;
}

// Pads and also cuts, so the result has exactly `width` characters. A part that is too long would
// otherwise shift the parts behind it in a joined key.
QString padded(const old_record& r, const char* field, int width)
{
    return field_text(r, field).leftJustified(width, u' ', true);
}

// The station's `ehsza` key, its leading `parts` (1 … 4) of partner, network, document
// number and station code.
QString ehsza_of(const old_record& r, int parts = 4)
{
    // The parts add up to 4, 7, 21 and 24 characters. A shorter key is the beginning of the full
    // one, so leave_ahkod can look for a network with two parts.
    QString key = padded(r, "aekod", 4);
    if (parts > 1)
        key += padded(r, "ahkod", 3);
    if (parts > 2)
        key += padded(r, "aeszam", 14);
    if (parts > 3)
        key += padded(r, "aakod", 3);
    return key;
}

// The station key without the document number, 4 + 3 + 3 = 10 characters. leave_aakod uses it to
// find a station whatever document it belongs to.
QString eha_of(const old_record& r)
{
    return padded(r, "aekod", 4) + padded(r, "ahkod", 3) + padded(r, "aakod", 3);
}

// The station table on the first row whose key under the tag begins with `key`, at the end
// when there is none; false then.
bool seek_station(urh_karbantarto& w, const QString& tag_name, const QString& key)
{
    // The row is looked up under the tag named by the caller, which need not be the order in force
    // in the window.
    work_area* all = w.area("all");
    const int row = stored_row(*all, tag_name, key);
    if (row < 0)
        all->go_end();
    else
        all->go_row(row);
    return row >= 0;
}

// Typing the old key back ends the pending change: `kodvaltas` is emptied as soon as the four
// parts equal those read. The refresh follows so that the form can redraw for the new state.
void station_key_changed(urh_karbantarto& w)
{
    w.kodvaltas = station_same_as_read(w) ? QString() : QStringLiteral("VA_EHSZA");
    refresh(w);
}

}  // namespace

// Joins the parts at widths 4, 3 and 14, so a key has 21 characters. Unlike padded, this does not
// cut; a longer part would displace those after it, and the arguments must fit their widths.
QString licence_key(const QString& eekod, const QString& ehkod, const QString& eeszam)
{
    return eekod.leftJustified(4, u' ') + ehkod.leftJustified(3, u' ') + eeszam.leftJustified(14, u' ');
}

// Brings a typed code to the form used in the tables, a whole number set to the right: "12" at
// width 4 becomes "  12". Blank input gives blanks without a message, since an empty key is
// allowed at this point. A number longer than the width is not cut.
QString normalize_code(const QString& entry, int width, code_kind kind)
{
    if (entry.trimmed().isEmpty())
        return QString(width, u' ');
    // Rounds to the nearest whole number, so "12.5" becomes 13 and "0.4" becomes 0, which is
    // refused below.
    const qint64 n = std::llround(leading_number(entry));
    if (n == 0) {
        if (kind == code_kind::station)
            ui::status(QStringLiteral("A 0 nem megengedett állomáskód!!!"), 2000, true);
        else
            ui::status(kind == code_kind::partner ? QStringLiteral("A 0 nem megengedett partnerkód!!!")
                                                  : QStringLiteral("A 0 nem megengedett hálózatkód!!!"));
        // A refused code becomes blank, so callers can treat it like an empty entry and start no
        // search with it.
        return QString(width, u' ');
    }
    return QString::number(n).rightJustified(width, u' ');
}

// Handles the partner code in both modes. The order is selected first because the seek further
// down runs by the order in force.
void leave_pekod(urh_karbantarto& w)
{
    const QString code = normalize_field(w.oupar, "pekod", 4, code_kind::partner);
    w.database_relation(QStringLiteral("PAR_PEKOD"));
    work_area* par = w.area("par");
    if (w.nyomkov) {
        // The conditions run from cheap to intrusive: the question about edits comes last, so an
        // empty or unchanged code never raises it. The refresh shows the code in its normalised
        // form.
        if (code.trimmed().isEmpty() || same(code, field_text(w.bak_oupar, "pekod"))
            || !may_search(w, w.oupar, w.bak_oupar, {QStringLiteral("pekod")})) {
            refresh(w);
            return;
        }
        if (!par->seek(code))
            ui::status(QStringLiteral("Ilyen engedélyeskód még nem létezik."));
        // The read follows whether or not the seek succeeded. The typed code is then put back, so
        // after a miss the box still shows what was searched for.
        w.database_read();
        w.oupar.set(QStringLiteral("pekod"), code);
        refresh(w);
        return;
    }
    // Key-change mode: no record is read. The state is marked, and the status line tells whether
    // the new code already belongs to a partner.
    w.kodvaltas = same(code, field_text(w.bak_oupar, "pekod")) ? QString() : QStringLiteral("VP_EKOD");
    refresh(w);
    const int row = stored_row(*par, QStringLiteral("pekod"), code);
    if (row < 0)
        ui::status(QStringLiteral("Ilyen engedélyeskód még nem létezik!"));
    else
        ui::status(code + QStringLiteral(" kódú partner: ") + row_text(*par, row, "nev1"), 2000, true);
}

// Partner code of a licence. In a search it finds the first licence beginning with that code,
// since the partner leads the licence key; in a key change it names the partner.
void leave_eekod(urh_karbantarto& w)
{
    const QString code = normalize_field(w.ouhal, "eekod", 4, code_kind::partner);
    if (w.nyomkov) {
        if (code.trimmed().isEmpty() || same(code, field_text(w.bak_ouhal, "eekod"))
            || !may_search(w, w.ouhal, w.bak_ouhal, {QStringLiteral("eekod")})) {
            refresh(w);
            return;
        }
        // The order is changed only after the user has agreed, so a refused search leaves the
        // window's order as it was.
        w.database_relation(QStringLiteral("HAL_EHSZ"));
        if (!w.area("hal")->seek(code))
            ui::status(QStringLiteral("Ilyen engedély még nem létezik."));
        // Just the typed part is kept. Network code and document number come from the licence
        // found.
        read_keeping(w, {QStringLiteral("eekod")});
        return;
    }
    w.kodvaltas = licence_same_as_read(w) ? QString() : QStringLiteral("VE_EHSZ");
    refresh(w);
    // The part just left is unchanged, so there is nothing to report, although `kodvaltas` may
    // still be set by one of the other two parts.
    if (same(code, field_text(w.bak_ouhal, "eekod")))
        return;
    w.database_relation(QStringLiteral("HAL_EHSZ"));
    work_area* par = w.area("par");
    const int row = stored_row(*par, QStringLiteral("pekod"), code);
    if (row < 0)
        ui::status(QStringLiteral("Ilyen partner még nem létezik!"));
    else
        ui::status(code + QStringLiteral(" partner --> ") + row_text(*par, row, "nev1") + u' ' + row_text(*par, row, "nev2"), 2000, true);
}

// The network code has a meaning only under its partner, so the search key is both together:
// partner "  12" and network "  3" make "  12  3".
void leave_ehkod(urh_karbantarto& w)
{
    const QString code = normalize_field(w.ouhal, "ehkod", 3, code_kind::network);
    const QString eekod = field_text(w.ouhal, "eekod").leftJustified(4, u' ');
    const QString network = eekod + code;
    if (w.nyomkov) {
        // Partner and network are compared as one key. A changed partner code with the same
        // network number therefore still starts a search.
        const QString read = field_text(w.bak_ouhal, "eekod").leftJustified(4, u' ') + field_text(w.bak_ouhal, "ehkod").leftJustified(3, u' ');
        if (code.trimmed().isEmpty() || network == read
            || !may_search(w, w.ouhal, w.bak_ouhal, {QStringLiteral("eekod"), QStringLiteral("ehkod")})) {
            refresh(w);
            return;
        }
        w.database_relation(QStringLiteral("HAL_EHSZ"));
        if (!w.area("hal")->seek(network))
            ui::status(QStringLiteral("Erre a hálózatra még nincs engedély."));
        read_keeping(w, {QStringLiteral("eekod"), QStringLiteral("ehkod")});
        return;
    }
    w.kodvaltas = licence_same_as_read(w) ? QString() : QStringLiteral("VE_EHSZ");
    refresh(w);
    if (same(code, field_text(w.bak_ouhal, "ehkod")))
        return;
    w.database_relation(QStringLiteral("HAL_EHSZ"));
    if (stored_row(*w.area("hal"), QStringLiteral("ehsz"), network) < 0)
        ui::status(QStringLiteral("Erre a hálózatra még nincs engedély!"));
}

// Twelve characters, so it fits the 14 of the licence's document number.
QString generated_eeszam(urh_karbantarto& w)
{
    return unique_document_number(w, QStringLiteral("/99"));
}

// The document number completes the licence key, so a search here aims at one licence, and a key
// change can offer to load the one that already has the key.
void leave_eeszam(urh_karbantarto& w)
{
    // An empty number is replaced before anything else, because the key built below must contain
    // the final value.
    if (field_text(w.ouhal, "eeszam").trimmed().isEmpty()) {
        w.ouhal.set(QStringLiteral("eeszam"), generated_eeszam(w));
        refresh(w);
        ui::message(QStringLiteral("Nem lehet üresen hagyni az okiratszámot!") + crlf + QStringLiteral("Én szivességből generáltam egyet részedre!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
    }
    const QString key = licence_key(field_text(w.ouhal, "eekod"), field_text(w.ouhal, "ehkod"), field_text(w.ouhal, "eeszam"));
    if (w.nyomkov) {
        // Returns without a refresh: this field is not normalised, and a generated number has
        // already been shown.
        if (licence_same_as_read(w)
            || !may_search(w, w.ouhal, w.bak_ouhal, {QStringLiteral("eekod"), QStringLiteral("ehkod"), QStringLiteral("eeszam")}))
            return;
        w.database_relation(QStringLiteral("HAL_EHSZ"));
        if (!w.area("hal")->seek(key))
            ui::status(QStringLiteral("Erre a hálózatra még nincs engedély."));
        read_keeping(w, {QStringLiteral("eekod"), QStringLiteral("ehkod"), QStringLiteral("eeszam")});
        return;
    }
    w.kodvaltas = licence_same_as_read(w) ? QString() : QStringLiteral("VE_EHSZ");
    refresh(w);
    if (same(field_text(w.ouhal, "eeszam"), field_text(w.bak_ouhal, "eeszam")))
        return;
    w.database_relation(QStringLiteral("HAL_EHSZ"));
    work_area* hal = w.area("hal");
    const int row = stored_row(*hal, QStringLiteral("ehsz"), key);
    if (row < 0) {
        ui::status(QStringLiteral("A hálózatra ilyen számú okirat még nincs!"));
        return;
    }
    // Asked only when the number itself was changed and the full key is already stored. Any answer
    // but yes leaves the records on screen untouched.
    if (ui::message(QStringLiteral("A hálózatra ilyen számú okirat már létezik.") + crlf + QStringLiteral("Ha szeretnéd, akkor be is olvasom!"),
                    ui::msg_question, QStringLiteral("Figyelem"))
        != ui::id_yes)
        return;
    // The found licence, its partner and first station are shown; the key change stays pending.
    hal->go_row(row);
    w.database_read();
    refresh(w);
}

// Advises only. A letter outside the four stays in the record and the focus is not held back.
void leave_etipus(urh_karbantarto& w)
{
    static const QStringList types = {"E", "K", "T", "M"};
    if (!types.contains(field_text(w.ouhal, "etipus")))
        ui::status(QStringLiteral("Csak E, K, T, M betűk lehetnek!"), 2000, true);
}

// The paying partner's code gets the same form as the other partner codes, so "7" becomes "   7".
// It is no part of a key, so neither a search nor a key change follows.
void leave_fiz_ekod(urh_karbantarto& w)
{
    normalize_field(w.ouhal, "fiz_ekod", 4, code_kind::partner);
    refresh(w);
}

// Accepts the digits as shorthand: a newly typed 1 is stored as F and 0 as V.
void leave_antpol(urh_karbantarto& w)
{
    QString v = rtrimmed(field_text(w.ouhal, "antpol"));
    // Only a changed value is translated. A record read with "0" or "1" keeps it and does not turn
    // into an edit just by passing through the field, which is why the digits are also in the
    // allowed list.
    if (v != rtrimmed(field_text(w.bak_ouhal, "antpol"))) {
        if (v == u"1")
            v = QStringLiteral("F");
        else if (v == u"0")
            v = QStringLiteral("V");
        w.ouhal.set(QStringLiteral("antpol"), v);
    }
    static const QStringList allowed = {"0", "1", "V", "F"};
    if (allowed.contains(v))
        refresh(w);
    else
        ui::status(QStringLiteral("Rosszul megadott polarizáció!"), 2000, true);
}

// The station keys of the first station page.

void leave_aekod(urh_karbantarto& w)
{
    // The station counterpart of leave_eekod, working on `ouall` and the station table.
    const QString code = normalize_field(w.ouall, "aekod", 4, code_kind::partner);
    if (w.nyomkov) {
        if (code.trimmed().isEmpty() || same(code, field_text(w.bak_ouall, "aekod"))
            || !may_search(w, w.ouall, w.bak_ouall, {QStringLiteral("aekod")})) {
            refresh(w);
            return;
        }
        w.database_relation(QStringLiteral("ALL_EHA"));
        // The partner code opens both station keys, so the four characters alone find the first
        // station of the partner under this tag.
        if (!seek_station(w, QStringLiteral("ehsza"), code))
            ui::status(QStringLiteral("Ilyen állomás még nem létezik."));
        read_keeping(w, w.ouall, {QStringLiteral("aekod")});
        return;
    }
    station_key_changed(w);
    if (same(code, field_text(w.bak_ouall, "aekod")))
        return;
    w.database_relation(QStringLiteral("ALL_EHA"));
    // The station table is asked first, and the partner's names are looked up only when a station
    // with this code exists.
    if (stored_row(*w.area("all"), QStringLiteral("ehsza"), code) < 0) {
        ui::status(QStringLiteral("Ilyen partner még nem létezik!"));
        return;
    }
    work_area* par = w.area("par");
    const int row = stored_row(*par, QStringLiteral("pekod"), code);
    // A station may have a code that the partner table lacks; the names then stay empty and the
    // rest of the message still appears.
    const QString names = row < 0 ? QString() : row_text(*par, row, "nev1") + u' ' + row_text(*par, row, "nev2");
    ui::status(code + QStringLiteral(" partner --> ") + names + crlf + QStringLiteral(" és már van valamilyen állomása."), 2000, true);
}

// With this suffix the number has 1 + 8 + 5 = 14 characters, the full width of the station's
// document number. A longer suffix would be cut in the key.
QString generated_aeszam(urh_karbantarto& w)
{
    return unique_document_number(w, QStringLiteral("/2001"));
}

void leave_aeszam(urh_karbantarto& w)
{
    if (field_text(w.ouall, "aeszam").trimmed().isEmpty()) {
        w.ouall.set(QStringLiteral("aeszam"), generated_aeszam(w));
        ui::message(QStringLiteral("Generáltam számodra egy okiratszámot") + crlf + QStringLiteral("mivel ez a mező nem lehet üres!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
        refresh(w);
    }
    // Built after a missing number has been filled in. It holds all four parts, 24 characters, so
    // the lookup concerns one station and not the whole document.
    const QString key = ehsza_of(w.ouall);
    if (w.nyomkov) {
        // Without a station code the key is incomplete, so no search starts until that field is
        // filled too.
        if (field_text(w.ouall, "aakod").trimmed().isEmpty() || station_same_as_read(w)
            || !may_search(w, w.ouall, w.bak_ouall, station_key_fields))
            return;
        w.database_relation(QStringLiteral("ALL_EHSZA"));
        if (!seek_station(w, QStringLiteral("ehsza"), key))
            ui::status(QStringLiteral("Ebben a hálózatban még nincs ilyen okiratszámon állomás."));
        // All four key fields are kept, as all four were searched for.
        read_keeping(w, w.ouall, station_key_fields);
        return;
    }
    station_key_changed(w);
    if (same(field_text(w.ouall, "aeszam"), field_text(w.bak_ouall, "aeszam")))
        return;
    w.database_relation(QStringLiteral("ALL_EHSZA"));
    if (stored_row(*w.area("all"), QStringLiteral("ehsza"), key) < 0)
        ui::status(QStringLiteral("Ebben a hálózatban még nincs ilyen okiratszámon állomás!"));
    else
        ui::status(QStringLiteral("A hálózatban már van ilyen állomás!"), 2000, true);
}

void leave_ahkod(urh_karbantarto& w)
{
    const QString code = normalize_field(w.ouall, "ahkod", 3, code_kind::network);
    // Takes two parts, seven characters; document number and station code are left out so that the
    // first station of the network matches.
    const QString network = ehsza_of(w.ouall, 2);
    if (w.nyomkov) {
        if (code.trimmed().isEmpty() || network == ehsza_of(w.bak_ouall, 2)
            || !may_search(w, w.ouall, w.bak_ouall, {QStringLiteral("aekod"), QStringLiteral("ahkod")})) {
            refresh(w);
            return;
        }
        w.database_relation(QStringLiteral("ALL_EHSZA"));
        if (!seek_station(w, QStringLiteral("ehsza"), network))
            ui::status(QStringLiteral("Ebben a hálózatban még nincs állomás."));
        // Document number and station code are taken from the station found, the two typed parts
        // stay.
        read_keeping(w, w.ouall, {QStringLiteral("aekod"), QStringLiteral("ahkod")});
        return;
    }
    station_key_changed(w);
    if (same(code, field_text(w.bak_ouall, "ahkod")))
        return;
    w.database_relation(QStringLiteral("ALL_EHSZA"));
    if (stored_row(*w.area("all"), QStringLiteral("ehsza"), network) < 0)
        ui::status(QStringLiteral("Ebben a hálózatban még nincs állomás!"));
    else
        ui::status(QStringLiteral("A hálózatban már van állomás!"));
}

// Returns false only when something was typed and normalisation refused it, as with "0"; the focus
// then stays. An empty field may be left, and a code that is not found does not hold the user back
// either.
bool leave_aakod(urh_karbantarto& w)
{
    // Must be read before normalize_field, which blanks the record for a refused entry and so
    // hides that anything was typed.
    const bool typed = !field_text(w.ouall, "aakod").trimmed().isEmpty();
    const QString code = normalize_field(w.ouall, "aakod", 3, code_kind::station);
    if (typed && code.trimmed().isEmpty()) {
        refresh(w);
        return false;
    }
    refresh(w);
    // Leaves out the document number, so a station is found by partner, network and station code
    // under the "eha" tag.
    const QString key = eha_of(w.ouall);
    if (w.nyomkov) {
        if (code.trimmed().isEmpty() || key == eha_of(w.bak_ouall)
            || !may_search(w, w.ouall, w.bak_ouall, {QStringLiteral("aekod"), QStringLiteral("ahkod"), QStringLiteral("aakod")}))
            return true;
        w.database_relation(QStringLiteral("ALL_EHA"));
        if (!seek_station(w, QStringLiteral("eha"), key))
            ui::status(QStringLiteral("Ebben a hálózatban még nincs ilyen állomás."));
        read_keeping(w, w.ouall, {QStringLiteral("aekod"), QStringLiteral("ahkod"), QStringLiteral("aakod")});
        return true;
    }
    station_key_changed(w);
    if (same(code, field_text(w.bak_ouall, "aakod")))
        return true;
    w.database_relation(QStringLiteral("ALL_EHA"));
    if (stored_row(*w.area("all"), QStringLiteral("eha"), key) < 0)
        ui::status(QStringLiteral("Ebben a hálózatban még nincs ilyen állomás!"));
    else
        ui::status(QStringLiteral("A hálózatban már van ilyen állomás!"), 2000, true);
    return true;
}

// Takes a converted position given as "x,y" into the station. It returns false without touching
// the record when the answer is empty or a value lies outside its range.
bool take_converted_eov(urh_karbantarto& w, const QString& answer)
{
    if (answer.isEmpty())
        return false;
    const qsizetype comma = answer.indexOf(u',');
    // Without a comma both values become 0 and fail the range test below, so no separate error
    // path is needed.
    const double x = comma < 0 ? 0 : leading_number(answer.left(comma));
    const double y = comma < 0 ? 0 : leading_number(answer.mid(comma + 1));
    // The two ranges meet only at 400000, so a pair given in the wrong order is turned down:
    // "650000,238000" fails at x, while "238000,650000" passes.
    if (x < 32000 || x > 400000 || y < 400000 || y > 999000)
        return false;
    w.ouall.set(QStringLiteral("eovx"), x);
    w.ouall.set(QStringLiteral("eovy"), y);
    refresh(w);
    return true;
}

namespace {

// Gathers the directories the terrain model needs from the window's environment, the same for site
// height and effective height.
geodesy::terrain::dtm_vez_options terrain_of(const urh_karbantarto& w)
{
    geodesy::terrain::dtm_vez_options o;
    o.dtmdir = w.env().dir_path(w.env().dtmdir);
    o.refdir = w.env().dir_path(w.env().refdir);
    o.workdir = w.env().dir_path(w.env().tmpdir);
    return o;
}

double number_of(const old_record& r, const QString& field)
{
    return r.value(field).toDouble();
}

}  // namespace

// Asks the terrain model for the ground height at the station's coordinates and stores it. False
// means the model had no answer and its message is in the status line.
bool read_site_height(urh_karbantarto& w)
{
    const geodesy::eov_point p{number_of(w.ouall, QStringLiteral("eovx")), number_of(w.ouall, QStringLiteral("eovy"))};
    const geodesy::terrain::dtm_vez_result r = geodesy::terrain::dtm_vez({geodesy::terrain::dtm_type::point, p.x, p.y}, terrain_of(w));
    if (!r.ok) {
        // The stored height stays: a model that cannot answer tells nothing about the site.
        ui::status(r.dtmret.status, 2000, true);
        return false;
    }
    w.ouall.set(QStringLiteral("tfmag"), double(r.dtmret.magassag));
    refresh(w);
    return true;
}

namespace {

// The effective height toward the station's field `direction` into its field `heff`; the
// model's error text on a failure, when the field keeps its value.
QString heff_toward(urh_karbantarto& w, const QString& direction, const QString& heff)
{
    // Shown before the call because the calculation blocks until it is done, and cleared straight
    // after it so that the text does not remain on a failure.
    ui::status(QStringLiteral("heff számítás..."), 0);
    const geodesy::terrain::dtm_vez_result r = geodesy::terrain::dtm_vez(
        {geodesy::terrain::dtm_type::heff_direction, number_of(w.ouall, QStringLiteral("eovx")), number_of(w.ouall, QStringLiteral("eovy")),
         15000.0, 200.0, number_of(w.ouall, direction), number_of(w.ouall, QStringLiteral("antmag")), QStringLiteral("CCIR")},
        terrain_of(w));
    ui::clear_status();
    // A run can succeed and still give no effective height; its status is then no error text, so
    // the general message is used. The model's own text is passed on only for a failed run that
    // supplied one.
    if (!r.ok || !r.heff)
        return r.dtmret.status.isEmpty() || r.ok ? QStringLiteral("A terepmodell nem adott hatásos antennamagasságot.") : r.dtmret.status;
    // Rounded to a whole number, as the heff boxes have no decimals.
    w.ouall.set(heff, std::round(*r.heff));
    refresh(w);
    // An empty text means success; the callers pass it on unchanged.
    return QString();
}

}  // namespace

// `n` is 1 to 3, the numbers of the main directions: 2 reads the bearing "foir2" and fills
// "foheff2".
QString read_main_heff(urh_karbantarto& w, int n)
{
    return heff_toward(w, QStringLiteral("foir%1").arg(n), QStringLiteral("foheff%1").arg(n));
}

// Fills effective height and ERP for one of the five coordination directions. The two are
// independent: the ERP is still worked out when the height fails, and the returned text concerns
// the height alone.
QString read_coordination(urh_karbantarto& w, int n)
{
    const QString error = heff_toward(w, QStringLiteral("szir%1").arg(n), QStringLiteral("szheff%1").arg(n));
    const double erp = erpcalcul(w, number_of(w.ouall, QStringLiteral("szir%1").arg(n)));
    // When no ERP can be given for the bearing, the stored value stays as it is and is not
    // overwritten with "none".
    if (erp > erp_none) {
        w.ouall.set(QStringLiteral("szerp%1").arg(n), std::round(erp * 10) / 10);
        refresh(w);
    }
    return error;
}

// Shared by the partner, network and station code of the four repeaters, hence the field name and
// width as arguments. An empty box may be left. A typed 0 is blanked and gives false, which keeps
// the focus there.
bool leave_repeater_code(urh_karbantarto& w, const QString& field, int width)
{
    const QString entry = w.ouall.value(field).toString();
    if (entry.trimmed().isEmpty())
        return true;
    const QString code = normalize_code(entry, width, code_kind::station);
    w.ouall.set(field, code);
    refresh(w);
    return !code.trimmed().isEmpty();
}

// Averages the bearings that have a height: 30, 0 and 45.5 give 75.5 / 2 = 37.8 after rounding,
// not a third of the sum. With no height above 0 there is no value, so callers must check the
// optional.
std::optional<double> average_heff(const urhtorony& tower)
{
    double sum = 0;
    int n = 0;
    for (int i = 1; i <= 12; ++i)
        if (const double h = number_of(tower, QStringLiteral("heff%1").arg(i)); h > 0) {
            sum += h;
            ++n;
        }
    return n ? std::optional<double>(std::round(sum / n * 10) / 10) : std::nullopt;
}

// Converts each ERP from dBW to watts before averaging, as decibels cannot be averaged directly:
// 10 and 20 dBW are 10 and 100 W, mean 55 W. Values of -99 or less stand for "none" and are
// skipped, while 0 dBW counts as 1 W.
std::optional<double> average_erp_watts(const urhtorony& tower)
{
    double sum = 0;
    int n = 0;
    for (int i = 1; i <= 12; ++i)
        if (const double e = number_of(tower, QStringLiteral("erp%1").arg(i)); e > -99) {
            sum += std::pow(10.0, e / 10);
            ++n;
        }
    return n ? std::optional<double>(std::round(sum / n * 10) / 10) : std::nullopt;
}

// Used when the total transmit loss is typed in directly. The first direction's ERP is the power
// less that total: 14.0 - 3.2 gives 10.8. Without a transmitter power the three main directions
// are all set to "none".
void leave_aagcsill(urh_karbantarto& w)
{
    const double pado = number_of(w.ouall, QStringLiteral("pado"));
    if (pado < -99) {
        for (int k = 1; k <= 3; ++k)
            w.ouall.set(QStringLiteral("foerp%1").arg(k), erp_none);
    } else {
        w.ouall.set(QStringLiteral("foerp1"), std::round((pado - number_of(w.ouall, QStringLiteral("aagcsill"))) * 10) / 10);
    }
    refresh(w);
}

// Common leave function for power, filter losses, cable loss and gain; erpszamito works on the
// records, so the new value must already be stored there.
void leave_loss(urh_karbantarto& w)
{
    erpszamito(w);
    refresh(w);
}

// Copies a chosen antenna into the station. `antikar` is set to "ND" when the gain is 0 as given,
// before any conversion; otherwise it keeps its value.
void take_antenna(urh_karbantarto& w, const QString& anttipus, double fo_g, int ref_dipol)
{
    w.ouall.set(QStringLiteral("anttip"), anttipus);
    if (fo_g == 0)
        w.ouall.set(QStringLiteral("antikar"), QStringLiteral("ND"));
    // A gain not given against a dipole is lowered by 2.1, so 8.1 is stored as 6.0. Rounding to
    // one decimal matches the box.
    w.ouall.set(QStringLiteral("antg"), ref_dipol == 1 ? fo_g : std::round((fo_g - 2.1) * 10) / 10);
    // Comes last, so that the ERP is computed from the gain just stored.
    leave_loss(w);
}

// Shows the station that belongs to a frequency at or near the one asked for. The order in force
// has already changed when false is returned for an empty table.
bool jump_to_frequency(urh_karbantarto& w, double mhz)
{
    w.database_relation(QStringLiteral("FR_ADOVEVO"));
    work_area* fr = w.area("fr");
    const table_image::sorted& o = fr->image().sorted_by(QStringLiteral("adovevo"));
    if (o.rows.isEmpty())
        return false;
    // The key is compared as text, so it needs the stored layout: 161.1 becomes "  161.10000",
    // five decimals in eleven characters. Without the padding, numbers of different length would
    // sort wrongly.
    const QString key = QString::number(mhz, 'f', 5).rightJustified(11, u' ');
    const int at = o.first_from(key);
    // A frequency above the highest stored one has no place in the order, and the last row is
    // taken instead.
    fr->go_row(at >= o.keys.size() ? o.rows.last() : o.rows[at]);
    // Rows count from 0 in the image and from 1 in `akt_frekvencia_rec`.
    w.akt_frekvencia_rec = fr->row() + 1;
    // Taken from the row reached, so it may differ from the frequency asked for when that one is
    // not stored.
    w.akt_frekvencia = fr->value(QStringLiteral("afr")).toDouble();
    w.database_read();
    refresh(w);
    return true;
}

}  // namespace qaltin::oldreg
