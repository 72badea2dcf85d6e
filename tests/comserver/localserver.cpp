// Our spreadsheet server as a local COM server, a program of its own as an
// installed Excel is, for the tests under Wine: "/RegServer" registers it as
// "Harvelo.TestSpreadsheetLocal", "/UnregServer" removes that; started by
// COM (with "-Embedding"), it serves one client: it registers its class,
// makes one Application, takes the class back so that the next client gets a
// process of its own, and ends once that Application and every object it
// gave are released. serverfaults.h says how it is told to be busy or to end
// on the way.

#include "automation/comface_win.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/comserver/classfactory.h"
#include "tests/comserver/registration.h"
#include "tests/comserver/serverfaults.h"
#include "tests/comserver/testserverid.h"

#include <QCoreApplication>
#include <QFile>

#include <objbase.h>

#include <cwchar>

namespace {

const harvelo::testserver::ServerClass kServerClass = {harvelo::testserver::kLocalClassId,
                                                       harvelo::testserver::kLocalProgId, true};

// Posted to the thread when the class is to be taken back.
constexpr UINT kRevokeClass = WM_APP + 1;
// How often the server looks whether its objects are gone, and how long it
// waits for a client, or for COM's service, at all.
constexpr UINT kCheckMilliseconds = 50;
constexpr DWORD kPatienceMilliseconds = 60000;

DWORD serverThread = 0;
harvelo::testserver::ServerFaults faults;

IDispatch* newApplicationFace() {
    IDispatch* face =
        harvelo::automation::newComFace(harvelo::spreadsheet::newApplication(QString()));
    PostThreadMessageW(serverThread, kRevokeClass, 0, 0);
    return faults.any() ? harvelo::testserver::newBusyFace(face) : face;
}

bool hasSwitch(int argc, wchar_t** argv, const wchar_t* name) {
    for (int i = 1; i < argc; ++i) {
        const wchar_t* argument = argv[i];
        if (*argument == L'/' || *argument == L'-')
            ++argument;
        if (_wcsicmp(argument, name) == 0)
            return true;
    }
    return false;
}

// Waits, for a while, until COM's service for local servers (RpcSs) runs,
// starting it when it does not. Wine starts it on demand, and gives up at
// once when its service manager is still busy starting others, as it is
// for some seconds in a new prefix; Windows always runs it.
bool waitForComService() {
    const ULONGLONG started = GetTickCount64();
    for (;;) {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
        SC_HANDLE service =
            manager ? OpenServiceW(manager, L"RpcSs", SERVICE_START | SERVICE_QUERY_STATUS)
                    : nullptr;
        SERVICE_STATUS status = {};
        bool running = false;
        if (service && QueryServiceStatus(service, &status)) {
            running = status.dwCurrentState == SERVICE_RUNNING;
            if (status.dwCurrentState == SERVICE_STOPPED)
                StartServiceW(service, 0, nullptr);
        }
        if (service)
            CloseServiceHandle(service);
        if (manager)
            CloseServiceHandle(manager);
        if (running)
            return true;
        if (GetTickCount64() - started > kPatienceMilliseconds)
            return false;
        Sleep(250);
    }
}

void writeProcessId() {
    const QString path = qEnvironmentVariable("HARVELO_TESTSERVER_PIDFILE");
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::number(quint64(GetCurrentProcessId())));
}

// Serves until the objects are gone; the exit status says why it ended.
int serve() {
    serverThread = GetCurrentThreadId();
    faults = harvelo::testserver::ServerFaults::fromEnvironment();
    writeProcessId();
    if (faults.any() && harvelo::testserver::playFaults(faults) < 0)
        return 2;
    if (!waitForComService())
        return 2;
    IClassFactory* factory = harvelo::testserver::newClassFactory(newApplicationFace);
    DWORD cookie = 0;
    HRESULT hr = CoRegisterClassObject(harvelo::testserver::kLocalClassId, factory,
                                       CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factory->Release();
    if (hr < 0)
        return 2;
    bool registered = true;
    const ULONGLONG started = GetTickCount64();
    SetTimer(nullptr, 0, kCheckMilliseconds, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kRevokeClass && registered) {
            CoRevokeClassObject(cookie);
            registered = false;
        } else if (message.hwnd == nullptr && message.message == WM_TIMER) {
            const bool served = harvelo::testserver::applicationsMade() > 0;
            if (served && harvelo::automation::comFacesAlive() == 0)
                break;
            if (!served && GetTickCount64() - started > kPatienceMilliseconds)
                break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (registered)
        CoRevokeClassObject(cookie);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (hasSwitch(argc, argv, L"RegServer"))
        return harvelo::testserver::registerServer(kServerClass, nullptr) < 0 ||
                       !waitForComService()
                   ? 1
                   : 0;
    if (hasSwitch(argc, argv, L"UnregServer"))
        return harvelo::testserver::unregisterServer(kServerClass) < 0 ? 1 : 0;
    char name[] = "harvelo-testlocalserver";
    char* qtArgv[] = {name, nullptr};
    int qtArgc = 1;
    QCoreApplication application(qtArgc, qtArgv);
    if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) < 0)
        return 2;
    const int status = serve();
    CoUninitialize();
    return status;
}
