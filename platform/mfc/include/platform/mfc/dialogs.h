#pragma once
// Message boxes and file dialogs behind one interface, so that the program
// shows real dialogs and its tests answer them. The program installs one
// implementation at start; without one, ScriptedDialogs-like defaults apply:
// a message box answers IDOK and a file dialog is cancelled.
#include <optional>
#include <string>

namespace platform::mfc {

// Message box buttons and icons, combined with |.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
// The second button is the default (No of Yes/No).
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct FileDialogRequest {
    std::string title;            // empty: the dialog's own
    std::string initialName;      // proposed file name or path
    std::string defaultExtension; // without the dot, added when the user gives none
    // "Hex file (*.hex)||": pairs of description and pattern separated by '|'.
    std::string filter;
    bool mustExist = false;       // open: the file must exist
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;
    // The chosen path, or nothing when cancelled.
    virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
};

// The implementation in use; the caller keeps it alive while installed.
// Installing nullptr restores the silent default.
void SetDialogs(Dialogs* dialogs);
Dialogs& CurrentDialogs();

// The application's message box: caption is the application title.
int AfxMessageBox(const std::string& text, unsigned type = MB_OK);
void SetMessageBoxCaption(std::string caption);

}  // namespace platform::mfc
