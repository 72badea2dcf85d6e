#include "registration.h"

#include "testserverid.h"

#include <objbase.h>
#include <olectl.h>

#include <string>

namespace testserver {

namespace {

// "{CEC85576-…}": the class id as the registry spells it.
std::wstring classIdText() {
    wchar_t text[40];
    StringFromGUID2(kClassId, text, 40);
    return text;
}

std::wstring classKey() {
    return L"CLSID\\" + classIdText();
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

HRESULT registerServer(HMODULE module) {
    // Long paths too; a path cut short would register a DLL that is not there.
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, &path[0], DWORD(path.size()));
    if (length == 0 || length >= path.size())
        return SELFREG_E_CLASS;
    path.resize(length);

    const std::wstring description = L"Harvelo test spreadsheet";
    const std::wstring server = classKey() + L"\\InprocServer32";
    const struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } values[] = {
        {classKey(), nullptr, description},
        {server, nullptr, path},
        {server, L"ThreadingModel", L"Apartment"},
        {classKey() + L"\\ProgID", nullptr, kProgId},
        {kProgId, nullptr, description},
        {std::wstring(kProgId) + L"\\CLSID", nullptr, classIdText()},
    };
    for (const auto& value : values) {
        const LONG status = setText(value.key, value.name, value.value);
        if (status != ERROR_SUCCESS) {
            unregisterServer();
            return HRESULT_FROM_WIN32(DWORD(status));
        }
    }
    return S_OK;
}

HRESULT unregisterServer() {
    LONG status = deleteTree(classKey());
    const LONG progIdStatus = deleteTree(kProgId);
    if (status == ERROR_SUCCESS)
        status = progIdStatus;
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(DWORD(status));
}

}  // namespace testserver
