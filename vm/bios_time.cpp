// INT 1Ah, the clock BIOS, and the timer tick count at 0x46C of the BIOS
// data area, which advances 18.2 times a second while the program runs.
#include <ctime>

#include "services.h"

namespace dosvm {

namespace {

constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

}  // namespace

uint8_t toBcd(int v) { return uint8_t((v / 10) << 4 | (v % 10)); }

std::tm localTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

constexpr uint32_t kTicksPerDay = 0x1800B0;  // from midnight to midnight

uint32_t biosTicks(Machine& m) {
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m.s.started).count();
  return uint32_t((m.s.ticksAtStart + uint64_t(elapsed * kTicksPerSecond)) % kTicksPerDay);
}

uint32_t ticksSinceMidnightNow() {
  std::tm tm = localTime();
  return uint32_t((tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * kTicksPerSecond);
}

// When the machine starts: the count is the time of day now, whatever it
// held, so that the forward-only rule below starts from the real time.
void setBiosTicks(Machine& m) {
  __atomic_store_n(reinterpret_cast<uint32_t*>(m.writeSpan(kBdaBase + 0x6C, 4)), biosTicks(m), __ATOMIC_RELAXED);
}

// Also called on the watchdog's thread: the count only moves forward (or
// past midnight), so that of two threads the one that read the clock
// earlier cannot put an older count back.
void updateBiosTicks(Machine& m) {
  auto* count = reinterpret_cast<uint32_t*>(m.writeSpan(kBdaBase + 0x6C, 4));
  uint32_t now = biosTicks(m), old = __atomic_load_n(count, __ATOMIC_RELAXED);
  auto forward = [&] { return old != now && (old >= kTicksPerDay || (now + kTicksPerDay - old) % kTicksPerDay < kTicksPerDay / 2); };
  while (forward() && !__atomic_compare_exchange_n(count, &old, now, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
  }
}

namespace {

// INT 1Ah AH=00h: read tick count (CX:DX ticks since midnight, AL midnight flag)
void readTicks(Machine& m) {
  uint32_t t = biosTicks(m);
  m.r.setCx(uint16_t(t >> 16));
  m.r.setDx(uint16_t(t));
  m.r.setAl(0);
}

// INT 1Ah AH=02h: read real-time clock time (BCD: CH hours, CL minutes, DH seconds)
void readClock(Machine& m) {
  std::tm tm = localTime();
  m.r.setCh(toBcd(tm.tm_hour));
  m.r.setCl(toBcd(tm.tm_min));
  m.r.setDh(toBcd(tm.tm_sec));
  m.r.setDl(0);
  m.succeed();
}

// INT 1Ah AH=04h: read real-time clock date (BCD: CH century, CL year, DH month, DL day)
void readDate(Machine& m) {
  std::tm tm = localTime();
  int year = tm.tm_year + 1900;
  m.r.setCh(toBcd(year / 100));
  m.r.setCl(toBcd(year % 100));
  m.r.setDh(toBcd(tm.tm_mon + 1));
  m.r.setDl(toBcd(tm.tm_mday));
  m.succeed();
}

}  // namespace

const std::vector<ServiceEntry> kTimeServices = {
    {0x00, readTicks, "read tick count"},
    {0x02, readClock, "read real-time clock time"},
    {0x04, readDate, "read real-time clock date"},
};

}  // namespace dosvm
