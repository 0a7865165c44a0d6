#pragma once
// Included by each test program's main, once: how the sanitizer build checks every test
// program and every program it starts, under ctest or run by hand. Undefined behaviour fails
// the program as a fault does, with its stack; leaks inside the system's libraries
// (tests/lsan.supp) are not reported, the program's own are. The sanitizer runtime asks the
// test program for its defaults before main; the programs it starts (the program itself,
// children of its own) find the same in the environment. Options set by hand come first.

#include <QByteArray>
#include <QtGlobal>

#ifdef QALTIN_LSAN_SUPPRESSIONS
#define QALTIN_UBSAN_DEFAULTS "halt_on_error=1:print_stacktrace=1"
#define QALTIN_LSAN_DEFAULTS "suppressions=" QALTIN_LSAN_SUPPRESSIONS ":print_suppressions=0"

extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return QALTIN_UBSAN_DEFAULTS;
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return QALTIN_LSAN_DEFAULTS;
}
#endif

namespace qaltin::testing {

inline void pass_sanitizer_options()
{
#ifdef QALTIN_LSAN_SUPPRESSIONS
    if (qEnvironmentVariableIsEmpty("UBSAN_OPTIONS"))
        qputenv("UBSAN_OPTIONS", QALTIN_UBSAN_DEFAULTS);
    if (qEnvironmentVariableIsEmpty("LSAN_OPTIONS"))
        qputenv("LSAN_OPTIONS", QALTIN_LSAN_DEFAULTS);
#endif
}

}  // namespace qaltin::testing
