// Linked into vm_probe_noinval only, an experiment and never a fix: the
// library's check of every store against translated code (its
// tb_invalidate_phys_page_fast) replaced by nothing, so the probe shows
// what of a store's cost that check is. Self-modifying code would break.
#include <cstdint>

extern "C" void tb_invalidate_phys_page_fast_x86_64(void*, void*, uint64_t, int, uintptr_t) {}
