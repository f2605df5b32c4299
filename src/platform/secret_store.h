// Passwords kept in the desktop's secret store (the Secret Service on the session bus), reached through
// libsecret loaded at run time: the program neither builds nor starts against it, and without it (or
// without a session bus) a password simply cannot be kept.
#pragma once
#include <optional>
#include <string>

// The attributes a password is filed under in the store.
struct SSecretAccount {
    std::string strServer;
    std::string strUser;
};

// A place to keep passwords. Error texts say what went wrong and never hold the password.
class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // Keeps the password for the account, replacing one kept before; false (and *pError) when it could not.
    virtual bool Store(const SSecretAccount& account, const std::string& password, std::string* pError) = 0;
    // The password kept for the account; nullopt when none is kept or the store cannot be reached
    // (*pError then says why; it stays empty when the store simply holds none).
    virtual std::optional<std::string> Lookup(const SSecretAccount& account, std::string* pError) = 0;
    // Forgets the account's password; true when none is kept afterwards, also when there was none.
    virtual bool Clear(const SSecretAccount& account, std::string* pError) = 0;
};

// The desktop's store. Without DBUS_SESSION_BUS_ADDRESS nothing is tried and every call fails at once;
// a call that outlasts the bound (a bus that never answers) is cancelled and fails.
class CSecretStore : public ISecretStore {
public:
    static constexpr int DEFAULT_TIMEOUT_MS = 60000;  // long enough for the person to unlock the keyring
    explicit CSecretStore(int nTimeoutMs = DEFAULT_TIMEOUT_MS) : m_nTimeoutMs(nTimeoutMs) {}

    bool Store(const SSecretAccount& account, const std::string& password, std::string* pError) override;
    std::optional<std::string> Lookup(const SSecretAccount& account, std::string* pError) override;
    bool Clear(const SSecretAccount& account, std::string* pError) override;

private:
    int m_nTimeoutMs;
};

// The store the settings use: the desktop's, or the one a test put in its place (nullptr restores it).
ISecretStore& GetSecretStore();
void SetSecretStoreOverride(ISecretStore* pStore);
