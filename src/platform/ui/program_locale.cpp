/*
 * Sets locale state for the whole process, first through environment variables and later through
 * Qt's default and the C library.
 */
#include "platform/ui/program_locale.h"

#include <QByteArray>

#include <clocale>

namespace qaltin::ui {

void prefer_hungarian_system_locale()
{
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    // Each of these outranks LANG for its own category, while messages still follow LANG.
    for (const char* category : {"LC_TIME", "LC_NUMERIC", "LC_MONETARY", "LC_MEASUREMENT"})
        qputenv(category, QByteArrayLiteral("hu_HU.UTF-8"));
}

void use_program_number_locale()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
    std::setlocale(LC_NUMERIC, "C");
}

QLocale hungarian_locale()
{
    return QLocale(QLocale::Hungarian, QLocale::Hungary);
}

}  // namespace qaltin::ui
