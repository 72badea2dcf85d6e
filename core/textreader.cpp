#include "core/textreader.h"
#include "common/messages.h"
#include "common/testpause.h"
#include "core/codepages.h"
#include "core/encodingguess.h"
#include "core/linetablebuilder.h"
#include "core/memorylimit.h"
#include "core/parallelcheck.h"
#include "core/sourcefile.h"
#include "core/widetext.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <optional>

namespace harvelo {

namespace {

// How the source's bytes become UTF-8, settled by its first bytes.
struct Decoding {
    enum class Kind { Utf8, Wide, CodePage } kind = Kind::Utf8;
    int unitSize = 1;
    bool bigEndian = false;
    const char* name = "UTF-8";
    CodePage codePage = CodePage::Windows1252;
    int skip = 0;  // bytes of a byte-order mark

    // `size` bytes of whole lines as UTF-8, the first being `firstLine`.
    Result<QByteArray> toUtf8(const char* bytes, qint64 size, qint64 firstLine) const {
        if (kind == Kind::Wide)
            return wideToUtf8(bytes, size, unitSize, bigEndian, name, firstLine);
        return codePageToUtf8(QByteArray::fromRawData(bytes, int(size)), codePage, firstLine);
    }

    // Of a line that has not ended: the bytes that hold whole characters.
    qint64 wholeCharacters(const char* bytes, qint64 size) const {
        if (kind != Kind::Wide)
            return size;
        size -= size % unitSize;
        if (unitSize == 2 && size >= 2) {
            const auto* last = reinterpret_cast<const unsigned char*>(bytes + size - 2);
            const unsigned high = bigEndian ? last[0] : last[1];
            if (high >= 0xD8 && high <= 0xDB)
                size -= 2;  // its pair is still to come
        }
        return size;
    }
};

// A mark that says another encoding than the one asked for.
Error contradictingMark(const ByteOrderMark& mark, TextEncoding encoding) {
    return Error(ErrorKind::EncodingMismatch,
                 Messages::tr("the file starts with a %1 byte-order mark, so it is not %2 text")
                     .arg(QLatin1String(mark.name), encodingName(encoding)),
                 1);
}

Result<Decoding> decodingFor(const QByteArray& start, TextEncoding encoding) {
    const ByteOrderMark* mark = byteOrderMarkOf(start);
    Decoding decoding;
    switch (encoding) {
        case TextEncoding::Utf8:
            break;
        case TextEncoding::Utf16:
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian: {
            // Without a mark, UTF-16 is little-endian: what Windows writes.
            const bool bigEndian = encoding == TextEncoding::Utf16BigEndian;
            if (mark && (mark->unitSize != 2 ||
                         (encoding != TextEncoding::Utf16 && mark->bigEndian != bigEndian)))
                return contradictingMark(*mark, encoding);
            if (!mark) {
                decoding.kind = Decoding::Kind::Wide;
                decoding.unitSize = 2;
                decoding.bigEndian = bigEndian;
                decoding.name = bigEndian ? "UTF-16BE" : "UTF-16LE";
                return decoding;
            }
            break;
        }
        case TextEncoding::Windows1258:
        case TextEncoding::Windows1252:
            // Such a file announces its own encoding; reading it as a code page
            // would turn every letter outside ASCII into two or three others.
            if (mark)
                return contradictingMark(*mark, encoding);
            decoding.kind = Decoding::Kind::CodePage;
            decoding.codePage = encoding == TextEncoding::Windows1258 ? CodePage::Windows1258
                                                                      : CodePage::Windows1252;
            return decoding;
    }
    if (!mark)
        return decoding;
    decoding.skip = mark->size;
    decoding.name = mark->name;
    if (mark->unitSize > 1) {
        decoding.kind = Decoding::Kind::Wide;
        decoding.unitSize = mark->unitSize;
        decoding.bigEndian = mark->bigEndian;
    }
    return decoding;
}

// A text refused as UTF-8 names what its bytes plausibly are instead: UTF-16
// by the file's first bytes (which start a character), a code page by the
// piece that failed (which holds the offending byte).
Error withLikelyEncoding(Error error, const QByteArray& head, const char* piece, qint64 size) {
    if (error.kind == ErrorKind::NulCharacter || error.kind == ErrorKind::NotUtf8)
        error.likelyEncoding = likelyEncodingOf(head, QByteArray::fromRawData(piece, int(size)));
    return error;
}

// More text than a conversion may hold, refused before memory runs out.
Error tooLargeForMemory(qint64 bound) {
    return Error(ErrorKind::TooLargeToHold,
                 Messages::tr("the text is larger than %1 MiB, half of the memory a program may "
                              "have here, which is the most a conversion holds")
                     .arg(bound >> 20));
}

Error cannotRead(const QIODevice& source) {
    return Error(ErrorKind::SourceUnreadable,
                 Messages::tr("cannot read the file: %1").arg(systemReason(source.errorString())));
}

}  // namespace

Result<LineTable> readTextLines(QIODevice& source, const TextFormat& format, qint64 sizeHint) {
    // Pieces of this size are read and added, so that a source that cannot
    // fit is refused after about what a sheet holds, not after all of it.
    constexpr int kPiece = 4 << 20;
    constexpr int kGuessBytes = 64 << 10;
    const qint64 bound = textMemoryBound();
    if (bound > 0 && sizeHint > bound)
        return tooLargeForMemory(bound);
    qint64 held = 0;
    LineTableBuilder builder(format);
    QByteArray pending;  // bytes read but not yet added: the start of a line
    qint64 scanned = 0;  // how many of them are known to hold no line end
    std::optional<Decoding> decoding;
    QByteArray head;  // the first bytes, for a hint when the text is refused as UTF-8
    ParallelCheck check;
    for (bool atEnd = false; !atEnd;) {
        // A file or a buffer tells how much is left: a small one costs a small read.
        const int piece =
            source.isSequential()
                ? kPiece
                : int(std::clamp(source.size() - source.pos() + 1, qint64(1), qint64(kPiece)));
        const int kept = pending.size();
        pending.resize(kept + piece);
        const qint64 got = source.read(pending.data() + kept, piece);
        if (got < 0)
            return cannotRead(source);
        if (held == 0)
            pauseForTest("read");
        held += got;
        if (bound > 0 && held > bound)
            return tooLargeForMemory(bound);
        pending.resize(kept + int(got));
        if (head.size() < kGuessBytes)
            head.append(pending.constData() + kept,
                        int(std::min(got, qint64(kGuessBytes - head.size()))));
        atEnd = got == 0;
        if (!decoding) {
            if (pending.size() < 4 && !atEnd)
                continue;
            Result<Decoding> settled = decodingFor(pending, format.encoding);
            if (!settled.ok())
                return settled.error();
            decoding = settled.value();
            pending.remove(0, decoding->skip);
            if (decoding->kind == Decoding::Kind::Utf8)
                builder.reserve(sizeHint);
        }
        const qint64 cut = atEnd ? pending.size()
                                 : endOfLastLine(pending.constData(), pending.size(), scanned,
                                                 decoding->unitSize, decoding->bigEndian);
        if (cut > 0) {
            Error error;
            if (decoding->kind == Decoding::Kind::Utf8) {
                error = builder.addLines(pending.constData(), cut, check);
                if (error.isError() && decoding->skip == 0)
                    error = withLikelyEncoding(error, head, pending.constData(), cut);
            } else {
                Result<QByteArray> text =
                    decoding->toUtf8(pending.constData(), cut, builder.nextLine());
                error = text.ok()
                            ? builder.addLines(text.value().constData(), text.value().size(), check)
                            : text.error();
            }
            if (error.isError())
                return error;
            pending.remove(0, int(cut));
        }
        scanned = pending.size();
        if (atEnd || !builder.unfinishedLineDue(pending.size()))
            continue;
        const qint64 whole = decoding->wholeCharacters(pending.constData(), pending.size());
        Error error;
        if (decoding->kind == Decoding::Kind::Utf8) {
            error = builder.checkUnfinishedLine(pending.constData(), whole);
            if (error.isError() && decoding->skip == 0)
                error = withLikelyEncoding(error, head, pending.constData(), whole);
        } else if (Result<QByteArray> text =
                       decoding->toUtf8(pending.constData(), whole, builder.nextLine());
                   text.ok()) {
            error = builder.checkUnfinishedLine(text.value().constData(), text.value().size());
        } else {
            error = text.error();
        }
        if (error.isError())
            return error;
    }
    return builder.finish();
}

Result<LineTable> parseTextLines(QByteArray bytes, const TextFormat& format) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readTextLines(buffer, format, bytes.size());
}

Result<LineTable> readTextLines(const QString& path, const TextFormat& format) {
    if (path.isEmpty())
        return Error(ErrorKind::SourceUnreadable, Messages::tr("no file was chosen"));
    QFile file;
    if (Error error = openSourceFile(path, file); error.isError())
        return error;
    const SourceState before = sourceStateOf(file);
    Result<LineTable> lines = readTextLines(file, format, file.isSequential() ? 0 : file.size());
    // A file cut short, grown or rewritten while it was read gives a table
    // of neither version (a number cut in two): refused whatever the reading
    // found, since the change may be its cause. Only a whole read can say
    // its bytes were all the file held.
    if (before.known) {
        const SourceState after = sourceStateOf(file);
        if (!(after == before) || (lines.ok() && file.pos() != before.size))
            return sourceChangedError();
    }
    return lines;
}

Error sourceMissingError() {
    return Error(ErrorKind::SourceUnreadable,
                 Messages::tr("cannot open the file: it does not exist"));
}

Error sourceIsFolderError() {
    return Error(ErrorKind::SourceUnreadable, Messages::tr("this is a folder, not a text file"));
}

Error sourceChangedError() {
    return Error(ErrorKind::SourceUnreadable,
                 Messages::tr("the file changed while it was read; nothing was written"));
}

Error cannotOpenSourceError(const QString& reason) {
    return Error(ErrorKind::SourceUnreadable, Messages::tr("cannot open the file: %1").arg(reason));
}

}  // namespace harvelo
