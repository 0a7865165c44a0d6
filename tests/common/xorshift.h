#pragma once
// A small fixed-seed generator for tests that spread their cases over many values: the same
// sequence on every run and every machine.

#include <cstdint>

namespace qaltin::test {

class xorshift {
public:
    std::uint64_t operator()()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace qaltin::test
