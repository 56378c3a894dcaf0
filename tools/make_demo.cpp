// tq-make-demo FOLDER: writes the demo game folder.
#include <cstdio>

#include "demo_folder.h"

// Passes the folder to write_demo_folder and exits with 2 for wrong usage, 1 for a returned error,
// otherwise 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string err = demo::write_demo_folder(argv[1]);
    if (!err.empty()) {
        fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    return 0;
}
