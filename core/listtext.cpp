// The lines a message box lists.
#include "listtext.h"

std::string LISTED_LINES(const std::vector<std::string> &lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size() && i < BOX_LINES_AT_MOST; i++) text += "\n" + lines[i];
    // Exactly 20 lines get no count, 21 end in "... and 1 more"; the test also keeps the unsigned
    // subtraction from wrapping.
    if (lines.size() > BOX_LINES_AT_MOST) text += "\n... and " + std::to_string(lines.size() - BOX_LINES_AT_MOST) + " more";
    return text;
}
