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

Engine* Watchdog::watch(Engine* engine) {
  std::lock_guard<std::mutex> lock(mutex_);
  Engine* before = engine_;
  engine_ = engine;
  return before;
}

// The engine is stopped under the lock, so it cannot be replaced or
// destroyed meanwhile.
void Watchdog::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, period_, [this] { return quit_; })) {
    if (engine_) engine_->stop();
  }
}

}  // namespace dosvm
