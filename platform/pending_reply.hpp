#pragma once
// The page's pending reply to one call, until its answer comes back to the main thread:
// in the reply itself, or, for a large answer, as files beside it (see answer_file.hpp).
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/gobject_ptr.hpp"
#include "platform/invocation.hpp"

namespace platform {

class PendingReply {
 public:
  // `takes_files`: the page's web process can take answer files.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, WebKitWebView* view, bool takes_files);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Main thread: a refusal's text ("!" and a JSON string), or an answer's that had no parts.
  void send(AnswerText text);
  // Main thread: the answer head + body + tail.
  void send_framed(const std::string& head, const AnswerText& body, const std::string& tail);
  // The answering thread, before the answer: elements of the list (the body) ending at `end`.
  // Answers the file to hand to `send_part` on the main thread, or -1 when there is none.
  int make_part(std::string_view elements, std::size_t end);
  void send_part(int fd);

 private:
  void reply_with_text(AnswerText text);
  // The reply is the answer's number; the text goes beside it on the same connection, first.
  bool send_as_file(std::initializer_list<std::string_view> pieces);
  GObjectPtr<WebKitWebView> live_view();

  WebKitScriptMessageReply* reply_;  // a boxed type, not a GObject
  GObjectPtr<JSCContext> context_;
  GWeakRef view_;  // the window may close before the answer
  const bool takes_files_;
  const std::uint64_t id_;  // names the answer's files
  // Where the parts made so far end in the body (0: none). Written by the answering thread
  // before it hands the answer over, read on the main thread after.
  std::size_t parts_end_ = 0;
  std::uint32_t parts_ = 0;  // made so far; the answer's file says how many to wait for
  bool parts_failed_ = false;
};

}  // namespace platform
