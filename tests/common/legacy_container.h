#pragma once
// Building blocks of legacy database containers (.dbc) that the tests write themselves.

#include <QByteArray>
#include <QtEndian>

namespace qaltin::testing {

// One property entry of a container object: entry length, kind, id, value, zero byte.
inline QByteArray container_property(int id, const QByteArray& value)
{
    QByteArray e(7, '\0');
    qToLittleEndian<quint32>(quint32(7 + value.size() + 1), e.data());
    qToLittleEndian<quint16>(1, e.data() + 4);
    e[6] = char(id);
    return e + value + '\0';
}

}  // namespace qaltin::testing
