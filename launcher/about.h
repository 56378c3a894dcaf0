// The About box's texts: the heading with the version, the maker's contact
// lines and their links, in the two forms the box takes (the toolkit's
// dialog, and the Windows task dialog, whose text holds its links as
// <a href="..."> markup).
#pragma once

#include <string>
#include <vector>

namespace about {

extern const char kVersion[];  // the project's version

struct ContactLine {
    const char* text;
    const char* link_label;  // nullptr: a line without a link
    const char* url;
};
const std::vector<ContactLine>& Contact();

// "Tarmaq 0.2.0"
std::string Heading();

// The task dialog's content: an empty line, then one line per contact line,
// each link as <a href="URL">label</a>. The texts hold no markup of their
// own, so nothing in them can make a link.
std::string TaskDialogContent();

// Whether `url` is one of the box's own links: only those are opened.
bool IsOwnLink(const std::string& url);

}  // namespace about
