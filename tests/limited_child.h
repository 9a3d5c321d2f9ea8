// For tests that run their steps in a child process (a death test of the threadsafe style) under an
// address-space limit, as a user does with ulimit -v: the limit is what the child maps at the time
// plus some room. A child ends with EndChild, after removing what it wrote: no destructor runs then.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/memory.h"

// Runs `call` (an expression) in a child process, ended by SIGALRM should it wait for ever, and expects it
// to end with EndChild and no failures, whose text the test's failure then shows.
#define EXPECT_CHILD_PASSES(...)                                                                            \
  do {                                                                                                      \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                                         \
    EXPECT_EXIT({ alarm(testing_support::kChildSeconds); (__VA_ARGS__); }, testing::ExitedWithCode(0), ""); \
  } while (false)

namespace testing_support {

// Long enough for any child.
inline constexpr unsigned kChildSeconds = 120;

// Limits the address space to what is mapped now plus `room` bytes, or with no room back to the hard
// limit; false when it cannot be set.
inline bool LimitAddressSpace(std::optional<uint64_t> room) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = room ? platform::AddressSpaceUsedBytes() + *room : limit.rlim_max;
  return setrlimit(RLIMIT_AS, &limit) == 0;
}
inline bool LiftAddressSpaceLimit() { return LimitAddressSpace(std::nullopt); }

// Exit code 0 when `failures` is empty, else 1 with them on stderr.
[[noreturn]] inline void EndChild(const std::string& failures) {
  if (!failures.empty()) std::fprintf(stderr, "%s\n", failures.c_str());
  std::_Exit(failures.empty() ? 0 : 1);
}

}  // namespace testing_support
