// (being written) collections between the settings file and the window
#include "ui.h"
void LOAD_COLLECTION_NAMES() {}
void LOAD_COLLECTION(int32_t) {}
int32_t SAVE_COLLECTION(int32_t) { return 1; }
