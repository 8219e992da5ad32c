#pragma once

#include "app/features/dfu/data/dfu_data_source.h"
#include "platform/nordic_dfu/nordic_dfu_client.h"

namespace korvane {

// An update through the Nordic DFU client: the client's percentages become uploading reports of
// the whole package (a package of several parts tells the part); completed, aborted and error end
// the stream with the last percent seen. A failed report carries the reason taken from the
// client's error type (no message: the page words it). A stop request aborts the client.
class NordicDfuDataSource final : public DfuDataSource, public std::enable_shared_from_this<NordicDfuDataSource> {
public:
    NordicDfuDataSource(std::shared_ptr<DfuProgressChannel> progress, std::shared_ptr<NordicDfuClient> client)
        : m_progress(std::move(progress))
        , m_client(std::move(client))
    {
    }

    QCoro::Task<> startDfu(BlePeripheral peripheral, QString filePath) override;
    std::shared_ptr<DfuProgressChannel> progress() const override { return m_progress; }

    // The percent of the whole package when part `part` (from 1) of parts of these firmware sizes
    // is at `partPercent`: the parts before it count whole, each part by its size. Without sizes
    // the part's own percent.
    static int wholePercent(const QList<qint64>& sizes, int part, int partPercent);

private:
    void finish(DFUState state, std::optional<DfuFailureReason> reason = std::nullopt);
    // the reason for the client's error type
    static DfuFailureReason reasonFor(int errorType);

    std::shared_ptr<DfuProgressChannel> m_progress;
    std::shared_ptr<NordicDfuClient> m_client;
    int m_lastPercent = 0;
    int m_part = 1;
    int m_parts = 1;
};

} // namespace korvane
