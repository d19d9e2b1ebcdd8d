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

// The program's generator: a seed always gives the same numbers, and seeds a
// second apart give unrelated ones. (The run-time library's classic
// generator does not: its first number after seeding with the time creeps
// by about three a second, so users who start within minutes of each other
// would all draw the same pool file first.)
class CRandom : public IRandom {
public:
    void Seed(uint32_t seed) override { m_state = seed; }
    int Next() override {
        // SplitMix64: a counter passed through a strong mix.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<int>(z >> 49); // the top 15 bits
    }

private:
    uint64_t m_state = 1;
};
