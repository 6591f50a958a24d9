// Records every instrumented function of the program the first time it runs, in that order, and
// writes their offsets from the program's load address when the process ends (exit or
// quick_exit). scripts/startup-order.sh turns them into the console's link order. Built only
// with ZV_TRACE_STARTUP=ON, and never instrumented itself: it runs inside every call.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <link.h>

namespace {

constexpr unsigned kSlotBits = 21;
constexpr std::size_t kSlots = std::size_t(1) << kSlotBits;

// Open addressing on the function's address; the builtins keep the hot path free of calls.
std::uintptr_t g_seen[kSlots];
std::uintptr_t g_order[kSlots];
std::size_t g_count = 0;
bool g_written = false;
// Taken from the environment at start and removed from it, so that child processes write none.
char g_path[4096];

__attribute__((no_instrument_function)) int programBase(dl_phdr_info *info, std::size_t, void *out)
{
    // The first object listed is the program itself.
    *static_cast<std::uintptr_t *>(out) = info->dlpi_addr;
    return 1;
}

__attribute__((no_instrument_function)) void writeTrace()
{
    if (__atomic_exchange_n(&g_written, true, __ATOMIC_ACQ_REL))
        return;
    if (!g_path[0])
        return;
    std::FILE *file = std::fopen(g_path, "w");
    if (!file)
        return;
    std::uintptr_t base = 0;
    dl_iterate_phdr(programBase, &base);
    const std::size_t count = __atomic_load_n(&g_count, __ATOMIC_ACQUIRE);
    for (std::size_t i = 0; i < count && i < kSlots; ++i) {
        const std::uintptr_t fn = __atomic_load_n(&g_order[i], __ATOMIC_RELAXED);
        if (fn >= base)
            std::fprintf(file, "%llx\n", static_cast<unsigned long long>(fn - base));
    }
    std::fclose(file);
}

struct Registration {
    __attribute__((no_instrument_function)) Registration()
    {
        if (const char *path = std::getenv("ZV_STARTUP_TRACE_FILE")) {
            std::snprintf(g_path, sizeof g_path, "%s", path);
            unsetenv("ZV_STARTUP_TRACE_FILE");
        }
        std::atexit(writeTrace);
        std::at_quick_exit(writeTrace);
    }
} g_registration;

} // namespace

extern "C" {

__attribute__((no_instrument_function)) void __cyg_profile_func_enter(void *function, void *)
{
    const auto address = reinterpret_cast<std::uintptr_t>(function);
    std::size_t slot = std::size_t((address * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    for (;;) {
        std::uintptr_t current = __atomic_load_n(&g_seen[slot], __ATOMIC_RELAXED);
        if (current == address)
            return;
        if (current == 0) {
            std::uintptr_t expected = 0;
            if (__atomic_compare_exchange_n(&g_seen[slot], &expected, address, false, __ATOMIC_ACQ_REL,
                                            __ATOMIC_RELAXED)) {
                const std::size_t index = __atomic_fetch_add(&g_count, 1, __ATOMIC_ACQ_REL);
                if (index < kSlots)
                    __atomic_store_n(&g_order[index], address, __ATOMIC_RELEASE);
                return;
            }
            if (expected == address)
                return;
        }
        slot = (slot + 1) & (kSlots - 1);
    }
}

__attribute__((no_instrument_function)) void __cyg_profile_func_exit(void *, void *) {}

} // extern "C"
