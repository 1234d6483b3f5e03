/*
 * Tests the tray support in four groups. The first checks the embedded tray icon PNG: its chunk
 * layout and header fields, its decoded pixels, and that damaged data is refused. The second
 * checks the 32×32 RGBA window icon table. The third checks that the indicator library is loaded
 * by trying names in order, and that only a left-click release shows the hidden "main" window. The
 * GTK tests use a stub host that records every window label it is asked for. The last group checks
 * when a session bus counts as known, from an address or from a socket in the runtime folder.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "config/window_icon.hpp"
#include "host/tray.hpp"
#include "platform/runtime.hpp"
#include "support/gtk_display.hpp"

namespace {

// Reads four bytes as a big-endian number, the byte order PNG uses for lengths and sizes; the
// bytes 00 00 01 00 give 256.
std::uint32_t be32(const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// One chunk as found in the file: its four-letter type, the data length its header declares, and
// where that data starts.
struct Chunk {
  std::string type;
  std::uint32_t length;
  // Byte offset into the whole file, past the chunk's length and type fields.
  std::size_t offset;  // of the data
};

// Walks the chunks after the 8-byte signature. Each chunk is 4 length bytes, 4 type bytes, its
// data, then 4 CRC bytes, so each step moves 12 bytes plus the length. For IHDR at 8 with length
// 13, the data starts at 16 and the next chunk at 33. CRCs are not checked, and the walk stops
// once fewer than 12 bytes remain.
std::vector<Chunk> chunks(std::span<const unsigned char> png) {
  std::vector<Chunk> out;
  std::size_t pos = 8;
  while (pos + 12 <= png.size()) {
    std::uint32_t len = be32(png.data() + pos);
    out.push_back({std::string(reinterpret_cast<const char*>(png.data() + pos + 4), 4), len, pos + 8});
    pos += 12 + len;
  }
  // Trailing bytes, or a declared length that runs past the end, leave pos somewhere other than
  // the exact file size.
  EXPECT_EQ(pos, png.size()) << "chunks do not end at the end of the file";
  return out;
}

}  // namespace

// IHDR data holds width (bytes 0–3), height (4–7), bit depth (8), colour type (9) and interlace
// method (12), as the PNG standard lays them out.
TEST(TrayIconPng, IsA256SquareRgbaPngWithOnlyTheThreeChunks) {
  auto png = quorvane::TRAY_ICON_PNG;
  ASSERT_GE(png.size(), 8u);
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
  auto list = chunks(png);
  // Asserted, not expected, so the indexing of list[0..2] below stays in range.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].type, "IHDR");
  EXPECT_EQ(list[1].type, "IDAT");
  EXPECT_EQ(list[2].type, "IEND");
  ASSERT_EQ(list[0].length, 13u);
  const unsigned char* ihdr = png.data() + list[0].offset;
  EXPECT_EQ(be32(ihdr), 256u);
  EXPECT_EQ(be32(ihdr + 4), 256u);
  EXPECT_EQ(ihdr[8], 8);   // bits per channel
  EXPECT_EQ(ihdr[9], 6);   // RGBA
  EXPECT_EQ(ihdr[12], 0);  // not interlaced
  EXPECT_GT(png.size(), 2000u);
  EXPECT_LT(png.size(), 8000u);
}

// Decodes through decode_png_rgba and probes the pixels: the corners and a point cut by the
// rounded corner are transparent, and a point above the letters is opaque white.
TEST(TrayIconPng, DecodesToTheMonogramOnATransparentGround) {
  auto image = quorvane::decode_png_rgba(quorvane::TRAY_ICON_PNG);
  ASSERT_TRUE(image) << image.error();
  ASSERT_EQ(image.value().width, 256);
  ASSERT_EQ(image.value().height, 256);
  // Rows are 256 pixels of 4 bytes each, row after row; pixel (1, 2) starts at byte (2·256+1)·4 =
  // 2052.
  auto px = [&](int x, int y) { return &image.value().pixels[(std::size_t(y) * 256 + x) * 4]; };
  EXPECT_EQ(px(0, 0)[3], 0);      // ground
  EXPECT_EQ(px(255, 255)[3], 0);
  EXPECT_EQ(px(33, 33)[3], 0);    // cut by the rounded corner
  const unsigned char* white = px(128, 50);  // square, above the letters
  EXPECT_EQ(std::vector<int>(white, white + 4), (std::vector<int>{255, 255, 255, 255}));
  int black = 0;
  // Counts opaque pixels whose red byte is 0. Every such pixel must lie in rows 105 to 202, and
  // there must be more than 2000 of them.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      if (px(x, y)[3] == 255 && px(x, y)[0] == 0) {
        ++black;
        EXPECT_GE(y, 105);
        EXPECT_LE(y, 202);
      }
  EXPECT_GT(black, 2000);
}

// Three kinds of damage: the first half of the file, one bit flipped in the middle byte, and three
// bytes of junk. All must fail, and the truncated case must also give a non-empty message.
TEST(TrayIconPng, CutShortPictureIsAnErrorWithText) {
  auto cut = quorvane::TRAY_ICON_PNG.first(quorvane::TRAY_ICON_PNG.size() / 2);
  auto image = quorvane::decode_png_rgba(cut);
  ASSERT_FALSE(image);
  EXPECT_FALSE(image.error().empty());
  std::vector<unsigned char> flipped(quorvane::TRAY_ICON_PNG.begin(), quorvane::TRAY_ICON_PNG.end());
  flipped[flipped.size() / 2] ^= 0x40;
  EXPECT_FALSE(quorvane::decode_png_rgba(flipped));
  const unsigned char junk[] = {1, 2, 3};
  EXPECT_FALSE(quorvane::decode_png_rgba(junk));
}

// The table is 32·32 pixels of 4 bytes, 4096 in all. Alpha is the fourth byte, at (y·32+x)·4+3.
TEST(WindowIcon, Is32SquareRgbaWithTransparentCornersAndOpaqueMiddle) {
  const auto& icon = quorvane::DEFAULT_WINDOW_ICON_RGBA;
  ASSERT_EQ(icon.size(), 4096u);
  auto alpha = [&](int x, int y) { return icon[(y * 32 + x) * 4 + 3]; };
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {2, 16}, {16, 30}}) EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
  for (auto [x, y] : {std::pair{16, 6}, {6, 16}, {25, 16}, {16, 26}}) EXPECT_EQ(alpha(x, y), 255) << x << "," << y;
  const unsigned char* top = &icon[(6 * 32 + 16) * 4];
  EXPECT_EQ(std::vector<int>(top, top + 3), (std::vector<int>{255, 255, 255}));
  // Opaque pixels with a red byte below 100 count as dark; more than 20 are required.
  int dark = 0;
  for (int i = 0; i < 1024; ++i)
    if (icon[i * 4 + 3] == 255 && icon[i * 4] < 100) ++dark;
  EXPECT_GT(dark, 20);  // the monogram
}

// With two names that cannot load, the error starts with a fixed heading line and names both
// attempts in the order tried. The total of two line breaks includes the one that ends the
// heading.
TEST(TrayIndicator, NoLoadableLibraryListsEveryAttempt) {
  const char* names[] = {"libquorvane-missing-one.so.1", "libquorvane-missing-two.so"};
  auto lib = quorvane::load_indicator_library(names);
  ASSERT_FALSE(lib);
  const std::string& e = lib.error();
  EXPECT_EQ(e.rfind("Failed to load ayatana-appindicator3 or appindicator3 dynamic library\n", 0), 0u) << e;
  auto first = e.find("libquorvane-missing-one.so.1");
  auto second = e.find("libquorvane-missing-two.so");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 2);
}

// The first name fails and the second is zlib. The returned handle resolves "inflate", which zlib
// exports and libm does not, so loading stops at the first name that loads.
TEST(TrayIndicator, TriesTheFourNamesInOrderAndTakesTheFirstThatLoads) {
  EXPECT_STREQ(quorvane::INDICATOR_LIBRARIES[0], "libayatana-appindicator3.so.1");
  EXPECT_STREQ(quorvane::INDICATOR_LIBRARIES[1], "libappindicator3.so.1");
  EXPECT_STREQ(quorvane::INDICATOR_LIBRARIES[2], "libayatana-appindicator3.so");
  EXPECT_STREQ(quorvane::INDICATOR_LIBRARIES[3], "libappindicator3.so");
  const char* names[] = {"libquorvane-missing.so", "libz.so.1", "libm.so.6"};
  auto lib = quorvane::load_indicator_library(names);
  ASSERT_TRUE(lib) << lib.error();
  EXPECT_NE(dlsym(lib.value(), "inflate"), nullptr);  // libz, not libm
}

// Of every combination tried, only Click with Left and Up counts.
TEST(TrayClick, OnlyTheReleaseOfALeftClickActs) {
  using E = quorvane::TrayEvent;
  EXPECT_TRUE(quorvane::is_left_click_release({E::Kind::Click, E::Button::Left, E::State::Up}));
  EXPECT_FALSE(quorvane::is_left_click_release({E::Kind::Click, E::Button::Left, E::State::Down}));
  EXPECT_FALSE(quorvane::is_left_click_release({E::Kind::Click, E::Button::Right, E::State::Up}));
  EXPECT_FALSE(quorvane::is_left_click_release({E::Kind::Click, E::Button::Middle, E::State::Up}));
  EXPECT_FALSE(quorvane::is_left_click_release({E::Kind::DoubleClick, E::Button::Left, E::State::Up}));
  for (auto k : {E::Kind::Enter, E::Kind::Move, E::Kind::Leave})
    EXPECT_FALSE(quorvane::is_left_click_release({k, E::Button::Left, E::State::Up}));
}

namespace {

// A host whose windows are real GTK windows by label, shown or not; it notes each label asked for.
class WindowsHost final : public platform::FacilityHost {
 public:
  // The stub gives no config or data folder and drops emitted events; only window lookup is
  // observed.
  platform::Runtime& runtime() override { return platform::Runtime::instance(); }
  std::optional<std::filesystem::path> app_config_dir() const override { return std::nullopt; }
  std::optional<std::filesystem::path> app_data_dir() const override { return std::nullopt; }
  void emit(const std::string&, const platform::Json&) override {}
  // Records the label before looking it up, so a lookup counts even when no window is found.
  // Unknown labels give nullptr.
  GtkWindow* window(const std::string& label) override {
    asked.push_back(label);
    auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second;
  }
  std::map<std::string, GtkWindow*> windows;
  std::vector<std::string> asked;
};

// Runs tray clicks against real GTK windows on the suite's display.
class TrayClickOnDisplay : public test_support::GtkSuite {
 protected:
  // A hidden window the host knows by `label`.
  GtkWindow* hidden_window(const std::string& label) {
    // Created but never shown, so a test can see whether the click showed it.
    GtkWindow* w = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    host_.windows[label] = w;
    return w;
  }
  // Destroys every window the host knows, then drains pending main-loop work so the destruction
  // finishes before the next test.
  void TearDown() override {
    for (auto& [label, w] : host_.windows) gtk_widget_destroy(GTK_WIDGET(w));
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }
  // The tray passes itself to its own callback, here on_tray_click.
  void click(const quorvane::TrayEvent& event) { tray_.on_event(tray_, event); }
  static bool shown(GtkWindow* w) { return gtk_widget_get_visible(GTK_WIDGET(w)); }

  WindowsHost host_;
  // tray_ holds a pointer to host_. Because host_ is declared first, it is built before tray_ and
  // destroyed after it.
  quorvane::TrayIcon tray_{"t", "Quorvane", &host_, quorvane::on_tray_click};
};

// No ignored event asks the host for any window, so the filtering happens before any lookup. The
// release then asks for "main" alone and shows it.
TEST_F(TrayClickOnDisplay, OnlyTheReleaseOfALeftClickShowsTheHiddenMainWindow) {
  using E = quorvane::TrayEvent;
  GtkWindow* main = hidden_window("main");
  for (E other : {E{E::Kind::Click, E::Button::Left, E::State::Down}, E{E::Kind::Click, E::Button::Right, E::State::Up},
                  E{E::Kind::DoubleClick, E::Button::Left, E::State::Up}, E{E::Kind::Move, E::Button::Left, E::State::Up}}) {
    click(other);
    EXPECT_FALSE(shown(main));
  }
  EXPECT_TRUE(host_.asked.empty());
  click({E::Kind::Click, E::Button::Left, E::State::Up});
  EXPECT_TRUE(shown(main));
  EXPECT_EQ(host_.asked, std::vector<std::string>{"main"});
}

// When "main" is missing, the click asks for nothing else and leaves the other window hidden.
TEST_F(TrayClickOnDisplay, WithoutTheMainWindowNoOtherWindowIsShown) {
  GtkWindow* other = hidden_window("settings");
  click({quorvane::TrayEvent::Kind::Click, quorvane::TrayEvent::Button::Left, quorvane::TrayEvent::State::Up});
  EXPECT_EQ(host_.asked, std::vector<std::string>{"main"});
  EXPECT_FALSE(shown(other));
}

}  // namespace

namespace {

// A real socket bound under a fresh folder, as a bus daemon leaves one in the runtime folder.
struct RuntimeDir {
  std::filesystem::path path;
  // -1 until bind_bus opens a socket; the destructor closes only a real descriptor.
  int socket_fd = -1;
  RuntimeDir() {
    // mkdtemp fills in the X's of this array in place and returns it.
    char name[] = "/tmp/qv-runtime-XXXXXX";
    path = mkdtemp(name);
  }
  void bind_bus() {
    socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string file = (path / "bus").string();
    // snprintf cuts the path to fit sun_path and always ends it with a NUL.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", file.c_str());
    // Binding creates the socket file "bus" in the folder.
    ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~RuntimeDir() {
    if (socket_fd >= 0) close(socket_fd);
    std::error_code ec;
    // Removes the folder with an error code, so cleanup never throws from the destructor.
    std::filesystem::remove_all(path, ec);
  }
};

// A non-empty address is enough on its own; the runtime folder, null or absent, is not consulted.
TEST(TraySessionBus, AnAddressIsEnough) {
  EXPECT_TRUE(quorvane::session_bus_known("unix:path=/run/user/1000/bus", nullptr));
  EXPECT_TRUE(quorvane::session_bus_known("unix:path=/nowhere", "/nowhere"));
}

// With no address, or an empty one, a plain file named "bus" is not enough; only a socket there
// counts.
TEST(TraySessionBus, WithoutAnAddressTheRuntimeFolderMustHoldTheBusSocket) {
  RuntimeDir dir;
  const std::string folder = dir.path.string();
  EXPECT_FALSE(quorvane::session_bus_known(nullptr, folder.c_str()));
  EXPECT_FALSE(quorvane::session_bus_known("", folder.c_str()));
  {
    std::ofstream plain(dir.path / "bus");
  }
  EXPECT_FALSE(quorvane::session_bus_known(nullptr, folder.c_str()));
  // bind fails if the path already exists, so the plain file must go first.
  std::filesystem::remove(dir.path / "bus");
  dir.bind_bus();
  EXPECT_TRUE(quorvane::session_bus_known(nullptr, folder.c_str()));
  EXPECT_TRUE(quorvane::session_bus_known("", folder.c_str()));
}

// Null or empty values on both sides, or a folder that does not exist, all mean no bus.
TEST(TraySessionBus, NeitherMeansNone) {
  EXPECT_FALSE(quorvane::session_bus_known(nullptr, nullptr));
  EXPECT_FALSE(quorvane::session_bus_known("", ""));
  EXPECT_FALSE(quorvane::session_bus_known(nullptr, "/no/such/runtime/folder"));
}

}  // namespace
