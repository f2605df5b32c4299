#include "platform/secret_store.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char* const PASSWORD = "s3cret-pw";
const SSecretAccount ACCOUNT{"shogi.example", "名人"};

// Points the session bus address elsewhere (nullptr: unset) while it lives.
class CBusAddress {
public:
    explicit CBusAddress(const char* pAddress)
    {
        if (const char* pOld = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            m_old = pOld, m_bHadOld = true;
        if (pAddress)
            setenv("DBUS_SESSION_BUS_ADDRESS", pAddress, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~CBusAddress()
    {
        if (m_bHadOld)
            setenv("DBUS_SESSION_BUS_ADDRESS", m_old.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    std::string m_old;
    bool m_bHadOld = false;
};

// A bus socket that takes connections and never says a word.
class CSilentBus {
public:
    explicit CSilentBus(const std::string& path)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        m_bListening = bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && listen(m_fd, 4) == 0;
    }
    ~CSilentBus() { close(m_fd); }
    bool Listening() const { return m_bListening; }

private:
    int m_fd = -1;
    bool m_bListening = false;
};

struct SOutcome {
    bool bStored;
    bool bFound;
    bool bCleared;
    std::vector<std::string> errors;  // of Store, Lookup and Clear
};

SOutcome TryAll(CSecretStore& store)
{
    SOutcome o;
    std::string error;
    o.bStored = store.Store(ACCOUNT, PASSWORD, &error);
    o.errors.push_back(error);
    o.bFound = store.Lookup(ACCOUNT, &error).has_value();
    o.errors.push_back(error);
    o.bCleared = store.Clear(ACCOUNT, &error);
    o.errors.push_back(error);
    return o;
}

bool LibraryPresent()
{
    void* p = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (p)
        dlclose(p);
    return p != nullptr;
}

}  // namespace

TEST(SecretStore, WithoutASessionBusNothingIsTried)
{
    for (const char* pAddress : {static_cast<const char*>(nullptr), ""}) {
        const CBusAddress bus(pAddress);
        CSecretStore store;
        const SOutcome o = TryAll(store);
        EXPECT_FALSE(o.bStored);
        EXPECT_FALSE(o.bFound);
        EXPECT_FALSE(o.bCleared);
        const std::string reason = "secret store not available: no session bus";
        EXPECT_EQ(o.errors, std::vector<std::string>(3, reason));
    }
}

TEST(SecretStore, UnreachableOrSilentBusFailsWithoutThePassword)
{
    const CTempDir dir;
    const CSilentBus silent(dir.Path("silent"));
    ASSERT_TRUE(silent.Listening());
    // The silent bus first: a failed connection may be handed to the next call that follows at once, which
    // then fails with the same error, so only the first call of the process is sure of its own reason.
    struct Case {
        std::string address;
        const char* pReason;  // what the first error says when the library is there
    };
    const Case cases[] = {
        {"unix:path=" + dir.Path("silent"), "secret store did not answer in time"},
        {"unix:path=" + dir.Path("missing"), "secret store"},
    };
    const bool bLibrary = LibraryPresent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const CBusAddress bus(c.address.c_str());
        CSecretStore store(300);
        const SOutcome o = TryAll(store);
        EXPECT_FALSE(o.bStored);
        EXPECT_FALSE(o.bFound);
        EXPECT_FALSE(o.bCleared);
        if (!bLibrary) {
            EXPECT_EQ(o.errors, std::vector<std::string>(3, "secret store not available: libsecret-1.so.0 not found"));
            continue;
        }
        EXPECT_EQ(o.errors[0].rfind(c.pReason, 0), 0u) << o.errors[0];
        for (const std::string& error : o.errors) {
            EXPECT_EQ(error.rfind("secret store", 0), 0u) << error;
            EXPECT_EQ(error.find(PASSWORD), std::string::npos) << error;
        }
    }
}
