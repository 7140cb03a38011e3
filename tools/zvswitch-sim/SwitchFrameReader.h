#pragma once
// Cuts the frames the control sends out of the byte stream, in both flavours.
//
// Mode-14 frames carry their length at bytes 10-11. Mode-04 frames (flavour word 1) carry the
// constant 2 there, so their length follows from class and code: login 61, reboot 16, requests
// with a code only 19, requests with a name 35, and an upload block 35 + the block. A block is
// 800 bytes except the last one of a file, so a full block is complete at 835 bytes; a shorter one
// is complete when the sender goes quiet (the caller asks for it with flushPartial after a short
// pause: the control sends nothing more until it has the reply).
// Frames with a bad checksum are dropped.
#include <QByteArray>

#include <optional>

class SwitchFrameReader {
public:
    enum class Status { Frame, NeedMore, PartialBlock };

    void append(const QByteArray& bytes) { m_buffer += bytes; }
    void clear() { m_buffer.clear(); }
    qsizetype pending() const { return m_buffer.size(); }

    // Takes the next complete frame out of the buffer (status Frame), or tells why there is none.
    Status next(QByteArray* frame, bool flushPartial = false);

private:
    QByteArray m_buffer;
};
