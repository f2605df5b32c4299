// The desktop's secret store through libsecret, looked up with dlopen; the few types it needs are
// declared here with the layouts of the library's public interface.
#include "platform/secret_store.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// The library's error record.
struct SGError {
    std::uint32_t domain;
    int code;
    char* message;
};

struct SSchemaAttribute {
    const char* name;
    int type;  // 0: a string attribute
};

// The schema record: a name, flags, up to 32 attributes ended by a null name, then reserved fields.
struct SSchema {
    const char* name;
    int flags;
    SSchemaAttribute attributes[32];
    int reserved;
    void* reserved1;
    void* reserved2;
    void* reserved3;
    void* reserved4;
    void* reserved5;
    void* reserved6;
    void* reserved7;
};

const SSchema TCP_PASSWORD_SCHEMA = {"local.tavrine.NetworkPassword", 0, {{"server", 0}, {"user", 0}, {nullptr, 0}},
                                     0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// The entry points used, looked up once. The calls take the attribute pairs as variable arguments, ended by null.
struct SLibSecret {
    using StoreFn = int (*)(const SSchema*, const char*, const char*, const char*, void*, SGError**, ...);
    using LookupFn = char* (*)(const SSchema*, void*, SGError**, ...);
    using ClearFn = int (*)(const SSchema*, void*, SGError**, ...);
    using FreeTextFn = void (*)(char*);
    using FreeErrorFn = void (*)(SGError*);
    using NewCancellableFn = void* (*)();
    using CancelFn = void (*)(void*);
    using UnrefFn = void (*)(void*);

    StoreFn store = nullptr;
    LookupFn lookup = nullptr;
    ClearFn clear = nullptr;
    FreeTextFn freePassword = nullptr;  // wipes the text before freeing it
    FreeErrorFn freeError = nullptr;
    NewCancellableFn newCancellable = nullptr;
    CancelFn cancel = nullptr;
    UnrefFn unref = nullptr;
    bool bLoaded = false;
};

const SLibSecret& LibSecret()
{
    static const SLibSecret lib = [] {
        SLibSecret l;
        void* pLibrary = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (pLibrary == nullptr)
            return l;
        // The error, cancellable and object calls come from the libraries it depends on.
        l.store = reinterpret_cast<SLibSecret::StoreFn>(dlsym(pLibrary, "secret_password_store_sync"));
        l.lookup = reinterpret_cast<SLibSecret::LookupFn>(dlsym(pLibrary, "secret_password_lookup_sync"));
        l.clear = reinterpret_cast<SLibSecret::ClearFn>(dlsym(pLibrary, "secret_password_clear_sync"));
        l.freePassword = reinterpret_cast<SLibSecret::FreeTextFn>(dlsym(pLibrary, "secret_password_free"));
        l.freeError = reinterpret_cast<SLibSecret::FreeErrorFn>(dlsym(pLibrary, "g_error_free"));
        l.newCancellable = reinterpret_cast<SLibSecret::NewCancellableFn>(dlsym(pLibrary, "g_cancellable_new"));
        l.cancel = reinterpret_cast<SLibSecret::CancelFn>(dlsym(pLibrary, "g_cancellable_cancel"));
        l.unref = reinterpret_cast<SLibSecret::UnrefFn>(dlsym(pLibrary, "g_object_unref"));
        l.bLoaded = l.store && l.lookup && l.clear && l.freePassword && l.freeError && l.newCancellable && l.cancel &&
                    l.unref;
        return l;
    }();
    return lib;
}

void SetError(std::string* pError, const std::string& text)
{
    if (pError)
        *pError = text;
}

// The library when a call may be tried: a session bus is configured and the library is there.
const SLibSecret* Reachable(std::string* pError)
{
    const char* pBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (pBus == nullptr || *pBus == '\0') {
        SetError(pError, "secret store not available: no session bus");
        return nullptr;
    }
    const SLibSecret& lib = LibSecret();
    if (!lib.bLoaded) {
        SetError(pError, "secret store not available: libsecret-1.so.0 not found");
        return nullptr;
    }
    return &lib;
}

// A cancellable that a watchdog cancels when the call it is given to outlasts the bound.
class CCallBound {
public:
    CCallBound(const SLibSecret& lib, int nTimeoutMs) : m_lib(lib), m_pCancellable(lib.newCancellable())
    {
        m_watchdog = std::thread([this, nTimeoutMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cv.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [this] { return m_bDone; })) {
                m_bTimedOut = true;
                m_lib.cancel(m_pCancellable);
            }
        });
    }
    ~CCallBound()
    {
        Finish();
        m_lib.unref(m_pCancellable);
    }
    CCallBound(const CCallBound&) = delete;
    CCallBound& operator=(const CCallBound&) = delete;

    void* Cancellable() const { return m_pCancellable; }

    // Ends the watchdog; true when it had cancelled the call.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDone = true;
        }
        m_cv.notify_one();
        if (m_watchdog.joinable())
            m_watchdog.join();
        return m_bTimedOut;
    }

private:
    const SLibSecret& m_lib;
    void* m_pCancellable;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
    bool m_bTimedOut = false;
};

// Takes the library's error (if any) into the error text; true when there was one.
bool TakeError(const SLibSecret& lib, SGError* pGError, CCallBound& bound, std::string* pError)
{
    const bool bTimedOut = bound.Finish();
    if (pGError == nullptr)
        return false;
    if (bTimedOut)
        SetError(pError, "secret store did not answer in time");
    else
        SetError(pError, std::string("secret store: ") + (pGError->message ? pGError->message : "unknown error"));
    lib.freeError(pGError);
    return true;
}

constexpr const char* END_OF_ATTRIBUTES = nullptr;

ISecretStore* s_pOverride = nullptr;

}  // namespace

bool CSecretStore::Store(const SSecretAccount& account, const std::string& password, std::string* pError)
{
    const SLibSecret* pLib = Reachable(pError);
    if (pLib == nullptr)
        return false;
    const std::string label = "Tavrine network game password (" + account.strUser + "@" + account.strServer + ")";
    CCallBound bound(*pLib, m_nTimeoutMs);
    SGError* pGError = nullptr;
    const int bStored = pLib->store(&TCP_PASSWORD_SCHEMA, nullptr, label.c_str(), password.c_str(),
                                    bound.Cancellable(), &pGError, "server", account.strServer.c_str(), "user",
                                    account.strUser.c_str(), END_OF_ATTRIBUTES);
    if (TakeError(*pLib, pGError, bound, pError))
        return false;
    if (!bStored)
        SetError(pError, "secret store refused the password");
    return bStored != 0;
}

std::optional<std::string> CSecretStore::Lookup(const SSecretAccount& account, std::string* pError)
{
    const SLibSecret* pLib = Reachable(pError);
    if (pLib == nullptr)
        return std::nullopt;
    CCallBound bound(*pLib, m_nTimeoutMs);
    SGError* pGError = nullptr;
    char* pPassword = pLib->lookup(&TCP_PASSWORD_SCHEMA, bound.Cancellable(), &pGError, "server",
                                   account.strServer.c_str(), "user", account.strUser.c_str(), END_OF_ATTRIBUTES);
    if (TakeError(*pLib, pGError, bound, pError))
        return std::nullopt;  // no text comes with an error
    SetError(pError, "");
    if (pPassword == nullptr)
        return std::nullopt;
    std::string password = pPassword;
    pLib->freePassword(pPassword);
    return password;
}

bool CSecretStore::Clear(const SSecretAccount& account, std::string* pError)
{
    const SLibSecret* pLib = Reachable(pError);
    if (pLib == nullptr)
        return false;
    CCallBound bound(*pLib, m_nTimeoutMs);
    SGError* pGError = nullptr;
    // False without an error only says that nothing was kept.
    pLib->clear(&TCP_PASSWORD_SCHEMA, bound.Cancellable(), &pGError, "server", account.strServer.c_str(), "user",
                account.strUser.c_str(), END_OF_ATTRIBUTES);
    return !TakeError(*pLib, pGError, bound, pError);
}

ISecretStore& GetSecretStore()
{
    static CSecretStore desktop;
    return s_pOverride ? *s_pOverride : desktop;
}

void SetSecretStoreOverride(ISecretStore* pStore)
{
    s_pOverride = pStore;
}
