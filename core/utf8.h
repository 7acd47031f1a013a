// UTF-8 text: whether bytes are valid UTF-8 throughout, where to cut a
// text so that it keeps at most a number of characters, and one character
// written in it. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The number of continuation bytes a lead byte announces (1 to 3), 0 for a
// byte that cannot start a sequence of more than one byte.
size_t UTF8_CONTINUATIONS(unsigned char lead);
// Whether t may be continuation byte k (from 1) after lead: the second byte's
// range rules out overlong forms, surrogates and values past U+10FFFF.
bool UTF8_CONTINUATION_OK(unsigned char lead, size_t k, unsigned char t);

// Valid UTF-8: no broken or overlong sequence, no surrogate, nothing past U+10FFFF.
bool IS_UTF8(std::string_view s);
// The length in bytes of the longest start of s that holds at most `chars`
// characters, counted as the platform counts them (UTF-16 units: a character
// past U+FFFF counts two) when utf8 is true, else one a byte. A UTF-8 text
// is never cut inside a sequence.
size_t CUT_LENGTH(std::string_view s, size_t chars, bool utf8);
// Appends the UTF-8 form of code point cp (at most U+10FFFF).
void PUT_UTF8(std::string &out, uint32_t cp);
