#pragma once
// Large answers go to the page's web process as sealed memory files beside the reply:
// WebKit's script-message reply hands a long text over slowly, a file descriptor not.
//
// Every file ends with a zero byte. An "answer" file is the whole answer's text; before it,
// "answer-part" files may bring elements of the answer's list as JSON lists of their own,
// read by the page while the rest is made. The answer then carries its list empty: the
// list is the answer itself, or its "rows" member.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace platform {

// Answers of this size and more take the file when the page can receive it.
inline constexpr std::size_t kAnswerFileFrom = 1u << 20;

// A sealed memory file holding the pieces one after the other and a zero byte; -1 when it
// could not be made. Any thread.
int sealed_answer_file(std::initializer_list<std::string_view> pieces);

// Sends the file (and with it the descriptor) to the view's page as `kind` ("answer" or
// "answer-part") of the answer numbered `id`; an answer says how many parts went before it.
// Main thread.
void send_answer_file(WebKitWebView* view, const char* kind, std::uint64_t id, std::uint32_t parts, int fd);

// The folder of the web-process module that takes such answers, beside the executable;
// nothing when the module is not there (answers then all travel in the reply).
std::optional<std::filesystem::path> answer_taker_dir();

}  // namespace platform
