// LauncherFrame: building the pages and menus, and what each control does.
#include "frame.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "art.h"
#include "askkey.h"
#include "dialogs.h"
#include "launch.h"
#include "msw.h"
#include "paths.h"
#include "placement.h"
#include "settings.h"
#include "startup.h"

namespace {

constexpr int kIdAbout = 6000;
constexpr int kIdStartPage = 6010;
constexpr int kIdGraphicsPage = 6011;
constexpr int kIdKeysPage = 6012;

// W and U convert between the toolkit's strings and the UTF-8 std::string that the folder, paths,
// keys and launch code takes. FromUTF8 gives an empty string for bytes that are not valid UTF-8.
wxString W(const std::string& utf8) { return wxString::FromUTF8(utf8); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

}  // namespace

LauncherFrame::LauncherFrame()
    : wxFrame(nullptr, wxID_ANY, "Tarmaq", wxDefaultPosition, wxDefaultSize,
              (wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)) |
                  (LoadAlwaysOnTop(AppSettings()) ? wxSTAY_ON_TOP : 0)) {
    SetIcons(AppIcons());

    auto* root = new wxPanel(this);
    book_ = new wxSimplebook(root);
    book_->AddPage(CreateMainPage(book_), "Game", true);
    book_->AddPage(CreateStartPage(book_), "Start");
    book_->AddPage(CreateGraphicsPage(book_), "Graphics");
    book_->AddPage(CreateKeysPage(book_), "Key bindings");
    CreateMenus();

    filling_ = true;
    Settings& s = AppSettings();
    // Installed and with no folder chosen, the player's copy of the demo is
    // made (or brought up to date) before the folder is looked at.
    const wxString demo_failure = PrepareOfferedDemo(s);
    if (!demo_failure.empty()) CallAfter([this, demo_failure] { Fail(demo_failure); });
    folder_->ChangeValue(LoadPath(s, "GameFolder", DefaultFolder()));
    program_->ChangeValue(LoadPath(s, "Program", DefaultProgram()));
    LoadPage(kStartPage);
    LoadPage(kGraphicsPage);
    LoadPage(kKeysPage);
    filling_ = false;

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(book_, 1, wxEXPAND);
    root->SetSizer(sizer);
    auto* frame_sizer = new wxBoxSizer(wxVERTICAL);
    frame_sizer->Add(root, 1, wxEXPAND);
    SetSizer(frame_sizer);
    for (size_t i = 0; i < book_->GetPageCount(); ++i)
        page_width_ = std::max(page_width_, book_->GetPage(i)->GetBestSize().x);
    FitToPage(kMainPage);

    // The status line wraps to its area: the main page's width less the icon.
    status_width_ = page_width_ - warning_->GetSize().x - FromDIP(40);
    RefreshStatus();

    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        if (e.GetActive()) RefreshStatus();
        e.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        SaveOnLeave();
        Destroy();
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        const int page = book_->GetSelection();
        if (e.GetKeyCode() == WXK_ESCAPE && page != kMainPage) {
            LoadPage(static_cast<Page>(page));
            BackToMain();
            return;
        }
        e.Skip();
    });

    RestorePosition();
}

wxWindow* LauncherFrame::CreateMainPage(wxWindow* book) {
    auto* page = new wxPanel(book);
    auto* all = new wxBoxSizer(wxVERTICAL);

    auto* files = new wxStaticBoxSizer(wxVERTICAL, page, "Game files");
    // Controls inside the group are created as children of the static box rather than of the page,
    // as wxStaticBoxSizer recommends.
    wxStaticBox* box = files->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, FromDIP(6), FromDIP(6));
    grid->AddGrowableCol(1);

    // DIFFERS: the labels read "Folder:" and "Program:" but underline other
    // letters than F and P. Mnemonics are shared by the whole window, and
    // "&Program:" would take Alt+P from "&Play" (pressing it would only move
    // the focus between the two), as "&Folder:" would Alt+F from "&File".
    grid->Add(new wxStaticText(box, wxID_ANY, "Fol&der:"), 0, wxALIGN_CENTER_VERTICAL);
    folder_ = new wxTextCtrl(box, wxID_ANY, wxString(), wxDefaultPosition,
                             wxSize(FromDIP(380), -1));
    folder_->SetToolTip("The folder with the original game's files (TQ.EXE, LIB1, LIB2, HOT_DATA ...).");
    grid->Add(folder_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    // DIFFERS: the two "Browse..." buttons underline different letters (R
    // and W): with one shared mnemonic Alt+R would only move the focus
    // between them instead of pressing one.
    auto* browse_folder = new wxButton(box, wxID_ANY, "B&rowse...");
    grid->Add(browse_folder, 0);

    grid->Add(new wxStaticText(box, wxID_ANY, "Progra&m:"), 0, wxALIGN_CENTER_VERTICAL);
    program_ = new wxTextCtrl(box, wxID_ANY);
    program_->SetToolTip("tqport, the game.");
    grid->Add(program_, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    auto* browse_program = new wxButton(box, wxID_ANY, "Bro&wse...");
    grid->Add(browse_program, 0);
    files->Add(grid, 1, wxEXPAND | wxALL, FromDIP(8));
    all->Add(files, 0, wxEXPAND | wxALL, FromDIP(10));

    auto* status_row = new wxBoxSizer(wxHORIZONTAL);
    warning_ = new wxStaticBitmap(page, wxID_ANY,
                                  wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
    // The icon's place stays when it hides, so the text never moves.
    status_row->Add(warning_, 0, wxALIGN_TOP | wxRIGHT | wxRESERVE_SPACE_EVEN_IF_HIDDEN,
                    FromDIP(8));
    status_ = new wxStaticText(page, wxID_ANY, wxString());
    // Room for three lines, so that a long message doesn't resize the window.
    status_->SetMinSize(wxSize(-1, status_->GetCharHeight() * 3));
    status_row->Add(status_, 1, wxALIGN_CENTER_VERTICAL);
    // Keeps the row at least as high as the icon, even where three lines of text would be lower.
    status_row->SetMinSize(wxSize(-1, warning_->GetBestSize().y));
    all->Add(status_row, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(14));

    all->AddStretchSpacer();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    play_ = new wxButton(page, wxID_ANY, "&Play");
    buttons->Add(play_, 0, wxRIGHT, FromDIP(8));
    auto* close = new wxButton(page, wxID_ANY, "Close");
    buttons->Add(close, 0);
    all->Add(buttons, 0, wxEXPAND | wxALL, FromDIP(10));
    page->SetSizer(all);

    // SetValue sends this event too, so a path picked with a Browse button refreshes the status
    // just as typing does.
    folder_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { RefreshStatus(); });
    program_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { RefreshStatus(); });
    browse_folder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFolder(); });
    browse_program->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseProgram(); });
    play_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Play(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    return page;
}

wxWindow* LauncherFrame::CreateStartPage(wxWindow* book) {
    auto* page = new wxPanel(book);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(new wxStaticText(page, wxID_ANY,
                              "The cars the game plays with, and the original game's own "
                              "switches (demo, auto, nomouse)."),
             0, wxALL, FromDIP(10));

    auto* cars_row = new wxBoxSizer(wxHORIZONTAL);
    cars_row->Add(new wxStaticText(page, wxID_ANY, "&Cars:"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    // The order is fixed: index 1 means the data disk's cars wherever the selection is read or
    // set, in LoadPage, ApplyPage, RefreshStatus and Play.
    const wxString cars[] = {"The original cars", "Tarmaq SE: the data disk's 25 cars (default)"};
    cars_ = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, cars);
    cars_->SetToolTip(
        "Tarmaq SE (in the game folder's datadisk folder) replaces the cars with those of the "
        "Tarmaq car data disks. It keeps its own saved games.");
    cars_row->Add(cars_, 0);
    all->Add(cars_row, 0, wxLEFT | wxRIGHT, FromDIP(10));
    cars_line_ = new wxStaticText(page, wxID_ANY, wxString());
    all->Add(cars_line_, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(10));
    all->AddSpacer(FromDIP(10));

    demo_ = new wxCheckBox(page, wxID_ANY, "&Demo: the game plays itself (Esc ends it)");
    demo_->SetToolTip(
        "The original's \"demo\" switch: a self-running game with $10,000 and an opponent "
        "called The Geek.");
    // DIFFERS: "&Races drive themselves" instead of "Races &drive
    // themselves", whose Alt+D "&Demo" already has.
    auto_ = new wxCheckBox(page, wxID_ANY, "&Races drive themselves");
    auto_->SetToolTip(
        "The original's \"auto\" switch: the computer steers, accelerates and shifts in races.");
    no_mouse_ = new wxCheckBox(page, wxID_ANY, "&No mouse (keyboard and joystick only)");
    no_mouse_->SetToolTip("The original's \"nomouse\" switch.");
    for (wxCheckBox* box : {demo_, auto_, no_mouse_})
        all->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10));

    all->AddStretchSpacer();
    all->Add(PageButtons(page, kStartPage, "choices"), 0, wxEXPAND | wxALL, FromDIP(10));
    page->SetSizer(all);

    // Only the cars choice needs a refresh, as it changes the line below it. The three switches
    // have no part in the status and are read when Play or Apply is pressed.
    cars_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { RefreshStatus(); });
    return page;
}

wxWindow* LauncherFrame::CreateGraphicsPage(wxWindow* book) {
    auto* page = new wxPanel(book);
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(page, wxID_ANY, "&Window size:"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    size_ = new wxChoice(page, wxID_ANY);
    // The entry's index is what gets stored, and Play passes index + 1 as the scale: the first
    // entry gives 1 and the sixth gives 6. Reordering the entries would change both.
    for (int entry = 0; entry < 6; ++entry) size_->Append(W(placement::SizeEntryText(entry)));
    size_->SetToolTip("The window's size when the game starts. Alt+Enter switches to full screen.");
    row->Add(size_, 0);
    all->Add(row, 0, wxALL, FromDIP(10));
    fullscreen_ = new wxCheckBox(page, wxID_ANY, "Start in f&ull screen (Alt+Enter switches)");
    all->Add(fullscreen_, 0, wxLEFT | wxRIGHT, FromDIP(10));
    all->AddStretchSpacer();
    all->Add(PageButtons(page, kGraphicsPage, "graphics settings"), 0, wxEXPAND | wxALL,
             FromDIP(10));
    page->SetSizer(all);
    return page;
}

wxWindow* LauncherFrame::CreateKeysPage(wxWindow* book) {
    auto* page = new wxPanel(book);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(new wxStaticText(page, wxID_ANY,
                              "Click a key to change it. The keys apply in races; elsewhere the "
                              "game keeps its own.\nKeys are the keyboard's places, whatever its "
                              "layout."),
             0, wxALL, FromDIP(10));

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* groups = new wxBoxSizer(wxVERTICAL);
    // These names must cover every group used in keys::kActions. A button is made only for an
    // action whose group is listed here, while RefreshKeyButtons goes through all actions and
    // expects a button for each.
    for (const char* group : {"Driving", "Gears", "Game"}) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, page, group);
        auto* grid = new wxFlexGridSizer(2, FromDIP(4), FromDIP(8));
        grid->AddGrowableCol(0);
        for (int i = 0; i < keys::kActionCount; ++i) {
            const keys::Action& a = keys::kActions[i];
            // Made a wxString so that the texts are compared; two plain char pointers would be
            // compared by address.
            if (wxString(a.group) != group) continue;
            grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, a.label), 0,
                      wxALIGN_CENTER_VERTICAL);
            auto* button = new wxButton(box->GetStaticBox(), wxID_ANY, wxString(),
                                        wxDefaultPosition, wxSize(FromDIP(110), -1));
            // The action's index is captured by value, since the loop variable is gone by the time
            // the button is clicked.
            button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { ChangeKey(i); });
            // Stored under the action's index, not its place on the page, so that ChangeKey and
            // RefreshKeyButtons find it whatever the grouping.
            key_buttons_[i] = button;
            grid->Add(button, 0, wxEXPAND);
        }
        box->Add(grid, 1, wxEXPAND | wxALL, FromDIP(6));
        groups->Add(box, 0, wxEXPAND | wxBOTTOM, FromDIP(6));
    }
    columns->Add(groups, 0, wxEXPAND | wxRIGHT, FromDIP(10));

    auto* kept = new wxStaticBoxSizer(wxVERTICAL, page, "Keys that keep their job");
    auto* list = new wxFlexGridSizer(2, FromDIP(4), FromDIP(12));
    // The row with an empty key continues the text of the row above it.
    const std::pair<const char*, const char*> kept_keys[] = {
        {"Keypad 8 2 4 6", "gas, brake and steer as well"},
        {"Ins  Keypad 0", "shift as well"},
        {"Right Ctrl", "sound on / off as well"},
        {"Mouse", "right button gas, move down brake,"},
        {"", "sideways steer, left button shift"},
        {"M", "music on / off"},
        {"Esc", "skip the drive through town; end the demo"},
        {"Alt+Enter", "full screen"},
        {"Outside races", "the arrows move the pointer, Space clicks"},
    };
    for (const auto& [key, job] : kept_keys) {
        // Bold through markup: a bold font set on the control is measured
        // only once it is shown (GTK), and the column would come out narrow.
        auto* k = new wxStaticText(kept->GetStaticBox(), wxID_ANY, wxString());
        k->SetLabelMarkup(wxString("<b>") + key + "</b>");
        list->Add(k, 0);
        list->Add(new wxStaticText(kept->GetStaticBox(), wxID_ANY, job), 0);
    }
    kept->Add(list, 0, wxALL, FromDIP(6));
    columns->Add(kept, 0, wxALIGN_TOP);
    all->Add(columns, 0, wxLEFT | wxRIGHT, FromDIP(10));

    all->AddStretchSpacer();
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* defaults = new wxButton(page, wxID_ANY, "&Default");
    defaults->SetToolTip("Put every key back as the game has it.");
    // Changes the working copy only. The defaults take effect with Apply, and Cancel still brings
    // back the stored keys.
    defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        keys_work_ = keys::DefaultCodes();
        RefreshKeyButtons();
    });
    bottom->Add(defaults, 0);
    bottom->Add(PageButtons(page, kKeysPage, "keys"), 1, wxEXPAND);
    all->Add(bottom, 0, wxEXPAND | wxALL, FromDIP(10));
    page->SetSizer(all);
    return page;
}

// Builds the Apply and Cancel row for a settings page; the caller adds it to its own sizer, which
// then owns it. Cancel has to load the stored values back, because the controls outlive the page's
// display and Play reads most choices straight from them.
wxSizer* LauncherFrame::PageButtons(wxWindow* page, Page which, const wxString& noun) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    auto* apply = new wxButton(page, wxID_ANY, "&Apply");
    apply->SetToolTip(wxString::Format("Keep these %s and go back.", noun));
    auto* cancel = new wxButton(page, wxID_ANY, "Cancel");
    cancel->SetToolTip(wxString::Format("Go back without changing the %s.", noun));
    row->Add(apply, 0, wxRIGHT, FromDIP(8));
    row->Add(cancel, 0);
    apply->Bind(wxEVT_BUTTON, [this, which](wxCommandEvent&) {
        ApplyPage(which);
        BackToMain();
    });
    cancel->Bind(wxEVT_BUTTON, [this, which](wxCommandEvent&) {
        LoadPage(which);
        BackToMain();
    });
    return row;
}

void LauncherFrame::CreateMenus() {
    auto* file = new wxMenu;
    file->Append(wxID_PREFERENCES, wxString::FromUTF8("&Preferences\xE2\x80\xA6"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit\tAlt+F4");

    auto* game = new wxMenu;
    game->Append(kIdStartPage, wxString::FromUTF8("&Start\xE2\x80\xA6"));
    game->Append(kIdGraphicsPage, wxString::FromUTF8("&Graphics\xE2\x80\xA6"));
    game->Append(kIdKeysPage, wxString::FromUTF8("&Key bindings\xE2\x80\xA6"));

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(game, "&Game settings");
#ifndef __WXMSW__
    // DIFFERS: a command placed on the menu bar itself is a Windows menu
    // feature; here the bar's "About" entry is a menu with one command.
    auto* about = new wxMenu;
    about->Append(kIdAbout, wxString::FromUTF8("&About Tarmaq\xE2\x80\xA6"));
    bar->Append(about, "A&bout");
#endif
    SetMenuBar(bar);
#ifdef __WXMSW__
    static_assert(kIdAbout == kMswAboutCommand);
    MswAppendAboutCommand(this);
#endif

    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        ShowPreferences(this, HasFlag(wxSTAY_ON_TOP), [this](bool on) { SetAlwaysOnTop(on); });
    }, wxID_PREFERENCES);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowPage(kStartPage); }, kIdStartPage);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowPage(kGraphicsPage); }, kIdGraphicsPage);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowPage(kKeysPage); }, kIdKeysPage);
#ifndef __WXMSW__
    // After the menu has closed, as the bar command's message does.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { CallAfter([this] { ShowAboutBox(); }); },
         kIdAbout);
#endif
}

void LauncherFrame::ShowAboutBox() {
#ifdef __WXMSW__
    if (MswShowAboutTaskDialog(this)) return;
#endif
    ShowAbout(this);
}

#ifdef __WXMSW__
WXLRESULT LauncherFrame::MSWWindowProc(WXUINT message, WXWPARAM wparam, WXLPARAM lparam) {
    // The bar command: WM_COMMAND with its identifier and no control
    // handle. The box is shown once the message has been answered.
    if (message == WM_COMMAND && LOWORD(wparam) == kIdAbout && lparam == 0) {
        CallAfter([this] { ShowAboutBox(); });
        return 0;
    }
    return wxFrame::MSWWindowProc(message, wparam, lparam);
}
#endif

// Puts the stored settings into a page's controls, overwriting what they hold. It serves both for
// the first filling and for dropping edits on Cancel, Esc or a change of page.
void LauncherFrame::LoadPage(Page page) {
    Settings& s = AppSettings();
    switch (page) {
        case kStartPage: {
            const StartChoices c = LoadStart(s);
            cars_->SetSelection(c.special_cars ? 1 : 0);
            demo_->SetValue(c.demo);
            auto_->SetValue(c.auto_races);
            no_mouse_->SetValue(c.no_mouse);
            // Setting a choice from code sends no event, so the cars line has to be refreshed
            // here.
            RefreshStatus();
            break;
        }
        case kGraphicsPage: {
            const GraphicsChoices c = LoadGraphics(s);
            size_->SetSelection(c.size_entry);
            fullscreen_->SetValue(c.fullscreen);
            break;
        }
        case kKeysPage:
            // Two copies are kept: keys_stored_ holds the applied keys, which Play passes to the
            // game, and keys_work_ holds what the page shows and edits.
            keys_stored_ = LoadKeys(s);
            keys_work_ = keys_stored_;
            RefreshKeyButtons();
            break;
        case kMainPage: break;
    }
}

void LauncherFrame::ApplyPage(Page page) {
    Settings& s = AppSettings();
    switch (page) {
        case kStartPage:
            // The values are matched by position, and all four are bools, so the compiler would
            // not notice a wrong order. A disabled cars control keeps its selection, so a folder
            // without a data disk doesn't change the stored choice.
            SaveStart(s, {cars_->GetSelection() == 1, demo_->GetValue(), auto_->GetValue(),
                          no_mouse_->GetValue()});
            break;
        case kGraphicsPage: SaveGraphics(s, {size_->GetSelection(), fullscreen_->GetValue()}); break;
        case kKeysPage:
            SaveKeys(s, keys_work_);
            keys_stored_ = keys_work_;
            break;
        case kMainPage: break;
    }
    TellUnsavedSettings();
}

void LauncherFrame::ShowPage(Page page) {
    const int current = book_->GetSelection();
    // Choosing the page already shown must do nothing; going on would be of no use and could
    // disturb edits in progress.
    if (current == page) return;
    // DIFFERS: leaving a settings page for another one through the menu
    // drops its unapplied edits, as Cancel would; otherwise Play could later
    // use choices the player never applied.
    if (current != kMainPage) LoadPage(static_cast<Page>(current));
    // ChangeSelection switches the page without sending page-changing events, unlike SetSelection.
    book_->ChangeSelection(page);
    FitToPage(page);
    if (page == kKeysPage)
        key_buttons_[0]->SetFocus();
    else if (page != kMainPage)
        book_->GetPage(page)->SetFocus();  // its first control
    if (page == kMainPage) RefreshStatus();
}

void LauncherFrame::BackToMain() {
    book_->ChangeSelection(kMainPage);
    FitToPage(kMainPage);
    // The refresh must come before the focus is set: it decides whether Play is enabled. A
    // disabled button can't take the focus, so the folder field gets it instead.
    RefreshStatus();
    play_->IsEnabled() ? play_->SetFocus() : folder_->SetFocus();
}

void LauncherFrame::FitToPage(Page page) {
    // DIFFERS: the window's size is fixed for the player but follows the
    // page shown: as wide as the widest page, as high as this one needs.
    // One size for all pages left most of the main and graphics pages empty.
    const int height = book_->GetPage(page)->GetBestSize().y;
    // The book is given the shown page's height as its minimum, and its cached best size is
    // dropped so that Fit measures it anew.
    book_->SetMinSize(wxSize(page_width_, height));
    book_->InvalidateBestSize();
    // The limits from the previous call must be lifted first. With the window pinned at 300 pixels
    // high, Fit could not grow it to a page that needs 500. The new size is then pinned as both
    // minimum and maximum.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    Fit();
    const wxSize size = GetSize();
    SetSizeHints(size, size);
    Layout();
}

// Inspects the folder and program as the fields now name them and brings the cars choice, the
// status line, the warning icon and Play into line with the result. It also leaves its finding in
// folder_status_, which Play uses.
void LauncherFrame::RefreshStatus() {
    // The text fields' handlers are bound while the pages are still being built, so the controls
    // used below are checked first.
    if (filling_ || !status_ || !cars_) return;
    const std::filesystem::path folder = paths::FromUtf8(U(folder_->GetValue()));
    folder_status_ = folder::Inspect(folder);
    const std::filesystem::path program = paths::FromUtf8(U(ProgramPath()));

    const bool cars_enabled = folder::CarsChoiceEnabled(folder_status_);
    cars_->Enable(cars_enabled);
    cars_line_->SetLabelText(
        W(folder::CarsLine(folder_status_, cars_enabled, cars_->GetSelection() == 1)));

    const folder::StatusLine line =
        folder::MakeStatusLine(folder_status_, folder::ShownName(folder),
                               folder::EntryAt(program), folder::ShownName(program));
    // Label text, not a label: a "&" in a file name is no mnemonic.
    status_->SetLabelText(W(line.text));
    // Wrap puts line breaks into the label itself, so it has to follow each setting of the text
    // and start from the unwrapped message.
    status_->Wrap(status_width_);
    warning_->Show(line.warning);
    play_->Enable(line.play_enabled);
    // The new texts can have other sizes, and they sit on different pages: the status on the main
    // page, the cars line on the start page. So the hidden pages are laid out too.
    for (size_t i = 0; i < book_->GetPageCount(); ++i) book_->GetPage(i)->Layout();
}

void LauncherFrame::RefreshKeyButtons() {
    for (int i = 0; i < keys::kActionCount; ++i) {
        // Labels and tooltips come from the working copy, so the page shows changes that are not
        // applied yet.
        key_buttons_[i]->SetLabel(W(keys::ButtonLabel(keys_work_[i])));
        key_buttons_[i]->SetToolTip(W(keys::ButtonTooltip(i, keys_work_[i])));
    }
}

void LauncherFrame::ChangeKey(int action) {
    const int code = keys::AskKey(this, W(keys::kActions[action].label));
    // Rebind works out the new set of keys and puts its question to the player through this
    // callback, where Yes gives true. Without a result the working copy stays as it was; with one,
    // the whole set is replaced at once, and all buttons are relabelled because other actions may
    // have changed too.
    const auto next = keys::Rebind(keys_work_, action, code, [this](const std::string& q) {
        return wxMessageBox(W(q), "Key bindings", wxYES_NO | wxICON_QUESTION, this) == wxYES;
    });
    if (!next) return;
    keys_work_ = *next;
    RefreshKeyButtons();
}

void LauncherFrame::ChooseFolder() {
    wxDirDialog dlg(this, "Choose the folder with the game's files", folder_->GetValue(),
                    wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    // SetValue rather than ChangeValue: its text event is what refreshes the status.
    if (dlg.ShowModal() == wxID_OK) folder_->SetValue(dlg.GetPath());
}

void LauncherFrame::ChooseProgram() {
    // ProgramPath gives the default program for an empty field, so the dialog then opens in that
    // program's folder.
    const wxFileName current(ProgramPath());
    wxFileDialog dlg(this, "Choose tqport", current.GetPath(), current.GetFullName(),
                     W(paths::ProgramFilter(paths::ExeSuffix())),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() == wxID_OK) program_->SetValue(dlg.GetPath());
}

bool LauncherFrame::PlayAtStart() {
    RefreshStatus();
    if (!play_->IsEnabled()) return false;
    const int failures = failures_;
    Play();
    // Play says every failure through Fail, and starts nothing for a
    // folder that lost its files.
    return failures_ == failures && folder_status_.complete();
}

void LauncherFrame::Play() {
    SaveOnLeave();
    // Look again: files may have come or gone since the status was shown.
    RefreshStatus();

    launch::Request r;
    r.program = paths::Utf8(paths::Absolute(paths::FromUtf8(U(ProgramPath()))));
    const wxString program = W(r.program);
    if (folder::EntryAt(paths::FromUtf8(r.program)) != folder::Entry::kFile) {
        Fail(W(launch::NotThereMessage(r.program)));
        return;
    }
    // DIFFERS: a folder that lost its files since Play was enabled starts
    // nothing; the refreshed status line says what is missing.
    if (!folder_status_.complete()) return;

    r.game_dir = launch::GameDirectory(U(folder_->GetValue()), folder_status_,
                                       cars_->GetSelection() == 1);
    r.demo = demo_->GetValue();
    r.auto_races = auto_->GetValue();
    r.no_mouse = no_mouse_->GetValue();
    r.scale = size_->GetSelection() + 1;
    r.fullscreen = fullscreen_->GetValue();
    r.keys = keys::KeyList(keys_stored_);
    const std::vector<std::string> args = launch::Arguments(r);
    const wxString cwd = wxFileName(program).GetPath(wxPATH_GET_VOLUME);
    const wxString name = wxFileName(program).GetFullName();

#ifdef _WIN32
    // DIFFERS: the command line is built here by Windows' quoting rules and
    // handed to wxExecute whole. wxExecute's own joining of an argument
    // vector escapes quotes but leaves the backslashes before them alone,
    // so a folder ending in a backslash would swallow its closing quote and
    // the arguments after it.
    wxExecuteEnv env;  // an empty variable map passes the launcher's own
    env.cwd = cwd;
    long pid = 0;
    {
        wxLogNull quiet;  // only the launcher reports a failure
        // DIFFERS: started without a console window. tqport is a console
        // program (its --check and messages answer in a command prompt), and
        // Windows would open an empty console window behind the game.
        pid = wxExecute(W(launch::WindowsCommandLine(args)), wxEXEC_ASYNC | wxEXEC_HIDE_CONSOLE,
                        nullptr, &env);
    }
    if (pid == 0)
        Fail(W(launch::CouldntStartMessage(U(name), U(wxSysErrorMsgStr(wxSysErrorCode())))));
#else
    // DIFFERS: started by fork and exec instead of wxExecute, which here
    // only forks: a program that cannot be run (no program at all, a script
    // whose interpreter is missing, another architecture) failed in the
    // child, unseen. The exec's own error comes back through a pipe that
    // closes when the exec succeeds.
    const int error = launch::Start(args, U(cwd));
    if (error != 0)
        Fail(W(launch::CouldntStartMessage(U(name), launch::StartFailureReason(error))));
#endif
}

// Runs when the window closes and at each Play. The fields are saved as they stand, not through
// ProgramPath, so an emptied program field is not turned into the default's path here.
void LauncherFrame::SaveOnLeave() {
    Settings& s = AppSettings();
    SavePath(s, "GameFolder", folder_->GetValue(), DefaultFolder());
    SavePath(s, "Program", program_->GetValue(), DefaultProgram());
    // A minimized window may report a position that is off the screen, as on Windows, so the
    // position stored before is kept.
    if (!IsIconized()) {
        const wxPoint p = GetPosition();
        SavePosition(s, {p.x, p.y});
    }
    TellUnsavedSettings();
}

void LauncherFrame::RestorePosition() {
    const auto pos = LoadPosition(AppSettings());
    // All displays are collected so that a position on a second monitor can be accepted while that
    // monitor is connected. With no stored position, or one that Restorable turns down, the window
    // is centred.
    std::vector<placement::Rect> displays;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect r = wxDisplay(i).GetGeometry();
        displays.push_back({r.x, r.y, r.width, r.height});
    }
    if (pos && placement::Restorable(*pos, GetSize().x, displays))
        Move(pos->x, pos->y);
    else
        CentreOnScreen();
}

void LauncherFrame::SetAlwaysOnTop(bool on) {
    long style = GetWindowStyleFlag();
    // Only this one bit is changed. The other style flags, such as the missing resize border, must
    // survive.
    style = on ? (style | wxSTAY_ON_TOP) : (style & ~wxSTAY_ON_TOP);
    SetWindowStyleFlag(style);
    SaveAlwaysOnTop(AppSettings(), on);
    TellUnsavedSettings();
}

// Called after each group of saves, so that a setting that could not be written is reported once
// the action is done. An empty message means there is nothing to tell.
void LauncherFrame::TellUnsavedSettings() {
    const wxString message = AppSettings().TakeFirstFailure();
    if (!message.empty()) Fail(message);
}

void LauncherFrame::Fail(const wxString& message) {
    ++failures_;
    wxMessageBox(message, "Tarmaq", wxOK | wxICON_ERROR, this);
}

wxString LauncherFrame::DefaultFolder() const { return DefaultFolderPath(); }

wxString LauncherFrame::DefaultProgram() const { return DefaultProgramPath(); }

// Play, RefreshStatus and the file dialog all take the program from here, so an empty field means
// the same to each. Only a truly empty field counts: a single space is taken as typed.
wxString LauncherFrame::ProgramPath() const {
    const wxString field = program_->GetValue();
    // DIFFERS: an emptied program field means the default program, as an
    // empty stored value does, instead of a nameless program that "isn't there".
    return field.empty() ? DefaultProgram() : field;
}
