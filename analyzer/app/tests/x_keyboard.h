#pragma once
// Keys pressed and let go on the X display through the server's test
// extension, as a keyboard presses them: the server repeats a key held
// down at its own pace, and its state is what the program reads.

struct _XDisplay;

namespace analyzer {

class XKeyboard {
public:
    enum class Key { Escape, Return };

    // Opens the display named by DISPLAY; ok() is false without one.
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool ok() const { return display_ != nullptr; }
    // Held keys repeat, as on a desktop.
    void RepeatHeldKeys();
    // The key goes down or up delay milliseconds after the server has the
    // request; returns once the server has it.
    void Send(Key key, bool down, unsigned long delay = 0);
    // The server's code of the key, as its key events carry it.
    unsigned Code(Key key) const;

private:
    _XDisplay* display_;
};

}  // namespace analyzer
