/*
 * Writes each result as one line on stdout, either the compact JSON object or the text in the
 * local 8-bit encoding, flushing at once so it stays in order with stderr.
 */
#include "TJsonOut.h"

#include <QJsonDocument>

#include <cstdio>

void TJsonOut::put(const QString& text, const QJsonObject& object) const {
    if (m_json) {
        const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
        std::fprintf(stdout, "%s\n", line.constData());
    } else {
        const QByteArray line = text.toLocal8Bit();
        std::fprintf(stdout, "%s\n", line.constData());
    }
    std::fflush(stdout);
}

// Prints nothing in JSON mode.
void TJsonOut::text(const QString& text) const {
    if (!m_json) {
        const QByteArray line = text.toLocal8Bit();
        std::fprintf(stdout, "%s\n", line.constData());
        std::fflush(stdout);
    }
}
