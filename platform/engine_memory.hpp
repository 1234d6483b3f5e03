#pragma once
// How the page's script engine collects garbage in the web process. Plain C++, no GTK.

namespace platform {

// Every collection of the script engine in the web processes started after this call
// is a full one. Each view of a single-page app holds its element tree through wrapper
// objects that are small on the script heap; they outlive the quick collections, and the
// full ones, paced by script-heap growth alone, almost never come, so the trees of
// views already left piled up. A value the user set in the environment is kept.
void prefer_full_collections();

}  // namespace platform
