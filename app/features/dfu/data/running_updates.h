#pragma once

#include <QSet>
#include <QString>

#include <memory>

namespace korvane {

// The devices an update runs for. It outlives the update page's module: an update stopped when
// the page was left may still be ending when the page opens again. One update per device at a time.
class RunningUpdates {
public:
    // The device's update while the claim lives.
    class Claim {
    public:
        Claim(std::shared_ptr<QSet<QString>> ids, QString id)
            : m_ids(std::move(ids))
            , m_id(std::move(id))
        {
        }
        ~Claim() { m_ids->remove(m_id); }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

    private:
        std::shared_ptr<QSet<QString>> m_ids;
        QString m_id;
    };

    // A claim on the device (its address, in any case); none while another claim on it lives.
    std::shared_ptr<Claim> claim(const QString& remoteId)
    {
        const QString id = remoteId.toUpper();
        if (m_ids->contains(id)) {
            return nullptr;
        }
        m_ids->insert(id);
        return std::make_shared<Claim>(m_ids, id);
    }
    bool isRunning(const QString& remoteId) const { return m_ids->contains(remoteId.toUpper()); }

private:
    // shared with the claims, which may outlive this
    std::shared_ptr<QSet<QString>> m_ids = std::make_shared<QSet<QString>>();
};

} // namespace korvane
