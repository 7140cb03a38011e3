// Fuzz target of the simulator's frame reader: the input is cut into reads (the first byte picks
// the sizes) and every frame the reader hands on must carry the magic and a valid checksum. A
// pause after each read lets a short upload block complete, as the simulator does.
#include "FuzzSupport.h"
#include "SwitchFrameReader.h"
#include "mdlPublic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t chunking = data[0];
    ++data;
    --size;
    SwitchFrameReader reader;
    std::size_t pos = 0;
    std::size_t step = 0;
    std::size_t consumed = 0;
    while (pos < size) {
        std::size_t n = chunking == 0 ? size : 1 + ((chunking * 7 + step * 13) % 900);
        if (n > size - pos) n = size - pos;
        reader.append(QByteArray(reinterpret_cast<const char*>(data + pos), qsizetype(n)));
        pos += n;
        ++step;
        const bool pause = (chunking & 1) != 0;
        QByteArray frame;
        for (;;) {
            const SwitchFrameReader::Status s = reader.next(&frame, pause);
            if (s != SwitchFrameReader::Status::Frame) break;
            consumed += std::size_t(frame.size());
            Fuzz::check(frame.startsWith(QByteArray("\x12\x19\x10\x39", 4)), "a frame without magic");
            Fuzz::check(mdlPublic::isValidFrame(frame), "a frame with a bad checksum");
            Fuzz::check(consumed <= size, "frames longer than the input");
        }
        Fuzz::check(reader.pending() <= qsizetype(size), "the buffer grew beyond the input");
    }
    return 0;
}
