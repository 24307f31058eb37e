// stubit's input check under a coverage-guided fuzzer: every file must be
// taken as an object for the linker or refused with a message that names the
// file, never crash or read outside its bytes. The check runs in process;
// the linker is never started.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "object_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "damaged.exe";
  std::vector<unsigned char> bytes(data, data + size);
  bool hasStart = true;
  std::string error = stubit::checkObject(path, bytes, hasStart);
  if (!error.empty() && (error.rfind(path, 0) != 0 || hasStart)) {
    std::fprintf(stderr, "check contract broken: %s (hasStart %d)\n", error.c_str(), int(hasStart));
    std::abort();
  }
  return 0;
}
