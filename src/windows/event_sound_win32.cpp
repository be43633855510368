/*
 * Sounds the Windows warning beep through MessageBeep, which plays asynchronously.
 */
#include <windows.h>

#include "windows/event_sound.h"

namespace quorv {

void PlayEventSound() { MessageBeep(MB_ICONWARNING); }

}  // namespace quorv
