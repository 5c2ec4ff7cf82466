#include "runtime/Memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace runtime {

namespace {
    std::uintptr_t pageSize()
    {
        static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        return page;
    }

    // Where glibc maps a block on its own once its threshold no longer moves.
    constexpr std::size_t mmapThreshold = 128u << 10;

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
    const std::uintptr_t page = pageSize();
    const std::uintptr_t huge = hugePageSizeOnRequest();
    // Room to start the part on a huge page.
    const std::size_t reserve = ahead + 2 * huge;
    if (page == 0 || ahead == 0 || reserve > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const std::uintptr_t before = programBreak();
    if (mallopt(M_ARENA_MAX, 1) == 0 || mallopt(M_TOP_PAD, static_cast<int>(reserve)) == 0)
        return {};
    // Two blocks each just below the size the allocator would map on its own
    // are served from the heap, and what a fresh heap has left cannot hold
    // both: the second has the heap grow, now by `reserve` more. Freed again,
    // the padding stays with the heap.
    constexpr std::size_t block = mmapThreshold - (8u << 10);
    void* first = std::malloc(block);
    void* second = std::malloc(block);
    escape(first);
    escape(second);
    std::free(second);
    std::free(first);
    const std::uintptr_t after = programBreak();
    const std::uintptr_t begin = (before + page - 1) & ~(page - 1);
    if (after <= begin)
        return {};
    if (huge != 0) {
        const std::uintptr_t hugeBegin = (begin + huge - 1) & ~(huge - 1);
        const std::uintptr_t hugeEnd = hugeBegin + ((ahead + huge - 1) & ~(huge - 1));
        if (hugeEnd <= after && madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE) == 0) {
            // The allocator cuts its next blocks from the bottom of the free
            // space at the heap's top. One block from there up to the huge
            // pages, never written and never freed, has them start there.
            // In glibc a block's memory starts 16 bytes into it, and its size,
            // 8 bytes more than asked for, is rounded up to 16.
            const std::uintptr_t top = programBreak() - mallinfo2().keepcost;
            constexpr std::uintptr_t header = 16;
            if (top + header + 64 <= hugeBegin && hugeBegin - top <= reserve) {
                const std::size_t below = hugeBegin - header - top - 8;
                // Served from the heap, not mapped on its own.
                if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(below + 1)) == 1) {
                    escape(std::malloc(below));
                    mallopt(M_MMAP_THRESHOLD, static_cast<int>(mmapThreshold));
                }
            }
            return { hugeBegin, hugeBegin + ahead };
        }
    }
    return { begin, std::min(after, begin + ahead) };
#else
    (void)ahead;
    return {};
#endif
}

void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace runtime
