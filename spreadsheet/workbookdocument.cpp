#include "spreadsheet/workbookdocument.h"

#include "spreadsheet/backgroundrowsink.h"
#include "spreadsheet/workbookwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace spreadsheet {

std::shared_ptr<WorkbookDocument> WorkbookDocument::create(QString* error) {
    std::unique_ptr<WorkbookWriter> writer = WorkbookWriter::create(error);
    if (!writer)
        return nullptr;
    std::shared_ptr<WorkbookDocument> document(new WorkbookDocument);
    document->background_ = std::make_unique<BackgroundRowSink>(*writer);
    document->writer_ = std::move(writer);
    document->sink_ = document->background_.get();
    return document;
}

WorkbookDocument::~WorkbookDocument() = default;

QString WorkbookDocument::refusal() const {
    switch (state_) {
        case State::Closed:
            return QStringLiteral("the workbook was closed");
        case State::Released:
            return failure_;
        default:
            return QString();
    }
}

QString WorkbookDocument::writeRefusal() const {
    switch (state_) {
        case State::Open:
            return QString();
        case State::Written:
            return QStringLiteral("the workbook was already saved; its cells can no longer change");
        case State::Failed:
            return failure_;
        default:
            return refusal();
    }
}

QString WorkbookDocument::fail(const QString& why) {
    state_ = State::Failed;
    failure_ = QStringLiteral(
                   "the workbook is unusable after an earlier error (%1); close it "
                   "and add a new one")
                   .arg(why);
    dropWriter();
    return why;
}

void WorkbookDocument::dropWriter() {
    // The background thread may still be using the writer: stop it first.
    background_.reset();
    writer_.reset();
    sink_ = nullptr;
}

QString WorkbookDocument::setCell(int row, int column, const QVariant& value) {
    if (state_ != State::Open)
        return writeRefusal();
    if (row != row_.row()) {
        if (row < row_.row()) {
            return QStringLiteral(
                       "rows must be written in ascending order: row %1 was started, so row %2 "
                       "can no longer change")
                .arg(row_.row() + 1)
                .arg(row + 1);
        }
        const QString error = flushRow();
        if (!error.isNull())
            return error;
        row_.reset(row);
    }
    return setValue(column, value);
}

QString WorkbookDocument::setValue(int column, const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::QString: {
            const QString& text = *static_cast<const QString*>(value.constData());
            const CellValue cell = classifyCell(text);
            switch (cell.kind) {
                case CellKind::Empty:
                    row_.setEmpty(column);
                    return QString();
                case CellKind::Number:
                    row_.setNumber(column, cell.number, cell.decimals);
                    return QString();
                case CellKind::Text:
                    return row_.setText(column, text);
            }
            return QString();
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // The same rules as for the digits written out, so that 16-digit
            // integers stay exact (as text) rather than being rounded.
            return setValue(column, QVariant(value.toString()));
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            if (!std::isfinite(number))
                return QStringLiteral("a cell cannot hold an infinite number or NaN");
            row_.setNumber(column, number, kGeneralFormat);
            return QString();
        }
        default:
            return QStringLiteral("a cell takes a text or a number, not a value of type %1")
                .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "unknown"));
    }
}

QString WorkbookDocument::flushRow() {
    const int row = row_.row();
    row_.settle();
    const QString error = row_.isEmpty() ? QString() : sink_->writeRow(row_);
    row_.reset(row);
    return error.isNull() ? error : fail(error);
}

QString WorkbookDocument::saveAs(const QString& path) {
    if (state_ != State::Open && state_ != State::Written)
        return writeRefusal();
    if (path.isEmpty())
        return QStringLiteral("SaveAs needs the path of the file to write");
    const auto cannotSave = [&path](const QString& why) {
        return QStringLiteral("cannot save \"%1\": %2").arg(path, why);
    };

    // Opening the target first catches a missing folder, a folder in the way
    // or a lack of permission before anything is written.
    const QFileInfo info(QDir::fromNativeSeparators(path));
    QSaveFile target(info.filePath());
    if (!target.open(QIODevice::WriteOnly)) {
        if (info.isDir())
            return cannotSave(QStringLiteral("that is a folder, not a file"));
        if (!info.absoluteDir().exists()) {
            return cannotSave(QStringLiteral("the folder \"%1\" does not exist")
                                  .arg(QDir::toNativeSeparators(info.absolutePath())));
        }
        return cannotSave(target.errorString());
    }

    if (state_ == State::Open) {
        QString error = flushRow();
        if (!error.isNull())
            return cannotSave(error);
        error = background_->drain();
        background_.reset();
        sink_ = writer_.get();
        if (!error.isNull()) {
            fail(error);
            return cannotSave(error);
        }
        error = writer_->finish();
        if (!error.isNull()) {
            if (!writer_->isOpen())
                fail(error);
            return cannotSave(error);
        }
        state_ = State::Written;
        row_ = RowBuffer();  // give its memory back
    }

    QFile finished(writer_->finishedPath());
    const auto unreadable = [&] {
        return cannotSave(
            QStringLiteral("the written workbook \"%1\" cannot be read: %2")
                .arg(QDir::toNativeSeparators(finished.fileName()), finished.errorString()));
    };
    if (!finished.open(QIODevice::ReadOnly))
        return unreadable();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 count = 0;
    while ((count = finished.read(buffer.data(), buffer.size())) > 0) {
        if (target.write(buffer.constData(), count) != count)
            return cannotSave(target.errorString());
    }
    if (count < 0)
        return unreadable();
    if (!target.commit())
        return cannotSave(target.errorString());
    return QString();
}

QString WorkbookDocument::close(bool saveChanges) {
    if (isClosed())
        return refusal();
    if (saveChanges && state_ != State::Written) {
        return QStringLiteral(
            "Close(True) saves to the path of an earlier SaveAs, and this workbook has none: "
            "call SaveAs(path) first, or Close(False) to discard it");
    }
    state_ = State::Closed;
    dropWriter();
    row_ = RowBuffer();
    return QString();
}

void WorkbookDocument::release(const QString& reason) {
    if (state_ == State::Released)
        return;
    state_ = State::Released;
    failure_ = reason;
    dropWriter();
    row_ = RowBuffer();
}

}  // namespace spreadsheet
