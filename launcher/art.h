// The launcher's icon, drawn in code so the program needs no image files.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

wxBitmap AppIconBitmap(int size);
wxIconBundle AppIcons();
