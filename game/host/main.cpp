// Entry point of tqport.
#include <SDL3/SDL_main.h>

#include "host/cmdline.h"

int main(int argc, char** argv) { return tq_main(argc, argv); }
