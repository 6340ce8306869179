#pragma once

#include <functional>

// A system call that fails for real: work runs on a thread of its own on which
// the kernel answers every call of syscallNumber with errno err (a seccomp
// filter on that thread alone; nothing in the program is replaced). An
// exception that work throws is thrown again here. False, with work not run,
// where the filter cannot be set.
namespace sandbox {

bool withFailingSyscall(long syscallNumber, int err, const std::function<void()>& work);

}  // namespace sandbox
