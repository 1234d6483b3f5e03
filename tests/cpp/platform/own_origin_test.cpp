// Which addresses are our own pages, and where a frame of our window may go.
#include "platform/own_origin.hpp"

#include <gtest/gtest.h>

namespace {

// The scheme and host with no trailing slash, passed to both checks.
constexpr const char* kOrigin = "quorvane://localhost";

// Only the exact origin, or the origin followed by "/", is ours. The comparison is case-sensitive.
// A longer host, a port, a missing slash, a leading space or a blob wrapper all fail.
TEST(OwnOrigin, OurPagesAreTheOriginAndWhatLiesBelowIt) {
  for (const char* uri : {"quorvane://localhost", "quorvane://localhost/", "quorvane://localhost/index.html",
                          "quorvane://localhost/a/b?c#d"})
    EXPECT_TRUE(platform::is_own_address(uri, kOrigin)) << uri;
  for (const char* uri : {"", "quorvane://localhost.evil.org/", "quorvane://localhostx", "quorvane://localhost:8080/",
                          "quorvane:/localhost/", "http://localhost/", "QUORVANE://localhost/", "quorvane://127.0.0.1/",
                          " quorvane://localhost/", "blob:quorvane://localhost/x"})
    EXPECT_FALSE(platform::is_own_address(uri, kOrigin)) << uri;
}

// Besides our own pages and about:blank or about:srcdoc, a frame may hold only blob URLs whose
// inner address is our origin plus "/". A bare "blob:" plus the origin, other about pages, data,
// javascript, file and foreign blobs are all refused.
TEST(OwnOrigin, FramesMayHoldOurPagesEmptyOrInlineDocumentsAndOurBlobs) {
  for (const char* uri : {"quorvane://localhost/index.html", "about:blank", "about:srcdoc",
                          "blob:quorvane://localhost/5f0c6f7e-2d1b-4a43-9a55-1f2f6c1b0a11"})
    EXPECT_TRUE(platform::navigation_stays_ours(uri, kOrigin)) << uri;
  for (const char* uri : {"http://127.0.0.1:8080/", "https://example.org/", "file:///etc/passwd", "data:text/html,x",
                          "javascript:alert(1)", "about:config", "blob:http://127.0.0.1/x", "blob:null/x",
                          "blob:quorvane://localhost", "blob:quorvane://localhost.evil/x", "ftp://example.org/"})
    EXPECT_FALSE(platform::navigation_stays_ours(uri, kOrigin)) << uri;
}

}  // namespace
