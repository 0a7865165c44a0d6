#include "platform/xml/latin2_encoding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qaltin::platform::xml {

namespace {

// The characters of the bytes 0xA0–0xFF; the bytes below stand for themselves.
constexpr std::array<char16_t, 96> high = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// Every character of the code page is below U+0800: two bytes of UTF-8 each.
static_assert([] {
    for (const char16_t c : high)
        if (c >= 0x800)
            return false;
    return true;
}());

// The parser's contract for both directions: convert what fits, say in *inlen how much of
// the input was taken and in *outlen how much was written, answer the bytes written (or −2
// for a character the target cannot hold, *inlen then pointing at it).
int to_utf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    const unsigned char* p = in;
    const unsigned char* const in_end = in + *inlen;
    unsigned char* o = out;
    unsigned char* const out_end = out + *outlen;
    while (p < in_end) {
        // The files are mostly ASCII: a run of it is copied whole.
        const unsigned char* run = p;
        const size_t room = size_t(out_end - o);
        const unsigned char* const run_end = in_end - p > std::ptrdiff_t(room) ? p + room : in_end;
        for (std::uint64_t word; run_end - run >= 8; run += 8) {
            std::memcpy(&word, run, 8);
            if (word & 0x8080808080808080u)
                break;
        }
        while (run < run_end && *run < 0x80)
            ++run;
        if (run > p) {
            std::memcpy(o, p, size_t(run - p));
            o += run - p;
            p = run;
            continue;
        }
        if (*p < 0x80 || out_end - o < 2)
            break;  // no room left
        const char16_t c = *p < 0xA0 ? char16_t(*p) : high[*p - 0xA0];
        *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        ++p;
    }
    *outlen = int(o - out);
    *inlen = int(p - in);
    return *outlen;
}

int from_utf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen)
{
    const unsigned char* p = in;
    const unsigned char* const in_end = in + *inlen;
    unsigned char* o = out;
    unsigned char* const out_end = out + *outlen;
    auto done = [&](int answer) {
        *outlen = int(o - out);
        *inlen = int(p - in);
        return answer < 0 ? answer : *outlen;
    };
    while (p < in_end && o < out_end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        // One character of UTF-8; one cut at the end of the input waits for the rest.
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (length == 0)
            return done(-2);
        if (in_end - p < length)
            break;
        char32_t c = b & (0x7F >> length);
        for (int i = 1; i < length; ++i)
            c = (c << 6) | (p[i] & 0x3F);
        int byte = -1;
        if (c >= 0x80 && c < 0xA0) {
            byte = int(c);
        } else {
            for (size_t i = 0; i < high.size(); ++i)
                if (high[i] == c)
                    byte = int(0xA0 + i);
        }
        if (byte < 0)
            return done(-2);
        *o++ = static_cast<unsigned char>(byte);
        p += length;
    }
    return done(0);
}

}  // namespace

xmlCharEncodingHandlerPtr latin2_encoding()
{
    // Registered with the parser as it is made; the parser keeps it to the end of the process.
    static const xmlCharEncodingHandlerPtr handler = xmlNewCharEncodingHandler("ISO-8859-2", &to_utf8, &from_utf8);
    return handler;
}

}  // namespace qaltin::platform::xml
