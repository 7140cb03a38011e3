/*
 * Free helpers for the session's files: message filling, a clock stamp, native path display and
 * task-ID range tests.
 */
#pragma once
// Small helpers shared by the files of TDeviceSession (not part of its interface).
#include "TDeviceSession.h"
#include "TLanguage_Pack.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTime>

namespace DeviceSessionDetail {

inline QString fmt(const QString& pattern, const QStringList& args) {
    return TLanguage_Pack::formatText(pattern, args);
}

inline QString timeOfDay() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

inline QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Task IDs 1..4 are downloads and 5..8 uploads; for example 4 is a download (slot D), while 5 is
// not.
inline bool isDownload(int task) {
    return task >= TDeviceSession::DownloadA && task < TDeviceSession::DownloadA + 4;
}
inline bool isUpload(int task) {
    return task >= TDeviceSession::UploadA && task < TDeviceSession::UploadA + 4;
}

} // namespace DeviceSessionDetail
