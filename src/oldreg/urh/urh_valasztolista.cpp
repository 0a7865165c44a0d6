/*
 * Lets the user pick a table row by typing the beginning of its key. The constructor remembers the
 * caller's table and row, then sets the requested order and takes the selected table as the one
 * shown. type() and backspace() change the searched text, and search() moves that table's current
 * row. ok() answers with the row reached, while cancel() puts the caller's table and row back.
 */
#include "oldreg/urh/urh_valasztolista.h"

#include "shell/qumrutin.h"

#include "platform/message.h"

#include <algorithm>

namespace qaltin::oldreg {

namespace {

// One order the list can open in. A null alias means that no table or order is set and the
// caller's selected table is shown as it stands.
struct list_order {
    const char* code;
    const char* caption_end;
    const char* alias;  // the table shown
    const char* tag;    // set by the list itself, without a relation routine
};

// A code that is not here opens no table either; its caption then says that the order cannot be
// identified.
const list_order orders[] = {
    {"PAR_PEKOD", "Partnerkód szerint.", "unypar", nullptr},
    {"PAR_NEV", "Partner neve szerint.", "unypar", nullptr},
    {"HAL_EHSZ", "Hálózat azonosítók szerint.", "unyhal", nullptr},
    {"HAL_EESZAM", "Hálózat okiratszám szerint.", "unyhal", nullptr},
    {"ALL_EHSZA", "Állomás azonosítók szerint.", "unyall", nullptr},
    {"ALL_EHA", "Állomás partner+hálózat+állomás kód szerint.", "unyall", nullptr},
    {"ALL_AESZAM", "Állomás okiratszámok szerint.", "unyall", nullptr},
    {"FR_ADOVEVO", "Adó+Vevő frekvencia szerint.", "unyfr", nullptr},
    {"FR_VEVOADO", "Vevő+Adó frekvencia szerint.", "unyfr", nullptr},
    {"MIKRO_PAR_EKOD", "Partnerkód szerint.", "mnypar", nullptr},
    {"MIKRO_PAR_NEV", "Partner neve szerint.", "mnypar", nullptr},
    {"MIKRO_HAL_EH", "Hálózat azonosító szerint.", "mnyhal", nullptr},
    {"MIKRO_HAL_ESZAM", "Hálózat okiratszám szerint.", "mnyhal", nullptr},
    {"MIKRO_ALL_EHA", "Állomás azonosító szerint.", "mnyall", nullptr},
    {"MIKRO_ALL_AV_EHA", "Adófrekvencia szerint.", "mnyall", nullptr},
    {"MIKRO_ANTTIPUS", "Antenna típusa szerint.", "mnyant", "anttipus"},
    {"MIKRO_BERTIPUS", "Berendezés típusa szerint.", "mnyber", "bertipus"},
    {"CITY_IRSZ", "Irányítószám szerint.", nullptr, nullptr},
    {"CITY_NEV", "Városnév szerint.", nullptr, nullptr},
};

// Stored keys may be padded with spaces, so both sides are trimmed before a whole-key comparison.
QString rtrim(QString t)
{
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

}  // namespace

// The first row in the current order that passes the filter and whose key begins with the text, or
// -1; an order without a tag also gives -1. With `exact` the whole key must agree but for trailing
// spaces: "Győr" accepts "Győr   " and passes over "Győrszemere".
int find_by_beginning(work_area& area, const QString& text, bool exact)
{
    if (!area.image().find_tag(area.order()))
        return -1;
    const table_image::sorted& o = area.image().sorted_by(area.order());
    // `at` is a position in the sorted keys, not a row number; o.rows turns it into one.
    for (const int at : o.beginning_with(text)) {
        const int r = o.rows[at];
        if (area.passes(r) && (!exact || rtrim(o.keys[at]) == rtrim(text)))
            return r;
    }
    return -1;
}

urh_valasztolista::urh_valasztolista(const QString& order_code, bool exact) : exact_(exact)
{
    workspace& ws = workspace::instance();
    // Taken before the order is set, since that changes which table is selected and where it
    // stands.
    if (work_area* caller = ws.selected()) {
        old_select_ = caller->alias();
        old_recno_ = caller->row();
    }
    const list_order* known = nullptr;
    for (const list_order& o : orders)
        if (order_code == QLatin1String(o.code))
            known = &o;
    const QString end = known ? QString::fromUtf8(known->caption_end) : QStringLiteral("Nem azonosítható.");
    if (known && known->alias) {
        const QString alias = QString::fromLatin1(known->alias);
        // The relation routine puts its main table on its first row; the list opens on the
        // record the caller shows, so that Enter at once keeps it.
        work_area* main = ws.find(alias);
        const int shown_row = main ? main->row() : -1;
        // A tag is set directly. Otherwise the relation routine does it, and MIKRO_ codes lose
        // their six-character prefix first: "MIKRO_PAR_NEV" is passed as "PAR_NEV".
        if (known->tag) {
            if (work_area* a = ws.find(alias)) {
                a->set_order(QString::fromLatin1(known->tag));
                ws.select(alias);
            }
        } else if (order_code.startsWith(u"MIKRO_")) {
            // A missing table has said so itself.
            (void)shell::qumrutin(QStringLiteral("MIKRO_DBF_RELATION"), QStringLiteral("mny"), order_code.mid(6));
        } else {
            (void)shell::qumrutin(QStringLiteral("URH_DBF_RELATION"), QStringLiteral("uny"), order_code);
        }
        if (main && shown_row >= 0)
            main->go_row(shown_row);
    }
    // May be null when nothing is selected; rows() is then empty and searches do nothing.
    shown_ = ws.selected();
    felirat_ = QStringLiteral("Listából történő választás.    Rendezettség: ") + end;
}

QString urh_valasztolista::caption() const
{
    return kifejezes_.isEmpty() ? felirat_ : felirat_ + QStringLiteral("    Keresett->") + kifejezes_;
}

// Row numbers in the shown order, without those the filter hides.
QList<int> urh_valasztolista::rows() const
{
    QList<int> out;
    if (!shown_)
        return out;
    for (int r : shown_->image().order(shown_->order()))
        if (shown_->passes(r))
            out.append(r);
    return out;
}

void urh_valasztolista::set_current(int row)
{
    if (shown_)
        shown_->go_row(row);
}

void urh_valasztolista::type(QChar c)
{
    // Control characters such as Enter (13) are not part of the text; a space (32) is.
    if (c.unicode() < 32)
        return;
    kifejezes_ += c;
    search();
}

void urh_valasztolista::backspace()
{
    // Removing the last character ends the search and leaves the row where it is. Searching for an
    // empty text would not do, as any key begins with it.
    if (kifejezes_.size() < 2) {
        kifejezes_.clear();
        return;
    }
    kifejezes_.chop(1);
    search();
}

void urh_valasztolista::search()
{
    if (!shown_)
        return;
    const int remembered = shown_->row();
    const int found = find_by_beginning(*shown_, kifejezes_, exact_);
    if (found >= 0) {
        shown_->go_row(found);
    } else if (remembered >= 0) {
        // A miss keeps the row but also the typed text, so the user can correct it with backspace.
        shown_->go_row(remembered);
        ui::status(QStringLiteral("Nem található ilyen kezdetű kifejezés!"), 2000, true);
    } else {
        shown_->go_bottom();
    }
}

int urh_valasztolista::ok()
{
    const int r = current();
    // Record numbers count from 1, so row 0 is answered as 1. With no current row the answer is
    // -1, as for cancel().
    valaszrecno_ = r >= 0 ? r + 1 : -1;
    return finish();
}

int urh_valasztolista::cancel()
{
    valaszrecno_ = -1;
    return finish();
}

int urh_valasztolista::finish()
{
    // Only a negative answer restores the caller's place. After a choice the shown table stays
    // selected on the chosen row, where the caller can read it.
    if (valaszrecno_ < 0 && !old_select_.isEmpty()) {
        workspace::instance().select(old_select_);
        if (work_area* a = workspace::instance().find(old_select_); a && old_recno_ >= 0)
            a->go_row(old_recno_);
    }
    return valaszrecno_;
}

}  // namespace qaltin::oldreg
