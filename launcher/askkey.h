// The dialog that captures one key for a race action.
#pragma once

class wxString;
class wxWindow;

namespace keys {

// Asks for a key for the action labelled `label`: the chosen code, 0 for
// "no key", or a negative value when the player cancelled with Esc.
int AskKey(wxWindow* parent, const wxString& label);

}  // namespace keys
