#pragma once

namespace quorv {

// Plays the desktop's sound for an event that asks for the user's notice, without waiting for
// it to end: the sound theme's "message-new-instant" (else its "bell") through libcanberra on
// Linux, the system's warning sound on Windows. Nothing happens, and nothing is reported, where
// no sound can be played.
void PlayEventSound();

}  // namespace quorv
