// INT 21h system functions: vectors, date and time, version, PSP and DTA,
// and program end.
#include <cstdio>
#include <ctime>

#include "services.h"

namespace dosvm {

namespace {

// INT 21h AH=1Ah: set disk transfer address (DS:EDX)
void setDta(Machine& m) { m.dta = m.linear(m.r.ds, m.r.edx); }

// INT 21h AH=2Fh: get disk transfer address (ES:EBX)
void getDta(Machine& m) {
  m.r.es = m.sel(kDataSel);
  m.r.ebx = m.dta;
}

// INT 21h AH=25h: set interrupt vector (AL, DS:EDX). The flat data selector
// in DS stands for the flat code selector, as with the DOS extender; a DS
// that is neither it nor a code selector leaves the vector as it was (carry
// set, AX=8022h).
void setVector(Machine& m) {
  uint8_t n = m.r.al();
  FarPointer handler{m.r.ds == m.sel(kDataSel) ? m.sel(kCodeSel) : m.r.ds, m.r.edx};
  if (!m.codeSelector(handler.selector)) return m.failWith(0x8022);
  m.pmVectors[n] = handler;
  m.programVector[n] = !Machine::isBuiltIn(n, handler);
}

// INT 21h AH=35h: get interrupt vector (AL; ES:EBX)
void getVector(Machine& m) {
  m.r.es = m.pmVectors[m.r.al()].selector;
  m.r.ebx = m.pmVectors[m.r.al()].offset;
}

// INT 21h AH=2Ah: get date (CX year, DH month, DL day, AL weekday)
void getDate(Machine& m) {
  std::tm tm = localTime();
  m.r.setCx(uint16_t(tm.tm_year + 1900));
  m.r.setDh(uint8_t(tm.tm_mon + 1));
  m.r.setDl(uint8_t(tm.tm_mday));
  m.r.setAl(uint8_t(tm.tm_wday));
}

// INT 21h AH=2Ch: get time (CH hour, CL minute, DH second, DL hundredths)
void getTime(Machine& m) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  m.r.setCh(uint8_t(tm.tm_hour));
  m.r.setCl(uint8_t(tm.tm_min));
  m.r.setDh(uint8_t(tm.tm_sec));
  m.r.setDl(uint8_t(hundredths));
}

// INT 21h AH=2Bh/2Dh: set date/time (refused: AL=FFh)
void setDateTime(Machine& m) { m.r.setAl(0xFF); }

// INT 21h AH=30h: get DOS version (AL major, AH minor: 5.0)
void dosVersion(Machine& m) {
  m.r.setAx(0x0005);
  m.r.setBx(0xFF00);
  m.r.setCx(0);
}

// INT 21h AH=33h: Ctrl-Break checking (AL=0 get: DL=0)
void ctrlBreak(Machine& m) {
  if (m.r.al() == 0) m.r.setDl(0);
}

// INT 21h AH=4Ch: terminate with return code (AL). The library's report
// of a run-time error ends the program so: when the executable has the
// entries of its BASIC lines, stderr names the line whose statement failed
// (the program's screen, and the window's strip, hold the error itself).
void terminate(Machine& m) {
  if (m.r.al() == 1 && m.describeAddress(m.r.eip).find("(rt_Error") != std::string::npos) {
    std::string line = m.callingLine();
    if (!line.empty()) std::fprintf(stderr, "dosvm: the run-time error was in %s\n", line.c_str());
  }
  m.stopWith(StopKind::Exit, m.r.al(), "");
}

// INT 21h AH=4Dh: get return code of the last child (AX)
void childReturnCode(Machine& m) {
  m.r.setAx(m.childReturnCode);
  m.childReturnCode = 0;
}

// INT 21h AH=62h: get PSP (BX: a selector whose base is the PSP; also AH=51h)
void getPsp(Machine& m) { m.r.setBx(m.sel(kPspSel)); }

// INT 21h AH=0Dh: disk reset
void diskReset(Machine&) {}

// INT 21h AH=36h: get free disk space (AX sectors per cluster, BX free clusters,
// CX bytes per sector, DX total clusters)
void freeSpace(Machine& m) {
  m.r.setAx(8);
  m.r.setBx(0x8000);
  m.r.setCx(512);
  m.r.setDx(0xFFFF);
}

}  // namespace

const std::vector<ServiceEntry> kDosSystemServices = {
    {0x0D, diskReset, "disk reset"},
    {0x1A, setDta, "set disk transfer address"},
    {0x2F, getDta, "get disk transfer address"},
    {0x25, setVector, "set interrupt vector"},
    {0x35, getVector, "get interrupt vector"},
    {0x2A, getDate, "get date"},
    {0x2B, setDateTime, "set date"},
    {0x2C, getTime, "get time"},
    {0x2D, setDateTime, "set time"},
    {0x30, dosVersion, "get DOS version"},
    {0x33, ctrlBreak, "Ctrl-Break checking"},
    {0x36, freeSpace, "get free disk space"},
    {0x4C, terminate, "terminate with return code"},
    {0x4D, childReturnCode, "get return code"},
    {0x51, getPsp, "get PSP"},
    {0x62, getPsp, "get PSP"},
};

}  // namespace dosvm
