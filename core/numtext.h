// Number text: the fixed text forms of numbers used in the settings file, the
// file rows, the list view and the summary line, and the one rule that reads
// numbers back. Independent of locale and regional settings; no <windows.h>.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Digits only, "-" for negatives; more than 15 digits take the exponent form
// ("1.23456789012346E+15"), rounded half to even on the 16th digit alone.
std::string PLAIN_FORM(int64_t n);
std::string PLAIN_FORM_U(uint64_t n);

// The plain form with the given precision (15 or 7 significant digits),
// preceded by one blank unless the number is negative.
std::string BLANK_LED_FORM(int64_t n, int precision);
std::string BLANK_LED_FORM_U(uint64_t n, int precision);

// Mask "#,###": every digit, "," between groups of three; digits past the
// 18th significant one are rounded (half to even on the 19th) and written 0.
std::string GROUPED_FORM(int64_t n);
std::string GROUPED_FORM_U(uint64_t n);

// Mask "* #######,": the digits (and sign) padded with blanks in front to 9
// characters, then grouped as above; separators come on top of the 9.
std::string SIZE_CELL_FORM(int64_t n);
std::string SIZE_CELL_FORM_U(uint64_t n);

// What the text-to-number rule read from a text: the sign and the whole part
// of the magnitude, exact below 2^64 and saturated at 2^64 - 1 above. The
// program reads only whole numbers and sizes; a fraction matters only to the
// rounding of TEXT_TO_U16, which works on the digits. Zero is never negative.
struct TextNumber {
    bool negative;
    uint64_t whole;
};

// Skips leading blanks, tabs and line feeds, reads [+-]digits[.digits][(E|e|D|d)[+-]digits]
// and ignores the rest; no digits give 0 (".5" reads as 0.5). Never fails.
TextNumber TEXT_TO_NUMBER(std::string_view text);

// The rule's result as a byte size (negative and fractional values taken
// toward zero, clamped to the 64-bit range).
uint64_t TEXT_TO_SIZE(std::string_view text);

// The rule's result rounded half to even and cut to its low 16 bits, as the
// date, time and option values of the settings file are read. Worked on the
// exact decimal value, so huge values keep their true low 16 bits
// ("65537" -> 1, "1E20" -> 0) and negatives wrap ("-1" -> 65535).
uint16_t TEXT_TO_U16(std::string_view text);
