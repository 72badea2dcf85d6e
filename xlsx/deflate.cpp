#include "xlsx/deflate.h"

#include "common/threads.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace harvelo::xlsx {

namespace {

size_t levelBufferSize(int level) {
    switch (level) {
        case 1:
            return ISAL_DEF_LVL1_DEFAULT;
        case 2:
            return ISAL_DEF_LVL2_DEFAULT;
        case 3:
            return ISAL_DEF_LVL3_DEFAULT;
        default:
            return 0;
    }
}

}  // namespace

PieceDeflater::PieceDeflater(int level)
    : stream_(std::make_unique<isal_zstream>()),
      levelBuffer_(levelBufferSize(std::clamp(level, 0, ISAL_DEF_MAX_LEVEL))),
      level_(std::clamp(level, 0, ISAL_DEF_MAX_LEVEL)) {}

PieceDeflater::~PieceDeflater() = default;

Status PieceDeflater::deflate(const char* input, size_t size, const char* dictionary,
                              size_t dictionarySize, bool last, std::string& out) {
    isal_zstream& stream = *stream_;
    isal_deflate_init(&stream);
    stream.level = quint32(level_);
    stream.level_buf = levelBuffer_.empty() ? nullptr : levelBuffer_.data();
    stream.level_buf_size = quint32(levelBuffer_.size());
    stream.flush = last ? NO_FLUSH : SYNC_FLUSH;
    stream.end_of_stream = last ? 1 : 0;
    if (dictionarySize > 0) {
        auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(dictionary));
        if (isal_deflate_set_dict(&stream, bytes, quint32(dictionarySize)) != COMP_OK)
            return Status::failure(QStringLiteral("the compressor refused its dictionary"));
    }
    stream.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(input));
    stream.avail_in = quint32(size);
    const size_t start = out.size();
    // Text that does not compress grows by a few bytes per 64 KiB block.
    size_t room = size + size / 64 + 1024;
    for (;;) {
        const size_t used = out.size();
        out.resize(used + room);
        stream.next_out = reinterpret_cast<uint8_t*>(&out[used]);
        stream.avail_out = quint32(room);
        if (isal_deflate(&stream) != COMP_OK) {
            out.resize(start);
            return Status::failure(QStringLiteral("the compressor failed"));
        }
        out.resize(out.size() - stream.avail_out);
        // Done once a call ended with room to spare and nothing left to read.
        const bool finished = last ? stream.internal_state.state == ZSTATE_END
                                   : stream.avail_in == 0 && stream.avail_out > 0;
        if (finished)
            return Status();
        room = 64 * 1024;
    }
}

quint32 crc32Of(quint32 crc, const char* data, size_t size) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data), size);
}

quint32 crc32Combine(quint32 crcA, quint32 crcB, quint64 sizeB) {
    // zlib's lengths are z_off_t, 32 bits on Windows. Combining is linear:
    // combine(a, b, n) = combine(a, 0, n) ^ b, and moving a past n bytes can
    // be done in steps, so sizes of 4 GiB and more go in steps of 1 GiB.
    constexpr quint64 kStep = quint64(1) << 30;
    uLong crc = crcA;
    for (; sizeB > kStep; sizeB -= kStep)
        crc = crc32_combine(crc, 0, z_off_t(kStep));
    return quint32(crc32_combine(crc, crcB, z_off_t(sizeB)));
}

ParallelDeflater::ParallelDeflater(Sink sink, int threads, int level)
    : sink_(std::move(sink)), maxQueued_(size_t(std::max(threads, 1)) * 2 + 1), pool_([&] {
          decltype(pool_)::Setup setup;
          setup.role = "deflate";
          setup.threads = size_t(std::max(threads, 1));
          // Made now, while there is memory: a worker that runs out reports it.
          setup.outOfMemory = Status::outOfMemory();
          setup.makeState = [level] { return std::make_unique<PieceDeflater>(level); };
          setup.work = [](Piece& piece, PieceDeflater& deflater) { pack(piece, deflater); };
          setup.handOn = [this](Piece& piece, bool failed) { return handOn(piece, failed); };
          setup.mostQueued = maxQueued_;
          return setup;
      }()) {}

ParallelDeflater::~ParallelDeflater() = default;

Status ParallelDeflater::write(std::string& piece) {
    if (Status status = pool_.waitForRoom(maxQueued_); !status.ok())
        return status;
    std::unique_ptr<Piece> next = pool_.takeFree();
    if (!next)
        next = std::make_unique<Piece>();
    next->dictionary.swap(tail_);
    next->input.swap(piece);
    piece.clear();
    const size_t keep = std::min(next->input.size(), kDeflateWindow);
    if (keep < kDeflateWindow && !next->dictionary.empty()) {
        // A short piece: the window reaches back into the one before.
        const std::string& before = next->dictionary;
        const size_t fromBefore = std::min(before.size(), kDeflateWindow - keep);
        tail_.assign(before, before.size() - fromBefore, fromBefore);
    } else {
        tail_.clear();
    }
    tail_.append(next->input, next->input.size() - keep, keep);
    size_ += next->input.size();
    // Workers start as pieces wait for them, one at a time, as pigz does:
    // a small sheet, all in one piece, is packed by finish() on the caller's
    // thread and starts none.
    const bool mayStart = pool_.queued() > 0;
    return pool_.submit(std::move(next), mayStart);
}

Status ParallelDeflater::finish() {
    return pool_.finish();
}

void ParallelDeflater::pack(Piece& piece, PieceDeflater& deflater) {
    piece.output.clear();
    try {
        piece.status =
            deflater.deflate(piece.input.data(), piece.input.size(), piece.dictionary.data(),
                             piece.dictionary.size(), false, piece.output);
    } catch (const std::bad_alloc&) {
        piece.status = Status::outOfMemory();
    }
    piece.crc = crc32Of(0, piece.input.data(), piece.input.size());
}

// Writes a packed piece, in order; one thread at a time. Its text buffer goes
// back to the next write(), which swaps it in.
Status ParallelDeflater::handOn(Piece& piece, bool failed) {
    Status status = piece.status;
    if (!failed && status.ok())
        status = sink_(piece.output.data(), piece.output.size());
    crc_ = crc32Combine(crc_, piece.crc, piece.input.size());
    piece.input.clear();
    piece.output.clear();
    piece.dictionary.clear();
    return status;
}

}  // namespace harvelo::xlsx
