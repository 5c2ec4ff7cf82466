// Memory made ready ahead of its use: the pages are there afterwards, their
// contents unchanged, and the heap really grows ahead of the allocations.

#include "runtime/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

#if defined(__SANITIZE_ADDRESS__)
constexpr bool allocatorUsesBreak = false;
#else
constexpr bool allocatorUsesBreak = true;
#endif

TEST(Prefault, MapsEveryPageOfAnUnalignedBlockAndKeepsItsBytes)
{
    const std::size_t pages = 9;
    void* mapping = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapping);
    // Written on two pages only: the rest of the mapping is not there yet.
    std::memset(bytes + 100, 0x5A, 200);
    std::memset(bytes + 7 * page + 3, 0xA5, 50);

    // From inside the first page to inside the last one.
    runtime::prefault(bytes + 100, (pages - 1) * page);

    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(mapping, pages * page, resident.data()), 0);
    for (std::size_t i = 0; i < pages; ++i)
        EXPECT_TRUE(resident[i] & 1) << "page " << i << " of " << pages;
    for (std::size_t i = 0; i < 200; ++i)
        ASSERT_EQ(bytes[100 + i], 0x5A) << "byte " << i;
    for (std::size_t i = 0; i < 50; ++i)
        ASSERT_EQ(bytes[7 * page + 3 + i], 0xA5) << "byte " << i;
    EXPECT_EQ(bytes[page], 0);
    munmap(mapping, pages * page);
}

TEST(GrowHeapAhead, LaterAllocationsComeFromTheNewPartWithoutTheHeapGrowingAgain)
{
    constexpr std::size_t ahead = 1u << 20;
    const runtime::MemoryRange fresh = runtime::growHeapAhead(ahead);
    if (!allocatorUsesBreak) {
        EXPECT_EQ(fresh.size(), 0u) << "a sanitizer's allocator does not draw on the program break";
        return;
    }
    ASSERT_EQ(fresh.size(), ahead);
    const auto breakNow = reinterpret_cast<std::uintptr_t>(sbrk(0));
    EXPECT_LE(fresh.end, breakNow);
    EXPECT_EQ(fresh.begin % page, 0u);

    // A block too large for the allocator's lists of small free blocks comes
    // from the new part, and the break stays where it is.
    void* large = std::malloc(ahead / 16);
    ASSERT_NE(large, nullptr);
    const auto at = reinterpret_cast<std::uintptr_t>(large);
    EXPECT_GE(at, fresh.begin);
    EXPECT_LT(at, fresh.end);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sbrk(0)), breakNow);
    std::free(large);
}

} // namespace
