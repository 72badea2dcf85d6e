#include "standardstreams.h"

#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

using harvelo::Error;
using harvelo::ErrorKind;

namespace {

// A workbook passes through standard input and output byte for byte; Windows
// opens them in text mode, where a line feed would become CR LF.
void useBinaryMode([[maybe_unused]] std::FILE* stream) {
#ifdef Q_OS_WIN
    _setmode(_fileno(stream), _O_BINARY);
#endif
}

}  // namespace

harvelo::Result<QByteArray> readStandardInput() {
    useBinaryMode(stdin);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return Error(ErrorKind::CannotRead,
                     QStringLiteral("cannot open standard input: %1").arg(in.errorString()));
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return Error(ErrorKind::CannotRead,
                     QStringLiteral("cannot read standard input: %1").arg(in.errorString()));
    return bytes;
}

Error copyToStandardOutput(const QString& path) {
    QFile workbook(path);
    if (!workbook.open(QIODevice::ReadOnly))
        return Error(
            ErrorKind::SaveFailed,
            QStringLiteral("cannot read the finished workbook: %1").arg(workbook.errorString()));
    useBinaryMode(stdout);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return Error(ErrorKind::SaveFailed,
                     QStringLiteral("cannot open standard output: %1").arg(out.errorString()));
    constexpr qint64 kChunk = 1 << 20;
    while (!workbook.atEnd()) {
        const QByteArray chunk = workbook.read(kChunk);
        if (chunk.isEmpty() && workbook.error() != QFileDevice::NoError)
            return Error(ErrorKind::SaveFailed, QStringLiteral("cannot read the finished "
                                                               "workbook: %1")
                                                    .arg(workbook.errorString()));
        if (out.write(chunk) != chunk.size())
            return Error(ErrorKind::SaveFailed, QStringLiteral("cannot write to standard "
                                                               "output: %1")
                                                    .arg(out.errorString()));
    }
    if (!out.flush())
        return Error(ErrorKind::SaveFailed,
                     QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
    return Error();
}

bool isTerminal(std::FILE* stream) {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}
