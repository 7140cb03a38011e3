#pragma once
// The desktop's secret store through QtKeychain (Secret Service on Linux, the credential store
// on Windows). Never QtKeychain's clear-text fallback: without a store, reads say Unavailable.
#include "TPasswordStore.h"

class TKeychainBackend : public ISecretBackend {
public:
    // service: the name the entries are kept under; timeoutMs: how long a store may take to
    // answer (a locked store that waits for its unlock prompt counts as unavailable).
    explicit TKeychainBackend(const QString& service = TPasswordStore::kService, int timeoutMs = 5000);
    Result read(const QString& account, QString* secret) override;
    bool write(const QString& account, const QString& secret) override;
    bool remove(const QString& account) override;

private:
    QString m_service;
    int m_timeoutMs;
};
