#pragma once

#include <QString>
#include <QVariantMap>

// Reading one field of a record held as a field map (a memory record or a query row).
namespace qaltin::station::registry {

inline qint64 id_of(const QVariantMap& m, const char* field)
{
    return m.value(QString::fromLatin1(field)).toLongLong();
}

inline double num(const QVariantMap& m, const char* field)
{
    return m.value(QString::fromLatin1(field)).toDouble();
}

inline QString text_of(const QVariantMap& m, const char* field)
{
    return m.value(QString::fromLatin1(field)).toString();
}

}  // namespace qaltin::station::registry
