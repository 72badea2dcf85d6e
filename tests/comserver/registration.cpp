#include "tests/comserver/registration.h"

#include <objbase.h>
#include <olectl.h>

#include <string>

namespace harvelo::testserver {

namespace {

// "{CEC85576-…}": the class id as the registry spells it.
std::wstring classIdText(const CLSID& classId) {
    wchar_t text[40];
    StringFromGUID2(classId, text, 40);
    return text;
}

std::wstring classKey(const CLSID& classId) {
    return L"CLSID\\" + classIdText(classId);
}

// Sets the value `name` (null: the key's default value) of HKCR\`path`,
// creating the key.
LONG setText(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status;
}

LONG deleteTree(const std::wstring& path) {
    const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace

HRESULT registerServer(const ServerClass& serverClass, HMODULE module) {
    // Long paths too; a path cut short would register a DLL that is not there.
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, &path[0], DWORD(path.size()));
    if (length == 0 || length >= path.size())
        return SELFREG_E_CLASS;
    path.resize(length);

    const std::wstring description = L"Harvelo test spreadsheet";
    const std::wstring key = classKey(serverClass.classId);
    const std::wstring progId = serverClass.progId;
    // A program's command line, which COM extends by " -Embedding": quoted,
    // for the spaces a path may hold.
    const std::wstring server =
        key + (serverClass.local ? L"\\LocalServer32" : L"\\InprocServer32");
    const struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } values[] = {
        {key, nullptr, description},
        {server, nullptr, serverClass.local ? L'"' + path + L'"' : path},
        {server, L"ThreadingModel", L"Apartment"},
        {key + L"\\ProgID", nullptr, progId},
        {progId, nullptr, description},
        {progId + L"\\CLSID", nullptr, classIdText(serverClass.classId)},
    };
    for (const auto& value : values) {
        // A local server runs its own apartments.
        if (serverClass.local && value.name)
            continue;
        const LONG status = setText(value.key, value.name, value.value);
        if (status != ERROR_SUCCESS) {
            unregisterServer(serverClass);
            return HRESULT_FROM_WIN32(DWORD(status));
        }
    }
    return S_OK;
}

HRESULT unregisterServer(const ServerClass& serverClass) {
    LONG status = deleteTree(classKey(serverClass.classId));
    const LONG progIdStatus = deleteTree(serverClass.progId);
    if (status == ERROR_SUCCESS)
        status = progIdStatus;
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(DWORD(status));
}

}  // namespace harvelo::testserver
