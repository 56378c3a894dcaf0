// The About box and the preferences dialog.
#include "dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "about.h"
#include "art.h"

// The system's task dialog with hyperlinks exists on Windows only (see
// msw.cpp); this dialog shows the same heading, texts and links on the
// other systems, and the link control opens its address with the
// desktop's browser.
void ShowAbout(wxWindow* parent) {
    wxDialog dlg(parent, wxID_ANY, "About");
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(&dlg, wxID_ANY, AppIconBitmap(48)), 0, wxALL, 12);

    auto* text = new wxBoxSizer(wxVERTICAL);
    // Markup rather than a font: it is measured before the dialog is shown.
    auto* heading = new wxStaticText(&dlg, wxID_ANY, wxString());
    heading->SetLabelMarkup("<big><b>" + wxString::FromUTF8(about::Heading()) + "</b></big>");
    text->Add(heading, 0, wxBOTTOM, 4);
    text->Add(new wxStaticText(&dlg, wxID_ANY, ""), 0);  // the content's opening empty line
    for (const about::ContactLine& line : about::Contact()) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(&dlg, wxID_ANY, line.text), 0, wxALIGN_CENTER_VERTICAL);
        if (line.url)
            row->Add(new wxHyperlinkCtrl(&dlg, wxID_ANY, line.link_label, line.url), 0,
                     wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
        text->Add(row, 0, wxBOTTOM, 4);
    }
    top->Add(text, 1, wxTOP | wxRIGHT | wxBOTTOM, 12);

    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND);
    auto* ok = new wxButton(&dlg, wxID_OK, "OK");
    ok->SetDefault();
    all->Add(ok, 0, wxALIGN_RIGHT | wxALL, 10);
    dlg.SetEscapeId(wxID_OK);
    dlg.SetSizerAndFit(all);
    dlg.CentreOnParent();
    ok->SetFocus();
    dlg.ShowModal();
}

void ShowPreferences(wxWindow* parent, bool always_on_top,
                     const std::function<void(bool)>& changed) {
    wxDialog dlg(parent, wxID_ANY, "Preferences");
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* on_top = new wxCheckBox(&dlg, wxID_ANY, "Always on &top");
    on_top->SetToolTip("Keep the launcher above other windows.");
    on_top->SetValue(always_on_top);
    on_top->Bind(wxEVT_CHECKBOX, [changed](wxCommandEvent& e) { changed(e.IsChecked()); });
    all->Add(on_top, 0, wxALL, 16);
    auto* ok = new wxButton(&dlg, wxID_OK, "OK");
    ok->SetDefault();
    all->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    dlg.SetEscapeId(wxID_OK);
    dlg.SetSizerAndFit(all);
    dlg.CentreOnParent();
    dlg.ShowModal();
}
