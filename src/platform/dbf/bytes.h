/*
 * Reads and writes fixed-size numbers at a raw pointer, whatever the byte order of the machine.
 * Nothing here knows the buffer's length, so the caller must make sure that the full size of the
 * type is available at p.
 */
#pragma once
// Little- and big-endian integers in the byte layouts of DBF and memo files.

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace qaltin::dbf::bytes {

// Qt's functions accept unaligned addresses. The bytes 01 02 read as 0x0201 here and as 0x0102 by
// be16.
inline quint16 le16(const char* p) { return qFromLittleEndian<quint16>(p); }
inline quint32 le32(const char* p) { return qFromLittleEndian<quint32>(p); }
inline qint32 le32s(const char* p) { return qFromLittleEndian<qint32>(p); }
inline qint64 le64s(const char* p) { return qFromLittleEndian<qint64>(p); }
inline quint32 be32(const char* p) { return qFromBigEndian<quint32>(p); }
inline quint16 be16(const char* p) { return qFromBigEndian<quint16>(p); }
inline double le_double(const char* p)
{
    // The byte order is settled on the integer first; memcpy then carries the bits over, as a
    // pointer cast would break the aliasing rules.
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The type of v decides how many bytes are written, so changing a parameter type changes the file
// layout.
inline void put_le16(char* p, quint16 v) { qToLittleEndian(v, p); }
inline void put_le32(char* p, quint32 v) { qToLittleEndian(v, p); }
inline void put_le64(char* p, qint64 v) { qToLittleEndian(v, p); }
inline void put_be32(char* p, quint32 v) { qToBigEndian(v, p); }
inline void put_be16(char* p, quint16 v) { qToBigEndian(v, p); }
inline void put_le_double(char* p, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToLittleEndian(bits, p);
}

}  // namespace qaltin::dbf::bytes
