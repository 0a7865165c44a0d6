/*
 * Feeds stream_parser with position sentences and binary radio frames and checks that what comes
 * out does not depend on how the bytes were cut. The helpers build the input: frame makes a whole
 * frame with a right or a shifted checksum, with_checksum completes a sentence, and feed_in_pieces
 * sends a stream to one new parser in pieces of given sizes. Each received item is examined as
 * either a sentence or a frame, in the order of the stream.
 */
#include "siblings/tracking/stream_parser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qaltin::siblings::tracking;

namespace {

const QByteArray sentence = QByteArrayLiteral("$GPGLL,4728.1234,N,01903.4567,E");
const double lat = 47 + 28.1234 / 60, lon = 19 + 3.4567 / 60;

// A radio frame: start, 202, three unread bytes, sender, message number, type, length,
// payload, checksum, end mark.
QByteArray frame(int type, const QByteArray& payload, quint8 sender_hi = 0x12, quint8 sender_lo = 0xAB, int checksum_error = 0)
{
    QByteArray f = QByteArrayLiteral("#\xCA");
    f += QByteArray(3, '\x01');
    f += char(sender_hi);
    f += char(sender_lo);
    f += char(9);
    f += char(type);
    f += char(payload.size());
    f += payload;
    int sum = 0;
    for (char c : f)
        sum += quint8(c);
    // The sum covers everything before it, the start mark included, and keeps the remainder by
    // 256. A checksum_error of 1 makes it wrong by one.
    f += char((sum + checksum_error) % 256);
    f += char(0xFF);
    return f;
}

QByteArray position_payload()
{
    // Minutes take three bytes, whole, hundredths and ten-thousandths, so 30 12 34 stands for
    // 30.1234 minutes.
    return QByteArray("\x2F\x1E\x0C\x22\x13\x03\x2D\x43", 8);  // 47 30 12 34 / 19 3 45 67
}

QByteArray with_checksum(const QByteArray& body)
{
    quint8 x = 0;
    // Starts at 1 because the dollar sign is not part of the checksum.
    for (qsizetype i = 1; i < body.size(); ++i)
        x ^= quint8(body[i]);
    return body + '*' + QByteArray::number(x, 16).rightJustified(2, '0').toUpper();
}

QList<received> feed_in_pieces(const QByteArray& stream, const QList<int>& sizes)
{
    stream_parser p;
    QList<received> out;
    qsizetype at = 0;
    for (int i = 0; at < stream.size(); ++i) {
        // The sizes are used in turn and start over, so {1, 7, 29} cuts pieces of 1, 7, 29, 1 and
        // so on until the stream ends.
        const int n = sizes[i % sizes.size()];
        out += p.feed(stream.mid(at, n));
        at += n;
    }
    return out;
}

}  // namespace

TEST(stream_parser, a_sentence_split_anywhere_gives_one_position)
{
    const QByteArray line = sentence + "\r\n";
    // The cuts at 0 and at the full length make one of the two feeds empty, which must do no harm.
    for (qsizetype cut = 0; cut <= line.size(); ++cut) {
        stream_parser p;
        QList<received> got = p.feed(line.left(cut));
        got += p.feed(line.mid(cut));
        ASSERT_EQ(got.size(), 1) << cut;
        ASSERT_TRUE(got[0].sentence) << cut;
        EXPECT_DOUBLE_EQ(got[0].sentence->position.latitude, lat);
        EXPECT_DOUBLE_EQ(got[0].sentence->position.longitude, lon);
        EXPECT_EQ(got[0].sentence->text, sentence);
        EXPECT_TRUE(p.pending().isEmpty());
    }
    const QList<received> bytewise = feed_in_pieces(line, {1});
    ASSERT_EQ(bytewise.size(), 1);
}

TEST(stream_parser, sentences_that_are_too_long_or_wrong_are_never_decoded)
{
    struct row {
        QByteArray line;
        int positions;
        double latitude, longitude;
    };
    // The good sentence has 31 characters and is taken, while one more digit makes 32 and it is
    // dropped. South and west turn the sign.
    const row rows[] = {
        {"$GPGLL,4728.12345,N,01903.4567,E\r\n", 0, 0, 0},  // 32 characters before the line end
        {"$GPGLL,4728.1234,S,01903.4567,W\r\n", 1, -lat, -lon},
        {with_checksum("$GPGLL,4728.12,N,01903.45,E") + "\r\n", 1, 47 + 28.12 / 60, 19 + 3.45 / 60},
        {"$GPGLL,4728.12,N,01903.45,E*00\r\n", 0, 0, 0},  // wrong checksum
        {"$GPGLL,47x8.12,N,01903.45,E\r\n", 0, 0, 0},
        {"$GPGLL,4778.12,N,01903.45,E\r\n", 0, 0, 0},  // 78 minutes
    };
    for (const row& r : rows) {
        for (const QList<int>& pieces : {QList<int>{1}, QList<int>{7}, QList<int>{29}, QList<int>{1000}}) {
            // A good sentence after it is found again whatever was dropped before.
            const QList<received> got = feed_in_pieces(r.line + sentence + "\r\n", pieces);
            ASSERT_EQ(got.size(), r.positions + 1) << r.line.toStdString() << " in pieces of " << pieces[0];
            if (r.positions) {
                EXPECT_DOUBLE_EQ(got[0].sentence->position.latitude, r.latitude);
                EXPECT_DOUBLE_EQ(got[0].sentence->position.longitude, r.longitude);
            }
            EXPECT_DOUBLE_EQ(got.last().sentence->position.latitude, lat);
        }
    }
}

TEST(stream_parser, frames_give_position_sender_event_or_nothing)
{
    stream_parser p;
    // The event payload 0A FF becomes two codes of three digits, "00A" and "0FF", and its byte 255
    // must not end the frame early. The last frame has a wrong checksum but still reports its
    // sender.
    const QList<received> got = p.feed(frame(3, position_payload()) + frame(2, QByteArray("\x0A\xFF", 2))
                                       + frame(5, QByteArray(8, '\x05')) + frame(3, position_payload(), 0, 1, 1));
    ASSERT_EQ(got.size(), 4);
    const radio_frame& pos = *got[0].frame;
    EXPECT_TRUE(pos.checksum_ok);
    EXPECT_EQ(pos.sender, QStringLiteral("12AB"));
    EXPECT_EQ(pos.message_number, 9);
    ASSERT_TRUE(pos.position);
    EXPECT_DOUBLE_EQ(pos.position->latitude, 47 + (30 + 0.1234) / 60);
    EXPECT_DOUBLE_EQ(pos.position->longitude, 19 + (3 + 0.4567) / 60);
    EXPECT_EQ(got[1].frame->type, 2);
    EXPECT_EQ(got[1].frame->event_code, QStringLiteral("00A"));
    EXPECT_EQ(got[1].frame->zone_code, QStringLiteral("0FF"));
    EXPECT_EQ(got[2].frame->type, 5);
    EXPECT_FALSE(got[2].frame->position);
    EXPECT_TRUE(got[2].frame->event_code.isEmpty());
    EXPECT_FALSE(got[3].frame->checksum_ok);
    EXPECT_FALSE(got[3].frame->position) << "a frame with a wrong checksum is not decoded";
    EXPECT_EQ(got[3].frame->sender, QStringLiteral("0001"));
}

TEST(stream_parser, a_mixed_stream_in_awkward_pieces_keeps_its_order)
{
    // The three letters between the frames are noise and must yield nothing, leaving four items.
    const QByteArray stream = sentence + "\r\n" + frame(3, position_payload()) + "zaj" + frame(3, position_payload(), 0xFF, 0xFF)
                              + "$GPGLL,4728.1234,N,01903.4567,E\r\n";
    for (const QList<int>& pieces : {QList<int>{1}, QList<int>{7}, QList<int>{29}, QList<int>{1, 7, 29}, QList<int>{3, 13}}) {
        const QList<received> got = feed_in_pieces(stream, pieces);
        ASSERT_EQ(got.size(), 4) << pieces[0];
        EXPECT_TRUE(got[0].sentence);
        EXPECT_TRUE(got[1].frame && got[1].frame->position);
        EXPECT_TRUE(got[2].frame && got[2].frame->position) << "a sender byte 255 is no end mark";
        EXPECT_EQ(got[2].frame->sender, QStringLiteral("FFFF"));
        EXPECT_TRUE(got[3].sentence);
    }
}

TEST(stream_parser, a_frame_without_its_end_mark_by_position_32_loses_12_bytes)
{
    QByteArray broken = frame(3, position_payload());
    broken.chop(1);
    // The frame without its mark has 19 bytes and the filler adds 20, so position 32 passes with
    // no byte 255. The good frame right behind must still be found.
    broken += QByteArray(20, '\x01');
    stream_parser p;
    const QList<received> got = p.feed(broken + frame(3, position_payload()));
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].frame->checksum_ok);
}

TEST(stream_parser, a_checksum_byte_255_is_no_end_mark)
{
    // The last payload byte is chosen so that the frame's bytes sum to 255.
    QByteArray payload = position_payload();
    QByteArray probe = frame(3, payload);
    const int sum = quint8(probe[probe.size() - 2]);
    // With 67 as the last payload byte the frame sums to 194 modulo 256. Raising that byte by 61
    // to 128 brings the sum to 255.
    payload[7] = char((quint8(payload[7]) + 255 - sum + 256) % 256);
    const QByteArray f = frame(3, payload);
    ASSERT_EQ(quint8(f[f.size() - 2]), 255);
    // The first size sends everything at once. The last one ends its first piece on the checksum
    // byte, so the parser sees a 255 there before the real end mark arrives.
    for (const QList<int>& pieces : {QList<int>{int(f.size()) + 33}, QList<int>{1}, QList<int>{int(f.size()) - 1, 1}}) {
        const QList<received> got = feed_in_pieces(f + sentence + "\r\n", pieces);
        ASSERT_EQ(got.size(), 2) << pieces[0];
        ASSERT_TRUE(got[0].frame);
        EXPECT_EQ(got[0].frame->bytes, f);
        EXPECT_TRUE(got[0].frame->checksum_ok);
        EXPECT_TRUE(got[0].frame->position);
        EXPECT_TRUE(got[1].sentence);
    }
}

TEST(stream_parser, a_checksum_255_at_the_last_place_is_read_as_the_end_mark_in_any_pieces)
{
    // 31 bytes that sum to 255, then two bytes 255: the first stands at position 32, where
    // no end mark can follow it, so it ends the frame however the bytes arrive.
    QByteArray payload(21, '\x01');
    QByteArray probe = frame(3, payload);
    probe.chop(2);
    int sum = 0;
    for (char c : probe)
        sum += quint8(c);
    // The 31 bytes sum to 483, which leaves 227. The last payload byte goes from 1 to 29, and the
    // new sum 511 leaves 255.
    payload[20] = char((1 + 255 - sum % 256 + 256) % 256);
    QByteArray f = frame(3, payload);
    f.chop(2);
    ASSERT_EQ(f.size(), 31);
    f += QByteArray(2, '\xFF');
    const QByteArray stream = f + sentence + "\r\n";
    // The cuts at 31 and 32 fall just before and just after the first byte 255, where an early or
    // late decision would show.
    for (const QList<int>& pieces : {QList<int>{int(stream.size())}, QList<int>{1}, QList<int>{31, 1, 1}, QList<int>{32, 5}}) {
        const QList<received> got = feed_in_pieces(stream, pieces);
        ASSERT_EQ(got.size(), 2) << pieces[0];
        ASSERT_TRUE(got[0].frame);
        // The second byte 255 stays outside the frame and must not spoil the sentence after it.
        EXPECT_EQ(got[0].frame->bytes, f.left(32));
        EXPECT_TRUE(got[1].sentence);
    }
}
