#include "TKeychainBackend.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// Runs a job to its end (QtKeychain's jobs finish through the event loop). False when there is
// no application object to run the loop, or the job did not end in time. The job is the caller's
// once it finished; one that did not is left to finish on its own and delete itself then: the
// store may still answer after the wait, into a job that must still be there.
template <class Job>
Job* runJob(std::unique_ptr<Job> job, int timeoutMs) {
    if (!QCoreApplication::instance()) return nullptr;
    QEventLoop loop;
    bool finished = false;
    // The loop is the connection's context: nothing reaches this frame once it is gone.
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished) return job.release();
    job->setAutoDelete(true);
    job.release();
    return nullptr;
}

} // namespace

TKeychainBackend::TKeychainBackend(const QString& service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs) {}

ISecretBackend::Result TKeychainBackend::read(const QString& account, QString* secret) {
    auto started = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    started->setKey(account);
    std::unique_ptr<QKeychain::ReadPasswordJob> job(runJob(std::move(started), m_timeoutMs));
    if (!job) return Result::Unavailable;
    switch (job->error()) {
    case QKeychain::NoError:
        if (secret) *secret = job->textData();
        return Result::Found;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        return Result::Unavailable;
    }
}

bool TKeychainBackend::write(const QString& account, const QString& secret) {
    auto started = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    started->setKey(account);
    started->setTextData(secret);
    std::unique_ptr<QKeychain::WritePasswordJob> job(runJob(std::move(started), m_timeoutMs));
    return job && job->error() == QKeychain::NoError;
}

bool TKeychainBackend::remove(const QString& account) {
    auto started = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    started->setKey(account);
    std::unique_ptr<QKeychain::DeletePasswordJob> job(runJob(std::move(started), m_timeoutMs));
    return job && job->error() == QKeychain::NoError;
}
