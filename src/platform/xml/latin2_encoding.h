#pragma once
// ISO-8859-2, the code page of the exchange and postal files, converted by a table of its
// own rather than through the C library's iconv (which goes through a wide character per
// byte and costs as much as the parse itself): every byte to the same character iconv gives
// it (0x80–0x9F are the C1 controls U+0080–U+009F), and back; a character the code page does
// not hold is refused, so that the parser writes it as a character reference.

#include <libxml/encoding.h>

namespace qaltin::platform::xml {

// The parser's handler for "ISO-8859-2", registered with it on the first call (files that
// name the code page by another of its names go through iconv, as before).
xmlCharEncodingHandlerPtr latin2_encoding();

}  // namespace qaltin::platform::xml
