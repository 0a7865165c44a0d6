// The libFuzzer entry of one target (QALTIN_FUZZ_TARGET names it): every input goes to the
// target's reader; a crash, a hang, a leak, an oversized allocation or a fault reported
// without a text stops the fuzzer with the input kept.

#include "targets.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qaltin::fuzz::prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const qaltin::fuzz::target* const t = qaltin::fuzz::find_target(QStringLiteral(QALTIN_FUZZ_TARGET));
    if (!t) {
        std::fprintf(stderr, "no fuzz target named %s\n", QALTIN_FUZZ_TARGET);
        std::abort();
    }
    const qaltin::fuzz::verdict v = t->run(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (v.silent_refusal) {
        std::fprintf(stderr, "%s: a fault reported without a message\n", t->name);
        std::abort();
    }
    return 0;
}
