// The About box's texts.
#include "about.h"

namespace about {

// One table, Contact(), feeds both the task dialog's markup and the link check, so a link added
// there is shown and accepted alike.
const char kVersion[] = TQ_VERSION;

const std::vector<ContactLine>& Contact() {
    static const std::vector<ContactLine> lines = {
        {"Tarmaq runs the 1989 game with your own copy of its files.", nullptr, nullptr},
        {"News and downloads:", "tarmaq.example.org", "https://tarmaq.example.org/"},
        {"Questions and bug reports:", "tarmaq.example.org/issues",
         "https://tarmaq.example.org/issues"},
    };
    return lines;
}

std::string Heading() { return std::string("Tarmaq ") + kVersion; }

std::string TaskDialogContent() {
    std::string text;  // the opening empty line
    for (const ContactLine& line : Contact()) {
        // The break goes before each line, so the text opens with an empty line and ends without a
        // break.
        text += '\n';
        text += line.text;
        // Appending a null pointer to a string is undefined, so lines without a link must stop
        // here.
        if (line.url) {
            text += " <a href=\"";
            text += line.url;
            text += "\">";
            text += line.link_label;
            text += "</a>";
        }
    }
    return text;
}

bool IsOwnLink(const std::string& url) {
    // The match is exact: the news address without its final slash is refused.
    for (const ContactLine& line : Contact())
        if (line.url && url == line.url) return true;
    return false;
}

}  // namespace about
