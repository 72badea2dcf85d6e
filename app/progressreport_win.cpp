#include "app/progressreport.h"

#include <QWidget>

#include <objbase.h>
#include <windows.h>

namespace harvelo {

namespace {

// The task bar's interface for a button's progress, declared here as far as
// it is used: the methods before it in the table only hold their places.
// {EA1AFB91-9E28-4B86-90E9-9E9F8A5EEFAF}
const IID kTaskbarList3 = {
    0xea1afb91, 0x9e28, 0x4b86, {0x90, 0xe9, 0x9e, 0x9f, 0x8a, 0x5e, 0xef, 0xaf}};
// The task bar object. {56FDF344-FD6D-11D0-958A-006097C9A090}
const CLSID kTaskbarList = {
    0x56fdf344, 0xfd6d, 0x11d0, {0x95, 0x8a, 0x00, 0x60, 0x97, 0xc9, 0xa0, 0x90}};

enum ProgressState : int { NoProgress = 0, Normal = 2 };

// COM interfaces have no virtual destructor: the object ends in its own
// Release(), never through a pointer to this.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct TaskbarProgress : IUnknown {
    // ITaskbarList
    virtual HRESULT STDMETHODCALLTYPE HrInit() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddTab(HWND) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteTab(HWND) = 0;
    virtual HRESULT STDMETHODCALLTYPE ActivateTab(HWND) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) = 0;
    // ITaskbarList2
    virtual HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) = 0;
    // ITaskbarList3, its first two
    virtual HRESULT STDMETHODCALLTYPE SetProgressValue(HWND, ULONGLONG done, ULONGLONG total) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProgressState(HWND, int state) = 0;
};
#pragma GCC diagnostic pop

TaskbarProgress* taskbar(void*& kept) {
    if (kept == nullptr) {
        void* made = nullptr;
        // COM is up on the window's thread (Qt's Windows platform starts it).
        if (SUCCEEDED(CoCreateInstance(kTaskbarList, nullptr, CLSCTX_INPROC_SERVER, kTaskbarList3,
                                       &made)) &&
            SUCCEEDED(static_cast<TaskbarProgress*>(made)->HrInit()))
            kept = made;
        else if (made != nullptr)
            static_cast<TaskbarProgress*>(made)->Release();
    }
    return static_cast<TaskbarProgress*>(kept);
}

}  // namespace

ProgressReport::ProgressReport(QWidget* window) : QObject(window), window_(window) {}

ProgressReport::~ProgressReport() {
    hide();
    if (platform_ != nullptr)
        static_cast<TaskbarProgress*>(platform_)->Release();
}

void ProgressReport::show(double done) {
    TaskbarProgress* bar = taskbar(platform_);
    if (bar == nullptr)
        return;
    const auto button = reinterpret_cast<HWND>(window_->winId());
    shown_ = true;
    bar->SetProgressState(button, Normal);
    bar->SetProgressValue(button, ULONGLONG(qBound(0.0, done, 1.0) * 1000), 1000);
}

void ProgressReport::hide() {
    if (!shown_ || platform_ == nullptr)
        return;
    shown_ = false;
    static_cast<TaskbarProgress*>(platform_)->SetProgressState(
        reinterpret_cast<HWND>(window_->winId()), NoProgress);
}

}  // namespace harvelo
