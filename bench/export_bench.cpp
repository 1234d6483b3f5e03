// Export of 10,000 notes and reading their JSON form, beside nlohmann-json doing the same work.
// Prints the median of several runs of each, taken in turn, and the ratio ours / baseline (below 1 is faster).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "host/commands/export.hpp"
#include "host/commands/note.hpp"
#include "platform/atomic_file.hpp"

namespace {

using quorvane::Note;
// kRuns is odd, so median() returns a single middle run: index 3 of the 7 sorted times.
constexpr int kNotes = 10000;
constexpr int kRuns = 7;

// Builds the input once with nlohmann and dumps it compact. Content padding varies from 200 to 499
// 'x' through i % 300. Only every fifth note has a non-empty image. The accented title, quotes,
// tab and newlines make both sides escape strings. For note 7: 207 x's, tag "tag0", entity "Entity
// 7", and an empty image.
std::string generated_notes_json() {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kNotes; ++i) {
    std::string n = std::to_string(i);
    list.push_back({{"id", "id-" + n},
                    {"title", "Note " + n + " \u00e9t\u00e9"},
                    {"content", "Line one of note " + n + ".\nLine two with \"quotes\" and a tab\t.\n" +
                                    std::string(200 + i % 300, 'x')},
                    {"tags", {"tag" + std::to_string(i % 7), "work", "idea"}},
                    {"entities", {"Entity " + std::to_string(i % 13)}},
                    {"connections", nlohmann::json::array()},
                    {"summary", "Summary of " + n},
                    {"source", "text"},
                    {"image", i % 5 == 0 ? "/home/u/pic" + n + ".png" : ""},
                    {"created_at", "2024-03-01T10:00:00.000Z"},
                    {"updated_at", "2024-03-02T11:30:00.000Z"}});
  }
  return list.dump();
}

// Takes the vector by value so sorting leaves the caller's runs untouched. It returns the element
// at size / 2, which is the upper middle when the count is even.
double median(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// steady_clock does not jump with wall-clock changes. The difference is converted to fractional
// milliseconds.
double elapsed_ms(const std::function<void()>& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Ours and the baseline run in turn (A, B, A, B, ...), so the machine's noise falls on both alike.
std::pair<double, double> side_by_side(const std::function<void()>& ours, const std::function<void()>& base) {
  // a collects our times and b the baseline's, pushed in strict alternation inside one loop.
  std::vector<double> a, b;
  for (int i = 0; i < kRuns; ++i) {
    a.push_back(elapsed_ms(ours));
    b.push_back(elapsed_ms(base));
  }
  return {median(a), median(b)};
}

// at() throws nlohmann's out_of_range on a missing key, so every field but image is required.
// value("image", "") turns a missing image into an empty string.
std::vector<Note> notes_via_nlohmann(const std::string& text) {
  auto list = nlohmann::json::parse(text);
  std::vector<Note> notes;
  notes.reserve(list.size());
  for (const auto& o : list)
    notes.push_back(Note{o.at("id"), o.at("title"), o.at("content"), o.at("tags"), o.at("entities"),
                         o.at("connections"), o.at("summary"), o.at("source"), o.value("image", ""),
                         o.at("created_at"), o.at("updated_at")});
  return notes;
}

// Produces the same layout as notes_to_markdown: heading, created line, content, one line per
// non-empty list, then a rule. get_ref requires each list item to be a JSON string and throws
// type_error otherwise.
std::string markdown_via_nlohmann(const nlohmann::json& list) {
  std::string out = "# Quorvane Export\n\n";
  auto joined = [&](const char* label, const nlohmann::json& items) {
    if (items.empty()) return;
    out += label;
    bool first = true;
    for (const auto& s : items) {
      if (!first) out += ", ";
      out += s.get_ref<const std::string&>();
      first = false;
    }
    out += "\n\n";
  };
  for (const auto& o : list) {
    out += "## " + o.at("title").get<std::string>() + "\n*Created: " + o.at("created_at").get<std::string>() +
           "*\n\n" + o.at("content").get<std::string>() + "\n\n";
    joined("**Tags:** ", o.at("tags"));
    joined("**Entities:** ", o.at("entities"));
    joined("**Connections:** ", o.at("connections"));
    out += "---\n\n";
  }
  return out;
}

// Example: ours 12 ms against nlohmann 20 ms prints ratio 0.60.
void report(const char* what, std::pair<double, double> ms) {
  auto [ours, base] = ms;
  std::printf("%-28s ours %9.2f ms   nlohmann %9.2f ms   ratio %.2f\n", what, ours, base, ours / base);
}

}  // namespace

int main() {
  // mkdtemp rewrites the XXXXXX in place, so tmpl then names the directory it created. The program
  // gives up with status 1 if it cannot create one.
  char tmpl[] = "/tmp/quorvane-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::filesystem::path home = tmpl;
  // HOME points at the fresh directory before any export runs. The baseline file sits in the same
  // QuorvaneExports folder that export_notes creates under the home directory.
  setenv("HOME", home.c_str(), 1);
  std::filesystem::create_directories(home / "QuorvaneExports");
  std::filesystem::path baseline_file = home / "QuorvaneExports" / "baseline.out";

  // Both sides of every pair read this same string.
  const std::string text = generated_notes_json();
  std::printf("%d notes, %zu bytes of JSON, medians of %d runs, interleaved\n", kNotes, text.size(), kRuns);

  // Writes to a volatile are observable side effects, so the compiler must keep each result's
  // computation.
  volatile std::size_t sink = 0;  // what the runs made, read so that none is optimised away
  auto keep = [&](std::size_t n) { sink = sink + n; };
  // Compares parsing alone: our note list against nlohmann parsing plus building Note values.
  report("parse_note_list", side_by_side([&] { keep(quorvane::parse_note_list(text).value().size()); },
                                          [&] { keep(notes_via_nlohmann(text).size()); }));
  // Both sides include a disk write. Ours creates a timestamped file per run, while the baseline
  // parses, pretty-prints with indent 2 and atomically rewrites one fixed file.
  report("export_notes json", side_by_side([&] { keep(quorvane::export_notes("json", text).value().size); },
                                            [&] {
                                              std::string out = nlohmann::json::parse(text).dump(2);
                                              keep(platform::write_file_atomically(baseline_file, out) ? out.size() : 0);
                                            }));
  // The same pairing for markdown: our export against nlohmann parsing, hand-built markdown and
  // the same atomic write.
  report("export_notes markdown",
         side_by_side([&] { keep(quorvane::export_notes("markdown", text).value().size); },
                      [&] {
                        std::string out = markdown_via_nlohmann(nlohmann::json::parse(text));
                        keep(platform::write_file_atomically(baseline_file, out) ? out.size() : 0);
                      }));

  // The error_code overload keeps a failed cleanup from throwing, and the exit status stays 0
  // either way.
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
