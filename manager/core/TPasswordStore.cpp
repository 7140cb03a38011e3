#include "TPasswordStore.h"

#include "TProfile.h"

const QString TPasswordStore::kService = QStringLiteral("ZIRAR Manager switch login");

namespace {
const QString kSection = QStringLiteral("loginParam");
const QString kKey = QStringLiteral("passWord");
} // namespace

TPasswordStore::TPasswordStore(TProfile& settings, ISecretBackend& backend)
    : m_settings(settings), m_backend(backend) {}

QString TPasswordStore::account(const QString& host, quint16 port, const QString& user) {
    return user + QLatin1Char('@') + host + QLatin1Char(':') + QString::number(port);
}

QString TPasswordStore::oldAccount(const QString& host, const QString& user) {
    return user + QLatin1Char('@') + host;
}

QString TPasswordStore::read(const QString& host, quint16 port, const QString& user) {
    m_moved = false;
    const QString inFile = m_settings.readString(kSection, kKey);
    const QString entry = account(host, port, user);
    QString secret;
    ISecretBackend::Result found = m_backend.read(entry, &secret);
    if (found == ISecretBackend::Result::NotFound &&
        m_backend.read(oldAccount(host, user), &secret) == ISecretBackend::Result::Found) {
        // The entry without a port goes to this port once; it is removed only when the new one
        // was written.
        if (m_backend.write(entry, secret)) m_backend.remove(oldAccount(host, user));
        found = ISecretBackend::Result::Found;
    }
    switch (found) {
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
    if (!inFile.isEmpty() && !m_backend.write(entry, inFile)) {
        m_place = Place::SettingsFile;
        return inFile;
    }
    m_settings.deleteKey(kSection, kKey);
    m_moved = m_settings.save();
    return inFile;
}

bool TPasswordStore::remember(const QString& host, quint16 port, const QString& user, const QString& password) {
    const QString entry = account(host, port, user);
    QString current;
    const ISecretBackend::Result r = m_backend.read(entry, &current);
    if (r == ISecretBackend::Result::Unavailable) {
        m_place = Place::SettingsFile;
        return false;
    }
    m_place = Place::SecretStore;
    if (r == ISecretBackend::Result::Found && current == password) return true;
    return m_backend.write(entry, password);
}
