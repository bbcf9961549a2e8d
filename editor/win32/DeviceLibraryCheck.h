// Korvel cannot work without its device library, the keyboard maker's. When
// the library or one of its calls is missing, the user is told which file it
// is, where the maker's library belongs, and how to try Korvel without one.
#pragma once

namespace korvel {
struct LibraryBinding;
}

namespace korvel::editor {

// True when the library is bound; otherwise shows the explanation (an error
// box with the application title) and returns false.
bool CheckDeviceLibrary(const LibraryBinding& binding);

}  // namespace korvel::editor
