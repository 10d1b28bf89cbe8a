#pragma once
// The serial settings this system's ports carry. The options keep every
// value they load and save; the lists show what cannot take effect here as
// not available, and never offer it.
namespace analyzer {

// False for options with no counterpart on these ports: DSR output flow
// control, DSR sensitivity, continuing after XOFF was sent, and the XON and
// XOFF limits.
bool IsSerialOptionCarried(int optionId);

// False for choices that the port would not honour as chosen: 1.5 stop
// bits (sent as two), DTR handshake, RTS toggle.
bool IsSerialChoiceCarried(int optionId, int choice);

}  // namespace analyzer
