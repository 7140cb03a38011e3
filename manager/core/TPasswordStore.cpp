#include "TPasswordStore.h"

#include "TProfile.h"

const QString TPasswordStore::kService = QStringLiteral("ZIRAR Manager switch login");

namespace {
const QString kSection = QStringLiteral("loginParam");
const QString kKey = QStringLiteral("passWord");
} // namespace

TPasswordStore::TPasswordStore(TProfile& settings, ISecretBackend& backend)
    : m_settings(settings), m_backend(backend) {}

QString TPasswordStore::account(const QString& host, const QString& user) {
    return user + QLatin1Char('@') + host;
}

QString TPasswordStore::read(const QString& host, const QString& user) {
    m_moved = false;
    const QString inFile = m_settings.readString(kSection, kKey);
    QString secret;
    switch (m_backend.read(account(host, user), &secret)) {
    case ISecretBackend::Result::Unavailable:
        m_place = Place::SettingsFile;
        return inFile;
    case ISecretBackend::Result::Found:
        m_place = Place::SecretStore;
        // A clear copy left in the file (by the earlier program, or by hand) goes.
        if (m_settings.valueExists(kSection, kKey)) {
            m_settings.deleteKey(kSection, kKey);
            m_settings.save();
        }
        return secret;
    case ISecretBackend::Result::NotFound:
        break;
    }
    m_place = Place::SecretStore;
    if (!m_settings.valueExists(kSection, kKey)) return {};
    // Moved only once the secret store holds it: a failed write keeps the file as it was.
    if (!inFile.isEmpty() && !m_backend.write(account(host, user), inFile)) {
        m_place = Place::SettingsFile;
        return inFile;
    }
    m_settings.deleteKey(kSection, kKey);
    m_moved = m_settings.save();
    return inFile;
}

bool TPasswordStore::remember(const QString& host, const QString& user, const QString& password) {
    QString current;
    const ISecretBackend::Result r = m_backend.read(account(host, user), &current);
    if (r == ISecretBackend::Result::Unavailable) {
        m_place = Place::SettingsFile;
        return false;
    }
    m_place = Place::SecretStore;
    if (r == ISecretBackend::Result::Found && current == password) return true;
    return m_backend.write(account(host, user), password);
}
