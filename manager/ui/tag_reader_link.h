#pragma once
// The second serial port, to the tag-reader unit: 9600 8N1, opened by its COM
// name. Each tag frame is traced, handed to the card editor as a read code,
// treated as a card read, and offered for a direct store. A frame whose code
// is not 16 hexadecimal digits is traced as refused and goes no further.
#include "dvq/protocol/tag_reader.h"
#include "platform/clock/clock.h"
#include "platform/serial/port.h"
#include "platform/status/status.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace platform::vcl {
class TComPort;
}

namespace dvq::ui {

struct TagReaderEnvironment {
    platform::Clock& clock;
    std::unique_ptr<platform::serial::Port> port;
    // A terminal line.
    std::function<void(const std::string&)> trace;
    // The converted read for the card editor's code list.
    std::function<void(const std::string&)> codigoLido;
    // The converted read as a card read.
    std::function<void(const QString&)> leituraCartao;
    // The tag and its frame, for the editor's direct store.
    std::function<void(const std::string& codigo, const std::string& frame)> gravaDireto;
    std::function<void()> afterOpen;
    std::function<void()> afterClose;
};

class TagReaderLink : public QObject {
    Q_OBJECT
public:
    explicit TagReaderLink(TagReaderEnvironment environment, QObject* parent = nullptr);
    ~TagReaderLink() override;

    platform::Status Abre(const std::string& nomePorta);
    void Fecha();
    bool Aberta() const;

    // The receive event: frames are taken from what came, in any cut.
    void ComPortRXURxChar(int count);

private:
    void Frame(const std::string& frame);
    std::string LeituraAgora(const std::string& codigo) const;

    TagReaderEnvironment env_;
    std::unique_ptr<platform::vcl::TComPort> ComPortRXU;
    dvq::protocol::ColetorRXU coletor_;
};

}  // namespace dvq::ui
