#pragma once
// The older manager's window on one end of a pseudo-terminal pair, with the
// test playing the controller on the other end. The clock is a manual one, so
// no timer of the window ticks unless the test moves the clock or calls the
// tick itself; message boxes are answered by the test.
#include "pista.h"

#include "platform/clock/clock.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/timer.h"
#include "testing/pty_pair.h"
#include "testing/scoped_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace dvq::legacy {

using namespace std::chrono_literals;

class PistaFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pair.ok());
        com = std::make_unique<testing_support::ScopedEnv>("TRZ_COM1", pair.a());
        peer = ::open(pair.b().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(peer, 0);
        marca = ::open(pair.a().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(marca, 0);
        platform::vcl::SetMessageResponder([this](const platform::vcl::MessageRequest& r) {
            messages.push_back(r.text.toStdString());
            return answer;
        });
        pista = std::make_unique<Tpista>(Tpista::Ambiente{clock, {}, [this] { return logFile; }, [this] { ++ended; },
                                                           [this](bool) { return savedLog; }});
    }
    void TearDown() override
    {
        pista.reset();
        platform::vcl::SetMessageResponder({});
        if (peer >= 0)
            ::close(peer);
        if (marca >= 0)
            ::close(marca);
    }

    template <class T = QWidget>
    T* W(const char* name) { return pista->findChild<T*>(name); }
    std::string Panel(int i) { return W<QLabel>(("StatusBar1." + std::to_string(i)).c_str())->text().toStdString(); }
    std::string Text(const char* name) { return W<QLineEdit>(name)->text().toStdString(); }

    // Opens the port with "Leitura Autom." as asked and, with it, answers the
    // clock command so that polling may start.
    void Open(bool automatic = true)
    {
        W<QCheckBox>("CheckBox10")->setChecked(automatic);
        pista->CheckBox10Click();
        pista->SelButton9Click();
        ASSERT_TRUE(pista->ComPort1().Connected());
    }
    void OpenAndSetClock()
    {
        Open();
        ASSERT_EQ(Sent(), "(&H141530)");
        Reply("(&H)");
        ASSERT_TRUE(Until([&] { return pista->Timer1().Enabled(); }));
    }

    // What the window has sent, waited for until `expected` has come;
    // without `expected`, what it has sent by now (see NothingSent).
    std::string Sent(std::string_view expected = {})
    {
        if (expected.empty())
            return SentByNow();
        std::string got;
        testing_support::waitFor([&] {
            QCoreApplication::processEvents();
            char c[256];
            for (ssize_t n; (n = ::read(peer, c, sizeof c)) > 0;)
                got.append(c, std::size_t(n));
            return got.size() >= expected.size();
        }, 10s);
        return got;
    }
    // What the window has sent by now and not yet read, which should be
    // nothing. Sends are written at once, so this is the moment by which a
    // send would have happened.
    std::string NothingSent() { return SentByNow(); }
    // A mark written into the window's end of the line after the window's
    // events are handled comes out behind everything the window wrote before
    // it, however slow the line is. The window handles no event while the
    // mark is awaited.
    std::string SentByNow()
    {
        static constexpr std::string_view kMarca = "<marca>";
        QCoreApplication::processEvents();
        std::string got;
        if (::write(marca, kMarca.data(), kMarca.size()) != ssize_t(kMarca.size()))
            return "the mark could not be written";
        const bool chegou = testing_support::waitFor([&] {
            char c[256];
            for (ssize_t n; (n = ::read(peer, c, sizeof c)) > 0;)
                got.append(c, std::size_t(n));
            return got.size() >= kMarca.size() && got.compare(got.size() - kMarca.size(), kMarca.size(), kMarca) == 0;
        }, 10s);
        return chegou ? got.substr(0, got.size() - kMarca.size()) : got + " (and the mark never came)";
    }
    // Time passes on the window's clock: every timer of the window whose
    // period is over by now ticks.
    void Passa(std::chrono::milliseconds tempo)
    {
        clock.Advance(tempo);
        for (auto* timer : pista->findChildren<platform::vcl::TTimer*>())
            timer->TickIfDue();
    }
    // Writes all of it, letting the window read while the line is full.
    void Reply(const std::string& text)
    {
        std::size_t done = 0;
        ASSERT_TRUE(testing_support::waitFor([&] {
            const ssize_t n = ::write(peer, text.data() + done, text.size() - done);
            if (n > 0)
                done += std::size_t(n);
            QCoreApplication::processEvents();
            return done == text.size();
        }, 10s));
    }
    template <class Cond>
    bool Until(Cond cond)
    {
        return testing_support::waitFor([&] {
            QCoreApplication::processEvents();
            return cond();
        }, 10s);
    }

    // 14/12/2026 15:30 local time.
    static platform::Clock::WallTime Start()
    {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 14;
        t.tm_hour = 15;
        t.tm_min = 30;
        t.tm_isdst = -1;
        return std::chrono::system_clock::from_time_t(std::mktime(&t));
    }

    testing_support::PtyPair pair;
    std::unique_ptr<testing_support::ScopedEnv> com;
    int peer = -1;
    // The window's end of the line, opened a second time for NothingSent's mark.
    int marca = -1;
    platform::ManualClock clock{Start()};
    std::string logFile;
    // The log reader's file to save or open.
    std::string savedLog;
    int ended = 0;
    int answer = platform::vcl::mrYes;
    std::vector<std::string> messages;
    std::unique_ptr<Tpista> pista;
};

}  // namespace dvq::legacy
