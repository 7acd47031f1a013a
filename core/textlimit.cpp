// Cutting a text to the program's limit.
#include "textlimit.h"
#include "codepage.h"
#include "utf8.h"

std::string CUT_TO_LIMIT(const std::string &text)
{
    return text.substr(0, CUT_LENGTH(text, TEXT_LIMIT - 1, PROGRAM_TEXT_IS_UTF8()));
}
