// Our spreadsheet server as a COM server: the COM face over automation
// objects, the test server DLL (tests/comserver) registered with Wine's
// regsvr32, and the same server as a program of its own (a local server, as
// Excel is), through which conversions must write the very workbooks the
// in-process server writes. The local server can be busy or end on the way:
// the conversion waits out a busy spell, gives up on a busy server after the
// bound, and stops at once when the server is gone; nothing is written then.

#include "automation/comface_win.h"
#include "automation/comfailure_win.h"
#include "automation/serverregistry.h"
#include "automation/systemserver.h"
#include "automation/valuearray.h"
#include "automation/variant_win.h"
#include "core/conversion.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/comserver/testserverid.h"
#include "tests/support/convertprocess.h"
#include "tests/support/recordingserver.h"
#include "tests/support/testfiles.h"

#include <QtTest>

#include <minizip/unzip.h>
#include <objbase.h>

#include <deque>
#include <vector>

using harvelo::ConversionResult;

namespace {

const QString kProgId = QString::fromWCharArray(harvelo::testserver::kProgId);
const QString kLocalProgId = QString::fromWCharArray(harvelo::testserver::kLocalProgId);

// One argument of a raw Invoke: a value of ours, sent as the VARTYPE given
// (VT_BYREF: by reference; VT_ERROR: left out; VT_DISPATCH: an object).
struct TestArgument {
    VARTYPE vt = VT_EMPTY;
    QVariant value;
};
using TestArguments = QVector<TestArgument>;

}  // namespace

Q_DECLARE_METATYPE(TestArgument)
Q_DECLARE_METATYPE(harvelo::ErrorKind)
Q_DECLARE_METATYPE(harvelo::automation::CellTransfer)

namespace {

TestArgument argument(VARTYPE vt, const QVariant& value = QVariant()) {
    return {vt, value};
}

// The arguments of one Invoke as COM lays them out: last first, so that a
// property's new value, the last of them, comes first as the named
// argument DISPID_PROPERTYPUT.
class InvokeArguments {
public:
    InvokeArguments(const TestArguments& arguments, bool put) {
        for (int i = arguments.size() - 1; i >= 0; --i)
            variants_.push_back(variantOf(arguments[i]));
        parameters_.rgvarg = variants_.data();
        parameters_.cArgs = UINT(variants_.size());
        if (put) {
            parameters_.rgdispidNamedArgs = &putId_;
            parameters_.cNamedArgs = 1;
        }
    }
    ~InvokeArguments() {
        for (VARIANT& variant : variants_)
            VariantClear(&variant);
        for (VARIANT& variant : referenced_)
            VariantClear(&variant);
    }
    InvokeArguments(const InvokeArguments&) = delete;
    InvokeArguments& operator=(const InvokeArguments&) = delete;

    DISPPARAMS* parameters() { return &parameters_; }

private:
    VARIANT variantOf(const TestArgument& argument) {
        const VARTYPE type = argument.vt & ~VT_BYREF;
        VARIANT direct;
        VariantInit(&direct);
        if (type == VT_ERROR) {
            direct.vt = VT_ERROR;
            direct.scode = DISP_E_PARAMNOTFOUND;
        } else if (type == VT_DISPATCH) {
            direct.vt = VT_DISPATCH;
            direct.pdispVal =
                harvelo::automation::newComFace(harvelo::spreadsheet::newApplication());
        } else if (type == (VT_ARRAY | VT_VARIANT)) {
            // A one-dimensional array of the list's values.
            const QVariantList values = argument.value.toList();
            SAFEARRAYBOUND bounds = {ULONG(values.size()), 0};
            direct.vt = type;
            direct.parray = SafeArrayCreate(VT_VARIANT, 1, &bounds);
            for (LONG i = 0; i < LONG(values.size()); ++i) {
                VARIANT element;
                VariantInit(&element);
                QString why;
                harvelo::automation::toVariant(values[int(i)], element,
                                               harvelo::automation::EmptyValue::NoValue, &why);
                SafeArrayPutElement(direct.parray, &i, &element);
                VariantClear(&element);
            }
        } else if (type != VT_EMPTY) {
            QString why;
            harvelo::automation::toVariant(argument.value, direct,
                                           harvelo::automation::EmptyValue::NoValue, &why);
            if (type != VT_VARIANT)
                VariantChangeType(&direct, &direct, 0, type);
        }
        if (!(argument.vt & VT_BYREF))
            return direct;
        referenced_.push_back(direct);
        VARIANT& target = referenced_.back();
        VARIANT reference;
        VariantInit(&reference);
        reference.vt = argument.vt;
        switch (type) {
            case VT_BSTR:
                reference.pbstrVal = &target.bstrVal;
                break;
            case VT_I4:
                reference.plVal = &target.lVal;
                break;
            default:
                reference.pvarVal = &target;
                break;
        }
        return reference;
    }

    std::vector<VARIANT> variants_;
    std::deque<VARIANT> referenced_;  // what references point to; a deque does not move it
    DISPID putId_ = DISPID_PROPERTYPUT;
    DISPPARAMS parameters_ = {nullptr, nullptr, 0, 0};
};

// A COM face over a new object of the recording server.
IDispatch* recordingFace(std::shared_ptr<RecordingLog>* log) {
    const QString progId = QStringLiteral("Test.Recording");
    *log = registerRecordingServer(progId);
    QString error;
    harvelo::automation::DispatchPtr application = harvelo::automation::ServerRegistry::create(
        progId, harvelo::automation::ServerOptions(), &error);
    harvelo::automation::ServerRegistry::remove(progId);
    (*log)->lines.clear();
    return application ? harvelo::automation::newComFace(std::move(application)) : nullptr;
}

DISPID dispidOf(IDispatch* object, const QString& name, HRESULT* hr = nullptr) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(harvelo::automation::oleText(name))};
    DISPID id = 0;
    const HRESULT result = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (hr)
        *hr = result;
    return id;
}

// The test server's DLL, beside the test programs.
QString serverDll() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/" HARVELO_TESTSERVER_DLL));
}

// Run in the DLL's folder, where the DLLs it loads are.
ProcessRun regsvr32(const QStringList& arguments) {
    return runProcess(QStringLiteral("regsvr32"), arguments,
                      QProcessEnvironment::systemEnvironment(),
                      QCoreApplication::applicationDirPath());
}

// The local server, with "/RegServer" or "/UnregServer".
ProcessRun localServer(const QString& action) {
    return runProcess(
        QCoreApplication::applicationDirPath() + QStringLiteral("/" HARVELO_TESTLOCALSERVER_EXE),
        {action}, QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationDirPath());
}

// Whether `progId` is registered on the system.
bool progIdKnown(const QString& progId) {
    CLSID classId;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HRESULT hr = CLSIDFromProgID(harvelo::automation::oleText(progId), &classId);
    CoUninitialize();
    return hr == S_OK;
}

// The parts of a workbook in the order of its zip, unpacked by minizip.
struct WorkbookParts {
    QString error;
    QStringList names;
    QList<QByteArray> contents;
};

WorkbookParts readParts(const QString& path) {
    WorkbookParts parts;
    unzFile zip = unzOpen64(QFile::encodeName(QDir::toNativeSeparators(path)).constData());
    if (!zip) {
        parts.error = QStringLiteral("%1 is no zip").arg(path);
        return parts;
    }
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        QByteArray content;
        char buffer[65536];
        int read;
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            content.append(buffer, read);
        // Closing checks the part's CRC.
        if (unzCloseCurrentFile(zip) != UNZ_OK || read < 0) {
            status = UNZ_CRCERROR;
            break;
        }
        parts.names << QString::fromUtf8(name);
        parts.contents << content;
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        parts.error = QStringLiteral("%1: reading part %2 failed (minizip %3)")
                          .arg(path)
                          .arg(parts.names.size() + 1)
                          .arg(status);
    unzClose(zip);
    return parts;
}

// Empty when the two workbooks hold the same parts in the same order, byte
// for byte; otherwise the first difference.
QString partsDiffer(const QString& expectedPath, const QString& actualPath) {
    const WorkbookParts expected = readParts(expectedPath);
    const WorkbookParts actual = readParts(actualPath);
    if (!expected.error.isEmpty() || !actual.error.isEmpty())
        return expected.error + actual.error;
    if (expected.names != actual.names) {
        return QStringLiteral("parts %1 instead of %2")
            .arg(actual.names.join(QLatin1Char(' ')), expected.names.join(QLatin1Char(' ')));
    }
    for (int i = 0; i < expected.names.size(); ++i) {
        const QByteArray& want = expected.contents[i];
        const QByteArray& got = actual.contents[i];
        if (want == got)
            continue;
        int at = 0;
        while (at < want.size() && at < got.size() && want[at] == got[at])
            ++at;
        return QStringLiteral("%1 differs at byte %2: \"%3\" instead of \"%4\"")
            .arg(expected.names[i])
            .arg(at)
            .arg(QString::fromUtf8(got.mid(qMax(0, at - 20), 60)),
                 QString::fromUtf8(want.mid(qMax(0, at - 20), 60)));
    }
    return QString();
}

using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
using NameLookups = long (*)();

// What the loaded server answers to DllCanUnloadNow after each row written.
class UnloadProbe : public harvelo::ConversionObserver {
public:
    explicit UnloadProbe(CanUnloadNow canUnloadNow) : canUnloadNow_(canUnloadNow) {}
    void progress(int, int) override { answers << canUnloadNow_(); }
    QVector<HRESULT> answers;

private:
    CanUnloadNow canUnloadNow_;
};

// Where a conversion runs: our own server in this process, or the test
// server through COM, without the typing an installed Excel gets, so that it
// receives exactly the requests our own server gets: the DLL, or the program
// in a process of its own.
enum class Server { InProcess, ThroughCom, ThroughLocalServer };

// `transfer`: how the cells go to the test server, a cell or a block of rows
// a request pair.
ConversionResult convert(
    Server server, const QStringList& sources, const QString& output,
    const harvelo::TextFormat& format, harvelo::ConversionObserver* observer,
    harvelo::automation::CellTransfer transfer = harvelo::automation::CellTransfer::PerCell) {
    if (server != Server::InProcess) {
        harvelo::automation::ServerRegistry::add(
            harvelo::spreadsheetProgId(),
            harvelo::automation::SystemServers::factory(
                server == Server::ThroughCom ? kProgId : kLocalProgId),
            transfer);
    }
    ConversionResult result = sources.size() == 1
                                  ? harvelo::convertFile(sources[0], output, observer, format)
                                  : harvelo::convertFiles(sources, output, observer, format);
    // Our own server again, as the programs register it.
    harvelo::spreadsheet::registerServer();
    return result;
}

// The sources of a row of sameWorkbookThroughCom_data(), written into
// `dir`, and the format to read them in.
QStringList rowSources(const QTemporaryDir& dir, harvelo::TextFormat* format) {
    QFETCH(QStringList, names);
    QFETCH(QByteArrayList, texts);
    QFETCH(bool, quoted);
    QStringList sources;
    for (int i = 0; i < names.size(); ++i)
        sources << writeFixture(dir.filePath(names[i]), texts[i]);
    format->quoted = quoted;
    return sources;
}

// The environment the local server starts with (COM starts it from this
// process under Wine): the faults it is to play (tests/comserver/
// serverfaults.h) and a file for its process id; the variables go again with
// this object.
class LocalServerEnvironment {
public:
    LocalServerEnvironment(const QString& folder, const QByteArray& busy, int exitAt,
                           int busyLimitMs = -1, int busyFrom = 0)
        : pidFile_(QDir(folder).filePath(QStringLiteral("server.pid"))) {
        set("HARVELO_TESTSERVER_PIDFILE", QDir::toNativeSeparators(pidFile_).toUtf8());
        set("HARVELO_TESTSERVER_BUSY", busy);
        set("HARVELO_TESTSERVER_BUSY_FROM",
            busyFrom > 0 ? QByteArray::number(busyFrom) : QByteArray());
        set("HARVELO_TESTSERVER_EXIT_AT", exitAt > 0 ? QByteArray::number(exitAt) : QByteArray());
        set("HARVELO_BUSY_LIMIT_MS",
            busyLimitMs >= 0 ? QByteArray::number(busyLimitMs) : QByteArray());
    }
    ~LocalServerEnvironment() {
        for (const char* name : names_)
            qunsetenv(name);
    }
    LocalServerEnvironment(const LocalServerEnvironment&) = delete;
    LocalServerEnvironment& operator=(const LocalServerEnvironment&) = delete;

    // The last server's process id, 0 before one has started.
    DWORD serverProcessId() const { return DWORD(readBytes(pidFile_).trimmed().toULong()); }

    // Whether the last server's process has ended, waiting for it a while:
    // it ends once the client released the last object it gave.
    bool serverEnded() const {
        const DWORD id = serverProcessId();
        if (id == 0)
            return false;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
        if (!process)
            return true;
        const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
        CloseHandle(process);
        return ended;
    }

private:
    void set(const char* name, const QByteArray& value) {
        names_.push_back(name);
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QString pidFile_;
    std::vector<const char*> names_;
};

// Ends the local server's process from outside, as a person closing Excel
// in the task manager does, once `row` rows are written.
class ServerTerminator : public harvelo::ConversionObserver {
public:
    ServerTerminator(const LocalServerEnvironment& environment, int row)
        : environment_(environment), row_(row) {}
    void progress(int linesWritten, int) override {
        if (linesWritten != row_)
            return;
        HANDLE process =
            OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, environment_.serverProcessId());
        if (!process)
            return;
        terminated = TerminateProcess(process, 1) && WaitForSingleObject(process, 10000) == 0;
        CloseHandle(process);
    }
    bool terminated = false;

private:
    const LocalServerEnvironment& environment_;
    int row_;
};

// Empty when this thread has left every COM apartment it entered and put
// back the message filter it found (none); else what is left.
QString apartmentLeft() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr != S_OK) {
        if (hr >= 0)
            CoUninitialize();
        return QStringLiteral("COM still initialised on this thread (0x%1)")
            .arg(quint32(hr), 8, 16, QLatin1Char('0'));
    }
    IMessageFilter* filter = nullptr;
    CoRegisterMessageFilter(nullptr, &filter);
    CoUninitialize();
    if (filter) {
        filter->Release();
        return QStringLiteral("a message filter left registered");
    }
    return QString();
}

// A workbook already at the output path, which a failed conversion must
// leave as it was.
const QByteArray kEarlierWorkbook = "PK\x03\x04 an earlier workbook, not to be touched";

}  // namespace

class TestComServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void requestsReachTheObject_data();
    void requestsReachTheObject();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();
    void refusalIsAnException();
    void answersAreValuesAndFaces();

    void sameWorkbookThroughCom_data();
    void sameWorkbookThroughCom();
    void sameFailureThroughCom_data();
    void sameFailureThroughCom();
    void sameWorkbookThroughLocalServer_data();
    void sameWorkbookThroughLocalServer();
    void idsAreAskedOncePerMemberAndParent();
    void busyServerIsWaitedFor_data();
    void busyServerIsWaitedFor();
    void serverFailureWritesNothing_data();
    void serverFailureWritesNothing();
    // Last: the server is unknown from then on.
    void unregisteredServerIsUnknown();

private:
    HMODULE server_ = nullptr;
    CanUnloadNow canUnloadNow_ = nullptr;
    NameLookups nameLookups_ = nullptr;
    bool registered_ = false;
};

void TestComServer::initTestCase() {
    // The workbooks' times, so that two conversions give the same bytes.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    harvelo::spreadsheet::registerServer();
    QVERIFY2(QFileInfo::exists(serverDll()), qPrintable(serverDll()));
    const ProcessRun run = regsvr32({QStringLiteral("/s"), serverDll()});
    QVERIFY2(run.ok(), qPrintable(QStringLiteral("regsvr32 %1: exit %2 %3")
                                      .arg(serverDll())
                                      .arg(run.exitCode)
                                      .arg(run.output())));
    registered_ = true;
    QVERIFY(progIdKnown(kProgId));
    const ProcessRun local = localServer(QStringLiteral("/RegServer"));
    QVERIFY2(local.ok(), qPrintable(QStringLiteral("%1 /RegServer: exit %2 %3")
                                        .arg(HARVELO_TESTLOCALSERVER_EXE)
                                        .arg(local.exitCode)
                                        .arg(local.output())));
    QVERIFY(progIdKnown(kLocalProgId));
    // Held by the test too, so that COM freeing it once unused does not
    // take DllCanUnloadNow away.
    server_ = LoadLibraryW(reinterpret_cast<LPCWSTR>(serverDll().utf16()));
    QVERIFY(server_);
    canUnloadNow_ = reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void*>(GetProcAddress(server_, "DllCanUnloadNow")));
    QVERIFY(canUnloadNow_);
    QCOMPARE(canUnloadNow_(), S_OK);
    nameLookups_ = reinterpret_cast<NameLookups>(
        reinterpret_cast<void*>(GetProcAddress(server_, "HarveloTestNameLookups")));
    QVERIFY(nameLookups_);
}

void TestComServer::cleanupTestCase() {
    if (registered_)
        regsvr32({QStringLiteral("/s"), QStringLiteral("/u"), serverDll()});
    localServer(QStringLiteral("/UnregServer"));
    harvelo::spreadsheet::registerServer();
    if (server_)
        FreeLibrary(server_);
    qunsetenv("SOURCE_DATE_EPOCH");
}

void TestComServer::requestsReachTheObject_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("flags");
    QTest::addColumn<TestArguments>("arguments");
    QTest::addColumn<QString>("request");
    const int method = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    QTest::newRow("method, arguments in order")
        << "Range" << method << TestArguments{argument(VT_BSTR, "A1"), argument(VT_I4, 2)}
        << "Application call Range(\"A1\",2)";
    // A block: a two-dimensional array, rows first, its empty values empty.
    const QVariant block = arrayOf(2, 3, {"a", 1, QVariant(), "b", 2.5, QStringLiteral("Hà Nội")});
    QTest::newRow("a block of values")
        << "Value" << int(DISPATCH_PROPERTYPUT) << TestArguments{argument(VT_VARIANT, block)}
        << "Application put Value({\"a\",1,empty;\"b\",2.5,\"Hà Nội\"})";
    QTest::newRow("a block by reference")
        << "Value" << int(DISPATCH_PROPERTYPUT)
        << TestArguments{argument(VT_BYREF | VT_VARIANT, block)}
        << "Application put Value({\"a\",1,empty;\"b\",2.5,\"Hà Nội\"})";
    QTest::newRow("method alone") << "Quit" << int(DISPATCH_METHOD) << TestArguments()
                                  << "Application call Quit()";
    QTest::newRow("property read")
        << "Visible" << int(DISPATCH_PROPERTYGET) << TestArguments() << "Application get Visible";
    QTest::newRow("property write")
        << "Visible" << int(DISPATCH_PROPERTYPUT) << TestArguments{argument(VT_BOOL, false)}
        << "Application put Visible(false)";
    QTest::newRow("indexed write: the value last")
        << "Item" << int(DISPATCH_PROPERTYPUT)
        << TestArguments{argument(VT_I4, 3), argument(VT_BSTR, "x")}
        << "Application put Item(3,\"x\")";
    QTest::newRow("an argument left out ends the list")
        << "Item" << method
        << TestArguments{argument(VT_I4, 1), argument(VT_ERROR), argument(VT_I4, 3)}
        << "Application call Item(1)";
    QTest::newRow("Vietnamese and empty texts")
        << "Add" << method
        << TestArguments{argument(VT_BSTR, QStringLiteral("Nguyễn Văn Ánh, Hà Nội")),
                         argument(VT_BSTR, QString())}
        << "Application call Add(\"Nguyễn Văn Ánh, Hà Nội\",\"\")";
    QTest::newRow("numbers") << "Add" << method << TestArguments{argument(VT_R8, 117918.70),
                                                                 argument(VT_R4, 0.5),
                                                                 argument(VT_I2, -7),
                                                                 argument(VT_UI1, 200),
                                                                 argument(VT_UI4, 4000000000.0),
                                                                 argument(VT_I8, -5000000000.0),
                                                                 argument(VT_BOOL, true)}
                             << "Application call Add(117918.7,0.5,-7,200,<qlonglong>,"
                                "<qlonglong>,true)";
    QTest::newRow("by reference") << "Add" << method
                                  << TestArguments{argument(VT_BYREF | VT_BSTR,
                                                            QStringLiteral("Hà Nội")),
                                                   argument(VT_BYREF | VT_I4, 5),
                                                   argument(VT_BYREF | VT_VARIANT, 1.5)}
                                  << "Application call Add(\"Hà Nội\",5,1.5)";
}

// A raw Invoke on a face reaches the object as the same request our
// automation objects would send.
void TestComServer::requestsReachTheObject() {
    QFETCH(QString, member);
    QFETCH(int, flags);
    QFETCH(TestArguments, arguments);
    QFETCH(QString, request);
    std::shared_ptr<RecordingLog> log;
    const long before = harvelo::automation::comFacesAlive();
    IDispatch* face = recordingFace(&log);
    QVERIFY(face);
    HRESULT hr = E_FAIL;
    const DISPID id = dispidOf(face, member, &hr);
    QCOMPARE(hr, S_OK);
    {
        InvokeArguments invoke(arguments, flags == DISPATCH_PROPERTYPUT);
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception = {};
        UINT badArgument = 0;
        hr = face->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, WORD(flags), invoke.parameters(),
                          &result, &exception, &badArgument);
        QCOMPARE(hr, S_OK);
        // The recording server answers every request with an object.
        QCOMPARE(result.vt, VARTYPE(VT_DISPATCH));
        VariantClear(&result);
    }
    QCOMPARE(log->lines, QStringList{request});
    face->Release();
    QCOMPARE(harvelo::automation::comFacesAlive(), before);
    QCOMPARE(log->liveObjects, 0);
}

void TestComServer::badRequestsAreRefused_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("named");
    QTest::addColumn<TestArguments>("arguments");
    QTest::addColumn<HRESULT>("refusal");
    QTest::addColumn<int>("badArgument");
    const int method = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    QTest::newRow("an object as an argument")
        << "Add" << method << false
        << TestArguments{argument(VT_I4, 1), argument(VT_DISPATCH), argument(VT_I4, 3)}
        << HRESULT(DISP_E_TYPEMISMATCH) << 1;
    QTest::newRow("a property write without its value")
        << "Visible" << int(DISPATCH_PROPERTYPUT) << false << TestArguments{argument(VT_BOOL, true)}
        << HRESULT(DISP_E_PARAMNOTFOUND) << -1;
    // Excel would fill every cell of the range with the first value.
    QTest::newRow("a one-dimensional array")
        << "Value" << int(DISPATCH_PROPERTYPUT) << true
        << TestArguments{argument(VT_ARRAY | VT_VARIANT, QVariantList{"a", "b"})}
        << HRESULT(DISP_E_TYPEMISMATCH) << 0;
    QTest::newRow("a named argument to a method")
        << "Add" << method << true << TestArguments{argument(VT_I4, 1)}
        << HRESULT(DISP_E_NONAMEDARGS) << -1;
    TestArguments nine;
    for (int i = 0; i < 9; ++i)
        nine << argument(VT_I4, i);
    QTest::newRow("more arguments than a request holds")
        << "Add" << method << false << nine << HRESULT(DISP_E_BADPARAMCOUNT) << -1;
}

// Refused before they reach the object, with COM's own codes.
void TestComServer::badRequestsAreRefused() {
    QFETCH(QString, member);
    QFETCH(int, flags);
    QFETCH(bool, named);
    QFETCH(TestArguments, arguments);
    QFETCH(HRESULT, refusal);
    QFETCH(int, badArgument);
    std::shared_ptr<RecordingLog> log;
    IDispatch* face = recordingFace(&log);
    QVERIFY(face);
    const DISPID id = dispidOf(face, member);
    InvokeArguments invoke(arguments, named);
    VARIANT result;
    VariantInit(&result);
    UINT argumentError = UINT(-1);
    const HRESULT hr = face->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, WORD(flags),
                                    invoke.parameters(), &result, nullptr, &argumentError);
    QCOMPARE(hr, refusal);
    QCOMPARE(int(argumentError), badArgument);
    QCOMPARE(result.vt, VARTYPE(VT_EMPTY));
    QVERIFY(log->lines.isEmpty());
    face->Release();
}

// A refused request: DISP_E_EXCEPTION, the object's type name as the source,
// its reason as the description and its kind in the code. Unknown names and
// ids are COM's own refusals.
void TestComServer::refusalIsAnException() {
    std::shared_ptr<RecordingLog> log;
    IDispatch* face = recordingFace(&log);
    QVERIFY(face);
    log->failingMembers.insert(QStringLiteral("quit"));
    const DISPID quit = dispidOf(face, QStringLiteral("Quit"));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXCEPINFO exception = {};
    HRESULT hr = face->Invoke(quit, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                              &exception, nullptr);
    QCOMPARE(hr, DISP_E_EXCEPTION);
    QCOMPARE(harvelo::automation::takeBstr(exception.bstrSource), QStringLiteral("Application"));
    QCOMPARE(harvelo::automation::takeBstr(exception.bstrDescription),
             QStringLiteral("refused by the recording server"));
    QCOMPARE(exception.scode, harvelo::automation::hresultOfFailure(harvelo::ErrorKind::Internal));
    QCOMPARE(harvelo::automation::failureOfHresult(exception.scode), harvelo::ErrorKind::Internal);
    // Another server's codes are no kind of ours.
    QCOMPARE(harvelo::automation::failureOfHresult(HRESULT(0x800A03EC)), harvelo::ErrorKind::None);
    QCOMPARE(harvelo::automation::failureOfHresult(HRESULT(0x80040201)), harvelo::ErrorKind::None);

    // "SetVisible" is no member of the recording server's.
    QCOMPARE(dispidOf(face, QStringLiteral("SetVisible"), &hr), DISPID(DISPID_UNKNOWN));
    QCOMPARE(hr, DISP_E_UNKNOWNNAME);
    // Nor are named parameters.
    const QString visible = QStringLiteral("Visible");
    const QString parameter = QStringLiteral("Index");
    LPOLESTR names[] = {const_cast<LPOLESTR>(harvelo::automation::oleText(visible)),
                        const_cast<LPOLESTR>(harvelo::automation::oleText(parameter))};
    DISPID ids[2] = {0, 0};
    QCOMPARE(face->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
    QCOMPARE(ids[1], DISPID(DISPID_UNKNOWN));
    // DISPID_VALUE: our objects have no default member.
    QCOMPARE(face->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                          nullptr, nullptr, nullptr),
             DISP_E_MEMBERNOTFOUND);
    UINT count = 1;
    QCOMPARE(face->GetTypeInfoCount(&count), S_OK);
    QCOMPARE(count, 0u);
    QVERIFY(log->lines.size() == 1);
    face->Release();
}

// Our own server's answers through its face: a value, nothing, an object.
void TestComServer::answersAreValuesAndFaces() {
    const long before = harvelo::automation::comFacesAlive();
    IDispatch* application =
        harvelo::automation::newComFace(harvelo::spreadsheet::newApplication());
    const DISPID visible = dispidOf(application, QStringLiteral("visible"));
    const DISPID workbooks = dispidOf(application, QStringLiteral("Workbooks"));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    QCOMPARE(application->Invoke(visible, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                 &none, &result, nullptr, nullptr),
             S_OK);
    QCOMPARE(result.vt, VARTYPE(VT_BOOL));
    QCOMPARE(result.boolVal, VARIANT_BOOL(0));

    InvokeArguments on({argument(VT_BOOL, true)}, true);
    QCOMPARE(application->Invoke(visible, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                                 on.parameters(), &result, nullptr, nullptr),
             S_OK);
    QCOMPARE(result.vt, VARTYPE(VT_EMPTY));
    QCOMPARE(application->Invoke(visible, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                 &none, &result, nullptr, nullptr),
             S_OK);
    QCOMPARE(result.boolVal, VARIANT_BOOL(-1));

    QCOMPARE(application->Invoke(workbooks, IID_NULL, LOCALE_USER_DEFAULT,
                                 DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                 nullptr),
             S_OK);
    QCOMPARE(result.vt, VARTYPE(VT_DISPATCH));
    QVERIFY(result.pdispVal);
    QCOMPARE(harvelo::automation::comFacesAlive(), before + 2);
    HRESULT hr = E_FAIL;
    dispidOf(result.pdispVal, QStringLiteral("Add"), &hr);
    QCOMPARE(hr, S_OK);
    VariantClear(&result);
    application->Release();
    QCOMPARE(harvelo::automation::comFacesAlive(), before);
}

void TestComServer::sameWorkbookThroughCom_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<bool>("quoted");
    const auto one = [](const char* tag, const QByteArray& text, bool quoted = false) {
        QTest::newRow(tag) << QStringList{"list.txt"} << QByteArrayList{text} << quoted;
    };
    one("numbers with decimals", "mã,số tiền\nA01,117918.70\nA02,-538.07\nA03,0.5,1e5\n");
    one("texts that look like something else", "00123,1/2,=A1,+84 913 008 892,TRUE,12:30\n");
    one("Vietnamese", "Nguyễn Văn Ánh,Hà Nội,ĐƯỜNG NGUYỄN HỮU CẢNH,Giao hàng buổi sáng\n");
    one("empty fields", ",a,,b,\n,,\nc\n\n \n");
    one("quoted fields", "\"p,q\",x\n\"say \"\"hi\"\"\",\"two\nlines\"\n\"\",\"00123\"\n", true);
    one("mixed fixture", readBytes(fixturePath("workbook/mixed.txt")));
    one("CRLF fixture", readBytes(fixturePath("texttable/crlf.txt")));
    one("empty file", QByteArray());
    one("ragged rows", "a,b,c,d,e\nf\n\ng,h\n,,\ni,j,k,l,m,n,o\n");
    one("a field of 9,000 characters",
        "a,b\nc," + QByteArray(9000, 'x') + ",d\n1,2\n" + QByteArray(8000, 'y') + "\n");
    QByteArray rows;
    for (int i = 1; i <= 600; ++i)
        rows += QStringLiteral("%1,Khách %1,%2,0%3,=B%1\n").arg(i).arg(i * 1.25).arg(i).toUtf8();
    one("several hundred rows", rows);
    QTest::newRow("three files, three sheets")
        << QStringList{"Hà Nội.txt", "b.txt", "c.txt"}
        << QByteArrayList{"mã,tên\n1,Ánh\n", "00123\n", "1/2,=A1\n"} << false;
}

// The same workbook, part for part, whether our server runs in this process
// or is reached through COM; afterwards the server holds no object.
void TestComServer::sameWorkbookThroughCom() {
    QTemporaryDir dir;
    harvelo::TextFormat format;
    const QStringList sources = rowSources(dir, &format);

    UnloadProbe inProcessProbe(canUnloadNow_);
    const QString inProcessPath = dir.filePath("in-process.xlsx");
    const ConversionResult inProcess =
        convert(Server::InProcess, sources, inProcessPath, format, &inProcessProbe);
    QVERIFY2(inProcess.ok(), qPrintable(inProcess.error.message));

    UnloadProbe comProbe(canUnloadNow_);
    const QString comPath = dir.filePath("com.xlsx");
    const ConversionResult com = convert(Server::ThroughCom, sources, comPath, format, &comProbe);
    QVERIFY2(com.ok(), qPrintable(com.error.message + QLatin1Char('\n') + com.error.detail));
    QCOMPARE(canUnloadNow_(), S_OK);
    // While it wrote, the objects were the test server's, and only then.
    QVERIFY(!inProcessProbe.answers.contains(S_FALSE));
    QCOMPARE(comProbe.answers.size(), inProcessProbe.answers.size());
    QVERIFY(!comProbe.answers.contains(S_OK));

    const QString differs = partsDiffer(inProcessPath, comPath);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QCOMPARE(com.rowsWritten, inProcess.rowsWritten);
    QCOMPARE(com.cellsWritten, inProcess.cellsWritten);
    QCOMPARE(com.sheetNames, inProcess.sheetNames);

    // In blocks, each a two-dimensional SAFEARRAY through the face.
    const QString blocksPath = dir.filePath("com-blocks.xlsx");
    const ConversionResult blocks = convert(Server::ThroughCom, sources, blocksPath, format,
                                            nullptr, harvelo::automation::CellTransfer::Blocks);
    QVERIFY2(blocks.ok(),
             qPrintable(blocks.error.message + QLatin1Char('\n') + blocks.error.trace));
    QCOMPARE(canUnloadNow_(), S_OK);
    const QString blocksDiffer = partsDiffer(inProcessPath, blocksPath);
    QVERIFY2(blocksDiffer.isEmpty(), qPrintable(blocksDiffer));
    QCOMPARE(blocks.cellsWritten, inProcess.cellsWritten);
}

void TestComServer::sameFailureThroughCom_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("output folder missing")
        << "no such folder/list.xlsx" << int(harvelo::ErrorKind::OutputFolderUnusable)
        << "does not exist";
    QTest::newRow("output is a folder")
        << "taken.xlsx" << int(harvelo::ErrorKind::CannotWrite) << "is a folder";
}

// A workbook that cannot be saved: the same kind of error and the same
// message naming the cause through COM as in this process, nothing written,
// and no object left in the server.
void TestComServer::sameFailureThroughCom() {
    QFETCH(QString, output);
    QFETCH(int, kind);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QStringList sources{writeFixture(dir.filePath("list.txt"), "mã,số tiền\nA01,1\n")};
    QVERIFY(QDir(dir.path()).mkdir("taken.xlsx"));
    const QString path = dir.filePath(output);
    const ConversionResult inProcess =
        convert(Server::InProcess, sources, path, harvelo::TextFormat(), nullptr);
    const ConversionResult com =
        convert(Server::ThroughCom, sources, path, harvelo::TextFormat(), nullptr);
    QCOMPARE(canUnloadNow_(), S_OK);
    qInfo("%s\n%s", qPrintable(com.error.message), qPrintable(com.error.detail));
    QCOMPARE(int(inProcess.error.kind), kind);
    QCOMPARE(int(com.error.kind), kind);
    QVERIFY2(inProcess.error.message.contains(cause), qPrintable(inProcess.error.message));
    QCOMPARE(com.error.message, inProcess.error.message);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.txt"});
}

void TestComServer::sameWorkbookThroughLocalServer_data() {
    sameWorkbookThroughCom_data();
}

// The same workbook, part for part, through the server in a process of its
// own: every request and answer crosses COM's marshalling. The server ends
// once the conversion has released its objects, and this thread leaves COM
// as it found it.
void TestComServer::sameWorkbookThroughLocalServer() {
    QTemporaryDir dir;
    harvelo::TextFormat format;
    const QStringList sources = rowSources(dir, &format);

    const QString inProcessPath = dir.filePath("in-process.xlsx");
    const ConversionResult inProcess =
        convert(Server::InProcess, sources, inProcessPath, format, nullptr);
    QVERIFY2(inProcess.ok(), qPrintable(inProcess.error.message));

    LocalServerEnvironment environment(dir.path(), QByteArray(), 0);
    const QString localPath = dir.filePath("local.xlsx");
    const ConversionResult local =
        convert(Server::ThroughLocalServer, sources, localPath, format, nullptr);
    QVERIFY2(local.ok(), qPrintable(local.error.message + QLatin1Char('\n') + local.error.trace));
    QVERIFY(environment.serverEnded());
    const QString left = apartmentLeft();
    QVERIFY2(left.isEmpty(), qPrintable(left));

    const QString differs = partsDiffer(inProcessPath, localPath);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QCOMPARE(local.rowsWritten, inProcess.rowsWritten);
    QCOMPARE(local.cellsWritten, inProcess.cellsWritten);
    QCOMPARE(local.sheetNames, inProcess.sheetNames);

    // In blocks: each array crosses COM's marshalling between the processes.
    const QString blocksPath = dir.filePath("local-blocks.xlsx");
    const ConversionResult blocks = convert(Server::ThroughLocalServer, sources, blocksPath, format,
                                            nullptr, harvelo::automation::CellTransfer::Blocks);
    QVERIFY2(blocks.ok(),
             qPrintable(blocks.error.message + QLatin1Char('\n') + blocks.error.trace));
    QVERIFY(environment.serverEnded());
    const QString blocksDiffer = partsDiffer(inProcessPath, blocksPath);
    QVERIFY2(blocksDiffer.isEmpty(), qPrintable(blocksDiffer));
    QCOMPARE(blocks.cellsWritten, inProcess.cellsWritten);
    QCOMPARE(blocks.sheetNames, inProcess.sheetNames);
}

// The ranges one sheet hands out share their ids: a conversion asks for the
// ids of Range's members once, however many cells it writes.
void TestComServer::idsAreAskedOncePerMemberAndParent() {
    QTemporaryDir dir;
    const auto lookupsFor = [&](int rows) {
        QByteArray text;
        for (int i = 0; i < rows; ++i)
            text += "a,b,c\n";
        const QStringList sources{writeFixture(dir.filePath("ids.txt"), text)};
        const long before = nameLookups_();
        const ConversionResult com =
            convert(Server::ThroughCom, sources, dir.filePath("ids.xlsx"), {}, nullptr);
        return com.ok() ? nameLookups_() - before : -1;
    };
    const long few = lookupsFor(2);
    QVERIFY(few > 0);
    QCOMPARE(lookupsFor(20), few);
}

// A text of some rows, for the conversions that meet a busy or ending server.
QByteArray someRows() {
    QByteArray rows;
    for (int i = 1; i <= 12; ++i)
        rows += QStringLiteral("%1,Khách %1,0%1,%2\n").arg(i).arg(i * 1.5).toUtf8();
    return rows;
}

void TestComServer::busyServerIsWaitedFor_data() {
    QTest::addColumn<QByteArray>("busy");
    // Both ways of turning a request away (the message filter's rejection
    // and RPC_E_SERVERCALL_RETRYLATER) come by turns.
    QTest::addColumn<harvelo::automation::CellTransfer>("transfer");
    const auto perCell = harvelo::automation::CellTransfer::PerCell;
    const auto blocks = harvelo::automation::CellTransfer::Blocks;
    QTest::newRow("its first requests") << QByteArray("6") << perCell;
    QTest::newRow("one in four at random") << QByteArray("0,25,7") << perCell;
    QTest::newRow("first and at random") << QByteArray("3,10,1234") << perCell;
    QTest::newRow("one in two at random, in blocks") << QByteArray("0,50,99") << blocks;
}

// A server that turns requests away for a while still gets every one of them,
// in order: the same workbook as in this process.
void TestComServer::busyServerIsWaitedFor() {
    QFETCH(QByteArray, busy);
    QFETCH(harvelo::automation::CellTransfer, transfer);
    QTemporaryDir dir;
    const QStringList sources{writeFixture(dir.filePath("list.txt"), someRows())};
    const QString inProcessPath = dir.filePath("in-process.xlsx");
    QVERIFY(convert(Server::InProcess, sources, inProcessPath, {}, nullptr).ok());

    LocalServerEnvironment environment(dir.path(), busy, 0);
    const QString localPath = dir.filePath("local.xlsx");
    const ConversionResult local =
        convert(Server::ThroughLocalServer, sources, localPath, {}, nullptr, transfer);
    QVERIFY2(local.ok(), qPrintable(local.error.message + QLatin1Char('\n') + local.error.trace));
    QVERIFY(environment.serverEnded());
    const QString differs = partsDiffer(inProcessPath, localPath);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void TestComServer::serverFailureWritesNothing_data() {
    QTest::addColumn<QByteArray>("busy");
    QTest::addColumn<int>("busyLimitMs");
    QTest::addColumn<int>("exitAt");
    QTest::addColumn<int>("terminateAfterRow");
    QTest::addColumn<harvelo::ErrorKind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<harvelo::automation::CellTransfer>("transfer");
    QTest::addColumn<int>("busyFrom");  // the request from which it is busy, 0 for none
    const auto perCell = harvelo::automation::CellTransfer::PerCell;
    const auto blocks = harvelo::automation::CellTransfer::Blocks;
    const QString busy = QStringLiteral(
        "the spreadsheet program stayed busy (it took no request for 0.3 seconds); nothing was "
        "written");
    const QString stopped = QStringLiteral(
        "the spreadsheet program stopped before the workbook was saved; nothing was written");
    QTest::newRow("busy past the bound (a short one here)")
        << QByteArray("1000000000") << 300 << 0 << 0 << harvelo::ErrorKind::ServerBusy << busy
        << perCell << 0;
    QTest::newRow("it ends at its first request")
        << QByteArray() << -1 << 1 << 0 << harvelo::ErrorKind::ServerStopped << stopped << perCell
        << 0;
    QTest::newRow("it ends while cells are written")
        << QByteArray() << -1 << 40 << 0 << harvelo::ErrorKind::ServerStopped << stopped << perCell
        << 0;
    QTest::newRow("ended from outside after row 5")
        << QByteArray() << -1 << 0 << 5 << harvelo::ErrorKind::ServerStopped << stopped << perCell
        << 0;
    // In blocks the twelve rows are one block: its Range is the 15th request
    // (ids and calls counted alike) and its Value the 18th.
    QTest::newRow("busy past the bound at the block's Value")
        << QByteArray() << 300 << 0 << 0 << harvelo::ErrorKind::ServerBusy << busy << blocks << 18;
    QTest::newRow("it ends at the block's Value")
        << QByteArray() << -1 << 18 << 0 << harvelo::ErrorKind::ServerStopped << stopped << blocks
        << 0;
    QTest::newRow("ended from outside after the block")
        << QByteArray() << -1 << 0 << 12 << harvelo::ErrorKind::ServerStopped << stopped << blocks
        << 0;
}

// A server that stays busy past the bound, or whose process ends halfway:
// the conversion stops with the one message that says so, the earlier
// workbook is as it was and nothing else is written, the server's process
// is gone once released, and this thread leaves COM as it found it.
void TestComServer::serverFailureWritesNothing() {
    QFETCH(QByteArray, busy);
    QFETCH(int, busyLimitMs);
    QFETCH(int, exitAt);
    QFETCH(int, terminateAfterRow);
    QFETCH(harvelo::ErrorKind, kind);
    QFETCH(QString, message);
    QFETCH(harvelo::automation::CellTransfer, transfer);
    QFETCH(int, busyFrom);
    QTemporaryDir dir;
    const QStringList sources{writeFixture(dir.filePath("list.txt"), someRows())};
    const QString output = writeFixture(dir.filePath("list.xlsx"), kEarlierWorkbook);
    LocalServerEnvironment environment(dir.path(), busy, exitAt, busyLimitMs, busyFrom);
    ServerTerminator terminator(environment, terminateAfterRow);
    const ConversionResult local =
        convert(Server::ThroughLocalServer, sources, output, {}, &terminator, transfer);
    QCOMPARE(terminator.terminated, terminateAfterRow > 0);
    QCOMPARE(local.error.kind, kind);
    QCOMPARE(local.error.message, message);
    qInfo("%s", qPrintable(local.error.trace));
    QCOMPARE(readBytes(output), kEarlierWorkbook);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{"list.txt", "list.xlsx", "server.pid"}));
    QVERIFY(environment.serverEnded());
    const QString left = apartmentLeft();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

// regsvr32 /u takes the server's identifier away: creating it fails, naming it.
void TestComServer::unregisteredServerIsUnknown() {
    const ProcessRun run = regsvr32({QStringLiteral("/s"), QStringLiteral("/u"), serverDll()});
    QVERIFY2(run.ok(), qPrintable(run.output()));
    registered_ = false;
    QVERIFY(!progIdKnown(kProgId));
    QTemporaryDir dir;
    const QStringList sources{writeFixture(dir.filePath("list.txt"), "a,b\n")};
    const ConversionResult com = convert(Server::ThroughCom, sources, dir.filePath("list.xlsx"),
                                         harvelo::TextFormat(), nullptr);
    QCOMPARE(com.error.kind, harvelo::ErrorKind::ServerUnavailable);
    QVERIFY2(com.error.message.contains(QLatin1Char('"') + kProgId + QLatin1Char('"')),
             qPrintable(com.error.message));
    QVERIFY(!QFileInfo::exists(dir.filePath("list.xlsx")));
}

QTEST_GUILESS_MAIN(TestComServer)
#include "tst_comserver.moc"
