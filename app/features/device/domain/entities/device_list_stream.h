#pragma once

#include "app/features/device/domain/entities/device.h"

#include <QList>
#include <QObject>
#include <QString>

namespace korvane {

// A broadcast stream of device lists: listeners get each list published while they are
// connected. It ends with closed(); failed() reports an error without ending it.
class DeviceListStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isClosed() const { return m_closed; }
    void publish(const QList<korvane::Device>& devices)
    {
        if (!m_closed)
            Q_EMIT devicesChanged(devices);
    }
    void fail(const QString& error)
    {
        if (!m_closed)
            Q_EMIT failed(error);
    }
    // the scan goes on after a failure
    void resume()
    {
        if (!m_closed)
            Q_EMIT resumed();
    }
    void close()
    {
        if (!m_closed) {
            m_closed = true;
            Q_EMIT closed();
        }
    }

Q_SIGNALS:
    void devicesChanged(const QList<korvane::Device>& devices);
    void failed(const QString& error);
    void resumed();
    void closed();

private:
    bool m_closed = false;
};

} // namespace korvane
