#pragma once
// Receive side of the maintenance protocol: cuts the byte stream of the connection into frames.
//
// The walk is byte by byte through six states: 0 waits for 0x12; 1 to 3 expect 0x19, 0x10, 0x39
// (any other byte is dropped and the walk goes back to 0 without looking at that byte again);
// 4 collects the rest of the 12-byte header and reads the declared total length from bytes 10 and
// 11 (little-endian); 5 collects bytes up to that length. A frame is handed on when the sum of its
// bytes from offset 4 to its end is 0 modulo 256; otherwise it is dropped silently. A declared
// length below 12 drops the frame.
//
// The buffer holds 1201 bytes. A frame that declares more cannot be assembled: the assembler reports
// it to the overflow sink, drops it at once (back to state 0) and goes on with the next byte of the
// same input, so a well-formed frame right behind the oversized header is still found.
//
// The class is plain C++ (no Qt) so that it can be fuzzed on its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class FrameAssembler {
public:
    static constexpr std::size_t kBufferSize = 1201;
    static constexpr std::size_t kHeaderSize = 12;

    // Receives each complete, valid frame (exactly the declared length).
    using FrameSink = std::function<void(const std::uint8_t* frame, std::size_t length)>;
    // Receives the declared length of a frame that does not fit the buffer.
    using OverflowSink = std::function<void(std::size_t declaredLength)>;

    explicit FrameAssembler(FrameSink frameSink = {}, OverflowSink overflowSink = {});

    void setFrameSink(FrameSink sink) { m_frameSink = std::move(sink); }
    void setOverflowSink(OverflowSink sink) { m_overflowSink = std::move(sink); }

    // Walks the bytes of one notification; may deliver any number of frames.
    void feed(const std::uint8_t* data, std::size_t size);
    void reset();

    int state() const { return m_state; }
    std::size_t count() const { return m_count; }

    // Sum of bytes 4 .. length-1 is 0 modulo 256.
    static bool isValid(const std::uint8_t* frame, std::size_t length);

private:
    void complete();

    FrameSink m_frameSink;
    OverflowSink m_overflowSink;
    std::array<std::uint8_t, kBufferSize> m_buffer{};
    int m_state = 0;
    std::size_t m_count = 0;
    std::size_t m_expected = 0;
};
