// The watchdog thread (see watchdog.h).
#include "watchdog.h"

namespace dosvm {

Watchdog::Watchdog(std::chrono::milliseconds period) : period_(period), thread_([this] { loop(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

Watched* Watchdog::watch(Watched* watched) {
  std::lock_guard<std::mutex> lock(mutex_);
  Watched* before = watched_;
  watched_ = watched;
  return before;
}

// The call is made under the lock, so what it watches cannot be replaced
// or destroyed meanwhile.
void Watchdog::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, period_, [this] { return quit_; })) {
    if (watched_) watched_->onWatchdog();
  }
}

}  // namespace dosvm
