// Files and folders dropped on the main window (from Explorer, or under
// Wine from a Unix file manager, which Wine turns into the same drop): the
// paths read from the drop and added as Add files adds files, a folder with
// its whole tree.
#include "ui.h"
#include <vector>

void ON_DROP_FILES(HDROP drop)
{
    std::vector<std::string> paths;
    std::vector<std::wstring> refused;
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; i++) {
        UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::vector<char> path((size_t)length + 1, 0);
        if (!length || DragQueryFileA(drop, i, path.data(), length + 1) != length) continue;
        // A name the code page cannot hold reaches its file by its short name.
        std::vector<std::string> one(1, path.data());
        if (KEEP_FINDABLE_NAMES(one, refused)) paths.push_back(one[0]);
    }
    DragFinish(drop);
    // While a stamp or a load runs, a drop is ignored, as a click would be.
    if (!IS_BUSY()) ADD_PATHS(paths, TreeChoices());
    REPORT_LOST_NAMES(refused);
}
