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
// the new part are asked for them. For the whole run, the main heap keeps
// that much room at its top when it grows or shrinks (M_TOP_PAD, which also
// fixes glibc's threshold for mapping large blocks on their own at its
// default). Uses documented allocator controls only; empty where the
// allocator refuses them (a sanitizer's, say) or does not draw on the program
// break.
MemoryRange growHeapAhead(std::size_t ahead);

// The size of the huge pages the kernel backs memory with when asked
// (madvise), or 0 when it does not.
std::size_t hugePageSizeOnRequest();

} // namespace runtime
