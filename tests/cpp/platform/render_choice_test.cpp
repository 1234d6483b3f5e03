// The web view's configuration chosen from what the display's GL answers.
#include "platform/render_choice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// One row of the table: the renderer string the display's GL reports (an empty optional when no
// context could be made), the text passed as the second argument to choose_rendering, and whether
// compositing is expected.
struct Case {
  std::optional<std::string> renderer;
  // Null means the override is unset; per the rows, "1" and "true" turn compositing off even on a
  // hardware renderer, while "0", "false" and "" leave the choice to the renderer string.
  const char* always_software;
  bool composited;
};

TEST(RenderChoice, ComposesOnlyOnHardwareGl) {
  // Software renderer names match whatever their case ("LLVMPIPE"), and a missing context also
  // counts as software.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, false},
      {"softpipe", nullptr, false},
      {"Mesa swrast", nullptr, false},
      {"Software Rasterizer", nullptr, false},
      {"Gallium 0.4 on SWR", nullptr, false},
      {"Google SwiftShader", nullptr, false},
      {"LLVMPIPE", nullptr, false},
      {std::nullopt, nullptr, false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", nullptr, true},
      {"NVIDIA GeForce GTX 1080/PCIe/SSE2", nullptr, true},
      {"ANSWRITER 9000", nullptr, true},  // "swr" inside a word is no software renderer
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "1", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "true", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "0", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "false", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "", true},
  };
  for (const auto& c : cases) {
    auto choice = platform::choose_rendering(c.renderer, c.always_software);
    // The message names both the renderer and the override, so a failing row can be found in the
    // table.
    EXPECT_EQ(choice.composited, c.composited)
        << (c.renderer ? *c.renderer : "<no context>") << " / " << (c.always_software ? c.always_software : "<unset>");
  }
}

TEST(RenderChoice, SaysTheChoiceInOneLineAndMarksThePageOnlyWithoutCompositing) {
  auto software = platform::choose_rendering(std::string("llvmpipe (LLVM 15.0.6, 256 bits)"), nullptr);
  auto hardware = platform::choose_rendering(std::string("NVIDIA GeForce GTX 1080/PCIe/SSE2"), nullptr);
  const std::string soft_line = platform::rendering_line(software);
  // The line must fit one log line, name the renderer it judged, and say which way it chose.
  EXPECT_EQ(soft_line.find('\n'), std::string::npos);
  EXPECT_NE(soft_line.find("llvmpipe"), std::string::npos);
  EXPECT_NE(soft_line.find("without compositing"), std::string::npos);
  EXPECT_NE(platform::rendering_line(hardware).find("composites"), std::string::npos);
  // Only the software choice yields a page script, and that script mentions the no-blur class; the
  // hardware choice gives an empty script.
  EXPECT_NE(platform::rendering_page_script(software).find(platform::kNoBlurClass), std::string::npos);
  EXPECT_EQ(platform::rendering_page_script(hardware), "");
}

}  // namespace
