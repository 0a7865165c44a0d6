#pragma once
// Names in Hungarian alphabetical order, for the tests of every list that sorts what people
// read: A/Á, O/Ó/Ö/Ő and U/Ú/Ü/Ű (the accented vowel beside its plain one, "ö" and "ő" one
// letter after "o"), and the double letters Cs, Dz, Dzs, Gy, Ly, Ny, Sz, Ty, Zs after their
// first letter's words. Neither the order of their bytes nor the order they are stored in
// (the list's order reversed) gives it.

#include <QStringList>

#include <algorithm>

namespace qaltin::testing {

inline const QStringList& hungarian_sorted_names()
{
    static const QStringList names{
        QStringLiteral("Abony"),        QStringLiteral("Ábrahámhegy"), QStringLiteral("Acsa"),        QStringLiteral("Ácsteszér"),
        QStringLiteral("Cegléd"),       QStringLiteral("Csabrendek"),  QStringLiteral("Dunaharaszti"), QStringLiteral("Dzelnice"),
        QStringLiteral("Dzsungel"),     QStringLiteral("Gödöllő"),     QStringLiteral("Gyál"),        QStringLiteral("Győr"),
        QStringLiteral("Gyula"),        QStringLiteral("Lőrinci"),     QStringLiteral("Luka"),        QStringLiteral("Lyukóbánya"),
        QStringLiteral("Nováj"),        QStringLiteral("Nyíregyháza"), QStringLiteral("Orosháza"),    QStringLiteral("Ózd"),
        QStringLiteral("Öcsöd"),        QStringLiteral("Őriszentpéter"), QStringLiteral("Sümeg"),     QStringLiteral("Szeged"),
        QStringLiteral("Tura"),         QStringLiteral("Tyukod"),      QStringLiteral("Újpest"),      QStringLiteral("Ukk"),
        QStringLiteral("Üllő"),         QStringLiteral("Űrhajó"),      QStringLiteral("Zaláta"),      QStringLiteral("Zalaújlak"),
        QStringLiteral("Zalavég"),      QStringLiteral("Zalkod"),      QStringLiteral("Zsujta"),      QStringLiteral("Zsurk"),
    };
    return names;
}

// The same names in the order they are stored in: the sorted order reversed.
inline QStringList hungarian_names_as_stored()
{
    QStringList out = hungarian_sorted_names();
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace qaltin::testing
