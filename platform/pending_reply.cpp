#include "platform/pending_reply.hpp"

#include <unistd.h>

#include "platform/answer_file.hpp"

namespace platform {
namespace {

std::atomic<std::uint64_t> last_answer_id{0};

AnswerText joined(const std::string& head, const AnswerText& body, const std::string& tail) {
  return head.empty() && tail.empty() ? body : std::make_shared<const std::string>(head + *body + tail);
}

}  // namespace

PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context, WebKitWebView* view,
                           bool takes_files)
    : reply_(webkit_script_message_reply_ref(reply)), context_(GObjectPtr<JSCContext>::share(context)),
      takes_files_(takes_files), id_(++last_answer_id) {
  g_weak_ref_init(&view_, view);
}

PendingReply::~PendingReply() {
  g_weak_ref_clear(&view_);
  webkit_script_message_reply_unref(reply_);
}

GObjectPtr<WebKitWebView> PendingReply::live_view() {
  return GObjectPtr<WebKitWebView>::adopt(static_cast<WebKitWebView*>(g_weak_ref_get(&view_)));
}

void PendingReply::send(AnswerText text) {
  // Once parts went ahead, the page waits for the answer's file, a refusal's too (an
  // answer's own text comes through send_framed, which leaves out what the parts carried).
  if ((parts_end_ || (takes_files_ && text->size() >= kAnswerFileFrom)) && send_as_file({*text})) return;
  reply_with_text(std::move(text));
}

void PendingReply::send_framed(const std::string& head, const AnswerText& body, const std::string& tail) {
  if (parts_end_) {
    // The list's elements after the parts go as the last part; the answer carries its list empty.
    std::string_view rest = std::string_view(*body).substr(parts_end_);
    if (!rest.empty() && rest.back() == ']') rest.remove_suffix(1);
    if (!rest.empty() && rest.front() == ',') rest.remove_prefix(1);
    if (!rest.empty()) {
      int fd = sealed_answer_file({"[", rest, "]"});
      if (fd < 0) return reply_with_text(joined(head, body, tail));
      ++parts_;
      send_part(fd);
    }
    if (send_as_file({head, "[]", tail})) return;
  } else if (takes_files_ && body->size() >= kAnswerFileFrom && send_as_file({head, *body, tail})) {
    return;
  }
  reply_with_text(joined(head, body, tail));
}

int PendingReply::make_part(std::string_view elements, std::size_t end) {
  if (!takes_files_ || parts_failed_) return -1;
  int fd = sealed_answer_file({"[", elements, "]"});
  // A part that could not be made stops the parts: the answer carries what follows the last one.
  if (fd < 0) {
    parts_failed_ = true;
    return -1;
  }
  parts_end_ = end;
  ++parts_;
  return fd;
}

void PendingReply::send_part(int fd) {
  if (fd < 0) return;
  if (auto view = live_view()) send_answer_file(view.get(), "answer-part", id_, 0, fd);
  else close(fd);
}

void PendingReply::reply_with_text(AnswerText text) {
  // Made from the bytes with their length: an ASCII answer becomes a one-byte script
  // string without a UTF-16 conversion, and the text is not copied to get there.
  auto* owned = new AnswerText(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func((*owned)->data(), (*owned)->size(),
                                             [](gpointer p) { delete static_cast<AnswerText*>(p); }, owned);
  auto v = GObjectPtr<JSCValue>::adopt(jsc_value_new_string_from_bytes(context_.get(), bytes));
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(reply_, v.get());
}

bool PendingReply::send_as_file(std::initializer_list<std::string_view> pieces) {
  auto view = live_view();
  if (!view) return false;
  int fd = sealed_answer_file(pieces);
  if (fd < 0) return false;
  send_answer_file(view.get(), "answer", id_, parts_, fd);
  auto number = GObjectPtr<JSCValue>::adopt(jsc_value_new_number(context_.get(), static_cast<double>(id_)));
  webkit_script_message_reply_return_value(reply_, number.get());
  return true;
}

}  // namespace platform
