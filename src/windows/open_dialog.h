#pragma once

class QFileDialog;

namespace quorv {

// The filter label of the open dialog; its one choice matches every file.
inline constexpr char KOpenFilter[] = "text files (*.*)";

// Sets `dialog` up as the program's open dialog: Qt's own dialog, no title, no preset name or
// folder, one filter labelled "text files (*.*)" that shows every file (names without a dot
// included), and any name accepted, even of a file or folder that does not exist.
void SetUpOpenDialog(QFileDialog& dialog);

// Runs `dialog` modally; true when the user confirmed a name.
[[nodiscard]] bool RunOpenDialogModally(QFileDialog& dialog);

}  // namespace quorv
