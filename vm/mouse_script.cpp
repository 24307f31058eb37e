// The --mouse script: one state per position read of the program.
#include "mouse_script.h"

#include <algorithm>
#include <cstdio>

#include "machine.h"
#include "services.h"

namespace dosvm {

std::string parseMouseScript(const std::string& text, std::vector<MouseStep>& steps) {
  steps.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    MouseStep s;
    std::string state = item;
    size_t star = item.find('*');
    int used = 0;
    if (star != std::string::npos) {
      state = item.substr(0, star);
      std::string count = item.substr(star + 1);
      if (std::sscanf(count.c_str(), "%d%n", &s.reads, &used) != 1 || used != int(count.size()) || s.reads < 1)
        return "\"" + item + "\": the count after * must be a number above 0";
    }
    used = 0;
    int n = std::sscanf(state.c_str(), "%d,%d%n,%d%n", &s.x, &s.y, &used, &s.buttons, &used);
    if (n < 2 || used != int(state.size()) || s.x < 0 || s.y < 0 || s.buttons < 0 || s.buttons > 7)
      return "\"" + item + "\" is not X,Y or X,Y,BUTTONS (buttons 0 to 7), optionally followed by *N";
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
