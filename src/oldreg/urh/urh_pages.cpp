#include "oldreg/urh/urh_pages.h"

#include "oldreg/navigation.h"
#include "oldreg/urh/urh_karbantarto.h"

#include "platform/message.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace qaltin::oldreg {

namespace {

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
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

QString text_of(const old_record& r, const char* field)
{
    return r.value(QString::fromLatin1(field)).toString();
}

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
    const QString code = normalize_code(text_of(r, field), width, kind);
    r.set(QString::fromLatin1(field), code);
    return code;
}

bool licence_same_as_read(const urh_karbantarto& w)
{
    return same(text_of(w.ouhal, "eekod"), text_of(w.bak_ouhal, "eekod")) && same(text_of(w.ouhal, "ehkod"), text_of(w.bak_ouhal, "ehkod"))
        && same(text_of(w.ouhal, "eeszam"), text_of(w.bak_ouhal, "eeszam"));
}

// The question before an online search drops edits: the key just typed is no edit of its own.
bool may_search(urh_karbantarto& w, old_record& r, const old_record& bak, const QStringList& keys)
{
    QList<QVariant> typed;
    for (const QString& f : keys) {
        typed.append(r.value(f));
        r.set(f, bak.value(f));
    }
    const bool ok = w.may_drop_edits();
    for (qsizetype i = 0; i < keys.size(); ++i)
        r.set(keys[i], typed[i]);
    return ok;
}

void refresh(urh_karbantarto& w)
{
    if (w.on_refresh)
        w.on_refresh();
}

// An online search found (or did not find) a licence: the records are read at the table's
// row and the typed key parts come back into the licence.
void read_keeping(urh_karbantarto& w, const QStringList& fields)
{
    QList<QVariant> typed;
    for (const QString& f : fields)
        typed.append(w.ouhal.value(f));
    w.database_read();
    for (qsizetype i = 0; i < fields.size(); ++i)
        w.ouhal.set(fields[i], typed[i]);
    refresh(w);
}

}  // namespace

QString licence_key(const QString& eekod, const QString& ehkod, const QString& eeszam)
{
    return eekod.leftJustified(4, u' ') + ehkod.leftJustified(3, u' ') + eeszam.leftJustified(14, u' ');
}

QString normalize_code(const QString& entry, int width, code_kind kind)
{
    if (entry.trimmed().isEmpty())
        return QString(width, u' ');
    const qint64 n = std::llround(leading_number(entry));
    if (n == 0) {
        ui::status(kind == code_kind::partner   ? QStringLiteral("A 0 nem megengedett partnerkód!!!")
                   : kind == code_kind::network ? QStringLiteral("A 0 nem megengedett hálózatkód!!!")
                                                : QStringLiteral("A 0 nem megengedett állomáskód!!!"));
        return QString(width, u' ');
    }
    return QString::number(n).rightJustified(width, u' ');
}

void leave_pekod(urh_karbantarto& w)
{
    const QString code = normalize_field(w.oupar, "pekod", 4, code_kind::partner);
    w.database_relation(QStringLiteral("PAR_PEKOD"));
    work_area* par = w.area("par");
    if (w.nyomkov) {
        if (code.trimmed().isEmpty() || same(code, text_of(w.bak_oupar, "pekod"))
            || !may_search(w, w.oupar, w.bak_oupar, {QStringLiteral("pekod")})) {
            refresh(w);
            return;
        }
        if (!par->seek(code))
            ui::status(QStringLiteral("Ilyen engedélyeskód még nem létezik."));
        w.database_read();
        w.oupar.set(QStringLiteral("pekod"), code);
        refresh(w);
        return;
    }
    w.kodvaltas = same(code, text_of(w.bak_oupar, "pekod")) ? QString() : QStringLiteral("VP_EKOD");
    refresh(w);
    const int row = stored_row(*par, QStringLiteral("pekod"), code);
    if (row < 0)
        ui::status(QStringLiteral("Ilyen engedélyeskód még nem létezik!"));
    else
        ui::status(code + QStringLiteral(" kódú partner: ") + row_text(*par, row, "nev1"), 2000, true);
}

void leave_eekod(urh_karbantarto& w)
{
    const QString code = normalize_field(w.ouhal, "eekod", 4, code_kind::partner);
    if (w.nyomkov) {
        if (code.trimmed().isEmpty() || same(code, text_of(w.bak_ouhal, "eekod"))
            || !may_search(w, w.ouhal, w.bak_ouhal, {QStringLiteral("eekod")})) {
            refresh(w);
            return;
        }
        w.database_relation(QStringLiteral("HAL_EHSZ"));
        if (!w.area("hal")->seek(code))
            ui::status(QStringLiteral("Ilyen engedély még nem létezik."));
        read_keeping(w, {QStringLiteral("eekod")});
        return;
    }
    w.kodvaltas = licence_same_as_read(w) ? QString() : QStringLiteral("VE_EHSZ");
    refresh(w);
    if (same(code, text_of(w.bak_ouhal, "eekod")))
        return;
    w.database_relation(QStringLiteral("HAL_EHSZ"));
    work_area* par = w.area("par");
    const int row = stored_row(*par, QStringLiteral("pekod"), code);
    if (row < 0)
        ui::status(QStringLiteral("Ilyen partner még nem létezik!"));
    else
        ui::status(code + QStringLiteral(" partner --> ") + row_text(*par, row, "nev1") + u' ' + row_text(*par, row, "nev2"), 2000, true);
}

void leave_ehkod(urh_karbantarto& w)
{
    const QString code = normalize_field(w.ouhal, "ehkod", 3, code_kind::network);
    const QString eekod = text_of(w.ouhal, "eekod").leftJustified(4, u' ');
    const QString network = eekod + code;
    if (w.nyomkov) {
        const QString read = text_of(w.bak_ouhal, "eekod").leftJustified(4, u' ') + text_of(w.bak_ouhal, "ehkod").leftJustified(3, u' ');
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
    if (same(code, text_of(w.bak_ouhal, "ehkod")))
        return;
    w.database_relation(QStringLiteral("HAL_EHSZ"));
    if (stored_row(*w.area("hal"), QStringLiteral("ehsz"), network) < 0)
        ui::status(QStringLiteral("Erre a hálózatra még nincs engedély!"));
}

QString generated_eeszam(urh_karbantarto& w)
{
    // Hundredths of a second of the clock, stepped on past a number already stored.
    qint64 n = (QDateTime::currentMSecsSinceEpoch() / 10) % 100000000;
    const auto taken = [&w](const QString& number) {
        for (const char* s : {"hal", "all"}) {
            work_area* a = w.area(s);
            if (!a)
                continue;
            const int f = a->image().field(QString::fromLatin1(s[0] == 'h' ? "eeszam" : "aeszam"));
            for (int r = 0; r < a->image().row_count(); ++r)
                if (!a->image().deleted(r) && rtrimmed(a->image().row(r)[f].toString()) == number)
                    return true;
        }
        return false;
    };
    QString number;
    for (int tries = 0; tries < 100000000; ++tries) {
        number = u'K' + QString::number(n).rightJustified(8, u'0') + QStringLiteral("/99");
        if (!taken(number))
            break;
        n = (n + 1) % 100000000;
    }
    return number;
}

void leave_eeszam(urh_karbantarto& w)
{
    if (text_of(w.ouhal, "eeszam").trimmed().isEmpty()) {
        w.ouhal.set(QStringLiteral("eeszam"), generated_eeszam(w));
        refresh(w);
        ui::message(QStringLiteral("Nem lehet üresen hagyni az okiratszámot!") + crlf + QStringLiteral("Én szivességből generáltam egyet részedre!"),
                    ui::msg_warning, QStringLiteral("Figyelem"));
    }
    const QString key = licence_key(text_of(w.ouhal, "eekod"), text_of(w.ouhal, "ehkod"), text_of(w.ouhal, "eeszam"));
    if (w.nyomkov) {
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
    if (same(text_of(w.ouhal, "eeszam"), text_of(w.bak_ouhal, "eeszam")))
        return;
    w.database_relation(QStringLiteral("HAL_EHSZ"));
    work_area* hal = w.area("hal");
    const int row = stored_row(*hal, QStringLiteral("ehsz"), key);
    if (row < 0) {
        ui::status(QStringLiteral("A hálózatra ilyen számú okirat még nincs!"));
        return;
    }
    if (ui::message(QStringLiteral("A hálózatra ilyen számú okirat már létezik.") + crlf + QStringLiteral("Ha szeretnéd, akkor be is olvasom!"),
                    ui::msg_question, QStringLiteral("Figyelem"))
        != ui::id_yes)
        return;
    // The found licence, its partner and first station are shown; the key change stays pending.
    hal->go_row(row);
    w.database_read();
    refresh(w);
}

void leave_etipus(urh_karbantarto& w)
{
    static const QStringList types = {"E", "K", "T", "M"};
    if (!types.contains(text_of(w.ouhal, "etipus")))
        ui::status(QStringLiteral("Csak E, K, T, M betűk lehetnek!"), 2000, true);
}

void leave_fiz_ekod(urh_karbantarto& w)
{
    normalize_field(w.ouhal, "fiz_ekod", 4, code_kind::partner);
    refresh(w);
}

void leave_antpol(urh_karbantarto& w)
{
    QString v = rtrimmed(text_of(w.ouhal, "antpol"));
    if (v != rtrimmed(text_of(w.bak_ouhal, "antpol"))) {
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

}  // namespace qaltin::oldreg
