// Korvel cannot work without its device library. When the library or one of
// its calls is missing, the user is told which file it is and what to do.
#pragma once

namespace korvel {
struct LibraryBinding;
}

namespace korvel::editor {

// True when the library is bound; otherwise shows the explanation (an error
// box with the application title) and returns false.
bool CheckDeviceLibrary(const LibraryBinding& binding);

}  // namespace korvel::editor
