/*
 * Splits a received byte stream into checksummed frames. feed walks each input byte through a
 * marker-matching state machine kept in m_state, m_count and m_expected. That state outlives each
 * call, so one frame may span any number of inputs. complete validates a finished frame and hands
 * a copy to the frame sink, while reset returns the walk to waiting for the first marker byte. A
 * declared length above the buffer goes to the overflow sink instead.
 */
#include "FrameAssembler.h"

#include <algorithm>

namespace {
// The four start bytes matched by states 0 to 3: in state n, kMagic[n] is the byte that lets the
// walk advance.
constexpr std::uint8_t kMagic[4] = {0x12, 0x19, 0x10, 0x39};
}

FrameAssembler::FrameAssembler(FrameSink frameSink, OverflowSink overflowSink)
    : m_frameSink(std::move(frameSink)), m_overflowSink(std::move(overflowSink)) {}

void FrameAssembler::reset() {
    m_state = 0;
    m_count = 0;
    m_expected = 0;
}

bool FrameAssembler::isValid(const std::uint8_t* frame, std::size_t length) {
    if (length < kHeaderSize) return false;
    unsigned sum = 0;
    // The first four bytes are left out of the sum. Example: if bytes 4 to length-2 sum to 0x1F3,
    // the last byte must be 0x0D, giving 0x200, whose low byte is 0.
    for (std::size_t i = 4; i < length; ++i)
        sum += frame[i];
    return (sum & 0xFF) == 0;
}

void FrameAssembler::complete() {
    const std::size_t length = m_expected;
    // The state is reset before validation and delivery, so an invalid frame is simply dropped and
    // the walk already waits for a new marker.
    reset();
    if (!isValid(m_buffer.data(), length) || !m_frameSink) return;
    // The sink may run host code; hand it a copy so nothing it triggers can touch the frame.
    std::array<std::uint8_t, kBufferSize> frame;
    std::copy(m_buffer.begin(), m_buffer.begin() + length, frame.begin());
    m_frameSink(frame.data(), length);
}

void FrameAssembler::feed(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        switch (m_state) {
        case 0:
            if (b == kMagic[0]) {
                // Each new frame starts from a zeroed buffer.
                m_buffer.fill(0);
                m_buffer[0] = b;
                m_count = 1;
                m_state = 1;
            }
            break;
        case 1:
        case 2:
        case 3:
            if (b == kMagic[m_state]) {
                m_buffer[m_count++] = b;
                ++m_state;
            } else {
                reset();
            }
            break;
        case 4:
            m_buffer[m_count++] = b;
            if (m_count == kHeaderSize) {
                // Little-endian: bytes 0x2C and 0x01 give 0x012C = 300.
                m_expected = std::size_t(m_buffer[10]) | (std::size_t(m_buffer[11]) << 8);
                if (m_expected < kHeaderSize) {
                    reset();
                } else if (m_expected > kBufferSize) {
                    const std::size_t declared = m_expected;
                    reset();
                    if (m_overflowSink) m_overflowSink(declared);
                } else if (m_expected == kHeaderSize) {
                    complete();
                } else {
                    m_state = 5;
                }
            }
            break;
        default: {
            // Copy as much of the body as this input holds in one go.
            const std::size_t want = m_expected - m_count;
            // The copy is bounded by what is left of this input, so a body split over several
            // inputs resumes here on the next feed.
            const std::size_t take = std::min(want, size - i);
            std::copy(data + i, data + i + take, m_buffer.begin() + m_count);
            m_count += take;
            // Minus one because the loop's ++i steps past the last copied byte. take is at least
            // 1, since state 5 means m_count < m_expected and i < size.
            i += take - 1;
            if (m_count == m_expected) complete();
            break;
        }
        }
    }
}
