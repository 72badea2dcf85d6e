#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cerrno>
#include <cstring>

// A seekable device in memory that runs out of room, for the writers'
// tests to hand in where a file would be. As a disk that fills
// or a file-size limit: the file cannot grow past `limit` bytes ("size").
// As a disk that fails for good after so many bytes, wherever they go (a
// seek back to rewrite a head included): "writes".
class FailingDevice : public QIODevice {
public:
    enum class Mode { Size, Writes };
    FailingDevice(Mode mode, qint64 limit) : mode_(mode), limit_(limit) {
        open(QIODevice::ReadWrite);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    const QByteArray& data() const { return data_; }
    int failures() const { return failures_; }
    qint64 written() const { return written_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = qBound(qint64(0), data_.size() - pos(), maxSize);
        std::memcpy(data, data_.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 room = mode_ == Mode::Size ? limit_ - pos() : limit_ - written_;
        if (room <= 0) {
            ++failures_;
            // What a file on a full disk sets.
            errno = ENOSPC;
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 count = qMin(size, room);
        if (pos() + count > data_.size())
            data_.resize(int(pos() + count));
        std::memcpy(data_.data() + pos(), data, size_t(count));
        written_ += count;
        return count;
    }

private:
    Mode mode_;
    qint64 limit_;
    qint64 written_ = 0;
    int failures_ = 0;
    QByteArray data_;
};
