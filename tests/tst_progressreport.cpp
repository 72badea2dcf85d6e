#include "app/progressreport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>
#include <QWidget>
#include <QtTest>

using namespace harvelo;

// What a dock reads of the launcher entry: the Update signals on the
// session bus (a bus of this test's own), the entry they name and their
// progress.
class TestProgressReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void launcherEntry();

public slots:
    // Only this process's own signals: where the session bus was already
    // made (by Qt's accessibility bridge, with a bus in the environment), it
    // is a bus other test programs send theirs on too.
    void updated(const QDBusMessage& message) {
        if (message.service() != QDBusConnection::sessionBus().baseService() ||
            message.arguments().size() != 2)
            return;
        entries << message.arguments().at(0).toString();
        updates << qdbus_cast<QVariantMap>(message.arguments().at(1));
    }

private:
    QProcess bus;
    QStringList entries;
    QList<QVariantMap> updates;
};

void TestProgressReport::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("needs dbus-daemon");
    bus.start(daemon, {"--session", "--nofork", "--print-address"});
    QVERIFY(bus.waitForStarted(10000));
    QByteArray address;
    for (int i = 0; i < 100 && !address.contains('\n'); ++i) {
        bus.waitForReadyRead(100);
        address += bus.readAllStandardOutput();
    }
    QVERIFY2(address.contains('\n'), "dbus-daemon gave no address");
    // Read when the session bus is first used, which is here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY(QDBusConnection::sessionBus().connect(
        QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"), this, SLOT(updated(QDBusMessage))));
}

void TestProgressReport::cleanupTestCase() {
    if (bus.state() != QProcess::NotRunning) {
        bus.terminate();
        bus.waitForFinished(5000);
    }
}

// Shown at a quarter, then at all, then gone: each an update of harvelo's
// entry; hidden once, however often asked.
void TestProgressReport::launcherEntry() {
    QWidget window;
    ProgressReport report(&window);
    report.hide();  // nothing shown yet: nothing to take back
    report.show(0.25);
    report.show(1.5);  // never more than all
    report.hide();
    report.hide();
    QTRY_COMPARE(updates.size(), 3);
    QTest::qWait(100);
    QCOMPARE(updates.size(), 3);
    for (const QString& entry : entries)
        QCOMPARE(entry, QStringLiteral("application://harvelo.desktop"));
    QCOMPARE(updates[0].value("progress").toDouble(), 0.25);
    QCOMPARE(updates[0].value("progress-visible").toBool(), true);
    QCOMPARE(updates[1].value("progress").toDouble(), 1.0);
    QCOMPARE(updates[2].value("progress-visible").toBool(), false);
}

QTEST_MAIN(TestProgressReport)
#include "tst_progressreport.moc"
