// The process's limits against the program's needs.
#include "process/Limits.h"

#include <sys/resource.h>

namespace runtime {

// Checks open files before address space and returns only the first limit that falls short, so a
// process low on both hears of open files alone.
std::optional<std::string> refusedLimit()
{
    rlimit files {};
    // Only the soft limit counts; an unlimited limit passes, and so does a failed getrlimit.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < filesNeeded)
        return "the open files allowed (ulimit -n " + std::to_string(files.rlim_cur) + ") are fewer than the "
            + std::to_string(filesNeeded) + " the program needs";
    rlimit space {};
    // rlim_cur is in bytes and is shown in KiB to match ulimit -v; the need of 512 << 20 bytes,
    // shifted right by 20, reads 512 MiB.
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY && space.rlim_cur < addressSpaceNeeded)
        return "the address space allowed (ulimit -v " + std::to_string(space.rlim_cur / 1024) + " KiB) is below the "
            + std::to_string(addressSpaceNeeded >> 20) + " MiB the program needs";
    return std::nullopt;
}

} // namespace runtime
