// DOS console services and the standard output stream. What the program
// prints goes to the text screen and, in order, to dosvm's standard output
// with CR LF (or a lone CR) turned into LF. A write to it that fails ends
// the run (exit 74) once what could be written is out.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "services.h"
#include "trace.h"

namespace dosvm {

void OutputStream::put(uint8_t ch) {
  if (ch == '\r') {
    if (pendingCR) newline();
    pendingCR = true;
    return;
  }
  if (ch == '\n') {
    pendingCR = false;
    newline();
    return;
  }
  if (pendingCR) {
    pendingCR = false;
    newline();
  }
  if (ch == 7 && terminal && translate) {  // the console rings the bell
    flush();
    emit("\a", 1);
    return;
  }
  if (ch == 0 || ch == 7) return;
  if (ch == 8) {
    if (!line.empty()) line.pop_back();
    else emit("\b", 1);  // the line went out already (to a terminal): let it step back
    return;
  }
  line += char(ch);
  lineOpen = true;
  if (line.size() >= kHeldLineMax) flush();  // a long line goes out in parts; a backspace then steps back
}

void OutputStream::newline() {
  line += '\n';
  emit(line.data(), line.size());
  line.clear();
  lineOpen = false;
}

void OutputStream::flush() {
  emit(line.data(), line.size());
  line.clear();
  if (!error && std::fflush(stdout) != 0) error = errno ? errno : EIO;
}

void OutputStream::emit(const char* bytes, size_t size, bool programText) {
  if (error || size == 0) return;
  std::string screen;
  if (translate && programText) {
    appendScreenText(screen, bytes, size);
    bytes = screen.data(), size = screen.size();
  }
  errno = 0;
  if (std::fwrite(bytes, 1, size, stdout) != size) error = errno ? errno : EIO;
}

bool outputWritten(Machine& m) {
  if (!m.s.out.error) return true;
  m.stopWith(StopKind::Output, kExitOutput, outputErrorText(m.s.out.error));
  m.s.aborted = StopKind::Output;
  return false;
}

std::string outputErrorText(int error) {
  return std::string("cannot write the standard output: ") + std::strerror(error);
}

void OutputStream::finishLine() {
  if (pendingCR || lineOpen) newline();
  pendingCR = false;
}

void consoleWrite(Machine& m, uint8_t ch) {
  screenTeletype(m, ch);
  m.s.out.put(ch);
  outputWritten(m);
}

void consoleWriteError(Machine& m, uint8_t ch) {
  screenTeletype(m, ch);
  m.s.out.flush();
  // CR LF, a lone CR and a lone LF each end one line, as on standard output.
  bool lineEnd = ch == '\n' && m.s.errorPendingCR;
  m.s.errorPendingCR = ch == '\r';
  if (lineEnd) return;
  char c = ch == '\r' ? '\n' : char(ch);
  std::string text;
  if (m.s.translateErrors) appendScreenText(text, &c, 1);
  else text = c;
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// What an engine may serve of the console itself: the text output of
// mode 3 whose vector the program left alone, unless every interrupt is
// traced; the selectors it needs are flat.
ConsoleState Machine::consoleState() {
  ConsoleState c;
  bool text = video.mode == 3 && !vga.graphics && !(traceMask & (kTraceInt | kTraceDos)) &&
              segmentBase(sel(kCodeSel)) == 0 && segmentBase(sel(kDataSel)) == 0;
  c.video = text && !programVector[0x10];
  c.dos = text && !programVector[0x21];
  c.row = video.row, c.col = video.col, c.scrolledSinceMove = video.scrolledSinceMove;
  c.cursorShape = video.cursorShape;
  c.codeSelector = sel(kCodeSel), c.dataSelector = sel(kDataSel);
  c.stubBase = kStubBase, c.stubSize = 256 * 4;
  return c;
}

// The output an engine served: the screen is written already; the stream
// gets the characters and line ends in order, the cursor its new place.
void Machine::onConsoleOutput(const uint16_t* events, size_t count, uint8_t row, uint8_t col, bool scrolledSinceMove) {
  for (size_t i = 0; i < count; i++) {
    if (events[i] == kConsoleEndLine) s.out.finishLine();
    else s.out.put(uint8_t(events[i]));
  }
  outputWritten(*this);
  screenSetCursor(*this, row, col);
  video.scrolledSinceMove = scrolledSinceMove;
}

namespace {

// Reads one key for DOS input and answers its ASCII code (0 for an extended
// key, whose scan code the next read gives, as DOS does).
uint8_t readConsoleChar(Machine& m) {
  if (m.pendingScan >= 0) {
    uint8_t scan = uint8_t(m.pendingScan);
    m.pendingScan = -1;
    return scan;
  }
  uint16_t key = keyWait(m);
  if ((key & 0xFF) == 0 || (key & 0xFF) == 0xE0) {
    m.pendingScan = key >> 8;
    return 0;
  }
  return uint8_t(key);
}

// INT 21h AH=01h: read character with echo
void readCharEcho(Machine& m) {
  uint8_t ch = readConsoleChar(m);
  m.r.setAl(ch);
  if (ch) consoleWrite(m, ch);
}

// INT 21h AH=02h: write character
void writeChar(Machine& m) {
  consoleWrite(m, m.r.dl());
  m.r.setAl(m.r.dl());
}

// INT 21h AH=06h: direct console input and output
void directConsole(Machine& m) {
  if (m.r.dl() != 0xFF) {
    consoleWrite(m, m.r.dl());
    m.r.setAl(m.r.dl());
    return;
  }
  uint16_t key;
  if (!keyPeek(m, key)) {
    m.setZero(true);
    m.r.setAl(0);
    return;
  }
  m.setZero(false);
  m.r.setAl(readConsoleChar(m));
}

// INT 21h AH=07h: read character without echo (also AH=08h)
void readCharNoEcho(Machine& m) { m.r.setAl(readConsoleChar(m)); }

// INT 21h AH=09h: write string ending in '$'
void writeDollarString(Machine& m) {
  uint32_t p = m.linear(m.r.ds, m.r.edx);
  for (uint32_t i = 0;; i++) {
    const uint8_t* c = m.readSpan(p + i, 1);
    if (!c) return m.badPointer(p, i + 1);
    if (*c == '$') break;
    consoleWrite(m, *c);
    if (!serviceInTimeAt(m, i)) return;
  }
  m.r.setAl('$');
}

// INT 21h AH=0Ah: buffered keyboard input (DS:EDX: max, count, characters)
void bufferedInput(Machine& m) {
  uint32_t p = m.linear(m.r.ds, m.r.edx);
  uint8_t* head = m.writeSpan(p, 2);
  if (!head) return m.badPointer(p, 2);
  uint32_t max = head[0];
  if (max == 0) return;
  uint8_t* buf = m.writeSpan(p + 2, max);
  if (!buf) return m.badPointer(p, max + 2);
  uint32_t n = 0;
  for (;;) {
    uint8_t ch = readConsoleChar(m);
    if (ch == 0) {
      readConsoleChar(m);  // the scan code of an extended key
      continue;
    }
    if (ch == '\r') break;
    if (ch == 8) {
      if (n > 0) {
        n--;
        consoleWrite(m, 8), consoleWrite(m, ' '), consoleWrite(m, 8);
      }
      continue;
    }
    if (n + 1 < max) {
      buf[n++] = ch;
      consoleWrite(m, ch);
    }
  }
  buf[n] = '\r';
  head[1] = uint8_t(n);
  consoleWrite(m, '\r');
  consoleWrite(m, '\n');
}

// INT 21h AH=0Bh: check input status
void inputStatus(Machine& m) {
  uint16_t key;
  m.r.setAl(keyPeek(m, key) ? 0xFF : 0x00);
}

// INT 21h AH=0Ch: clear the keyboard buffer, then read (AL = function)
void flushAndRead(Machine& m) {
  uint16_t key;
  while (keyPeek(m, key)) keyWait(m);
  switch (m.r.al()) {
    case 0x01: return readCharEcho(m);
    case 0x06: return directConsole(m);
    case 0x07:
    case 0x08: return readCharNoEcho(m);
    case 0x0A: return bufferedInput(m);
    default: m.r.setAl(0);
  }
}

}  // namespace

const std::vector<ServiceEntry> kDosConsoleServices = {
    {0x01, readCharEcho, "read character with echo"},
    {0x02, writeChar, "write character"},
    {0x06, directConsole, "direct console input and output"},
    {0x07, readCharNoEcho, "read character without echo"},
    {0x08, readCharNoEcho, "read character without echo"},
    {0x09, writeDollarString, "write string"},
    {0x0A, bufferedInput, "buffered keyboard input"},
    {0x0B, inputStatus, "check input status"},
    {0x0C, flushAndRead, "clear keyboard buffer and read"},
};

}  // namespace dosvm
