// A scripted peer that speaks the public CSA game-server protocol on loopback: a thread that either
// listens (a game server, or this program's one-to-one client's opponent) or connects (a client of this
// program's one-to-one server), then walks its script: lines the other side must send (checked by their
// beginning, empty keep-alive lines skipped) and lines it sends itself. Everything is kept as a transcript.
#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../remote/tcp_test_peer.h"

namespace csatest {

// One step: the other side sends a line beginning with the text (Expect), or sends lines until one
// begins with it (SkipTo); or this peer sends the text (several lines may share a step, each ending "\n").
struct SStep {
    enum Kind { EXPECT, SKIP_TO, SEND } kind;
    std::string text;
};

inline SStep Expect(const std::string& text) { return {SStep::EXPECT, text}; }
inline SStep SkipTo(const std::string& text) { return {SStep::SKIP_TO, text}; }
inline SStep Send(const std::string& text) { return {SStep::SEND, text}; }

// The summary a game server sends: the names, this client's side, the side to move and the position.
struct SSummary {
    std::string strId = "wdoor+floodgate-300-10F+gote+sente+20260101000000";
    std::string strSente = "sente";
    std::string strGote = "gote";
    std::string strYourTurn = "+";
    std::string strToMove = "+";
    // The position block's lines; the even start by default.
    std::string strPosition = "PI\n+\n";
    // The clock lines of the Time block.
    std::string strClock = "Total_Time:600\nByoyomi:10\n";
    // The whole Time part in place of that block ("BEGIN Time+" ... "END Time-"); empty: the block.
    std::string strTimeBlocks;
};

inline std::string SummaryText(const SSummary& s)
{
    return "BEGIN Game_Summary\n"
           "Protocol_Version:1.2\n"
           "Protocol_Mode:Server\n"
           "Format:Shogi 1.0\n"
           "Declaration:Jishogi 1.1\n"
           "Game_ID:" + s.strId + "\n"
           "Name+:" + s.strSente + "\n"
           "Name-:" + s.strGote + "\n"
           "Your_Turn:" + s.strYourTurn + "\n"
           "Rematch_On_Draw:NO\n"
           "To_Move:" + s.strToMove + "\n"
           "Max_Moves:256\n"
           + (s.strTimeBlocks.empty() ? "BEGIN Time\n"
                                        "Time_Unit:1sec\n" + s.strClock +
                                        "Least_Time_Per_Move:0\n"
                                        "END Time\n"
                                      : s.strTimeBlocks) +
           "BEGIN Position\n" + s.strPosition +
           "END Position\n"
           "END Game_Summary\n";
}

class CScriptPeer {
public:
    // A listening peer on an ephemeral loopback port.
    explicit CScriptPeer(std::vector<SStep> script) : m_Script(std::move(script)), m_Listen(tcptest::Listen(1))
    {
        m_nPort = tcptest::BoundPort(m_Listen.Get());
        m_Thread = std::thread([this] { Serve(); });
    }
    // A connecting peer: it connects to nConnectPort (retrying until that side listens).
    CScriptPeer(std::vector<SStep> script, int nConnectPort) : m_Script(std::move(script)), m_nPort(nConnectPort)
    {
        m_Thread = std::thread([this] { Serve(); });
    }
    ~CScriptPeer()
    {
        m_bStop = true;
        if (m_Thread.joinable())
            m_Thread.join();
    }
    CScriptPeer(const CScriptPeer&) = delete;
    CScriptPeer& operator=(const CScriptPeer&) = delete;

    int Port() const { return m_nPort; }
    bool Done() const { return m_bDone; }
    // The first step that did not happen as written; empty when the script ran through.
    std::string Failure() const
    {
        std::lock_guard lock(m_Mutex);
        return m_strFailure;
    }
    // "> line" for each line received (an empty keep-alive line as "> "), "< line" for each line sent.
    std::vector<std::string> Transcript() const
    {
        std::lock_guard lock(m_Mutex);
        return m_Transcript;
    }
    // The received lines alone, keep-alive lines left out.
    std::vector<std::string> Received() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : Transcript()) {
            if (line.rfind("> ", 0) == 0 && line.size() > 2)
                lines.push_back(line.substr(2));
        }
        return lines;
    }
    // After the script: the peer closes its side (the other side sees the connection end).
    void Close() { m_bClose = true; }

private:
    static constexpr int kGuardMs = 10000;  // only against a hang

    void Note(const std::string& line)
    {
        std::lock_guard lock(m_Mutex);
        m_Transcript.push_back(line);
    }
    void Fail(const std::string& why)
    {
        std::lock_guard lock(m_Mutex);
        if (m_strFailure.empty())
            m_strFailure = why;
    }
    bool Connect()
    {
        if (m_Listen.Get() >= 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
            while (!tcptest::Readable(m_Listen.Get(), 50)) {
                if (m_bStop || std::chrono::steady_clock::now() > deadline)
                    return false;
            }
            m_Sock.Reset(::accept(m_Listen.Get(), nullptr, nullptr));
            return m_Sock.Get() >= 0;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
        while (!m_bStop && std::chrono::steady_clock::now() < deadline) {
            if (tcptest::Connect(m_Sock, m_nPort) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The next non-empty line of the other side, without its line end; false when none came.
    bool NextLine(std::string* pLine)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
        while (!m_bStop && !(m_bDone && m_bClose) && std::chrono::steady_clock::now() < deadline) {
            const std::size_t nEnd = m_strPending.find('\n');
            if (nEnd != std::string::npos) {
                std::string line = m_strPending.substr(0, nEnd);
                m_strPending.erase(0, nEnd + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.empty()) {
                    Note("> ");  // a keep-alive: kept, never matched
                    continue;
                }
                *pLine = line;
                return true;
            }
            if (!tcptest::Readable(m_Sock.Get(), 50))
                continue;
            char buffer[1024];
            const ssize_t n = ::recv(m_Sock.Get(), buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            m_strPending.append(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }
    void Serve()
    {
        if (!Connect()) {
            Fail("no connection");
            m_bDone = true;
            return;
        }
        for (const SStep& step : m_Script) {
            if (step.kind == SStep::SEND) {
                std::size_t nStart = 0;
                for (std::size_t nEnd = step.text.find('\n'); nEnd != std::string::npos;
                     nStart = nEnd + 1, nEnd = step.text.find('\n', nStart))
                    Note("< " + step.text.substr(nStart, nEnd - nStart));
                tcptest::SendAll(m_Sock.Get(), step.text);
                continue;
            }
            std::string line;
            bool bGot = NextLine(&line);
            if (bGot)
                Note("> " + line);
            while (bGot && step.kind == SStep::SKIP_TO && line.rfind(step.text, 0) != 0) {
                bGot = NextLine(&line);
                if (bGot)
                    Note("> " + line);
            }
            if (!bGot) {
                Fail("expected \"" + step.text + "\", got nothing");
                break;
            }
            if (line.rfind(step.text, 0) != 0) {
                Fail("expected \"" + step.text + "\", got \"" + line + "\"");
                break;
            }
        }
        m_bDone = true;
        // The connection stays until the test is over or asks for the close; what still comes is kept.
        while (!m_bStop && !m_bClose) {
            std::string line;
            if (NextLine(&line))
                Note("> " + line);
            else if (!m_bStop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_Sock.Reset();
    }

    std::vector<SStep> m_Script;
    tcptest::CFd m_Listen;
    tcptest::CFd m_Sock;
    int m_nPort = 0;
    std::string m_strPending;
    std::atomic<bool> m_bStop{false}, m_bDone{false}, m_bClose{false};
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Transcript;
    std::string m_strFailure;
    std::thread m_Thread;  // last: it starts once everything it uses is there
};

}  // namespace csatest
