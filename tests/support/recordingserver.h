#pragma once

#include "automation/dispatch.h"
#include "automation/serverregistry.h"

#include <QSet>
#include <QStringList>
#include <QVector>

#include <memory>

// A stand-in automation server that writes down every request it receives,
// one line each: "Application put Visible(false)", "Worksheets call Item(1)",
// "Range put Value(\"a\")". Strings are quoted, so a text "1" and an integer 1
// differ. Every object claims every member except those beginning with "Set",
// and answers each request with a new object named after the member.
struct RecordingLog {
    QStringList lines;
    QSet<QString> failingMembers;  // member names (lower case) whose requests fail
    int failAtRequest = -1;        // 0-based index of a request that fails, -1 for none
    harvelo::ErrorKind failingKind = harvelo::ErrorKind::Internal;  // what such a failure says
    int liveObjects = 0;         // server objects not yet released
    QVector<int> liveAtRequest;  // liveObjects when each request arrived
};

// `transfer`: how the conversion is to send this server its cells.
std::shared_ptr<RecordingLog> registerRecordingServer(
    const QString& progId,
    harvelo::automation::CellTransfer transfer = harvelo::automation::CellTransfer::PerCell);
QString describeVariant(const QVariant& value);
// A rows × columns block of `values`, row after row, as a block is written
// to a range's Value.
QVariant arrayOf(int rows, int columns, const QVariantList& values);
