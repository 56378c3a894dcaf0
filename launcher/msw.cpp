// The launcher's Windows parts: the About task dialog and the menu bar
// command. Built on Windows only.
#include "msw.h"

#include <string>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msw/wrapwin.h>
#include <commctrl.h>
#include <shellapi.h>

#include "about.h"

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}

std::string Utf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(size_t(n - 1));
    return s;
}

// A clicked link is opened only when it is one of the dialog's own: the
// address comes back from the control as text, and the shell would run
// whatever it names.
HRESULT CALLBACK AboutCallback(HWND hwnd, UINT note, WPARAM, LPARAM lparam, LONG_PTR) {
    if (note == TDN_HYPERLINK_CLICKED) {
        const auto* href = reinterpret_cast<const wchar_t*>(lparam);
        if (href && about::IsOwnLink(Utf8(href)))
            ShellExecuteW(hwnd, L"open", href, nullptr, nullptr, SW_SHOWNORMAL);
    }
    return S_OK;
}

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Looked up at run time: the function exists only in the common controls
// of version 6, which the manifest asks for; without it the program still
// starts.
TaskDialogIndirectFn FindTaskDialog() {
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    if (!comctl) comctl = LoadLibraryW(L"comctl32.dll");
    if (!comctl) return nullptr;
    return reinterpret_cast<TaskDialogIndirectFn>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")));
}

}  // namespace

void MswAppendAboutCommand(wxFrame* frame) {
    HWND hwnd = static_cast<HWND>(frame->GetHWND());
    HMENU bar = GetMenu(hwnd);
    if (!bar) return;
    AppendMenuW(bar, MF_STRING, kMswAboutCommand, L"A&bout");
    DrawMenuBar(hwnd);
}

bool MswShowAboutTaskDialog(wxWindow* parent) {
    const TaskDialogIndirectFn show = FindTaskDialog();
    if (!show) return false;
    const std::wstring heading = Wide(about::Heading());
    const std::wstring content = Wide(about::TaskDialogContent());

    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = parent ? static_cast<HWND>(parent->GetHWND()) : nullptr;
    config.hInstance = GetModuleHandleW(nullptr);
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION |
                     TDF_POSITION_RELATIVE_TO_WINDOW | TDF_USE_HICON_MAIN;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"About";
    // The program's own icon, at the size the dialog's main icon is drawn.
    config.hMainIcon = static_cast<HICON>(LoadImageW(config.hInstance, L"APPICON", IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXICON),
                                                     GetSystemMetrics(SM_CYICON), LR_SHARED));
    config.pszMainInstruction = heading.c_str();
    config.pszContent = content.c_str();
    config.pfCallback = AboutCallback;
    int button = 0;
    return SUCCEEDED(show(&config, &button, nullptr, nullptr));
}
