#include "siblings/tracking/stream_parser.h"

#include "siblings/sibling_database.h"

namespace qaltin::siblings::tracking {

namespace {

const QByteArray gpgll = QByteArrayLiteral("$GPGLL");
const QByteArray frame_start = QByteArrayLiteral("#\xCA");
constexpr qsizetype last_end_position = 32;  // a line end or end mark starts at the latest here (1-based)
constexpr qsizetype frame_minimum = 14;
constexpr qsizetype sentence_drop = 28;
constexpr qsizetype frame_drop = 12;
constexpr char end_mark = char(0xFF);

// "4728.1234" with two degree digits: 47 + 28.1234 / 60; nothing when it does not read.
std::optional<double> degrees_minutes(const QByteArray& field, int degree_digits)
{
    if (field.size() <= degree_digits)
        return std::nullopt;
    bool ok_d = false, ok_m = false;
    const int d = field.left(degree_digits).toInt(&ok_d);
    const double m = field.mid(degree_digits).toDouble(&ok_m);
    if (!ok_d || !ok_m || d < 0 || m < 0 || m >= 60)
        return std::nullopt;
    return d + m / 60.0;
}

bool checksum_fits(const QByteArray& sentence)
{
    const qsizetype star = sentence.indexOf('*');
    if (star < 0)
        return true;  // a sentence without a checksum is taken as it is
    bool ok = false;
    const int stated = sentence.mid(star + 1, 2).toInt(&ok, 16);
    if (!ok || sentence.size() < star + 3)
        return false;
    quint8 sum = 0;
    for (qsizetype i = 1; i < star; ++i)
        sum ^= quint8(sentence[i]);
    return sum == stated;
}

constexpr qsizetype end_unknown_yet = -2;

// The place of a frame's end mark in the buffer, -1 when there is none by position 32, or
// end_unknown_yet. A 255 among the first 13 bytes is a header or payload byte. A 255 is the
// checksum rather than the end mark when the bytes before it sum to 255: the end mark is
// then the next byte. The two readings never both fit, as a byte's double is even.
qsizetype frame_end(const QByteArray& buffer)
{
    qsizetype at = buffer.indexOf(end_mark, frame_minimum - 1);
    if (at < 0 || at >= last_end_position)
        return -1;
    int sum = 0;
    for (qsizetype i = 0; i < at; ++i)
        sum += quint8(buffer[i]);
    // A checksum 255 at the last position leaves no room for its end mark: it is the end mark.
    if (sum % 256 != 255 || at + 1 >= last_end_position)
        return at;
    if (at + 1 == buffer.size())
        return end_unknown_yet;
    return buffer[at + 1] == end_mark ? at + 1 : at;
}

// Whether the buffer could still become the start of a known kind.
bool could_start(const QByteArray& buffer)
{
    return (buffer.size() < gpgll.size() && gpgll.startsWith(buffer))
           || (buffer.size() < frame_start.size() && frame_start.startsWith(buffer));
}

}  // namespace

std::optional<gps_sentence> decode_gpgll(const QByteArray& sentence)
{
    if (!sentence.startsWith(QByteArray(gpgll + ',')) || !checksum_fits(sentence))
        return std::nullopt;
    const QList<QByteArray> f = sentence.split(',');
    if (f.size() < 5)
        return std::nullopt;
    const auto lat = degrees_minutes(f[1], 2);
    const auto lon = degrees_minutes(f[3], 3);
    const QByteArray ns = f[2].trimmed(), ew = f[4].left(1);
    if (!lat || !lon || *lat > 90 || *lon > 180 || (ns != "N" && ns != "S") || (ew != "E" && ew != "W"))
        return std::nullopt;
    gps_sentence s;
    s.text = sentence;
    s.position.latitude = ns == "S" ? -*lat : *lat;
    s.position.longitude = ew == "W" ? -*lon : *lon;
    return s;
}

radio_frame decode_frame(const QByteArray& bytes)
{
    radio_frame r;
    r.bytes = bytes;
    const auto b = [&bytes](qsizetype i) { return i < bytes.size() ? int(quint8(bytes[i])) : 0; };  // 0-based
    const qsizetype n = bytes.size();
    int sum = 0;
    for (qsizetype i = 0; i + 2 < n; ++i)
        sum += b(i);
    r.checksum_ok = n >= frame_minimum && sum % 256 == b(n - 2);
    r.sender = dec2hex(b(5), 2) + dec2hex(b(6), 2);
    r.message_number = b(7);
    r.type = b(8);
    if (!r.checksum_ok)
        return r;
    // The payload runs from byte 11 up to the checksum.
    const qsizetype payload_end = n - 2;
    if (r.type == 3 && payload_end >= 18) {
        const auto angle = [&b](qsizetype at) { return b(at) + (b(at + 1) + (b(at + 2) * 100 + b(at + 3)) / 10000.0) / 60.0; };
        r.position = gps_position{angle(10), angle(14)};
    } else if (r.type == 2 && payload_end >= 12) {
        r.event_code = dec2hex(b(10), 3);
        r.zone_code = dec2hex(b(11), 3);
    }
    return r;
}

QList<received> stream_parser::feed(const QByteArray& bytes)
{
    buffer_ += bytes;
    QList<received> out;
    while (!buffer_.isEmpty()) {
        if (buffer_.startsWith(gpgll)) {
            const qsizetype end = buffer_.indexOf("\r\n");
            if (end >= 0 && end < last_end_position) {
                if (auto s = decode_gpgll(buffer_.left(end)))
                    out.append({std::move(s), std::nullopt});
                buffer_.remove(0, end + 2);
                continue;
            }
            // The line end may still come by position 32: a carriage return at the very end,
            // or room before it.
            const bool may_come = end < 0 && (buffer_.size() < last_end_position
                                              || (buffer_.size() == last_end_position && buffer_.endsWith('\r')));
            if (may_come)
                break;
            buffer_.remove(0, sentence_drop);
            continue;
        }
        if (buffer_.startsWith(frame_start)) {
            const qsizetype end = frame_end(buffer_);
            if (end == end_unknown_yet)
                break;  // a checksum byte 255 waits for the end mark behind it
            if (end >= 0 && end < last_end_position) {
                out.append({std::nullopt, decode_frame(buffer_.left(end + 1))});
                buffer_.remove(0, end + 1);
                continue;
            }
            if (end < 0 && buffer_.size() < last_end_position)
                break;  // the end mark may still come
            buffer_.remove(0, frame_drop);
            continue;
        }
        if (could_start(buffer_))
            break;
        buffer_.remove(0, 1);
    }
    return out;
}

}  // namespace qaltin::siblings::tracking
