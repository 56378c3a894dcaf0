// keys::AskKey: a modal dialog that takes the next key press by its place
// on the keyboard (the scancode), whatever the keyboard's layout.
#include "askkey.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "keys.h"

namespace keys {

namespace {

Special SpecialOf(int key_code) {
    switch (key_code) {
        case WXK_ESCAPE: return Special::kEscape;
        case WXK_NUMLOCK: return Special::kNumLock;
        case WXK_PAUSE:
        case WXK_PRINT:
        case WXK_SNAPSHOT:
        case WXK_WINDOWS_LEFT:
        case WXK_WINDOWS_RIGHT:
        case WXK_WINDOWS_MENU:
        case WXK_MENU: return Special::kUnusable;
        default: return Special::kNone;
    }
}

// The scancode from the toolkit's raw key data.
int ScancodeOf(const wxKeyEvent& e) {
#if defined(__WXMSW__)
    // The key message's flags: scancode and extended bit in bits 16-24.
    return CodeFromWindowsKeyFlags(e.GetRawKeyFlags());
#elif defined(__WXGTK__)
    // GDK's hardware keycode: the Linux input code plus 8 (X11 and Wayland).
    return CodeFromX11Keycode(e.GetRawKeyFlags());
#else
    // No known way to the place of a key here: every press is refused.
    (void)e;
    return 0;
#endif
}

}  // namespace

int AskKey(wxWindow* parent, const wxString& label) {
    wxDialog dlg(parent, wxID_ANY, "Press new key");
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(new wxStaticText(&dlg, wxID_ANY, "Press the new key for"), 0,
             wxLEFT | wxRIGHT | wxTOP, 16);
    // Bold and larger through markup, which is measured before the dialog
    // is shown (a font set on the control is not, with GTK).
    wxString escaped;
    for (wxUniChar c : label) {
        if (c == '&') escaped += "&amp;&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else escaped += c;
    }
    auto* action = new wxStaticText(&dlg, wxID_ANY, wxString());
    action->SetLabelMarkup("<big><b>" + escaped + "</b></big>");
    all->Add(action, 0, wxLEFT | wxRIGHT | wxTOP, 16);
    all->Add(new wxStaticText(&dlg, wxID_ANY,
                              "Shift, Ctrl and Alt count as keys of their own. Esc cancels."),
             0, wxALL, 16);
    auto* no_key = new wxButton(&dlg, wxID_ANY, "&No key");
    no_key->SetToolTip("Leave this action without a key.");
    all->Add(no_key, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    dlg.SetSizerAndFit(all);
    dlg.CentreOnParent();

    int result = -1;
    no_key->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        result = kNoKey;
        dlg.EndModal(wxID_OK);
    });
    // The hook sees every key before the button does, modifiers included.
    dlg.Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) {
        const Verdict v = Judge(SpecialOf(e.GetKeyCode()), ScancodeOf(e));
        switch (v.kind) {
            case Verdict::kCancel:
                result = -1;
                dlg.EndModal(wxID_CANCEL);
                break;
            case Verdict::kAccept:
                result = v.code;
                dlg.EndModal(wxID_OK);
                break;
            case Verdict::kRefuse:
                wxMessageBox(wxString::FromUTF8(v.message), "Tarmaq", wxOK | wxICON_WARNING, &dlg);
                break;
        }
    });
    dlg.ShowModal();
    return result;
}

}  // namespace keys
