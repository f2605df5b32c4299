// A FIFO in place of a file, and a watch on the thread that made it: should that thread ever block in
// opening the FIFO, waiting for a writer that never comes, the watch opens the write end, which lets the
// open return, and records it. A test thus sees the fault instead of hanging on it, and needs no timing.
#pragma once
#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class CFifoTrap {
public:
    explicit CFifoTrap(const std::string& path)
        : m_strWaitChannel("/proc/self/task/" + std::to_string(gettid()) + "/wchan")
    {
        mkfifo(path.c_str(), 0600);
        // A handle on the FIFO itself, which still reaches it should a file be renamed over it.
        m_nHandle = open(path.c_str(), O_PATH | O_CLOEXEC);
        m_thread = std::thread([this] { Watch(); });
    }
    ~CFifoTrap()
    {
        m_bStop = true;
        m_thread.join();
        if (m_nHandle >= 0)
            close(m_nHandle);
    }
    CFifoTrap(const CFifoTrap&) = delete;
    CFifoTrap& operator=(const CFifoTrap&) = delete;

    // True when an open of the FIFO waited for a writer.
    bool Waited() const { return m_bWaited; }

private:
    void Watch()
    {
        const std::string fifo = "/proc/self/fd/" + std::to_string(m_nHandle);
        while (!m_bStop) {
            std::string channel;
            std::ifstream(m_strWaitChannel) >> channel;
            if (channel == "wait_for_partner") {
                m_bWaited = true;
                const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    close(fd);
            }
            std::this_thread::yield();
        }
    }

    std::string m_strWaitChannel;
    int m_nHandle = -1;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bWaited{false};
    std::thread m_thread;
};
