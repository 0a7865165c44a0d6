/*
 * Finds records by key, keeps track of which numbered codes are taken, and settles what a save or
 * a key change may do. Exact lookups move the area and leave it in the order of the tag searched,
 * while the listing of rows by prefix reads the image only. Used codes are held as runs of
 * consecutive numbers that never touch, which lets the next free code be found by one jump past
 * the end of a run. The sheet and key-change functions turn checks and user answers into the small
 * result codes their callers branch on.
 */
#include "oldreg/record_keys.h"

#include <algorithm>

#include "oldreg/urh/urh_karbantarto.h"

#include "platform/message.h"

#include <QStringList>

namespace qaltin::oldreg {

QString field_text(const old_record& r, const char* field)
{
    return r.value(QString::fromLatin1(field)).toString();
}

QString joined_fields(const old_record& r, std::initializer_list<const char*> fields, const QString& separator, bool padded)
{
    QStringList parts;
    for (const char* f : fields)
        parts.append(padded ? stored_text(r, QString::fromLatin1(f)) : rtrimmed(field_text(r, f)));
    return parts.join(separator);
}

// A successful seek is not enough: the key of the row reached is compared in full, and anything
// but an exact match sends the area to its end. The area stays in the order of `tag_name` either
// way.
bool find_exact(work_area& a, const QString& tag_name, const QString& key)
{
    a.set_order(tag_name);
    const tag* t = a.image().find_tag(tag_name);
    if (t && a.seek(key) && a.image().key(a.row(), *t) == key)
        return true;
    a.go_end();
    return false;
}

bool stored_key(work_area& a, const QString& tag_name, const QString& key)
{
    const unfiltered all_rows(a);
    return find_exact(a, tag_name, key);
}

QList<int> rows_under(work_area& a, const QString& tag_name, const QString& prefix)
{
    const table_image::sorted& o = a.image().sorted_by(tag_name);
    QList<int> rows;
    // The keys stand in alphabetical order, where keys that begin alike need not stand
    // together (letter case, accents): the search by beginning finds every one of them.
    for (const int at : o.beginning_with(prefix))
        rows.append(o.rows[at]);
    return rows;
}

used_codes::used_codes(work_area& a, const QString& tag_name, const QString& prefix, int width) : width_(width)
{
    const tag* t = a.image().find_tag(tag_name);
    if (!t)
        return;
    // The code is cut out right behind the prefix, so the prefix must have its full stored width:
    // with a prefix of 5 characters and a width of 4, the code is characters 6 to 9 of the key.
    for (int r : rows_under(a, tag_name, prefix))
        take(a.image().key(r, *t).mid(prefix.size(), width));
}

used_codes::used_codes(const QStringList& codes, int width) : width_(width)
{
    for (const QString& c : codes)
        take(c);
}

std::optional<int> used_codes::number_of(const QString& code) const
{
    bool ok = false;
    // With width 4, "  12" is number 12, but "12" and "0012" are none, as writing 12 back gives a
    // different text.
    const int n = code.trimmed().toInt(&ok);
    // Only a code as the registry writes it is one of the numbered codes.
    if (!ok || n < 0 || QString::number(n).rightJustified(width_, u' ') != code)
        return std::nullopt;
    return n;
}

bool used_codes::used(const QString& code) const
{
    if (code.trimmed().isEmpty())
        return blank_used_;
    const auto n = number_of(code);
    if (!n)
        return false;
    // Only the last run that begins at or before the number can hold it. With runs 1-3 and 7-9, 8
    // finds 7-9 and is used; 5 finds 1-3, which ends too early, and is free.
    auto it = runs_.upper_bound(*n);
    return it != runs_.begin() && std::prev(it)->second >= *n;
}

void used_codes::take(const QString& code)
{
    if (code.trimmed().isEmpty()) {
        blank_used_ = true;
        return;
    }
    const auto n = number_of(code);
    if (!n || used(code))
        return;
    // Joins the number with the runs on both sides, so that neighbouring runs always become one.
    // With runs 1-3 and 5-9, taking 4 erases the run at 5, keeps its end 9 and stretches the first
    // run to 1-9.
    int first = *n, last = *n;
    auto after = runs_.find(*n + 1);
    if (after != runs_.end()) {
        last = after->second;
        runs_.erase(after);
    }
    auto it = runs_.lower_bound(*n);
    if (it != runs_.begin() && std::prev(it)->second == *n - 1) {
        std::prev(it)->second = last;
        return;
    }
    runs_.emplace(first, last);
}

void used_codes::release(const QString& code)
{
    if (code.trimmed().isEmpty()) {
        blank_used_ = false;
        return;
    }
    const auto n = number_of(code);
    if (!n || !used(code))
        return;
    // The bounds are copied before the erase makes the iterator invalid. Releasing 4 from 1-9
    // leaves 1-3 and 5-9; releasing the first or last number leaves a single shorter run.
    auto run = std::prev(runs_.upper_bound(*n));
    const int first = run->first, last = run->second;
    runs_.erase(run);
    if (first < *n)
        runs_.emplace(first, *n - 1);
    if (*n < last)
        runs_.emplace(*n + 1, last);
}

QString used_codes::next_free(const QString& code, int last) const
{
    const auto padded = [this](int n) { return QString::number(n).rightJustified(width_, u' '); };
    if (code.trimmed().isEmpty() && !blank_used_)
        return code;
    // A used blank code goes on from 1.
    int n = code.trimmed().isEmpty() ? 1 : code.trimmed().toInt();
    if (!used(padded(n)))
        return padded(n);
    // The number after a run is free because runs never touch. With 3-7 used, asking from 5 gives
    // 8, or an empty text if `last` is 7. The limit counts only when moving on: a free starting
    // code is answered even above `last`.
    if (auto it = runs_.upper_bound(n); it != runs_.begin() && std::prev(it)->second >= n)
        n = std::prev(it)->second;
    return n >= last ? QString() : padded(n + 1);
}

// The order of the tests matters: `stored` is called only for a changed sheet with a key, and the
// user is asked only when the stored row belongs to another key. An answer other than 1 is handed
// back unchanged, before the mandatory data are checked.
int verify_sheet(const sheet_state& s)
{
    if (s.key_blank || s.unchanged)
        return 0;
    if (!s.stored())
        return s.mandatory(false) ? 2 : -1;
    if (s.same_key)
        return s.mandatory(true) ? 1 : -1;
    const int answer = ask_existing(s.overwrite_text());
    if (answer != 1)
        return answer;
    return s.mandatory(false) ? 1 : -1;
}

int ask_key_change(key_change_vars& v, key_change_kind kind, const QString& old_key, const QString& new_shown, const QString& old_shown,
                   const key_change_dialog& dialog, const std::function<bool()>& mandatory)
{
    if (old_key.trimmed().isEmpty()) {
        // A new record: its mandatory data are checked as a plain save checks them.
        if (!mandatory())
            return -1;
        // The answer is set as if the dialog had said apply, so `key_change_applies` lets a new
        // record through.
        v.vreturn = 1;
        return 0;
    }
    if (dialog)
        dialog(kind, new_shown, old_shown, v);
    return 1;
}

bool key_change_applies(int vreturn, const std::function<void()>& restore, const QString& restored, bool bell)
{
    if (vreturn == -1) {
        restore();
        ui::status(restored, 2000, bell);
        return false;
    }
    if (vreturn != 1) {
        ui::status(QStringLiteral("Tovább lehet javítgatni."));
        return false;
    }
    return true;
}

// An empty `code` is also what `used_codes::next_free` answers when it runs out, so its result can
// be passed on directly.
void tell_network_code(const QString& typed, const QString& code)
{
    if (code.isEmpty())
        ui::status(typed + QStringLiteral(" hálózatkód után nincs üres hálózatkód"), 1000);
    else
        ui::status(QStringLiteral("Hálózatkód ütközés. ") + typed + QStringLiteral(" --> ") + code + QStringLiteral(" -ra változott."), 1000);
}

void tell_station_code(const QString& typed, const QString& code)
{
    if (code.isEmpty())
        ui::status(typed + QStringLiteral(" állomáskód után nincs üres kód!"), 1000);
    else
        ui::status(QStringLiteral("Állomáskód ütközés. ") + typed + QStringLiteral(" --> ") + code + QStringLiteral(" -re változott."), 1000);
}

void tell_copied_station_code(const QString& typed, const QString& code)
{
    if (code.isEmpty())
        ui::status(typed + QStringLiteral(" állomás után nincs üres állomáskód"), 1000);
    else
        ui::status(QStringLiteral("Állomáskód ütközés. ") + typed + QStringLiteral(" --> ") + code + QStringLiteral(" -ra változott."), 1000);
}

void tell_copied_network_code(const QString& typed, const QString& code, const QString& kept)
{
    const QString crlf = QStringLiteral("\r\n");
    if (code.isEmpty())
        ui::message(typed + QStringLiteral(" hálózatkód után már nincs üres hálózatkód!") + crlf + QStringLiteral("Az eredeti ") + kept
                        + QStringLiteral(" hálózat azonosítók maradnak meg."),
                    ui::msg_warning, QStringLiteral("Figyelem!"));
    else
        ui::message(QStringLiteral("Hálózatkód ütközés. ") + crlf + typed + QStringLiteral(" --> ") + code + QStringLiteral(" -ra változott."),
                    ui::msg_warning, QStringLiteral("Figyelem!"));
}

}  // namespace qaltin::oldreg
