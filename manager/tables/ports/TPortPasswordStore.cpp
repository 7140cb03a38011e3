/*
 * Holds three password slots per port in one flat vector: kind k of port p sits at
 * (p-1)*KindCount+k, so port 2's VoipPwd is at index 4.
 */
#include "TPortPasswordStore.h"

TPortPasswordStore::TPortPasswordStore(int portCount)
    : m_portCount(portCount), m_values(qsizetype(portCount) * KindCount) {}

QString TPortPasswordStore::get(int port, Kind kind) const {
    return isPort(port) ? m_values[qsizetype(port - 1) * KindCount + kind] : QString();
}

void TPortPasswordStore::set(int port, Kind kind, const QString& stored) {
    if (isPort(port)) m_values[qsizetype(port - 1) * KindCount + kind] = stored;
}

void TPortPasswordStore::clearPort(int port) {
    for (int k = 0; k < KindCount; ++k)
        set(port, Kind(k), QString());
}
