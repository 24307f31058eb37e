// The interrupt router: picks the service of a software interrupt by its
// function number and calls it. It serves nothing itself.
#include <cstdio>
#include <thread>
#include <unordered_map>

#include "services.h"
#include "trace.h"

namespace dosvm {

namespace {

struct Router {
  const char* name;
  bool byAx;                     // select by AX (INT 31h, INT 33h), else by AH
  uint16_t unsupported;          // AX error code for a missing service, 0 = leave AX
  std::unordered_map<uint16_t, ServiceEntry> services;
};

void add(Router& router, const std::vector<ServiceEntry>& table) {
  for (const ServiceEntry& e : table) router.services[e.function] = e;
}

// INT 20h: terminate program
void terminateProgram(Machine& m) { m.stopWith(StopKind::Exit, 0, ""); }

// INT 15h AH=86h: wait CX:DX microseconds
void biosWait(Machine& m) {
  uint32_t micros = (uint32_t(m.r.cx()) << 16) | m.r.dx();
  auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
  if (m.s.deadline && until > *m.s.deadline) until = *m.s.deadline;
  std::this_thread::sleep_until(until);
  if (m.deadlinePassed()) return;
  m.succeed();
}

std::unordered_map<uint8_t, Router> buildRouters() {
  std::unordered_map<uint8_t, Router> r;
  Router& dos = r[0x21] = {"INT 21h", false, 0x0001, {}};
  add(dos, kDosConsoleServices);
  add(dos, kDosFileServices);
  add(dos, kDosDirectoryServices);
  add(dos, kDosSystemServices);
  add(dos, kDosExecServices);
  Router& dpmi = r[0x31] = {"INT 31h", true, 0x8001, {}};
  add(dpmi, kDpmiServices);
  add(dpmi, kDpmiMemoryServices);
  add(dpmi, kDpmiDescriptorServices);
  add(r[0x10] = {"INT 10h", false, 0, {}}, kVideoServices);
  add(r[0x10], kGraphicsVideoServices);  // vga_device.cpp: graphics modes and VESA
  add(r[0x16] = {"INT 16h", false, 0, {}}, kKeyboardServices);
  add(r[0x1A] = {"INT 1Ah", false, 0, {}}, kTimeServices);
  add(r[0x33] = {"INT 33h", true, 0, {}}, kMouseServices);
  add(r[0x33], kMouseScriptServices);    // mouse_script.cpp
  add(r[0x33], kGraphicsMouseServices);  // vga_device.cpp
  add(r[0x08] = {"INT 08h", false, 0, {}}, kTimerServices);  // timer.cpp
  add(r[0x15] = {"INT 15h", false, 0, {}}, {{0x86, biosWait, "wait"}});
  Router& term = r[0x20] = {"INT 20h", false, 0, {}};
  for (uint16_t ah = 0; ah < 256; ah++) term.services[ah] = {ah, terminateProgram, "terminate program"};
  return r;
}

}  // namespace

void routeInterrupt(Machine& m) {
  uint8_t n = m.intNo;
  // A vector the program installed gets the interrupt, unless the interrupt
  // comes from the built-in stub that the program chained to.
  bool fromStub = m.r.cs == m.sel(kStubSel) && m.r.eip == n * 4u + 2;
  if (m.programVector[n] && !fromStub) {
    DOSVM_TRACE(kTraceInt, "INT %02Xh AX=%04X -> program handler %04X:%08X", n, m.r.ax(), m.pmVectors[n].selector,
                m.pmVectors[n].offset);
    char what[16];
    std::snprintf(what, sizeof what, "INT %02Xh", n);
    m.reflectTo(m.pmVectors[n], what);
    return;
  }
  serveBuiltIn(m);
  // Chained to from a program's handler, the stub's IRETD restores the flags
  // saved by the program's INT: give the service's status flags to those.
  if (fromStub) {
    constexpr uint32_t kStatusFlags = 0x08D5;  // OF SF ZF AF PF CF
    uint32_t saved = m.linear(m.r.ss, m.r.esp + 8);
    if (!m.write32(saved, (m.read32(saved) & ~kStatusFlags) | (m.r.eflags & kStatusFlags))) m.frameRefused(saved, 4, "a chained service");
  }
}

void serveBuiltIn(Machine& m) {
  static const std::unordered_map<uint8_t, Router> routers = buildRouters();
  uint8_t n = m.intNo;
  auto router = routers.find(n);
  if (router == routers.end()) {
    DOSVM_TRACE(kTraceInt, "INT %02Xh AX=%04X: no service, ignored", n, m.r.ax());
    return;
  }
  const Router& rt = router->second;
  uint16_t function = rt.byAx ? m.r.ax() : m.r.ah();
  auto service = rt.services.find(function);
  if (service == rt.services.end()) {
    DOSVM_TRACE(kTraceInt, "%s %s=%0*Xh: not emulated", rt.name, rt.byAx ? "AX" : "AH", rt.byAx ? 4 : 2, function);
    if (n == 0x21 && !m.warned[function]) {
      m.warned[function] = true;
      std::fprintf(stderr, "dosvm: INT 21h AH=%02Xh is not emulated (at %s)\n", function,
                   escapeGuestText(m.describeAddress(m.r.eip)).c_str());
    }
    if (rt.unsupported) m.failWith(rt.unsupported);
    return;
  }
  DOSVM_TRACE(kTraceInt, "%s %s=%0*Xh %s (EBX=%08X ECX=%08X EDX=%08X)", rt.name, rt.byAx ? "AX" : "AH",
              rt.byAx ? 4 : 2, function, service->second.title, m.r.ebx, m.r.ecx, m.r.edx);
  service->second.run(m);
}

}  // namespace dosvm
