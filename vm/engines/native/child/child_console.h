// The text output the native engine's child serves itself (child_console.cpp).
#pragma once

#include <ucontext.h>

#include "protocol.h"

namespace dosvm::native {

// What the child needs for it: the console page, and guest memory as the
// child maps it.
struct ChildConsole {
  ConsolePage* page = nullptr;
  uint8_t* guest = nullptr;
  uint32_t memorySize = 0;
};

// In the child's signal handler: serves the trapped INT at CS:EIP when it
// is text output the page offers and everything it needs is at hand, then
// moves EIP past it. Answers false, having changed nothing, for anything
// the parent is to serve.
bool serveConsole(const ChildConsole& console, greg_t* g);

}  // namespace dosvm::native
