#pragma once

#include <cstdint>

// A pseudo-random source of 0 to 32767 that can be seeded.
class IRandom {
public:
    static constexpr int kMax = 32767;
    virtual ~IRandom() = default;
    virtual void Seed(uint32_t seed) = 0;
    virtual int Next() = 0;
};

// The run-time library's generator: the classic linear congruential
// sequence, so a seed always gives the same numbers.
class CRandom : public IRandom {
public:
    void Seed(uint32_t seed) override { m_state = seed; }
    int Next() override {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 1;
};
