// Unicorn 2.0.x sends every guest store through notdirty_write(), which
// builds and frees a "page collection" (a GTree and its nodes) for each store,
// although Unicorn's page locks do nothing. That allocation is most of the
// cost of a store (about 0.12 us of 0.15 us). Later Unicorn releases dropped
// it (unicorn-engine/unicorn#1838); QEMU's own user-mode build does the same
// with a NULL collection, which every user of the collection accepts.
//
// The library calls these two functions through its PLT, so defining them in
// the executable replaces them. For another Unicorn than 2.0.x they forward
// to the library's own functions unchanged.
#include <dlfcn.h>
#include <unicorn/unicorn.h>

#include <cstdint>

namespace {

// Decided once, before main(): the wrappers below run on every guest store.
const bool storeFixApplies = [] {
  unsigned major = 0, minor = 0;
  uc_version(&major, &minor);
  return major == 2 && minor == 0;
}();

}  // namespace

extern "C" {

void* page_collection_lock_x86_64(void* uc, uint64_t start, uint64_t end) {
  if (storeFixApplies) return nullptr;
  using Lock = void* (*)(void*, uint64_t, uint64_t);
  static Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "page_collection_lock_x86_64"));
  return real ? real(uc, start, end) : nullptr;
}

void page_collection_unlock_x86_64(void* set) {
  if (storeFixApplies || !set) return;
  using Unlock = void (*)(void*);
  static Unlock real = reinterpret_cast<Unlock>(dlsym(RTLD_NEXT, "page_collection_unlock_x86_64"));
  if (real) real(set);
}

}  // extern "C"
