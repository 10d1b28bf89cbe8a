#pragma once
// The panel of the serial status bar: a lamp and a label for each line
// signal and each hold of the serial port, known by its control id, and
// the counts of the port's two queues.
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace analyzer {

class CButtonEx;

class SerialStatusPanel : public QWidget {
public:
    // The lamps' control ids in the order the frame takes them over: CTS,
    // DSR, RING, RLSD(CD), CTS hold, DSR hold, RLSD hold, XOFF hold, XOFF
    // sent, EOF sent.
    static constexpr std::array<int, 10> kLampIds = {1042, 1051, 1052, 1053, 1041, 1050, 1043, 1044, 1045, 1046};

    // connected: whether a connection is up, for the lamps.
    explicit SerialStatusPanel(std::function<bool()> connected, QWidget* parent = nullptr);

    // The lamp of a control id; none for another id.
    CButtonEx* Lamp(int controlId) const;
    // Whether the port reports the state of a lamp (by its index in
    // kLampIds); the others stay disabled.
    static bool Reported(std::size_t lamp);
    // "TX chars:" and "RX chars:".
    void ShowQueueCounts(std::size_t output, std::size_t input);
    // The count shown: 0 the output queue, 1 the input queue.
    QString QueueCountText(int queue) const;
    // Enables or greys the labels and counters (the lamps are enabled one
    // by one).
    void EnableLabels(bool enabled);

private:
    std::array<CButtonEx*, 10> lamps_{};
    std::array<QLabel*, 10> labels_{};
    std::array<QLabel*, 2> queueLabels_{};
    std::array<QLabel*, 2> queueCounts_{};
};

}  // namespace analyzer
