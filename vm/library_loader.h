// Libraries that only some runs need (the window's SDL2, libpng for
// pictures, the Unicorn emulator), opened at their first use instead of at
// every start: loading and relocating them costs more than a short program's
// whole run.
//
// A file that needs one lists its functions once and keeps, for each, a
// pointer of the function's own name and type in its anonymous namespace:
//
//   #define SDL_FUNCTIONS(X) X(SDL_Init) X(SDL_Quit)
//   SDL_FUNCTIONS(DOSVM_FUNCTION_POINTER)
//   ... openLibrary("libSDL2-2.0.so.0", {SDL_FUNCTIONS(DOSVM_FUNCTION_ENTRY)})
//
// The pointers hide the library's declarations inside that file, so its
// calls (and the library header's macros that expand to calls) go through
// them unchanged; nothing in the program refers to the library itself.
#pragma once

#include <initializer_list>
#include <string>

namespace dosvm {

// One function to look up: its name and where its address goes.
struct LibraryFunction {
  const char* name;
  void** slot;
};

#define DOSVM_FUNCTION_POINTER(f) decltype(&::f) f = nullptr;
#define DOSVM_FUNCTION_ENTRY(f) ::dosvm::LibraryFunction{#f, reinterpret_cast<void**>(&f)},

// Opens the library `soname` (searched as the dynamic linker searches,
// dosvm's own run path included) and fills every slot. Answers "" or why the
// library cannot be used, in words for the user; the slots are then left
// empty. The library stays loaded until the process ends.
std::string openLibrary(const char* soname, std::initializer_list<LibraryFunction> functions);

// The path of `file` in the directory of the running program when it is
// there, else `file` itself: a library kept beside dosvm, named by its path
// so that no search can find another (a sanitizer's dlopen searches from its
// own library, without dosvm's run path).
std::string besideProgram(const std::string& file);

}  // namespace dosvm
