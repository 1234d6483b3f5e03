#pragma once
// Large answers go to the page's web process as a sealed memory file beside the reply:
// WebKit's script-message reply hands a long text over slowly, a file descriptor not.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace platform {

// Answers of this size and more take the file when the page can receive it.
inline constexpr std::size_t kAnswerFileFrom = 1u << 20;

// Sends the pieces, one after the other, to the view's page as the text of the answer
// numbered `id`; false when it could not be sent (the caller answers in the reply instead).
bool send_answer_file(WebKitWebView* view, std::uint64_t id, std::initializer_list<std::string_view> pieces);

// The folder of the web-process module that takes such answers, beside the executable;
// nothing when the module is not there (answers then all travel in the reply).
std::optional<std::filesystem::path> answer_taker_dir();

}  // namespace platform
