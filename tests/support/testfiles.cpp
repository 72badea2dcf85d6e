/*
 * Makes, reads and encodes the bytes the tests work on, and describes folders as lists of text
 * that can be compared. Where a fixture cannot be made the program stops with qFatal; writeBytes()
 * and readBytes() leave the failure to their caller.
 */
#include "tests/support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTextCodec>

QString fixturePath(const QString& name) {
    return QStringLiteral(HARVELO_TEST_DATA "/") + name;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QFile buffers, so write() can accept all the bytes and a full disk show only at flush().
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QString writeFixture(const QString& path, const QByteArray& bytes) {
    if (!writeBytes(path, bytes))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

QByteArray emptyZipPackage() {
    // A signature of 4 bytes and 18 zero bytes make the 22 bytes of a zip end record that counts
    // no entries and has no comment.
    return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray utfFromUtf8(const QByteArray& text, const char* encoding) {
    QTextCodec* codec = QTextCodec::codecForName(encoding);
    if (!codec)
        qFatal("no codec for %s", encoding);
    return codec->fromUnicode(QString::fromUtf8(text));
}

QByteArray utf16WithoutMark(const QByteArray& text, const char* encoding) {
    QTextCodec* codec = QTextCodec::codecForName(encoding);
    if (!codec)
        qFatal("no codec for %s", encoding);
    // The flag that keeps the codec from writing a mark travels only in a converter state, hence
    // the overload that takes a pointer and a length.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString unicode = QString::fromUtf8(text);
    return codec->fromUnicode(unicode.constData(), unicode.size(), &state);
}

QByteArray iconvFromUtf8(const QByteArray& text, const QString& encoding) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", encoding});
    iconv.write(text);
    // iconv reads until its input ends; left open, it would keep waiting and waitForFinished()
    // would time out.
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished() || iconv.exitCode() != 0)
        qFatal("iconv cannot write %s", qPrintable(encoding));
    return iconv.readAllStandardOutput();
}

QStringList folderSnapshot(const QString& folder) {
    QStringList found;
    // Links are not followed into folders, so a link to a parent folder cannot make the walk
    // endless.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(folder).relativeFilePath(it.filePath());
        // The link test comes first because isDir() and isFile() look at a link's target. Special
        // entries are sorted out before the last branch because opening a named pipe to read it
        // could block. A file sub/a.txt holding "hi" becomes "sub/a.txt file 6869".
        if (info.isSymLink())
            found << name + " link " + info.symLinkTarget();
        else if (info.isDir())
            found << name + " folder";
        else if (!info.isFile())
            found << name + " special";
        else
            found << name + " file " + QString::fromLatin1(readBytes(it.filePath()).toHex());
    }
    // The iterator promises no order; sorting makes two snapshots comparable.
    found.sort();
    return found;
}
