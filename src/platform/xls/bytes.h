/*
 * Appends fixed-width values to one growing buffer, converting them to little-endian whatever the
 * host's byte order. A record body can thus be built apart, measured with size() and copied into a
 * larger stream; take() moves the bytes out, so it comes last.
 */
#pragma once
// Little-endian byte building for the records and sectors of a workbook file.

#include <QByteArray>
#include <QtEndian>

#include <cstring>

namespace qaltin::xls {

class byte_writer {
public:
    void u8(quint8 v) { data_.append(char(v)); }
    void u16(quint16 v) { append_le(v); }
    void u32(quint32 v) { append_le(v); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        append_le(bits);
    }
    void raw(const QByteArray& bytes) { data_.append(bytes); }
    void zeros(int count) { data_.append(QByteArray(count, '\0')); }
    void reserve(qsizetype bytes) { data_.reserve(bytes); }
    // Overwrites four bytes appended earlier, so at + 4 must not exceed size().
    void patch_u32(int at, quint32 v) { qToLittleEndian(v, data_.data() + at); }

    int size() const { return int(data_.size()); }
    const QByteArray& data() const { return data_; }
    QByteArray take() { return std::move(data_); }
    void clear() { data_.clear(); }

private:
    template <class T>
    void append_le(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        data_.append(b, sizeof b);
    }
    QByteArray data_;
};

}  // namespace qaltin::xls
