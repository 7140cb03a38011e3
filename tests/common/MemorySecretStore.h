#pragma once
// A secret store in memory for tests, so that no test ever touches the desktop's real one:
// "running" or not, and with writes that fail when asked.
#include "TPasswordStore.h"

#include <QMap>
#include <QString>

class MemorySecretStore : public ISecretBackend {
public:
    bool running = false;
    bool failWrites = false;
    QMap<QString, QString> entries; // account -> secret
    int writes = 0;

    Result read(const QString& account, QString* secret) override {
        if (!running) return Result::Unavailable;
        auto it = entries.constFind(account);
        if (it == entries.constEnd()) return Result::NotFound;
        if (secret) *secret = *it;
        return Result::Found;
    }
    bool write(const QString& account, const QString& secret) override {
        if (!running || failWrites) return false;
        ++writes;
        entries[account] = secret;
        return true;
    }
    bool remove(const QString& account) override {
        if (!running) return false;
        return entries.remove(account) > 0;
    }
};
