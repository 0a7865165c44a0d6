#pragma once
// The serial port of the tracking modem: a settings text such as "9600,n,8,1" (speed,
// parity, data bits, stop bits) and the device that a port number 1–9 stands for. The
// devices are a setting of the program's ini file, group `soros_portok` (`3=/dev/ttyUSB0`);
// without one port N is /dev/ttyS(N-1).

#include "platform/result.h"

#include <QString>

class QSettings;

namespace qaltin::siblings::tracking {

struct serial_settings {
    int speed = 9600;
    char parity = 'n';  // n none, e even, o odd, m mark, s space
    int data_bits = 8;  // 5 to 8
    int stop_tenths = 10;  // 10, 15 or 20: one, one and a half or two stop bits
};

// The settings of the text; a text that does not read is refused with a message naming it.
result<serial_settings> parse_serial_settings(const QString& text);

QString serial_device(int port, const QSettings& settings);
// The same from the program's own settings.
QString serial_device(int port);

}  // namespace qaltin::siblings::tracking
