/*
 * Provides an automation server that performs nothing and logs what it is asked.
 * registerRecordingServer adds a factory under a program ID and returns the log; the factory makes
 * an Application object, and each request that is not refused yields a further object writing to
 * the same log. describeVariant turns arguments into text for the lines, so a test can compare
 * whole sequences of requests as strings.
 */
#include "tests/support/recordingserver.h"

#include "automation/serverregistry.h"
#include "automation/valuearray.h"

#include <QLocale>

using namespace harvelo::automation;

namespace {

class RecordingObject : public Dispatch {
public:
    RecordingObject(QString name, std::shared_ptr<RecordingLog> log)
        : name_(std::move(name)), log_(std::move(log)) {
        // Counted up here and down in the destructor, so the log shows objects still held. Each
        // object shares ownership of the log, which therefore outlives them.
        ++log_->liveObjects;
    }
    ~RecordingObject() override { --log_->liveObjects; }

    QString typeName() const override { return name_; }
    // Every member exists, except those named "Set…", so that "SetName(…)"
    // writes the property Name. The id is never used: the name is recorded.
    MemberId memberId(QStringView name) override {
        return name.startsWith(QLatin1String("Set"), Qt::CaseInsensitive) ? kUnknownMember : 0;
    }
    Reply invoke(MemberId, const Request& request) override {
        // Picked by the numeric value of the request's kind, so the order of these words must
        // follow that of InvokeKind.
        static const char* const kinds[] = {"call", "get", "put"};
        QStringList args;
        for (int i = 0; i < request.argumentCount; ++i)
            args << describeVariant(request.argument(i));
        QString line = QStringLiteral("%1 %2 %3")
                           .arg(name_, QLatin1String(kinds[int(request.kind)]), request.member);
        // A property get is logged by its name alone, even if it came with arguments.
        if (request.kind != InvokeKind::PropertyGet)
            line += QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        // The index is a position in `lines`, where "create" entries count too: with one "create"
        // logged, the first request has index 1. liveAtRequest has no entry for creations.
        const int index = log_->lines.size();
        log_->lines << line;
        log_->liveAtRequest << log_->liveObjects;
        // The request is logged before it is refused, so failed requests show in the log as well.
        // Names are lowered before the lookup, hence the set must hold lower-case ones.
        if (index == log_->failAtRequest ||
            log_->failingMembers.contains(request.member.toString().toLower()))
            return Reply::failure(QStringLiteral("refused by the recording server"),
                                  log_->failingKind);
        // Naming the new object after the member makes the next line tell where it came from:
        // after "Application get Workbooks", a call on the result starts with "Workbooks call".
        return Reply::withObject(
            std::make_shared<RecordingObject>(request.member.toString(), log_));
    }

private:
    QString name_;
    std::shared_ptr<RecordingLog> log_;
};

}  // namespace

QVariant arrayOf(int rows, int columns, const QVariantList& values) {
    harvelo::automation::ValueArray array;
    array.rows = rows;
    array.columns = columns;
    array.values = values.toVector();
    return QVariant::fromValue(array);
}

QString describeVariant(const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QMetaType::Int:
            return QString::number(value.toInt());
        case QMetaType::Double:
            // The shortest digits that read back as the same number: 0.1 stays 0.1. A whole double
            // such as 1.0 prints as 1, just like an integer.
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QString:
            return QLatin1Char('"') + value.toString() + QLatin1Char('"');
        // A QVariant that holds no value.
        case QMetaType::UnknownType:
            return QStringLiteral("empty");
        default:
            break;
    }
    // A block's values, row after row: {"a","b";"c",empty}.
    if (const harvelo::automation::ValueArray* array = harvelo::automation::arrayInside(value)) {
        QStringList rows;
        for (int r = 0; r < array->rows; ++r) {
            QStringList row;
            // Cells are described by this same function, so text in a block is quoted and an unset
            // cell reads "empty".
            for (int c = 0; c < array->columns; ++c)
                row << describeVariant(array->at(r, c));
            rows << row.join(QLatin1Char(','));
        }
        return QLatin1Char('{') + rows.join(QLatin1Char(';')) + QLatin1Char('}');
    }
    // Any other type shows by its name, such as <qlonglong>, without its value.
    return QStringLiteral("<%1>").arg(QLatin1String(value.typeName()));
}

std::shared_ptr<RecordingLog> registerRecordingServer(const QString& progId,
                                                      harvelo::automation::CellTransfer transfer) {
    // Shared by the caller and the factory below, so every Application made under this ID writes
    // to one log, which lives on even if the caller drops it.
    auto log = std::make_shared<RecordingLog>();
    ServerRegistry::add(
        progId,
        [log](const harvelo::automation::ServerOptions&, QString*) -> DispatchPtr {
            log->lines << QStringLiteral("create");
            return std::make_shared<RecordingObject>(QStringLiteral("Application"), log);
        },
        transfer);
    return log;
}
