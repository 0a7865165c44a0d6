/*
 * Turns the text form of a serial port setting into checked values and a port number into a device
 * path. Parsing stops at the first part that does not fit, and each refusal goes through one
 * lambda that quotes the whole text, so no half-filled settings are returned.
 */
#include "siblings/tracking/serial_settings.h"

#include <QSettings>
#include <QStringList>

namespace qaltin::siblings::tracking {

result<serial_settings> parse_serial_settings(const QString& text)
{
    const auto refuse = [&text] {
        return result<serial_settings>::failure(
            QStringLiteral("A soros port beállítása („%1”) nem értelmezhető.").arg(text)
            + QStringLiteral("\r\nA helyes alak: sebesség, paritás (n, e, o, m vagy s), adatbitek (5–8) és stopbitek "
                             "(1, 1.5 vagy 2) vesszővel elválasztva, például „9600,n,8,1”."));
    };
    const QStringList parts = text.trimmed().split(u',');
    // Both "9600,n,8" and "9600,n,8,1," are refused, the latter because its trailing comma makes a
    // fifth, empty part.
    if (parts.size() != 4)
        return refuse();
    serial_settings s;
    bool ok = false;
    s.speed = parts[0].trimmed().toInt(&ok);
    if (!ok || s.speed < 50 || s.speed > 4000000)
        return refuse();
    const QString parity = parts[1].trimmed().toLower();
    // The length test is needed because contains() would also accept "ne" or an empty text.
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
        return refuse();
    s.parity = parity.at(0).toLatin1();
    s.data_bits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.data_bits < 5 || s.data_bits > 8)
        return refuse();
    const QString stop = parts[3].trimmed();
    if (stop == u"1")
        s.stop_tenths = 10;
    else if (stop == u"1.5")
        s.stop_tenths = 15;
    else if (stop == u"2")
        s.stop_tenths = 20;
    else
        return refuse();
    return s;
}

QString serial_device(int port, const QSettings& settings)
{
    const QString set = settings.value(QStringLiteral("soros_portok/%1").arg(port)).toString().trimmed();
    // A blank entry counts as none, so port 3 then gives /dev/ttyS2.
    return set.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(port - 1) : set;
}

QString serial_device(int port)
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qaltin"), QStringLiteral("qaltin"));
    return serial_device(port, settings);
}

}  // namespace qaltin::siblings::tracking
