/*
 * Reads the partners into rows of text and keeps them sorted by one chosen column. The reader
 * fixes the column order that the headers, the sorting and the answer rely on. Sorting reorders
 * the rows themselves, so current_ is valid only for the present order and goes back to the first
 * row with every sort. The search looks at whichever column was sorted last.
 */
#include "station/picklists/partner_selection.h"
#include "platform/text/collation.h"

#include "platform/db/statement_error.h"

#include "platform/message.h"

#include <algorithm>

namespace qaltin::station::picklists {

partner_selection::partner_selection(QList<QStringList> rows) : rows_(std::move(rows)), captions_(headers())
{
    grid_setindex(1, 1);
}

const QStringList& partner_selection::headers()
{
    static const QStringList h{QStringLiteral("Partner neve"), QStringLiteral("P.kód"), QStringLiteral("Adószám"),
                               QStringLiteral("Város"), QStringLiteral("Utca"), QStringLiteral("Partner Id")};
    return h;
}

// A column out of range leaves order, captions and current row as they were.
int partner_selection::grid_setindex(int column, int direction)
{
    if (column < 1 || column > headers().size()) {
        ui::message(QStringLiteral("Nem lehet beállítani az oszlopot indexnek, mert túl nagy a sorszáma!\r\n")
                        + QStringLiteral("Jelezz vissza készítőmnek a problémáról!"),
                    ui::msg_info, QStringLiteral("Információ"));
        return -1;
    }
    const int c = column - 1;
    const bool ascending = direction >= 0;
    // The sort is stable: after sorting by town and then by name, partners with equal names stay
    // in town order.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const QStringList& a, const QStringList& b) {
        const int cmp = text::hungarian_compare(a.value(c), b.value(c));
        return ascending ? cmp < 0 : cmp > 0;
    });
    sorted_ = c;
    // Starting again from the plain captions removes the sign of the previously sorted column.
    captions_ = headers();
    captions_[c] += ascending ? QStringLiteral("+") : QStringLiteral("-");
    current_ = rows_.isEmpty() ? -1 : 0;
    return 1;
}

// The first click on "Város" (section 3) sorts column 4 upwards and shows "Város+"; the next sees
// the plus and gives "Város-"; a third sorts upwards again.
void partner_selection::header_clicked(int section)
{
    grid_setindex(section + 1, captions_.value(section).endsWith(u'+') ? -1 : 1);
}

// Both sides are trimmed, so the padded id column can be found by its digits. A blank text matches
// the first row.
bool partner_selection::seek(const QString& text)
{
    for (int i = 0; i < count(); ++i)
        if (rows_.at(i).value(sorted_).trimmed().startsWith(text.trimmed(), Qt::CaseInsensitive)) {
            current_ = i;
            return true;
        }
    return false;
}

result<QList<QStringList>> read_partner_selection(const db::database& registry)
{
    // A list cut short by a failed read would offer fewer partners than there are.
    const auto read = db::read_all(registry, QStringLiteral("SELECT nev, partnerkod, adoszam, sz_tel_varos, sz_tel_utca, partnerid FROM partner "
                                                            "ORDER BY nev COLLATE hu, partnerid"));
    if (!read)
        return result<QList<QStringList>>::failure(read.error());
    QList<QStringList> rows;
    for (const QVariantList& values : *read) {
        QStringList r;
        for (int c = 0; c < 5; ++c)
            r << values.value(c).toString();
        // The id goes last, at index 5, where ok() reads it back and trims the padding.
        r << QString::number(values.value(5).toLongLong()).rightJustified(10, u' ');
        rows.append(r);
    }
    return rows;
}

result<QList<QStringList>> load_partner_selection(const QString& registry_file)
{
    auto db = db::database::open(registry_file, db::database::mode::existing);
    if (!db)
        return result<QList<QStringList>>::failure(db.error());
    return read_partner_selection(*db);
}

}  // namespace qaltin::station::picklists
