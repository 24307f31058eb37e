// A diagnostic, not a test: what the CPU emulator library costs on this
// machine for the shapes of code that compiled programs run, with and
// without the choices that dosvm makes. Each probe runs a small 32-bit loop
// of N passes and prints nanoseconds per pass:
//   reg        add eax, ecx / dec ecx / jnz          (3 instructions, no memory)
//   load       add eax, [data] / dec ecx / jnz
//   store      mov [data], ecx / dec ecx / jnz
// under the configurations
//   plain      no hooks
//   block      a block hook on every block (how dosvm counts instructions)
//   dosvm      the hooks dosvm adds: block, interrupt, IN and OUT
//   vm_probe [PASSES]
#include <unicorn/unicorn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kCode = 0x400000;  // where compiled programs' code lies
constexpr uint32_t kData = 0x402000;  // and their data: the next pages
constexpr uint32_t kSize = 4 << 20;

uint64_t blocks = 0;
void onBlock(uc_engine*, uint64_t, uint32_t, void*) { ++blocks; }
void onInterrupt(uc_engine*, uint32_t, void*) {}
uint32_t onIn(uc_engine*, uint32_t, int, void*) { return 0; }
void onOut(uc_engine*, uint32_t, int, uint32_t, void*) {}

std::vector<uint8_t> loop(const char* kind, uint32_t passes) {
    std::vector<uint8_t> c = {0xB9};  // mov ecx, passes
    for (int i = 0; i < 4; ++i) c.push_back(uint8_t(passes >> (8 * i)));
    std::vector<uint8_t> body;
    if (!std::strcmp(kind, "reg"))
        body = {0x01, 0xC8};  // add eax, ecx
    else if (!std::strcmp(kind, "load"))
        body = {0x03, 0x05};  // add eax, [kData]
    else
        body = {0x89, 0x0D};  // mov [kData], ecx
    if (body[1] == 0x05 || body[1] == 0x0D)
        for (int i = 0; i < 4; ++i) body.push_back(uint8_t(kData >> (8 * i)));
    body.push_back(0x49);  // dec ecx
    c.insert(c.end(), body.begin(), body.end());
    c.push_back(0x75);  // jnz back to the body
    c.push_back(uint8_t(-int(body.size() + 2)));
    c.push_back(0xF4);  // hlt (the end address; never executed)
    return c;
}

double run(const char* kind, const char* config, uint32_t passes) {
    uc_engine* uc;
    if (uc_open(UC_ARCH_X86, UC_MODE_32, &uc) != UC_ERR_OK) {
        std::fprintf(stderr, "vm_probe: uc_open failed\n");
        std::exit(1);
    }
    uc_mem_map(uc, 0, kSize * 2, UC_PROT_ALL);
    const std::vector<uint8_t> code = loop(kind, passes);
    uc_mem_write(uc, kCode, code.data(), code.size());
    uc_hook h;
    if (!std::strcmp(config, "block") || !std::strcmp(config, "dosvm"))
        uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(onBlock), nullptr, 1, 0);
    if (!std::strcmp(config, "dosvm")) {
        uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(onInterrupt), nullptr, 1, 0);
        uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(onIn), nullptr, 1, 0, UC_X86_INS_IN);
        uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(onOut), nullptr, 1, 0, UC_X86_INS_OUT);
    }
    uint32_t esp = kSize;
    uc_reg_write(uc, UC_X86_REG_ESP, &esp);
    const auto start = std::chrono::steady_clock::now();
    const uc_err err = uc_emu_start(uc, kCode, kCode + code.size() - 1, 0, 0);
    const auto end = std::chrono::steady_clock::now();
    uint32_t ecx = 1;
    uc_reg_read(uc, UC_X86_REG_ECX, &ecx);
    uc_close(uc);
    if (err != UC_ERR_OK || ecx != 0) {
        std::fprintf(stderr, "vm_probe: %s/%s did not finish: %s\n", kind, config, uc_strerror(err));
        std::exit(1);
    }
    return std::chrono::duration<double, std::nano>(end - start).count() / passes;
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t passes = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 50000000;
    unsigned major = 0, minor = 0;
    uc_version(&major, &minor);
    std::printf("emulator library %u.%u, %u passes, ns per pass (best of 3)\n", major, minor, passes);
    std::printf("%-8s %8s %8s %8s\n", "loop", "plain", "block", "dosvm");
    for (const char* kind : {"reg", "load", "store"}) {
        std::printf("%-8s", kind);
        for (const char* config : {"plain", "block", "dosvm"}) {
            double least = 1e30;
            for (int i = 0; i < 3; ++i) {
                const double t = run(kind, config, passes);
                if (t < least) least = t;
            }
            std::printf(" %8.2f", least);
        }
        std::printf("\n");
    }
    return 0;
}
