// TQ_KEYS scripts for the end-to-end tests: items at emulated times, and a
// driver's hands written as the keys he holds from one time to another.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace test {

struct key_item {
    double at;           // seconds on the virtual clock
    std::string action;  // as TQ_KEYS writes it
};
using key_items = std::vector<key_item>;

inline key_items operator+(key_items a, const key_items& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// TQ_KEYS from items in any order (the script runs them in the order
// written; items at the same time keep theirs).
inline std::string keys_env(key_items all) {
    std::stable_sort(all.begin(), all.end(), [](const key_item& a, const key_item& b) { return a.at < b.at; });
    std::string s = "TQ_KEYS=";
    char t[32];
    for (size_t i = 0; i < all.size(); i++) {
        std::snprintf(t, sizeof t, "%s%g:", i ? "," : "", all[i].at);
        s += t + all[i].action;
    }
    return s;
}

// A driver's hands: "L40.37-41.71" holds the left arrow from 40.37 s to
// 41.71 s, "R..." the right arrow, "G..." the gas (the up arrow); "S60.2"
// taps the gear-up key (A) once. Tokens are separated by spaces.
inline key_items driving(const char* hands) {
    key_items s;
    std::istringstream in(hands);
    std::string h;
    while (in >> h) {
        const size_t dash = h.find('-');
        const double from = std::atof(h.substr(1, dash == std::string::npos ? std::string::npos : dash - 1).c_str());
        if (h[0] == 'S') {
            s.push_back({from, "1e"});
            continue;
        }
        const std::string key = h[0] == 'L' ? "4b" : h[0] == 'R' ? "4d" : "48";
        s.push_back({from, key + "p"});
        if (dash != std::string::npos) s.push_back({std::atof(h.substr(dash + 1).c_str()), key + "r"});
    }
    return s;
}

}  // namespace test
