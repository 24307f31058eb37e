// The watchdog: a thread that stops the running engine every few
// milliseconds, so that the machine looks at the clock, the deadline, the
// timer and the window while the guest code runs with no check of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine.h"

namespace dosvm {

class Watchdog {
 public:
  explicit Watchdog(std::chrono::milliseconds period);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Makes `engine` the one to stop (nullptr: none) and answers the one it
  // replaces, so that a nested run can put it back.
  Engine* watch(Engine* engine);

 private:
  void loop();

  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  Engine* engine_ = nullptr;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace dosvm
