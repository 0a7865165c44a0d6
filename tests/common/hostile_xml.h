#pragma once
// Documents every streaming XML reader of the program must refuse, each with a piece of the
// text it is refused with: the shared core refuses them alike, whatever the reader on top.
// `root` and `close` are the reader's own root element (start and end tag), so that the fault
// lies inside a document it would otherwise read.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qaltin::testing {

struct hostile_xml_case {
    const char* name;
    QByteArray body;   // without the declaration
    QString refusal;   // a piece of the text (the reader may wrap it)
};

inline QList<hostile_xml_case> hostile_xml_cases(const QByteArray& root, const QByteArray& close)
{
    QByteArray nested;
    for (int i = 0; i < 100; ++i)
        nested += "<n>";
    QList<hostile_xml_case> cases;
    cases.append({"internal_entity", "<!DOCTYPE r [<!ENTITY e \"xxxxxxxxxx\">]>\n" + root + "&e;" + close,
                  QStringLiteral("DOCTYPE")});
    cases.append({"external_entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" + root + "&e;" + close,
                  QStringLiteral("DOCTYPE")});
    cases.append({"undeclared_entity", root + "<n>&e;</n>" + close, QStringLiteral("entitás")});
    cases.append({"nested_101", root + nested, QStringLiteral("100 szintnél mélyebben")});
    cases.append({"cut_off", root + "<n>szöveg", QStringLiteral("csonka|nincs lezárása <n>")});
    cases.append({"unterminated_comment", root + "<n>a</n><!-- megjegyzés", QStringLiteral("Lezáratlan megjegyzés")});
    return cases;
}

}  // namespace qaltin::testing
