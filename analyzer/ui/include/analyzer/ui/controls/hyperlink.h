#pragma once
// Turns a label into something that looks like a link: dark blue text, a
// hand cursor, underlined while the pointer is over it. What a click does
// is its dialog's business; clicked runs on a left click.
#include <functional>

class QLabel;
class QWidget;

namespace analyzer {

bool ConvertStaticToHyperlink(QLabel* label, std::function<void()> clicked = {});
// The same for the label child of dialog with the given object name; false
// when there is none.
bool ConvertDlgItemToHyperlink(QWidget* dialog, const char* name, std::function<void()> clicked = {});

}  // namespace analyzer
