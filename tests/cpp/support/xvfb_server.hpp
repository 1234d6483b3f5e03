#pragma once
// A private Xvfb server for one test; it picks a free display number itself.
#include <sys/types.h>

#include <string>

namespace test_support {

class XvfbServer {
 public:
  XvfbServer();  // display() is empty when Xvfb could not be started
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace test_support
