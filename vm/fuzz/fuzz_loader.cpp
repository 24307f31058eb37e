// dosvm's loader under a coverage-guided fuzzer: every file must either load
// into guest memory as an image that the machine can start (inside memory,
// above the machine's own tables, its entry point inside it, its labels in
// order) or be refused with a message that names the file. The bytes are
// checked and copied in process; no guest code runs.
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loader.h"
#include "machine.h"

using namespace dosvm;

namespace {

constexpr const char* kPath = "damaged.exe";

[[noreturn]] void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "loader contract broken: %s: %s\n", what, detail.c_str());
  std::abort();
}

Machine& machine() {
  static Session session;
  static Machine* m = [] {
    auto* mm = new Machine(session, kPath, {});
    uint32_t size = session.opt.memoryMiB << 20;  // the default memory
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) std::abort();
    mm->adoptMemory(static_cast<uint8_t*>(p), size);
    return mm;
  }();
  return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Machine& m = machine();
  std::vector<unsigned char> bytes(data, data + size);
  std::string error = loadImageBytes(m, kPath, bytes);
  if (!error.empty()) {
    if (error.rfind(kPath, 0) != 0) broken("the message does not name the file", error);
    return 0;
  }
  const Image& im = m.image;
  char text[160];
  std::snprintf(text, sizeof text, "entry %08X, image %08X-%08X, code %08X-%08X", im.entry, im.low, im.high,
                im.codeLow, im.codeHigh);
  if (im.low < kImageBase || im.low >= im.high || !m.inRam(im.low, im.high - im.low))
    broken("the image is not inside memory above the tables", text);
  if (im.entry < im.low || im.entry >= im.high) broken("the entry point is outside the image", text);
  if (im.codeLow > im.codeHigh || im.codeLow < im.low || im.codeHigh > im.high)
    broken("the code range is not inside the image", text);
  for (size_t i = 1; i < im.symbols.size(); i++)
    if (im.symbols[i - 1].address > im.symbols[i].address) broken("the labels are out of order", text);
  m.describeAddress(im.entry);  // what a fault message would say
  return 0;
}
