// The processor time of this process (all its threads), for time limits that must hold on a
// busy machine too: other processes taking the processors do not count against the code
// measured. Not for waits: a blocked call takes no processor time.
#pragma once
#include <time.h>

#include <chrono>

namespace test_support {

struct ProcessorClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ProcessorClock>;
  static constexpr bool is_steady = true;
  static time_point now() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
  }
};

}  // namespace test_support
