// embed_assets OUT.cpp DIST_DIR        the web build as the page assets source
// embed_assets --icons OUT_DIR ICON_DIR the tray picture and the window icon as sources
#include <iostream>
#include <string_view>

#include "embed_icons.hpp"
#include "embed_page.hpp"

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--icons") return embed_icons(argv[2], argv[3]);
  if (argc == 3) return embed_page(argv[1], argv[2]);
  std::cerr << "usage: embed_assets OUT.cpp DIST_DIR | embed_assets --icons OUT_DIR ICON_DIR\n";
  return 2;
}
