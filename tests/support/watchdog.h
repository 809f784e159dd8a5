#pragma once
// A bound on a wait the test cannot give a limit of its own (a thread's join,
// a window's close that waits for a worker): a regression fails the test
// program within seconds, saying what did not end, instead of hanging it
// until ctest's limit.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class Watchdog {
  public:
    Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(20))
        : what_(std::move(what)), thread_([this, limit] { Watch(limit); }) {}
    ~Watchdog() {
        {
            std::lock_guard g(lock_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock g(lock_);
        if (wake_.wait_for(g, limit, [&] { return done_; })) return;
        std::fprintf(stderr, "[  FAILED  ] did not end within %lld s: %s\n",
                     static_cast<long long>(limit.count()), what_.c_str());
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(1);
    }

    std::string what_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;  // last: starts once the rest exists
};

}  // namespace testing_support
