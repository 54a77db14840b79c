#pragma once
// The main window's layout as the window was drawn (client coordinates, each component relative
// to its parent): the places of its controls and the places and captions of its labels. The window
// is built from these tables, and the layout test reads them.
#include <span>

struct TComponentPlace {
  const char* Name;
  int Left, Top, Width, Height;
};

struct TCaptionPlace {
  const char* Name;
  int Left, Top;
  const char* Caption;
  bool Bold = false;
};

std::span<const TComponentPlace> MainFormPlaces();
std::span<const TCaptionPlace> MainFormCaptions();
