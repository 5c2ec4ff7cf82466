#pragma once

// Memory touched for the first time is what a virtual machine is slowest at:
// each new page costs a fault, and under a hypervisor that shadows the page
// tables a second trap on its first access. These helpers move that cost
// ahead of the moment the memory is needed, or onto another thread, and where
// the kernel offers huge pages, pay it once for each 2 MiB instead of for
// each 4 KiB.

#include <cstddef>
#include <cstdint>

namespace runtime {

// Maps every page of a block of memory the program is about to write, in one
// call, and touches each once. Leaves the contents as they are: it only reads.
void prefault(const void* data, std::size_t size);

struct MemoryRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    [[nodiscard]] std::size_t size() const { return end - begin; }
};

// Has the allocator's main heap grow now, and from then on keep at least
// `ahead` bytes free at its top, and returns `ahead` bytes of the part that
// is new: memory the allocator will hand out next, which no one has touched
// yet. Where the kernel gives huge pages on request, the whole huge pages of
// the new part are asked for them. For the whole run, every thread draws on
// the main heap. Uses documented allocator controls only; empty where the
// allocator refuses them (a sanitizer's, say) or does not draw on the
// program break.
MemoryRange growHeapAhead(std::size_t ahead);

// Hands the pages of memory the program has freed back to the system: what
// is free at the heap's top, and whole pages inside free blocks below it.
// The blocks themselves stay with the allocator.
void releaseFreedMemory();

// The size of the huge pages the kernel backs memory with when asked
// (madvise), or 0 when it does not.
std::size_t hugePageSizeOnRequest();

} // namespace runtime
