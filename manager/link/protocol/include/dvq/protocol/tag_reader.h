#pragma once
// The tag-reader unit's frames: "(" + one character + "R" + the 16-digit tag
// code + anything + ")", one per tag presented. The reader's serial line
// carries nothing else the manager uses.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvq::protocol {

// Collects frames from what the reader's port delivers, in reads of any size.
// The text since the last "(" is kept, also after a frame: the next "("
// starts a new one, and a ")" whose third character is not "R" is text.
class ColetorRXU {
public:
    // The frames completed by bytes, in order, each as "(" ... ")".
    std::vector<std::string> Recebe(std::string_view bytes);
    const std::string& Buffer() const { return buffer_; }

private:
    std::string buffer_;
};

// The tag code of a frame: characters 4..19, which must be 16 hexadecimal
// digits; a short or garbled frame gives nothing, so it can reach neither
// the card editor nor the controller.
std::optional<std::string> CodigoRXU(std::string_view frame);

// A tag read in the form of the controller's card read with the "#" marker:
// "(#" + code + "00" + day, hour, minute, month (two digits each).
std::string LeituraConvertida(const std::string& codigo, int dia, int hora, int minuto, int mes);

// The flags and type digits of a tag stored directly from the reader: the
// pump-release bit for the client and employee types, the shifts bit for
// the employee types only, the washing bit for both; other types none.
std::string ParRXU(char tipo, bool liberaBomba, bool apenasTurnos, bool lavagem);

}  // namespace dvq::protocol
