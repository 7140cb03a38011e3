// Runs the fuzz target without libFuzzer: random inputs and mutations of well-formed frame streams.
// Usage: fuzz_assembler [RUNS] (default 20000); runs are repeatable: the random generator always starts
// alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Builds a well-formed frame of the given length, which must be at least 12 so byte 11 exists. The
// magic goes in bytes 0 to 3 and zero in byte 5, the length low byte first in bytes 10 and 11, and
// random bytes elsewhere from byte 6. Byte 4 brings the sum of bytes 6 onward to a multiple of
// 256: a sum of 499 gives 499 % 256 = 243, so 256 - 243 = 13.
std::vector<std::uint8_t> frame(std::mt19937& rng, std::size_t length) {
    std::vector<std::uint8_t> f(length);
    f[0] = 0x12;
    f[1] = 0x19;
    f[2] = 0x10;
    f[3] = 0x39;
    f[5] = 0;
    f[10] = std::uint8_t(length & 0xFF);
    f[11] = std::uint8_t(length >> 8);
    for (std::size_t i = 6; i < length; ++i)
        if (i != 10 && i != 11) f[i] = std::uint8_t(rng());
    unsigned sum = 0;
    for (std::size_t i = 6; i < length; ++i)
        sum += f[i];
    f[4] = std::uint8_t((256 - sum % 256) % 256);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::atol(argv[1]) : 20000;
    // A fixed seed, so every run of the program feeds the same inputs in the same order.
    std::mt19937 rng(20181009);
    for (long run = 0; run < runs; ++run) {
        std::vector<std::uint8_t> input{std::uint8_t(rng())};
        const int frames = int(rng() % 5);
        for (int k = 0; k < frames; ++k) {
            // One frame in four gets any length below 1400; the rest get 12 to 1201.
            const std::size_t length = rng() % 4 == 0 ? rng() % 1400 : 12 + rng() % 1190;
            auto f = frame(rng, length < 12 ? 12 : length);
            // The frame body stays at least 12 bytes long while bytes 10 and 11 carry the
            // out-of-range length.
            if (length < 12 || length > 1201) { // a declared length the receiver must refuse
                f[10] = std::uint8_t(length & 0xFF);
                f[11] = std::uint8_t(length >> 8);
            }
            input.insert(input.end(), f.begin(), f.end());
            const int noise = int(rng() % 4);
            for (int n = 0; n < noise; ++n)
                input.push_back(rng() % 3 == 0 ? 0x12 : std::uint8_t(rng()));
        }
        const int flips = int(rng() % 4);
        // Index 0 is never picked, so the leading byte is left as drawn.
        for (int n = 0; n < flips && input.size() > 1; ++n)
            input[1 + rng() % (input.size() - 1)] ^= std::uint8_t(1 << (rng() % 8));
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("assembler fuzz: %ld runs, no finding\n", runs);
    return 0;
}
