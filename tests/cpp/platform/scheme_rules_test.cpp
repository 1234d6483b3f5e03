// Answers of our URI scheme: path rules, fallbacks and media types.
#include "platform/scheme_rules.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/packed_assets.hpp"

namespace {

// Origin given with every request; an address with another scheme falls back to the start page, as
// the http case shows.
constexpr const char* kOrigin = "quorvane://localhost";
// Start page; every fallback answer is recognised by its "<!doctype html>" start.
const std::string kPage = "<!doctype html>\n<html lang=\"en\" class=\"dark\"><body><div id=\"root\"></div></body></html>";

using Assets = test_support::PackedAssets;

// Built once on first use from path and content pairs and kept for the whole run. "/broken.js" is
// given empty content, which the cases treat as an asset that is not there.
const Assets& web_build() {
  static const Assets assets(std::vector<std::pair<std::string, std::string>>{
      {"/index.html", kPage},
      {"/icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
      {"/assets/index-main.js", "import './x.js'; export const a = 1;"},
      {"/assets/index-style.css", "body { color: red }"},
      {"/assets/inter-latin-400.woff2", std::string("wOF2\x00\x01\x00\x00", 8)},
      {"/about/index.html", "<html><body>about</body></html>"},
      {"/notes.html", "<!DOCTYPE html><p>notes</p>"},
      {"/broken.js", ""},
  });
  return assets;
}

struct Case {
  std::string uri;
  std::string content_type;
  std::string body_start;
};

TEST(SchemeRules, AnswersEachRequestFromTheAssets) {
  // As the rows show, an empty path, a trailing slash and percent escapes all reach index.html,
  // and query and fragment are cut off whichever comes first. An extensionless path finds
  // name.html or name/index.html, and any other unknown path gets the start page with status 200.
  const std::vector<Case> cases = {
      {"quorvane://localhost", "text/html", "<!doctype html>"},
      {"quorvane://localhost/", "text/html", "<!doctype html>"},
      {"quorvane://localhost/index.html", "text/html", "<!doctype html>"},
      {"quorvane://localhost/index.html/", "text/html", "<!doctype html>"},
      {"quorvane://localhost/%69ndex.html", "text/html", "<!doctype html>"},
      {"quorvane://localhost/icon.svg?v=2#frag", "image/svg+xml", "<svg"},
      {"quorvane://localhost/icon.svg#frag?v=2", "image/svg+xml", "<svg"},
      {"quorvane://localhost/graph", "text/html", "<!doctype html>"},
      {"quorvane://localhost/assets/missing.js", "text/html", "<!doctype html>"},
      {"quorvane://localhost/assets/index-main.js", "text/javascript", "import"},
      {"quorvane://localhost/assets/index-style.css", "text/css", "body"},
      {"quorvane://localhost/assets/inter-latin-400.woff2", "font/woff2", "wOF2"},
      {"quorvane://localhost/about", "text/html", "<html><body>about"},
      {"quorvane://localhost/notes", "text/html", "<!DOCTYPE html><p>notes"},
      // A stream that does not decode counts as missing.
      {"quorvane://localhost/broken.js", "text/html", "<!doctype html>"},
      // Another origin's address has no path here.
      {"http://localhost/icon.svg", "text/html", "<!doctype html>"},
  };
  const auto assets = web_build().map();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    auto a = platform::answer_scheme_request(assets, c.uri, kOrigin);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.content_type, c.content_type);
    // Only the start of each body is compared, for as many bytes as the case gives.
    EXPECT_EQ(a.body.substr(0, c.body_start.size()), c.body_start);
  }
}

// With no index.html to fall back on, the answer is 500 in plain text. It names the decoded path
// without its slashes: "/a%20b/" is reported as "a b".
TEST(SchemeRules, WithoutAStartPageTheAnswerIs500) {
  const Assets only_icon(std::vector<std::pair<std::string, std::string>>{{"/icon.svg", "<svg/>"}});
  auto a = platform::answer_scheme_request(only_icon.map(), "quorvane://localhost/a%20b/", kOrigin);
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.content_type, "text/plain");
  EXPECT_EQ(a.body, "asset not found: a b");
}

TEST(SchemeRules, MediaTypeByExtensionWhenTheContentSaysNothing) {
  // Unlisted extensions and names without one get text/html; "plain words" gives content sniffing
  // nothing to recognise, so only the extension decides.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.css", "text/css"},          {"a.less", "text/css"},           {"a.sass", "text/css"},
      {"a.styl", "text/css"},         {"a.csv", "text/csv"},            {"a.html", "text/html"},
      {"a.ico", "image/vnd.microsoft.icon"}, {"a.js", "text/javascript"}, {"a.mjs", "text/javascript"},
      {"a.json", "application/json"}, {"a.jsonld", "application/ld+json"}, {"a.mp4", "video/mp4"},
      {"a.bin", "application/octet-stream"}, {"a.rtf", "application/rtf"}, {"a.svg", "image/svg+xml"},
      {"a.txt", "text/plain"},        {"a.weird", "text/html"},         {"noext", "text/html"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(platform::media_type_for(path, "plain words"), type) << path;
  // ".svg" goes by its extension even when the content looks like a page.
  EXPECT_EQ(platform::media_type_for("x.svg", "<!doctype html>"), "image/svg+xml");
  // Recognised content outranks the extension: image bytes served under a .js name are typed
  // image/png.
  EXPECT_EQ(platform::media_type_for("x.js", "\x89PNG\r\n\x1a\n...."), "image/png");
}

TEST(SchemeRules, PercentDecodingReplacesInvalidText) {
  EXPECT_EQ(platform::percent_decode("a%20b%2Fc"), "a b/c");
  // A decoded byte that is not valid UTF-8 becomes the three-byte UTF-8 form of the replacement
  // character.
  EXPECT_EQ(platform::percent_decode("%ff"), "\xEF\xBF\xBD");
  // A percent sign not followed by two hex digits is kept as it is.
  EXPECT_EQ(platform::percent_decode("100%"), "100%");
  EXPECT_EQ(platform::percent_decode("%zz"), "%zz");
}

}  // namespace
