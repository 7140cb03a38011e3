/*
 * Scans the buffered bytes for the frame magic, works out each frame's length from the header's
 * flavour word, class and code, and cuts out complete frames one at a time. Bytes before the magic
 * are dropped. A header that yields no usable length drops one byte and the search starts again.
 * Frames that fail the validity check are discarded without a status.
 */
#include "SwitchFrameReader.h"

#include "mdlPublic.h"

using namespace mdlPublic;

namespace {
const QByteArray kMagic("\x12\x19\x10\x39", 4);
constexpr int kBlock04Header = 35;
} // namespace

SwitchFrameReader::Status SwitchFrameReader::next(QByteArray* frame, bool flushPartial) {
    for (;;) {
        const qsizetype start = m_buffer.indexOf(kMagic);
        if (start < 0) {
            // Keep a possible start of the magic at the end.
            const qsizetype keep = qMin<qsizetype>(3, m_buffer.size());
            // At most the last three bytes can hold the start of a four-byte magic that is split
            // across reads.
            m_buffer = m_buffer.right(keep);
            if (!m_buffer.isEmpty() && m_buffer.front() != '\x12') m_buffer.remove(0, 1);
            return Status::NeedMore;
        }
        if (start > 0) m_buffer.remove(0, start);
        if (m_buffer.size() < kHeaderSize) return Status::NeedMore;

        const quint16 flavour = readU16(m_buffer, 8);
        const quint16 cls = readU16(m_buffer, 6);
        qsizetype length = 0;
        if (flavour == 0) {
            length = readU16(m_buffer, 10);
            if (length < kHeaderSize || length > kRxBufferSize) {
                // A length outside the range from header size to receive buffer size means a false
                // match of the magic; dropping one byte moves the search past it.
                m_buffer.remove(0, 1);
                continue;
            }
        } else if (flavour == 1) {
            if (cls == ClassLogin) {
                length = kHeaderSize + 2 * kCredentialField + 7;
            } else if (cls == ClassReboot) {
                length = kHeaderSize + 4;
            } else if (cls == ClassData) {
                // The code field must be buffered before the request type can be told apart.
                if (m_buffer.size() < kHeaderSize + 7) return Status::NeedMore;
                const QString code = textField(m_buffer, 12, 7);
                if (code == QLatin1String("4100")) {
                    const qsizetype full = kBlock04Header + kBlockSize;
                    // A full upload block is taken as soon as it is buffered; a shorter one is cut
                    // only when the caller passes flushPartial, and then all buffered bytes become
                    // the frame.
                    if (m_buffer.size() >= full)
                        length = full;
                    else if (flushPartial && m_buffer.size() > kBlock04Header)
                        length = m_buffer.size();
                    else
                        return Status::PartialBlock;
                } else if (code == QLatin1String("4000") || code == QLatin1String("4200") ||
                           code == QLatin1String("6000") || code == QLatin1String("6010")) {
                    length = kBlock04Header;
                } else {
                    length = kHeaderSize + 7;
                }
            } else {
                m_buffer.remove(0, 1);
                continue;
            }
        } else {
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < length) return Status::NeedMore;
        QByteArray f = m_buffer.left(length);
        m_buffer.remove(0, length);
        // A frame that fails the check has already been removed, so the loop resumes with the
        // bytes after it.
        if (!isValidFrame(f)) continue;
        *frame = f;
        return Status::Frame;
    }
}
