// The watchdog: a thread that, every few milliseconds, lets the machine
// whose code runs look at the clock while the guest code runs with no
// check of its own (Machine::onWatchdog: the BIOS clock, the deadline, and
// a stop of the engine when the machine has something to do).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace dosvm {

// What the watchdog calls, on its own thread.
class Watched {
 public:
  virtual void onWatchdog() = 0;

 protected:
  ~Watched() = default;
};

class Watchdog {
 public:
  explicit Watchdog(std::chrono::milliseconds period);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Makes `watched` the one to call (nullptr: none) and answers the one it
  // replaces, so that a nested run can put it back.
  Watched* watch(Watched* watched);

 private:
  void loop();

  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  Watched* watched_ = nullptr;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace dosvm
