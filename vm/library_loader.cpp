// Opening a library at its first use (library_loader.h).
#include "library_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

namespace dosvm {

std::string openLibrary(const char* soname, std::initializer_list<LibraryFunction> functions) {
  // RTLD_NOW makes unresolved symbols fail here, where they can be reported, not at a later call.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears the message it returns, so it is called once and kept.
    const char* why = dlerror();
    return std::string("cannot load ") + soname + (why ? std::string(": ") + why : std::string());
  }
  for (const LibraryFunction& f : functions) {
    void* address = dlsym(handle, f.name);
    if (!address) {
      // If the third name is missing, the first two slots already hold addresses, so all are
      // cleared.
      for (const LibraryFunction& g : functions) *g.slot = nullptr;
      return std::string(soname) + " has no function " + f.name + " (too old a version?)";
    }
    *f.slot = address;
  }
  return "";
}

std::string besideProgram(const std::string& file) {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / file;
  // A failed read_symlink gives an empty path, leaving `here` relative; ec rules that out.
  if (ec || access(here.c_str(), R_OK) != 0) return file;
  return here.string();
}

}  // namespace dosvm
