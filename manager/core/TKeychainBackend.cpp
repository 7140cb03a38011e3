#include "TKeychainBackend.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// Runs a job to its end (QtKeychain's jobs finish through the event loop). False when there
// is no application object to run the loop, or the job did not end in time.
bool runJob(QKeychain::Job& job, int timeoutMs) {
    if (!QCoreApplication::instance()) return false;
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

} // namespace

TKeychainBackend::TKeychainBackend(const QString& service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs) {}

ISecretBackend::Result TKeychainBackend::read(const QString& account, QString* secret) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(account);
    if (!runJob(job, m_timeoutMs)) return Result::Unavailable;
    switch (job.error()) {
    case QKeychain::NoError:
        if (secret) *secret = job.textData();
        return Result::Found;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        return Result::Unavailable;
    }
}

bool TKeychainBackend::write(const QString& account, const QString& secret) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(account);
    job.setTextData(secret);
    return runJob(job, m_timeoutMs) && job.error() == QKeychain::NoError;
}
