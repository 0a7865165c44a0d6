#pragma once
// The receive side of the tracking modem's serial port: one byte stream that carries NMEA
// "$GPGLL" position sentences of a GPS receiver and the byte frames of a vehicle radio
// modem, cut into pieces however the port delivers them. The parser keeps what is not
// complete yet and answers every whole sentence and frame in arrival order.
//
// A sentence holds at most 31 characters before its carriage return and line feed; one
// whose line end cannot start by position 32 any more loses its first 28 characters and
// the rest is skipped up to the next known start. A frame ends at the first byte 255 by
// position 32 that is not its checksum, else its first 12 bytes are dropped. A sentence whose "*hh" checksum is wrong
// is dropped; a frame whose checksum is wrong is answered as such, undecoded.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qaltin::siblings::tracking {

// Degrees, north and east positive.
struct gps_position {
    double latitude = 0;
    double longitude = 0;
};

struct gps_sentence {
    QByteArray text;  // the sentence without its line end
    gps_position position;
};

struct radio_frame {
    QByteArray bytes;  // from "#" to the end mark 255
    bool checksum_ok = false;
    QString sender;  // the radio code: four upper-case hexadecimal digits
    int message_number = 0;
    int type = 0;                         // 2 event, 3 position
    std::optional<gps_position> position; // type 3
    QString event_code, zone_code;        // type 2, three hexadecimal digits each
};

struct received {
    std::optional<gps_sentence> sentence;
    std::optional<radio_frame> frame;
};

class stream_parser {
public:
    // Takes the next bytes of the port and answers what became whole.
    QList<received> feed(const QByteArray& bytes);
    // The bytes kept for the next piece.
    const QByteArray& pending() const { return buffer_; }
    void clear() { buffer_.clear(); }

private:
    QByteArray buffer_;
};

// One sentence without its line end; nothing when it is no "$GPGLL" sentence, its
// checksum is wrong or its coordinates do not read.
std::optional<gps_sentence> decode_gpgll(const QByteArray& sentence);
// One frame from "#" to 255 (at least 14 bytes).
radio_frame decode_frame(const QByteArray& frame);

}  // namespace qaltin::siblings::tracking
