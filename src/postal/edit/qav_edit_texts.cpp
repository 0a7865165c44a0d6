/*
 * Supplies the fixed Hungarian messages of the element edit windows as ready-made tables. Two
 * tables are built once and handed out by reference, and a third function returns a changed copy
 * of the second. Messages of several lines pass through qav_lines(), so their line ends are alike.
 */
#include "postal/edit/qav_edit_texts.h"

#include "shell/app_context.h"

#include <QStringList>

namespace qaltin::postal {

QString qav_lines(const QStringList& lines)
{
    // The separator goes between lines only: three lines get two CR LF pairs, one line gets none,
    // and an empty list gives an empty string.
    return lines.join(shell::str_crlf);
}

const qav_edit_texts& qav_edit_texts_first()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference. The texts are matched to the struct's fields by position: a field added or moved
    // in the struct needs the same change here and in the second table, or messages change places
    // without a compile error.
    static const qav_edit_texts t{
        QStringLiteral("Meg kellenes nyitni a cim táblát ismét. Szóljon a fejlesztőnek."),
        QStringLiteral("Meg kellenes nyitni az adtbázist ismét. Szóljon a fejlesztőnek."),
        qav_lines({QStringLiteral("Nem találom azt az időszakot, amelyet módosított a képernyőn!"),
               QStringLiteral("Szóljon a fejlesztőnek!"),
               QStringLiteral("Most nem is folytatom tovább a nyitvatartás mentését.")}),
        qav_lines({QStringLiteral("Nem találom azt az időszakot, amelyet törlésre jelölt ki a képernyőn!"),
               QStringLiteral("Szóljon a fejlesztőnek!"),
               QStringLiteral("Most nem is folytatom tovább a nyitvatartás mentését/törlését.")}),
        QStringLiteral("Biztosan törölni szeretnéd ezt az időszakot?"),
        qav_lines({QStringLiteral("Nem tudom a tervezett törlést visszavonni!"),
               QStringLiteral("Úgy tűnik, hogy már valamit beterveztél a most visszaállítandó intervellumba."),
               QStringLiteral("Esetleg lépj ki az ablakból mentés nélkül vagy előbb töröld ki az ütköző időtartamot.")}),
    };
    return t;
}

const qav_edit_texts& qav_edit_texts_second()
{
    // Filled by position like the first table. Its wording differs on purpose, so the two are not
    // to be merged.
    static const qav_edit_texts t{
        QStringLiteral("Meg kellene nyitni a cim táblát ismét. Szóljon a fejlesztőnek."),
        QStringLiteral("Meg kellene nyitni az adtbázist ismét. Szóljon a fejlesztőnek."),
        qav_lines({QStringLiteral("Nem találom azt az időszakot, amelyet módosított a képernyőn!"),
               QStringLiteral("Jelleze a fejlesztőnek!"),
               QStringLiteral("Most nem is folytatom tovább az időszakok mentését.")}),
        qav_lines({QStringLiteral("Nem találom azt az időszakot, amelyet törlésre jelölt ki a képernyőn!"),
               QStringLiteral("Jelezze a fejlesztőnek!"),
               QStringLiteral("Most nem is folytatom tovább a időszakok mentését/törlését.")}),
        QStringLiteral("Biztosan töröljem ezt az időszakot?"),
        qav_lines({QStringLiteral("Nem tudom a tervezett törlést visszavonni!"),
               QStringLiteral("Úgy tűnik, hogy már valami betervezésre került a most visszaállítandó intervellumba."),
               QStringLiteral("Esetleg lépjen ki az ablakból mentés nélkül vagy előbb törölje ki az ütköző időtartamot.")}),
    };
    return t;
}

// Returns by value, so the caller must keep the result for as long as it is used.
qav_edit_texts qav_edit_texts_second_familiar(const QString& update_second_line)
{
    // A copy: the shared second table must stay untouched for the windows that use it as it is.
    // Only the two messages below are replaced; the other four come over unchanged.
    qav_edit_texts t = qav_edit_texts_second();
    t.period_update_missing = qav_lines({QStringLiteral("Nem találom azt az időszakot, amelyet módosítttál a képernyőn!"), update_second_line,
                                     QStringLiteral("Most nem is folytatom tovább az időszakok mentését.")});
    t.period_delete_missing = qav_lines({QStringLiteral("Nem találom azt az időszakot, amelyet törlésre jelöltél ki a képernyőn!"),
                                     QStringLiteral("Jelezze a fejlesztőnek!"),
                                     QStringLiteral("Most nem is folytatom tovább a időszakok mentését/törlését.")});
    return t;
}

}  // namespace qaltin::postal
