// (being written) stamping the files of the collection on show
#include "ui.h"
void STAMP_COLLECTION() {}
int32_t STAMP_FILE(const std::string &, int32_t) { return 0; }
