// The stack the file list's quicksort needs. A middle-key pivot is quadratic
// on a rising-then-falling order; taking the smaller side by recursion and
// the larger by the loop keeps the depth logarithmic even then. The sort runs
// on a thread of its own whose stack is filled with a pattern first; the
// deepest byte overwritten afterwards is the depth it used.
#include "filelist.h"
// mingw-w64's NtCurrentTeb reads the thread block through a zero-length
// array, which GCC 12 takes for a read out of bounds once it is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
#include <windows.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const unsigned char PAINT = 0xA5;
const SIZE_T STACK_BYTES = 32u << 20;   // committed at the start, so all of it can be painted
const size_t PAINT_MARGIN = 256;        // left alone below the painting frame

struct DEPTH_RUN {
    size_t used = 0;
    bool painted = false;
};

// Fills the stack below this frame, sorts, and measures from the frame
// down. The filling and the scan are plain loops through a volatile pointer:
// a call (to memset, say) would put its own frame in the painted part.
// Addresses are compared as numbers: the stack below this frame is no
// object of the language, and the compiler may drop pointer comparisons
// across objects.
__attribute__((noinline)) size_t PAINT_SORT_MEASURE(uintptr_t low)
{
    volatile unsigned char here = 0;
    uintptr_t top = (uintptr_t)&here - PAINT_MARGIN;
    for (uintptr_t a = low; a < top; a++) *(volatile unsigned char *)a = PAINT;
    SORT_ROWS(1, false);
    uintptr_t a = low;
    while (a < top && *(volatile unsigned char *)a == PAINT) a++;
    return (size_t)(top - a);
}

DWORD WINAPI SORT_THREAD(void *param)
{
    DEPTH_RUN *run = (DEPTH_RUN *)param;
    NT_TIB *tib = (NT_TIB *)NtCurrentTeb();
    // The lowest committed page and the guard page above it stay unpainted.
    uintptr_t low = (uintptr_t)tib->StackLimit + 2 * 4096;
    if ((uintptr_t)tib->StackBase - low < STACK_BYTES / 2) return 0;
    run->painted = true;
    run->used = PAINT_SORT_MEASURE(low);
    return 0;
}

DEPTH_RUN SORT_ON_OWN_STACK()
{
    DEPTH_RUN run;
    HANDLE thread = CreateThread(nullptr, STACK_BYTES, SORT_THREAD, &run, 0, nullptr);
    if (!thread) return run;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return run;
}

std::string NAME(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "f%06d.txt", n);
    return buf;
}

void FILL_ROWS(const std::vector<int> &order)
{
    RESET_FILE_LIST();
    for (int n : order) ASSERT_NE(APPEND_FILE_ROW(MAKE_FILE_ROW(NAME(n), "C:\\d\\", 1, "x", "")), 0);
}

TEST(FileListSort, StackStaysShallowOnARisingThenFallingOrderOf100000Rows)
{
    const int N = 100000;
    std::vector<int> organPipe;
    for (int i = 0; i < N / 2; i++) organPipe.push_back(2 * i);
    for (int i = N / 2 - 1; i >= 0; i--) organPipe.push_back(2 * i + 1);
    FILL_ROWS(organPipe);
    DEPTH_RUN run = SORT_ON_OWN_STACK();
    if (!run.painted) GTEST_SKIP() << "the sorting thread's stack was not committed whole, so it cannot be painted";

    ASSERT_EQ(g_fileCount, N);
    for (int i = 0; i < N; i++) ASSERT_EQ(std::string(ROW_FIELD(g_fileRows[(size_t)i], 1)), NAME(i)) << i;
    // At most 17 levels (log2 of the rows) of a frame of some hundred bytes;
    // recursing into the larger side instead takes about 11 MB here.
    std::printf("[ depth    ] %zu bytes of stack for sorting 100,000 rows\n", run.used);
    EXPECT_LT(run.used, 64u * 1024);
}

} // namespace
