// The sheet's deflate pipeline: the input is cut into pieces at boundaries the
// fuzzer chooses (the first byte of each step gives the next piece's length,
// empty pieces included), packed on two worker threads and ended with a final
// piece; zlib must inflate the result back to exactly the text, and the CRC
// must be zlib's.
#include "fuzz/fuzzcheck.h"
#include "xlsx/deflate.h"

#include <zlib.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int level = data[0] % 4;
    std::string packed;
    std::string text;
    {
        harvelo::xlsx::ParallelDeflater deflater(
            [&packed](const char* bytes, size_t count) {
                packed.append(bytes, count);
                return harvelo::xlsx::Status();
            },
            2, level);
        for (size_t at = 1; at < size;) {
            const size_t length = std::min<size_t>(size - at - 1, data[at] * 8u);
            std::string piece(reinterpret_cast<const char*>(data) + at + 1, length);
            text += piece;
            FUZZ_CHECK(deflater.write(piece).ok());
            at += 1 + length;
        }
        FUZZ_CHECK(deflater.finish().ok());
        FUZZ_CHECK(deflater.size() == text.size());
        FUZZ_CHECK(deflater.crc() ==
                   crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
        harvelo::xlsx::PieceDeflater last(level);
        FUZZ_CHECK(
            last.deflate("</end>", 6, deflater.tail().data(), deflater.tail().size(), true, packed)
                .ok());
        text += "</end>";
    }

    z_stream stream = {};
    FUZZ_CHECK(inflateInit2(&stream, -MAX_WBITS) == Z_OK);
    std::string inflated(text.size() + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(&inflated[0]);
    stream.avail_out = uInt(inflated.size());
    const int result = inflate(&stream, Z_FINISH);
    inflated.resize(stream.total_out);
    inflateEnd(&stream);
    FUZZ_CHECK(result == Z_STREAM_END);
    FUZZ_CHECK(inflated == text);
    return 0;
}
