// The automation client for system servers (COM), against the objects Wine
// itself provides: Scripting.Dictionary and Scripting.FileSystemObject.

#include "automation/automationobject.h"
#include "automation/serverregistry.h"
#include "automation/systemserver.h"
#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"

#include <QtTest>

#include <objbase.h>

#include <memory>

using harvelo::automation::AutomationObject;

namespace {

const QString kDictionary = QStringLiteral("Scripting.Dictionary");
const QString kFileSystem = QStringLiteral("Scripting.FileSystemObject");

// A system server reached as every server is: through the registry, under an
// identifier of ours.
std::unique_ptr<AutomationObject> systemObject(const QString& progId) {
    const QString ours = QStringLiteral("Test.") + progId;
    harvelo::automation::ServerRegistry::add(ours,
                                             harvelo::automation::SystemServers::factory(progId));
    auto object = std::make_unique<AutomationObject>(ours);
    harvelo::automation::ServerRegistry::remove(ours);
    return object;
}

}  // namespace

class TestComClient : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void valuesTravelBothWays_data();
    void valuesTravelBothWays();
    void propertiesAreReadAndWritten();
    void objectAnswersBecomeSubObjects();
    void refusalsAreClearErrors_data();
    void refusalsAreClearErrors();
    void unregisteredIdentifierIsNamed();
    void worksOnAWorkerThread();
    void missingServerStopsTheCommand_data();
    void missingServerStopsTheCommand();
};

// Every object of ours is released: the apartment our first object entered
// has been left again, so entering it now is a first entry, not a repeat.
void TestComClient::cleanup() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoUninitialize();
    QCOMPARE(hr, S_OK);
}

void TestComClient::valuesTravelBothWays_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("Vietnamese text") << QVariant(QStringLiteral("Nguyễn Văn Ánh, số tiền"));
    QTest::newRow("empty text") << QVariant(QString());
    QTest::newRow("text of a number") << QVariant(QStringLiteral("00123"));
    QTest::newRow("fraction") << QVariant(117918.70);
    QTest::newRow("whole number") << QVariant(42);
    QTest::newRow("large number") << QVariant(1e300);
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
}

// Add sends a text key and the value; Item reads the same value back, of the
// same type.
void TestComClient::valuesTravelBothWays() {
    QFETCH(QVariant, value);
    auto dictionary = systemObject(kDictionary);
    QVERIFY2(!dictionary->isNull(), qPrintable(dictionary->lastError()));
    const QString key = QStringLiteral("khóa");
    QVERIFY2(dictionary->dynamicCall("Add(QVariant,QVariant)", key, value).isValid(),
             qPrintable(dictionary->lastError()));
    QCOMPARE(dictionary->dynamicCall("Count"), QVariant(1));
    const QVariant back = dictionary->dynamicCall("Item(QVariant)", key);
    QCOMPARE(back.userType(),
             value.userType() == QMetaType::QString ? int(QMetaType::QString) : value.userType());
    QCOMPARE(back, value);
    QCOMPARE(dictionary->dynamicCall("Exists(QVariant)", key), QVariant(true));
    QCOMPARE(dictionary->dynamicCall("Exists(QVariant)", QStringLiteral("khoa")), QVariant(false));
}

// "SetCompareMode" names no member, so it writes the property CompareMode.
void TestComClient::propertiesAreReadAndWritten() {
    auto dictionary = systemObject(kDictionary);
    QCOMPARE(dictionary->dynamicCall("CompareMode"), QVariant(0));
    QVERIFY2(dictionary->dynamicCall("SetCompareMode(int)", 1).isValid(),
             qPrintable(dictionary->lastError()));
    QCOMPARE(dictionary->dynamicCall("CompareMode"), QVariant(1));
    // Text comparison: the key is found whatever its letter case.
    dictionary->dynamicCall("Add(QVariant,QVariant)", QStringLiteral("Ha Noi"), 1);
    QCOMPARE(dictionary->dynamicCall("Exists(QVariant)", QStringLiteral("HA NOI")), QVariant(true));
}

void TestComClient::objectAnswersBecomeSubObjects() {
    auto files = systemObject(kFileSystem);
    QVERIFY2(!files->isNull(), qPrintable(files->lastError()));
    AutomationObject* folder =
        files->querySubObject("GetFolder(QString)", QStringLiteral("C:\\windows"));
    QVERIFY2(folder, qPrintable(files->lastError()));
    QCOMPARE(folder->parent(), files.get());
    QCOMPARE(folder->dynamicCall("Name").toString().toLower(), QStringLiteral("windows"));
    AutomationObject* subFolders = folder->querySubObject("SubFolders");
    QVERIFY2(subFolders, qPrintable(folder->lastError()));
    QCOMPARE(subFolders->parent(), folder);
    QVERIFY(subFolders->dynamicCall("Count").toInt() > 0);
    // A plain answer is no object.
    QCOMPARE(folder->querySubObject("Name"), nullptr);
    QVERIFY(folder->lastError().contains(QLatin1String("not an object")));
}

void TestComClient::refusalsAreClearErrors_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("words");
    QTest::newRow("unknown member")
        << QByteArray("Shuffle(QVariant)") << QVariant(1) << int(harvelo::ErrorKind::NoSuchMember)
        << "no member \"Shuffle\"";
    QTest::newRow("key added twice")
        << QByteArray("Add(QVariant,QVariant)") << QVariant(QStringLiteral("a"))
        << int(harvelo::ErrorKind::ServerRefused) << "HRESULT 0x";
    QTest::newRow("value of a type COM has none for")
        << QByteArray("Exists(QVariant)") << QVariant(QPoint(1, 2))
        << int(harvelo::ErrorKind::Internal) << "argument 1: a value of type QPoint";
}

void TestComClient::refusalsAreClearErrors() {
    QFETCH(QByteArray, member);
    QFETCH(QVariant, argument);
    QFETCH(int, failure);
    QFETCH(QString, words);
    auto dictionary = systemObject(kDictionary);
    QVERIFY(dictionary->dynamicCall("Add(QVariant,QVariant)", QStringLiteral("a"), 1).isValid());
    QVERIFY(!dictionary->dynamicCall(member.constData(), argument, 2).isValid());
    qInfo("%s", qPrintable(dictionary->lastError()));
    QCOMPARE(int(dictionary->lastFailure()), failure);
    QVERIFY2(dictionary->lastError().contains(QString::fromLatin1(member)) &&
                 dictionary->lastError().contains(words),
             qPrintable(dictionary->lastError()));
    QVERIFY(!dictionary->lastReason().isEmpty());
    // The object still answers, and the refused request changed nothing.
    QCOMPARE(dictionary->dynamicCall("Count"), QVariant(1));
    QVERIFY(dictionary->lastError().isEmpty());
}

void TestComClient::unregisteredIdentifierIsNamed() {
    auto missing = systemObject(QStringLiteral("Harvelo.NoSuchServer"));
    QVERIFY(missing->isNull());
    QCOMPARE(missing->lastFailure(), harvelo::ErrorKind::ServerUnavailable);
    QVERIFY2(missing->lastError().contains(QLatin1String("\"Harvelo.NoSuchServer\"")),
             qPrintable(missing->lastError()));
    QVERIFY(!missing->dynamicCall("Count").isValid());
    QCOMPARE(missing->lastFailure(), harvelo::ErrorKind::ServerUnavailable);
}

// The conversion runs on a worker thread, which has entered no apartment:
// the client enters one there and leaves it when its last object goes.
void TestComClient::worksOnAWorkerThread() {
    QVariant count;
    HRESULT afterwards = E_FAIL;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        {
            auto dictionary = systemObject(kDictionary);
            dictionary->dynamicCall("Add(QVariant,QVariant)", QStringLiteral("a"), 1.5);
            count = dictionary->dynamicCall("Count");
        }
        afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
    }));
    worker->start();
    QVERIFY(worker->wait(30000));
    QCOMPARE(count, QVariant(1));
    // Entering another kind of apartment works only on a thread that is in none.
    QCOMPARE(afterwards, S_OK);
}

void TestComClient::missingServerStopsTheCommand_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("named");
    // No Excel is installed under Wine.
    QTest::newRow("excel") << "excel"
                           << "\"Excel.Application\"";
    QTest::newRow("identifier nobody registered") << "Harvelo.NoSuchServer"
                                                  << "\"Harvelo.NoSuchServer\"";
}

// harvelo-convert --server with a program that is not installed: an error
// naming it, exit status 1, and no workbook, not even an earlier one touched.
void TestComClient::missingServerStopsTheCommand() {
    QFETCH(QString, server);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("list.txt"), "mã,số tiền\nA01,117918.70\n"));
    QVERIFY(writeBytes(dir.filePath("old.xlsx"), "earlier"));
    const ConvertRun run =
        runConvert({"--server", server, "list.txt", "-o", "old.xlsx"}, dir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QLatin1String("harvelo-convert: list.txt: the spreadsheet program "
                                              "could not be started")) &&
                 run.err.contains(named) && run.err.count(QLatin1Char('\n')) == 1,
             qPrintable(run.output()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"list.txt", "old.xlsx"}));
    QFile old(dir.filePath("old.xlsx"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("earlier"));
}

QTEST_GUILESS_MAIN(TestComClient)
#include "tst_comclient.moc"
