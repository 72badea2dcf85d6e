#pragma once

#include "common/orderedpool.h"
#include "xlsx/status.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct isal_zstream;

namespace harvelo::xlsx {

// ISA-L's levels run from 0 to 3; 3 packs a sheet's XML to within a few per
// cent of zlib's level 6, several times faster.
constexpr int kDefaultDeflateLevel = 3;
// Deflate looks back at most this far, so a piece primed with this much of
// the text before it compresses as well as if it were not split there.
constexpr size_t kDeflateWindow = 32768;

// Deflates pieces of one raw deflate stream (ISA-L's igzip, chosen over zlib
// for speed at the same size; see bench/HISTORY.md). Each piece can be packed
// on its own thread: it is primed with the text before it and ends on a byte
// boundary (a sync flush), so the pieces' outputs simply follow each other.
class PieceDeflater {
public:
    explicit PieceDeflater(int level = kDefaultDeflateLevel);
    ~PieceDeflater();
    PieceDeflater(const PieceDeflater&) = delete;
    PieceDeflater& operator=(const PieceDeflater&) = delete;

    // Appends the deflated `input` to `out`. `dictionary` is up to the last
    // 32 KiB of text before this piece (empty for the first); `last` ends the
    // stream with a final block instead of a sync flush.
    Status deflate(const char* input, size_t size, const char* dictionary, size_t dictionarySize,
                   bool last, std::string& out);

private:
    std::unique_ptr<isal_zstream> stream_;
    std::vector<unsigned char> levelBuffer_;
    int level_;
};

// The CRC-32 of `size` bytes, continuing from `crc` (0 to start).
quint32 crc32Of(quint32 crc, const char* data, size_t size);
// The CRC-32 of A followed by B, from both CRCs and B's length.
quint32 crc32Combine(quint32 crcA, quint32 crcB, quint64 sizeB);

// Deflates a stream of text on worker threads, the way pigz does: the text
// comes in pieces, each piece is packed by whichever worker is free, and the
// packed pieces go to `sink` in their order. At most a few pieces wait at any
// time, so memory stays flat however long the stream. Workers start one at a
// time, from a second piece on, while pieces wait and no worker is free, up
// to `threads`; a stream of one piece is packed by finish() and starts none.
// The stream is left open (it ends with a sync flush, not a final block):
// the caller ends it.
class ParallelDeflater {
public:
    // Called with each packed piece in order, from one thread at a time.
    using Sink = std::function<Status(const char* data, size_t size)>;

    ParallelDeflater(Sink sink, int threads, int level = kDefaultDeflateLevel);
    // Stops the workers; pieces not yet written are dropped.
    ~ParallelDeflater();
    ParallelDeflater(const ParallelDeflater&) = delete;
    ParallelDeflater& operator=(const ParallelDeflater&) = delete;

    // Takes the piece's bytes (leaving `piece` empty, with a recycled buffer);
    // waits while enough pieces are queued. Returns the first failure so far.
    Status write(std::string& piece);
    // Waits until every piece has reached the sink; no piece may follow.
    Status finish();

    // Of the text written so far, once finish() returned.
    quint32 crc() const { return crc_; }
    quint64 size() const { return size_; }
    // The last (up to) 32 KiB of text, to prime what follows the stream.
    const std::string& tail() const { return tail_; }

private:
    struct Piece {
        std::string input;
        std::string dictionary;
        std::string output;
        quint32 crc = 0;
        Status status;
    };

    static void pack(Piece& piece, PieceDeflater& deflater);
    Status handOn(Piece& piece, bool failed);

    Sink sink_;
    size_t maxQueued_;
    std::string tail_;
    quint32 crc_ = 0;
    quint64 size_ = 0;
    harvelo::OrderedPool<Piece, Status, PieceDeflater> pool_;
};

}  // namespace harvelo::xlsx
