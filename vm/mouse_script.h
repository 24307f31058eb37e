// Scripted mouse states for tests: --mouse X,Y[,BUTTONS][*N][;...] gives
// the states that the mouse driver's position reads (INT 33h AX=0003h)
// answer one after the other, each for N reads (1 when not given; a BASIC
// program reading MOUSEX, MOUSEY, MOUSEL and MOUSER makes 4); after the
// last, the mouse stays where it is.
#pragma once

#include <string>
#include <vector>

namespace dosvm {

struct ServiceEntry;

struct MouseStep {
  int x = 0, y = 0, buttons = 0;
  int reads = 1;  // position reads that this state answers
};

// Answers "" and the steps, or what is wrong with the text.
std::string parseMouseScript(const std::string& text, std::vector<MouseStep>& steps);

// INT 33h AX=0003h with the script: the next state, then the usual answer.
extern const std::vector<ServiceEntry> kMouseScriptServices;

}  // namespace dosvm
