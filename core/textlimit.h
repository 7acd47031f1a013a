// The one limit on the texts the program passes around: a path, a settings
// value, a list entry or a cell holds at most 259 characters, what a buffer
// of 260 with its terminator holds. Longer texts are cut, never refused.
// Platform-free: no <windows.h>.
#pragma once

enum { TEXT_LIMIT = 260 };
