#pragma once
// Large answers go to the page's web process as a sealed memory file beside the reply:
// WebKit's script-message reply hands a long text over slowly, a file descriptor not.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Answers of this size and more take the file when the page can receive it.
inline constexpr std::size_t kAnswerFileFrom = 1u << 20;

// Sends `text` to the view's page as the answer numbered `id`; false when it could not be
// sent (the caller answers in the reply instead).
bool send_answer_file(WebKitWebView* view, std::uint64_t id, const std::string& text);

// The folder of the web-process module that takes such answers, beside the executable;
// nothing when the module is not there (answers then all travel in the reply).
std::optional<std::filesystem::path> answer_taker_dir();

}  // namespace platform
