// The --mouse script: one state per position read of the program.
#include "mouse_script.h"

#include <algorithm>
#include <cstdio>

#include "machine.h"
#include "option_numbers.h"
#include "services.h"

namespace dosvm {

namespace {

// The whole numbers of `text` separated by commas, each strictly read and
// at most `max`; nothing when one is not such a number.
std::optional<std::vector<int>> numbersOf(const std::string& text, uint64_t max) {
  std::vector<int> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = std::min(text.find(',', start), text.size());
    std::optional<uint64_t> n = parseWholeNumber(text.substr(start, end - start), max);
    if (!n) return std::nullopt;
    out.push_back(int(*n));
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string parseMouseScript(const std::string& text, std::vector<MouseStep>& steps) {
  constexpr uint64_t kMaxCoordinate = 32767, kMaxReads = 1'000'000'000;
  steps.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = std::min(text.find(';', start), text.size());
    std::string item = text.substr(start, end - start);
    MouseStep s;
    size_t star = item.find('*');
    if (star != std::string::npos) {
      std::optional<std::vector<int>> count = numbersOf(item.substr(star + 1), kMaxReads);
      if (!count || count->size() != 1 || (*count)[0] < 1)
        return "\"" + item + "\": the count after * must be a number above 0";
      s.reads = (*count)[0];
    }
    std::optional<std::vector<int>> state = numbersOf(item.substr(0, star), kMaxCoordinate);
    if (!state || state->size() < 2 || state->size() > 3 || (state->size() == 3 && (*state)[2] > 7))
      return "\"" + item + "\" is not X,Y or X,Y,BUTTONS (0 to 32767, buttons 0 to 7), optionally followed by *N";
    s.x = (*state)[0], s.y = (*state)[1], s.buttons = state->size() == 3 ? (*state)[2] : 0;
    steps.push_back(s);
    start = end + 1;
  }
  return "";
}

namespace {

// INT 33h AX=0003h: get position and buttons, taking the next scripted state
void getScriptedMouse(Machine& m) {
  const std::vector<MouseStep>& script = m.s.opt.mouseScript;
  if (m.s.mouseNext < script.size()) {
    const MouseStep& s = script[m.s.mouseNext];
    if (++m.s.mouseReads >= s.reads) m.s.mouseNext++, m.s.mouseReads = 0;
    m.mouse.x = std::clamp(s.x, m.mouse.minX, m.mouse.maxX);
    m.mouse.y = std::clamp(s.y, m.mouse.minY, m.mouse.maxY);
    m.mouse.buttons = s.buttons;
  }
  for (const ServiceEntry& e : kMouseServices)
    if (e.function == 0x0003) return e.run(m);
}

}  // namespace

const std::vector<ServiceEntry> kMouseScriptServices = {
    {0x0003, getScriptedMouse, "get position and buttons"},
};

}  // namespace dosvm
