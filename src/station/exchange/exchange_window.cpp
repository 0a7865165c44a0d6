/*
 * Turns the exchange window's inputs into plain values: opening codes into patterns, the list text
 * into file names with a check on disk, and an action row into one the version allows.
 */
#include "station/exchange/exchange_window.h"

#include "platform/text/text.h"

#include <QFileInfo>

namespace qaltin::station::exchange {

opening_patterns patterns_of_opening(const QVariantList& args)
{
    opening_patterns p;
    if (!args.isEmpty()) {
        // Taken without a star; an empty first argument replaces the default "*" with an empty
        // text.
        p.partnerkod = args.value(0).toString();
        p.given = true;
    }
    // A blank code still ends as "*", the same as a missing one; "AB " becomes "AB*".
    if (args.size() > 1)
        p.halozatkod = text::rtrim(args.value(1).toString()) + QLatin1Char('*');
    if (args.size() > 2)
        p.okiratszam = text::rtrim(args.value(2).toString()) + QLatin1Char('*');
    return p;
}

QStringList file_list_names(const QString& text)
{
    QStringList names;
    // Only CR LF separates names: a lone LF inside a line stays part of the name.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString file_list_problem(const QString& text)
{
    const QStringList names = file_list_names(text);
    if (names.isEmpty())
        return msg_empty_file_list;
    for (const QString& name : names)
        if (!QFileInfo::exists(name))
            return QStringLiteral("Nem található az alábbi file:\r\n") + name + QStringLiteral("\r\nKérlek ellenőrizd az útvonalat és a nevet!");
    return {};
}

const QStringList& action_codes()
{
    // The order is shared with action_texts: row n is entry n - 1 in both, so row 3 is "R" and "3-
    // Meghosszabbítás".
    static const QStringList codes = {QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("R"), QStringLiteral("C"),
                                      QStringLiteral("NR")};
    return codes;
}

const QStringList& action_texts()
{
    static const QStringList texts = {QStringLiteral("1- Új okirat"), QStringLiteral("2- Módosítás"),
                                      QStringLiteral("3- Meghosszabbítás"), QStringLiteral("4- Megszüntetés"),
                                      QStringLiteral("5- Eng.kérés kijelölés alapján")};
    return texts;
}

int action_row_for_version(int version_index, int action_row) { return version_index < 3 ? 1 : action_row; }

}  // namespace qaltin::station::exchange
