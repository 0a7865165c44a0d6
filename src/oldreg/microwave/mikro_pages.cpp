/*
 * Takes the code a user leaves in a key box, puts it into the live record and then goes one of two
 * ways by w.nyomkov: a search that loads the matching record, or the start of a key change.
 * code_left picks the box's row of the table, which names the record, its fields and its texts, so
 * both routes serve the six boxes with one body. Both measure the live record against its bak_
 * copy. The key change leaves its result in w.kodvaltas, by which the save later chooses its
 * route.
 */
#include "oldreg/microwave/mikro_pages.h"

#include "oldreg/microwave/mikro_karbantarto.h"
#include "oldreg/navigation.h"
#include "oldreg/urh/urh_pages.h"
#include "oldreg/work_areas.h"

#include "platform/message.h"

namespace qaltin::oldreg {

namespace {

// One code box: its record and field, the fields of its level's key up to the box, and the
// texts of its search and lookup.
struct box_def {
    char level;  // 'p' partner, 'h' network, 'a' station record
    const char* field;
    int width;
    code_kind kind;
    QStringList compared;  // the key parts an online search compares and puts back
    const char* order;      // the order the online search seeks in
    const char* search_table;
    const char* not_found_online;
    const char* marker;
};

const box_def& def_of(mikro_code_box box)
{
    // Indexed by the enum's value, so the rows must stand in the order of mikro_code_box; a box
    // added in one place only would read another box's rule or run past the table.
    static const box_def defs[] = {
        {'p', "ekod", 4, code_kind::partner, {"ekod"}, "PAR_EKOD", "par", "Ilyen engedélyeskód még nem létezik.", "VP_EKOD"},
        {'h', "ekod", 4, code_kind::partner, {"ekod"}, "HAL_EH", "hal", "Ilyen engedély még nem létezik.", "VE_EH"},
        {'h', "hkod", 3, code_kind::network, {"ekod", "hkod"}, "HAL_EH", "hal", "Erre a hálózatra még nincs engedély.", "VE_EH"},
        {'a', "ekod", 4, code_kind::partner, {"ekod"}, "ALL_EHA", "all", "Ilyen állomás még nem létezik.", "VA_EHA"},
        {'a', "hkod", 3, code_kind::network, {"ekod", "hkod"}, "ALL_EHA", "all", "Ebben a hálózatban még nincs állomás.", "VA_EHA"},
        {'a', "akod", 4, code_kind::station, {"ekod", "hkod", "akod"}, "ALL_EHA", "all",
         "Ebben a hálózatban még ilyen nincs állomás.", "VA_EHA"},
    };
    return defs[int(box)];
}

// The reference is to the window's own record, so a set through it changes the window; copy picks
// the bak_ record, against which edits are measured.
old_record& record_of(mikro_karbantarto& w, char level, bool copy)
{
    if (level == 'p')
        return copy ? static_cast<old_record&>(w.bak_ompar) : w.ompar;
    if (level == 'h')
        return copy ? static_cast<old_record&>(w.bak_omhal) : w.omhal;
    return copy ? static_cast<old_record&>(w.bak_omall) : w.omall;
}

int width_of(const QString& field)
{
    return field == u"hkod" ? 3 : 4;
}

// The key parts as the tags join them.
QString key_of(const old_record& r, const QStringList& fields)
{
    // Each part is padded and cut to its full width, so a short code can't shift the parts after
    // it: ekod "  12" with hkod "  5" gives the seven characters "  12  5".
    QString k;
    for (const QString& f : fields)
        k += r.value(f).toString().leftJustified(width_of(f), u' ').left(width_of(f));
    return k;
}

// The whole key of a level: the partner code, the network key, the station key.
QStringList level_key(char level)
{
    if (level == 'p')
        return {QStringLiteral("ekod")};
    if (level == 'h')
        return {QStringLiteral("ekod"), QStringLiteral("hkod")};
    return {QStringLiteral("ekod"), QStringLiteral("hkod"), QStringLiteral("akod")};
}

QString level_name(const QString& marker)
{
    if (marker == u"VP_EKOD")
        return QStringLiteral("partnerkód");
    if (marker == u"VE_EH")
        return QStringLiteral("hálózatkulcs");
    return QStringLiteral("állomáskulcs");
}

void refresh(mikro_karbantarto& w)
{
    if (w.on_refresh)
        w.on_refresh();
}

void partner_found(mikro_karbantarto& w, const QString& code, const char* joint, const char* not_found)
{
    work_area* par = w.area("par");
    const int row = stored_row(*par, QStringLiteral("ekod"), code);
    if (row < 0)
        ui::status(QString::fromUtf8(not_found));
    else
        ui::status(code + QString::fromUtf8(joint) + stored_row_text(*par, row, "nev"), 2000, true);
}

void online_search(mikro_karbantarto& w, const box_def& d, old_record& r, const QString& previous)
{
    const QStringList keys = d.compared;
    // Taken now, because the loop further down puts the loaded codes back into r before the seek.
    const QString typed_key = key_of(r, keys);
    QList<QVariant> put_back;
    for (const QString& f : keys)
        put_back.append(r.value(f));
    // The question on unsaved edits: the codes of the search are carried to the record it
    // reaches, so neither the code just typed nor one typed before it (a new network's
    // partner code) is an edit the search would drop.
    const old_record& loaded = record_of(w, d.level, true);
    for (const QString& f : keys)
        r.set(f, loaded.value(f));
    if (!w.may_drop_edits()) {
        // On a refusal only the box just left goes back to its earlier code; the other parts keep
        // what was typed before. With partner 12 typed earlier and network 5 refused now, ekod
        // stays "  12" and hkod returns to its previous value.
        for (qsizetype i = 0; i < keys.size(); ++i)
            r.set(keys[i], keys[i] == QLatin1String(d.field) ? QVariant(previous) : put_back[i]);
        refresh(w);
        return;
    }
    w.database_relation(QString::fromLatin1(d.order));
    work_area* a = w.area(d.search_table);
    if (!a->seek(typed_key))
        ui::status(QString::fromUtf8(d.not_found_online));
    w.database_read();
    // The read fills the record anew, so the typed codes are set again after it, whether the key
    // was found or not.
    for (qsizetype i = 0; i < keys.size(); ++i)
        r.set(keys[i], put_back[i]);
    refresh(w);
}

void key_edit(mikro_karbantarto& w, mikro_code_box box, const box_def& d, old_record& r, const QString& previous)
{
    const QString field = QString::fromLatin1(d.field);
    const QString code = r.value(field).toString();
    const old_record& bak = record_of(w, d.level, true);
    const QStringList whole = level_key(d.level);
    // Typing the loaded key back gives an empty marker, which withdraws a pending change of this
    // level. The whole key of the level counts: a station whose akod is restored but whose hkod
    // still differs stays marked.
    const QString marker = key_of(r, whole) == key_of(bak, whole) ? QString() : QString::fromLatin1(d.marker);
    if (!w.kodvaltas.isEmpty() && w.kodvaltas != QLatin1String(d.marker)) {
        if (!marker.isEmpty()) {
            // Two levels' keys cannot change in one save: the first change stays, this one goes.
            r.set(field, previous);
            refresh(w);
            ui::status(QStringLiteral("Már folyamatban van egy %1-változtatás: előbb mentse vagy állítsa vissza, a beírt kódot visszaállítottam.")
                           .arg(level_name(w.kodvaltas)),
                       4000, true);
        }
        return;
    }
    w.kodvaltas = marker;
    refresh(w);
    // Only this box's own part is compared, so most texts below stay silent when the pending
    // change comes from another part of the key.
    const bool box_changed = key_of(r, {field}) != key_of(bak, {field});
    switch (box) {
    case mikro_code_box::partner_ekod:
        partner_found(w, code, " kódú partner: ", "Ilyen engedélyeskód még nem létezik!");
        break;
    case mikro_code_box::halozat_ekod:
    case mikro_code_box::allomas_ekod:
        if (box_changed)
            partner_found(w, code, " partner --> ", "Ilyen partner még nem létezik!");
        break;
    case mikro_code_box::halozat_hkod:
        if (box_changed && stored_row(*w.area("hal"), QStringLiteral("eh"), key_of(r, level_key('h'))) < 0)
            ui::status(QStringLiteral("Erre a hálózatra még nincs engedély!"));
        break;
    case mikro_code_box::allomas_hkod:
        if (box_changed) {
            // The key sought is the network's, seven characters of the station key's eleven, as
            // the question is whether the network has a station at all.
            if (stored_row(*w.area("all"), QStringLiteral("eha"), key_of(r, level_key('h'))) < 0)
                ui::status(QStringLiteral("Ebben a hálózatban még nincs állomás!"));
            else
                ui::status(QStringLiteral("A hálózatban már van állomás!"));
        }
        break;
    case mikro_code_box::allomas_akod:
        if (box_changed) {
            if (stored_row(*w.area("all"), QStringLiteral("eha"), key_of(r, level_key('a'))) < 0)
                ui::status(QStringLiteral("Ebben a hálózatban még nincs ilyen állomás!"));
            else
                ui::status(QStringLiteral("A hálózatban már van ilyen állomás!"), 2000, true);
        }
        break;
    }
}

}  // namespace

void code_left(mikro_karbantarto& w, mikro_code_box box, const QString& typed)
{
    const box_def& d = def_of(box);
    old_record& r = record_of(w, d.level, false);
    const QString field = QString::fromLatin1(d.field);
    const QString previous = r.value(field).toString();
    const QString code = normalize_code(typed, d.width, d.kind);
    r.set(field, code);
    if (w.nyomkov) {
        // A blank box or a key equal to the loaded one starts no search; the redraw still shows
        // the code in its normalised form.
        if (code.trimmed().isEmpty() || key_of(r, d.compared) == key_of(record_of(w, d.level, true), d.compared)) {
            refresh(w);
            return;
        }
        online_search(w, d, r, previous);
        return;
    }
    key_edit(w, box, d, r, previous);
}

}  // namespace qaltin::oldreg
