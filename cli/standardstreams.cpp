#include "standardstreams.h"

#include <QFile>

#include <unistd.h>
#include <cstdio>

using harvelo::Error;
using harvelo::ErrorKind;

harvelo::Result<QByteArray> readStandardInput() {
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

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO);
}
