/*
 * Checks how a serial line text becomes numbers and how a port number becomes a device path. Texts
 * run through parse_serial_settings in a table; the device lookup reads one override from a
 * temporary settings file.
 */
#include "siblings/tracking/serial_settings.h"

#include "common/test_support.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace qaltin::siblings::tracking;

TEST(serial_settings, texts_read_into_speed_parity_data_and_stop_bits_or_are_refused_by_name)
{
    struct row {
        const char* text;
        bool ok;
        int speed;
        char parity;
        int data_bits, stop_tenths;
    };
    // Blanks around the parts and upper case are accepted, so " 19200, E ,7,2 " gives parity 'e'.
    // Stop bits are kept in tenths: 1.5 becomes 15.
    const row rows[] = {
        {"9600,n,8,1", true, 9600, 'n', 8, 10},  {" 19200, E ,7,2 ", true, 19200, 'e', 7, 20},
        {"4800,o,5,1.5", true, 4800, 'o', 5, 15}, {"9600,N,8,1", true, 9600, 'n', 8, 10},
        {"9600,x,8,1", false, 0, 0, 0, 0},        {"9600,n,9,1", false, 0, 0, 0, 0},
        {"9600,n,8", false, 0, 0, 0, 0},          {"gyors,n,8,1", false, 0, 0, 0, 0},
        {"9600,n,8,3", false, 0, 0, 0, 0},        {"", false, 0, 0, 0, 0},
    };
    for (const row& r : rows) {
        const auto s = parse_serial_settings(QString::fromLatin1(r.text));
        ASSERT_EQ(s.ok(), r.ok) << r.text;
        if (!r.ok) {
            // A refusal must quote the text as it was given, blank or not, between Hungarian
            // quotation marks.
            EXPECT_TRUE(s.error().contains(QStringLiteral("„%1”").arg(QString::fromLatin1(r.text)))) << s.error().toStdString();
            continue;
        }
        EXPECT_EQ(s->speed, r.speed) << r.text;
        EXPECT_EQ(s->parity, r.parity) << r.text;
        EXPECT_EQ(s->data_bits, r.data_bits) << r.text;
        EXPECT_EQ(s->stop_tenths, r.stop_tenths) << r.text;
    }
}

TEST(serial_settings, a_port_number_names_its_device_by_the_setting_or_by_default)
{
    qaltin::testing::temp_dir dir;
    QSettings s(dir.file(QStringLiteral("qaltin.ini")), QSettings::IniFormat);
    s.setValue(QStringLiteral("soros_portok/3"), QStringLiteral("/tmp/valahol/gps"));
    EXPECT_EQ(serial_device(3, s), QStringLiteral("/tmp/valahol/gps"));
    // Ports without a setting count from one but devices from zero, so port 9 is ttyS8.
    EXPECT_EQ(serial_device(1, s), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(serial_device(9, s), QStringLiteral("/dev/ttyS8"));
}
