// Draws the two built-in pictures with cairo (PNG encoded here with zlib) into tools/icons:
//   tray-icon.png     the tray picture, 256 x 256 RGBA (IHDR, one IDAT, IEND only)
//   window-icon.png   the default window icon, 32 x 32 RGBA
// Run by hand (tools/icons/make_icons.sh); the build embeds the written pictures.
#include <cairo.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The white rounded square with the black "QV" monogram, drawn for a side of `size`
// pixels; every measure is a fraction of the 256-pixel master.
void draw_monogram(cairo_t* cr, double size) {
  const double k = size / 256.0;
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

  const double x0 = 32 * k, x1 = 224 * k, r = 32 * k;
  cairo_new_path(cr);
  cairo_arc(cr, x1 - r, x0 + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x1 - r, x1 - r, r, 0, M_PI / 2);
  cairo_arc(cr, x0 + r, x1 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + r, x0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);

  // Fit the ink of "QV" (the Q's tail included) to rows 109..198, centred left to right.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t e;
  cairo_text_extents(cr, "QV", &e);
  const double scale = (89.0 * k) / e.height;
  cairo_set_font_size(cr, 100 * scale);
  cairo_text_extents(cr, "QV", &e);
  const double x = (size - e.width) / 2 - e.x_bearing;
  const double y = 109 * k - e.y_bearing;
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, "QV");
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
}

std::uint32_t crc(const std::string& bytes) {
  return std::uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const std::string& type, const std::string& data) {
  return be32(std::uint32_t(data.size())) + type + data + be32(crc(type + data));
}

// Straight RGBA rows from a cairo surface (native-endian premultiplied ARGB).
std::string surface_rgba(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const unsigned char* px = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::string rgba;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t v;
      std::memcpy(&v, px + y * stride + x * 4, 4);
      unsigned a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      auto un = [a](unsigned c) { return char(a ? (c * 255 + a / 2) / a : 0); };
      rgba += un(r);
      rgba += un(g);
      rgba += un(b);
      rgba += char(a);
    }
  }
  return rgba;
}

std::uint8_t paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One PNG filter type applied to every row; returns the filtered scanlines.
std::string filter_rows(const std::string& rgba, int w, int h, int type) {
  const int row = w * 4;
  std::string out;
  for (int y = 0; y < h; ++y) {
    out += char(type);
    for (int i = 0; i < row; ++i) {
      int x = std::uint8_t(rgba[y * row + i]);
      int a = i >= 4 ? std::uint8_t(rgba[y * row + i - 4]) : 0;
      int b = y > 0 ? std::uint8_t(rgba[(y - 1) * row + i]) : 0;
      int c = (i >= 4 && y > 0) ? std::uint8_t(rgba[(y - 1) * row + i - 4]) : 0;
      int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : paeth(a, b, c);
      out += char(std::uint8_t(x - pred));
    }
  }
  return out;
}

// The smallest PNG of the pixels with exactly IHDR, one IDAT and IEND (no colour or text chunks).
std::string encode_png(const std::string& rgba, int w, int h) {
  std::string best;
  for (int type = 0; type <= 4; ++type) {
    std::string raw = filter_rows(rgba, w, h, type);
    uLongf len = compressBound(raw.size());
    std::string z(len, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    z.resize(len);
    if (best.empty() || z.size() < best.size()) best = z;
  }
  std::string ihdr = be32(w) + be32(h) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", best) + chunk("IEND", "");
}

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icons <repository root>\n";
    return 2;
  }
  const std::string root = argv[1];

  cairo_surface_t* big = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
  cairo_t* cr = cairo_create(big);
  draw_monogram(cr, 256);
  cairo_destroy(cr);
  const std::string png = encode_png(surface_rgba(big), 256, 256);
  cairo_surface_destroy(big);

  cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  cr = cairo_create(small);
  draw_monogram(cr, 32);
  cairo_destroy(cr);
  const std::string rgba = surface_rgba(small);
  cairo_surface_destroy(small);

  const std::string icon = encode_png(rgba, 32, 32);
  const std::string dir = root + "/tools/icons/";
  if (!write_text(dir + "tray-icon.png", png) || !write_text(dir + "window-icon.png", icon)) {
    std::cerr << "cannot write the pictures under " << dir << "\n";
    return 1;
  }
  std::cout << "tray picture " << png.size() << " bytes, window icon " << icon.size() << " bytes\n";
  return 0;
}
