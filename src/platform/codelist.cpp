/*
 * Translates between the text a combo shows and the code kept in its bound field. init loads the
 * rows and chooses the first; valid goes from text to code and writes the field, refresh goes from
 * the field's code back to text. Both leave their outcome in the same members, and refresh marks a
 * code it finds in no row so that valid can later accept it unchanged.
 */
#include "platform/codelist.h"

#include "platform/text/text.h"

namespace qaltin::ui {

// Pads on the left, so 13 becomes eight blanks and "13"; find_code trims only trailing blanks, so
// numeric item codes must be padded alike to match.
QString numeric_code_text(double value)
{
    return QStringLiteral("%1").arg(qlonglong(text::round_to(value, 0)), 10);
}

void codelist_logic::init(QList<list_item> rows, int error_code)
{
    hibakod_ = error_code;
    rows_ = std::move(rows);
    // The blank row keeps rows_.first() valid here and in numeric().
    if (rows_.isEmpty())
        rows_.append(list_item{});
    index_ = 0;
    selected_ = code_value(rows_.first());
    display_ = rows_.first().listaelem;
    display_is_unknown_code_ = false;
}

QVariant codelist_logic::code_value(const list_item& row) const
{
    // A numeric code that does not parse counts as 0.
    if (row.char_num)
        return text::parse_number(row.itemcode).value_or(0.0);
    return text::rtrim(row.itemcode);
}

// The match is case-sensitive, and an empty text would match the first row, so valid and
// interactive_change rule it out beforehand.
int codelist_logic::find_text(const QString& text) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].listaelem.startsWith(text))
            return i;
    return -1;
}

int codelist_logic::find_code(const QString& code) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (text::rtrim(rows_[i].itemcode) == text::rtrim(code))
            return i;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].itemcode.startsWith(code))
            return i;
    return -1;
}

codelist_logic::valid_answer codelist_logic::valid(const QString& shown_text)
{
    const QString t = text::rtrim(shown_text);
    if (t.isEmpty()) {
        selected_ = numeric() ? QVariant(0.0) : QVariant(QString());
        display_.clear();
        index_ = -1;
    } else if (const int i = find_text(t); i >= 0) {
        selected_ = code_value(rows_[i]);
        display_ = rows_[i].listaelem;
        index_ = i;
    } else if (display_is_unknown_code_ && t == text::rtrim(display_)) {
        // The field's own code, not in the list, shown and left unchanged: nothing to write.
        return {};
    } else if (closed_list) {
        // Returning here skips the reset below, so the previous choice and the unknown-code mark
        // survive a refusal.
        return {false, QStringLiteral("A(z) „%1” nem szerepel a listában, kérem válasszon a listából!").arg(t)};
    } else {
        selected_ = t;
        display_ = t;
        index_ = -1;
    }
    display_is_unknown_code_ = false;
    if (forrasvaltozo)
        forrasvaltozo.set(selected_);
    return {};
}

void codelist_logic::refresh()
{
    if (!forrasvaltozo)
        return;
    const QVariant v = forrasvaltozo.get();
    selected_ = v;
    // A numeric 0 becomes a padded "0", never blank, so it is looked up like other codes.
    const QString code = numeric() ? numeric_code_text(v.toDouble()) : v.toString();
    // An empty code is shown empty: taking the first entry for it would write that entry's
    // code at the next Valid although the user chose nothing.
    const int i = text::rtrim(code).isEmpty() && !numeric() ? -1 : find_code(code);
    if (i >= 0) {
        display_ = rows_[i].listaelem;
        index_ = i;
        display_is_unknown_code_ = false;
    } else {
        display_ = code;
        index_ = text::rtrim(code).isEmpty() ? -1 : 0;
        display_is_unknown_code_ = !text::rtrim(code).isEmpty();
    }
}

std::optional<codelist_logic::completion> codelist_logic::interactive_change(const QString& typed) const
{
    const QString t = text::rtrim(typed);
    if (t.isEmpty())
        return std::nullopt;
    const int i = find_text(t);
    if (i < 0)
        return std::nullopt;
    const QString full = text::rtrim(rows_[i].listaelem);
    // Typing "Bu" for "Budapest" selects 6 characters from position 2.
    return completion{full, int(t.size()), int(full.size() - t.size())};
}

}  // namespace qaltin::ui
