// LauncherFrame: the launcher's one window, with the main page (game files,
// status, Play) and the three settings pages (start, graphics, keys) shown
// one at a time, and the menus.
#pragma once

#include <array>
#include <functional>

#include <wx/frame.h>

#include "folder.h"
#include "keys.h"

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSimplebook;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class LauncherFrame : public wxFrame {
public:
    LauncherFrame();
    // `Tarmaq --play`: Play at once, before the window is shown; false when
    // the folder check or the start fails (the window then says why).
    bool PlayAtStart();

#ifdef __WXMSW__
protected:
    // Catches the About command of the menu bar, which, being on the bar
    // itself, produces no menu event.
    WXLRESULT MSWWindowProc(WXUINT message, WXWPARAM wparam, WXLPARAM lparam) override;
#endif

private:
    enum Page { kMainPage = 0, kStartPage = 1, kGraphicsPage = 2, kKeysPage = 3 };

    wxWindow* CreateMainPage(wxWindow* book);
    wxWindow* CreateStartPage(wxWindow* book);
    wxWindow* CreateGraphicsPage(wxWindow* book);
    wxWindow* CreateKeysPage(wxWindow* book);
    // Apply and Cancel of a settings page; `noun` names what the page holds.
    wxSizer* PageButtons(wxWindow* page, Page which, const wxString& noun);
    void CreateMenus();
    void ShowAboutBox();

    void LoadPage(Page page);   // from the settings
    void ApplyPage(Page page);  // to the settings
    void ShowPage(Page page);
    void FitToPage(Page page);  // the window's size for this page
    void BackToMain();
    void RefreshStatus();
    void RefreshKeyButtons();
    void ChangeKey(int action);
    void ChooseFolder();
    void ChooseProgram();
    void Play();
    void SaveOnLeave();
    void RestorePosition();
    void SetAlwaysOnTop(bool on);
    void Fail(const wxString& message);
    // Says once that the settings can't be saved (they are kept until the
    // launcher closes).
    void TellUnsavedSettings();

    wxString DefaultFolder() const;
    wxString DefaultProgram() const;
    wxString ProgramPath() const;  // the field, or the default when it is empty

    wxSimplebook* book_ = nullptr;
    // Main page.
    wxTextCtrl* folder_ = nullptr;
    wxTextCtrl* program_ = nullptr;
    wxStaticBitmap* warning_ = nullptr;
    wxStaticText* status_ = nullptr;
    wxButton* play_ = nullptr;
    int status_width_ = 300;
    int page_width_ = 0;  // the widest page's width
    // Start page.
    wxChoice* cars_ = nullptr;
    wxStaticText* cars_line_ = nullptr;
    wxCheckBox* demo_ = nullptr;
    wxCheckBox* auto_ = nullptr;
    wxCheckBox* no_mouse_ = nullptr;
    // Graphics page.
    wxChoice* size_ = nullptr;
    wxCheckBox* fullscreen_ = nullptr;
    // Key page: the codes being edited and the ones last stored.
    std::array<wxButton*, keys::kActionCount> key_buttons_{};
    keys::Codes keys_work_ = keys::DefaultCodes();
    keys::Codes keys_stored_ = keys::DefaultCodes();

    folder::Status folder_status_;
    bool filling_ = false;  // no status refreshes while fields are filled
    int failures_ = 0;      // messages shown by Fail, for PlayAtStart
};
