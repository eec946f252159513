#include "engines/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engines {

namespace {
int FreeProcessorsNow();
}

void ForEachRow(int count, int threads, const std::function<void(int)>& body) {
  if (count <= 0) return;
  threads = std::clamp(threads, 1, count);
  if (threads > 1) threads = std::min(threads, FreeProcessorsNow());
  std::atomic<int> next{0};
  auto work = [&] {
    for (int r = next.fetch_add(1, std::memory_order_relaxed); r < count;
         r = next.fetch_add(1, std::memory_order_relaxed))
      body(r);
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
}

namespace {

// How many processors the rest of the machine leaves free, from the time all processors spent
// busy less the time this process spent, over the last tenth of a second or more. A helper
// started on a processor that another program holds gets its turn only after that program's
// time slice, and a loop waits for its slowest task: on a busy machine fewer helpers finish
// sooner.
class FreeProcessors {
 public:
  int Now() {
    const auto now = std::chrono::steady_clock::now();
    if (known_ && now - last_ < std::chrono::milliseconds(100)) return free_;
    long long busy = 0, all = 0, self = 0;
    if (!ReadMachine(busy, all) || !ReadSelf(self)) return free_;
    if (known_ && all > all_) {
      // /proc/stat counts ticks summed over processors.
      const double processors = static_cast<double>(processors_);
      const double otherShare = static_cast<double>((busy - busy_) - (self - self_)) / static_cast<double>(all - all_);
      free_ = static_cast<int>(std::lround(processors * (1.0 - std::clamp(otherShare, 0.0, 1.0))));
      free_ = std::max(1, free_);
    }
    known_ = true;
    last_ = now;
    busy_ = busy, all_ = all, self_ = self;
    return free_;
  }

 private:
  static bool ReadMachine(long long& busy, long long& all) {
    FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return false;
    long long v[8] = {};
    const int got = std::fscanf(f, "cpu %lld %lld %lld %lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4],
                                &v[5], &v[6], &v[7]);
    std::fclose(f);
    if (got < 4) return false;
    all = 0;
    for (long long x : v) all += x;
    busy = all - v[3] - v[4];  // less idle and waiting for the disk
    return true;
  }
  static bool ReadSelf(long long& ticks) {
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return false;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The command name may hold spaces; the fields after it are fixed.
    const char* p = std::strrchr(buf, ')');
    unsigned long long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
      return false;
    ticks = static_cast<long long>(utime + stime);
    return true;
  }
  int processors_ = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int free_ = processors_;
  bool known_ = false;
  std::chrono::steady_clock::time_point last_;
  long long busy_ = 0, all_ = 0, self_ = 0;
};

int FreeProcessorsNow() {
  static std::mutex mutex;
  static FreeProcessors free;
  std::lock_guard lock(mutex);
  return free.Now();
}

// Sleeps until *word no longer holds `seen`, and wakes up to `count` such sleepers: the
// process's own futex, with no lock for a woken helper to queue on.
void WaitWhile(std::atomic<std::uint32_t>& word, std::uint32_t seen) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}
void Wake(std::atomic<std::uint32_t>& word, int count) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

class TaskPool {
 public:
  static TaskPool& Get() {
    // Never destroyed: helpers may still be asleep in it when the program ends.
    static TaskPool* pool = new TaskPool;
    return *pool;
  }

  void Run(int count, int threads, const std::function<void(int)>& body) {
    std::unique_lock busy(busy_, std::try_to_lock);
    if (!busy.owns_lock() || threads <= 1 || count <= 1) {
      for (int i = 0; i < count; ++i) body(i);
      return;
    }
    if (count > kMostTasks) {
      // Tasks numbered beyond the state's field go in groups.
      const int group = (count + kMostTasks - 1) / kMostTasks, groups = (count + group - 1) / group;
      const std::function<void(int)> grouped = [&](int g) {
        for (int i = g * group, e = std::min(count, i + group); i < e; ++i) body(i);
      };
      busy.unlock();
      Run(groups, threads, grouped);
      return;
    }
    const int free = FreeProcessorsNow();
    const int helpers = std::min({threads, count, free, kMostHelpers + 1}) - 1;
    if (helpers <= 0) {
      for (int i = 0; i < count; ++i) body(i);
      return;
    }
    if (static_cast<int>(threads_.size()) < helpers) {
      std::lock_guard lock(grow_);
      while (static_cast<int>(threads_.size()) < helpers) threads_.emplace_back([this] { Serve(); });
    }
    // Closed first, so that a helper still reading the last loop's count and body cannot take a
    // task from the new one with them: its claim fails as the state has moved on.
    const std::uint64_t gen = (state_.load(std::memory_order_relaxed) >> 32) + 1;
    state_.store(gen << 32 | kClosed, std::memory_order_seq_cst);
    count_.store(count, std::memory_order_release);
    helpers_.store(helpers, std::memory_order_release);
    body_.store(&body, std::memory_order_release);
    done_.store(0, std::memory_order_release);
    // On a quiet machine helpers wait a moment for the next loop before they sleep: a fire's
    // time step runs several short loops a few tens of microseconds apart, and waking a
    // sleeping thread costs about as much. On a busy machine they sleep at once, leaving the
    // processors to the programs that need them.
    spin_.store(free * 4 >= threads * 3, std::memory_order_relaxed);
    state_.store(gen << 32, std::memory_order_seq_cst);
    wake_.fetch_add(1, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst) > 0) Wake(wake_, helpers);
    Work(gen << 32, false);
    // Only tasks already taken are waited for.
    for (int spins = 0; done_.load(std::memory_order_acquire) < count; ++spins) {
      if (spins < 64)
        CpuRelax();
      else
        std::this_thread::yield();
    }
  }

 private:
  // The state: the loop's generation, the helpers joined and the next task, in one word.
  static constexpr int kMostTasks = (1 << 24) - 64;
  static constexpr int kMostHelpers = 254;
  static constexpr std::uint64_t kClosed = 0xffffffffULL;
  static constexpr int kSpinMicroseconds = 300;

  static void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  // Takes tasks of the loop whose state was seen as `s` until none is left or another loop
  // has begun; a helper first joins, if the loop still wants one.
  void Work(std::uint64_t s, bool helper) {
    const std::uint64_t gen = s >> 32;
    const int count = count_.load(std::memory_order_acquire);
    const int helpers = helpers_.load(std::memory_order_acquire);
    const std::function<void(int)>* body = body_.load(std::memory_order_acquire);
    if (helper) {
      for (;;) {
        if ((s >> 32) != gen || static_cast<int>((s >> 24) & 0xff) >= helpers || static_cast<int>(s & 0xffffff) >= count)
          return;
        if (state_.compare_exchange_weak(s, s + (1ULL << 24), std::memory_order_acq_rel, std::memory_order_acquire)) break;
      }
      s += 1ULL << 24;
    }
    for (;;) {
      if ((s >> 32) != gen) return;
      const int i = static_cast<int>(s & 0xffffff);
      if (i >= count) return;
      if (!state_.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
      (*body)(i);
      done_.fetch_add(1, std::memory_order_release);
      s = state_.load(std::memory_order_acquire);
    }
  }

  // Spins for a short while as long as no loop is announced; true when one is.
  bool SpinWhile(std::uint32_t seen) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
    for (;;) {
      for (int k = 0; k < 32; ++k) {
        if (wake_.load(std::memory_order_acquire) != seen) return true;
        CpuRelax();
      }
      if (std::chrono::steady_clock::now() > until) return false;
    }
  }

  void Serve() {
    std::uint32_t seen = wake_.load(std::memory_order_acquire);
    for (;;) {
      const std::uint64_t s = state_.load(std::memory_order_acquire);
      if ((s & kClosed) != kClosed) Work(s, true);
      if (spin_.load(std::memory_order_relaxed) && SpinWhile(seen)) {
        seen = wake_.load(std::memory_order_acquire);
        continue;
      }
      // Asleep until the next loop is announced.
      for (;;) {
        sleeping_.fetch_add(1, std::memory_order_seq_cst);
        const std::uint32_t now = wake_.load(std::memory_order_seq_cst);
        if (now == seen) WaitWhile(wake_, seen);
        sleeping_.fetch_sub(1, std::memory_order_relaxed);
        const std::uint32_t after = wake_.load(std::memory_order_acquire);
        if (after != seen) {
          seen = after;
          break;
        }
      }
    }
  }

  std::mutex busy_;  // one loop at a time; another caller runs its loop itself
  std::mutex grow_;
  std::vector<std::thread> threads_;
  std::atomic<std::uint64_t> state_{kClosed};
  std::atomic<int> count_{0};
  std::atomic<int> helpers_{0};
  std::atomic<const std::function<void(int)>*> body_{nullptr};
  std::atomic<int> done_{0};
  std::atomic<std::uint32_t> wake_{0};  // announces loops; helpers sleep on it
  std::atomic<int> sleeping_{0};
  std::atomic<bool> spin_{false};
};

}  // namespace

long RangePieces(long n, int threads) {
  return threads <= 1 || n <= 0 ? 1 : std::clamp<long>(n / 256, 1, 8L * threads);
}

void ForEachTask(int count, int threads, const std::function<void(int)>& body) {
  if (count <= 0) return;
  TaskPool::Get().Run(count, threads, body);
}

}  // namespace engines
