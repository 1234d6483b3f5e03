/*
 * Checks the option parsing behind the dialog facility without any display. It covers how filter
 * extensions become glob patterns that ignore case, and how open, save and message arguments are
 * read from JSON, falling back to defaults when pieces are missing or malformed. It also checks
 * how a pressed button is named in the answer.
 */
#include <gtest/gtest.h>

#include "platform/facilities/dialog/dialog_options.hpp"

using platform::Json;

// Each letter becomes a lower/upper bracket pair, while digits and dots stay as they are. A
// leading dot is dropped, and "?" is bracketed so that it only matches itself. An empty extension
// or "*" matches everything. Example: "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]".
TEST(DialogOptions, ExtensionPatternsIgnoreCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"png", "*.[pP][nN][gG]"}, {"JPG", "*.[jJ][pP][gG]"}, {".gif", "*.[gG][iI][fF]"}, {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
      {"mp3", "*.[mM][pP]3"},    {"*", "*"},               {"", "*"},                 {"a?", "*.[aA][?]"},
  };
  for (auto [ext, pattern] : cases) EXPECT_EQ(platform::extension_pattern(ext), pattern) << ext;
}

// This is the argument shape a page sends when it asks for a single picture. Each of the five
// extensions turns into its own pattern, in order.
TEST(DialogOptions, PictureChoiceOfQuickCapture) {
  auto o = platform::open_dialog_options(Json::parse(
      R"({"options":{"multiple":false,"filters":[{"name":"Images","extensions":["png","jpg","jpeg","gif","bmp"]}]}})"));
  EXPECT_EQ(o.title, "Open File");
  EXPECT_FALSE(o.multiple);
  EXPECT_FALSE(o.directory);
  ASSERT_EQ(o.filters.size(), 1u);
  EXPECT_EQ(o.filters[0].name, "Images");
  EXPECT_EQ(o.filters[0].patterns,
            (std::vector<std::string>{"*.[pP][nN][gG]", "*.[jJ][pP][gG]", "*.[jJ][pP][eE][gG]", "*.[gG][iI][fF]",
                                      "*.[bB][mM][pP]"}));
}

// Input that is not an object, such as an array or null options, falls back to the defaults.
// "directory" changes the default title, and save ignores "multiple".
TEST(DialogOptions, TitlesDefaultsAndOddShapes) {
  EXPECT_EQ(platform::open_dialog_options(Json::object()).title, "Open File");
  EXPECT_EQ(platform::open_dialog_options({{"options", nullptr}}).title, "Open File");
  EXPECT_EQ(platform::open_dialog_options(Json::array()).title, "Open File");
  EXPECT_EQ(platform::open_dialog_options({{"options", {{"directory", true}}}}).title, "Open Folder");
  EXPECT_EQ(platform::open_dialog_options({{"options", {{"title", "Pick"}}}}).title, "Pick");
  EXPECT_EQ(platform::save_dialog_options(Json::object()).title, "Save File");
  auto save = platform::save_dialog_options({{"options", {{"multiple", true}, {"defaultPath", "/tmp/notes.md"}}}});
  EXPECT_FALSE(save.multiple);
  EXPECT_EQ(save.default_path, "/tmp/notes.md");
  // Filters without a usable extension are dropped; a nameless one is named by its pattern.
  auto o = platform::open_dialog_options(Json::parse(
      R"({"options":{"filters":[{"name":"None","extensions":[]},{"extensions":["txt"]},"x",{"name":"N","extensions":[3]}]}})"));
  // Of the four filters, only the "txt" one survives. The empty extension list, the string "x" and
  // the numeric extension are all dropped.
  ASSERT_EQ(o.filters.size(), 1u);
  EXPECT_EQ(o.filters[0].name, "*.[tT][xX][tT]");
}

// An unknown kind becomes "info", and a non-string message is turned into text (12 gives "12"). A
// "buttons" argument overrides the default that was passed in, and the default is used when it is
// absent.
TEST(DialogOptions, MessageArguments) {
  using platform::MessageButtons;
  auto m = platform::message_options({{"message", "Saved"}, {"title", "T"}, {"kind", "warning"}}, MessageButtons::Ok);
  EXPECT_EQ(m.message, "Saved");
  EXPECT_EQ(m.title, "T");
  EXPECT_EQ(m.kind, "warning");
  EXPECT_EQ(m.buttons, MessageButtons::Ok);
  EXPECT_EQ(platform::message_options({{"kind", "odd"}}, MessageButtons::Ok).kind, "info");
  EXPECT_EQ(platform::message_options({{"message", 12}}, MessageButtons::Ok).message, "12");
  EXPECT_EQ(platform::message_options({{"buttons", "YesNo"}}, MessageButtons::Ok).buttons, MessageButtons::YesNo);
  EXPECT_EQ(platform::message_options(Json::object(), MessageButtons::OkCancel).buttons, MessageButtons::OkCancel);
  EXPECT_EQ(platform::pressed_label(platform::PressedButton::Ok), "Ok");
  EXPECT_EQ(platform::pressed_label(platform::PressedButton::No), "No");
}

