# Writes the package's copyright file: the project's text, and SDL3's
# licence when SDL3 goes with the programs.
file(READ ${IN} text)
if(SDL3_LICENSE)
  file(READ ${SDL3_LICENSE} sdl)
  string(APPEND text "\nThe package carries SDL3 (${SDL3_PATH}), under this licence:\n\n" "${sdl}")
endif()
file(WRITE ${OUT} "${text}")
