/*
 * Makes one system call fail with a chosen errno by installing a seccomp filter on a new thread.
 * That thread runs the caller's work and is then joined. Any exception from work is carried back
 * and thrown again on the calling thread. The filter dies with its thread, so the rest of the
 * process is untouched.
 */
#include "support/syscallfault.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <exception>
#include <thread>

namespace sandbox {

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
// With kArch at 0, failOnThisThread returns false at once, so work never runs.
constexpr unsigned kArch = 0;  // not set up here
#endif

// For the calling thread only, and for good: it ends with the thread.
bool failOnThisThread(long syscallNumber, int err) {
    if (kArch == 0) return false;
    // Calls reported under another architecture are allowed. A call whose number matches gets
    // SECCOMP_RET_ERRNO with err in the low data bits, so err 5 makes it return -1 with errno 5.
    // Every other call is allowed.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(syscallNumber), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(err) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // The kernel refuses a filter from an unprivileged thread unless no_new_privs is set first.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

}  // namespace

bool withFailingSyscall(long syscallNumber, int err, const std::function<void()>& work) {
    bool filtered = false;
    std::exception_ptr thrown;
    std::thread thread([&] {
        filtered = failOnThisThread(syscallNumber, err);
        if (!filtered) return;
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
    });
    // The thread writes filtered and thrown by reference, so both are read only after the join.
    thread.join();
    if (thrown) std::rethrow_exception(thrown);
    return filtered;
}

}  // namespace sandbox
