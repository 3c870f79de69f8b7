#include "rseq_off.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

#if __has_include(<sys/rseq.h>)
#include <sys/rseq.h>
#endif

namespace common {

bool leaveRestartableSequences() {
#if defined(RSEQ_SIG) && defined(SYS_rseq)
    if (__rseq_size == 0) return false;
    auto *area = reinterpret_cast<struct rseq *>(static_cast<char *>(__builtin_thread_pointer()) +
                                                 __rseq_offset);
    // The length must be the one the area was registered with: the whole struct, for the C
    // libraries whose __rseq_size gives only the part in use.
    for (unsigned len : {static_cast<unsigned>(sizeof(struct rseq)), __rseq_size})
        if (syscall(SYS_rseq, area, len, RSEQ_FLAG_UNREGISTER, RSEQ_SIG) == 0) return true;
#endif
    return false;
}

}  // namespace common
