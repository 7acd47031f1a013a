// UTF-8 text: whether bytes are valid UTF-8 throughout, and where to cut a
// text so that it keeps at most a number of characters. Platform-free.
#pragma once
#include <cstddef>
#include <string_view>

// Valid UTF-8: no broken or overlong sequence, no surrogate, nothing past U+10FFFF.
bool IS_UTF8(std::string_view s);
// The length in bytes of the longest start of s that holds at most `chars`
// characters, counted as the platform counts them (UTF-16 units: a character
// past U+FFFF counts two) when utf8 is true, else one a byte. A UTF-8 text
// is never cut inside a sequence.
size_t CUT_LENGTH(std::string_view s, size_t chars, bool utf8);
