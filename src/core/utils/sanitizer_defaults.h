#pragma once

// The options a sanitized build (the test build) runs with; each program's main file includes this
// once, since it defines the functions the runtimes look for. Leaks are left to the memory
// benchmarks: what Qt, fontconfig and the test framework keep until exit is not a fault, and
// reporting it would hide the memory errors the build is for.
extern "C" __attribute__((used)) const char *__asan_default_options()
{
    return "detect_leaks=0:abort_on_error=0:allocator_may_return_null=0:external_symbolizer_path=/usr/bin/llvm-symbolizer-16";
}
extern "C" __attribute__((used)) const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
