#include "runtime/Memory.h"

#include <cstdlib>
#include <limits>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace runtime {

namespace {
    std::uintptr_t pageSize()
    {
        static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        return page;
    }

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

MemoryRange growHeapAhead(std::size_t ahead)
{
#ifdef __GLIBC__
    const std::uintptr_t page = pageSize();
    if (page == 0 || ahead == 0 || ahead > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const std::uintptr_t before = programBreak();
    if (mallopt(M_TOP_PAD, static_cast<int>(ahead)) == 0)
        return {};
    // Two blocks each just below the size the allocator would map on its own
    // are served from the heap, and what a fresh heap has left cannot hold
    // both: the second has the heap grow, now by `ahead` more. Freed again,
    // the padding stays with the heap.
    constexpr std::size_t block = 120u << 10;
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
    return { begin, after };
#else
    (void)ahead;
    return {};
#endif
}

} // namespace runtime
