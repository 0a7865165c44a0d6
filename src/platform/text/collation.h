#pragma once
// Hungarian alphabetical order for what people read in lists and combos: "Bács-Kiskun" before
// "Baranya" before "Békés", "cs" after "c", whatever the environment's language is. Queries
// ask for it with COLLATE hu (every connection of the database layer knows it); keys,
// indexes and comparisons of codes keep the byte order.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qaltin::text {

// Negative, zero or positive as a sorts before, with or after b.
int hungarian_compare(QStringView a, QStringView b);
inline bool hungarian_less(QStringView a, QStringView b)
{
    return hungarian_compare(a, b) < 0;
}
void sort_hungarian(QStringList& texts);

// The name of the collation in SQL: ORDER BY nev COLLATE hu.
inline constexpr char hungarian_collation[] = "hu";
// An ORDER BY term of what people read: `expr COLLATE hu` (numbers keep their order, the
// collation compares texts only).
inline QString hungarian_order(const QString& expr)
{
    return expr + QStringLiteral(" COLLATE ") + QLatin1String(hungarian_collation);
}

}  // namespace qaltin::text
