// Memory faulted in ahead of its use, and the heap grown ahead.
#include "runtime/Memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace runtime {

namespace {
    std::uintptr_t pageSize()
    {
        static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        return page;
    }

    // Blocks the heap grows by: below the size from which glibc maps a block
    // on its own when the heap has no room for it (128 KiB by default).
    constexpr std::size_t growthBlock = 64u << 10;

    std::uintptr_t programBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

    // Keeps an allocation the compiler would otherwise see is never used and
    // leave out, together with its free.
    void escape(void* pointer) { asm volatile("" : : "g"(pointer) : "memory"); }
}

void prefault(const void* data, std::size_t size)
{
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14
#endif
    const std::uintptr_t page = pageSize();
    if (size == 0 || page == 0)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
    // Older kernels refuse the advice, and the pages then come one by one.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    // A hypervisor that shadows the page tables also maps each page on its
    // first touch; a read of one byte a page has it done. Another thread may
    // be writing the same memory meanwhile: a read neither sees nor changes
    // anything it relies on.
    const auto* bytes = static_cast<const volatile unsigned char*>(data);
    for (std::size_t offset = 0; offset < size; offset += page)
        (void)bytes[offset];
}

std::size_t hugePageSizeOnRequest()
{
    // "always" or "madvise" is chosen when one of them is in brackets.
    char mode[128] = {};
    if (FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
        if (!std::fgets(mode, sizeof mode, file))
            mode[0] = 0;
        std::fclose(file);
    }
    const std::string_view chosen(mode);
    if (chosen.find("[always]") == std::string_view::npos && chosen.find("[madvise]") == std::string_view::npos)
        return 0;
    unsigned long long size = 0;
    if (FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
        if (std::fscanf(file, "%llu", &size) != 1)
            size = 0;
        std::fclose(file);
    }
    // A power of two above the page size, or none.
    if (size <= pageSize() || (size & (size - 1)) != 0)
        return 0;
    return static_cast<std::size_t>(size);
}

MemoryRange growHeapAhead(std::size_t ahead)
{
#ifdef __GLIBC__
    // Only documented allocator controls (mallopt(3)): a sanitizer's
    // allocator refuses them, and its program then starts as it would
    // without any of this.
    const std::uintptr_t page = pageSize();
    const std::uintptr_t huge = hugePageSizeOnRequest();
    // Room for `ahead` bytes on whole huge pages wherever the new part starts.
    const std::size_t reserve = ahead + 2 * huge;
    if (page == 0 || ahead == 0 || reserve > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    // For the whole run: the main heap grows, and is trimmed back to,
    // `reserve` bytes beyond what is in use. Other threads keep arenas of
    // their own.
    if (mallopt(M_TOP_PAD, static_cast<int>(reserve)) == 0)
        return {};
    // Blocks the heap serves are taken until it has to grow, by `reserve`
    // more than they need, and given back; what is free at its top then
    // stays with it.
    const std::uintptr_t before = programBreak();
    std::vector<void*> taken;
    taken.reserve(64);
    while (programBreak() == before && taken.size() < taken.capacity()) {
        void* pointer = std::malloc(growthBlock);
        if (!pointer)
            break;
        escape(pointer);
        taken.push_back(pointer);
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        std::free(*it);
    const std::uintptr_t after = programBreak();
    if (after == before || taken.empty())
        return {};
    // The first block came from the bottom of the free space at the heap's
    // top, where the allocator cuts its next blocks again.
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(taken.front()) & ~(page - 1);
    const MemoryRange fresh { begin, std::min(after, begin + ahead) };
    // The whole huge pages inside it are backed by huge pages when first
    // touched.
    if (huge != 0) {
        const std::uintptr_t hugeBegin = (fresh.begin + huge - 1) & ~(huge - 1);
        const std::uintptr_t hugeEnd = after & ~(huge - 1);
        if (hugeBegin < hugeEnd)
            (void)madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    }
    return fresh;
#else
    (void)ahead;
    return {};
#endif
}

} // namespace runtime
