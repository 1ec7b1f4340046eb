#include "data/LoaderThread.h"

#include <sys/resource.h>
#include <unistd.h>

namespace banneret {

void SetCurrentThreadPriority(LoaderPriority priority) {
    if (priority == LoaderPriority::Normal)
        return;
    // On Linux the nice value belongs to each thread; raising it needs no privilege. A failure only
    // means the worker competes with the main thread as an equal.
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, current + 5);
}

} // namespace banneret
