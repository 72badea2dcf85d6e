#pragma once

// Files for the tests: fixtures under tests/data, source files written into a
// temporary folder, and what a folder holds afterwards.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The path of a fixture file under tests/data.
QString fixturePath(const QString& name);

// False when the file cannot be written whole.
bool writeBytes(const QString& path, const QByteArray& bytes);
// Writes a fixture the test cannot go on without and returns its path; stops
// the test program when it cannot be written.
QString writeFixture(const QString& path, const QByteArray& bytes);
// Empty when the file cannot be read.
QByteArray readBytes(const QString& path);

// The smallest earlier workbook a save may replace: an empty zip package
// (its end record alone). A file that is no workbook is never replaced.
QByteArray emptyZipPackage();

// Every entry of a folder, hidden ones included, by name.
QStringList entries(const QString& folder);

// What a folder holds, its subfolders and hidden entries included, as
// "name kind content" lines: named pipes stay named pipes, links stay links
// and files keep their bytes.
QStringList folderSnapshot(const QString& folder);

// `text` (UTF-8) in another encoding, as iconv writes it; a test fixture
// maker independent of our own decoders. iconv is a Linux tool: the tests
// that use it skip on Windows, where utfFromUtf8() makes the UTF fixtures.
QByteArray iconvFromUtf8(const QByteArray& text, const QString& encoding);

// `text` (UTF-8) as UTF-16 or UTF-32 ("UTF-16LE", "UTF-32BE"...), written
// by Qt's codecs, without a byte order mark of its own.
QByteArray utfFromUtf8(const QByteArray& text, const char* encoding);

// `text` (UTF-8) as UTF-16 of that byte order ("UTF-16LE", "UTF-16BE") with
// no byte-order mark at all, as a program that writes none leaves it.
QByteArray utf16WithoutMark(const QByteArray& text, const char* encoding);
