/*
 * Stands in for the link thread's main window. Queries return fields that a test sets beforehand,
 * and notifications append to lists a test inspects. The connection callbacks also call back into
 * the thread through `thread`, setting or clearing requests, so the thread reacts much as it would
 * under a live window. The tests set `thread` once the ThreadLan exists and read the recorded
 * fields after serving the event queue.
 */
#pragma once
// A main window that records what the link thread tells it. Every call comes
// on the user-interface thread, where the tests read it.
#include "dvq/thread/link_window.h"
#include "dvq/thread/thread_lan.h"

#include <functional>
#include <string>
#include <vector>

namespace dvq::link::testing {

class RecordingWindow : public LinkWindow {
public:
    int page = 0;
    bool limpar = false;
    // Returned unchanged by PollIntervalPosition; one test sets it to 0 so the thread polls
    // without pause.
    int interval = 50;
    // While null, the connection callbacks only record their event and leave the thread's requests
    // alone.
    ThreadLan* thread = nullptr;

    std::string panel1, panel2;
    std::vector<std::string> panel2History;
    std::string labelSerie;
    std::vector<std::string> errors;
    std::vector<std::string> events;
    std::vector<std::string> terminal;
    std::vector<protocol::RespostaPolling> decoded;
    int identifications = 0;
    // Run after each decoded reply is stored, on the thread that delivers Decode.
    std::function<void()> onDecode;

    int ActivePage() const override { return page; }
    bool LimparAbastecidas() const override { return limpar; }
    int PollIntervalPosition() const override { return interval; }
    void SetStatusPanel(int panel, const std::string& text) override
    {
        if (panel == 1) {
            panel1 = text;
        } else {
            // Consecutive repeats are skipped so the history shows only transitions: Off, Off, On,
            // Off records as "Off Line", "On Line", "Off Line". panel2 still takes every value.
            if (panel2History.empty() || panel2History.back() != text)
                panel2History.push_back(text);
            panel2 = text;
        }
    }
    void SetNetworkPicture(bool) override {}
    void SetLabelSerie(const std::string& text) override { labelSerie = text; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ConnectingStage(int stage, const std::string&) override { events.push_back("stage " + std::to_string(stage)); }
    void StageDone(int stage) override { events.push_back("done " + std::to_string(stage)); }
    void StageFailed(int stage) override { events.push_back("failed " + std::to_string(stage)); }
    void CloseConnecting() override { events.push_back("close dialog"); }
    // Asks for the serial and status reads on connection, so a network test gets identification
    // without requesting it.
    void IndySocket1Connected() override
    {
        events.push_back("connected");
        if (thread) {
            thread->SetReadDVQSerie();
            thread->SetReadDVQStatus();
        }
    }
    // Clears the close request and the identification, so a test can see the controller type fall
    // back after a disconnect.
    void IndySocket1Disconnected() override
    {
        events.push_back("disconnected");
        if (thread) {
            thread->Limpa(Pedido::SocketClose);
            thread->ResetIdentificacao();
        }
    }
    void TcpConnectFailed() override { events.push_back("connect failed"); }
    // A new open clears any pending serial close, so it does not undo the port just opened.
    void ComPortAfterOpen() override
    {
        events.push_back("port open");
        if (thread)
            thread->Limpa(Pedido::SerialClose);
    }
    void ComPortAfterClose() override
    {
        events.push_back("port closed");
        if (thread) {
            thread->Limpa(Pedido::SerialClose);
            thread->ResetIdentificacao();
        }
    }
    void ComPortLost() override { events.push_back("port lost"); }
    void TraceRXU(const std::string& line) override { terminal.push_back(line); }
    void Decode(const protocol::RespostaPolling& resposta) override
    {
        decoded.push_back(resposta);
        if (onDecode)
            onDecode();
    }
    void IdentificationChanged(const protocol::Identificacao&) override { ++identifications; }

    // Linear search over every recorded event, so it reports whether an event happened at any
    // time, not whether it was the last.
    bool Has(const std::string& event) const
    {
        for (const auto& e : events)
            if (e == event)
                return true;
        return false;
    }
};

}  // namespace dvq::link::testing
