// The real-mode stub (stub/stub.asm, assembled by the build) as bytes inside
// stubit, so that nothing has to lie beside the executable.
#pragma once

#include <cstddef>

namespace stubit {

extern const unsigned char kStub[];
extern const std::size_t kStubSize;

}  // namespace stubit
