// Fuzz target of the receive assembler. The input is cut into notifications (the first byte picks
// the chunk sizes) and fed to FrameAssembler; a plain byte-by-byte model of the same rules runs
// beside it, and both must hand on the same frames. Every frame handed on must have the magic,
// its declared length (12 to 1201 bytes) and a zero byte sum from offset 4.
#include "FrameAssembler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Frame = std::vector<std::uint8_t>;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "assembler fuzz: %s\n", what);
        std::abort();
    }
}

// The receive rules written out the slow, obvious way.
std::vector<Frame> model(const std::uint8_t* data, std::size_t size, std::size_t* overflows) {
    static const std::uint8_t magic[4] = {0x12, 0x19, 0x10, 0x39};
    std::vector<Frame> out;
    Frame buf;
    int state = 0;
    std::size_t expected = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (state == 0) {
            if (b == magic[0]) {
                buf.assign(1, b);
                state = 1;
            }
        } else if (state <= 3) {
            if (b == magic[state]) {
                buf.push_back(b);
                ++state;
            } else {
                state = 0;
            }
        } else {
            buf.push_back(b);
            if (state == 4 && buf.size() == 12) {
                expected = std::size_t(buf[10]) | (std::size_t(buf[11]) << 8);
                if (expected < 12) {
                    state = 0;
                    continue;
                }
                if (expected > 1201) {
                    ++*overflows;
                    state = 0;
                    continue;
                }
                state = 5;
            }
            if (state == 5 && buf.size() == expected) {
                unsigned sum = 0;
                for (std::size_t k = 4; k < buf.size(); ++k)
                    sum += buf[k];
                if (sum % 256 == 0) out.push_back(buf);
                state = 0;
            }
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t chunking = data[0];
    ++data;
    --size;

    std::vector<Frame> got;
    std::size_t overflows = 0;
    FrameAssembler assembler([&](const std::uint8_t* f, std::size_t n) { got.emplace_back(f, f + n); },
                             [&](std::size_t declared) {
                                 check(declared > FrameAssembler::kBufferSize,
                                       "overflow below the buffer size");
                                 ++overflows;
                             });
    std::size_t pos = 0;
    std::size_t step = 0;
    while (pos < size) {
        // Chunk sizes from 1 to 64 bytes, or everything at once.
        std::size_t n = chunking == 0 ? size : 1 + ((chunking * 7 + step * 13) % 64);
        if (n > size - pos) n = size - pos;
        assembler.feed(data + pos, n);
        pos += n;
        ++step;
    }

    std::size_t modelOverflows = 0;
    const std::vector<Frame> expected = model(data, size, &modelOverflows);
    check(got == expected, "frames differ from the model");
    check(overflows == modelOverflows, "overflow count differs from the model");
    for (const Frame& f : got) {
        check(f.size() >= 12 && f.size() <= FrameAssembler::kBufferSize, "frame size out of range");
        check(f[0] == 0x12 && f[1] == 0x19 && f[2] == 0x10 && f[3] == 0x39, "frame without magic");
        check((std::size_t(f[10]) | (std::size_t(f[11]) << 8)) == f.size(),
              "frame length differs from header");
        check(FrameAssembler::isValid(f.data(), f.size()), "invalid frame handed on");
    }
    return 0;
}
